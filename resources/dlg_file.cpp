// The file dialog (template 1: Open, Save As, Export): templates in dialog units (platform/dialog.h).
#include "resources/dialogs.h"

void registerFileDialogTemplates(void) {
    // static const CWDialogResource kTemplates[] = {...};
    // cwRegisterDialogTemplates(kTemplates, count);
}

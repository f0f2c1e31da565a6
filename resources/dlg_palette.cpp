// The Palette dialog (template 3): templates in dialog units (platform/dialog.h).
#include "resources/dialogs.h"

void registerPaletteDialogTemplates(void) {
    // static const CWDialogResource kTemplates[] = {...};
    // cwRegisterDialogTemplates(kTemplates, count);
}

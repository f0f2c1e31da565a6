// Printer Setup (8), Print (9) and the modeless printing box: templates in dialog units (platform/dialog.h).
#include "resources/dialogs.h"

void registerPrintDialogTemplates(void) {
    // static const CWDialogResource kTemplates[] = {...};
    // cwRegisterDialogTemplates(kTemplates, count);
}

/*
 * Registers all four groups of dialog templates in one call.
 */
#include "resources/dialogs.h"

void registerCurvewiseDialogs(void) {
    registerSmallDialogTemplates();
    registerFileDialogTemplates();
    registerPrintDialogTemplates();
    registerPaletteDialogTemplates();
}

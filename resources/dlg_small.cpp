// Font Size (2), About (4), Preferences (5), Font (6), Kerning (7) and Type
// Specs (11): templates in dialog units (platform/dialog.h).
#include "resources/dialogs.h"

void registerSmallDialogTemplates(void) {}

// The dialog templates. registerCurvewiseResources registers every table
// through registerCurvewiseDialogs; each group of dialogs keeps its templates
// in a file of its own, behind one of the functions below.
#pragma once

#include "platform/dialog.h"

void registerCurvewiseDialogs(void);

// Font Size (2), About (4), Preferences (5), Font (6), Kerning (7), Type Specs (11).
void registerSmallDialogTemplates(void);
// The file dialog (1): resources/dlg_file.cpp.
void registerFileDialogTemplates(void);
// Printer Setup (8), Print (9) and the printing box: resources/dlg_print.cpp.
void registerPrintDialogTemplates(void);
// Palette (3): resources/dlg_palette.cpp.
void registerPaletteDialogTemplates(void);

// The Palette dialog (template 3): the palette names with Save and Remove, the sixteen
// swatches in two rows, the selected colour's two splats, CMYK and RGB values
// each as an edit with a scroll bar, and Revert, OK and Cancel.
#include "resources/dialogs.h"

namespace {

const DWORD kEdit = WS_BORDER | WS_TABSTOP | ES_RIGHT;
const DWORD kBar = SBS_VERT;
const DWORD kButton = WS_TABSTOP | BS_PUSHBUTTON;

// Swatches: two rows of eight, 16 dialog units apart.
#define SWATCH(i) {"colorsplat", 104 + (i), 8 + 16 * ((i) % 8), 26 + 16 * ((i) / 8), 14, 14, 0, ""}
// A value row: label, edit, its scroll bar and the percent sign.
#define VALUE(x, y, label, edit, bar)                                   \
    {"static", -1, (x), (y) + 2, 36, 8, SS_LEFT, label},                \
    {"edit", edit, (x) + 37, (y), 22, 12, kEdit, ""},                   \
    {"scrollbar", bar, (x) + 60, (y), 9, 12, kBar, ""},                 \
    {"static", -1, (x) + 71, (y) + 2, 8, 8, SS_LEFT, "%"}

const CWDialogItemResource kPaletteItems[] = {
    {"static", -1, 8, 8, 28, 8, SS_LEFT, "&Palette:"},
    {"combobox", 120, 38, 6, 98, 80, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP, ""},
    {"button", 103, 146, 5, 46, 14, kButton, "&Save"},
    {"button", 140, 198, 5, 46, 14, kButton, "&Remove"},
    SWATCH(0), SWATCH(1), SWATCH(2), SWATCH(3), SWATCH(4), SWATCH(5), SWATCH(6), SWATCH(7),
    SWATCH(8), SWATCH(9), SWATCH(10), SWATCH(11), SWATCH(12), SWATCH(13), SWATCH(14), SWATCH(15),
    {"colorsplat", 121, 146, 26, 46, 22, 0, ""},
    {"colorsplat", 122, 198, 26, 46, 22, 0, ""},
    {"static", -1, 146, 50, 46, 8, SS_CENTER, "Current"},
    {"static", -1, 198, 50, 46, 8, SS_CENTER, "Previous"},
    {"static", -1, 8, 64, 60, 8, SS_LEFT, "CMYK"},
    VALUE(8, 76, "&Cyan:", 142, 127),
    VALUE(8, 92, "&Magenta:", 143, 128),
    VALUE(8, 108, "&Yellow:", 144, 129),
    VALUE(8, 124, "&Black:", 145, 130),
    {"static", -1, 100, 64, 60, 8, SS_LEFT, "RGB"},
    VALUE(100, 76, "Re&d:", 152, 155),
    VALUE(100, 92, "&Green:", 153, 156),
    VALUE(100, 108, "Bl&ue:", 154, 157),
    {"button", 102, 198, 84, 46, 14, kButton, "R&evert"},
    {"button", IDOK, 198, 104, 46, 14, WS_TABSTOP | BS_DEFPUSHBUTTON, "OK"},
    {"button", IDCANCEL, 198, 122, 46, 14, kButton, "Cancel"},
};

const CWDialogResource kPaletteDialog[] = {
    {MAKEINTRESOURCE(3), "Palette", 0, 0, 252, 144,
     WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, nullptr, kPaletteItems,
     (int)(sizeof kPaletteItems / sizeof kPaletteItems[0])},
};

}  // namespace

void registerPaletteDialogTemplates(void) { cwRegisterDialogTemplates(kPaletteDialog, 1); }

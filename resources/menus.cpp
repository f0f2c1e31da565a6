// Menu templates and the accelerator table.
#include "resources/resources.h"
#include "platform/wintypes.h"

namespace {

// Menus and shortcut keys are kept here as constant tables, which two functions hand out together
// with their lengths. A menu is a tree written flat: the first number of a row is its depth, and
// the rows under a pop-up follow it one level deeper, so the order of rows is part of the
// structure. The command number is what joins the tables: a menu row and an accelerator row with
// the same number ask for the same command. Pop-up rows and separators carry the number 0.
const UINT P = MF_POPUP;
const UINT S = MF_SEPARATOR;

// The three pop-ups shared by the menu bar and the drawing window's pop-up menu.
#define CW_ARRANGE_ITEMS(d)                                   \
    {d, 0, 16385, "&Bring To Front\tAlt ="},                  \
    {d, 0, 16386, "&Send To Back\tAlt -"},                    \
    {d, 0, 16387, "Bring &Forward\tAlt >"},                   \
    {d, 0, 16388, "Send Backwar&d\tAlt <"}

// The argument is the depth of the outer rows, so one list serves both menus: with 1, "&Font"
// lands at depth 1 and "More..." at 2; with 2, they land at 2 and 3. The last row has no comma, so
// the place of use adds it. The size commands run without a gap from 25345 for "9" to 25357 for
// "96", with 25358 for "Other...". Keep "//" comments out of the continued lines: the lines are
// joined first, so such a comment would swallow the rest of the list.
#define CW_TYPE_ITEMS(d)                                          \
    {d, P, 0, "&Font"},                                           \
    {d + 1, 0, 24575, "More..."},                                 \
    {d, P, 0, "&Style"},                                          \
    {d + 1, 0, 25089, "&Normal"},                                 \
    {d + 1, S, 0, nullptr},                                       \
    {d + 1, 0, 25090, "&Bold\tCtrl+B"},                           \
    {d + 1, 0, 25091, "&Italic\tCtrl+I"},                         \
    {d, P, 0, "S&ize"},                                           \
    {d + 1, 0, 25345, "9"},                                       \
    {d + 1, 0, 25346, "10"},                                      \
    {d + 1, 0, 25347, "12"},                                      \
    {d + 1, 0, 25348, "14"},                                      \
    {d + 1, 0, 25349, "18"},                                      \
    {d + 1, 0, 25350, "20"},                                      \
    {d + 1, 0, 25351, "24"},                                      \
    {d + 1, 0, 25352, "28"},                                      \
    {d + 1, 0, 25353, "32"},                                      \
    {d + 1, 0, 25354, "48"},                                      \
    {d + 1, 0, 25355, "64"},                                      \
    {d + 1, 0, 25356, "72"},                                      \
    {d + 1, 0, 25357, "96"},                                      \
    {d + 1, 0, 25358, "Other..."},                                \
    {d, 0, 25860, "Type Specs...\tCtrl+T"},                       \
    {d, S, 0, nullptr},                                           \
    {d, P, 0, "&Alignment"},                                      \
    {d + 1, 0, 25601, "&Left\tCtrl+Shift+L"},                     \
    {d + 1, 0, 25602, "&Center\tCtrl+Shift+C"},                   \
    {d + 1, 0, 25603, "&Right\tCtrl+Shift+R"},                    \
    {d + 1, 0, 25604, "&Justify\tCtrl+Shift+J"},                  \
    {d, P, 0, "&Tailoring"},                                      \
    {d + 1, 0, 26116, "&Normal"},                                 \
    {d + 1, S, 0, nullptr},                                       \
    {d + 1, 0, 26113, "Conform to &Top"},                         \
    {d + 1, 0, 26114, "&Conform to Sides"},                       \
    {d + 1, 0, 26115, "&Skew"},                                   \
    {d + 1, S, 0, nullptr},                                       \
    {d + 1, 0, 26369, "Stretch to &Fit"},                         \
    {d, S, 0, nullptr},                                           \
    {d, 0, 25857, "&Kerning...\tCtrl+Shift+K"},                   \
    {d, S, 0, nullptr},                                           \
    {d, 0, 25858, "&Uppercase"},                                  \
    {d, S, 0, nullptr},                                           \
    {d, 0, 25859, "&Extend Path"}

// The colour swatches are plain items here; start-up makes them owner-drawn.
#define CW_COLOR_ITEMS(d)                                                            \
    {d, P, 0, "&Palettes"},                                                          \
    {d + 1, 0, 27392, "&Other..."},                                                  \
    {d, P, 0, "&Colors"},                                                            \
    {d + 1, 0, 27136, "0"}, {d + 1, 0, 27137, "1"}, {d + 1, 0, 27138, "2"},          \
    {d + 1, 0, 27139, "3"}, {d + 1, 0, 27140, "4"}, {d + 1, 0, 27141, "5"},          \
    {d + 1, 0, 27142, "6"}, {d + 1, 0, 27143, "7"}, {d + 1, 0, 27144, "8"},          \
    {d + 1, 0, 27145, "9"}, {d + 1, 0, 27146, "10"}, {d + 1, 0, 27147, "11"},        \
    {d + 1, 0, 27148, "12"}, {d + 1, 0, 27149, "13"}, {d + 1, 0, 27150, "14"},       \
    {d + 1, 0, 27151, "15"}

// The text after a tab is only shown at the right of the item; it does not make the key work. The
// key comes from kAccels, so a changed shortcut has to be changed in both places. The letter after
// "&" is picked while the menu is open, and works best when it is unique within its own pop-up.
const CWMenuItemResource kMain[] = {
    {0, P, 0, "&File"},
    {1, 0, 4097, "&New\tCtrl+N"},
    {1, 0, 4098, "&Open...\tCtrl+O"},
    {1, 0, 4099, "&Save\tCtrl+S"},
    {1, 0, 4100, "Save &As..."},
    {1, 0, 4101, "Re&vert to Saved"},
    {1, S, 0, nullptr},
    {1, 0, 4102, "Printer Se&tup..."},
    {1, 0, 4103, "&Print...\tCtrl+P"},
    {1, S, 0, nullptr},
    {1, 0, 4105, "E&xit\tCtrl+X"},
    {0, P, 0, "&Edit"},
    {1, 0, 8193, "&Undo\tAlt+Backspace"},
    {1, S, 0, nullptr},
    {1, 0, 8194, "Cu&t\tShift+Del"},
    {1, 0, 8195, "&Copy\tCtrl+Ins"},
    {1, 0, 8197, "&Paste\tShift+Ins"},
    {1, 0, 8198, "Clea&r"},
    {1, S, 0, nullptr},
    {1, 0, 8199, "Select &All\tCtrl+A"},
    {1, 0, 8200, "&Duplicate\tCtrl+D"},
    {0, P, 0, "&View"},
    {1, 0, 12291, "&Fit In Window\tCtrl+F"},
    {1, 0, 12292, "&Actual Size\tCtrl+C"},
    {1, S, 0, nullptr},
    {1, 0, 12293, "Show &Toolbox\tCtrl+Y"},
    {1, 0, 12294, "Show &Rulers\tCtrl+R"},
    {1, 0, 12295, "Show &Grid\tCtrl+G"},
    {1, S, 0, nullptr},
    {1, 0, 12298, "Snap To Gri&d\tCtrl+J"},
    {1, S, 0, nullptr},
    {1, 0, 12300, "Draft &Mode"},
    {1, 0, 12299, "&Preferences..."},
    {0, P, 0, "&Arrange"},
    CW_ARRANGE_ITEMS(1),
    {0, P, 0, "&Type"},
    CW_TYPE_ITEMS(1),
    {0, P, 0, "&Color"},
    CW_COLOR_ITEMS(1),
    {0, P, 0, "\b&Help"},
    {1, 0, 28673, "&Index\tF1"},
    {1, 0, 28674, "&Keyboard"},
    {1, 0, 28675, "&Commands"},
    {1, 0, 28676, "&Procedures"},
    {1, 0, 28677, "&Tools"},
    {1, 0, 28678, "&Using Help"},
    {1, S, 0, nullptr},
    {1, 0, 28679, "About Curvewise..."},
};

// The nameless row at depth 0 is a pop-up that holds all the others, because a floating menu has
// to be a pop-up and not a bar. Its three headings therefore sit at depth 1 and the shared lists
// start at 2. The commands are the same numbers as in the menu bar.
const CWMenuItemResource kPopupMods[] = {
    {0, P, 0, ""},
    {1, P, 0, "Arrange"},
    CW_ARRANGE_ITEMS(2),
    {1, P, 0, "Type"},
    CW_TYPE_ITEMS(2),
    {1, P, 0, "Color"},
    CW_COLOR_ITEMS(2),
};

// Built like PopupMods, with one nameless pop-up around the two commands.
const CWMenuItemResource kZoom[] = {
    {0, P, 0, ""},
    {1, 0, 769, "Zoom In"},
    {1, 0, 770, "Zoom Out"},
};

// The lengths are worked out from the arrays, so a row added to a menu, or to one of the shared
// lists, is counted without a change here.
const CWMenuResource kMenus[] = {
    {"Curvewise", kMain, (int)(sizeof kMain / sizeof kMain[0])},
    {"PopupMods", kPopupMods, (int)(sizeof kPopupMods / sizeof kPopupMods[0])},
    {"ZoomMenu", kZoom, (int)(sizeof kZoom / sizeof kZoom[0])},
};

// With FVIRTKEY the key is a virtual key code, so a letter must be written as a capital, and Caps
// Lock makes no difference. The Ctrl, Alt and Shift flags count only together with it.
const BYTE V = FVIRTKEY;
// The flags have to match the keys held down exactly, so one letter can serve two commands: Ctrl+C
// is Actual Size (12292) and Ctrl+Shift+C is centred alignment (25602). Look for a clash of both
// flags and key before adding a row. Ctrl+C and Ctrl+X (Exit) are taken, which is why the extra
// desktop keys at the end cover only Undo and Paste; Copy and Cut stay on Ctrl+Ins and Shift+Del.
const CWAccelResource kAccels[] = {
    {V | FCONTROL, 'N', 4097},
    {V | FCONTROL, 'O', 4098},
    {V | FCONTROL, 'S', 4099},
    {V | FCONTROL, 'P', 4103},
    {V | FCONTROL, 'X', 4105},
    {V | FALT, VK_BACK, 8193},
    {V | FSHIFT, VK_DELETE, 8194},
    {V | FCONTROL, VK_INSERT, 8195},
    {V | FSHIFT, VK_INSERT, 8197},
    {V | FCONTROL, 'A', 8199},
    {V | FCONTROL, 'D', 8200},
    {V | FCONTROL, 'F', 12291},
    {V | FCONTROL, 'C', 12292},
    {V | FCONTROL, 'Y', 12293},
    {V | FCONTROL, 'R', 12294},
    {V | FCONTROL, 'G', 12295},
    {V | FCONTROL, 'J', 12298},
    {V | FALT, VK_OEM_PLUS, 16385},
    {V | FALT, VK_OEM_MINUS, 16386},
    // ">" and "<" are the shifted period and comma keys
    {V | FALT | FSHIFT, VK_OEM_PERIOD, 16387},
    {V | FALT | FSHIFT, VK_OEM_COMMA, 16388},
    {V | FCONTROL | FSHIFT, 'F', 24575},
    {V | FCONTROL, 'B', 25090},
    {V | FCONTROL, 'I', 25091},
    {V | FCONTROL, 'U', 25092},
    {V | FCONTROL | FSHIFT, 'S', 25358},
    {V | FCONTROL, 'T', 25860},
    {V | FCONTROL | FSHIFT, 'L', 25601},
    {V | FCONTROL | FSHIFT, 'C', 25602},
    {V | FCONTROL | FSHIFT, 'R', 25603},
    {V | FCONTROL | FSHIFT, 'J', 25604},
    {V | FCONTROL | FSHIFT, 'K', 25857},
    {V, VK_F1, 28673},
    // The keys every other program of this desktop uses for Undo and Paste,
    // beside the program's own.
    {V | FCONTROL, 'Z', 8193},
    {V | FCONTROL, 'V', 8197},
};

const CWAccelTableResource kAccelTables[] = {
    {"Curvewise", kAccels, (int)(sizeof kAccels / sizeof kAccels[0])},
};

}  // namespace

// The count is that of whole menus, 3 here, not of their rows; each entry holds its own row count.
// The pointer count must not be null, as it is written without a test.
const CWMenuResource *curvewiseMenus(int *count) {
    *count = (int)(sizeof kMenus / sizeof kMenus[0]);
    return kMenus;
}

// Works like curvewiseMenus: the count is of tables, 1 here, and the number of keys is inside the
// entry.
const CWAccelTableResource *curvewiseAccelerators(int *count) {
    *count = (int)(sizeof kAccelTables / sizeof kAccelTables[0]);
    return kAccelTables;
}

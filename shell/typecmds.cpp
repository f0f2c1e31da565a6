/*
 * Turns Type menu command numbers into changes of the text. Each doType function checks that the
 * number lies in its own range, answers 0 if not, and otherwise passes a small function to
 * underWait, which finds the drawing window and runs it under the hourglass. The size dialog is
 * the exception and runs without it. tailoringFlags is plain bit arithmetic and touches no window.
 */
#include "shell/typecmds.h"

#include "core/mained.h"
#include "core/misc.h"
#include "model/document.h"
#include "shell/dlg_mgr.h"
#include "type/attrs.h"
#include "type/charrec.h"
#include "type/text.h"

namespace {

HWND drawWindowOf(HWND mainWindow) {
    MainEDLock ed(mainWindow);
    return ed ? ed->hwndDraw : 0;
}

// Runs f under the hourglass on the drawing window.
template <class F> int underWait(HWND mainWindow, F f) {
    // Without a drawing window f is not run and the hourglass never appears. The lock is already
    // released when f starts, and f's answer becomes the command's.
    HWND draw = drawWindowOf(mainWindow);
    if (!draw)
        return 0;
    pleaseWait(mainWindow);
    int done = f(draw);
    goAhead(mainWindow);
    return done;
}

// Indexed by command - 25345, so order and length must match 25345 to 25357: 25349 gives 18.
const int kSizes[] = {9, 10, 12, 14, 18, 20, 24, 28, 32, 48, 64, 72, 96};

// The tailoring the check marks name for flags: normal with bits 0 and 1,
// skew with bit 0 alone, sides with bit 2 and bit 0 clear, top otherwise.
WORD tailoringOf(WORD flags) {
    // The order of the tests decides: 7 is normal although bit 2 is set, and 5 is skew, not sides.
    if ((flags & 3) == 3)
        return WARP_NORMAL;
    if (flags & 1)
        return WARP_SKEW;
    if (flags & 4)
        return WARP_SIDES;
    return WARP_TOP;
}

}  // namespace

// Choosing top, sides or skew when it is already in force goes back to normal. Sides turns 3 into
// 6, and a second time 6 into 3; skew goes from 3 to 1 and back. An unknown command returns the
// flags unchanged.
WORD tailoringFlags(UINT command, WORD d) {
    switch (command) {
    case 26113:  // Conform to Top
        if (tailoringOf(d) == WARP_TOP)
            return (WORD)((d & ~4) | 3);
        return (WORD)((d & ~WARP_MASK) | 2);
    case 26114:  // Conform to Sides
        if (d & 4)
            return (WORD)((d & ~4) | 3);
        return (WORD)((d & ~1) | 6);
    case 26115:  // Skew
        if (tailoringOf(d) == WARP_SKEW)
            return (WORD)((d & ~4) | 3);
        return (WORD)((d & ~6) | 1);
    case 26369:  // Stretch to Fit
        return (WORD)(d ^ STRETCH_TO_FIT);
    case 26116:  // Normal
        return (WORD)((d & ~(4 | STRETCH_TO_FIT)) | 3);
    }
    return d;
}

int doTypeStyle(HWND mainWindow, UINT command) {
    if (command < 25089 || command > 25093)
        return 0;
    return underWait(mainWindow, [&](HWND draw) {
        int weight, italic, bits;
        // Each toggle changes one part and passes the others back as read; 25089 resets all three.
        getCurrentStyle(draw, &weight, &italic, &bits);
        switch (command) {
        case 25089:
            return changedStyle(draw, 400, 0, 0);
        case 25090:
            // Any weight other than 700 becomes 700, so 600 turns bold first.
            return changedStyle(draw, weight == 700 ? 400 : 700, italic, bits);
        case 25091:
            return changedStyle(draw, weight, !italic, bits);
        case 25092:
            return changedStyle(draw, weight, italic, bits ^ 1);
        default:
            return changedStyle(draw, weight, italic, bits ^ 2);
        }
    });
}

int doTypeSizes(HWND mainWindow, UINT command) {
    if (command == 25358) {
        // "Other...": the Font Size dialog applies the size itself.
        MainEDLock ed(mainWindow);
        // The lock is held while the dialog runs, because the dialog is given the record itself.
        return ed ? doDialog(command, mainWindow, ed.get()) : 0;
    }
    if (command < 25345 || command > 25357)
        return 0;
    return underWait(mainWindow,
                     [&](HWND draw) { return changedSize(draw, kSizes[command - 25345]); });
}

int doTypeJust(HWND mainWindow, UINT command) {
    // In the order of commands 25601 to 25604.
    static const int kJust[] = {JUST_LEFT, JUST_CENTER, JUST_RIGHT, JUST_JUSTIFY};
    if (command < 25601 || command > 25604)
        return 0;
    return underWait(mainWindow,
                     [&](HWND draw) { return changedJustification(draw, kJust[command - 25601]); });
}

int doTypeOther(HWND mainWindow, UINT command) {
    if (command == 25858)
        return underWait(mainWindow, [](HWND draw) { return convertTextCase(draw); });
    if (command == 25859)
        return underWait(mainWindow, [](HWND draw) {
            extendDocument(draw);
            return 1;
        });
    return 0;
}

int doTypeChooseSkew(HWND mainWindow, UINT command) {
    if (!(command >= 26113 && command <= 26116) && command != 26369)
        return 0;
    return underWait(mainWindow, [&](HWND draw) {
        return changedElementFlags(draw, tailoringFlags(command, getCurrentElementFlags(draw)));
    });
}

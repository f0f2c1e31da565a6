// Bitmaps and cursors, drawn as picture text: '#' black, '.' white,
// 'o' transparent, 'x' inverted.
#include <cmath>
#include <string>
#include <vector>

#include "resources/dialogs.h"
#include "resources/resources.h"

// Pictures of the selection and rotate tools (resources/selectpics.cpp).
void addSelectPictures(std::vector<CWPictureResource> *bitmaps,
                       std::vector<CWPictureResource> *cursors);
// The toolbox's cell pictures and the tools' cursors (resources/toolpics.cpp).
void addToolPictures(std::vector<CWPictureResource> *bitmaps,
                     std::vector<CWPictureResource> *cursors);

namespace {

// Pictures held as rows of characters are built once, some by drawing and some from literal text,
// and listed for the platform as bitmaps and cursors. Each builder fills the rows of a Picture and
// then calls finish, which makes the array of row pointers that the lists refer to. The single
// Pictures object owns the rows and gathers the pictures of two other sources into the same lists.
// registerCurvewiseResources collects these lists with the strings, menus and accelerators and
// registers them all.
struct Picture {
    std::vector<std::string> rows;
    // These point into the strings of rows. Moving a Picture keeps them good, but a copy would
    // still point at the strings of the original, and so would fail once that is gone.
    std::vector<const char *> ptrs;
    void finish() {
        // Taken by reference, since the pointer from a copy would die with each turn. Call finish
        // once, after the last change to rows: a second call would add every pointer again.
        for (auto &r : rows)
            ptrs.push_back(r.c_str());
    }
};

// The menu check marks are drawn large (64 by 64) and stretched down to the
// system's check-mark size at start-up: a tick for "on", an open box for "off".
Picture makeCheck(bool on) {
    Picture p;
    p.rows.assign(64, std::string(64, '.'));
    // Draws a square frame 4 pixels thick with its outer edge at 8 and 55 on each side; for t = 3
    // the inner edge is at 11 and 52.
    for (int i = 8; i < 56; ++i)
        for (int t = 0; t < 4; ++t) {
            p.rows[8 + t][i] = p.rows[55 - t][i] = '#';
            p.rows[i][8 + t] = p.rows[i][55 - t] = '#';
        }
    if (on) {
        // two strokes of the tick, 7 pixels thick
        auto stroke = [&](double x0, double y0, double x1, double y1) {
            // The longer stroke is about 31 pixels, so 200 steps move less than a fifth of a pixel
            // each and leave no gap.
            for (int s = 0; s <= 200; ++s) {
                double x = x0 + (x1 - x0) * s / 200.0, y = y0 + (y1 - y0) * s / 200.0;
                for (int dy = -3; dy <= 3; ++dy)
                    for (int dx = -3; dx <= 3; ++dx) {
                        int px = (int)std::lround(x) + dx, py = (int)std::lround(y) + dy;
                        // The present strokes cover x 15 to 50 and y 16 to 47; the test matters if
                        // their end points are moved towards the border.
                        if (px >= 0 && px < 64 && py >= 0 && py < 64)
                            p.rows[py][px] = '#';
                    }
            }
        };
        stroke(18, 32, 28, 44);
        // Starts where the first stroke ends, so the corner of the tick is closed.
        stroke(28, 44, 47, 19);
    }
    p.finish();
    return p;
}

// Arrow with a question mark beside it, hot spot at the arrow's tip.
Picture makeHelpCursor() {
    static const char *const kRows[32] = {
        "#ooooooooooooooooooooooooooooooo",
        "##oooooooooooooooooooooooooooooo",
        "#.#ooooooooooooooooooooooooooooo",
        "#..#oooooooooooooooooooooooooooo",
        "#...#ooooooooooooooooooooooooooo",
        "#....#oooooooooo#####ooooooooooo",
        "#.....#ooooooooo#...##oooooooooo",
        "#......#oooooooo#.##.#oooooooooo",
        "#.......#ooooooo####.#oooooooooo",
        "#........#ooooooooo#.#oooooooooo",
        "#.....#####oooooooo#.#oooooooooo",
        "#..#..#ooooooooooo#.##oooooooooo",
        "#.##..#oooooooooo#.##ooooooooooo",
        "##oo#..#ooooooooo#.#oooooooooooo",
        "#ooo#..#ooooooooo###oooooooooooo",
        "ooooo#..#ooooooooooooooooooooooo",
        "ooooo#..#oooooooo###oooooooooooo",
        "oooooo##ooooooooo#.#oooooooooooo",
        "ooooooooooooooooo###oooooooooooo",
        "oooooooooooooooooooooooooooooooo", "oooooooooooooooooooooooooooooooo",
        "oooooooooooooooooooooooooooooooo", "oooooooooooooooooooooooooooooooo",
        "oooooooooooooooooooooooooooooooo", "oooooooooooooooooooooooooooooooo",
        "oooooooooooooooooooooooooooooooo", "oooooooooooooooooooooooooooooooo",
        "oooooooooooooooooooooooooooooooo", "oooooooooooooooooooooooooooooooo",
        "oooooooooooooooooooooooooooooooo", "oooooooooooooooooooooooooooooooo",
        "oooooooooooooooooooooooooooooooo",
    };
    Picture p;
    // A row is cut at 32 characters, but a shorter one is not filled up, so each must have at
    // least 32.
    for (const char *r : kRows)
        p.rows.push_back(std::string(r).substr(0, 32));
    p.finish();
    return p;
}

struct Pictures {
    Picture checkOn = makeCheck(true), checkOff = makeCheck(false), help = makeHelpCursor();
    std::vector<CWPictureResource> bitmaps, cursors;
    Pictures() {
        bitmaps.push_back({"checkon", 64, 64, 0, 0, checkOn.ptrs.data()});
        bitmaps.push_back({"checkoff", 64, 64, 0, 0, checkOff.ptrs.data()});
        cursors.push_back({"HelpCursor", 32, 32, 0, 0, help.ptrs.data()});
        // The added pictures come after the ones above in both lists.
        addSelectPictures(&bitmaps, &cursors);
        addToolPictures(&bitmaps, &cursors);
    }
};

Pictures &pictures() {
    // Built at the first call and never copied or moved, which keeps the stored row pointers good.
    // The lists do not grow after the constructor, so the data() pointers handed out below stay
    // good too.
    static Pictures p;
    return p;
}

}  // namespace

const CWPictureResource *curvewiseBitmaps(int *count) {
    *count = (int)pictures().bitmaps.size();
    return pictures().bitmaps.data();
}

const CWPictureResource *curvewiseCursors(int *count) {
    *count = (int)pictures().cursors.size();
    return pictures().cursors.data();
}

void registerCurvewiseResources(void) {
    // Static, so the address given to the platform outlives this call.
    static CWResourceTables tables;
    static bool done = false;
    if (!done) {
        tables.strings = curvewiseStrings(&tables.stringCount);
        tables.menus = curvewiseMenus(&tables.menuCount);
        tables.accels = curvewiseAccelerators(&tables.accelCount);
        tables.bitmaps = curvewiseBitmaps(&tables.bitmapCount);
        tables.cursors = curvewiseCursors(&tables.cursorCount);
        done = true;
    }
    // Later calls skip the filling but still register, with the same table address.
    cwRegisterResources(&tables);
    registerCurvewiseDialogs();
}

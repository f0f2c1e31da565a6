// Cursors of the select and rotate tools as picture text: '#' black, '.'
// white, 'o' transparent, 'x' inverted.
#include <cmath>
#include <string>
#include <vector>

#include "resources/resources.h"

namespace {

// A plain arrow, hot spot at its tip (0, 0): the select tool, and the rotate
// tool while the pointer is over the rotation centre.
const char *const kSelectRows[32] = {
    "#ooooooooooooooooooooooooooooooo",
    "##oooooooooooooooooooooooooooooo",
    "#.#ooooooooooooooooooooooooooooo",
    "#..#oooooooooooooooooooooooooooo",
    "#...#ooooooooooooooooooooooooooo",
    "#....#oooooooooooooooooooooooooo",
    "#.....#ooooooooooooooooooooooooo",
    "#......#oooooooooooooooooooooooo",
    "#.......#ooooooooooooooooooooooo",
    "#........#oooooooooooooooooooooo",
    "#.....#####oooooooooooooooooooooo",
    "#..#..#ooooooooooooooooooooooooo",
    "#.##..#ooooooooooooooooooooooooo",
    "##oo#..#oooooooooooooooooooooooo",
    "#ooo#..#oooooooooooooooooooooooo",
    "ooooo#..#ooooooooooooooooooooooo",
    "ooooo#..#ooooooooooooooooooooooo",
    "oooooo##oooooooooooooooooooooooo",
    "oooooooooooooooooooooooooooooooo", "oooooooooooooooooooooooooooooooo",
    "oooooooooooooooooooooooooooooooo", "oooooooooooooooooooooooooooooooo",
    "oooooooooooooooooooooooooooooooo", "oooooooooooooooooooooooooooooooo",
    "oooooooooooooooooooooooooooooooo", "oooooooooooooooooooooooooooooooo",
    "oooooooooooooooooooooooooooooooo", "oooooooooooooooooooooooooooooooo",
    "oooooooooooooooooooooooooooooooo", "oooooooooooooooooooooooooooooooo",
    "oooooooooooooooooooooooooooooooo", "oooooooooooooooooooooooooooooooo",
};

struct Rows {
    std::vector<std::string> rows;
    std::vector<const char *> ptrs;
    void finish() {
        for (auto &r : rows)
            ptrs.push_back(r.c_str());
    }
};

Rows makeSelectCursor() {
    Rows p;
    for (const char *r : kSelectRows)
        p.rows.push_back(std::string(r).substr(0, 32));
    p.finish();
    return p;
}

// Three quarters of a circle ending in an arrow head around a small cross,
// hot spot at the centre (15, 15): black strokes edged in white so it shows
// on any background.
Rows makeRotateCursor() {
    Rows p;
    p.rows.assign(32, std::string(32, 'o'));
    auto plot = [&](int x, int y, char c) {
        if (x < 0 || x > 31 || y < 0 || y > 31)
            return;
        char &d = p.rows[y][x];
        if (c == '#' || d == 'o')
            d = c;
    };
    auto dot = [&](double x, double y) {
        int cx = (int)std::lround(x), cy = (int)std::lround(y);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                plot(cx + dx, cy + dy, '.');
        plot(cx, cy, '#');
    };
    const double kPi = 3.14159265358979323846;
    // The arc runs from the top clockwise to the left (screen directions).
    for (int s = 0; s <= 270; ++s) {
        double a = (s - 90) * kPi / 180.0;
        dot(15 + 11 * std::cos(a), 15 + 11 * std::sin(a));
    }
    // Arrow head at the arc's end (the left side, pointing up).
    for (int k = 0; k <= 4; ++k) {
        dot(4 - k, 15 - 4 + k);
        dot(4 + k, 15 - 4 + k);
    }
    for (int k = -2; k <= 2; ++k) {
        dot(15 + k, 15);
        dot(15, 15 + k);
    }
    p.finish();
    return p;
}

struct SelectPictures {
    Rows select = makeSelectCursor();
    Rows rotate = makeRotateCursor();
};

}  // namespace

void addSelectPictures(std::vector<CWPictureResource> *bitmaps,
                       std::vector<CWPictureResource> *cursors) {
    (void)bitmaps;
    static SelectPictures pics;
    cursors->push_back({"selectcur", 32, 32, 0, 0, pics.select.ptrs.data()});
    cursors->push_back({"rotatecur", 32, 32, 15, 15, pics.rotate.ptrs.data()});
}

// Compares an exported picture, as an outside program rendered it, with a
// screenshot of the drawing window at the same scale: both binary PGM.
// The picture is laid on the screenshot where their inks' top-left corners
// meet, then moved by up to a pixel each way to the place where most ink
// agrees (two rasterizers may start an edge a pixel apart). Prints
//   exact E near N offset X Y size W H ink P S
// where E is the ink in both over the ink in either and N the share of
// each picture's ink with ink of the other within a pixel (the smaller).
// Usage: ink_agree SCREEN.pgm PICTURE.pgm [ALIGNED-SCREEN.pgm]
#include <cstdio>

#include "tests/io/ink.h"

using iotest::Raster;

namespace {

// Top-left corner of the ink; 0 when there is none.
int inkCorner(const Raster &r, int *left, int *top) {
    *left = r.w;
    *top = r.h;
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
            if (r.ink(x, y)) {
                *left = x < *left ? x : *left;
                *top = y < *top ? y : *top;
            }
    return *left < r.w;
}

// The part of r of w by h pixels from (x0, y0), white beyond r's edges.
Raster cut(const Raster &r, int x0, int y0, int w, int h) {
    Raster out;
    out.w = w;
    out.h = h;
    out.px.assign((size_t)w * h, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sx = x0 + x, sy = y0 + y;
            if (sx >= 0 && sy >= 0 && sx < r.w && sy < r.h)
                out.px[(size_t)y * w + x] = r.px[(size_t)sy * r.w + sx];
        }
    return out;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s SCREEN.pgm PICTURE.pgm [ALIGNED-SCREEN.pgm]\n", argv[0]);
        return 2;
    }
    Raster screen = iotest::readPgm(argv[1]), picture = iotest::readPgm(argv[2]);
    int sl, st, pl, pt;
    if (!screen.w || !picture.w || !inkCorner(screen, &sl, &st) || !inkCorner(picture, &pl, &pt)) {
        fprintf(stderr, "%s: no ink to compare in %s or %s\n", argv[0], argv[1], argv[2]);
        return 2;
    }
    double bestExact = -1, bestNear = 0;
    int bx = 0, by = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int x0 = sl - pl + dx, y0 = st - pt + dy;
            Raster there = cut(screen, x0, y0, picture.w, picture.h);
            double exact = iotest::inkAgreement(picture, there);
            if (exact > bestExact) {
                bestExact = exact;
                bestNear = iotest::inkNearAgreement(picture, there);
                bx = x0;
                by = y0;
            }
        }
    Raster there = cut(screen, bx, by, picture.w, picture.h);
    printf("exact %.4f near %.4f offset %d %d size %d %d ink %d %d\n", bestExact, bestNear, bx, by,
           picture.w, picture.h, picture.inkCount(), there.inkCount());
    if (argc > 3) {
        FILE *f = fopen(argv[3], "wb");
        if (!f)
            return 2;
        fprintf(f, "P5\n%d %d\n255\n", there.w, there.h);
        fwrite(there.px.data(), 1, there.px.size(), f);
        fclose(f);
    }
    return 0;
}

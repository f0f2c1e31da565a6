// The character caches through every state, the polygon drawing choice,
// draft boxes, imaging without the cache and the text band region.
#include <gtest/gtest.h>

#include "char_fixture.h"
#include "model/outline.h"
#include "type/glyphmask.h"

namespace {

using namespace chartest;

// ---- drawCharPolygon's choice, seen in the pixels it leaves ----

// A 40 x 40 white bitmap to draw on.
struct Canvas {
    HDC dc;
    HBITMAP bm;
    HGDIOBJ oldBm, oldPen, oldBrush;
    Canvas() {
        dc = CreateCompatibleDC(0);
        bm = CreateCompatibleBitmap(dc, 40, 40);
        oldBm = SelectObject(dc, bm);
        PatBlt(dc, 0, 0, 40, 40, WHITENESS);
        oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    }
    ~Canvas() {
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldBm);
        DeleteObject(bm);
        DeleteDC(dc);
    }
    bool black(int x, int y) { return (GetPixel(dc, x, y) & 0xFFFFFF) == 0; }
};

TEST(CharPolygon, TheCallFollowsContoursOutlineOnlyTouchingAndDraft) {
    // An outer square with a square counter drawn the other way round, as font
    // outlines are; and the same inner square drawn the same way round, as the
    // overlaps that bending and rounding make.
    const POINT counter[] = {{5, 5},   {35, 5},  {35, 35}, {5, 35},  {5, 5},
                             {15, 15}, {15, 25}, {25, 25}, {25, 15}, {15, 15}};
    const POINT overlap[] = {{5, 5},   {35, 5},  {35, 35}, {5, 35},  {5, 5},
                             {15, 15}, {25, 15}, {25, 25}, {15, 25}, {15, 15}};
    const int counts[] = {5, 5};
    struct Case {
        const char *name;
        const POINT *pts;
        int contours, draft, outlineOnly, touching;
        bool ring, hole, edge, bridge;  // (10, 20) filled, (20, 20) filled, edge drawn, line 5,5-15,15
    } cases[] = {
        {"several contours: one PolyPolygon leaves the counter", counter, 2, 0, 0, 0, true, false, true, false},
        {"touching: still one set, the counter stays open", counter, 2, 0, 0, 1, true, false, true, false},
        {"an overlap the same way round stays ink (non-zero)", overlap, 2, 0, 0, 0, true, true, true, false},
        {"outline only: a Polyline each", counter, 2, 0, 1, 0, false, false, true, false},
        {"outline only wins over touching", counter, 2, 0, 1, 1, false, false, true, false},
        {"draft: one Polyline through everything", counter, 2, 1, 0, 0, false, false, true, true},
        {"one contour: Polygon", counter, 1, 0, 0, 0, true, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Canvas cv;
        int n = c.contours == 1 ? 5 : 10;
        SetPolyFillMode(cv.dc, ALTERNATE);
        drawCharPolygon(cv.dc, c.pts, counts, n, c.contours, c.draft, c.outlineOnly, c.touching);
        EXPECT_EQ(c.ring, cv.black(10, 20));
        EXPECT_EQ(c.hole, cv.black(20, 20));
        EXPECT_EQ(c.edge, cv.black(5, 20));
        EXPECT_EQ(c.ring || c.bridge, cv.black(10, 10));
        EXPECT_EQ(ALTERNATE, GetPolyFillMode(cv.dc)) << "the context's fill mode is given back";
    }
    const POINT *pts = counter;
    Canvas empty;
    drawCharPolygon(empty.dc, pts, counts, 0, 2, 0, 0, 0);
    EXPECT_FALSE(empty.black(5, 20));
}

// ---- the cache states ----

class Cache : public CharTest {
protected:
    void SetUp() override {
        CharTest::SetUp();
        saved_ = glvBinding;
    }
    void TearDown() override {
        glvBinding = saved_;
        CharTest::TearDown();
    }
    int darkCount() {
        int n = 0;
        for (uint32_t p : pixels())
            n += dark(p);
        return n;
    }
    // Leftmost dark column of the window image, -1 when none.
    int leftmostDark() {
        std::vector<uint32_t> px = pixels();
        for (int x = 0; x < imgW_; ++x)
            for (int y = 0; y < imgH_; ++y)
                if (dark(px[(size_t)y * imgW_ + x]))
                    return x;
        return -1;
    }
    GLVBinding saved_;
};

TEST_F(Cache, AMoveRebuildsNothingAZoomRebuildsEachCharacterOnce) {
    cwElement *e = line(100, 100, 400, 100);
    setText(e, "Hi Hi");
    unsigned long before = cwCharCacheBuildCount();
    clearWindow();
    paint(e);
    EXPECT_EQ(before + 4, cwCharCacheBuildCount());  // the space is never built
    for (const cwChar &c : chars(e)) {
        EXPECT_EQ(c.code == ' ' ? OUTLINE_NONE : OUTLINE_VALID, c.outlineState);
        EXPECT_EQ(c.code == ' ', c.outlinePointCount == 0);
    }
    int x0 = leftmostDark();
    ASSERT_GT(x0, 0);

    // Moved by 30 points: drawn 40 pixels further right from the same caches.
    moveOutline(draw_, e, fx(30), 0);
    clearWindow();
    paint(e);
    EXPECT_EQ(before + 4, cwCharCacheBuildCount());
    EXPECT_EQ(x0 + 40, leftmostDark());

    // Twice the size: a zoom marks the text stale and each glyph is built once.
    changeDrawScale(draw_, 1);
    reshapeText(draw_, e);
    for (const cwChar &c : chars(e))
        EXPECT_NE(OUTLINE_VALID, c.outlineState);
    clearWindow();
    paint(e);
    EXPECT_EQ(before + 8, cwCharCacheBuildCount());
    clearWindow();
    paint(e);
    EXPECT_EQ(before + 8, cwCharCacheBuildCount());
    changeDrawScale(draw_, 0);
}

// Glyphs on the screen are filled to their outline with smooth edges; with
// "Smooth Edges" off and in draft mode every pixel is ink or paper; a repaint
// clipped to part of the window gives the pixels of a whole one.
TEST_F(Cache, ScreenGlyphsAreSmoothUnlessTurnedOffOrDraftAndAClippedDrawMatches) {
    cwElement *e = line(40, 100, 420, 100);
    setText(e, "Handgloves", 24);
    auto measure = [&](int *greys, double *ink) {
        auto px = pixels();
        *greys = 0;
        *ink = 0;
        for (uint32_t p : px) {
            int g = (int)(p & 0xFF);
            *greys += g != 0 && g != 255;
            *ink += (255 - g) / 255.0;
        }
        return px;
    };
    int greys = 0, roughGreys = 0, draftGreys = 0;
    double ink = 0, roughInk = 0, draftInk = 0;
    clearWindow();
    paint(e);
    auto whole = measure(&greys, &ink);
    EXPECT_GT(greys, 100);

    clearWindow();
    {
        HDC dc = GetDC(draw_);
        HRGN clip = CreateRectRgn(83, 70, 190, 121);  // through the middle of some glyphs
        SelectClipRgn(dc, clip);
        DeleteObject(clip);
        applyDrawOrigin(draw_, dc);
        drawText(draw_, e, dc);
        SelectClipRgn(dc, nullptr);
        ReleaseDC(draw_, dc);
    }
    auto part = pixels();
    int differ = 0;
    for (int y = 0; y < imgH_; ++y)
        for (int x = 0; x < imgW_; ++x) {
            bool in = x >= 83 && x < 190 && y >= 70 && y < 121;
            differ += part[(size_t)(y * imgW_ + x)] != (in ? whole[(size_t)(y * imgW_ + x)] : 0xFFFFFFu);
        }
    EXPECT_EQ(0, differ);

    {
        MainEDLock ed(main_);
        ed->viewFlags2 |= VIEW2_ROUGH_EDGES;
    }
    clearWindow();
    paint(e);
    measure(&roughGreys, &roughInk);
    EXPECT_EQ(0, roughGreys);
    // Filled to the outline: no pen around the contours adds ink.
    EXPECT_NEAR(ink, roughInk, ink * 0.06);
    {
        MainEDLock ed(main_);
        ed->viewFlags2 &= (BYTE)~VIEW2_ROUGH_EDGES;
        ed->viewFlags |= VIEW_DRAFT;
    }
    reshapeText(draw_, e);
    clearWindow();
    paint(e);
    measure(&draftGreys, &draftInk);
    EXPECT_EQ(0, draftGreys);
    EXPECT_GT(draftInk, 100);
    MainEDLock ed(main_);
    ed->viewFlags &= (BYTE)~VIEW_DRAFT;
}

// The coverage masks of smooth glyphs go before the outline caches when the
// discardable memory is short, and come back at the next draw.
TEST_F(Cache, MasksAreDiscardedBeforeOutlines) {
    cwElement *e = line(40, 100, 420, 100);
    setText(e, "Handgloves", 24);
    clearWindow();
    paint(e);
    ASSERT_GT(glyphCoverageCount(), 0);
    DWORD outlines = 0;
    for (const cwChar &c : chars(e))
        outlines += c.hOutlinePoints ? GlobalSize(c.hOutlinePoints) : 0;
    auto before = pixels();
    cwSetDiscardBudget(outlines);
    for (const cwChar &c : chars(e))
        if (c.hOutlinePoints) {
            EXPECT_EQ(0u, GlobalFlags(c.hOutlinePoints) & GMEM_DISCARDED) << c.code;
        }
    cwSetDiscardBudget(0);
    unsigned long built = cwCharCacheBuildCount();
    clearWindow();
    paint(e);
    EXPECT_EQ(built, cwCharCacheBuildCount());
    EXPECT_EQ(before, pixels());
}

TEST_F(Cache, ADiscardedBlockIsRebuiltOnTheNextDraw) {
    cwElement *e = line(100, 100, 400, 100);
    setText(e, "Hi");
    paint(e);
    unsigned long built = cwCharCacheBuildCount();
    HGLOBAL h;
    {
        BlockLock<cwChar> c(e->hChars);
        h = c[0].hOutlinePoints;
    }
    GlobalDiscard(h);
    ASSERT_TRUE(GlobalFlags(h) & GMEM_DISCARDED);
    clearWindow();
    paint(e);
    EXPECT_EQ(built + 1, cwCharCacheBuildCount());
    std::vector<cwChar> c = chars(e);
    EXPECT_EQ(OUTLINE_VALID, c[0].outlineState);
    EXPECT_FALSE(GlobalFlags(c[0].hOutlinePoints) & GMEM_DISCARDED);
    EXPECT_GT(darkCount(), 200);

    // Under a tight budget the memory manager throws caches away by itself;
    // every draw still shows every glyph.
    cwSetDiscardBudget(1);
    for (int round = 0; round < 3; ++round) {
        reshapeText(draw_, e);
        clearWindow();
        paint(e);
        EXPECT_GT(darkCount(), 200) << round;
    }
}

// A fake outline source: answers each request with count lines.
int fakeSegments = 0;
int fakeCalls = 0;
int fakeAnswer = 0;
int fakeOutline(const GLVFontSpec *, unsigned, const int32_t m[6], GLVMoveToProc mv,
                GLVLineToProc ln, GLVCurveToProc, GLVClosePathProc cl, void *data) {
    ++fakeCalls;
    if (fakeAnswer)
        return fakeAnswer;
    mv(GLVPoint{0, 0}, data);
    for (int i = 0; i < fakeSegments - 3; ++i)
        ln(GLVPoint{(i % 2) * (20 << 16), -(i << 14)}, data);
    cl(data);
    return 0;
}

TEST_F(Cache, AGlyphOverFiveHundredFiftySegmentsIsBlankAndNotAskedForAgain) {
    glvBinding.getOutline = fakeOutline;
    fakeAnswer = 0;
    struct Case {
        int segments;
        bool shown;
    } cases[] = {{MAX_OUTLINE_SEGMENTS, true}, {MAX_OUTLINE_SEGMENTS + 1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.segments);
        fakeSegments = c.segments;  // move, lines, closing line, close
        cwElement *e = line(100, 100, 400, 100);
        setText(e, "H");
        fakeCalls = 0;
        clearWindow();
        paint(e);
        std::vector<cwChar> ch = chars(e);
        EXPECT_EQ(OUTLINE_VALID, ch[0].outlineState);
        EXPECT_EQ(c.shown, ch[0].outlinePointCount > 0);
        EXPECT_EQ(c.shown, darkCount() > 0);
        paint(e);
        EXPECT_EQ(1, fakeCalls);
    }
}

TEST_F(Cache, AFailedRequestDrawsNothingAndIsTriedAgain) {
    glvBinding.getOutline = fakeOutline;
    fakeAnswer = 1;
    fakeCalls = 0;
    cwElement *e = line(100, 100, 400, 100);
    setText(e, "H");
    clearWindow();
    paint(e);
    paint(e);
    EXPECT_EQ(2, fakeCalls);
    EXPECT_EQ(OUTLINE_NONE, chars(e)[0].outlineState);
    EXPECT_EQ(0, darkCount());
    fakeAnswer = 0;
}

TEST_F(Cache, AFailedAllocationDrawsNothingAndKeepsTheState) {
    cwElement *e = line(100, 100, 400, 100);
    setText(e, "H");
    cwHookClearMessageBoxes();
    cwHookFailAllocation(1);
    clearWindow();
    paint(e);
    cwHookFailAllocation(0);
    EXPECT_EQ(OUTLINE_NONE, chars(e)[0].outlineState);
    EXPECT_EQ(0, darkCount());
    EXPECT_EQ(1u, cwHookMessageBoxes().size());
    paint(e);
    EXPECT_EQ(OUTLINE_VALID, chars(e)[0].outlineState);
    EXPECT_GT(darkCount(), 100);
}

// Draft mode: each glyph an outlined box one point in from its advance and
// two points below the ascent, nothing filled.
TEST_F(Cache, DraftModeShowsOutlinedBoxes) {
    {
        MainEDLock ed(main_);
        ed->viewFlags |= VIEW_DRAFT;
    }
    cwElement *e = line(100, 100, 400, 100);
    setText(e, "H");
    clearWindow();
    paint(e);
    cwChar c = chars(e)[0];
    std::vector<uint32_t> px = pixels();
    // Dark within a pixel of page point (x, y).
    auto at = [&](double x, double y) {
        int ix = (int)std::lround(x * 4 / 3), iy = (int)std::lround(y * 4 / 3);
        for (int dx = -1; dx <= 1; ++dx)
            if (dark(px[(size_t)iy * imgW_ + ix + dx]))
                return true;
        return false;
    };
    double left = 100 + dbl(c.startLen) + 1, right = 100 + dbl(c.endLen) - 1;
    EXPECT_TRUE(at(left, 90));
    EXPECT_TRUE(at(right, 90));
    EXPECT_FALSE(at((left + right) / 2, 90));  // inside the box stays white
    EXPECT_FALSE(at(left - 3, 90));
    {
        MainEDLock ed(main_);
        ed->viewFlags &= (BYTE)~VIEW_DRAFT;
    }
}

// Imaging on a bitmap, in points (one pixel a point): the glyph at its page
// place less the offset, black, and filled unless outline only.
TEST_F(Cache, ImagingDrawsWithoutTheCache) {
    cwElement *e = line(100, 100, 400, 100);
    setText(e, "H");
    HDC screen = GetDC(draw_);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(draw_, screen);
    HBITMAP bm = CreateCompatibleBitmap(dc, 300, 200);
    HGDIOBJ old = SelectObject(dc, bm);
    auto count = [&](int outlineOnly) {
        PatBlt(dc, 0, 0, 300, 200, WHITENESS);
        imageText(draw_, e, dc, POINT{50, 20}, 0, outlineOnly);
        int n = 0, minX = 999, maxY = -1;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                if ((GetPixel(dc, x, y) & 0xFF) < 0x80) {
                    ++n;
                    minX = std::min(minX, x);
                    maxY = std::max(maxY, y);
                }
        EXPECT_NEAR(50, minX, 3);  // page x 100 less 50
        EXPECT_NEAR(80, maxY, 1);  // the baseline, page y 100 less 20
        return n;
    };
    int filled = count(0), outline = count(1);
    EXPECT_GT(outline, 50);
    EXPECT_GT(filled, outline + 50);
    EXPECT_EQ(OUTLINE_NONE, chars(e)[0].outlineState);  // no cache was made
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
}

// ---- the text band ----

TEST_F(Cache, TheTextRegionCoversTheBandBetweenPositions) {
    cwElement *e = line(100, 100, 400, 100);
    setText(e, "Hi Hi");
    setupTextLocation(draw_, e);
    std::vector<cwChar> c = chars(e);
    EXPECT_EQ(0, getTextRegion(draw_, e, 2, 2, 0, 1));
    HRGN all = getTextRegion(draw_, e, 5, 0, 0, 1);  // either order
    ASSERT_NE(nullptr, all);
    RECT box;
    GetRgnBox(all, &box);
    EXPECT_NEAR(100 + dbl(c[0].startLen), box.left, 1);
    EXPECT_NEAR(100 + dbl(c[4].endLen), box.right, 1);
    EXPECT_NEAR(52, box.top, 1);      // the top path
    EXPECT_GT(box.bottom, 100 + 5);   // down to the descender path
    DeleteObject(all);
    // The second character alone, by boundaries between characters and by middles.
    HRGN second = getTextRegion(draw_, e, 1, 2, 0, 1);
    HRGN middles = getTextRegion(draw_, e, 1, 2, 1, 1);
    RECT a, b;
    GetRgnBox(second, &a);
    GetRgnBox(middles, &b);
    EXPECT_NEAR(100 + dbl(c[0].endLen + c[1].startLen) / 2, a.left, 1);
    EXPECT_NEAR(100 + dbl(c[1].startLen + c[1].endLen) / 2, b.left, 1);
    DeleteObject(second);
    DeleteObject(middles);
    // In window pixels: 4/3 of the points here.
    HRGN pixelsRgn = getTextRegion(draw_, e, 0, 5, 0, 0);
    GetRgnBox(pixelsRgn, &a);
    EXPECT_NEAR(52 * 4 / 3.0, a.top, 1.5);
    DeleteObject(pixelsRgn);
}

}  // namespace

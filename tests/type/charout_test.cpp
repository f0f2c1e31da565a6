// Characters written as PostScript in the three modes, line by line, and
// filled on a printer context.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "char_fixture.h"
#include "type/charout.h"

namespace {

using namespace chartest;

// Collects what the writer sends; fails every write after failAfter calls.
struct Sink {
    std::string text;
    int calls = 0;
    // A negative value means writes are never refused. With 0 the very first write is refused.
    int failAfter = -1;
    // The result holds a pointer to this Sink, so the Sink has to outlive it. The one dpi value is
    // used for both resolution fields.
    cwPSOut out(int dpi = 72) { return cwPSOut{&Sink::write, this, dpi, dpi}; }
    static int write(void *target, const char *t, size_t n) {
        Sink *s = static_cast<Sink *>(target);
        // A refused write returns 0 before anything is recorded, so calls and text describe
        // accepted writes only.
        if (s->failAfter >= 0 && s->calls >= s->failAfter)
            return 0;
        ++s->calls;
        s->text.append(t, n);
        return 1;
    }
    // Splits the collected text at each CR LF and drops the terminators. Empty text gives an empty
    // list, and a tail without CR LF fails the expectation and is left out.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find("\r\n", at);
            // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
            // be used in a function that returns a vector. The break after it is needed as well:
            // npos + 2 wraps round to 1, and the loop would start again near the beginning of the
            // text.
            EXPECT_NE(std::string::npos, end) << "every line ends in CR LF";
            if (end == std::string::npos)
                break;
            out.push_back(text.substr(at, end - at));
            at = end + 2;
        }
        return out;
    }
};

// A glyph the font manager never gives: shapes drawn by the test.
enum FakeShape { SQUARE, TWO_SQUARES, CURVE, MANY_LINES };
// These are globals because the outline callback has no parameter through which a test could
// choose a shape. SetUp resets the shape and the failure switch but not fakeCount, so a test using
// MANY_LINES has to set its own count.
FakeShape fakeShape = SQUARE;
int fakeCount = 0;
int fakeFails = 0;
// Stands in for the font manager's outline call. It ignores the font, the character code and the
// matrix, so every character gets the same shape at the same size. Returning 0 means success,
// anything else failure.
int fakeOutline(const GLVFontSpec *, unsigned, const int32_t *, GLVMoveToProc mv, GLVLineToProc ln,
                GLVCurveToProc cv, GLVClosePathProc cl, void *data) {
    // Coordinates are 16.16 fixed point: 10 becomes 655360. Negative y lies above the baseline, so
    // a glyph on a line at page y 100 reaches up to 90 when y is -10.
    auto P = [](double x, double y) { return GLVPoint{(int32_t)(x * 65536), (int32_t)(y * 65536)}; };
    // Sends only three lines; the fourth side is left to the close call. The tests still expect
    // four "l" lines, as the writer adds the closing one itself.
    auto square = [&](double x, double y, double s) {
        mv(P(x, y), data);
        ln(P(x + s, y), data);
        ln(P(x + s, y - s), data);
        ln(P(x, y - s), data);
        cl(data);
    };
    if (fakeFails) {  // a manager that gives up half way
        mv(P(0, 0), data);
        return 1;
    }
    switch (fakeShape) {
    case SQUARE:
        square(0, 0, 10);
        break;
    case TWO_SQUARES:
        square(0, 0, 10);
        square(20, 0, 5);
        break;
    case CURVE:
        mv(P(0, 0), data);
        cv(P(0, -4), P(4, -8), P(8, -8), data);
        cl(data);
        break;
    case MANY_LINES:
        mv(P(0, 0), data);
        // The zigzag ends away from its start, for 700 lines at (10, -6.99), so closing it takes
        // one more line.
        for (int i = 0; i < fakeCount; ++i)
            ln(P(i % 2 ? 10 : 0, -i * 0.01), data);
        cl(data);
        break;
    }
    return 0;
}

// Swaps the outline entry of the global binding for the fake. The whole binding is saved first and
// put back in TearDown, so a test may also install its own function without cleaning up.
class CharOut : public CharTest {
protected:
    void SetUp() override {
        CharTest::SetUp();
        saved_ = glvBinding;
        glvBinding.getOutline = fakeOutline;
        fakeShape = SQUARE;
        fakeFails = 0;
    }
    void TearDown() override {
        glvBinding = saved_;
        CharTest::TearDown();
    }
    // One character of a given colour on a horizontal line from (100, 100).
    cwElement *oneChar(WORD flags = WARP_TOP, int16_t c = 0, int16_t m = 0, int16_t y = 0,
                       int16_t k = 100) {
        // The text has to be set before the colour, since the colour is written into the character
        // record the text creates. Components are percentages: 35 comes out as 0.350 in the
        // PostScript.
        cwElement *e = line(100, 100, 400, 100, flags);
        setText(e, "H");
        BlockLock<cwChar> ch(e->hChars);
        ch[0].color[0] = c;
        ch[0].color[1] = m;
        ch[0].color[2] = y;
        ch[0].color[3] = k;
        return e;
    }
    GLVBinding saved_;
};

// The last two cases check rounding to the third decimal, including a carry through all the nines
// into the whole part.
TEST(PSNumber, ThreeDecimalsWithAPointWhateverTheUsersSeparator) {
    struct Case {
        double v;
        const char *text;
    } cases[] = {{1.0, "1.000"}, {0.0, "0.000"}, {0.35, "0.350"}, {-12.3456, "-12.346"},
                 {1583.9999, "1584.000"}};
    for (const Case &c : cases) {
        char out[32];
        psNumber(c.v, out, sizeof out);
        EXPECT_STREQ(c.text, out);
    }
}

// The square from (100, 100) to (110, 90) on the page, exported from the
// rectangle (100, 90)-(110, 100): in the file the origin is the rectangle's
// bottom-left and y runs up; on the printer the origin is its top-left and
// y runs down in device pixels.
TEST_F(CharOut, EveryLineOfASquareInTheThreeModes) {
    cwElement *e = oneChar(WARP_TOP, 35, 0, 100, 0);
    const RECT rect = {100, 90, 110, 100};
    // For the first corner, page (100, 100), the file forms give y = 100 - 100 = 0 from the
    // rectangle's bottom, while the printer form gives 100 - 90 = 10 from its top. At 72 dpi a
    // device pixel is one point, so the sizes agree in all three modes.
    struct Case {
        int mode;
        int dpi;
        std::vector<std::string> lines;
    } cases[] = {
        {PS_MODE_EPS, 72,
         {"u", "0.350 0.000 1.000 0.000 k", "0.350 0.000 1.000 0.000 K", "0.000 0.000 m",
          "10.000 0.000 l", "10.000 10.000 l", "0.000 10.000 l", "0.000 0.000 l", "f", "U"}},
        {PS_MODE_VECTRIX, 72,
         {"*u", "0.350 0.000 1.000 0.000 k", "0.350 0.000 1.000 0.000 K", "u", "0.000 0.000 m",
          "10.000 0.000 l", "10.000 10.000 l", "0.000 10.000 l", "0.000 0.000 l", "b", "U",
          "*U"}},
        {PS_MODE_PRINTER, 72,
         {"0.350 0.000 1.000 0.000 k", "0.350 0.000 1.000 0.000 K", "0.000 10.000 m",
          "10.000 10.000 l", "10.000 0.000 l", "0.000 0.000 l", "0.000 10.000 l", "f"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        Sink sink;
        cwPSOut out = sink.out(c.dpi);
        ASSERT_EQ(1, printPSText(draw_, e, &out, &rect, c.mode));
        EXPECT_EQ(c.lines, sink.lines());
    }
}

TEST_F(CharOut, EachContourIsItsOwnFilledGroupInsideOneCompoundPath) {
    fakeShape = TWO_SQUARES;
    cwElement *e = oneChar();
    const RECT rect = {100, 80, 200, 100};
    Sink sink;
    cwPSOut out = sink.out();
    ASSERT_EQ(1, printPSChar(draw_, e, 0, &out, &rect, PS_MODE_VECTRIX));
    std::vector<std::string> l = sink.lines();
    const std::vector<std::string> tail = {"0.000 0.000 l", "b", "U", "u", "20.000 0.000 m"};
    // One opening line and two colour lines, then eight lines for each contour (u, m, four l, b,
    // U) and the closing line: 3 + 8 + 8 + 1 = 20. The second group therefore starts at index 11.
    ASSERT_EQ(20u, l.size());
    EXPECT_EQ("*u", l[0]);
    EXPECT_EQ("u", l[3]);
    EXPECT_EQ(tail, std::vector<std::string>(l.begin() + 8, l.begin() + 13));
    EXPECT_EQ("b", l[17]);
    EXPECT_EQ("U", l[18]);
    EXPECT_EQ("*U", l[19]);
    // In the EPS form the two contours are one path filled once.
    Sink eps;
    out = eps.out();
    ASSERT_EQ(1, printPSChar(draw_, e, 0, &out, &rect, PS_MODE_EPS));
    std::vector<std::string> m = eps.lines();
    EXPECT_EQ(2, std::count(m.begin(), m.end(), std::string("0.000 0.000 m")) +
                     std::count(m.begin(), m.end(), std::string("20.000 0.000 m")));
    EXPECT_EQ(1, std::count(m.begin(), m.end(), std::string("f")));
}

// Straight glyph edges bend only where the tailoring bends point by point on
// a curved path; elsewhere they stay lines.
TEST_F(CharOut, StraightEdgesBecomeCurvesOnlyInTopAndSidesOnACurvedPath) {
    struct Case {
        const char *name;
        WORD flags;
        bool oval;
        bool curves;
    } cases[] = {
        {"normal on an oval", WARP_NORMAL, true, false},
        {"skew on an oval", WARP_SKEW, true, false},
        {"top on an oval", WARP_TOP, true, true},
        {"sides on an oval", WARP_SIDES, true, true},
        {"top on a straight line", WARP_TOP, false, false},
    };
    const RECT rect = {0, 0, 600, 600};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cwElement *e = c.oval ? oval(300, 300, 200, 150, c.flags) : line(100, 100, 400, 100, c.flags);
        setText(e, "H");
        Sink sink;
        cwPSOut out = sink.out();
        ASSERT_EQ(1, printPSText(draw_, e, &out, &rect, PS_MODE_EPS));
        int ls = 0, cs = 0;
        // The size test comes first because size() - 2 would wrap on one-letter lines such as "u",
        // and substr would then throw.
        for (const std::string &l : sink.lines()) {
            ls += l.size() > 2 && l.substr(l.size() - 2) == " l";
            cs += l.size() > 2 && l.substr(l.size() - 2) == " c";
        }
        EXPECT_EQ(c.curves ? 0 : 4, ls);
        EXPECT_EQ(c.curves ? 4 : 0, cs);
    }
}

TEST_F(CharOut, ACurveCarriesItsTwoControlPointsAndItsEnd) {
    fakeShape = CURVE;
    cwElement *e = oneChar();
    const RECT rect = {100, 92, 108, 100};
    Sink sink;
    cwPSOut out = sink.out();
    ASSERT_EQ(1, printPSChar(draw_, e, 0, &out, &rect, PS_MODE_EPS));
    std::vector<std::string> l = sink.lines();
    ASSERT_GE(l.size(), 6u);
    EXPECT_EQ("0.000 0.000 m", l[3]);
    // Page y 96 is 4 above the rectangle's bottom at 100, so the glyph's y of -4 is written as 4.
    EXPECT_EQ("0.000 4.000 4.000 8.000 8.000 8.000 c", l[4]);
}

// The fake would hand out a square even for a space, so empty output here shows that the space's
// outline is not written.
TEST_F(CharOut, SpacesAndMissingGlyphsWriteNothingAndSucceed) {
    cwElement *e = line(100, 100, 400, 100, WARP_NORMAL);
    setText(e, " ");
    const RECT rect = {0, 0, 500, 500};
    Sink sink;
    cwPSOut out = sink.out();
    EXPECT_EQ(1, printPSText(draw_, e, &out, &rect, PS_MODE_EPS));
    EXPECT_EQ("", sink.text);
    setText(e, "H");
    // Reports success without calling any callback, which is how a missing glyph looks to the
    // writer; a failure would be a non-zero answer.
    glvBinding.getOutline = [](const GLVFontSpec *, unsigned, const int32_t *, GLVMoveToProc,
                               GLVLineToProc, GLVCurveToProc, GLVClosePathProc,
                               void *) { return 0; };
    EXPECT_EQ(1, printPSText(draw_, e, &out, &rect, PS_MODE_EPS));
    EXPECT_EQ("", sink.text);
}

TEST_F(CharOut, AFailedWriteOrRequestFailsTheText) {
    cwElement *e = line(100, 100, 400, 100, WARP_NORMAL);
    setText(e, "HH");
    const RECT rect = {0, 0, 500, 500};
    for (int failAfter : {0, 3, 12}) {
        SCOPED_TRACE(failAfter);
        Sink sink;
        sink.failAfter = failAfter;
        cwPSOut out = sink.out();
        EXPECT_EQ(0, printPSText(draw_, e, &out, &rect, PS_MODE_EPS));
        EXPECT_EQ(failAfter, sink.calls);  // nothing is tried after the failure
    }
    // The fake now fails after one move, so the request breaks off with a contour already begun.
    fakeFails = 1;
    Sink sink;
    cwPSOut out = sink.out();
    EXPECT_EQ(0, printPSText(draw_, e, &out, &rect, PS_MODE_VECTRIX));
}

// The screen cache blanks a glyph above MAX_OUTLINE_SEGMENTS; the PostScript path has no such
// limit.
TEST_F(CharOut, AGlyphOfMoreThanFiveHundredFiftySegmentsIsWrittenWhole) {
    fakeShape = MANY_LINES;
    fakeCount = 700;
    cwElement *e = oneChar();
    const RECT rect = {0, 0, 500, 500};
    Sink sink;
    cwPSOut out = sink.out();
    ASSERT_EQ(1, printPSChar(draw_, e, 0, &out, &rect, PS_MODE_EPS));
    // u, k, K, m, 700 lines and the closing one, f, U
    EXPECT_EQ(4u + 701u + 2u, sink.lines().size());
}

// A memory bitmap plays the printer: 96 pixels per inch, so one point is
// 4/3 pixel from the page's top-left corner.
TEST_F(CharOut, GDIFillsTheCharacterWhereThePageHasItAndSkipsItOffThePage) {
    cwElement *e = oneChar();  // the square (100, 90)-(110, 100)
    HDC dc = CreateCompatibleDC(0);
    // The depth is given outright, because a bitmap compatible with a fresh memory context would
    // be monochrome.
    HBITMAP bm = CreateBitmap(200, 200, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    ASSERT_EQ(96, GetDeviceCaps(dc, LOGPIXELSX));
    // The inside point of the first case is the square's centre, (73, 60) in pixels. Each of the
    // other pages misses the square by a single point: on the right, on the left and above it.
    struct Case {
        RECT page;
        bool inked;
        POINT inside;
    } cases[] = {
        {{50, 50, 200, 200}, true, {(105 - 50) * 4 / 3, (95 - 50) * 4 / 3}},
        {{0, 0, 99, 99}, false, {0, 0}},
        {{111, 0, 300, 300}, false, {0, 0}},
        {{0, 101, 300, 300}, false, {0, 0}},
    };
    for (const Case &c : cases) {
        PatBlt(dc, 0, 0, 200, 200, WHITENESS);
        printGDIText(draw_, e, dc, &c.page);
        int inked = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                inked += (GetPixel(dc, x, y) & 0xFF) < 0x80;
        EXPECT_EQ(c.inked, inked > 0) << c.page.left << "," << c.page.top;
        if (c.inked) {
            EXPECT_EQ(0u, GetPixel(dc, c.inside.x, c.inside.y) & 0xFFFFFF);
            // 10 points square is 13 1/3 pixels a side, and the pen's edge
            EXPECT_GE(inked, 13 * 13);
            // The exact area is about 178 pixels; the bounds of 169 and 225 leave room for
            // rounding and the pen.
            EXPECT_LE(inked, 15 * 15);
        }
    }
    // The bitmap must be out of the context before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
}

}  // namespace

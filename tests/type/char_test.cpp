// Advance widths, layout along the baseline with kerning and justification,
// the offsets for extending a path, and the cache bookkeeping of records.
#include <gtest/gtest.h>

#include "char_fixture.h"

namespace {

using namespace chartest;

class Layout : public CharTest {
protected:
    // Expected positions are built from these measured advances, not from fixed numbers, so the
    // tests hold whichever font the system supplies for Times. The record is a throwaway of the
    // same face and weight as setText gives its characters, so both measure alike.
    int advance(BYTE code, int size = 48) {
        cwChar c = makeChar(code, size);
        HDC dc = GetDC(draw_);
        int a = charAdvance(draw_, dc, &c);
        ReleaseDC(draw_, dc);
        return a;
    }
};

TEST_F(Layout, AdvancesAreWholePointsThatGrowWithTheSize) {
    int w = advance('W'), i = advance('i'), space = advance(' ');
    EXPECT_GT(w, i);
    EXPECT_GT(space, 0);
    // Advances are whole numbers, so doubling a rounded one can miss by a point: a true 45.3 gives
    // 45 and so 90, while 90.6 at twice the size rounds to 91.
    EXPECT_NEAR(2 * advance('W'), advance('W', 96), 1);
    // A face the manager lacks is flagged and measured in a stand-in.
    setCharBackupFace("Times");
    cwChar c = makeChar('W', 48, "NoSuchFaceAnywhere");
    HDC dc = GetDC(draw_);
    // w was measured in Times, now the backup face, so equality shows which face stood in.
    // makeChar sets faceAvailable to 1, so the 0 below must come from this call.
    EXPECT_EQ(w, charAdvance(draw_, dc, &c));
    ReleaseDC(draw_, dc);
    EXPECT_EQ(0, c.faceAvailable);
    setCharBackupFace("");
}

// Text "AV AV" with kerns on the line from (100, 100) to (400, 100), 300
// points long, at 24 points (it fits) and at 96 points (it does not).
TEST_F(Layout, TheFourJustificationsWithKerning) {
    struct Case {
        const char *name;
        int justification;
        int size;
        std::string text;
    } cases[] = {
        {"left", JUST_LEFT, 24, "AV AV"},          {"right", JUST_RIGHT, 24, "AV AV"},
        {"centre", JUST_CENTER, 24, "AV AV"},      {"justify", JUST_JUSTIFY, 24, "AV AV"},
        {"justify without spaces", JUST_JUSTIFY, 24, "AVAVA"},
        {"justify too long", JUST_JUSTIFY, 96, "AV AV"},
        {"right too long", JUST_RIGHT, 144, "AV AV"},
    };
    // kerns[i] is the gap before character i, and the five add up to 1.5 points. Every text above
    // has five characters, so the index stays in range; in "AV AV" the space has kern 0, which
    // leaves its gap to the justification alone.
    const std::vector<Fixed> kerns = {fx(3), fx(-2), 0, fx(1.5), fx(-1)};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cwElement *e = line(100, 100, 400, 100);
        e->justification = (int16_t)c.justification;
        setText(e, c.text, c.size, kerns);
        setupTextLocation(draw_, e);
        std::vector<cwChar> ch = chars(e);
        const double L = 300.0;
        double total = 0;
        for (size_t i = 0; i < ch.size(); ++i)
            total += dbl(kerns[i]) + advance(ch[i].code, c.size);
        const bool fits = total < L;
        // Each character spans its own advance; the gap before it is its kern
        // (plus the share of the slack before a space when justifying).
        int spaces = 0;
        for (const cwChar &x : ch)
            spaces += x.code == ' ';
        // With a total of 240 and one space, the 60 points left over all go before that space. The
        // test on spaces also keeps the division from being by zero.
        double extra = c.justification == JUST_JUSTIFY && spaces && fits ? (L - total) / spaces : 0;
        for (size_t i = 0; i < ch.size(); ++i) {
            EXPECT_NEAR(advance(ch[i].code, c.size), dbl(ch[i].endLen - ch[i].startLen), 1e-4);
            double before = i ? dbl(ch[i - 1].endLen) : 0;
            double gap = dbl(kerns[i]) + (ch[i].code == ' ' ? extra : 0);
            // The first character has no neighbour to be measured from; its place depends on the
            // justification and is checked in the switch.
            if (i) {
                EXPECT_NEAR(before + gap, dbl(ch[i].startLen), 1e-3) << i;
            }
        }
        double first = dbl(ch.front().startLen), last = dbl(ch.back().endLen);
        switch (c.justification) {
        case JUST_LEFT:
            EXPECT_NEAR(dbl(kerns[0]), first, 1e-4);
            break;
        case JUST_RIGHT:
            EXPECT_NEAR(L, last, 1e-3);
            if (!fits) {
                EXPECT_LT(first, 0.0);  // before the path's start
            }
            break;
        case JUST_CENTER:
            // The first kern counts as part of the centred run. A total of 101.5 runs from 99.25
            // to 200.75, with the first character at 102.25 after its kern of 3; taking the kern
            // off again gives the middle, 150.
            EXPECT_NEAR(L / 2, (first - dbl(kerns[0]) + last) / 2, 1e-3);
            break;
        case JUST_JUSTIFY:
            EXPECT_NEAR(dbl(kerns[0]), first, 1e-4);
            if (spaces && fits) {
                EXPECT_NEAR(L, last, 1e-3);
            } else {
                EXPECT_NEAR(total, last, 1e-3);  // placed as left
            }
            break;
        }
    }
}

TEST_F(Layout, LineOffsetsForExtendingThePath) {
    struct Case {
        const char *name;
        int justification;
        int size;
        bool fits;
    } cases[] = {
        {"left fits", JUST_LEFT, 24, true},         {"left long", JUST_LEFT, 96, false},
        {"right long", JUST_RIGHT, 96, false},      {"centre long", JUST_CENTER, 96, false},
        {"justify fits", JUST_JUSTIFY, 24, true},   {"justify long", JUST_JUSTIFY, 96, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cwElement *e = line(100, 100, 400, 100);
        e->justification = (int16_t)c.justification;
        setText(e, "WAVE WAVE", c.size);
        double total = 0;
        for (const cwChar &x : chars(e))
            total += advance(x.code, c.size);
        // The widths depend on the font, so this stops the test if a case is not the fitting or
        // overlong text its name promises.
        ASSERT_EQ(c.fits, total < 300.0);
        // Neither output is expected to be -999, so one that is never written fails the checks.
        Fixed start = fx(-999), overflow = fx(-999);
        HDC dc = GetDC(draw_);
        getTextLineOffsets(draw_, dc, e, &start, &overflow);
        ReleaseDC(draw_, dc);
        switch (c.justification) {
        case JUST_LEFT:
            EXPECT_EQ(0, start);
            // The overflow is signed: a total of 180 gives -120, the room still free at the end of
            // the path.
            EXPECT_NEAR(total - 300.0, dbl(overflow), 1e-3);
            break;
        case JUST_RIGHT:
            EXPECT_NEAR(300.0 - total, dbl(start), 1e-3);
            EXPECT_EQ(0, overflow);
            break;
        case JUST_CENTER:
            // The excess is split evenly: a total of 700 starts at -200 and runs 200 past the end.
            EXPECT_NEAR(150.0 - total / 2, dbl(start), 1e-3);
            EXPECT_EQ(-start, overflow);
            break;
        case JUST_JUSTIFY:
            EXPECT_EQ(0, start);
            // Justified text that fits is stretched to the path's end, so no room is reported,
            // unlike left.
            EXPECT_NEAR(c.fits ? 0.0 : total - 300.0, dbl(overflow), 1e-3);
            break;
        }
    }
    cwElement *e = line(100, 100, 400, 100);
    e->justification = 7;
    setText(e, "W");
    // For a justification outside the four, both outputs keep what the caller put there, so a
    // caller has to set them beforehand.
    Fixed start = 5, overflow = 6;
    HDC dc = GetDC(draw_);
    getTextLineOffsets(draw_, dc, e, &start, &overflow);
    ReleaseDC(draw_, dc);
    EXPECT_EQ(5, start);
    EXPECT_EQ(6, overflow);
}

TEST_F(Layout, ReshapingMarksOnlyValidCachesStaleAndDeletingFreesThem) {
    cwElement *e = line(100, 100, 400, 100);
    setText(e, "abcd");
    {
        BlockLock<cwChar> c(e->hChars);
        for (int i = 0; i < 4; ++i)
            c[i].outlineState = (int16_t)i;
        // Record 1 gets real blocks because it is the one deleted below.
        c[1].hOutlinePoints = floatdiscardalloc(64);
        c[1].hOutlineCounts = floatalloc(4);
    }
    // Cleared so that the stale flag can only come from reshapeText.
    e->flags = 0;
    // Counted with both outline blocks already allocated, so the drop of two after deleteChar is
    // exactly those blocks, and reshaping must not have changed the count either.
    DWORD blocks = cwGlobalBlockCount();
    reshapeText(draw_, e);
    EXPECT_TRUE(e->flags & ELEMENT_BOUNDS_STALE);
    std::vector<cwChar> c = chars(e);
    EXPECT_EQ(OUTLINE_NONE, c[0].outlineState);
    EXPECT_EQ(OUTLINE_STALE, c[1].outlineState);
    EXPECT_EQ(OUTLINE_DISCARDED, c[2].outlineState);
    EXPECT_EQ(OUTLINE_STALE, c[3].outlineState);

    deleteChar(draw_, e, 1, 1);
    EXPECT_EQ(blocks - 2, cwGlobalBlockCount());
    c = chars(e);
    EXPECT_EQ('c', c[1].code);  // the records after it moved down
    EXPECT_EQ('d', c[2].code);
}

}  // namespace

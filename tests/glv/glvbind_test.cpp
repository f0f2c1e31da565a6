// Binding the outline-font manager and the calls made through it: a module
// that is missing or lacks entries leaves nothing bound, and once bound the
// platform layer measures outline faces through it.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gdi.h"
#include "platform/kernel.h"
#include "type/glvbind.h"

namespace {

// Compares the whole table byte for byte with a zeroed one, so a single pointer or number left
// behind counts as bound. Any field added to the binding has to be cleared on unload too, or the
// tests below fail.
bool nothingBound() {
    const GLVBinding empty = {};
    return memcmp(&glvBinding, &empty, sizeof empty) == 0;
}

struct RefusedCase {
    const char *name;
    const char *path;
};

// The cases fail at different stages: the first names no file, libm opens as a library but has
// none of the wanted entries, and the last exists but is not a library. The libm case is the one
// where the load gets as far as looking up entries and must still end with nothing bound.
const RefusedCase kRefused[] = {
    {"missing file", "/nonexistent/libglv.so"},
    {"empty path", ""},
    {"library without the entries", "libm.so.6"},
    {"not a library", "/etc/hostname"},
};

TEST(GLVBind, AModuleThatCannotServeLeavesNothingBound) {
    for (const RefusedCase &c : kRefused) {
        SCOPED_TRACE(c.name);
        // Each round starts from a bound manager. An empty table afterwards then shows that the
        // refused load cleared the earlier entries, not that nothing had been bound yet.
        ASSERT_EQ(1, GLVProperlyLoaded());
        EXPECT_EQ(0, GLVLoadFrom(c.path));
        EXPECT_TRUE(nothingBound());
        EXPECT_EQ(0u, GLVGetVersion());
        EXPECT_EQ(0, glvFontAvailable("Times", 400, 0));
        EXPECT_EQ(0, glvListFaces([](const char *, void *) { return 1; }, nullptr));
        // There is no result to check here. The call passes by returning at all, since it must not
        // jump through an entry that is now null.
        glvForceCreate();
    }
    GLVLoadFrom(nullptr);
    EXPECT_TRUE(nothingBound());
}

TEST(GLVBind, TheBuiltManagerBindsEveryEntry) {
    ASSERT_EQ(1, GLVProperlyLoaded());
    // Asking again while the manager is bound answers 1 as before, so callers need not remember
    // whether they have already asked.
    EXPECT_EQ(1, GLVProperlyLoaded());
    EXPECT_EQ(0x0101u, GLVGetVersion());
    EXPECT_NE(nullptr, glvBinding.forceCreate);
    EXPECT_NE(nullptr, glvBinding.forceExactWidth);
    EXPECT_NE(0, glvFontAvailable("Times", 400, 0));
    glvForceCreate();

    unloadGLV();
    EXPECT_TRUE(nothingBound());
    EXPECT_EQ(0, glvFontAvailable("Times", 400, 0));
    // The second unload meets an already empty table and must leave the manager able to bind
    // again, which the next line checks.
    unloadGLV();
    EXPECT_EQ(1, GLVProperlyLoaded());
}

TEST(GLVBind, TheEntriesTheProgramNeverCallsAnswerHarmlessly) {
    ASSERT_EQ(1, GLVProperlyLoaded());
    // Coordinates carry 16 fraction bits, so this is the point (1.0, 2.0).
    GLVPoint p = {1 << 16, 2 << 16};
    EXPECT_EQ(0, glvBinding.fillMoveTo(p));  // outside a start/end pair
    EXPECT_EQ(1, glvBinding.fillStart(nullptr));
    EXPECT_EQ(1, glvBinding.fillMoveTo(p));
    EXPECT_EQ(1, glvBinding.fillLineTo(p));
    EXPECT_EQ(1, glvBinding.fillCurveTo(p, p, p));
    EXPECT_EQ(1, glvBinding.fillClosePath());
    EXPECT_EQ(1, glvBinding.fillEnd());
    // fillEnd has closed the pair, so the call that answered 1 two lines earlier answers 0 here.
    EXPECT_EQ(0, glvBinding.fillClosePath());
    EXPECT_EQ(0, glvBinding.xyShowText(nullptr, 0, 0, "Hi", 2));
    // The answer is the state before the call: setting 1 reports 0, then setting 0 reports 1. The
    // two calls together leave the state as it was found.
    EXPECT_EQ(0, glvBinding.setDeferState(1));
    EXPECT_EQ(1, glvBinding.setDeferState(0));
    EXPECT_EQ(0, glvBinding.fontSelected(nullptr));
}

// ---- through a device context ----

class GLVDCTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(1, GLVProperlyLoaded());
        dc = CreateCompatibleDC(nullptr);
        ASSERT_NE(nullptr, dc);
    }
    // The old object goes back into the context before the font is deleted, because GDI does not
    // allow a font to be deleted while it is selected. The null checks matter because gtest runs
    // TearDown even after an assertion in SetUp has failed.
    void TearDown() override {
        if (dc) {
            if (old)
                SelectObject(dc, old);
            DeleteDC(dc);
        }
        if (font)
            DeleteObject(font);
    }
    // Call this at most once in a test: the fixture holds one font and one previous object, and a
    // second call would overwrite both handles before TearDown could release them.
    void select(int height, int weight, int italic, const char *face) {
        glvForceCreate();
        font = CreateFont(height, 0, 0, 0, weight, (BYTE)italic, 0, 0, 0, 0, 0, PROOF_QUALITY, 0,
                          face);
        ASSERT_NE(nullptr, font);
        old = SelectObject(dc, font);
    }
    HDC dc = nullptr;
    HFONT font = nullptr;
    HGDIOBJ old = nullptr;
};

struct Count {
    int moves = 0, lines = 0, curves = 0, closes = 0;
    // Weighting y by 3 tells swapped coordinates apart: (1, 2) adds 7 but (2, 1) adds 5. The sum
    // is 64 bits wide because one coordinate of 48.0 is already 3145728.
    long long sum = 0;  // of every coordinate, to tell two outlines apart
};

int cMove(GLVPoint p, void *d) {
    auto *c = static_cast<Count *>(d);
    c->moves++;
    c->sum += p.x + 3LL * p.y;
    return 1;
}
int cLine(GLVPoint p, void *d) {
    auto *c = static_cast<Count *>(d);
    c->lines++;
    c->sum += p.x + 3LL * p.y;
    return 1;
}
int cCurve(GLVPoint a, GLVPoint b, GLVPoint e, void *d) {
    auto *c = static_cast<Count *>(d);
    c->curves++;
    c->sum += a.x + b.x + e.x + 3LL * (a.y + b.y + e.y);
    return 1;
}
int cClose(void *d) {
    static_cast<Count *>(d)->closes++;
    return 1;
}

TEST_F(GLVDCTest, OutlineComesFromTheFontSelectedInTheContext) {
    select(-1, 700, 1, "Times");
    // The size comes from this matrix, not from the font, which is selected with height -1. It
    // scales by 48 in 16.16 form, and the negative vertical term turns the outline over for a y
    // axis that grows downward.
    const Fixed m[6] = {48 << 16, 0, 0, -(48 << 16), 0, 0};
    Count viaDC;
    // Outline calls answer 0 for success, the reverse of the loading calls, which answer 1.
    ASSERT_EQ(0, glvGetOutline(dc, 'R', m, cMove, cLine, cCurve, cClose, &viaDC));
    EXPECT_GT(viaDC.moves, 0);
    EXPECT_EQ(viaDC.moves, viaDC.closes);

    // Equal sums here show that face, weight and italic were all taken from the font in the
    // context. The regular face below must give a different sum, or a call that ignored weight and
    // italic would pass as well.
    GLVFontSpec boldItalic = {"Times", 700, 1};
    Count direct;
    ASSERT_EQ(0, glvBinding.getOutline(&boldItalic, 'R', m, cMove, cLine, cCurve, cClose, &direct));
    EXPECT_EQ(direct.sum, viaDC.sum);
    GLVFontSpec regular = {"Times", 400, 0};
    Count plain;
    ASSERT_EQ(0, glvBinding.getOutline(&regular, 'R', m, cMove, cLine, cCurve, cClose, &plain));
    EXPECT_NE(plain.sum, viaDC.sum);
}

// Answers 0 at its stopAt-th call (counted over all four callbacks).
struct Stopper {
    int calls = 0, stopAt = 0;
    long long sum = 0;
    // Counts before comparing, so stopAt 1 refuses the very first call, and with stopAt 2 the
    // first answers 1 and the second 0. A stopAt of 0 refuses nothing, as the count is at least 1
    // by then.
    int on() { return ++calls != stopAt; }
};
int sMove(GLVPoint p, void *d) {
    auto *s = static_cast<Stopper *>(d);
    s->sum += p.x + 3LL * p.y;
    return s->on();
}
int sLine(GLVPoint p, void *d) { return sMove(p, d); }
// The point is added before the answer is given, so the refused call is part of the sum. The
// weights differ from those of Count, which does no harm because a Stopper's sum is compared only
// with another Stopper's.
int sCurve(GLVPoint a, GLVPoint b, GLVPoint e, void *d) {
    static_cast<Stopper *>(d)->sum += a.x + b.x + 5LL * e.y;
    return static_cast<Stopper *>(d)->on();
}
int sClose(void *d) { return static_cast<Stopper *>(d)->on(); }

// Outlines asked for again come back as the manager walks them: whole, after
// memory ran short, after the manager was bound afresh, and stopped at the
// same call when a callback answers 0.
TEST_F(GLVDCTest, AnOutlineAskedForAgainIsTheManagersWalk) {
    select(-1, 400, 0, "Times");
    const Fixed m[6] = {24 << 16, 0, 0, -(24 << 16), 0, 0};
    GLVFontSpec times = {"Times", 400, 0};
    for (unsigned code : {'a', 'g', '&'}) {
        SCOPED_TRACE((char)code);
        Count direct;
        // This walk, straight from the manager, is the yardstick for the four passes through the
        // context below.
        ASSERT_EQ(0, glvBinding.getOutline(&times, code, m, cMove, cLine, cCurve, cClose, &direct));
        for (const char *when : {"first", "again", "after a compaction", "after rebinding"}) {
            SCOPED_TRACE(when);
            if (!strcmp(when, "after a compaction"))
                GlobalCompact((DWORD)-1);
            if (!strcmp(when, "after rebinding")) {
                // Unloading empties the table and the next line fills it again, while the context
                // and its selected font live on. An outline asked for afterwards must not depend
                // on anything from the earlier binding.
                unloadGLV();
                ASSERT_EQ(1, GLVProperlyLoaded());
            }
            Count c;
            ASSERT_EQ(0, glvGetOutline(dc, code, m, cMove, cLine, cCurve, cClose, &c));
            EXPECT_EQ(direct.moves, c.moves);
            EXPECT_EQ(direct.lines, c.lines);
            EXPECT_EQ(direct.curves, c.curves);
            EXPECT_EQ(direct.closes, c.closes);
            EXPECT_EQ(direct.sum, c.sum);
        }
        for (int stopAt : {1, 2, 7}) {
            SCOPED_TRACE(stopAt);
            Stopper fromManager, fromDC;
            fromManager.stopAt = fromDC.stopAt = stopAt;
            EXPECT_NE(0, glvBinding.getOutline(&times, code, m, sMove, sLine, sCurve, sClose, &fromManager));
            EXPECT_NE(0, glvGetOutline(dc, code, m, sMove, sLine, sCurve, sClose, &fromDC));
            // The count stands exactly at stopAt, so no callback was made after the one that
            // answered 0.
            EXPECT_EQ(stopAt, fromDC.calls);
            EXPECT_EQ(fromManager.sum, fromDC.sum);
        }
    }
}

TEST_F(GLVDCTest, NoOutlineWhenUnboundOrTheFaceIsUnknown) {
    select(-1, 400, 0, "Qwzxv Nonesuch");
    const Fixed m[6] = {48 << 16, 0, 0, -(48 << 16), 0, 0};
    Count c;
    EXPECT_NE(0, glvGetOutline(dc, 'H', m, cMove, cLine, cCurve, cClose, &c));
    EXPECT_NE(0, glvGetOutline(dc, 'H', nullptr, cMove, cLine, cCurve, cClose, &c));
    // Both failed calls above shared this counter, so zero moves shows that neither began a
    // contour before failing.
    EXPECT_EQ(0, c.moves);
    unloadGLV();
    EXPECT_NE(0, glvGetOutline(dc, 'H', m, cMove, cLine, cCurve, cClose, &c));
    EXPECT_EQ(1, GLVProperlyLoaded());
}

TEST_F(GLVDCTest, TheContextMeasuresOutlineFacesThroughTheManager) {
    select(-16, 400, 0, "Times");
    // Codes 32 to 126 inclusive make 95 widths.
    int widths[95] = {};
    ASSERT_TRUE(GetCharWidth(dc, 32, 126, widths));
    GLVFontSpec times = {"Times", 400, 0};
    int expected[95] = {};
    // The negative height selected above asks for a character height of 16, which is the size
    // passed here. A positive height would mean the cell height, and the widths need not agree.
    ASSERT_NE(0, glvBinding.getAdvances(&times, 16, 32, 126, expected));
    for (int i = 0; i < 95; ++i)
        EXPECT_EQ(expected[i], widths[i]) << "code " << i + 32;

    TEXTMETRIC tm = {};
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    int asc = 0, desc = 0;
    ASSERT_NE(0, glvBinding.getMetrics(&times, 16, &asc, &desc));
    EXPECT_EQ(asc, tm.tmAscent);
    EXPECT_EQ(desc, tm.tmDescent);
}

}  // namespace

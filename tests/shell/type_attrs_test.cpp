// The restyling commands on the document: each one with its fit check, its
// single undo step, and what it does to elements with and without text.
#include <gtest/gtest.h>

#include <string>

#include "colour/palette.h"
#include "model/docview.h"
#include "tests/model/model_fixture.h"
#include "type/attrs.h"
#include "type/char.h"
#include "type/glvbind.h"
#include "type/text.h"
#include "type/warp.h"

namespace {

using namespace modeltest;

// Drives the restyling commands through the draw window and reads the stored records back. Most
// tests build text with element(), narrow the selection with select(), call one command, then
// compare copies taken by chars(), record() and image(). The commands also write state shared by
// the whole program: the document's defaults behind MainEDLock, and currentChar. Refusals are
// counted from the recorded message boxes, so a test clears those before the calls it wants to
// count.
const char kLimitText[] = "Command not executed. This would exceed object's size limits.";

class Restyle : public ModelTest {
protected:
    // The base set-up comes first because the palette is stored in the record that main_ leads to.
    // The colour test reads its expected value from this table.
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_EQ(1, GLVProperlyLoaded());
        setupCharRoutines(cwProgramInstance(), 1);
        MainEDLock ed(main_);
        ASSERT_EQ(1, makeStandardPalette(&ed->hColorTable, &ed->hLogPalette));
    }
    void TearDown() override {
        {
            // The lock lives in its own block, so it is released before the base class tears the
            // document down.
            MainEDLock ed(main_);
            if (ed) {
                floatfree(ed->hColorTable);
                floatfree(ed->hLogPalette);
                // The handles are zeroed once freed, so nothing later in the teardown can meet a
                // stale one.
                ed->hColorTable = ed->hLogPalette = 0;
            }
        }
        ModelTest::TearDown();
        removeCharRoutines();
    }
    // A new line element with text typed into it and the whole text selected
    // (with) or a caret at its end; the text tool is current afterwards.
    int element(const std::string &text, bool selectAll = true, double y = 100) {
        // The baseline runs from x = 100 to x = 500, so it is 400 points long. The new element is
        // the last one, hence count() - 1.
        EXPECT_TRUE(line(100, y, 500, y));
        int index = count() - 1;
        with(index, [&](cwElement *e) {
            for (char c : text)
                EXPECT_EQ(1, addText(draw_, e, (BYTE)c));
            // Typing leaves the caret after the last character, so moving selStart to 0 selects
            // everything: "Hello" gives 0 to 5.
            if (selectAll)
                e->selStart = 0;
        });
        // Ends the typing run. A later undo must take back the restyling and leave the typed text
        // in place.
        setCursorMoved(draw_);
        return index;
    }
    // Copies the characters out, so that the result outlives the lock and can be compared with a
    // later state.
    std::vector<cwChar> chars(int index) {
        std::vector<cwChar> out;
        with(index, [&](cwElement *e) {
            BlockLock<cwChar> c(e->hChars);
            for (int i = 0; i < e->charCount; ++i)
                out.push_back(c[i]);
        });
        return out;
    }
    cwElement record(int index) { return image(index).record; }
    // The end is exclusive: 1, 2 covers only the second character, and equal values make a caret.
    void select(int index, int from, int to) {
        with(index, [&](cwElement *e) {
            e->selStart = (int16_t)from;
            e->selEnd = (int16_t)to;
        });
    }
    // Counts only boxes with exactly the limit text, so other messages do not disturb the count.
    int limitBoxes() {
        int n = 0;
        for (const CWRecordedBox &b : cwHookMessageBoxes())
            n += b.text == kLimitText;
        return n;
    }
    int defaultSize() {
        MainEDLock ed(main_);
        return ed->defaultSize;
    }
    // Asks getFontSize for the expected ascent, so the tests follow the installed fonts instead of
    // fixed numbers.
    int ascentOf(int size, const char *face = "Times") {
        cwChar c = {};
        c.size = (int16_t)size;
        c.weight = 400;
        strcpy(c.faceName, face);
        return getFontSize(draw_, &c);
    }
};

TEST_F(Restyle, SizeOfTheSelectionResizesTheElementInOneUndoStep) {
    int e = element("Hello");
    ASSERT_EQ(5, record(e).selEnd);
    EXPECT_EQ(1, changedSize(draw_, 72));
    EXPECT_EQ(72, defaultSize());
    EXPECT_EQ(72, currentChar.size);
    for (const cwChar &c : chars(e))
        EXPECT_EQ(72, c.size);
    EXPECT_EQ(ascentOf(72), record(e).ascent);
    undoDocument(draw_);
    for (const cwChar &c : chars(e))
        EXPECT_EQ(48, c.size);
    EXPECT_EQ(ascentOf(48), record(e).ascent);
}

TEST_F(Restyle, PartOfTheTextTakesTheSizeAndTheTallestCharacterRules) {
    int e = element("abcd");
    select(e, 1, 2);
    ASSERT_EQ(1, changedSize(draw_, 96));
    std::vector<cwChar> c = chars(e);
    EXPECT_EQ(48, c[0].size);
    EXPECT_EQ(96, c[1].size);
    EXPECT_EQ(48, c[2].size);
    EXPECT_EQ(ascentOf(96), record(e).ascent);
    // Smaller again: the element follows its tallest character down.
    ASSERT_EQ(1, changedSize(draw_, 24));
    // Only 'b' went down to 24; its neighbours are still 48, so the tallest is 48 and not the size
    // just set.
    EXPECT_EQ(ascentOf(48), record(e).ascent);
    // A caret only: the characters stay, the next one typed is bigger, and
    // the element makes room for it at once.
    select(e, 4, 4);
    ASSERT_EQ(1, changedSize(draw_, 120));
    for (const cwChar &ch : chars(e))
        EXPECT_LT(ch.size, 120);
    EXPECT_EQ(ascentOf(120), record(e).ascent);
}

TEST_F(Restyle, AnElementWithoutTextTakesTheDefaultAscent) {
    ASSERT_TRUE(line(100, 100, 500, 100));
    setTool(selectTool);
    setSelected(0, 1);
    ASSERT_EQ(1, changedSize(draw_, 100));
    EXPECT_EQ(ascentOf(100), record(0).ascent);
    EXPECT_EQ(100, defaultSize());
}

TEST_F(Restyle, SizeAndFontChangesThatWouldPassTheLimitAreRefused) {
    // 48-point text with a long gap: fine now, too long at twice the size.
    int e = element("mmmmmmmmmm");
    with(e, [&](cwElement *el) {
        BlockLock<cwChar> c(el->hChars);
        c[5].kern = fx(3000);
    });
    // Starts the count at zero. It is not cleared again before the caret case, where a count still
    // at 1 means that no new box came up.
    cwHookClearMessageBoxes();
    EXPECT_EQ(0, sizeChangeFits(draw_, 200));
    EXPECT_EQ(0, changedSize(draw_, 200));
    EXPECT_EQ(1, limitBoxes());
    EXPECT_EQ(48, defaultSize());
    EXPECT_EQ(48, currentChar.size);
    for (const cwChar &c : chars(e))
        EXPECT_EQ(48, c.size);

    // The same change with only a caret is not checked.
    select(e, 3, 3);
    EXPECT_EQ(1, sizeChangeFits(draw_, 200));
    EXPECT_EQ(1, changedSize(draw_, 200));
    EXPECT_EQ(1, limitBoxes());

    // The whole text at exactly 3600.0 points fits; a wider face does not.
    select(e, 0, 10);
    with(e, [&](cwElement *el) {
        BlockLock<cwChar> c(el->hChars);
        HDC dc = GetDC(draw_);
        int m = charAdvance(draw_, dc, &c[0]);
        ReleaseDC(draw_, dc);
        // Ten advances and the gap add up to the limit exactly: with m = 37 the gap is 3600 - 370
        // = 3230 points. The characters are still at 48 points, as the caret change did not touch
        // them.
        c[5].kern = fx(3600 - 10 * m);
    });
    cwHookClearMessageBoxes();
    EXPECT_EQ(1, fontChangeFits(draw_, "Times"));
    EXPECT_EQ(0, fontChangeFits(draw_, "DejaVu Sans"));
    EXPECT_EQ(0, changedFont(draw_, "DejaVu Sans"));
    EXPECT_EQ(1, limitBoxes());
    for (const cwChar &c : chars(e))
        EXPECT_STREQ("Times", c.faceName);
    // Setting the same face again leaves the length at the limit, which is accepted: the limit
    // itself is allowed.
    EXPECT_EQ(1, changedFont(draw_, "Times"));
}

TEST_F(Restyle, FontAndStyleOfTheSelection) {
    int e = element("Ab");
    ASSERT_EQ(1, changedFont(draw_, "Helvetica"));
    ASSERT_EQ(1, changedStyle(draw_, 700, 1, 3));
    for (const cwChar &c : chars(e)) {
        EXPECT_STREQ("Helvetica", c.faceName);
        EXPECT_EQ(700, c.weight);
        EXPECT_EQ(1, c.italic);
        EXPECT_EQ(3, c.styleBits);
    }
    // "Normal": weight 400, not italic, style bits cleared.
    ASSERT_EQ(1, changedStyle(draw_, 400, 0, 0));
    for (const cwChar &c : chars(e)) {
        EXPECT_EQ(400, c.weight);
        EXPECT_EQ(0, c.italic);
        EXPECT_EQ(0, c.styleBits);
    }
    int weight, italic, bits;
    // The getters must report what was last set, and the face must have survived both style
    // changes.
    getCurrentStyle(draw_, &weight, &italic, &bits);
    EXPECT_EQ(400, weight);
    char face[32];
    getCurrentFont(draw_, face);
    EXPECT_STREQ("Helvetica", face);
    MainEDLock ed(main_);
    EXPECT_STREQ("Helvetica", ed->defaultFaceName);
}

TEST_F(Restyle, ColourFromThePaletteInOneUndoStep) {
    int a = element("ab", true, 100);
    int b = element("cd", true, 200);
    setSelected(a, 1);
    setSelected(b, 1);
    select(a, 1, 2);
    // The four colour components are copied out, so both locks are released before the command
    // runs.
    int16_t want[4];
    {
        MainEDLock ed(main_);
        BlockLock<CWColorTable> t(ed->hColorTable);
        memcpy(want, t->entry[5], sizeof want);
    }
    const std::vector<cwChar> before = chars(a);
    ASSERT_EQ(1, changedColor(draw_, 5));
    EXPECT_EQ(0, memcmp(before[0].color, chars(a)[0].color, sizeof want));
    EXPECT_EQ(0, memcmp(want, chars(a)[1].color, sizeof want));
    for (const cwChar &c : chars(b))
        EXPECT_EQ(0, memcmp(want, c.color, sizeof want));
    EXPECT_EQ(0, memcmp(want, currentChar.color, sizeof want));
    undoDocument(draw_);
    EXPECT_EQ(0, memcmp(before[1].color, chars(a)[1].color, sizeof want));
    EXPECT_NE(0, memcmp(want, chars(b)[0].color, sizeof want));
    // An index beyond either end of the palette is refused.
    EXPECT_EQ(0, changedColor(draw_, 16));
    EXPECT_EQ(0, changedColor(draw_, -1));
}

TEST_F(Restyle, JustificationMovesTheText) {
    int e = element("ab");
    ASSERT_EQ(1, changedJustification(draw_, JUST_RIGHT));
    EXPECT_EQ(JUST_RIGHT, record(e).justification);
    EXPECT_EQ(JUST_RIGHT, getCurrentJustification(draw_));
    // The text ends at the path's end, 400 points along.
    std::vector<cwChar> c = chars(e);
    // endLen is a distance along the path in fixed point, so right-aligned text ends at 500 - 100
    // = 400.
    EXPECT_NEAR(400.0, dbl(c[1].endLen), 0.01);
    undoDocument(draw_);
    EXPECT_EQ(JUST_LEFT, record(e).justification);
    EXPECT_EQ(0, chars(e)[0].startLen);
}

TEST_F(Restyle, TailoringReshapesOnlyWhenStretchChanges) {
    int e = element("ab");
    ElementImage start = image(e);
    ASSERT_EQ(1, changedElementFlags(draw_, WARP_SKEW));
    ElementImage skew = image(e);
    EXPECT_EQ(WARP_SKEW, skew.record.elementFlags);
    EXPECT_EQ(0, memcmp(start.paths[2].data(), skew.paths[2].data(),
                        start.paths[2].size() * sizeof(cwNode)));
    ASSERT_EQ(1, changedElementFlags(draw_, WARP_SKEW | STRETCH_TO_FIT));
    ElementImage stretched = image(e);
    EXPECT_EQ(WARP_SKEW | STRETCH_TO_FIT, getCurrentElementFlags(draw_));
    // With stretch to fit the descender path lies as far below as the top
    // path above: it was rebuilt.
    EXPECT_NE(0, memcmp(start.paths[2].data(), stretched.paths[2].data(),
                        start.paths[2].size() * sizeof(cwNode)));
    // Takes back only the stretch: the skew set before it was a step of its own and stays.
    undoDocument(draw_);
    ElementImage undone = image(e);
    EXPECT_EQ(WARP_SKEW, undone.record.elementFlags);
    EXPECT_EQ(0, memcmp(skew.paths[2].data(), undone.paths[2].data(),
                        skew.paths[2].size() * sizeof(cwNode)));
    MainEDLock ed(main_);
    // The undo restored the element but not the document's default, which keeps the flags last
    // set.
    EXPECT_EQ(WARP_SKEW | STRETCH_TO_FIT, ed->defaultElementFlags);
}

TEST_F(Restyle, KerningInEmWithItsLimits) {
    struct Case {
        const char *name;
        int selStart, selEnd;
        double em;
        int accepted;
        // A kern is the gap before its character. A caret at 2 changes entry 2, and a selection
        // from 0 to 4 changes entries 1 to 3. One em is 48 points here, so 0.5 gives 24, and 26
        // gives 1248 for each gap, 3744 over three.
        std::vector<double> kerns;  // points afterwards (size 48)
    } cases[] = {
        {"caret inside", 2, 2, 0.5, 1, {0, 0, 24, 0}},
        {"the gaps of a selection", 0, 4, -0.25, 1, {0, -12, -12, -12}},
        {"caret at the start changes nothing", 0, 0, 1, 0, {0, 0, 0, 0}},
        {"below zero in total", 0, 4, -1, 0, {0, 0, 0, 0}},
        {"past 3600 points", 0, 4, 26, 0, {0, 0, 0, 0}},
        // A caret is not held to the limit.
        {"a caret past 3600 points", 1, 1, 80, 1, {0, 3840, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int e = element("iiii");
        select(e, c.selStart, c.selEnd);
        cwHookClearMessageBoxes();
        EXPECT_EQ(c.accepted, changedKerning(draw_, c.em));
        std::vector<cwChar> ch = chars(e);
        for (size_t i = 0; i < ch.size(); ++i)
            EXPECT_EQ(fx(c.kerns[i]), ch[i].kern) << i;
        // A caret at the start is turned down silently, as it has no gap before it; only a refused
        // selection brings up the box.
        const bool refused = !c.accepted && c.selStart != c.selEnd;
        EXPECT_EQ(refused ? 1 : 0, limitBoxes());
        if (c.accepted) {
            EXPECT_NEAR(c.em, getCurrentKerning(draw_), 1e-4);
        }
        // Deselected so that the next case's command acts on its own element alone.
        setSelected(e, 0);
    }
}

}  // namespace

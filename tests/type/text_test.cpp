// Typing, deleting, copying and pasting the characters of one element, on an
// element kept beside the document (no caret: there is no text tool here).
#include <gtest/gtest.h>

#include "type/glyphmask.h"

#include <functional>
#include <string>

#include "char_fixture.h"
#include "type/attrs.h"
#include "type/char.h"
#include "type/text.h"

namespace {

using namespace chartest;

// Gives the cases below three views of one element: its text as a string, its placed characters,
// and whether the drawing window has a repaint pending. Most cases edit, take a copy of the
// characters, then lay the element out again and compare the two.
class Text : public CharTest {
protected:
    // currentChar is shared by the whole program and supplies the attributes of typed characters,
    // so it is set anew for each test; otherwise the 36-point bold record one test leaves there
    // would reach the next. The base SetUp runs first.
    void SetUp() override {
        CharTest::SetUp();
        currentChar = makeChar(0, 24);
    }
    // The cast to char keeps the byte as it is, so a code of 0xE9 compares equal to "\xe9" in an
    // expected string.
    static std::string codes(const cwElement *e) {
        std::string s;
        for (const cwChar &c : chars(e))
            s.push_back((char)c.code);
        return s;
    }
    // Each character goes in at the caret and moves it on by one, so the string ends up in order.
    // The cast to BYTE keeps codes above 127 from turning negative. A failed ASSERT leaves this
    // helper but not the test that called it.
    void type(cwElement *e, const std::string &text) {
        for (char c : text)
            ASSERT_EQ(1, addText(draw_, e, (BYTE)c));
    }
    // Asking does not validate the window, so the pending region is still there afterwards and a
    // later pump still paints it.
    bool windowInvalid() {
        RECT r;
        return GetUpdateRect(draw_, &r, FALSE) != 0;
    }
    // Lengths of a fresh layout of the same text, for comparison.
    std::vector<cwChar> laidOut(cwElement *e) {
        // This writes new startLen and endLen values into the element itself. A caller that wants
        // to compare must copy the characters with chars(e) before calling.
        setupTextLocation(draw_, e);
        return chars(e);
    }
};

TEST_F(Text, TypingAtTheEndOfLeftJustifiedTextDrawsOnlyTheNewCharacter) {
    cwElement *e = line(100, 100, 500, 100);
    type(e, "Hi");
    // Clears the paints that creating the element and typing "Hi" left pending, so a dirty window
    // further down can come only from the next addText.
    cwHookPump();
    ASSERT_FALSE(windowInvalid());
    // The counter runs on through the program, so the test compares it with this starting value
    // instead of expecting a fixed number.
    unsigned long built = cwCharCacheBuildCount();

    ASSERT_EQ(1, addText(draw_, e, 'W'));
    // Placed and drawn at once: one glyph built, nothing left for a repaint.
    EXPECT_EQ(built + 1, cwCharCacheBuildCount());
    EXPECT_FALSE(windowInvalid());
    EXPECT_EQ("HiW", codes(e));
    EXPECT_EQ(3, e->selStart);
    EXPECT_EQ(3, e->selEnd);
    // Copied before laidOut below overwrites the lengths, or the layout would be compared with
    // itself.
    std::vector<cwChar> now = chars(e);
    EXPECT_EQ(OUTLINE_VALID, now[2].outlineState);
    // The place it got is the one the layout gives.
    std::vector<cwChar> fresh = laidOut(e);
    EXPECT_EQ(fresh[2].startLen, now[2].startLen);
    EXPECT_EQ(fresh[2].endLen, now[2].endLen);
    // Its glyph is on the screen, right of the first two.
    int dark = 0;
    std::vector<uint32_t> px = pixels();
    // Lengths run along the baseline from its start at x = 100, so adding 100 gives page points,
    // and 4/3 turns points into pixels at 96 to the inch. A character starting at length 30 would
    // begin at (30 + 100) x 4/3 = 173.
    int x0 = (int)std::lround(dbl(fresh[2].startLen + fx(100)) * 4 / 3);
    int x1 = (int)std::lround(dbl(fresh[2].endLen + fx(100)) * 4 / 3);
    // The baseline at 100 points is pixel row 133, the last row read here. Row 100 is 75 points,
    // so the scan covers 25 points above the baseline, enough for 24-point type.
    for (int y = 100; y < 134; ++y)
        for (int x = x0; x < x1; ++x)
            dark += this->dark(px[(size_t)y * imgW_ + x]);
    EXPECT_GT(dark, 20);
}

TEST_F(Text, TypingElsewhereLaysTheElementOutAgain) {
    // Each case breaks one of the two conditions for drawing a character directly: left-justified
    // text, and a caret at its end. In the other cases characters already on the screen have to
    // move.
    struct Case {
        const char *name;
        int justification;
        int caret;
        std::string expected;
    } cases[] = {
        {"middle of left-justified text", JUST_LEFT, 1, "HWi"},
        {"start of left-justified text", JUST_LEFT, 0, "WHi"},
        {"end of centred text", JUST_CENTER, 2, "HiW"},
        {"end of right-justified text", JUST_RIGHT, 2, "HiW"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cwElement *e = line(100, 100, 500, 100);
        e->justification = (int16_t)c.justification;
        setText(e, "Hi", 24);
        setupTextLocation(draw_, e);
        // Set after the text is in place, so that the caret under test is the one addText sees.
        e->selStart = e->selEnd = (int16_t)c.caret;
        // Without this the window would still be dirty from the setup, and the check for a pending
        // repaint would pass whatever addText did.
        cwHookPump();
        unsigned long built = cwCharCacheBuildCount();
        ASSERT_EQ(1, addText(draw_, e, 'W'));
        EXPECT_EQ(c.expected, codes(e));
        EXPECT_EQ(c.caret + 1, e->selStart);
        // Nothing drawn directly; the element waits for its repaint.
        EXPECT_EQ(built, cwCharCacheBuildCount());
        EXPECT_TRUE(windowInvalid());
        // The order of the two declarators matters: now copies what addText left, and only then
        // does laidOut rewrite the lengths in the element.
        std::vector<cwChar> now = chars(e), fresh = laidOut(e);
        for (size_t i = 0; i < now.size(); ++i) {
            EXPECT_EQ(fresh[i].startLen, now[i].startLen) << i;
            EXPECT_EQ(fresh[i].endLen, now[i].endLen) << i;
        }
    }
}

TEST_F(Text, TheNewCharacterTakesTheCurrentAttributesWithoutACache) {
    cwElement *e = line(100, 100, 500, 100);
    // A value different from the fixture's is set for every attribute checked below, so a match
    // can come only from currentChar.
    currentChar = makeChar(0, 36, "Helvetica");
    currentChar.weight = 700;
    currentChar.italic = 1;
    currentChar.color[0] = 40;
    currentChar.kern = fx(2);
    // Left over from an earlier record: never copied into the new one.
    currentChar.hOutlinePoints = (HGLOBAL)0x1234;
    currentChar.outlineState = OUTLINE_VALID;
    ASSERT_EQ(1, addText(draw_, e, 'x'));
    // Takes the made-up handle out of the shared record as soon as the insertion is done, before
    // anything can treat it as a real block.
    currentChar.hOutlinePoints = 0;
    cwChar c = chars(e)[0];
    EXPECT_EQ('x', c.code);
    EXPECT_EQ(36, c.size);
    EXPECT_STREQ("Helvetica", c.faceName);
    EXPECT_EQ(700, c.weight);
    EXPECT_EQ(1, c.italic);
    EXPECT_EQ(40, c.color[0]);
    EXPECT_EQ(fx(2), c.kern);
    EXPECT_EQ(fx(2), c.startLen);  // kerning is space before the character
    // Rules out the left-over handle but does not ask for zero: a character typed at the end of
    // left-justified text may be drawn at once and then has a cache of its own.
    EXPECT_NE((HGLOBAL)0x1234, c.hOutlinePoints);
}

TEST_F(Text, TypingOverASelectionReplacesIt) {
    cwElement *e = line(100, 100, 500, 100);
    setText(e, "abcde", 24);
    setupTextLocation(draw_, e);
    // The end is exclusive: 1 to 4 covers "bcd". Those three go, 'X' lands at index 1, and the
    // selection closes to a caret behind it at 2.
    e->selStart = 1;
    e->selEnd = 4;
    ASSERT_EQ(1, addText(draw_, e, 'X'));
    EXPECT_EQ("aXe", codes(e));
    EXPECT_EQ(2, e->selStart);
    EXPECT_EQ(2, e->selEnd);
}

TEST_F(Text, Deleting) {
    struct Case {
        const char *name;
        int selStart, selEnd;
        int key;
        // A yes or no, not a number of characters: the selection from 1 to 3 removes both 'b' and
        // 'c' and still answers 1.
        int deleted;
        std::string expected;
        // Backspace takes the character before the caret and steps back, from 2 to 1, while Delete
        // takes the one after it and stays at 2. A selection closes to its lower end, whichever
        // way round it was made.
        int caret;
    } cases[] = {
        {"backspace at the start", 0, 0, VK_BACK, 0, "abcd", 0},
        {"delete at the end", 4, 4, VK_DELETE, 0, "abcd", 4},
        {"backspace in the middle", 2, 2, VK_BACK, 1, "acd", 1},
        {"delete in the middle", 2, 2, VK_DELETE, 1, "abd", 2},
        {"backspace at the end", 4, 4, VK_BACK, 1, "abc", 3},
        {"delete at the start", 0, 0, VK_DELETE, 1, "bcd", 0},
        {"a selection with backspace", 1, 3, VK_BACK, 1, "ad", 1},
        {"a selection with delete", 1, 3, VK_DELETE, 1, "ad", 1},
        {"a backwards selection", 3, 1, VK_DELETE, 1, "ad", 1},
        {"another key", 2, 2, 'A', 0, "abcd", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cwElement *e = line(100, 100, 500, 100);
        setText(e, "abcd", 24);
        setupTextLocation(draw_, e);
        e->selStart = (int16_t)c.selStart;
        e->selEnd = (int16_t)c.selEnd;
        EXPECT_EQ(c.deleted, deleteSelectedCharacters(draw_, e, c.key, 0));
        EXPECT_EQ(c.expected, codes(e));
        EXPECT_EQ(c.caret, e->selStart);
        if (c.deleted) {
            EXPECT_EQ(c.caret, e->selEnd);
        }
        // The block holds exactly charCount records, with no spare room, both after a deletion and
        // when the key removed nothing.
        EXPECT_EQ((DWORD)e->charCount * sizeof(cwChar), GlobalSize(e->hChars));
        if (c.deleted) {
            // The rest is placed again at once.
            std::vector<cwChar> now = chars(e), fresh = laidOut(e);
            for (size_t i = 0; i < now.size(); ++i)
                EXPECT_EQ(fresh[i].startLen, now[i].startLen) << i;
        }
    }
}

TEST_F(Text, DeletingTheLastCharacterFreesTheArrayAndItsCaches) {
    cwElement *e = line(100, 100, 500, 100);
    setText(e, "ab", 24);
    paint(e);  // both glyphs get caches (and, drawn smooth, coverage masks)
    // Both counts are taken after painting, when the glyphs own their caches, so that the
    // difference below shows what the deletion gives back.
    DWORD blocks = cwGlobalBlockCount();
    const int masks = glyphCoverageCount();
    e->selStart = 0;
    e->selEnd = 2;
    ASSERT_EQ(1, deleteSelectedCharacters(draw_, e, VK_DELETE, 0));
    EXPECT_EQ(0, e->charCount);
    // The handle has to become zero along with the count, since the block behind it is gone and
    // the next call gets the same element.
    EXPECT_EQ(0u, e->hChars);
    // The array, the two glyphs' point and count blocks and their masks.
    EXPECT_EQ(blocks - 5 - (DWORD)masks, cwGlobalBlockCount());
    EXPECT_EQ(0, glyphCoverageCount());
    // With no characters and no array the call answers 0 instead of reaching through the empty
    // handle.
    EXPECT_EQ(0, deleteSelectedCharacters(draw_, e, VK_BACK, 0));
}

TEST_F(Text, AFailedAllocationInsertsNothing) {
    cwElement *e = line(100, 100, 500, 100);
    setText(e, "ab", 24);
    setupTextLocation(draw_, e);
    e->selStart = e->selEnd = 2;
    HGLOBAL before = e->hChars;
    cwHookClearMessageBoxes();
    // The failure is armed just before the insertion and disarmed right after it, so that it
    // strikes inside addText and not in the setup or the checks.
    cwHookFailAllocation(1);
    EXPECT_EQ(0, addText(draw_, e, 'c'));
    cwHookFailAllocation(0);
    // The old array has to stay in place until a larger one has been obtained. Handle, text and
    // caret are all checked, because a caret moved to 3 over two characters would point past the
    // end.
    EXPECT_EQ(before, e->hChars);
    EXPECT_EQ("ab", codes(e));
    EXPECT_EQ(2, e->selStart);
}

TEST_F(Text, DuplicatesHaveTheirOwnCharactersWithoutCaches) {
    cwElement *e = line(100, 100, 500, 100);
    setText(e, "Hey", 24);
    paint(e);
    // A plain copy of the struct shares the original's array. Until duplicateText gives it one of
    // its own, freeing the copy would free the original's text.
    cwElement copy = *e;
    ASSERT_EQ(1, duplicateText(draw_, &copy, e));
    ASSERT_NE(0u, copy.hChars);
    EXPECT_NE(e->hChars, copy.hChars);
    std::vector<cwChar> a = chars(e), b = chars(&copy);
    ASSERT_EQ(3u, b.size());
    for (size_t i = 0; i < b.size(); ++i) {
        EXPECT_EQ(a[i].code, b[i].code);
        // Positions are carried over, so the duplicate is placed without a new layout. The cache
        // handles checked below must not be, or two characters would own the same blocks.
        EXPECT_EQ(a[i].startLen, b[i].startLen);
        EXPECT_EQ(0, b[i].outlineState);
        EXPECT_EQ(0u, b[i].hOutlinePoints);
        EXPECT_EQ(0u, b[i].hOutlineCounts);
    }
    EXPECT_EQ(OUTLINE_VALID, a[0].outlineState);
    // Freeing the copy leaves the original's caches alone.
    deleteText(draw_, &copy);
    EXPECT_EQ(0u, copy.hChars);
    EXPECT_EQ(0, copy.charCount);
    // GlobalSize answers 0 for a handle that is no longer valid, so a size other than zero shows
    // that the original's outline block is still there.
    EXPECT_NE(0u, GlobalSize(chars(e)[0].hOutlinePoints));

    // No text: nothing to copy, and that is success.
    cwElement empty = {};
    cwElement target = {};
    // A handle that belongs to no block: the call has to overwrite it with zero, neither keeping
    // it nor trying to free it.
    target.hChars = (HGLOBAL)0x99;
    EXPECT_EQ(1, duplicateText(draw_, &target, &empty));
    EXPECT_EQ(0u, target.hChars);

    cwHookFailAllocation(1);
    // Starts out holding the original's handle. A failed duplication must clear it, or both
    // elements would believe they own the one array.
    cwElement failed = *e;
    EXPECT_EQ(0, duplicateText(draw_, &failed, e));
    cwHookFailAllocation(0);
    EXPECT_EQ(0u, failed.hChars);
}

TEST_F(Text, CopyAndPasteThroughTheClipboard) {
    cwElement *from = line(100, 100, 500, 100);
    setText(from, "Hello, world", 24);
    // "Hello, " takes indices 0 to 6, so 7 to 12 selects the five letters of "world".
    from->selStart = 7;
    from->selEnd = 12;
    ASSERT_EQ(1, copyText(draw_, from));
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    ASSERT_TRUE(OpenClipboard(main_));
    // The block still belongs to the clipboard, so it is read here and not freed. The inner scope
    // unlocks it before the clipboard is closed.
    HGLOBAL h = GetClipboardData(CF_TEXT);
    ASSERT_NE(0u, h);
    {
        BlockLock<char> text(h);
        EXPECT_STREQ("world", text.get());
    }
    // Has to come before pasteText, which answers 0 while the clipboard is held open.
    CloseClipboard();

    cwElement *to = line(100, 200, 500, 200);
    setText(to, "<>", 24);
    to->selStart = to->selEnd = 1;
    // Answers the number of characters inserted. Five go in at index 1, so the caret ends at 1 + 5
    // = 6, in front of '>'.
    EXPECT_EQ(5, pasteText(draw_, to));
    EXPECT_EQ("<world>", codes(to));
    EXPECT_EQ(6, to->selStart);

    // No selection, nothing copied: the clipboard keeps what it had.
    from->selStart = from->selEnd = 3;
    EXPECT_EQ(0, copyText(draw_, from));
}

TEST_F(Text, PastingSkipsLineBreaksTabsAndOtherControlBytes) {
    // The space after \x1f also ends the escape; a 'd' directly behind it would be read as another
    // hex digit. Tab, CR, LF, 0x01 and 0x1F are to be dropped, while the space and the byte 0xE9
    // stay, which leaves six characters.
    const char text[] = "a\tb\r\nc\x01\x1f d\xe9";
    HGLOBAL h = GlobalAlloc(GHND, sizeof text);
    memcpy(GlobalLock(h), text, sizeof text);
    GlobalUnlock(h);
    ASSERT_TRUE(OpenClipboard(main_));
    EmptyClipboard();
    // On success the system takes over the block, which is why the test does not free it. The size
    // given to GlobalAlloc includes the closing zero that CF_TEXT needs.
    SetClipboardData(CF_TEXT, h);
    CloseClipboard();

    cwElement *e = line(100, 100, 500, 100);
    EXPECT_EQ(6, pasteText(draw_, e));
    EXPECT_EQ("abc d\xe9", codes(e));

    // The clipboard held open by someone else: nothing happens.
    ASSERT_TRUE(OpenClipboard(main_));
    EXPECT_EQ(0, pasteText(draw_, e));
    CloseClipboard();
}

TEST_F(Text, KernRanges) {
    struct Case {
        const char *name;
        int count, selStart, selEnd;
        // The range is half-open and names characters whose kern changes. Kern is space before a
        // character, so a caret at 2 gives character 2 alone, and a selection from 1 to 4 gives 2
        // and 3, the gaps within it. One selected character has no gap inside.
        int found, first, end;
    } cases[] = {
        {"caret inside", 5, 2, 2, 1, 2, 3},
        {"caret at the start", 5, 0, 0, 0, 0, 0},
        {"caret at the end", 5, 5, 5, 0, 0, 0},
        {"one character selected", 5, 1, 2, 0, 0, 0},
        {"the gaps inside a selection", 5, 1, 4, 1, 2, 4},
        {"a backwards selection", 5, 4, 1, 1, 2, 4},
        {"everything", 5, 0, 5, 1, 1, 5},
        {"no text", 0, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cwElement *e = line(100, 100, 500, 100);
        if (c.count)
            setText(e, std::string((size_t)c.count, 'x'), 24);
        e->selStart = (int16_t)c.selStart;
        e->selEnd = (int16_t)c.selEnd;
        int first = 0, end = 0;
        EXPECT_EQ(c.found, getKernRange(e, &first, &end));
        // Where no range is found, the zeros in the table are mere fillers and the two outputs are
        // not looked at.
        if (c.found) {
            EXPECT_EQ(c.first, first);
            EXPECT_EQ(c.end, end);
        }
    }
}

}  // namespace

namespace {

// The bounds measure the text band again only from the first caret position
// whose length changed; after every kind of change they must be what a
// measurement from nothing gives.
TEST_F(Text, BoundsKeptFromEditToEditEqualBoundsMeasuredAfresh) {
    cwElement *e = element({{60, 200}, {160, 150}, {260, 230}, {360, 170}}, PATH_OPEN);
    setText(e, "Bounds of a bent text", 24);
    setupTextLocation(draw_, e);
    // Measures twice: once with whatever is kept from earlier edits, once after forgetting it. The
    // flag is set before each call so that both really measure. The second pass also leaves
    // correct bounds behind for the next change to start from.
    auto expectFresh = [&](const char *after) {
        e->flags |= ELEMENT_BOUNDS_STALE;
        getElementBoundingBox(draw_, e);
        int16_t kept[4];
        memcpy(kept, e->bounds, sizeof kept);
        forgetTextBounds(e->hChars);
        e->flags |= ELEMENT_BOUNDS_STALE;
        getElementBoundingBox(draw_, e);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(e->bounds[k], kept[k]) << "side " << k << " after " << after;
    };
    auto caret = [&](int at) { e->selStart = e->selEnd = (int16_t)at; };
    expectFresh("the first layout");
    caret(e->charCount);
    type(e, "WW");
    expectFresh("typing at the end");
    caret(e->charCount);
    deleteSelectedCharacters(draw_, e, VK_BACK, 0);
    expectFresh("Backspace at the end");
    caret(3);
    deleteSelectedCharacters(draw_, e, VK_DELETE, 0);
    expectFresh("Delete in the middle");
    {
        BlockLock<cwChar> c(e->hChars);
        // The array is changed directly, without an editing call, so the layout has to be asked
        // for afterwards.
        c[e->charCount - 1].kern += fx(40);  // the last position alone moves
    }
    setupTextLocation(draw_, e);
    expectFresh("a kern on the last character");
    {
        BlockLock<cwNode> base(e->hBaseNodes);
        base[3].pt.y += fx(60);
    }
    reshapeElement(draw_, e);
    setupTextLocation(draw_, e);
    expectFresh("a node moved");
    {
        BlockLock<cwNode> top(e->hTopNodes);
        top[1].pt.y -= fx(45);  // the band of the path alone grows
    }
    // Unlike after the moved base node, the test asks for no new layout here, so the bounds have
    // to follow the changed path without one.
    reshapeElement(draw_, e);
    expectFresh("a top node moved");
    resizeElement(draw_, e, 60, 15);
    expectFresh("a new type size");
    e->justification = JUST_CENTER;
    setupTextLocation(draw_, e);
    expectFresh("centring");
    forgetTextBounds(e->hChars);
}

// A Backspace keeps its layout for the repaint that follows. Whatever moves a
// glyph before that repaint must make it lay the text out again: each change
// below moves a glyph, and the repaint's layout must be a fresh one.
TEST_F(Text, ALayoutKeptAfterAnEditGivesWayToChangesThatMoveGlyphs) {
    struct Case {
        const char *name;
        int justification;
        // Changes the element between the Backspace and the repaint. Some cases announce the
        // change through a call; the last two do not, so the kept layout has to be found out of
        // date from the element itself.
        std::function<void(cwElement *)> change;
    } cases[] = {
        {"a new size", JUST_LEFT,
         [this](cwElement *e) {
             {
                 BlockLock<cwChar> c(e->hChars);
                 c[0].size = 40;
             }
             relayoutText(draw_, e);
         }},
        {"a kern, the caches marked stale", JUST_LEFT,
         [this](cwElement *e) {
             {
                 BlockLock<cwChar> c(e->hChars);
                 c[2].kern += fx(10);
             }
             reshapeText(draw_, e);
         }},
        {"a node of the path moved", JUST_CENTER,
         [this](cwElement *e) {
             {
                 BlockLock<cwNode> base(e->hBaseNodes);
                 // Moves the far end from x = 500 to 580. Centred text shifts by half of that, 40
                 // points, where left-justified text would stay put and the case would prove
                 // nothing.
                 base[1].pt.x += fx(80);
             }
             reshapeElement(draw_, e);
         }},
        {"another justification", JUST_LEFT, [](cwElement *e) { e->justification = JUST_RIGHT; }},
        {"the text given new characters", JUST_LEFT,
         [](cwElement *e) {
             // Seven characters, as many as the Backspace leaves of the eight, so the count alone
             // cannot give the change away.
             Text::setText(e, "WWWWWWW", 24);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cwElement *e = line(100, 100, 500, 100);
        setText(e, "abcdefgh", 24);
        e->justification = (int16_t)c.justification;
        setupTextLocation(draw_, e);
        paint(e);
        e->selStart = e->selEnd = e->charCount;
        ASSERT_EQ(1, deleteSelectedCharacters(draw_, e, VK_BACK, 0));
        // The positions the Backspace left, kept to show further down that the change really moved
        // something.
        const std::vector<cwChar> edited = chars(e);
        c.change(e);
        // The layout the repaint makes, then one made without anything kept.
        paint(e);
        const std::vector<cwChar> drawn = chars(e);
        // Without this the layout made for comparison could reuse the kept one and agree with it
        // even if both were out of date.
        forgetKeptLayout(e->hChars);
        const std::vector<cwChar> fresh = laidOut(e);
        ASSERT_EQ(fresh.size(), drawn.size());
        // Guards the test itself: if a change moved no glyph, an outdated layout would equal a
        // fresh one and the comparison would pass for nothing.
        bool moved = fresh.size() != edited.size();
        for (size_t i = 0; i < fresh.size(); ++i) {
            EXPECT_EQ(fresh[i].startLen, drawn[i].startLen) << i;
            EXPECT_EQ(fresh[i].endLen, drawn[i].endLen) << i;
            moved = moved || fresh[i].startLen != edited[i].startLen || fresh[i].endLen != edited[i].endLen;
        }
        EXPECT_TRUE(moved) << "the change moves no glyph";
    }
}

}  // namespace

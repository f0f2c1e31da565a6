// The text tool's caret and selection in a real drawing window: the caret
// line and highlights drawn by inversion, the hit test, the mouse, the keys,
// the hold rule of hiding and the blink timer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "model/textcalls.h"
#include "tests/model/model_fixture.h"
#include "type/caret.h"
#include "type/char.h"
#include "type/charrec.h"

namespace {

using modeltest::dbl;
using modeltest::fx;

// "ab cd efg": words at 0-2, 3-5 and 6-9, spaces at 2 and 5.
const char kText[] = "ab cd efg";
// Characters are numbered 0 to 8 but caret positions run from 0 to 9, since a caret may also stand
// after the last character.
const int kCount = 9;

// Each test starts with element 0 carrying kText, the text tool current and one caret shown at
// position 0. Tests change the element through with() and then bring the screen back in step with
// it, as select() does.
class CaretTest : public modeltest::ModelTest {
protected:
    // A fatal failure in the base's SetUp only returns from that function, so it is asked for here
    // before draw_ is used.
    void SetUp() override {
        ModelTest::SetUp();
        if (HasFatalFailure())
            return;
        // A straight baseline across the window: 48-point text at 4/3 pixel
        // per point stays inside the 600 x 400 pixels.
        ASSERT_TRUE(line(40, 200, 420, 200));
        // The tool comes first because settle() ends by requiring a shown caret, and outside the
        // text tool even a forced show leaves caretShown at 0.
        setTool(textTool);
        setText(0, kText);
        settle();
    }
    // The blink is stopped while draw_ is still the window of this test. The caret state is reset
    // last, after the base's TearDown, so that nothing done to it during teardown reaches the next
    // test.
    void TearDown() override {
        stopCaretBlink(draw_);
        cwHookSetClock(-1);
        ModelTest::TearDown();
        resetCaretState();
    }

    // Gives element index the characters of text with the default attributes
    // and lays them out; the caret goes to 0.
    void setText(int index, const char *text) {
        // The length leaves out the terminating zero: the block holds exactly n records, and
        // charCount is the only mark of where they end.
        int n = (int)strlen(text);
        HGLOBAL h = floatalloc((DWORD)(n * sizeof(cwChar)));
        ASSERT_TRUE(h);
        {
            // This scope drops the lock before the handle goes to the element, so layout and
            // drawing find the block unlocked.
            BlockLock<cwChar> c(h);
            for (int i = 0; i < n; ++i) {
                c[i].code = (BYTE)text[i];
                c[i].weight = 400;
                c[i].size = 48;
                c[i].faceAvailable = 1;
                strcpy(c[i].faceName, "Times");
                c[i].color[3] = 100;
            }
        }
        with(index, [&](cwElement *e) {
            e->hChars = h;
            e->charCount = (int16_t)n;
            // The old selection may reach past a shorter text, as when "abc " replaces nine
            // characters, so it is cleared together with the change of charCount and before the
            // layout.
            e->selStart = e->selEnd = 0;
            setupTextLocation(draw_, e);
            eraseElement(draw_, e);
        });
    }
    // Whatever the repaint did with the caret, leaves the window painted and
    // exactly one caret shown at element 0's selection.
    void settle() {
        // The first pump lets a pending repaint finish with the caret in whatever state it is.
        // Hiding then starts from a known screen, and the second pump paints what is left before
        // the caret line is worked out and drawn by inversion on the final pixels.
        cwHookPump();
        // The second argument takes a highlight off as well as a caret line; the third, when set,
        // would hold the caret hidden against unforced shows.
        hideCaret(draw_, 1, 0);
        cwHookPump();
        moveCaret(draw_);
        // A forced show, since an unforced one does nothing while the caret is held hidden.
        showCaret(draw_, 1);
        ASSERT_EQ(1, getCaretState()->caretShown);
    }

    // Returns a copy, so the result stays valid after the lock is gone but does not follow later
    // edits; tests call it again after a key. A block that cannot be locked gives an empty vector.
    std::vector<cwChar> chars(int index = 0) {
        std::vector<cwChar> out;
        with(index, [&](cwElement *e) {
            BlockLock<cwChar> c(e->hChars);
            if (c)
                out.assign(c.get(), c.get() + e->charCount);
        });
        return out;
    }
    // A snapshot taken by value: call it again after each action. If the element is not reached,
    // all its fields are zero.
    cwElement record(int index = 0) {
        cwElement r{};
        with(index, [&](cwElement *e) { r = *e; });
        return r;
    }
    // Replaces the selection, keeping the screen in step with it.
    void select(int from, int to) {
        // The highlight is an inversion, so it must come off while the element still has the range
        // it was drawn for. Changing selStart or selEnd first would risk inverting other cells and
        // leaving the old ones lit.
        hideCaret(draw_, 1, 0);
        with(0, [&](cwElement *e) {
            e->selStart = (int16_t)from;
            e->selEnd = (int16_t)to;
        });
        // The caret line is worked out from the new selection before it is drawn; showing first
        // would use the old place.
        moveCaret(draw_);
        showCaret(draw_, 1);
    }

    // The middle of the text band (page points) at baseline length len.
    FPOINT bandPoint(Fixed len, int index = 0) {
        FPOINT top{}, desc{};
        with(index, [&](cwElement *e) { EXPECT_TRUE(getBoundsIntersects(draw_, e, len, &top, &desc)); });
        // The sum is made in 64 bits because two Fixed coordinates added together may not fit in
        // one; the halved result fits again.
        return FPOINT{(Fixed)(((int64_t)top.x + desc.x) / 2), (Fixed)(((int64_t)top.y + desc.y) / 2)};
    }
    // Rounding to whole pixels shifts the point slightly. That does no harm for clicks at a gap
    // between characters, because the hit test changes its answer at the character middles, half a
    // cell away.
    POINT bandPixel(Fixed len, int index = 0) {
        FPOINT p = bandPoint(len, index);
        POINT px;
        convertGlobalToBuffer(draw_, &p, &px, 1);
        return px;
    }
    int hit(Fixed len) {
        // The start value -2 differs from the -1 that hitTestText gives for a miss, so an element
        // that was never reached cannot pass for one.
        int r = -2;
        FPOINT p = bandPoint(len);
        with(0, [&](cwElement *e) { r = hitTestText(draw_, e, p); });
        return r;
    }
    // Length of caret position i among the laid-out characters.
    Fixed gapLength(int i) {
        std::vector<cwChar> c = chars();
        return caretLength(c.data(), (int)c.size(), i, 0);
    }
    // Press and release at one point with no move between. MK_SHIFT in keys makes the press extend
    // the selection instead of placing the caret.
    void click(Fixed len, UINT keys = MK_LBUTTON) {
        startTextSelection(draw_, keys, bandPixel(len));
        endTextSelection(draw_);
    }
    // Counts pixels whose low 24 bits differ. The top byte is masked off, so it cannot make equal
    // colours look different.
    static int differing(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b) {
        int n = 0;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            n += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
        return n;
    }
};

TEST_F(CaretTest, CaretLineDrawnTwiceLeavesThePixelsAsTheyWere) {
    select(4, 4);
    // Stopping the blink takes the line off, so this picture is the one without a caret that the
    // later ones are held against.
    stopCaretBlink(draw_);
    std::vector<uint32_t> before = pixels();
    // Starting the blink draws the line at once, without waiting for the first tick.
    startCaretBlink(draw_);
    ASSERT_TRUE(getCaretState()->caretBlinking);
    std::vector<uint32_t> on = pixels();
    // A line across the band: about its height in pixels (48-point type).
    EXPECT_GT(differing(before, on), 40);
    // Mode 1 flips the line whatever its state, -1 only puts it on and 0 only takes it off. From
    // here the line goes off, on, stays on at -1, goes off at 0 and stays off at the second 0. An
    // unconditional inversion at that last call would bring it back.
    changeCaret(draw_, 1);
    EXPECT_EQ(0, differing(before, pixels()));
    EXPECT_FALSE(getCaretState()->caretDrawn);
    changeCaret(draw_, 1);
    EXPECT_EQ(0, differing(on, pixels()));
    // Show and remove act only when the flag says they must.
    changeCaret(draw_, -1);
    EXPECT_EQ(0, differing(on, pixels()));
    changeCaret(draw_, 0);
    changeCaret(draw_, 0);
    EXPECT_EQ(0, differing(before, pixels()));
}

// A WM_TIMER message already in the queue survives the killing of its timer, so a tick can arrive
// after the stop. It must not invert a line that nothing would later remove.
TEST_F(CaretTest, TickAfterTheBlinkStoppedDrawsNothing) {
    stopCaretBlink(draw_);
    std::vector<uint32_t> before = pixels();
    changeCaret(draw_, 1);
    EXPECT_EQ(0, differing(before, pixels()));
    EXPECT_FALSE(getCaretState()->caretDrawn);
}

TEST_F(CaretTest, TimerOneOfTheDrawingWindowBlinksTheCaret) {
    // The clock is set before the blink restarts, so that the timer counts from 100000 and not
    // from the moment SetUp started it.
    cwHookSetClock(100000);
    stopCaretBlink(draw_);
    startCaretBlink(draw_);
    ASSERT_TRUE(getCaretState()->caretDrawn);
    // One blink period later the timer is due exactly once; the first tick takes off the line that
    // the start drew.
    cwHookSetClock(100000 + (long)GetCaretBlinkTime());
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, draw_, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ((WPARAM)CARET_TIMER_ID, m.wParam);
    std::vector<uint32_t> drawn = pixels();
    DispatchMessage(&m);
    EXPECT_FALSE(getCaretState()->caretDrawn);
    EXPECT_GT(differing(drawn, pixels()), 40);
    stopCaretBlink(draw_);
    // Two further periods have passed since the tick, so a timer still running would be due by
    // now.
    cwHookSetClock(100000 + 3 * (long)GetCaretBlinkTime());
    EXPECT_FALSE(PeekMessage(&m, draw_, WM_TIMER, WM_TIMER, PM_NOREMOVE));
}

TEST_F(CaretTest, HighlightComesOffExactly) {
    hideCaret(draw_, 1, 0);
    // Taken with caret and highlight both off; the last check of the test comes back to this
    // picture.
    std::vector<uint32_t> clean = settledPixels();
    showCaret(draw_, 1);
    selectAllText(draw_);
    EXPECT_EQ(0, record().selStart);
    EXPECT_EQ(kCount, record().selEnd);
    // With a range selected the highlight stands in place of the caret line, so no line may be
    // drawn.
    EXPECT_FALSE(getCaretState()->caretDrawn);
    std::vector<uint32_t> lit = pixels();
    // Nine cells of 48-point type: thousands of pixels.
    EXPECT_GT(differing(clean, lit), 3000);
    // Narrowing the selection by keys of the mouse inverts only the difference.
    with(0, [&](cwElement *e) { e->selEnd = 3; });
    // The range shrinks from 0-9 to 0-3, which takes the highlight off cells 3 to 8; the step
    // below puts it back on the same cells. A cell inverted once too often or too seldom would
    // show against lit.
    with(0, [&](cwElement *e) { updateSelectionDisplay(draw_, e); });
    with(0, [&](cwElement *e) { e->selEnd = kCount; });
    with(0, [&](cwElement *e) { updateSelectionDisplay(draw_, e); });
    EXPECT_EQ(0, differing(lit, pixels()));
    hideCaret(draw_, 1, 0);
    EXPECT_EQ(0, getCaretState()->caretShown);
    EXPECT_EQ(0, differing(clean, pixels()));
}

TEST_F(CaretTest, HitTestSplitsAtCharacterMiddlesAndAllowsTwoWidthsOutside) {
    std::vector<cwChar> c = chars();
    ASSERT_EQ(kCount, (int)c.size());
    // Two points is small beside a cell of 48-point type, so it crosses the boundary under test
    // without reaching the next one.
    const Fixed two = fx(2);
    for (int i = 0; i < kCount; ++i) {
        // For a character from 10 to 30 points the middle is 20: a point at 18 gives the position
        // before the character, one at 22 the position after it.
        Fixed middle = (c[i].startLen + c[i].endLen) / 2;
        EXPECT_EQ(i, hit(middle - two)) << "left of the middle of " << i;
        EXPECT_EQ(i + 1, hit(middle + two)) << "right of the middle of " << i;
    }
    // The margin is twice the width of the first character, and the same width is expected beyond
    // the last one, although 'a' and 'g' need not be equally wide.
    const Fixed w = 2 * (c[0].endLen - c[0].startLen);
    EXPECT_EQ(0, hit(c[0].startLen - w + two));
    EXPECT_EQ(-1, hit(c[0].startLen - w - two));
    EXPECT_EQ(kCount, hit(c[kCount - 1].endLen + w - two));
    EXPECT_EQ(-1, hit(c[kCount - 1].endLen + w + two));
    // Far above the band.
    FPOINT above = bandPoint(c[3].startLen);
    // Page y grows downwards, so this moves the point 120 points up, well over the height of the
    // type, while it stays level with a character along the baseline.
    above.y -= fx(120);
    with(0, [&](cwElement *e) { EXPECT_EQ(-1, hitTestText(draw_, e, above)); });
}

TEST_F(CaretTest, ClickPlacesTheCaretAndShiftClickExtends) {
    click(gapLength(4));
    EXPECT_EQ(4, record().selStart);
    EXPECT_EQ(4, record().selEnd);
    EXPECT_TRUE(getCaretState()->caretDrawn);
    // The caret at 4 stays as one end and the click supplies the other, giving 4-7.
    click(gapLength(7), MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(4, record().selStart);
    EXPECT_EQ(7, record().selEnd);
    // The click at 1 lies before the range 4-7 and moves its start, giving 1-7. Counting from the
    // first click at 4 would have given 1-4 and dropped characters already selected.
    click(gapLength(1), MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(1, record().selStart);
    EXPECT_EQ(7, record().selEnd);
    EXPECT_EQ(1, getCaretState()->shownFrom);
    EXPECT_EQ(7, getCaretState()->shownTo);
    EXPECT_FALSE(getCaretState()->caretDrawn);
}

TEST_F(CaretTest, DraggingBackwardsSelectsWhatDraggingForwardsSelects) {
    hideCaret(draw_, 1, 0);
    std::vector<uint32_t> clean = settledPixels();
    std::vector<uint32_t> shown[2];
    // The first round goes 2, 5, 7 and the second 7, 5, 2. The stop at 5 makes the highlight grow
    // in two steps, so that each round also tests a change to a highlight already drawn.
    const int ends[2][2] = {{2, 7}, {7, 2}};
    for (int k = 0; k < 2; ++k) {
        // The previous round ended with everything hidden, so each round shows the caret again
        // before its press.
        showCaret(draw_, 1);
        startTextSelection(draw_, MK_LBUTTON, bandPixel(gapLength(ends[k][0])));
        continueTextSelection(draw_, bandPixel(gapLength(5)));
        continueTextSelection(draw_, bandPixel(gapLength(ends[k][1])));
        // While the button is down selEnd follows the mouse, so in the second round it is 2 with
        // the start at 7. endTextSelection puts the two in order, and code running during a drag
        // cannot count on selStart being the smaller.
        EXPECT_EQ(ends[k][1], record().selEnd) << "during the drag";
        endTextSelection(draw_);
        EXPECT_EQ(2, record().selStart);
        EXPECT_EQ(7, record().selEnd);
        shown[k] = pixels();
        hideCaret(draw_, 1, 0);
        EXPECT_EQ(0, differing(clean, pixels())) << "drag " << k;
    }
    EXPECT_EQ(0, differing(shown[0], shown[1]));
}

TEST_F(CaretTest, ClickOnAnotherElementsTextSelectsIt) {
    ASSERT_TRUE(line(40, 330, 420, 330));
    setTool(textTool);  // keeps the front-most (new) element only
    setText(1, "xyz");
    // The new element came out selected. The selection goes back to element 0, and settle() shows
    // the caret there, so that the click has a switch to make.
    with(1, [&](cwElement *e) { e->selected = 0; });
    with(0, [&](cwElement *e) { e->selected = 1; });
    settle();
    std::vector<cwChar> c = chars(1);
    // The end of character 1 is caret position 2, which is what the element clicked on must then
    // hold.
    startTextSelection(draw_, MK_LBUTTON, bandPixel(c[1].endLen, 1));
    endTextSelection(draw_);
    EXPECT_EQ(0, record(0).selected);
    EXPECT_EQ(1, record(1).selected);
    EXPECT_EQ(2, record(1).selStart);
    EXPECT_EQ(2, record(1).selEnd);
    // Exactly one caret is counted: element 0's has gone and only the one in element 1 is left.
    EXPECT_EQ(1, getCaretState()->caretShown);
}

struct WordCase {
    const char *name;
    double at;  // where the click lands: character index plus a fraction of its width
    int start, end;
};

class DoubleClickTest : public CaretTest, public ::testing::WithParamInterface<WordCase> {};

TEST_P(DoubleClickTest, SelectsTheWordWithoutItsSpaces) {
    const WordCase &k = GetParam();
    std::vector<cwChar> c = chars();
    // The whole part picks the character and the rest a fraction of its width: 3.8 is four fifths
    // across character 3. The value 9.0 would index past the last character, so it is taken as the
    // end of the text.
    int i = (int)k.at;
    double f = k.at - i;
    Fixed len = i >= kCount ? c[kCount - 1].endLen
                            : c[i].startLen + (Fixed)((c[i].endLen - c[i].startLen) * f);
    click(len);
    // The double click is given no point and works from the caret the click left. A click at 2.25
    // leaves it at 2, touching the word 0-2; one at 2.75 leaves it at 3, where the word 3-5
    // begins.
    doubleClickText(draw_);
    EXPECT_EQ(k.start, record().selStart);
    EXPECT_EQ(k.end, record().selEnd);
    EXPECT_EQ(k.start, getCaretState()->shownFrom);
    EXPECT_EQ(k.end, getCaretState()->shownTo);
}

INSTANTIATE_TEST_SUITE_P(
    Words, DoubleClickTest,
    ::testing::Values(WordCase{"InsideFirstWord", 0.8, 0, 2},
                      WordCase{"InsideMiddleWord", 3.8, 3, 5},
                      WordCase{"LeftHalfOfSpace", 2.25, 0, 2},
                      WordCase{"RightHalfOfSpace", 2.75, 3, 5},
                      WordCase{"StartOfText", 0.1, 0, 2},
                      WordCase{"EndOfText", 9.0, 6, 9}),
    [](const ::testing::TestParamInfo<WordCase> &i) { return std::string(i.param.name); });

// One key press on kText: the selection before it, then the selection and the number of characters
// expected after it.
struct KeyCase {
    const char *name;
    int from, to;  // selection before
    int key;
    int start, end, count;  // after
};

class KeyTest : public CaretTest, public ::testing::WithParamInterface<KeyCase> {};

// With a range selected the arrows step from its start and not from its edges: 2-5 gives 1 for
// Left and 3 for Right. Backspace on that range removes its three characters and leaves six.
TEST_P(KeyTest, KeyMovesOrDeletes) {
    const KeyCase &k = GetParam();
    select(k.from, k.to);
    // Setting up the text may already have set the flag, so a caret key is checked for leaving it
    // unchanged, not for leaving it clear. The delete keys must set it even at the ends of the
    // text, where the count stays 9.
    const WORD staleBefore = record().flags & ELEMENT_BOUNDS_STALE;
    // A key that has nothing to do, such as Left at 0, still counts as handled and returns
    // nonzero.
    EXPECT_NE(0, handleTextKey(draw_, k.key, 0, 0));
    cwElement r = record();
    EXPECT_EQ(k.start, r.selStart);
    EXPECT_EQ(k.end, r.selEnd);
    EXPECT_EQ(k.count, r.charCount);
    // A deletion changes the bounds; a caret key leaves them as they were.
    if (k.key == VK_BACK || k.key == VK_DELETE)
        EXPECT_TRUE(r.flags & ELEMENT_BOUNDS_STALE);
    else
        EXPECT_EQ(staleBefore, r.flags & ELEMENT_BOUNDS_STALE);
    // The screen follows: one caret shown at the new position, once the
    // repaint a deletion asks for has put it back.
    UpdateWindow(draw_);
    EXPECT_EQ(1, getCaretState()->caretShown);
    // In all the cases the selection ends up collapsed, so the start serves as the expected value
    // for both ends of what is shown.
    EXPECT_EQ(k.start, getCaretState()->shownFrom);
    EXPECT_EQ(k.start, getCaretState()->shownTo);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTest,
    ::testing::Values(KeyCase{"LeftMovesBack", 3, 3, VK_LEFT, 2, 2, 9},
                      KeyCase{"LeftStopsAtStart", 0, 0, VK_LEFT, 0, 0, 9},
                      KeyCase{"RightMovesOn", 3, 3, VK_RIGHT, 4, 4, 9},
                      KeyCase{"RightStopsAtEnd", 9, 9, VK_RIGHT, 9, 9, 9},
                      KeyCase{"LeftCollapsesBeforeTheStart", 2, 5, VK_LEFT, 1, 1, 9},
                      KeyCase{"RightCollapsesAfterTheStart", 2, 5, VK_RIGHT, 3, 3, 9},
                      KeyCase{"HomeCollapsesToTheStart", 2, 5, VK_HOME, 0, 0, 9},
                      KeyCase{"EndCollapsesToTheEnd", 2, 5, VK_END, 9, 9, 9},
                      KeyCase{"BackspaceDeletesBefore", 3, 3, VK_BACK, 2, 2, 8},
                      KeyCase{"DeleteDeletesAfter", 3, 3, VK_DELETE, 3, 3, 8},
                      KeyCase{"BackspaceDeletesTheSelection", 2, 5, VK_BACK, 2, 2, 6},
                      KeyCase{"BackspaceAtStartDoesNothing", 0, 0, VK_BACK, 0, 0, 9},
                      KeyCase{"DeleteAtEndDoesNothing", 9, 9, VK_DELETE, 9, 9, 9}),
    [](const ::testing::TestParamInfo<KeyCase> &i) { return std::string(i.param.name); });

// A space taken off the end of left-justified text shows nothing and moves
// nothing: no repaint comes to put the caret back, so the key shows it.
TEST_F(CaretTest, ADeletionThatLeavesNothingToRepaintShowsTheCaretAtOnce) {
    setText(0, "abc ");
    settle();
    select(4, 4);
    // Nothing may be waiting for a repaint beforehand, otherwise the same check after the key
    // would say nothing about the deletion.
    ASSERT_FALSE(GetUpdateRect(draw_, nullptr, FALSE));
    EXPECT_NE(0, handleTextKey(draw_, VK_BACK, 0, 0));
    EXPECT_EQ(3, record().charCount);
    EXPECT_FALSE(GetUpdateRect(draw_, nullptr, FALSE));
    // No UpdateWindow or pump comes before this, so the key handler itself must have shown the
    // caret.
    EXPECT_EQ(1, getCaretState()->caretShown);
    EXPECT_EQ(3, getCaretState()->shownFrom);
}

TEST_F(CaretTest, OtherKeysDoNothingButMarkTheBounds) {
    select(3, 3);
    // The flag is cleared first so that finding it set afterwards is the doing of the key. The
    // complement is an int, hence the cast back to the width of flags.
    with(0, [&](cwElement *e) { e->flags &= (WORD)~ELEMENT_BOUNDS_STALE; });
    // Zero tells the caller that the key was not used, though the flag changes all the same.
    EXPECT_EQ(0, handleTextKey(draw_, VK_UP, 0, 0));
    EXPECT_EQ(3, record().selStart);
    EXPECT_TRUE(record().flags & ELEMENT_BOUNDS_STALE);
}

struct KernCase {
    const char *name;
    int key, shift;
    double points;
};

class KernKeyTest : public CaretTest, public ::testing::WithParamInterface<KernCase> {};

// The caret at 3 stands before 'c', and it is the kern of that character, index 3, that changes.
TEST_P(KernKeyTest, CtrlArrowKernsTheCharacterAtTheCaret) {
    const KernCase &k = GetParam();
    select(3, 3);
    // The result is checked as a change from this value, so the test does not depend on the kern
    // the text started with. Whole points are exact in Fixed, which allows a plain comparison.
    Fixed before = chars()[3].kern;
    EXPECT_NE(0, handleTextKey(draw_, k.key, 1, k.shift));
    EXPECT_EQ(k.points, dbl(chars()[3].kern - before));
    // Ctrl+Left and Ctrl+Right kern, they do not move the caret.
    EXPECT_EQ(3, record().selStart);
    EXPECT_EQ(3, record().selEnd);
}

INSTANTIATE_TEST_SUITE_P(Kerning, KernKeyTest,
                         ::testing::Values(KernCase{"CtrlRightLoosensOnePoint", VK_RIGHT, 0, 1.0},
                                           KernCase{"CtrlShiftRightLoosensFive", VK_RIGHT, 1, 5.0},
                                           KernCase{"CtrlLeftTightensOnePoint", VK_LEFT, 0, -1.0},
                                           KernCase{"CtrlShiftLeftTightensFive", VK_LEFT, 1, -5.0}),
                         [](const ::testing::TestParamInfo<KernCase> &i) {
                             return std::string(i.param.name);
                         });

TEST_F(CaretTest, HoldKeepsTheCaretOffUntilAForcedShow) {
    select(4, 4);
    // This points at the live state and not at a copy, so the checks below see the effect of each
    // call.
    const CaretState *s = getCaretState();
    hideCaret(draw_, 0, 1);  // focus lost
    EXPECT_EQ(0, s->caretShown);
    EXPECT_TRUE(s->caretHoldHidden);
    EXPECT_FALSE(s->caretBlinking);
    EXPECT_FALSE(s->caretDrawn);
    showCaret(draw_, 0);  // typing's show does not bring it back
    EXPECT_EQ(0, s->caretShown);
    // If this hide took the count to -1, the forced show below would only bring it back to 0 and
    // its check would fail.
    hideCaret(draw_, 1, 0);  // nothing shown: nothing to hide
    EXPECT_EQ(0, s->caretShown);
    showCaret(draw_, 1);  // focus back
    EXPECT_EQ(1, s->caretShown);
    EXPECT_FALSE(s->caretHoldHidden);
    EXPECT_TRUE(s->caretBlinking);
    EXPECT_TRUE(s->caretDrawn);
    showCaret(draw_, 1);  // already shown: not counted twice
    EXPECT_EQ(1, s->caretShown);
}

TEST_F(CaretTest, HidingWithoutTheSelectionLeavesAHighlightShown) {
    select(2, 5);
    std::vector<uint32_t> lit = pixels();
    // Without the selection flag nothing is hidden while a range is lit, and so no hold is set
    // either, although the third argument asks for one.
    hideCaret(draw_, 0, 1);
    EXPECT_EQ(1, getCaretState()->caretShown);
    EXPECT_FALSE(getCaretState()->caretHoldHidden);
    EXPECT_EQ(0, differing(lit, pixels()));
    // With the flag set the highlight does come off, and now the hold takes effect.
    hideCaret(draw_, 1, 1);
    EXPECT_EQ(0, getCaretState()->caretShown);
    EXPECT_TRUE(getCaretState()->caretHoldHidden);
}

TEST_F(CaretTest, NothingShowsOutsideTheTextTool) {
    setTool(selectTool);
    EXPECT_EQ(0, getCaretState()->caretShown);
    // Even a forced show is refused here: force overrides the hold, not the choice of tool.
    showCaret(draw_, 1);
    EXPECT_EQ(0, getCaretState()->caretShown);
    EXPECT_FALSE(getCaretState()->caretDrawn);
}

TEST_F(CaretTest, FocusStopsAndRestartsTheBlink) {
    select(4, 4);
    // SendMessage returns after the window has handled the message, so the state can be read
    // without pumping.
    SendMessage(draw_, WM_KILLFOCUS, 0, 0);
    EXPECT_FALSE(getCaretState()->caretBlinking);
    EXPECT_TRUE(getCaretState()->caretHoldHidden);
    SendMessage(draw_, WM_SETFOCUS, 0, 0);
    EXPECT_TRUE(getCaretState()->caretBlinking);
    EXPECT_EQ(1, getCaretState()->caretShown);
}

struct EmptyCase {
    const char *name;
    int justification;
    double fraction;  // of the baseline's length
};

class EmptyElementTest : public CaretTest, public ::testing::WithParamInterface<EmptyCase> {};

// Without characters there is no laid-out text to place the caret by, so only the justification
// and the length of the baseline decide.
TEST_P(EmptyElementTest, CaretSitsWhereTheJustificationPutsText) {
    const EmptyCase &k = GetParam();
    ASSERT_TRUE(line(40, 280, 340, 280));  // 300 points long
    setTool(textTool);
    // The justification must be set before settle(), which works out the caret line from it. The
    // element has index 1 because SetUp made element 0.
    with(1, [&](cwElement *e) { e->justification = (int16_t)k.justification; });
    settle();
    FPOINT top{}, desc{};
    with(1, [&](cwElement *e) {
        // The fraction turns into a length along the 300-point baseline: 0.5 gives 150 points for
        // centred text and 1.0 the full 300 for right-justified. Justified text starts at 0 like
        // left-justified.
        EXPECT_TRUE(getBoundsIntersects(draw_, e, fx(300 * k.fraction), &top, &desc));
    });
    POINT px[2];
    FPOINT ends[2] = {top, desc};
    convertGlobalToBuffer(draw_, ends, px, 2);
    const CaretState *s = getCaretState();
    // One pixel of play allows for rounding, as the two positions are reached by separate
    // calculations. Entry 0 of caretLine is the top of the band and entry 1 its descender end.
    EXPECT_NEAR(px[0].x, s->caretLine[0].x, 1);
    EXPECT_NEAR(px[0].y, s->caretLine[0].y, 1);
    EXPECT_NEAR(px[1].x, s->caretLine[1].x, 1);
    EXPECT_NEAR(px[1].y, s->caretLine[1].y, 1);
}

INSTANTIATE_TEST_SUITE_P(Justifications, EmptyElementTest,
                         ::testing::Values(EmptyCase{"Left", JUST_LEFT, 0.0},
                                           EmptyCase{"Right", JUST_RIGHT, 1.0},
                                           EmptyCase{"Centre", JUST_CENTER, 0.5},
                                           EmptyCase{"Justify", JUST_JUSTIFY, 0.0}),
                         [](const ::testing::TestParamInfo<EmptyCase> &i) {
                             return std::string(i.param.name);
                         });

}  // namespace

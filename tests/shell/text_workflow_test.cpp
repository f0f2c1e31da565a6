// A user's whole text session in the running program, driven only by the
// messages the mouse and keyboard send: the line tool picked in the toolbox,
// a line dragged, "Hello world" typed, a word chosen by double click and a
// range by dragging, Delete and Backspace, kerning with the toolbox's
// kerning cells, Bold, a size and a colour from the menus with Undo, and the
// text drawn inside its band at every magnification.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "colour/palette.h"
#include "core/mained.h"
#include "core/memory.h"
#include "model/docview.h"
#include "model/element.h"
#include "model/node.h"
#include "model/outline.h"
#include "paths/measure.h"
#include "platform/gdi.h"
#include "platform/hooks.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/resources.h"
#include "shell/startup.h"
#include "type/caret.h"
#include "type/charrec.h"
#include "view/draw.h"
#include "view/toolbox.h"

#include "running_program.h"

namespace {

Fixed fx(double v) { return (Fixed)std::lround(v * 65536.0); }
double dbl(Fixed v) { return v / 65536.0; }

// Menu commands, as the main window receives them.
enum : UINT {
    CMD_UNDO = 8193,
    CMD_ACTUAL_SIZE = 12292,
    CMD_BOLD = 25090,
    CMD_SIZE_72 = 25356,
    CMD_RED = 27138
};

// The line the user drags, in page points: slightly rising, near the middle
// of the canvas the window shows at start.
const double kStart[2] = {640, 790};
const double kEnd[2] = {1000, 760};

class TextWorkflow : public shelltest::RunningProgramTest {
protected:
    void SetUp() override {
        RunningProgramTest::SetUp();
        // The magnification an earlier run saved would be restored at start.
        SendMessage(main_, WM_COMMAND, CMD_ACTUAL_SIZE, 0);
        cwHookPump();
        ASSERT_EQ(0, getDrawScale(draw_)) << "the session starts at actual size";
    }
    void TearDown() override {
        stopCaretBlink(draw_);
        // Closing saves the magnification for the next start: the tests after
        // these must start at actual size again.
        if (main_ && IsWindow(main_))
            SendMessage(main_, WM_COMMAND, CMD_ACTUAL_SIZE, 0);
        RunningProgramTest::TearDown();
        resetCaretState();
    }

    // ---- the user's hands ----
    void post(HWND to, UINT msg, WPARAM w, POINT p) { PostMessage(to, msg, w, MAKELPARAM(p.x, p.y)); }
    // A click on a toolbox cell. The press runs the toolbox's own loop,
    // which takes the release from the queue: both are queued first.
    void clickToolCell(int cell) {
        RECT r;
        getToolCellRect(cell, &r);
        POINT mid{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        post(toolbox_, WM_LBUTTONDOWN, MK_LBUTTON, mid);
        post(toolbox_, WM_LBUTTONUP, 0, mid);
        cwHookPump();
    }
    void press(POINT p, UINT keys = MK_LBUTTON) { post(draw_, WM_LBUTTONDOWN, keys, p); }
    void moveTo(POINT p, UINT keys = MK_LBUTTON) { post(draw_, WM_MOUSEMOVE, keys, p); }
    void release(POINT p) { post(draw_, WM_LBUTTONUP, 0, p); }
    void drag(POINT a, POINT b) {
        press(a);
        for (int k = 1; k <= 4; ++k)
            moveTo(POINT{a.x + (b.x - a.x) * k / 4, a.y + (b.y - a.y) * k / 4});
        release(b);
        cwHookPump();
    }
    void click(POINT p) {
        press(p);
        release(p);
        cwHookPump();
    }
    // What the system sends for a double click: press, release, the
    // double-click message in place of the second press, release.
    void doubleClick(POINT p) {
        press(p);
        release(p);
        post(draw_, WM_LBUTTONDBLCLK, MK_LBUTTON, p);
        release(p);
        cwHookPump();
    }
    void type(const char *text) {
        for (const char *c = text; *c; ++c)
            PostMessage(draw_, WM_CHAR, (BYTE)*c, 1);
        cwHookPump();
    }
    void key(int vk) {
        PostMessage(draw_, WM_KEYDOWN, vk, 1);
        PostMessage(draw_, WM_KEYUP, vk, (LPARAM)3 << 30);
        cwHookPump();
    }
    void command(UINT id) {
        PostMessage(main_, WM_COMMAND, id, 0);
        cwHookPump();
    }

    // ---- geometry ----
    // The client position of a page point.
    POINT client(double x, double y) {
        FPOINT p = {fx(x), fx(y)};
        POINT b, origin;
        convertGlobalToBuffer(draw_, &p, &b, 1);
        getDrawOrigin(draw_, &origin);
        return POINT{b.x - origin.x, b.y - origin.y};
    }
    // The client position at baseline length len (points) of the straight
    // line, lifted by up points square to it: into the letters' bodies.
    POINT alongLine(double len, double up) {
        double dx = kEnd[0] - kStart[0], dy = kEnd[1] - kStart[1];
        double n = std::hypot(dx, dy);
        dx /= n;
        dy /= n;
        return client(kStart[0] + dx * len + dy * up, kStart[1] + dy * len - dx * up);
    }
    // The client position inside character i at fraction f of its advance.
    POINT inCharacter(int i, double f) {
        std::vector<cwChar> c = chars();
        double len = dbl(c[i].startLen) + f * dbl(c[i].endLen - c[i].startLen);
        return alongLine(len, c[i].size * 0.3);
    }

    // ---- what the program holds ----
    int elementCount() {
        MainEDLock ed(main_);
        return ed->elementCount;
    }
    cwElement record() {
        cwElement r{};
        ElementsLock els(draw_);
        if (cwElement *e = els.at(0))
            r = *e;
        return r;
    }
    std::vector<cwChar> chars() {
        std::vector<cwChar> out;
        ElementsLock els(draw_);
        cwElement *e = els.at(0);
        if (!e || !e->hChars)
            return out;
        BlockLock<cwChar> c(e->hChars);
        out.assign(c.get(), c.get() + e->charCount);
        return out;
    }
    static std::string text(const std::vector<cwChar> &c) {
        std::string s;
        for (const cwChar &k : c)
            s += (char)k.code;
        return s;
    }
    std::vector<int16_t> paletteEntry(int index) {
        MainEDLock ed(main_);
        BlockLock<CWColorTable> table(ed->hColorTable);
        return std::vector<int16_t>(table->entry[index], table->entry[index] + 4);
    }

    // Steps 1 and 2 of every session: the line tool by a click on its cell,
    // a line dragged, "Hello world" typed.
    void drawLineAndType() {
        clickToolCell(lineTool);
        ASSERT_EQ(lineTool, nWhatTool(main_)) << "a click on the path cell makes the line tool current";
        drag(client(kStart[0], kStart[1]), client(kEnd[0], kEnd[1]));
        ASSERT_EQ(1, elementCount()) << "the drag made an element";
        ASSERT_EQ(PATH_LINE, record().pathKind);
        ASSERT_EQ(textTool, nWhatTool(main_)) << "a new element switches to the text tool";
        type("Hello world");
        ASSERT_EQ("Hello world", text(chars()));
    }

    std::string shots() {
        std::string dir = std::string(cwProgramDir()) + "../screenshots/";
        system(("mkdir -p '" + dir + "'").c_str());
        return dir;
    }

};

TEST_F(TextWorkflow, LineDrawnAndTextTypedAlongIt) {
    drawLineAndType();
    // The line's nodes are where the mouse went down and came up.
    {
        ElementsLock els(draw_);
        cwElement *e = els.at(0);
        BlockLock<cwNode> n(e->hBaseNodes);
        EXPECT_NEAR(kStart[0], dbl(n[0].pt.x), 1.0) << "line starts at the press";
        EXPECT_NEAR(kStart[1], dbl(n[0].pt.y), 1.0);
        EXPECT_NEAR(kEnd[0], dbl(n[1].pt.x), 1.0) << "line ends at the release";
        EXPECT_NEAR(kEnd[1], dbl(n[1].pt.y), 1.0);
    }
    std::vector<cwChar> c = chars();
    ASSERT_EQ(11u, c.size());
    EXPECT_EQ(0, c[0].startLen) << "left-justified text begins at the line's start";
    for (size_t i = 0; i < c.size(); ++i) {
        SCOPED_TRACE("character " + std::to_string(i));
        EXPECT_GT(c[i].endLen, c[i].startLen) << "every character has an advance";
        if (i > 0) {
            EXPECT_EQ(c[i - 1].endLen + c[i].kern, c[i].startLen)
                << "each character follows the one before on the baseline";
        }
    }
    cwElement r = record();
    EXPECT_EQ(11, r.selStart) << "the caret follows the typing";
    EXPECT_EQ(11, r.selEnd);
    EXPECT_EQ(1, r.selected);
}

TEST_F(TextWorkflow, WordByDoubleClickRangeByDragThenDeleteAndBackspace) {
    drawLineAndType();
    // "Hello world": w o r l d are characters 6..10.
    doubleClick(inCharacter(8, 0.5));
    EXPECT_EQ(6, record().selStart) << "the double click selects the word \"world\"";
    EXPECT_EQ(11, record().selEnd);
    EXPECT_EQ(6, getCaretState()->shownFrom) << "and the screen highlights it";
    EXPECT_EQ(11, getCaretState()->shownTo);

    // From the left part of 'e' (caret 1) across to the right part of 'o' of
    // "world" (caret 8).
    drag(inCharacter(1, 0.25), inCharacter(7, 0.75));
    EXPECT_EQ(1, record().selStart) << "the drag selects from where it began";
    EXPECT_EQ(8, record().selEnd) << "to where it ended";

    std::vector<cwChar> before = chars();
    key(VK_DELETE);
    std::vector<cwChar> after = chars();
    EXPECT_EQ("Hrld", text(after)) << "Delete removes the selection";
    EXPECT_EQ(1, record().selStart);
    EXPECT_EQ(1, record().selEnd);
    ASSERT_EQ(4u, after.size());
    EXPECT_EQ(before[0].startLen, after[0].startLen) << "the text before the selection stays";
    EXPECT_EQ(after[0].endLen, after[1].startLen) << "'r' moved up against 'H'";

    key(VK_BACK);
    after = chars();
    EXPECT_EQ("rld", text(after)) << "Backspace removes the character before the caret";
    EXPECT_EQ(0, record().selStart);
    ASSERT_EQ(3u, after.size());
    EXPECT_EQ(0, after[0].startLen) << "'r' now begins the line";
}

TEST_F(TextWorkflow, KerningCellsActOncePerClickOnTheCharacterAtTheCaret) {
    drawLineAndType();
    // The caret between "Hello" and " world": before character 5 (the space).
    click(inCharacter(4, 0.9));
    ASSERT_EQ(5, record().selStart);
    ASSERT_EQ(5, record().selEnd);
    std::vector<cwChar> before = chars();

    clickToolCell(kernOutTool);
    std::vector<cwChar> out = chars();
    EXPECT_EQ(textTool, nWhatTool(main_)) << "the kerning cell does not stay current";
    Fixed step = out[5].kern - before[5].kern;
    EXPECT_NEAR(1.0, dbl(step), 1e-3) << "one click loosens by one point at 100 %";
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE("character " + std::to_string(i));
        if (i != 5) {
            EXPECT_EQ(before[i].kern, out[i].kern) << "only the character at the caret is kerned";
        }
        EXPECT_EQ(before[i].startLen + (i >= 5 ? step : 0), out[i].startLen)
            << "the text after the kern moved by it, the text before did not";
    }
    EXPECT_EQ(5, record().selStart) << "kerning leaves the caret";

    clickToolCell(kernInTool);
    clickToolCell(kernInTool);
    std::vector<cwChar> in = chars();
    EXPECT_NEAR(-1.0, dbl(in[5].kern - before[5].kern), 1e-3) << "two tightening clicks undo one and tighten one";
    EXPECT_EQ(before[10].startLen - step, in[10].startLen);
    EXPECT_EQ(textTool, nWhatTool(main_));

    // At 200 % a click moves the letters the same distance on the screen: half a point.
    setDocumentSize(draw_, 1);
    cwHookPump();
    ASSERT_EQ(1, getDrawScale(draw_));
    clickToolCell(kernOutTool);
    EXPECT_NEAR(0.5, dbl(chars()[5].kern - in[5].kern), 1e-3) << "a step is one screen point at 200 %";
}

TEST_F(TextWorkflow, BoldSizeAndColourFromTheMenusWithUndo) {
    drawLineAndType();
    doubleClick(inCharacter(1, 0.5));
    ASSERT_EQ(0, record().selStart) << "\"Hello\" selected";
    ASSERT_EQ(5, record().selEnd);
    const std::vector<cwChar> plain = chars();

    command(CMD_BOLD);
    std::vector<cwChar> bold = chars();
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(i < 5 ? 700 : 400, bold[i].weight) << "Bold applies to the selection only, character " << i;
    EXPECT_NE(plain[6].startLen, bold[6].startLen) << "the text was laid out again with the bold advances";
    EXPECT_EQ(bold[5].endLen + bold[6].kern, bold[6].startLen);

    command(CMD_UNDO);
    std::vector<cwChar> undone = chars();
    ASSERT_EQ(11u, undone.size());
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(400, undone[i].weight) << "Undo brings back the normal weight, character " << i;
        EXPECT_EQ(plain[i].startLen, undone[i].startLen) << "and the layout before Bold";
    }
    command(CMD_UNDO);
    EXPECT_EQ(700, chars()[0].weight) << "Undo a second time redoes Bold";

    const int16_t ascentBefore = record().ascent;
    command(CMD_SIZE_72);
    std::vector<cwChar> big = chars();
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(i < 5 ? 72 : plain[i].size, big[i].size) << "the size applies to the selection, character " << i;
    EXPECT_GT(record().ascent, ascentBefore) << "the element grew for the taller letters";
    EXPECT_GT(big[6].startLen, bold[6].startLen) << "the wider letters pushed the rest along";

    const std::vector<int16_t> red = paletteEntry(CMD_RED - 27136);
    command(CMD_RED);
    std::vector<cwChar> coloured = chars();
    for (int i = 0; i < 11; ++i) {
        std::vector<int16_t> got(coloured[i].color, coloured[i].color + 4);
        std::vector<int16_t> want = i < 5 ? red : std::vector<int16_t>(plain[i].color, plain[i].color + 4);
        EXPECT_EQ(want, got) << "the colour applies to the selection, character " << i;
    }
    EXPECT_EQ(0, red[0]) << "palette entry 2 is red: no cyan";
    EXPECT_GT(red[1], 50) << "much magenta";
    EXPECT_GT(red[2], 50) << "much yellow";

    command(CMD_UNDO);
    std::vector<cwChar> back = chars();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(std::vector<int16_t>(plain[i].color, plain[i].color + 4),
                  std::vector<int16_t>(back[i].color, back[i].color + 4))
            << "Undo takes the colour back, character " << i;
        EXPECT_EQ(72, back[i].size) << "one level: the size stays";
        EXPECT_EQ(700, back[i].weight);
    }
}

// Dark pixels near the element's text and those of them more than 2 pixels
// outside the band between its top and descender paths.
struct DarkCount {
    int near = 0, outside = 0;
};

TEST_F(TextWorkflow, TextStaysInsideItsBandAtEveryMagnification) {
    drawLineAndType();
    command(CMD_ACTUAL_SIZE);
    ASSERT_EQ(0, getDrawScale(draw_));

    // The caret, drawn again after the repaint, runs from the top path to
    // the descender path: inside the band like the glyphs.
    auto measure = [&](const char *shot) {
        InvalidateRect(draw_, nullptr, FALSE);
        cwHookPump();
        if (shot)
            cwHookSaveWindowImage(draw_, (shots() + shot).c_str());
        DarkCount d;
        HRGN band;
        {
            ElementsLock els(draw_);
            cwElement *e = els.at(0);
            BlockLock<cwNode> base(e->hBaseNodes);
            Fixed len = getBezierLength(base.get(), e->nodeCount);
            base.unlock();
            band = getOutlineRegion(draw_, e, 0, len, 0);
        }
        EXPECT_NE(nullptr, band);
        if (!band)
            return d;
        RECT box;
        GetRgnBox(band, &box);
        POINT origin;
        getDrawOrigin(draw_, &origin);
        int w, h;
        std::vector<uint32_t> img = cwHookWindowPixels(draw_, &w, &h);
        // The band's box with a margin of a quarter of its height around it.
        int margin = std::max(6, (int)(box.bottom - box.top) / 4);
        for (int y = std::max(0, (int)(box.top - margin - origin.y));
             y < std::min(h, (int)(box.bottom + margin - origin.y)); ++y)
            for (int x = std::max(0, (int)(box.left - margin - origin.x));
                 x < std::min(w, (int)(box.right + margin - origin.x)); ++x) {
                if ((img[(size_t)y * w + x] & 0xFF) >= 0x80)
                    continue;
                ++d.near;
                bool in = false;
                for (int dy = -2; dy <= 2 && !in; dy += 2)
                    for (int dx = -2; dx <= 2 && !in; dx += 2)
                        in = PtInRegion(band, x + dx + origin.x, y + dy + origin.y);
                d.outside += !in;
            }
        DeleteObject(band);
        return d;
    };
    // The zoom tool centres the view on the clicked point: the middle of the text.
    auto zoomClick = [&]() {
        std::vector<cwChar> c = chars();
        POINT at = alongLine(dbl(c.back().endLen) / 2, c[0].size * 0.3);
        click(at);
    };

    // A press and release on a toolbox cell, then, for reverse, the
    // double-click message and its release: the zoom cell's direction toggles.
    auto zoomCell = [&](bool reverse) {
        RECT r;
        getToolCellRect(zoomTool, &r);
        POINT mid{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        post(toolbox_, WM_LBUTTONDOWN, MK_LBUTTON, mid);
        post(toolbox_, WM_LBUTTONUP, 0, mid);
        if (reverse) {
            post(toolbox_, WM_LBUTTONDBLCLK, MK_LBUTTON, mid);
            post(toolbox_, WM_LBUTTONUP, 0, mid);
        }
        cwHookPump();
    };

    struct Step {
        int scale;
        const char *shot;
    };
    // 100 %, in three zoom-tool clicks, back to actual size, and out three
    // clicks with the zoom cell's direction reversed by a double click.
    // Between the clicks the text tool is picked again: it shows the
    // baseline only, where the zoom tool would show the top path and the
    // node marks (which keep their pixel size, so stand outside the band of
    // a small view).
    const Step steps[] = {{0, "workflow-100.png"}, {1, "workflow-200.png"}, {2, "workflow-400.png"},
                          {3, "workflow-800.png"}, {-1, "workflow-50.png"}, {-2, "workflow-25.png"},
                          {-3, "workflow-12.png"}};
    for (const Step &s : steps) {
        SCOPED_TRACE("zoom step " + std::to_string(s.scale));
        if (s.scale == -1)
            command(CMD_ACTUAL_SIZE);
        if (s.scale != 0) {
            zoomCell(s.scale == -1);
            ASSERT_EQ(zoomTool, nWhatTool(main_)) << "a click on the zoom cell picks the zoom tool";
            ASSERT_EQ(s.scale > 0 ? 1 : 0, isZoomIn(main_)) << "the zoom direction";
            zoomClick();
            clickToolCell(textTool);
            ASSERT_EQ(textTool, nWhatTool(main_));
        }
        ASSERT_EQ(s.scale, getDrawScale(draw_)) << "the zoom reached the step";
        DarkCount d = measure(s.shot);
        // Eleven 48-point glyphs: thousands of pixels at 100 %, dozens at 12.5 %.
        EXPECT_GT(d.near, s.scale >= 0 ? 2000 : 60) << "the glyphs are drawn";
        EXPECT_LE(d.outside, std::max(3, d.near / 200)) << "and almost nothing outside the band (" << d.near << " dark near it)";
    }
}

}  // namespace

namespace {

// Extend Path lengthens a line whose text runs past its end, and the
// lengthened line holds the whole text.
TEST_F(TextWorkflow, ExtendPathMakesTheLineHoldItsText) {
    drawLineAndType();
    type(" and a good deal more text than fits");
    auto lineLength = [&] {
        cwElement e = record();
        BlockLock<cwNode> nodes(e.hBaseNodes);
        return dbl(getBezierLength(nodes.get(), e.nodeCount));
    };
    std::vector<cwChar> c = chars();
    const double textEnd = dbl(c.back().endLen), before = lineLength();
    ASSERT_GT(textEnd, before + 20) << "the text overhangs the line's end";
    command(25859);
    cwHookPump();
    EXPECT_EQ(PATH_LINE, record().pathKind) << "a line stays a line, its end moved";
    EXPECT_GE(lineLength() + 0.5, textEnd) << "the line now reaches the text's end";
    EXPECT_LT(lineLength(), textEnd + 2.0) << "and no further than it needs";
    command(8193);
    cwHookPump();
    EXPECT_NEAR(before, lineLength(), 0.01) << "undo gives the old line back";
}

}  // namespace

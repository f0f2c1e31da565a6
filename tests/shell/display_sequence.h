// A seeded, repeatable run of random user actions against the running
// program, driven by the messages the mouse and keyboard send. After every
// action the drawing window's pixels, as the program left them by drawing
// only what changed, must equal a full repaint of the same state. On a
// difference both pictures and the actions that led there are saved.
//
// Used by the whole-program test (a short run) and by the long soak run in
// tools (display_soak).
#pragma once

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/mained.h"
#include "core/memory.h"
#include "model/document.h"
#include "model/element.h"
#include "model/node.h"
#include "platform/hooks.h"
#include "platform/user.h"
#include "type/caret.h"
#include "view/draw.h"
#include "view/toolbox.h"

namespace displaytest {

// Menu commands the sequence uses, as the main window receives them.
enum : UINT {
    CMD_UNDO = 8193,
    CMD_CLEAR = 8198,
    CMD_SELECT_ALL = 8199,
    CMD_DUPLICATE = 8200,
    CMD_FIT = 12291,
    CMD_ACTUAL = 12292,
    CMD_GRID = 12295,
    CMD_DRAFT = 12300,
    CMD_FRONT = 16385,
    CMD_BACK = 16386,
    CMD_NORMAL = 25089,
    CMD_BOLD = 25090,
    CMD_ITALIC = 25091,
    CMD_SIZE_FIRST = 25345,  // 13 sizes, 9 to 96 points
    CMD_LEFT = 25601,        // to 25604
    CMD_UPPERCASE = 25858,
    CMD_EXTEND = 25859,
    CMD_TOP = 26113,  // 26113 to 26116 tailoring, 26369 stretch
    CMD_STRETCH = 26369,
    CMD_COLOUR_FIRST = 27136,  // 16 colours
    // restyle takes the first six ids from here, 20481 to 20486.
    CMD_FONT_FIRST = 20481
};

// One record for each action whose check failed. path stays empty when nothing was saved, either
// because the limit was reached or because no folder was given. kind points at a string literal,
// so records can be copied freely.
struct Difference {
    // An action may write several notes, for example a tool click, a drag and typed text. This is
    // the index of the last one written before the check.
    int action;       // index in the action list, from 0
    long pixels;      // how many pixels differ
    std::string path; // folder with the pictures and the action list
    const char *kind; // "incremental": the window against a full repaint;
                      // "stale glyphs": a full repaint against one after every glyph was rebuilt
};

// Keeps only the window handles and its own records. The document, the current tool and the view
// are read back from the program whenever an action needs them, so what a seed does depends on the
// program's starting state and window size as well as on the seed.
class DisplaySequence {
public:
    // An empty folder turns saving off; differences are still counted and recorded.
    DisplaySequence(HWND main, HWND draw, HWND toolbox, uint32_t seed, std::string folder)
        : main_(main), draw_(draw), toolbox_(toolbox), rng_(seed), seed_(seed),
          folder_(std::move(folder)) {}

    // Runs count actions, checking after each; stops saving pictures after
    // maxSaved differences but keeps counting.
    void run(int count, int maxSaved = 3) {
        for (int i = 0; i < count; ++i) {
            // A step can return without a note, for example a drag in an empty document. The
            // placeholder added then keeps one entry or more for each step, and check relies on
            // that when it takes the last index of the list.
            size_t before = actions_.size();
            step();
            if (actions_.size() == before)
                note("(nothing to act on)");
            check(maxSaved);
        }
    }

    // Also compares each full repaint with one after every glyph was rebuilt
    // from its outline ("stale glyphs"), ignoring edges that moved by one pixel.
    void checkGlyphs(bool on) { checkGlyphs_ = on; }

    const std::vector<std::string> &actions() const { return actions_; }
    const std::vector<Difference> &differences() const { return differences_; }

    // The difference of the current screen against a full repaint, without
    // acting: pixels that differ (for tests of single faults).
    long differingPixels() {
        // Measuring repaints the window, so a fault left by drawing only what changed can be seen
        // once: a second call starts from the repainted picture.
        std::vector<uint32_t> a, b;
        int w, h;
        compare(&a, &b, &w, &h);
        return countDiff(a, b);
    }

private:
    HWND main_, draw_, toolbox_;
    // All random choices draw from this one generator. Adding, dropping or reordering a single
    // draw changes every later action of a seed, so seeds the tests name for a particular case may
    // no longer reach it. The C++ standard fixes the number stream of mt19937, which it does not
    // do for the library's distributions.
    std::mt19937 rng_;
    uint32_t seed_;
    std::string folder_;
    std::vector<std::string> actions_;
    std::vector<Difference> differences_;
    bool checkGlyphs_ = false;

    // ---- random numbers ----
    int pick(int n) { return n <= 1 ? 0 : (int)(rng_() % (uint32_t)n); }
    // Both ends are included: between(8, 30) is 8 + pick(23), so 8 to 30. When hi is not above lo
    // the result is lo and no random number is used up.
    int between(int lo, int hi) { return lo + pick(hi - lo + 1); }
    // pick(100) gives 0 to 99, so chance(80) holds for the 80 values 0 to 79.
    bool chance(int percent) { return pick(100) < percent; }

    // Call this before the action's messages are pumped, so that the trace already shows the
    // action if the program stops while handling it.
    void note(const std::string &s) {
        actions_.push_back(s);
        // CW_DISPLAY_TRACE=1 prints each action as it starts.
        if (getenv("CW_DISPLAY_TRACE"))
            fprintf(stderr, "action %zu: %s\n", actions_.size() - 1, s.c_str());
    }
    static std::string pt(POINT p) {
        return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    }

public:
    // ---- the user's hands (also for tests of single faults) ----
    void post(HWND to, UINT msg, WPARAM w, POINT p) { PostMessage(to, msg, w, MAKELPARAM(p.x, p.y)); }
    // Writes its own note, so a caller that also notes the action leaves two entries. The messages
    // are only queued by post; the pump at the end lets the program act on them before the next
    // step reads its state.
    void clickCell(int cell) {
        note("tool cell " + std::to_string(cell));
        RECT r;
        getToolCellRect(cell, &r);
        POINT mid{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        post(toolbox_, WM_LBUTTONDOWN, MK_LBUTTON, mid);
        post(toolbox_, WM_LBUTTONUP, 0, mid);
        cwHookPump();
    }
    void doubleClickCell(int cell) {
        note("double click tool cell " + std::to_string(cell));
        RECT r;
        getToolCellRect(cell, &r);
        POINT mid{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        post(toolbox_, WM_LBUTTONDOWN, MK_LBUTTON, mid);
        post(toolbox_, WM_LBUTTONUP, 0, mid);
        // The first click is handled completely before the double click message is queued.
        // doubleClick below queues all four messages and pumps once.
        cwHookPump();
        post(toolbox_, WM_LBUTTONDBLCLK, MK_LBUTTON, mid);
        post(toolbox_, WM_LBUTTONUP, 0, mid);
        cwHookPump();
    }
    // The moves divide the way evenly in whole pixels, and the last one lands exactly on b. From x
    // 10 to x 20 in 4 steps they are at 12, 15, 17 and 20. Points may lie outside the window;
    // MAKELPARAM keeps 16 bits of each coordinate, so a negative one has to be read back as
    // signed.
    void drag(POINT a, POINT b, UINT keys = 0, int steps = 4) {
        post(draw_, WM_LBUTTONDOWN, MK_LBUTTON | keys, a);
        for (int k = 1; k <= steps; ++k)
            post(draw_, WM_MOUSEMOVE, MK_LBUTTON | keys,
                 POINT{a.x + (b.x - a.x) * k / steps, a.y + (b.y - a.y) * k / steps});
        // The left button is no longer down in the key state that goes with its own release, so
        // only the modifier keys are passed.
        post(draw_, WM_LBUTTONUP, keys, b);
        cwHookPump();
    }
    void click(POINT p, UINT keys = 0) {
        post(draw_, WM_LBUTTONDOWN, MK_LBUTTON | keys, p);
        post(draw_, WM_LBUTTONUP, keys, p);
        cwHookPump();
    }
    void doubleClick(POINT p) {
        post(draw_, WM_LBUTTONDOWN, MK_LBUTTON, p);
        post(draw_, WM_LBUTTONUP, 0, p);
        post(draw_, WM_LBUTTONDBLCLK, MK_LBUTTON, p);
        post(draw_, WM_LBUTTONUP, 0, p);
        cwHookPump();
    }
    void key(int vk) {
        PostMessage(draw_, WM_KEYDOWN, vk, 1);
        // Bits 30 and 31 are set, as Windows does for a release: the key was down before, and it
        // is now going up.
        PostMessage(draw_, WM_KEYUP, vk, (LPARAM)3 << 30);
        cwHookPump();
    }
    // With a zero high word in wParam and a zero lParam the message looks like a choice from a
    // menu, not a notice from a control.
    void command(UINT id) {
        PostMessage(main_, WM_COMMAND, id, 0);
        cwHookPump();
    }

    // ---- where things are ----
    RECT client() {
        RECT r;
        GetClientRect(draw_, &r);
        return r;
    }
    // Stays 10 pixels inside each edge: a client area 400 wide gives x from 10 to 390. The braces
    // fix the order of the draws, x before y.
    POINT anywhere() {
        RECT r = client();
        return POINT{between(r.left + 10, r.right - 10), between(r.top + 10, r.bottom - 10)};
    }
    // Document point to buffer point, then less the drawing origin: a buffer point (300,200) with
    // origin (50,20) becomes (250,180). The result follows the zoom and scroll position at the
    // moment of the call and can lie outside the window when the point is scrolled out of view.
    POINT toClient(FPOINT p) {
        POINT b, origin;
        convertGlobalToBuffer(draw_, &p, &b, 1);
        getDrawOrigin(draw_, &origin);
        return POINT{b.x - origin.x, b.y - origin.y};
    }
    int elementCount() {
        // The lock ends with the method. The other lookups here do the same, so no element lock is
        // held while the pump lets the program handle messages.
        ElementsLock lock(draw_);
        return lock.count();
    }
    // A node of element e: which 0 baseline, 1 top path.
    bool nodePoint(int e, int which, int node, POINT *out, FPOINT *handle = nullptr) {
        ElementsLock lock(draw_);
        // Callers pick a node with max(1, nodeCount), so an element without nodes still asks for
        // node 0; the range test turns that into false. out and handle are written only on
        // success.
        cwElement *el = lock.at(e);
        if (!el || node >= el->nodeCount)
            return false;
        // One node count serves both paths, so the range test above covers whichever is chosen.
        BlockLock<cwNode> nodes(which ? el->hTopNodes : el->hBaseNodes);
        if (!nodes)
            return false;
        *out = toClient(nodes[node].pt);
        if (handle)
            *handle = FPOINT{nodes[node].pt.x + nodes[node].outVec.x,
                             nodes[node].pt.y + nodes[node].outVec.y};
        return true;
    }
    // A missing element counts as having 0 nodes, which nodePoint then refuses.
    int nodeCount(int e) {
        ElementsLock lock(draw_);
        cwElement *el = lock.at(e);
        return el ? el->nodeCount : 0;
    }
    // Halfway between two neighbouring baseline nodes, lifted towards the
    // top path: on the element's body.
    bool bodyPoint(int e, POINT *out) {
        ElementsLock lock(draw_);
        cwElement *el = lock.at(e);
        if (!el)
            return false;
        BlockLock<cwNode> base(el->hBaseNodes), top(el->hTopNodes);
        if (!base || !top)
            return false;
        // Picks the span between nodes i and i + 1. With 5 nodes i is 0 to 3, so i + 1 is at most
        // 4, the last node. Two nodes have a single span and no random number is drawn.
        int i = el->nodeCount > 2 ? (int)(rng_() % (uint32_t)(el->nodeCount - 1)) : 0;
        // Midpoints are taken on the straight line between the nodes, not on the curve. Base nodes
        // (0,0) and (100,0) with top nodes (0,60) and (100,60) give p (50,0), q (50,60) and m
        // (50,20), a third of the way up.
        FPOINT p = {(base[i].pt.x + base[i + 1].pt.x) / 2, (base[i].pt.y + base[i + 1].pt.y) / 2};
        FPOINT q = {(top[i].pt.x + top[i + 1].pt.x) / 2, (top[i].pt.y + top[i + 1].pt.y) / 2};
        FPOINT m = {p.x + (q.x - p.x) / 3, p.y + (q.y - p.y) / 3};
        *out = toClient(m);
        return true;
    }
    // Each axis moves on its own by -d to d, so the result lies in a square around p. It can be p
    // itself or a point outside the window.
    POINT near(POINT p, int d) { return POINT{p.x + between(-d, d), p.y + between(-d, d)}; }

private:
    // ---- actions ----
    void chooseTool() {
        // The number passed to pick must match the length of the table, here and in the other
        // tables of choices below.
        static const int cells[] = {selectTool, textTool, lineTool, zoomTool, rotateTool};
        clickCell(cells[pick(5)]);
    }
    void drawPath() {
        clickCell(lineTool);
        // Which path tool the cell holds carries over from earlier actions, so the wanted one is
        // reached by double clicking until the toolbox reports it. The loop ends only then, and
        // each pass adds a note to the action list.
        int variant = pick(4);  // steps along the cycle line, freehand, oval out, oval in
        while (getPathTool(toolbox_) != (variant == 0 ? lineTool : variant == 1 ? freehandTool
                                         : variant == 2 ? ovalOutTool : ovalInTool))
            doubleClickCell(lineTool);
        POINT a = anywhere();
        // The shape of the drag follows the tool the program reports, not the variant asked for.
        int tool = nWhatTool(main_);
        if (tool == freehandTool) {
            note("freehand from " + pt(a));
            post(draw_, WM_LBUTTONDOWN, MK_LBUTTON, a);
            int n = between(8, 30);
            // A starting direction from 0 to 6.27 radians, nearly a full turn.
            double angle = pick(628) / 100.0;
            POINT p = a;
            for (int k = 0; k < n; ++k) {
                // Each step turns by -0.50 to 0.49 radians, so the stroke wanders smoothly instead
                // of jumping about.
                angle += (pick(100) - 50) / 100.0;
                // Steps are about 12 pixels long, rounded on each axis: at angle 0.5 the pen moves
                // by 11 and 6. Nothing holds the stroke inside the window.
                p.x += (int)std::lround(12 * std::cos(angle));
                p.y += (int)std::lround(12 * std::sin(angle));
                post(draw_, WM_MOUSEMOVE, MK_LBUTTON, p);
            }
            post(draw_, WM_LBUTTONUP, 0, p);
            cwHookPump();
        } else {
            POINT b = near(a, 250);
            note(std::string(tool == lineTool ? "line " : "oval ") + pt(a) + "-" + pt(b));
            drag(a, b);
        }
        if (chance(80))
            typeText();
    }
    void typeText() {
        // sizeof counts the closing zero as well, so one is taken off below: 30 bytes give indexes
        // 0 to 28, the last being the space.
        static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzQW ";
        int n = between(1, 8);
        std::string s;
        for (int i = 0; i < n; ++i)
            s += kLetters[pick((int)sizeof kLetters - 1)];
        note("type \"" + s + "\"");
        for (char c : s)
            PostMessage(draw_, WM_CHAR, (BYTE)c, 1);
        cwHookPump();
    }
    void textKey() {
        // The note shows the virtual key code as a number, so backspace appears as "key 8".
        static const int keys[] = {VK_HOME, VK_END, VK_LEFT, VK_RIGHT, VK_BACK, VK_DELETE, VK_UP};
        int k = keys[pick(7)];
        note("key " + std::to_string(k));
        key(k);
    }
    void clickElement() {
        // Clicks with whatever tool is current; step switches to the select tool only for the
        // drags and the ctrl click.
        int n = elementCount();
        if (!n)
            return clickEmpty();
        int e = pick(n);
        POINT p;
        if (!bodyPoint(e, &p))
            return;
        note("click element " + std::to_string(e) + " at " + pt(p));
        click(p);
    }
    void clickEmpty() {
        // The point is not tested against the elements, so this click can land on one.
        POINT p = anywhere();
        note("click " + pt(p));
        click(p);
    }
    void dragElement() {
        int n = elementCount();
        if (!n)
            return;
        int e = pick(n);
        POINT p;
        // Returning here leaves no note of its own; run fills in the placeholder if the whole step
        // wrote none.
        if (!bodyPoint(e, &p))
            return;
        POINT q = near(p, 120);
        note("drag element " + std::to_string(e) + " " + pt(p) + "-" + pt(q));
        drag(p, q);
    }
    void dragNode() {
        int n = elementCount();
        if (!n)
            return;
        int e = pick(n);
        POINT p;
        // The node comes from the baseline or the top path with equal chance.
        if (!nodePoint(e, pick(2), pick(std::max(1, nodeCount(e))), &p))
            return;
        POINT q = near(p, 60);
        note("drag node " + pt(p) + "-" + pt(q));
        drag(p, q);
    }
    void dragHandle() {
        int n = elementCount();
        if (!n)
            return;
        int e = pick(n);
        int which = pick(2), node = pick(std::max(1, nodeCount(e)));
        POINT p;
        FPOINT h;
        if (!nodePoint(e, which, node, &p, &h))
            return;
        note("double click node " + pt(p));
        doubleClick(p);
        // The handle's document position was read before the double click, but it is converted to
        // window coordinates only now, so a change of scroll or zoom in between is allowed for.
        POINT hp = toClient(h);
        POINT q = near(hp, 50);
        note("drag handle " + pt(hp) + "-" + pt(q));
        drag(hp, q);
    }
    void ctrlClick() {
        int n = elementCount();
        if (!n)
            return;
        int e = pick(n);
        POINT p;
        bool onNode = chance(50);
        // Only one of the two lookups runs. Nodes are taken from the baseline here, not from the
        // top path.
        if (onNode ? !nodePoint(e, 0, pick(std::max(1, nodeCount(e))), &p) : !bodyPoint(e, &p))
            return;
        note(std::string("ctrl click ") + (onNode ? "node " : "body ") + pt(p));
        click(p, MK_CONTROL);
    }
    void rotate() {
        if (nWhatTool(main_) != rotateTool)
            clickCell(rotateTool);
        // Asked again because the click need not have changed the tool. Without this the drag
        // would be made with some other tool and noted as a rotation.
        if (nWhatTool(main_) != rotateTool)
            return;
        POINT a = anywhere(), b = near(a, 150);
        note("rotate " + pt(a) + "-" + pt(b));
        drag(a, b);
    }
    void restyle() {
        UINT c;
        switch (pick(8)) {
        case 0: c = CMD_BOLD; break;
        case 1: c = CMD_ITALIC; break;
        case 2: c = CMD_NORMAL; break;
        // 13 sizes give ids 25345 to 25357.
        case 3: c = CMD_SIZE_FIRST + (UINT)pick(13); break;
        case 4: c = CMD_LEFT + (UINT)pick(4); break;
        // Four times in five one of 26113 to 26116, otherwise stretch, whose id stands apart from
        // that run.
        case 5: c = chance(80) ? CMD_TOP + (UINT)pick(4) : CMD_STRETCH; break;
        case 6: c = CMD_COLOUR_FIRST + (UINT)pick(16); break;
        default: c = CMD_FONT_FIRST + (UINT)pick(6); break;
        }
        note("command " + std::to_string(c));
        command(c);
    }
    void kern() {
        int cell = chance(50) ? kernInTool : kernOutTool;
        note("kern cell " + std::to_string(cell));
        clickCell(cell);
    }
    void edit() {
        // Undo is listed twice, so it comes up in 2 of 9 edits and each other command in 1 of 9.
        static const UINT cmds[] = {CMD_UNDO, CMD_UNDO, CMD_DUPLICATE, CMD_CLEAR, CMD_SELECT_ALL,
                                    CMD_FRONT, CMD_BACK, CMD_UPPERCASE, CMD_EXTEND};
        UINT c = cmds[pick(9)];
        note("command " + std::to_string(c));
        command(c);
    }
    void deleteKey() {
        note("key delete");
        key(VK_DELETE);
    }
    void zoom() {
        // A quarter of the zooms fit the drawing, a quarter go to actual size, and the remaining
        // half click with the zoom tool.
        switch (pick(4)) {
        case 0:
            note("command fit");
            command(CMD_FIT);
            break;
        case 1:
            note("command actual size");
            command(CMD_ACTUAL);
            break;
        default: {
            clickCell(zoomTool);
            if (chance(40))
                doubleClickCell(zoomTool);  // the other direction
            POINT p = anywhere();
            // The direction carries over between actions, so it is read from the toolbox for the
            // note instead of being worked out from the double click.
            note("zoom click " + pt(p) + (isZoomIn(toolbox_) ? " in" : " out"));
            click(p);
        }
        }
    }
    void scroll() {
        UINT msg = chance(50) ? WM_VSCROLL : WM_HSCROLL;
        // The line and page codes have the same values for both scroll bars, so one table serves
        // the two messages. The note shows the number: "vscroll 2" is a page up.
        static const int codes[] = {SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN};
        int code = codes[pick(4)];
        note(std::string(msg == WM_VSCROLL ? "vscroll " : "hscroll ") + std::to_string(code));
        PostMessage(main_, msg, code, 0);
        cwHookPump();
    }
    // What opening a menu of the bar and closing it with nothing chosen
    // sends to the main window.
    void menu() {
        HMENU bar = GetMenu(main_);
        // Covers a window without a menu and the -1 that GetMenuItemCount returns on failure.
        int n = bar ? GetMenuItemCount(bar) : 0;
        if (n <= 0)
            return;
        int i = pick(n);
        HMENU sub = GetSubMenu(bar, i);
        note("menu " + std::to_string(i) + " opened and closed");
        // SendMessage returns only when the window has handled the message, so these arrive
        // strictly in this order, unlike the queued input elsewhere.
        SendMessage(main_, WM_INITMENU, (WPARAM)bar, 0);
        // An item of the bar that opens no submenu has a null handle and gets no popup messages.
        if (sub) {
            SendMessage(main_, WM_INITMENUPOPUP, (WPARAM)sub, MAKELPARAM(i, 0));
            SendMessage(main_, WM_MENUSELECT, (WPARAM)sub, MAKELPARAM(MF_POPUP | MF_MOUSESELECT, 0));
        }
        SendMessage(main_, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
        cwHookPump();
    }
    void view() {
        UINT c = chance(50) ? CMD_GRID : CMD_DRAFT;
        note("command " + std::to_string(c));
        command(c);
    }

    void step() {
        // One draw chooses the action, and the limits below add up, so the share of an action is
        // its limit less the one before: drawPath takes 8 to 17, which is 10 in 100. An r of 52
        // drags a node, after a click on the select tool if another was current. Moving a limit
        // changes what existing seeds do.
        int r = pick(100);
        if (r < 8) chooseTool();
        else if (r < 18) drawPath();
        else if (r < 28) typeText();
        else if (r < 32) textKey();
        else if (r < 40) clickElement();
        else if (r < 44) clickEmpty();
        else if (r < 50) { if (nWhatTool(main_) != selectTool) clickCell(selectTool); dragElement(); }
        else if (r < 55) { if (nWhatTool(main_) != selectTool) clickCell(selectTool); dragNode(); }
        else if (r < 59) { if (nWhatTool(main_) != selectTool) clickCell(selectTool); dragHandle(); }
        else if (r < 62) { if (nWhatTool(main_) != selectTool) clickCell(selectTool); ctrlClick(); }
        else if (r < 67) rotate();
        else if (r < 77) restyle();
        else if (r < 80) kern();
        else if (r < 89) edit();
        else if (r < 90) deleteKey();
        else if (r < 93) zoom();
        else if (r < 95) scroll();
        else if (r < 98) menu();
        else view();
    }

    // ---- the check ----
    static long countDiff(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b) {
        // Pictures of different size cannot be compared pixel by pixel; the larger size is
        // returned, which is never 0 here, so the case counts as a difference.
        if (a.size() != b.size())
            return (long)std::max(a.size(), b.size());
        long n = 0;
        for (size_t i = 0; i < a.size(); ++i)
            n += a[i] != b[i];
        return n;
    }
    // Pixels that differ by more than an edge moved by one pixel: a glyph
    // cache moved with its element keeps its rounding, a rebuilt one rounds
    // at the new place.
    static long countShapeDiff(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b,
                               int w, int h) {
        // The second test makes sure that every index up to w * h lies inside both pictures.
        if (a.size() != b.size() || a.size() < (size_t)w * h)
            return (long)std::max(a.size(), b.size());
        // Looks for exactly the colour v at the place itself and its eight neighbours, leaving out
        // those beyond the picture's border.
        auto near = [&](const std::vector<uint32_t> &img, int x, int y, uint32_t v) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int xx = x + dx, yy = y + dy;
                    if (xx >= 0 && yy >= 0 && xx < w && yy < h && img[(size_t)yy * w + xx] == v)
                        return true;
                }
            return false;
        };
        long n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                size_t i = (size_t)y * w + x;
                // Each colour must turn up close by in the other picture. With rows WWKK and WKKK
                // the edge moved by one and nothing counts; with WWWKK and WKKKK it moved by two
                // and both changed pixels count. A lone dot in one picture counts too, since its
                // colour is not found near that place in the other.
                if (a[i] != b[i] && !(near(b, x, y, a[i]) && near(a, x, y, b[i])))
                    ++n;
            }
        return n;
    }
    // a: the window as the program left it; b: after a full repaint. The
    // caret line blinks: it is off in both.
    void compare(std::vector<uint32_t> *a, std::vector<uint32_t> *b, int *w, int *h) {
        // Whatever is still queued is drawn first, so that it belongs to the program's own picture
        // and not to the repaint.
        cwHookPump();
        stopCaretBlink(draw_);
        *a = cwHookWindowPixels(draw_, w, h);
        // A null rectangle marks the whole client area for painting, and FALSE leaves the
        // background unerased first.
        InvalidateRect(draw_, nullptr, FALSE);
        cwHookPump();
        stopCaretBlink(draw_);
        *b = cwHookWindowPixels(draw_, w, h);
    }
    // c: a full repaint after every glyph was rebuilt from its outline, so
    // that a glyph cache built from a passing state shows.
    void rebuilt(std::vector<uint32_t> *c, int *w, int *h) {
        // This changes the running program, not just the picture: the next action starts from the
        // rebuilt glyphs. A run with this check on therefore passes through other glyph states
        // than the same seed without it.
        reshapeDocument(draw_);
        InvalidateRect(draw_, nullptr, FALSE);
        cwHookPump();
        stopCaretBlink(draw_);
        *c = cwHookWindowPixels(draw_, w, h);
    }
    // The window is compared with its repaint first, and the glyphs are looked at only if that
    // matches, so one action adds one difference at most. At least one note must have been written
    // before, as run makes sure.
    void check(int maxSaved) {
        std::vector<uint32_t> a, b;
        int w = 0, h = 0;
        compare(&a, &b, &w, &h);
        long n = countDiff(a, b);
        const char *kind = "incremental";
        if (!n && !checkGlyphs_)
            return;
        if (!n) {
            // The incremental picture is right; is the state it shows?
            std::vector<uint32_t> c;
            rebuilt(&c, &w, &h);
            n = countShapeDiff(b, c, w, h);
            if (!n)
                return;
            // The pictures shift by one for saving: incremental.png then holds the plain full
            // repaint and repaint.png the one with rebuilt glyphs.
            a = b;
            b = c;
            kind = "stale glyphs";
        }
        Difference d{(int)actions_.size() - 1, n, "", kind};
        // The limit is set against the differences recorded so far, so with maxSaved 3 the first
        // three get pictures and the later ones only a record.
        if ((int)differences_.size() < maxSaved && !folder_.empty()) {
            // Seed 5 and action 41 give a folder named seed5-action41. The same seed failing at
            // the same action again writes over the earlier files.
            d.path = folder_ + "/seed" + std::to_string(seed_) + "-action" +
                     std::to_string(d.action);
            // mkdir makes one level only, so the parent of folder_ must exist. Its result is not
            // looked at, since the folder is often there already.
            mkdir(folder_.c_str(), 0755);
            mkdir(d.path.c_str(), 0755);
            cwHookSavePixels(a, w, h, (d.path + "/incremental.png").c_str());
            cwHookSavePixels(b, w, h, (d.path + "/repaint.png").c_str());
            std::vector<uint32_t> diff(a.size());
            // Marks every unequal pixel, so for stale glyphs it can show more than the recorded
            // count, which leaves out edges moved by one pixel.
            for (size_t i = 0; i < a.size(); ++i)
                diff[i] = a[i] == b[i] ? 0xFFFFFF : 0xFF0000;
            cwHookSavePixels(diff, w, h, (d.path + "/difference.png").c_str());
            if (FILE *f = fopen((d.path + "/actions.txt").c_str(), "w")) {
                fprintf(f, "seed %u\n%s: %s\n", seed_, kind,
                        b == a ? "" : "incremental.png is the first picture, repaint.png the second");
                // The whole list from the start of the run is written, because the state at the
                // failure depends on all actions before it.
                for (size_t i = 0; i < actions_.size(); ++i)
                    fprintf(f, "%zu %s\n", i, actions_[i].c_str());
                fclose(f);
            }
        }
        // Recorded whether or not pictures were saved, so the count of differences stays complete.
        differences_.push_back(d);
    }
};

}  // namespace displaytest

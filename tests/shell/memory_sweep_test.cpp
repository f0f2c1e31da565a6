// Memory running out anywhere in a session: a workflow of the running program
// (create a line, an oval and a freehand path, type, restyle, kern, undo,
// duplicate, cut and paste text, delete, zoom) is run once per allocation
// number N with the Nth allocation failing, for good (sticky) or as a burst of
// three that then recovers. After every step the document and its undo copy
// are whole, Undo is either unavailable or brings back the state before the
// step, and "Out of memory." is shown at most once per message handled.
//
// Which N: the workflow makes about 500 allocations; failing each one, twice
// over, in both builds is too slow for CI. Every test row (a process of its
// own, so ctest runs them side by side) runs one slice: its share of the
// first kDenseFirst numbers (the first element and its first snapshots), then
// every kStride-th number from an offset of its own, so that the kRows rows of
// a mode together fail every (kStride / kRows)-th allocation of the whole run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/mained.h"
#include "core/memory.h"
#include "io/nativefmt.h"
#include "io/wd_open.h"
#include "model/element.h"
#include "model/node.h"
#include "platform/hooks.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "shell/startup.h"
#include "type/caret.h"
#include "type/charrec.h"
#include "view/draw.h"
#include "view/toolbox.h"

#include "running_program.h"

namespace {

Fixed fx(double v) { return (Fixed)std::lround(v * 65536.0); }

enum : UINT {
    CMD_UNDO = 8193,
    CMD_CUT = 8194,
    CMD_PASTE = 8197,
    CMD_CLEAR = 8198,
    CMD_SELECT_ALL = 8199,
    CMD_DUPLICATE = 8200,
    CMD_FIT = 12291,
    CMD_ACTUAL_SIZE = 12292,
    CMD_BOLD = 25090,
    CMD_SIZE_72 = 25356,
};
const int kEditMenu = 1;

// What the elements hold, handles and selection left out (choosing is not a
// change Undo takes back): equal digests are equal documents.
std::vector<int32_t> digestOf(const cwElement *els, int count) {
    std::vector<int32_t> d{count};
    for (int i = 0; i < count; ++i) {
        const cwElement &e = els[i];
        d.insert(d.end(), {e.pathKind, e.nodeCount, e.charCount, e.ascent, e.descent,
                           e.justification, e.elementFlags});
        for (HGLOBAL h : {e.hBaseNodes, e.hTopNodes, e.hDescNodes}) {
            BlockLock<cwNode> n(h);
            for (int k = 0; n && k < e.nodeCount; ++k)
                d.insert(d.end(), {n[k].pt.x, n[k].pt.y, n[k].outVec.x, n[k].outVec.y,
                                   n[k].inVec.x, n[k].inVec.y});
        }
        BlockLock<cwChar> c(e.hChars);
        for (int k = 0; c && k < e.charCount; ++k)
            d.insert(d.end(), {c[k].code, c[k].size, c[k].weight, c[k].italic, c[k].kern,
                               c[k].startLen, c[k].endLen, c[k].color[0], c[k].color[3]});
    }
    return d;
}

class MemorySweep : public shelltest::RunningProgramTest {
protected:
    void SetUp() override {
        RunningProgramTest::SetUp();
        SendMessage(main_, WM_COMMAND, CMD_ACTUAL_SIZE, 0);
        cwHookPump();
    }
    void TearDown() override {
        cwHookFailAllocation(0);
        removeDocument();
        stopCaretBlink(draw_);
        if (main_ && IsWindow(main_))
            SendMessage(main_, WM_COMMAND, CMD_ACTUAL_SIZE, 0);
        RunningProgramTest::TearDown();
        resetCaretState();
    }

    // ---- the user's hands ----
    void post(HWND to, UINT msg, WPARAM w, POINT p) { PostMessage(to, msg, w, MAKELPARAM(p.x, p.y)); }
    void clickToolCell(int cell) {
        RECT r;
        getToolCellRect(cell, &r);
        POINT mid{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        post(toolbox_, WM_LBUTTONDOWN, MK_LBUTTON, mid);
        post(toolbox_, WM_LBUTTONUP, 0, mid);
        cwHookPump();
    }
    POINT client(double x, double y) {
        FPOINT p = {fx(x), fx(y)};
        POINT b, origin;
        convertGlobalToBuffer(draw_, &p, &b, 1);
        getDrawOrigin(draw_, &origin);
        return POINT{b.x - origin.x, b.y - origin.y};
    }
    // A drag through page points, as the mouse sends it.
    void drag(const std::vector<std::pair<double, double>> &page) {
        post(draw_, WM_LBUTTONDOWN, MK_LBUTTON, client(page[0].first, page[0].second));
        for (size_t i = 1; i < page.size(); ++i)
            post(draw_, WM_MOUSEMOVE, MK_LBUTTON, client(page[i].first, page[i].second));
        post(draw_, WM_LBUTTONUP, 0, client(page.back().first, page.back().second));
        cwHookPump();
    }
    void type(const char *text) {
        for (const char *c = text; *c; ++c)
            PostMessage(draw_, WM_CHAR, (BYTE)*c, 1);
        cwHookPump();
    }
    void key(int vk, bool shift = false) {
        if (shift)
            PostMessage(draw_, WM_KEYDOWN, VK_SHIFT, 1);
        PostMessage(draw_, WM_KEYDOWN, vk, 1);
        PostMessage(draw_, WM_KEYUP, vk, (LPARAM)3 << 30);
        if (shift)
            PostMessage(draw_, WM_KEYUP, VK_SHIFT, (LPARAM)3 << 30);
        cwHookPump();
    }
    void command(UINT id) {
        PostMessage(main_, WM_COMMAND, id, 0);
        cwHookPump();
    }
    bool undoAvailable() {
        HMENU edit = GetSubMenu(GetMenu(main_), kEditMenu);
        SendMessage(main_, WM_INITMENUPOPUP, (WPARAM)edit, MAKELPARAM(kEditMenu, 0));
        return !(GetMenuState(edit, CMD_UNDO, MF_BYCOMMAND) & MF_GRAYED);
    }

    // The document the workflow saves and opens again: one file in a folder of its own.
    std::string documentPath() {
        if (dir_.empty()) {
            char tmpl[] = "/tmp/cwsweep.XXXXXX";
            if (mkdtemp(tmpl))
                dir_ = tmpl;
        }
        return dir_ + "/sweep.cwl";
    }
    void removeDocument() {
        if (dir_.empty())
            return;
        unlink((dir_ + "/sweep.cwl").c_str());
        rmdir(dir_.c_str());
        dir_.clear();
    }
    void openDocument() {
        {
            MainEDLock ed(main_);
            snprintf(ed->workPath, sizeof ed->workPath, "%s", documentPath().c_str());
        }
        bdActionOpen(main_);
    }
    std::string dir_;

    // ---- the workflow: one row per step ----
    struct Step {
        const char *name;
        std::function<void()> run;
        // Calls the step makes straight to the program rather than through the
        // queue (a tool chosen in code): each is an operation of its own.
        int directCalls = 0;
    };
    std::vector<Step> workflow() {
        return {
            {"create a line",
             [&] {
                 clickToolCell(lineTool);
                 drag({{640, 790}, {730, 782}, {820, 775}, {1000, 760}});
             }},
            {"type", [&] { type("Curve wise"); }},
            {"bold", [&] { command(CMD_BOLD); }},
            {"size", [&] { command(CMD_SIZE_72); }},
            {"kern", [&] { clickToolCell(kernOutTool); }},
            {"undo", [&] { command(CMD_UNDO); }},
            {"select text", [&] {
                 for (int i = 0; i < 4; ++i)
                     key(VK_LEFT, true);
             }},
            {"cut text", [&] { command(CMD_CUT); }},
            {"paste text", [&] { command(CMD_PASTE); }},
            {"create an oval",
             [&] {
                 wChangeTool(toolbox_, ovalOutTool);
                 drag({{500, 500}, {540, 530}, {600, 580}});
             },
             1},
            {"create a freehand path",
             [&] {
                 wChangeTool(toolbox_, freehandTool);
                 std::vector<std::pair<double, double>> stroke;
                 for (int i = 0; i <= 24; ++i)
                     stroke.push_back({600 + i * 8.0, 950 + 30 * std::sin(i * 0.4)});
                 drag(stroke);
             },
             1},
            {"type on the new path", [&] { type("ab"); }},
            {"duplicate",
             [&] {
                 wChangeTool(toolbox_, selectTool);
                 command(CMD_SELECT_ALL);
                 command(CMD_DUPLICATE);
             },
             1},
            {"zoom", [&] { command(CMD_FIT); }},
            {"delete", [&] { command(CMD_CLEAR); }},
            {"undo the delete", [&] { command(CMD_UNDO); }},
            {"actual size", [&] { command(CMD_ACTUAL_SIZE); }},
            {"save", [&] { saveNativeDocument(main_, documentPath().c_str()); }, 1},
            {"open what was saved", [&] { openDocument(); }, 1},
        };
    }

    // ---- what the program holds ----
    std::vector<int32_t> document() {
        MainEDLock ed(main_);
        BlockLock<cwElement> els(ed->hElements);
        return digestOf(els.get(), els ? ed->elementCount : 0);
    }
    // Every element of the document and of its undo copy is whole, and no
    // block is shared between the two (each copy is deep).
    void expectConsistent(const char *step) {
        SCOPED_TRACE(step);
        MainEDLock ed(main_);
        std::set<HGLOBAL> seen;
        auto own = [&](HGLOBAL h) {
            if (h) {
                EXPECT_TRUE(seen.insert(h).second) << "a block belongs to two owners";
            }
        };
        struct Array {
            HGLOBAL h;
            int count;
        };
        for (Array a : {Array{ed->hElements, ed->elementCount},
                        Array{ed->hUndoElements, ed->undoElementCount}}) {
            ASSERT_GE(a.count, 0);
            if (a.count == 0)
                continue;
            ASSERT_NE(a.h, 0u) << "elements counted but no array";
            ASSERT_GE(GlobalSize(a.h), (DWORD)a.count * sizeof(cwElement));
            own(a.h);
            BlockLock<cwElement> els(a.h);
            ASSERT_TRUE(els);
            for (int i = 0; i < a.count; ++i) {
                const cwElement &e = els[i];
                ASSERT_GE(e.nodeCount, 2) << "element " << i;
                for (HGLOBAL n : {e.hBaseNodes, e.hTopNodes, e.hDescNodes}) {
                    ASSERT_NE(n, 0u) << "element " << i << " lost a path";
                    ASSERT_GE(GlobalSize(n), (DWORD)e.nodeCount * sizeof(cwNode));
                    own(n);
                }
                ASSERT_GE(e.charCount, 0);
                EXPECT_TRUE(e.selStart >= 0 && e.selStart <= e.charCount) << e.selStart;
                EXPECT_TRUE(e.selEnd >= 0 && e.selEnd <= e.charCount) << e.selEnd;
                if (e.charCount == 0)
                    continue;
                ASSERT_NE(e.hChars, 0u) << "characters counted but no array";
                ASSERT_GE(GlobalSize(e.hChars), (DWORD)e.charCount * sizeof(cwChar));
                own(e.hChars);
                BlockLock<cwChar> c(e.hChars);
                ASSERT_TRUE(c);
                for (int k = 0; k < e.charCount; ++k) {
                    EXPECT_GE(c[k].code, 32) << "character " << k;
                    EXPECT_TRUE(c[k].size >= 9 && c[k].size <= 600) << c[k].size;
                    EXPECT_LE(c[k].startLen, c[k].endLen) << "character " << k;
                }
            }
        }
    }
    int memoryBoxes() {
        int n = 0;
        for (const CWRecordedBox &b : cwHookMessageBoxes())
            n += b.text == "Out of memory.";
        return n;
    }

    // Runs the workflow with the failure armed once the program is up (nth 0:
    // nothing fails).
    void sweepOnce(int nth, int count) {
        SCOPED_TRACE("allocation " + std::to_string(nth) +
                     (count < 0 ? " and all after it fail" : " and the next two fail"));
        cwHookClearMessageBoxes();
        cwHookFailAllocations(nth, count);
        // The state before the last change: what Undo must bring back after a
        // step that changed nothing (a selection, a zoom, an operation that
        // failed before it began).
        std::vector<int32_t> beforeLastChange = document();
        for (const Step &s : workflow()) {
            const std::vector<int32_t> before = document();
            const int boxes = memoryBoxes();
            const DWORD serial = cwMessageSerial();
            s.run();
            expectConsistent(s.name);
            if (HasFatalFailure())
                return;
            EXPECT_LE(memoryBoxes() - boxes, (int)(cwMessageSerial() - serial) + s.directCalls)
                << s.name << ": \"Out of memory.\" more than once for one operation";
            const std::vector<int32_t> after = document();
            if (after != before)
                beforeLastChange = before;
            if (!undoAvailable())
                continue;
            command(CMD_UNDO);
            expectConsistent(s.name);
            if (HasFatalFailure())
                return;
            // A step that changed nothing may still have taken its snapshot.
            const std::vector<int32_t> undone = document();
            EXPECT_TRUE(undone == beforeLastChange || (after == before && undone == before))
                << s.name << ": Undo does not bring back the state before the change";
            command(CMD_UNDO);
            EXPECT_TRUE(document() == after) << s.name << ": a second Undo does not bring back the step";
        }
        cwHookFailAllocation(0);
    }
};

const int kDenseFirst = 12;
const int kStride = 31;
const int kRows = 6;

struct SweepRow {
    int slice;  // 0 .. kRows - 1
    int count;  // -1 sticky, 3 a burst
};

class MemorySweepRow : public MemorySweep, public ::testing::WithParamInterface<SweepRow> {};

TEST_P(MemorySweepRow, DocumentStaysWholeAndUndoHonest) {
    // A dry run counts the workflow's allocations; each N is then a fresh
    // session of its own, torn down and started again.
    unsigned long first = cwHookAllocationCount();
    sweepOnce(0, 0);
    ASSERT_FALSE(HasFailure()) << "the workflow passes its own checks when memory suffices";
    const int total = (int)(cwHookAllocationCount() - first);
    ASSERT_GT(total, 50) << "the workflow allocates";
    std::vector<int> ns;
    for (int n = 1 + GetParam().slice; n <= kDenseFirst; n += kRows)
        ns.push_back(n);
    for (int n = kDenseFirst + 1 + GetParam().slice * (kStride / kRows); n <= total; n += kStride)
        ns.push_back(n);
    for (int n : ns) {
        TearDown();
        SetUp();
        sweepOnce(n, GetParam().count);
        if (HasFatalFailure())
            return;
    }
    RecordProperty("allocations", total);
    RecordProperty("runs", (int)ns.size());
}

std::vector<SweepRow> rows() {
    std::vector<SweepRow> out;
    for (int count : {-1, 3})
        for (int slice = 0; slice < kRows; ++slice)
            out.push_back({slice, count});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Slices, MemorySweepRow, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<SweepRow> &info) {
                             return std::string(info.param.count < 0 ? "sticky_" : "burst_") +
                                    std::to_string(info.param.slice);
                         });

}  // namespace

// Text editing inside the document: undo steps of typing and of the case
// command, the length limit of an element's text, pasting into the limit,
// and kerning by steps at different magnifications.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "model/docview.h"
#include "tests/model/model_fixture.h"
#include "type/attrs.h"
#include "type/caret.h"
#include "type/char.h"
#include "type/glvbind.h"
#include "type/text.h"
#include "type/warp.h"

namespace {

using namespace modeltest;

const char kLimitText[] = "Command not executed. This would exceed object's size limits.";

class DocumentText : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_EQ(1, GLVProperlyLoaded());
        setupCharRoutines(cwProgramInstance(), 1);
    }
    void TearDown() override {
        ModelTest::TearDown();
        removeCharRoutines();
    }
    // A new line element (the text tool becomes current) with text typed into it.
    int element(const std::string &text, double y = 100) {
        EXPECT_TRUE(line(100, y, 500, y));
        int index = count() - 1;
        type(index, text);
        return index;
    }
    void type(int index, const std::string &text) {
        with(index, [&](cwElement *e) {
            for (char c : text)
                EXPECT_EQ(1, addText(draw_, e, (BYTE)c));
        });
    }
    std::string codes(int index) {
        std::string s;
        with(index, [&](cwElement *e) {
            BlockLock<cwChar> c(e->hChars);
            for (int i = 0; i < e->charCount; ++i)
                s.push_back((char)c[i].code);
        });
        return s;
    }
    std::vector<Fixed> kerns(int index) {
        std::vector<Fixed> k;
        with(index, [&](cwElement *e) {
            BlockLock<cwChar> c(e->hChars);
            for (int i = 0; i < e->charCount; ++i)
                k.push_back(c[i].kern);
        });
        return k;
    }
    void select(int index, int from, int to) {
        with(index, [&](cwElement *e) {
            e->selStart = (int16_t)from;
            e->selEnd = (int16_t)to;
        });
    }
    int limitBoxes() {
        int n = 0;
        for (const CWRecordedBox &b : cwHookMessageBoxes())
            n += b.text == kLimitText;
        return n;
    }
};

TEST_F(DocumentText, ARunOfTypingIsOneUndoStep) {
    int e = element("");
    setCursorMoved(draw_);
    type(e, "abc");
    // The caret moved: the next run is a step of its own.
    setCursorMoved(draw_);
    type(e, "de");
    EXPECT_EQ("abcde", codes(e));
    undoDocument(draw_);
    EXPECT_EQ("abc", codes(e));
    undoDocument(draw_);
    EXPECT_EQ("abcde", codes(e));

    // Deleting belongs to the run too: one step takes back both.
    setCursorMoved(draw_);
    with(e, [&](cwElement *el) {
        registerText(draw_);
        deleteSelectedCharacters(draw_, el, VK_BACK, 0);
    });
    type(e, "XY");
    EXPECT_EQ("abcdXY", codes(e));
    undoDocument(draw_);
    EXPECT_EQ("abcde", codes(e));
}

// Centred text moves every glyph at each Backspace, each built and shown at
// once: one undo step brings back every character and every place.
TEST_F(DocumentText, BackspacesInCentredTextAreUndoneExactly) {
    int e = element("centred text");
    auto places = [&] {
        std::vector<Fixed> p;
        with(e, [&](cwElement *el) {
            BlockLock<cwChar> c(el->hChars);
            for (int i = 0; i < el->charCount; ++i) {
                p.push_back(c[i].startLen);
                p.push_back(c[i].endLen);
            }
        });
        return p;
    };
    with(e, [&](cwElement *el) {
        el->justification = JUST_CENTER;
        relayoutText(draw_, el);
    });
    cwHookPump();
    const std::vector<Fixed> centred = places();
    select(e, 12, 12);
    setCursorMoved(draw_);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(1, handleTextKey(draw_, VK_BACK, 0, 0));
        cwHookPump();
    }
    EXPECT_EQ("centred t", codes(e));
    EXPECT_NE(centred[0], places()[0]) << "the text stays centred";
    undoDocument(draw_);
    cwHookPump();
    EXPECT_EQ("centred text", codes(e));
    EXPECT_EQ(centred, places());
}

TEST_F(DocumentText, TypingAfterAnUndoIsAStepOfItsOwn) {
    int e = element("");
    setCursorMoved(draw_);
    type(e, "ab");
    undoDocument(draw_);
    ASSERT_EQ("", codes(e));
    // No caret move between the undo and the typing.
    type(e, "c");
    EXPECT_EQ("c", codes(e));
    undoDocument(draw_);
    EXPECT_EQ("", codes(e)) << "the typing is undone, not the first undo";
    undoDocument(draw_);
    EXPECT_EQ("c", codes(e));
}

TEST_F(DocumentText, UppercaseOfSeveralElementsIsOneUndoStep) {
    int a = element("abc", 100);
    int b = element("d\xe9\xff-z", 200);
    int c = element("ABC", 300);
    select(a, 0, 3);
    select(b, 1, 5);  // the 'd' stays
    select(c, 0, 3);
    for (int i : {a, b, c})
        setSelected(i, 1);
    EXPECT_EQ(2, convertTextCase(draw_));
    EXPECT_EQ("ABC", codes(a));
    EXPECT_EQ("d\xc9\x9f-Z", codes(b));
    EXPECT_EQ("ABC", codes(c));
    undoDocument(draw_);
    EXPECT_EQ("abc", codes(a));
    EXPECT_EQ("d\xe9\xff-z", codes(b));
    // Nothing to convert: no step taken, the undo copy stays.
    undoDocument(draw_);
    EXPECT_EQ(0, convertTextCase(draw_));
    undoDocument(draw_);
    EXPECT_EQ("abc", codes(a));
}

TEST_F(DocumentText, TheTextMayReachExactly3600Points) {
    struct Case {
        const char *name;
        Fixed over;  // how far past 3600.0 points the new character would end
        int accepted;
    } cases[] = {
        {"exactly 3600.0", 0, 1},
        {"one unit past", 1, 0},
        {"well within", -fx(10), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int e = element("ab");
        int advance = 0;
        with(e, [&](cwElement *el) {
            cwChar next = currentChar;
            next.code = 'c';
            HDC dc = GetDC(draw_);
            advance = charAdvance(draw_, dc, &next);
            ReleaseDC(draw_, dc);
            // A wide gap before the second character fills the rest.
            BlockLock<cwChar> ch(el->hChars);
            Fixed span = ch[1].endLen - ch[0].startLen;
            ch[1].kern += (3600 << 16) - span - (advance << 16) + c.over;
            ch.unlock();
            setupTextLocation(draw_, el);
        });
        cwHookClearMessageBoxes();
        EXPECT_EQ(c.accepted, [&] {
            int r = 0;
            with(e, [&](cwElement *el) { r = addText(draw_, el, 'c'); });
            return r;
        }());
        EXPECT_EQ(c.accepted ? "abc" : "ab", codes(e));
        EXPECT_EQ(c.accepted ? 0 : 1, limitBoxes());
        if (!cwHookMessageBoxes().empty()) {
            EXPECT_EQ((UINT)MB_ICONINFORMATION, cwHookMessageBoxes()[0].style & 0xF0);
        }
    }
}

TEST_F(DocumentText, PastingIntoTheLimitStopsWithOneMessage) {
    int e = element("ab");
    with(e, [&](cwElement *el) {
        BlockLock<cwChar> ch(el->hChars);
        ch[1].kern = fx(3500);
        ch.unlock();
        setupTextLocation(draw_, el);
    });
    std::string text(200, 'm');
    HGLOBAL h = GlobalAlloc(GHND, (DWORD)text.size() + 1);
    memcpy(GlobalLock(h), text.c_str(), text.size() + 1);
    GlobalUnlock(h);
    ASSERT_TRUE(OpenClipboard(main_));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, h);
    CloseClipboard();
    cwHookClearMessageBoxes();
    int pasted = 0;
    with(e, [&](cwElement *el) { pasted = pasteText(draw_, el); });
    EXPECT_GT(pasted, 0);
    EXPECT_LT(pasted, 10);
    EXPECT_EQ(2 + pasted, (int)codes(e).size());
    EXPECT_EQ(1, limitBoxes());
}

// Resident memory of the process, in kB, from /proc/self/status; "VmHWM" is
// the peak since the last reset (writing 5 to /proc/self/clear_refs).
long residentKb(const char *field) {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.compare(0, strlen(field), field) == 0)
            return atol(line.c_str() + strlen(field) + 1);
    return -1;
}

// A 10 MB paste keeps only what fits the 3600-point limit, and converting it
// must not cost many times its size: the text is converted once, into the
// block handed over, and only as much of it as could ever be set is copied.
TEST_F(DocumentText, AHugePasteCostsLittleMoreThanItsText) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address checker keeps freed memory resident";
#endif
    const size_t size = 10u << 20;
    {
        std::string text(size, 'i');
        for (size_t i = 79; i < size; i += 80)
            text[i] = '\n';
        HGLOBAL h = GlobalAlloc(GHND, (DWORD)size + 1);
        memcpy(GlobalLock(h), text.c_str(), size + 1);
        GlobalUnlock(h);
        ASSERT_TRUE(OpenClipboard(main_));
        EmptyClipboard();
        ASSERT_NE(0u, SetClipboardData(CF_TEXT, h));
        CloseClipboard();
    }
    int e = element("a");
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
    }
    const long before = residentKb("VmRSS:");
    ASSERT_GT(before, 0);
    cwHookClearMessageBoxes();
    int pasted = 0;
    with(e, [&](cwElement *el) { pasted = pasteText(draw_, el); });
    const long peak = residentKb("VmHWM:");
    EXPECT_GT(pasted, 100);
    EXPECT_LT(pasted, 3000) << "the limit stops the paste";
    EXPECT_EQ(1, limitBoxes());
    RecordProperty("extra_kb", (int)(peak - before));
    // The handed-over block (the text with its line ends) and little else.
    EXPECT_LT(peak - before, 2 * (long)(size >> 10)) << "kB for a paste of " << (size >> 10) << " kB";
}

TEST_F(DocumentText, KerningBySteps) {
    struct Case {
        const char *name;
        int selStart, selEnd;
        int direction, points, scale;
        std::vector<double> expected;  // kerns afterwards, points
    } cases[] = {
        {"caret at the start", 0, 0, kernOutTool, 1, 0, {0, 0, 0, 0}},
        {"caret at the end", 4, 4, kernOutTool, 1, 0, {0, 0, 0, 0}},
        {"caret inside, looser", 2, 2, kernOutTool, 1, 0, {0, 0, 1, 0}},
        {"caret inside, tighter", 2, 2, kernInTool, 5, 0, {0, 0, -5, 0}},
        {"at 200 % a step is half a point", 1, 1, kernOutTool, 1, 1, {0, 0.5, 0, 0}},
        {"at 25 % four points", 1, 1, kernInTool, 1, -2, {0, -4, 0, 0}},
        {"the gaps inside a selection", 0, 3, kernOutTool, 1, 0, {0, 1, 1, 0}},
        {"one character selected", 1, 2, kernOutTool, 1, 0, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int e = element("abcd");
        select(e, c.selStart, c.selEnd);
        changeDrawScale(draw_, 0);
        changeDrawScale(draw_, c.scale);
        bool changes = c.expected != std::vector<double>{0, 0, 0, 0};
        EXPECT_EQ(changes ? 1 : 0, kernSelectedText(draw_, c.direction, c.points));
        std::vector<Fixed> k = kerns(e);
        for (size_t i = 0; i < k.size(); ++i)
            EXPECT_EQ(fx(c.expected[i]), k[i]) << i;
        if (changes) {
            int first = 0, end = 0;
            with(e, [&](cwElement *el) { getKernRange(el, &first, &end); });
            EXPECT_EQ(k[(size_t)first], currentChar.kern);
        }
        changeDrawScale(draw_, 0);
        setSelected(e, 0);
    }
}

}  // namespace

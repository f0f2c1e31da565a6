// The built-in list box: sorted and unsorted insertion, finding, selection.
#include <cstring>

#include "tests/platform/window_recorder.h"

namespace {

// Drives the "listbox" window class by messages and compares the answers, and the list read back,
// with what is expected. The fixture puts a list under the main window it inherits and reads it
// back by index, so a test sees the stored order and not just the index an insertion claims.
// Searches run from a table over one fixed sorted list. The last test goes in through a Qt mouse
// press instead and reads the parent's side from the recorder's log.
class ListBoxTest : public WindowTest {
protected:
    HWND make(DWORD style) {
        return CreateWindow("listbox", "", WS_CHILD | style, -20, -20, 20, 20, main, (HMENU)6,
                            cwProgramInstance(), nullptr);
    }
    LRESULT add(HWND lb, const char *s) { return SendMessage(lb, LB_ADDSTRING, 0, (LPARAM)s); }
    std::vector<std::string> items(HWND lb) {
        std::vector<std::string> out;
        int n = (int)SendMessage(lb, LB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; ++i) {
            char buf[64];
            int len = (int)SendMessage(lb, LB_GETTEXTLEN, i, 0);
            EXPECT_LT(len, 64);
            EXPECT_EQ(SendMessage(lb, LB_GETTEXT, i, (LPARAM)buf), len);
            out.push_back(buf);
        }
        return out;
    }
};

TEST_F(ListBoxTest, SortedListInsertsWithoutRegardToCase) {
    HWND lb = make(WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY);
    ASSERT_NE(lb, nullptr);
    EXPECT_EQ(add(lb, "Times"), 0);
    // By byte value 'T' comes before 'c', so an answer of 0 shows that case plays no part in the
    // order.
    EXPECT_EQ(add(lb, "courier"), 0);
    EXPECT_EQ(add(lb, "Helvetica"), 1);
    EXPECT_EQ(add(lb, "avant Garde"), 0);
    EXPECT_EQ(add(lb, "times"), 4) << "after the equal one";
    EXPECT_EQ(items(lb),
              (std::vector<std::string>{"avant Garde", "courier", "Helvetica", "Times", "times"}));
}

TEST_F(ListBoxTest, UnsortedListKeepsOrderAndInsertsWhereAsked) {
    HWND lb = make(0);
    add(lb, "b");
    add(lb, "a");
    EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, 1, (LPARAM) "mid"), 1);
    // An index of -1 appends: three items stand at 0 to 2, so the new one gets 3. An index past
    // the end, such as the 9 below, is refused instead.
    EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, (WPARAM)-1, (LPARAM) "end"), 3);
    EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, 9, (LPARAM) "x"), LB_ERR);
    EXPECT_EQ(items(lb), (std::vector<std::string>{"b", "mid", "a", "end"}));
    // The answer is the number of items left, 4 - 1 = 3, which makes 3 the first index out of
    // range for the next call.
    EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, 0, 0), 3);
    EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, 3, 0), LB_ERR);
    SendMessage(lb, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessage(lb, LB_GETTEXT, 0, (LPARAM) nullptr), LB_ERR);
}

struct FindCase {
    UINT message;
    int start;
    const char *text;
    int found;
};

class ListBoxFindTest : public ListBoxTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(ListBoxFindTest, FindsFromAfterTheStartWrappingRound) {
    HWND lb = make(LBS_SORT);
    for (const char *s : {"Arial", "Courier", "Helvetica", "Helvetica Narrow", "Times"})
        add(lb, s);
    const FindCase &c = GetParam();
    EXPECT_EQ(SendMessage(lb, c.message, (WPARAM)(intptr_t)c.start, (LPARAM)c.text), c.found);
}

// The sorted list is Arial 0, Courier 1, Helvetica 2, Helvetica Narrow 3, Times 4. Starting after
// 4, the exact search goes right round and reaches item 4 itself last.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListBoxFindTest,
    ::testing::Values(FindCase{LB_FINDSTRING, -1, "helv", 2},
                      FindCase{LB_FINDSTRING, 2, "helv", 3},
                      FindCase{LB_FINDSTRING, 3, "helv", 2},  // wraps round
                      FindCase{LB_FINDSTRING, -1, "Zapf", LB_ERR},
                      FindCase{LB_FINDSTRINGEXACT, -1, "helvetica", 2},
                      FindCase{LB_FINDSTRINGEXACT, -1, "Helv", LB_ERR},
                      FindCase{LB_FINDSTRINGEXACT, 4, "TIMES", 4},
                      FindCase{LB_FINDSTRING, -1, "", 0}));

TEST_F(ListBoxTest, SelectionFollowsTheItems) {
    HWND lb = make(LBS_SORT);
    add(lb, "b");
    add(lb, "d");
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_SELECTSTRING, (WPARAM)-1, (LPARAM) "D"), 1);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);
    add(lb, "a");  // lands before the selection
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 5, 0), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 0, 0), 0);
    // Item 0 is the selected one, so its deletion leaves no selection rather than passing it to
    // the next item.
    SendMessage(lb, LB_DELETESTRING, 0, 0);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_SELECTSTRING, (WPARAM)-1, (LPARAM) "zz"), LB_ERR);
}

TEST_F(ListBoxTest, AClickSelectsAndNotifiesTheParent) {
    HWND lb = CreateWindow("listbox", "", WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 0, 0, 80, 80, main,
                           (HMENU)6, cwProgramInstance(), nullptr);
    add(lb, "one");
    add(lb, "two");
    cwHookPump();
    // Emptied after the pump, so a WM_COMMAND found later must come from the click.
    recorderLog().clear();
    sendMouse(lb, QEvent::MouseButtonPress, QPoint(5, 20), Qt::LeftButton, Qt::LeftButton);
    cwHookPump();
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);
    const Logged *cmd = lastOf(main, WM_COMMAND);
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->wParam, 6u);
    EXPECT_EQ(HIWORD(cmd->lParam), 1) << "LBN_SELCHANGE";
}

}  // namespace

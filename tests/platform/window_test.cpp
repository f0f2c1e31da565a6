// Windows: creation and destruction messages, handles, words, geometry with
// non-client parts, capture, mouse messages and the class cursor.
#include <QScrollBar>

#include <algorithm>

#include "tests/platform/window_recorder.h"

namespace {

// Drives windows through the API and checks what the recording window procedure saw, what the
// handles answer and what Qt's widgets show. Each test starts with a shown top-level window and an
// empty log, and adds children as it needs them. A reaction can look at or answer a message while
// it is being delivered, which is how state in the middle of a call is checked. Input goes to the
// Qt client widget and is then taken from the message queue. Reactions capture locals by
// reference, which holds because TearDown clears the reaction before it destroys the main window.
TEST_F(WindowTest, CreationSendsCreateWithParamThenSizeOfTheClient) {
    int param = 42;
    void *seen = nullptr;
    // Reads the parameter during delivery, since the log keeps only the raw lParam and the
    // CREATESTRUCT need not outlive the call. Answering false lets default handling go on.
    recorderReaction() = [&](HWND, UINT msg, WPARAM, LPARAM l, LRESULT *) {
        if (msg == WM_CREATE)
            seen = ((CREATESTRUCT *)l)->lpCreateParams;
        return false;
    };
    HWND w = CreateWindow("CWTestRecorder", "", WS_CHILD | WS_BORDER, 5, 6, 50, 40, main,
                          (HMENU)7, cwProgramInstance(), &param);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(seen, &param);
    const Logged *size = lastOf(w, WM_SIZE);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(LOWORD(size->lParam), 48);  // 1-pixel frame on each side
    EXPECT_EQ(HIWORD(size->lParam), 38);
    // Finds the first position of each message for this window. Both are known to be in the log by
    // now: the parameter was seen in WM_CREATE and a WM_SIZE was found above.
    int createAt = -1, sizeAt = -1;
    for (size_t i = 0; i < recorderLog().size(); ++i) {
        if (recorderLog()[i].hwnd != w)
            continue;
        if (recorderLog()[i].msg == WM_CREATE && createAt < 0)
            createAt = (int)i;
        if (recorderLog()[i].msg == WM_SIZE && sizeAt < 0)
            sizeAt = (int)i;
    }
    EXPECT_LT(createAt, sizeAt);
    EXPECT_EQ(GetDlgCtrlID(w), 7);
    EXPECT_EQ(GetDlgItem(main, 7), w);
    EXPECT_EQ(GetParent(w), main);
}

TEST_F(WindowTest, CreateAnsweringMinusOneFailsAndLeavesNoWindow) {
    HWND created = nullptr;
    recorderReaction() = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT *r) {
        if (msg != WM_CREATE)
            return false;
        // CreateWindow will answer null, so this is the only chance to learn the handle and check
        // later that it died.
        created = h;
        *r = -1;
        return true;
    };
    EXPECT_EQ(child("CWTestRecorder", 0, 0, 0, 10, 10), nullptr);
    ASSERT_NE(created, nullptr);
    EXPECT_FALSE(IsWindow(created));
    EXPECT_EQ(GetDlgItem(main, 1), nullptr);
}

// A stale handle must stay harmless after a new window is made: were its value given out again,
// old code holding it would reach the wrong window. Calls on it answer zero or false.
TEST_F(WindowTest, DestroyedHandlesAreInvalidAndNeverReused) {
    HWND a = child("CWTestRecorder", 0, 0, 0, 10, 10);
    ASSERT_TRUE(IsWindow(a));
    EXPECT_TRUE(DestroyWindow(a));
    EXPECT_FALSE(IsWindow(a));
    EXPECT_FALSE(DestroyWindow(a));
    HWND b = child("CWTestRecorder", 0, 0, 0, 10, 10);
    EXPECT_NE(a, b);
    EXPECT_FALSE(IsWindow(a));
    EXPECT_EQ(SendMessage(a, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessage(a, WM_USER, 0, 0));
    EXPECT_EQ(GetWindowWord(a, 0), 0u);
}

TEST_F(WindowTest, ParentHearsDestroyFirstWhileItsChildrenStillExist) {
    HWND kid = child("CWTestRecorder", 0, 0, 0, 10, 10);
    HWND grandchild = CreateWindow("CWTestRecorder", "", WS_CHILD, 0, 0, 5, 5, kid, (HMENU)1,
                                   cwProgramInstance(), nullptr);
    bool kidAliveDuringParentDestroy = false;
    // Looks at both descendants at the moment the parent gets WM_DESTROY; after DestroyWindow
    // returns they are gone and the order could no longer be seen.
    recorderReaction() = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT *) {
        if (msg == WM_DESTROY && h == main)
            kidAliveDuringParentDestroy = IsWindow(kid) && IsWindow(grandchild);
        return false;
    };
    ASSERT_TRUE(DestroyWindow(main));
    EXPECT_TRUE(kidAliveDuringParentDestroy);
    EXPECT_EQ(countOf(main, WM_DESTROY), 1);
    EXPECT_EQ(countOf(kid, WM_DESTROY), 1);
    EXPECT_EQ(countOf(grandchild, WM_DESTROY), 1);
    EXPECT_FALSE(IsWindow(kid));
    EXPECT_FALSE(IsWindow(grandchild));
    // The window is already destroyed, so the member is cleared to keep TearDown from using the
    // dead handle.
    main = nullptr;
}

TEST_F(WindowTest, DestroyingAParentWhoseChildrenAreGoneIsSafe) {
    HWND a = child("CWTestRecorder", 0, 0, 0, 10, 10, 1);
    HWND b = child("CWTestRecorder", 0, 0, 0, 10, 10, 2);
    DestroyWindow(a);
    DestroyWindow(b);
    cwHookPump();  // the widgets are deleted for real
    EXPECT_TRUE(DestroyWindow(main));
    // Still one: destroying the parent must not send WM_DESTROY again to a child that went
    // earlier.
    EXPECT_EQ(countOf(a, WM_DESTROY), 1);
    main = nullptr;
}

// An offset picks a slot and is not a byte address: a whole pointer fits at offset 0 although the
// next slot starts at 2. Writing 77 there must leave the pointer intact. Each set answers the
// value it replaced, and offsets outside the words read as 0.
TEST_F(WindowTest, WindowWordsArePointerSizedSlotsAtEvenOffsets) {
    // CWTestRecorder has 4 bytes of words: slots at offsets 0 and 2.
    uintptr_t big = (uintptr_t)&recorderLog();
    EXPECT_EQ(SetWindowWord(main, 0, big), 0u);
    EXPECT_EQ(SetWindowWord(main, 2, 77), 0u);
    EXPECT_EQ(GetWindowWord(main, 0), big);
    EXPECT_EQ(GetWindowWord(main, 2), 77u);
    EXPECT_EQ(SetWindowWord(main, 0, 5), big);
    EXPECT_EQ(GetWindowWord(main, 4), 0u) << "past cbWndExtra";
    EXPECT_EQ(SetWindowWord(main, 4, 1), 0u);
    EXPECT_EQ(GetWindowWord(main, -2), 0u);
    HWND other = child("CWTestRecorder", 0, 0, 0, 10, 10, 9);
    EXPECT_EQ(GetWindowWord(other, 0), 0u) << "words start zeroed, one set per window";
    EXPECT_EQ(GetWindowWord(other, GWW_ID), 9u);
    // The control id is reachable both ways, so writing it as a window word must change what
    // GetDlgCtrlID answers.
    SetWindowWord(other, GWW_ID, 12);
    EXPECT_EQ(GetDlgCtrlID(other), 12);
}

TEST_F(WindowTest, ClassWordsAreSharedByEveryWindowOfTheClass) {
    HWND a = child("CWTestRecorder", 0, 0, 0, 10, 10, 1);
    HCURSOR cross = LoadCursor(nullptr, IDC_CROSS), wait = LoadCursor(nullptr, IDC_WAIT);
    EXPECT_EQ(GetClassWord(a, GCW_HCURSOR), (uintptr_t)cross);
    EXPECT_EQ(SetClassWord(main, GCW_HCURSOR, (uintptr_t)wait), (uintptr_t)cross);
    EXPECT_EQ(GetClassWord(a, GCW_HCURSOR), (uintptr_t)wait);
    // The class stays registered after this fixture, so a changed cursor would carry over into
    // later tests that expect the cross.
    SetClassWord(a, GCW_HCURSOR, (uintptr_t)cross);
    EXPECT_EQ(GetClassWord(a, GCW_HBRBACKGROUND), (uintptr_t)GetStockObject(WHITE_BRUSH));
}

struct FrameCase {
    const char *name;
    DWORD style;
    int clientW, clientH;  // of a 100 x 80 child
};

class FrameTest : public WindowTest, public ::testing::WithParamInterface<FrameCase> {};

// Asks for the client size in two ways, through GetClientRect and through the pixel hook, and both
// must agree. The outer size stays 100 by 80 whatever the style.
TEST_P(FrameTest, NonClientPartsTakeTheirRoomFromTheClient) {
    const FrameCase &c = GetParam();
    HWND w = child("CWTestRecorder", c.style, 3, 4, 100, 80);
    RECT r;
    GetClientRect(w, &r);
    EXPECT_EQ(r.right, c.clientW);
    EXPECT_EQ(r.bottom, c.clientH);
    int iw = 0, ih = 0;
    cwHookWindowPixels(w, &iw, &ih);
    EXPECT_EQ(iw, c.clientW);
    EXPECT_EQ(ih, c.clientH);
    RECT wr;
    GetWindowRect(w, &wr);
    EXPECT_EQ(wr.right - wr.left, 100);
    EXPECT_EQ(wr.bottom - wr.top, 80);
}

// A border takes 1 pixel on each side and a scroll bar 17. With both bars and a border the width
// is 100 - 2 - 17 = 81 and the height 80 - 2 - 17 = 61. A caption takes 19 more than the border:
// 80 - 2 - 19 = 59.
INSTANTIATE_TEST_SUITE_P(
    Styles, FrameTest,
    ::testing::Values(FrameCase{"plain", 0, 100, 80}, FrameCase{"border", WS_BORDER, 98, 78},
                      FrameCase{"vscroll", WS_VSCROLL, 83, 80},
                      FrameCase{"both", WS_BORDER | WS_HSCROLL | WS_VSCROLL, 81, 61},
                      FrameCase{"caption", WS_CAPTION, 98, 59}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(WindowTest, ScrollRangeOfZeroHidesTheBarAndGivesBackItsRoom) {
    HWND w = child("CWTestRecorder", WS_VSCROLL, 0, 0, 100, 80);
    SetScrollRange(w, SB_VERT, 0, 50, FALSE);
    // Answers the position before the call, not the clamped new one.
    EXPECT_EQ(SetScrollPos(w, SB_VERT, 70, TRUE), 0);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 50) << "clamped to the range";
    recorderLog().clear();
    // An empty range hides the bar, so the client grows from 83 to 100 and must be told by
    // WM_SIZE. The log was cleared just above so that the size message from creation cannot pass
    // for it.
    SetScrollRange(w, SB_VERT, 0, 0, FALSE);
    RECT r;
    GetClientRect(w, &r);
    EXPECT_EQ(r.right, 100);
    ASSERT_NE(lastOf(w, WM_SIZE), nullptr);
    EXPECT_EQ(LOWORD(lastOf(w, WM_SIZE)->lParam), 100);
    // Showing the bar again takes its 17 pixels back, even though the range is still empty.
    ShowScrollBar(w, SB_VERT, TRUE);
    GetClientRect(w, &r);
    EXPECT_EQ(r.right, 83);
}

TEST_F(WindowTest, ScrollBarActionsArriveThroughTheQueueAndTheProgramMovesTheThumb) {
    HWND w = child("CWTestRecorder", WS_VSCROLL, 0, 0, 100, 80);
    SetScrollRange(w, SB_VERT, 0, 100, FALSE);
    SetScrollPos(w, SB_VERT, 10, TRUE);
    // The bar is looked up from the client's parent widget because it lies beside the client, not
    // inside it.
    QScrollBar *bar = clientWidgetOf(w)->parentWidget()->findChild<QScrollBar *>();
    ASSERT_NE(bar, nullptr);
    drainQueue();
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, w, WM_VSCROLL, WM_VSCROLL, PM_REMOVE));
    EXPECT_EQ(LOWORD(m.wParam), SB_PAGEDOWN);
    // The user's action only posts a request. If the bar moved by itself, the program's own
    // SetScrollPos would no longer decide where the thumb stands.
    EXPECT_EQ(bar->value(), 10) << "the thumb waits for SetScrollPos";
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 10);
    SetScrollPos(w, SB_VERT, 30, TRUE);
    EXPECT_EQ(bar->value(), 30);
    // Imitates a drag to 55: press, move, release. The queue must then hold a track message first,
    // the final position somewhere after it, and the end of scrolling last.
    bar->setSliderDown(true);
    bar->setSliderPosition(55);
    bar->setSliderDown(false);
    std::vector<std::pair<int, int>> got;
    // The action code travels in the low word of wParam and the thumb position in the low word of
    // lParam.
    while (PeekMessage(&m, w, WM_VSCROLL, WM_VSCROLL, PM_REMOVE))
        got.push_back({LOWORD(m.wParam), LOWORD(m.lParam)});
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), std::make_pair((int)SB_THUMBTRACK, 55));
    auto pos = std::find(got.begin(), got.end(), std::make_pair((int)SB_THUMBPOSITION, 55));
    EXPECT_NE(pos, got.end());
    EXPECT_EQ(got.back().first, (int)SB_ENDSCROLL);
}

// Maps the same client point through the child and through the parent, so the parent's place on
// the screen cancels out. What is left is the child's offset plus its border: 20 + 1 and 30 + 1.
TEST_F(WindowTest, PointsMapBetweenClientAndScreen) {
    HWND a = child("CWTestRecorder", WS_BORDER, 20, 30, 50, 50);
    POINT p{5, 6};
    ClientToScreen(a, &p);
    POINT q{5, 6};
    ClientToScreen(main, &q);
    EXPECT_EQ(p.x - q.x, 21);  // the child's frame, then its 1-pixel border
    EXPECT_EQ(p.y - q.y, 31);
    ScreenToClient(a, &p);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 6);
    // The first point falls on the child, which covers (20,30) to (70,80). The second hits only
    // the parent, which is then the answer; a point outside the parent's client gives null.
    POINT in{25, 35}, out{5, 5};
    EXPECT_EQ(ChildWindowFromPoint(main, in), a);
    EXPECT_EQ(ChildWindowFromPoint(main, out), main);
    POINT far{-5, 5};
    EXPECT_EQ(ChildWindowFromPoint(main, far), nullptr);
    POINT s{25, 35};
    ClientToScreen(main, &s);
    EXPECT_EQ(WindowFromPoint(s), a);
}

TEST_F(WindowTest, MoveWindowReportsTheNewClientSizeAndPlace) {
    HWND a = child("CWTestRecorder", 0, 0, 0, 50, 50);
    recorderLog().clear();
    MoveWindow(a, 10, 12, 70, 40, TRUE);
    ASSERT_NE(lastOf(a, WM_SIZE), nullptr);
    EXPECT_EQ(lastOf(a, WM_SIZE)->lParam, MAKELPARAM(70, 40));
    ASSERT_NE(lastOf(a, WM_MOVE), nullptr);
    EXPECT_EQ(lastOf(a, WM_MOVE)->lParam, MAKELPARAM(10, 12));
    recorderLog().clear();
    // Repeating the same move must be silent, or a program that reacts to WM_SIZE would do its
    // layout again for nothing.
    MoveWindow(a, 10, 12, 70, 40, TRUE);
    EXPECT_EQ(countOf(a, WM_SIZE), 0) << "nothing changed";
}

// The reaction measures the second window while the first hears its WM_SIZE. A width of 33 instead
// of the old 50 shows that the whole batch was placed before the first message went out.
TEST_F(WindowTest, DeferredMovesAreAllInPlaceBeforeAnyWindowHearsOfThem) {
    HWND a = child("CWTestRecorder", 0, 0, 0, 50, 50, 1);
    HWND b = child("CWTestRecorder", 0, 60, 0, 50, 50, 2);
    RECT bDuringASize{};
    recorderReaction() = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT *) {
        if (h == a && msg == WM_SIZE)
            GetWindowRect(b, &bDuringASize);
        return false;
    };
    HDWP batch = BeginDeferWindowPos(2);
    // Each call answers the batch handle to use next, so the result has to be stored and passed
    // on.
    batch = DeferWindowPos(batch, a, nullptr, 0, 0, 20, 20, SWP_NOZORDER);
    batch = DeferWindowPos(batch, b, nullptr, 0, 0, 33, 20, SWP_NOZORDER | SWP_NOMOVE);
    ASSERT_NE(batch, nullptr);
    EXPECT_TRUE(EndDeferWindowPos(batch));
    EXPECT_EQ(bDuringASize.right - bDuringASize.left, 33);
    RECT r;
    GetClientRect(a, &r);
    EXPECT_EQ(r.right, 20);
}

TEST_F(WindowTest, WindowTextOfATopLevelWindowIsItsTitle) {
    SetWindowText(main, "Untitled - Curvewise");
    char buf[64];
    // The count leaves out the terminator: the title has 20 characters, and a buffer size of 6
    // gives 5.
    EXPECT_EQ(GetWindowText(main, buf, sizeof buf), 20);
    EXPECT_STREQ(buf, "Untitled - Curvewise");
    EXPECT_EQ(GetWindowText(main, buf, 6), 5);
    EXPECT_STREQ(buf, "Untit");
    QWidget *client = clientWidgetOf(main);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->window()->windowTitle(), QString("Untitled - Curvewise"));
}

// ShowWindow answers whether the window was visible before. A child counts as visible only while
// its parent is too, but it keeps its own state: after the parent is hidden and shown again,
// hiding the child still answers TRUE.
TEST_F(WindowTest, ShowAndHideAreReportedAndVisibilityFollowsTheParent) {
    HWND a = CreateWindow("CWTestRecorder", "", WS_CHILD, 0, 0, 10, 10, main, (HMENU)1,
                          cwProgramInstance(), nullptr);
    EXPECT_FALSE(IsWindowVisible(a));
    EXPECT_FALSE(ShowWindow(a, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(a));
    // Counted before the parent is hidden, so it covers the child's own change alone.
    EXPECT_EQ(countOf(a, WM_SHOWWINDOW), 1);
    ShowWindow(main, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(a));
    ShowWindow(main, SW_SHOW);
    EXPECT_TRUE(ShowWindow(a, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(a));
}

TEST_F(WindowTest, CaptureSendsAllMouseInputToTheCapturingWindowInItsCoordinates) {
    HWND a = child("CWTestRecorder", 0, 0, 0, 50, 50, 1);
    HWND b = child("CWTestRecorder", 0, 100, 20, 50, 50, 2);
    drainQueue();
    EXPECT_EQ(SetCapture(a), nullptr);
    EXPECT_EQ(GetCapture(), a);
    // The move happens over the second child, at (100,20) in the parent. The capturing child sits
    // at the parent's origin, so it gets (100 + 5, 20 + 6) = (105,26). After the release the same
    // move goes to the second child as (5,6).
    sendMouse(b, QEvent::MouseMove, QPoint(5, 6), Qt::NoButton, Qt::NoButton);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
    EXPECT_EQ(m.hwnd, a);
    EXPECT_EQ(GET_X_LPARAM(m.lParam), 105);
    EXPECT_EQ(GET_Y_LPARAM(m.lParam), 26);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    sendMouse(b, QEvent::MouseMove, QPoint(5, 6), Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
    EXPECT_EQ(m.hwnd, b);
    EXPECT_EQ(m.lParam, MAKELPARAM(5, 6));
}

TEST_F(WindowTest, CapturedMouseLeftOfTheWindowGivesNegativeCoordinates) {
    HWND a = child("CWTestRecorder", 0, 100, 100, 50, 50, 1);
    HWND b = child("CWTestRecorder", 0, 0, 0, 50, 50, 2);
    drainQueue();
    SetCapture(a);
    sendMouse(b, QEvent::MouseMove, QPoint(10, 10), Qt::NoButton, Qt::NoButton);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
    // The coordinates must be read as signed: 10 - 100 = -90, which a plain LOWORD would turn into
    // 65446.
    EXPECT_EQ(GET_X_LPARAM(m.lParam), -90);
    EXPECT_EQ(GET_Y_LPARAM(m.lParam), -90);
}

// One row ties a window class and the held modifier keys to the messages expected from a press, a
// release and a double click.
struct ClickCase {
    const char *cls;
    Qt::KeyboardModifiers mods;
    UINT second;  // what the double click becomes
    WPARAM keys;  // MK_ flags of the press
};

class ClickTest : public WindowTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickTest, PressesCarryKeyFlagsAndDoubleClicksOnlyWhereAskedFor) {
    const ClickCase &c = GetParam();
    HWND a = child(c.cls, 0, 0, 0, 50, 50);
    drainQueue();
    sendMouse(a, QEvent::MouseButtonPress, QPoint(3, 4), Qt::LeftButton, Qt::LeftButton, c.mods);
    sendMouse(a, QEvent::MouseButtonRelease, QPoint(3, 4), Qt::LeftButton, Qt::NoButton, c.mods);
    // Qt reports the second press as a double click. A class without CS_DBLCLKS must see it as an
    // ordinary button press, so that fast clicking loses none. No second release is sent, hence
    // three messages.
    sendMouse(a, QEvent::MouseButtonDblClick, QPoint(3, 4), Qt::LeftButton, Qt::LeftButton, c.mods);
    std::vector<MSG> got;
    MSG m;
    while (PeekMessage(&m, a, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE))
        got.push_back(m);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].message, (UINT)WM_LBUTTONDOWN);
    EXPECT_EQ(got[0].wParam, c.keys);
    EXPECT_EQ(got[0].lParam, MAKELPARAM(3, 4));
    EXPECT_EQ(got[1].message, (UINT)WM_LBUTTONUP);
    EXPECT_EQ(got[2].message, c.second);
}

INSTANTIATE_TEST_SUITE_P(
    Classes, ClickTest,
    ::testing::Values(ClickCase{"CWTestRecorder", Qt::NoModifier, WM_LBUTTONDBLCLK, MK_LBUTTON},
                      ClickCase{"CWTestPlain", Qt::ShiftModifier, WM_LBUTTONDOWN,
                                MK_LBUTTON | MK_SHIFT},
                      ClickCase{"CWTestRecorder", Qt::ControlModifier | Qt::ShiftModifier,
                                WM_LBUTTONDBLCLK, MK_LBUTTON | MK_SHIFT | MK_CONTROL}));

TEST_F(WindowTest, TakingAMouseMoveShowsTheClassCursorUnlessTheWindowSetsAnother) {
    HWND a = child("CWTestRecorder", 0, 0, 0, 50, 50);
    HCURSOR cross = LoadCursor(nullptr, IDC_CROSS), wait = LoadCursor(nullptr, IDC_WAIT);
    // Starts from a different cursor, so finding the cross afterwards proves that taking the move
    // message set it.
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    drainQueue();
    sendMouse(a, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, a, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
    EXPECT_EQ(GetCursor(), cross);
    EXPECT_EQ(clientWidgetOf(a)->cursor().shape(), Qt::CrossCursor);
    recorderReaction() = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT *r) {
        if (h != a || msg != WM_SETCURSOR)
            return false;
        SetCursor(wait);
        *r = TRUE;
        return true;
    };
    sendMouse(a, QEvent::MouseMove, QPoint(6, 5), Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(PeekMessage(&m, a, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
    EXPECT_EQ(GetCursor(), wait);
}

TEST_F(WindowTest, AChildShowsItsOwnClassCursorInsideAParentThatHasOne) {
    // The parent's default handling sets its class cursor for its own client
    // area only; over a child it leaves the choice to the child.
    HWND a = child("CWTestPlain", 0, 0, 0, 50, 50);
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW), cross = LoadCursor(nullptr, IDC_CROSS);
    uintptr_t before = SetClassWord(main, GCW_HCURSOR, (uintptr_t)arrow);
    uintptr_t childBefore = SetClassWord(a, GCW_HCURSOR, (uintptr_t)cross);
    SetCursor(arrow);
    EXPECT_TRUE(SendMessage(a, WM_SETCURSOR, (WPARAM)a, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(GetCursor(), cross) << "the child's class cursor";
    EXPECT_TRUE(SendMessage(main, WM_SETCURSOR, (WPARAM)main, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(GetCursor(), arrow) << "the parent's own client area";
    // Both class cursors go back to their earlier values, since the classes outlast this test.
    SetClassWord(main, GCW_HCURSOR, before);
    SetClassWord(a, GCW_HCURSOR, childBefore);
}

// The answer is whether the window was disabled before: FALSE when an enabled window is switched
// off, TRUE when it is switched on again. Each of the two changes sends one WM_ENABLE.
TEST_F(WindowTest, EnableWindowAnswersThePreviousState) {
    HWND a = child("CWTestRecorder", 0, 0, 0, 50, 50);
    EXPECT_FALSE(EnableWindow(a, FALSE));
    EXPECT_FALSE(IsWindowEnabled(a));
    EXPECT_TRUE(EnableWindow(a, TRUE));
    EXPECT_TRUE(IsWindowEnabled(a));
    EXPECT_EQ(countOf(a, WM_ENABLE), 2);
}

TEST_F(WindowTest, FocusMovesWithKillAndSetFocusMessages) {
    HWND a = child("CWTestRecorder", 0, 0, 0, 50, 50, 1);
    HWND b = child("CWTestRecorder", 0, 60, 0, 50, 50, 2);
    SetFocus(a);
    // Drops the messages from the first SetFocus, so only the move from one child to the other is
    // checked.
    recorderLog().clear();
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(GetFocus(), b);
    ASSERT_NE(lastOf(a, WM_KILLFOCUS), nullptr);
    // Each side is told about the other: the window losing focus gets the one gaining it in
    // wParam, and the reverse.
    EXPECT_EQ((HWND)lastOf(a, WM_KILLFOCUS)->wParam, b);
    ASSERT_NE(lastOf(b, WM_SETFOCUS), nullptr);
    EXPECT_EQ((HWND)lastOf(b, WM_SETFOCUS)->wParam, a);
    DestroyWindow(b);
    // Destroying the focused window leaves no focus at all; it does not fall back to the sibling
    // or the parent.
    EXPECT_EQ(GetFocus(), nullptr);
}

}  // namespace

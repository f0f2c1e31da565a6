// The queue: order, filters, sending, quitting, timers, registered numbers and
// the time and key state of the last message read.
#include <QElapsedTimer>

#include "tests/platform/window_recorder.h"

namespace {

// Two windows and the queue itself receive numbered messages, and each read then picks by window,
// by message range or by both. Messages that match no filter stay where they are, and those that
// match come out in the order they were posted.
TEST_F(WindowTest, PostedMessagesComeInOrderAndFiltersPickAmongThem) {
    HWND a = child("CWTestRecorder", 0, 0, 0, 10, 10, 1);
    HWND b = child("CWTestRecorder", 0, 0, 0, 10, 10, 2);
    cwHookPump();
    PostMessage(a, WM_USER + 1, 11, 0);
    PostMessage(b, WM_USER + 2, 22, 0);
    PostMessage(a, WM_USER + 3, 33, 0);
    PostMessage(nullptr, WM_USER + 4, 44, 0);
    MSG m;
    // PM_NOREMOVE leaves 22 in the queue, which is why it turns up again in the final order. Of
    // the later reads, the first removes 33, and the second finds nothing because WM_USER + 2 was
    // posted to b and not to a. That leaves 11, 22 and 44.
    ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, 22u);
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER + 3, WM_USER + 4, PM_REMOVE));
    EXPECT_EQ(m.wParam, 33u) << "the first in the range";
    EXPECT_FALSE(PeekMessage(&m, a, WM_USER + 2, WM_USER + 2, PM_REMOVE));
    std::vector<WPARAM> order;
    while (PeekMessage(&m, nullptr, WM_USER, WM_USER + 10, PM_REMOVE))
        order.push_back(m.wParam);
    EXPECT_EQ(order, (std::vector<WPARAM>{11, 22, 44}));
}

TEST_F(WindowTest, SendMessageRunsTheProcedureAtOnceAndAnswersItsResult) {
    recorderReaction() = [](HWND, UINT msg, WPARAM w, LPARAM, LRESULT *r) {
        if (msg != WM_USER)
            return false;
        *r = (LRESULT)w * 2;
        return true;
    };
    EXPECT_EQ(SendMessage(main, WM_USER, 21, 0), 42);
    EXPECT_EQ(countOf(main, WM_USER), 1);
    MSG m;
    // A sent message goes straight to the window procedure, so no copy may be left waiting in the
    // queue.
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_USER, WM_USER, PM_NOREMOVE));
}

TEST_F(WindowTest, QuitComesAfterWhatWasPostedBeforeIt) {
    PostMessage(main, WM_USER, 0, 0);
    PostQuitMessage(3);
    MSG m;
    EXPECT_TRUE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, (UINT)WM_USER);
    // GetMessage answers zero for WM_QUIT, which ends a normal message loop, and wParam carries
    // the exit code given to PostQuitMessage.
    EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, (UINT)WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
}

TEST_F(WindowTest, MessagesForADestroyedWindowAreDropped) {
    HWND a = child("CWTestRecorder", 0, 0, 0, 10, 10);
    PostMessage(a, WM_USER, 0, 0);
    DestroyWindow(a);
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_USER, WM_USER, PM_REMOVE));
}

TEST_F(WindowTest, WaitingForAWindowThatIsGoneEndsAtOnce) {
    HWND a = child("CWTestRecorder", 0, 0, 0, 10, 10);
    DestroyWindow(a);
    MSG m;
    // No message can arrive for this window any more, so a call that waited would hang the test
    // instead of failing it.
    EXPECT_FALSE(GetMessage(&m, a, 0, 0));
}

TEST_F(WindowTest, TimerPostsOneWaitingMessageOnTheFakeClock) {
    // With the clock set by hand, a timer of 100 started at 1000 is due at exactly 1100 and not
    // yet at 1099.
    cwHookSetClock(1000);
    EXPECT_EQ(SetTimer(main, 1, 100, nullptr), 1u);
    MSG m;
    cwHookSetClock(1099);
    EXPECT_FALSE(PeekMessage(&m, main, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    cwHookSetClock(1100);
    ASSERT_TRUE(PeekMessage(&m, main, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, 1u);
    cwHookSetClock(1500);  // four more periods while nobody took the message
    int n = 0;
    while (PeekMessage(&m, main, WM_TIMER, WM_TIMER, PM_REMOVE))
        ++n;
    EXPECT_EQ(n, 1);
    // By 1600 another period has passed, yet after KillTimer no message may appear. The second
    // KillTimer finds no timer and answers false.
    cwHookSetClock(1600);
    EXPECT_TRUE(KillTimer(main, 1));
    EXPECT_FALSE(PeekMessage(&m, main, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    EXPECT_FALSE(KillTimer(main, 1));
}

TEST_F(WindowTest, KillTimerTakesBackTheMessageAlreadyWaiting) {
    cwHookSetClock(0);
    SetTimer(main, 7, 10, nullptr);
    cwHookSetClock(10);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, main, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    // The peek above proved that a message was due and left it there, so KillTimer has to remove
    // that message as well as the timer.
    KillTimer(main, 7);
    EXPECT_FALSE(PeekMessage(&m, main, WM_TIMER, WM_TIMER, PM_NOREMOVE));
}

TEST_F(WindowTest, GetMessageWakesForARealTimer) {
    // This timer runs on real time. The lower bound of 15 leaves some room below the 20 ms period
    // for timer rounding, and the upper bound catches a wait that was not woken by the timer.
    SetTimer(main, 2, 20, nullptr);
    QElapsedTimer t;
    t.start();
    MSG m;
    ASSERT_TRUE(GetMessage(&m, main, WM_TIMER, WM_TIMER));
    EXPECT_EQ(m.wParam, 2u);
    EXPECT_GE(t.elapsed(), 15);
    EXPECT_LT(t.elapsed(), 1000);
    KillTimer(main, 2);
}

// Adding 0x10000 lifts the number out of the 16-bit range of message numbers, so a call of this
// procedure cannot be confused with a WM_TIMER that a window recorded.
void recordTimer(HWND hwnd, UINT msg, UINT id, DWORD) {
    recorderLog().push_back({hwnd, msg + 0x10000, id, 0});
}

TEST_F(WindowTest, TimerProcedureIsCalledByDispatch) {
    cwHookSetClock(0);
    // Without a window the requested number 0 is not used; the timer gets a number of its own,
    // which KillTimer needs later.
    UINT id = SetTimer(nullptr, 0, 5, recordTimer);
    ASSERT_NE(id, 0u);
    cwHookSetClock(5);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    DispatchMessage(&m);
    EXPECT_EQ(countOf(nullptr, WM_TIMER + 0x10000), 1);
    KillTimer(nullptr, id);
}

TEST_F(WindowTest, MessageTimeIsTheClockWhenTheMessageWasPosted) {
    cwHookSetClock(5000);
    PostMessage(main, WM_USER, 0, 0);
    cwHookSetClock(6000);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER, WM_USER, PM_REMOVE));
    // The time is stamped on posting, so it stays 5000 although the message is read at 6000.
    // GetMessageTime answers for the message last read, GetTickCount for the present.
    EXPECT_EQ(m.time, 5000u);
    EXPECT_EQ(GetMessageTime(), 5000u);
    EXPECT_EQ(GetTickCount(), 6000u);
}

TEST(RegisteredNumbers, SameNameSameNumberWithoutRegardToCase) {
    UINT a = RegisterWindowMessage("CurvewiseMouseEvent");
    UINT b = RegisterWindowMessage("curvewisemouseevent");
    UINT c = RegisterClipboardFormat("KORVO VX3");
    // Registered numbers lie between 0xC000 and 0xFFFF, so the 0 answered for an empty or null
    // name cannot be mistaken for one.
    EXPECT_GE(a, 0xC000u);
    EXPECT_LE(a, 0xFFFFu);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(RegisterClipboardFormat("Korvo VX3"), c);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
    EXPECT_EQ(RegisterWindowMessage(nullptr), 0u);
}

TEST(Clock, TickCountIsMonotonicWithoutTheHook) {
    DWORD a = GetTickCount();
    DWORD b = GetTickCount();
    // Two readings in a row often fall within the same millisecond, so equal values are accepted.
    EXPECT_GE(b, a);
}

}  // namespace

// Painting: when WM_PAINT comes, what BeginPaint clips and erases, own DCs,
// drawing outside a paint, backing images across resizes, ScrollWindow.
#include "platform/gdi.h"
#include "tests/platform/window_recorder.h"

namespace {

// Takes messages as a loop would, dispatching them, and counts WM_PAINTs per window.
int paintsFor(HWND hwnd) {
    // Only the difference counts, so paints logged earlier do not matter.
    int before = countOf(hwnd, WM_PAINT);
    cwHookPump();
    return countOf(hwnd, WM_PAINT) - before;
}

TEST_F(WindowTest, AnInvalidWindowIsPaintedExactlyOnceAndAValidOneNever) {
    HWND a = child("CWTestRecorder", 0, 0, 0, 40, 30, 1);
    HWND b = child("CWTestRecorder", 0, 50, 0, 40, 30, 2);
    // Delivers the paints due after creation, so that what follows starts from valid windows.
    cwHookPump();
    EXPECT_EQ(paintsFor(a), 0);
    InvalidateRect(a, nullptr, FALSE);
    EXPECT_EQ(paintsFor(a), 1);
    EXPECT_EQ(countOf(b, WM_PAINT), 1) << "only the paint after creation";
    EXPECT_EQ(paintsFor(a), 0);
}

TEST_F(WindowTest, PaintWaitsUntilNothingElseIsQueued) {
    HWND a = child("CWTestRecorder", 0, 0, 0, 40, 30);
    cwHookPump();
    InvalidateRect(a, nullptr, FALSE);
    PostMessage(a, WM_USER + 1, 0, 0);
    PostMessage(a, WM_USER + 2, 0, 0);
    // The messages are taken but not dispatched, so no window procedure validates the window. The
    // paint comes last although the window was invalid before either message was posted.
    MSG m;
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, (UINT)WM_USER + 1);
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, (UINT)WM_USER + 2);
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, (UINT)WM_PAINT);
    EXPECT_EQ(m.hwnd, a);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, (UINT)WM_PAINT) << "stays due until the window is validated";
    ValidateRect(a, nullptr);
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(WindowTest, HiddenWindowsAreNotPaintedUntilShown) {
    // Created without WS_VISIBLE, unlike the windows of the other tests. The paint must be held
    // back and then delivered once the window is shown.
    HWND a = CreateWindow("CWTestRecorder", "", WS_CHILD, 0, 0, 10, 10, main, (HMENU)1,
                          cwProgramInstance(), nullptr);
    EXPECT_EQ(paintsFor(a), 0);
    ShowWindow(a, SW_SHOW);
    EXPECT_EQ(paintsFor(a), 1);
}

TEST_F(WindowTest, EraseComesOnlyWhenInvalidationAskedForIt) {
    HWND a = child("CWTestRecorder", 0, 0, 0, 40, 30);
    cwHookPump();
    // Drops the messages from creation, whose first paint may have erased too.
    recorderLog().clear();
    InvalidateRect(a, nullptr, FALSE);
    cwHookPump();
    EXPECT_EQ(countOf(a, WM_ERASEBKGND), 0);
    InvalidateRect(a, nullptr, TRUE);
    cwHookPump();
    EXPECT_EQ(countOf(a, WM_ERASEBKGND), 1);
}

TEST_F(WindowTest, BeginPaintClipsToTheInvalidRegionAndTellsWhetherToErase) {
    HWND a = child("CWTestPlain", 0, 0, 0, 40, 30);  // no brush: erasing is the window's job
    cwHookPump();
    // Right and bottom edges are exclusive, so the region covers x 10 to 19 and y 5 to 14. The
    // fill below covers the whole client area, and the pixel at (12, 7) must turn black while (2,
    // 2) stays white.
    RECT r{10, 5, 20, 15};
    InvalidateRect(a, &r, TRUE);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(a, &ps);
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(ps.fErase) << "nothing erased it";
    EXPECT_EQ(ps.rcPaint.left, 10);
    EXPECT_EQ(ps.rcPaint.bottom, 15);
    RECT all{0, 0, 40, 30};
    FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    EndPaint(a, &ps);
    int w, h;
    std::vector<uint32_t> px = cwHookWindowPixels(a, &w, &h);
    ASSERT_EQ(w, 40);
    EXPECT_EQ(px[7 * w + 12], 0x000000u);
    EXPECT_EQ(px[2 * w + 2], 0xFFFFFFu) << "outside the update region";
    EXPECT_FALSE(GetUpdateRect(a, nullptr, FALSE));
}

TEST_F(WindowTest, ClassBrushErasesAndEraseIsNotAskedForAgain) {
    HWND a = child("CWTestRecorder", 0, 0, 0, 40, 30);
    cwHookPump();
    HDC dc = GetDC(a);
    RECT all{0, 0, 40, 30};
    // Paints the window black first, so that a white pixel later proves the class brush erased it.
    FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    ReleaseDC(a, dc);
    InvalidateRect(a, nullptr, TRUE);
    PAINTSTRUCT ps;
    BeginPaint(a, &ps);
    EXPECT_FALSE(ps.fErase);
    EndPaint(a, &ps);
    int w, h;
    EXPECT_EQ(cwHookWindowPixels(a, &w, &h)[0], 0xFFFFFFu);
}

TEST_F(WindowTest, NotXorFigureDrawnTwiceThroughGetDCRestoresTheImage) {
    HWND a = child("CWTestRecorder", 0, 0, 0, 60, 50);
    cwHookPump();
    HDC dc = GetDC(a);
    RECT band{0, 20, 60, 30};
    HBRUSH red = CreateSolidBrush(RGB(200, 30, 60));
    FillRect(dc, &band, red);
    DeleteObject(red);
    int w, h;
    std::vector<uint32_t> before = cwHookWindowPixels(a, &w, &h);
    // With a black pen this mode inverts what is there, and inverting twice gives the first value
    // back: a red of 200 becomes 55 and then 200 again.
    SetROP2(dc, R2_NOTXORPEN);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    // Without a brush the rectangle's inside is left alone and only its outline is drawn.
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    for (int pass = 0; pass < 2; ++pass) {
        Rectangle(dc, 5, 5, 50, 40);
        MoveTo(dc, 0, 0);
        LineTo(dc, 59, 49);
        if (pass == 0) {
            // Makes sure the first pass changed something. Otherwise the final comparison would
            // also hold if nothing had been drawn.
            EXPECT_NE(cwHookWindowPixels(a, &w, &h), before) << "the figure shows";
        }
    }
    SelectObject(dc, old);
    DeleteObject(pen);
    ReleaseDC(a, dc);
    EXPECT_EQ(cwHookWindowPixels(a, &w, &h), before);
}

TEST_F(WindowTest, OwnDCIsTheSameForGetDCAndBeginPaintAndKeepsItsState) {
    HWND a = child("CWTestOwnDC", 0, 0, 0, 40, 30);
    cwHookPump();
    HDC one = GetDC(a);
    // Any mode other than the default will do, as it would be lost if releasing or painting reset
    // the DC.
    SetROP2(one, R2_NOTXORPEN);
    EXPECT_EQ(ReleaseDC(a, one), 1);
    HDC two = GetDC(a);
    EXPECT_EQ(one, two);
    EXPECT_EQ(GetROP2(two), R2_NOTXORPEN) << "an own DC keeps its state between uses";
    ReleaseDC(a, two);
    InvalidateRect(a, nullptr, FALSE);
    PAINTSTRUCT ps;
    EXPECT_EQ(BeginPaint(a, &ps), one);
    EXPECT_EQ(GetROP2(ps.hdc), R2_NOTXORPEN) << "painting does not reset an own DC";
    EndPaint(a, &ps);
}

TEST_F(WindowTest, FeedbackDrawnThroughGetDCDuringAPaintLeavesThePaintInsideItsRegion) {
    // A paint that first takes inverted feedback (a caret) off through GetDC
    // on its own DC, then fills: the fill stays in the update region.
    HWND a = child("CWTestOwnDC", 0, 0, 0, 40, 30);
    cwHookPump();
    RECT r{10, 5, 20, 15};
    InvalidateRect(a, &r, FALSE);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(a, &ps);
    ASSERT_NE(dc, nullptr);
    HDC feedback = GetDC(a);
    // Both calls give the same DC, so its clipping has to widen to the whole client area for GetDC
    // and return to the update region on ReleaseDC.
    ASSERT_EQ(feedback, dc);
    RECT corner{0, 0, 4, 4};
    // Gray keeps the outcomes apart: white would mean the feedback was clipped away, and black
    // that the later fill left its region.
    FillRect(feedback, &corner, (HBRUSH)GetStockObject(GRAY_BRUSH));
    ReleaseDC(a, feedback);
    RECT all{0, 0, 40, 30};
    FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    EndPaint(a, &ps);
    int w, h;
    std::vector<uint32_t> px = cwHookWindowPixels(a, &w, &h);
    ASSERT_EQ(w, 40);
    EXPECT_NE(px[1 * w + 1], 0xFFFFFFu) << "the feedback reached the whole client";
    EXPECT_NE(px[1 * w + 1], 0x000000u) << "the paint's fill did not";
    EXPECT_EQ(px[7 * w + 12], 0x000000u);
    EXPECT_EQ(px[20 * w + 30], 0xFFFFFFu) << "outside the update region";
}

TEST_F(WindowTest, ResizingKeepsThePixelsAndInvalidatesOnlyTheNewPart) {
    HWND a = child("CWTestPlain", 0, 0, 0, 20, 20);
    cwHookPump();
    HDC dc = GetDC(a);
    SetPixel(dc, 3, 4, RGB(10, 20, 30));
    ReleaseDC(a, dc);
    // Grows the width from 20 to 30, so the strip from x 20 to 30 is the only part without old
    // pixels.
    MoveWindow(a, 0, 0, 30, 20, FALSE);
    int w, h;
    std::vector<uint32_t> px = cwHookWindowPixels(a, &w, &h);
    ASSERT_EQ(w, 30);
    // The row length is now 30, so the index uses the new w. Pixels read as 0xRRGGBB, which makes
    // RGB(10, 20, 30) 0x0A141E.
    EXPECT_EQ(px[4 * w + 3], 0x0A141Eu);
    RECT u;
    ASSERT_TRUE(GetUpdateRect(a, &u, FALSE));
    EXPECT_EQ(u.left, 20);
    EXPECT_EQ(u.right, 30);
}

TEST_F(WindowTest, UpdateWindowPaintsAtOnceOnlyWhenInvalid) {
    HWND a = child("CWTestRecorder", 0, 0, 0, 20, 20);
    cwHookPump();
    recorderLog().clear();
    UpdateWindow(a);
    EXPECT_EQ(countOf(a, WM_PAINT), 0);
    InvalidateRect(a, nullptr, FALSE);
    UpdateWindow(a);
    EXPECT_EQ(countOf(a, WM_PAINT), 1);
    MSG m;
    // The direct paint must also have validated the window, or a second one would still be due
    // here.
    EXPECT_FALSE(PeekMessage(&m, a, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

TEST_F(WindowTest, ScrollWindowMovesPixelsAndInvalidatesWhatItUncovers) {
    HWND a = child("CWTestPlain", 0, 0, 0, 20, 20);
    cwHookPump();
    HDC dc = GetDC(a);
    SetPixel(dc, 5, 5, RGB(0, 0, 0));
    ReleaseDC(a, dc);
    // Moves the image 3 pixels right: the black pixel goes from x 5 to x 8, and x 5 receives the
    // white one from x 2. The uncovered strip from x 0 to 3 becomes the update region.
    ScrollWindow(a, 3, 0, nullptr, nullptr);
    int w, h;
    std::vector<uint32_t> px = cwHookWindowPixels(a, &w, &h);
    EXPECT_EQ(px[5 * w + 8], 0x000000u);
    EXPECT_EQ(px[5 * w + 5], 0xFFFFFFu);
    RECT u;
    ASSERT_TRUE(GetUpdateRect(a, &u, FALSE));
    EXPECT_EQ(u.left, 0);
    EXPECT_EQ(u.right, 3);
}

TEST_F(WindowTest, DrawingAfterTheWindowIsGoneStaysHarmless) {
    HWND a = child("CWTestRecorder", 0, 0, 0, 20, 20);
    HDC dc = GetDC(a);
    DestroyWindow(a);
    RECT r{0, 0, 10, 10};
    FillRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));  // lands in the kept image
    // The DC outlives its window and can still be released once. The second release finds nothing
    // and answers 0.
    EXPECT_EQ(ReleaseDC(a, dc), 1);
    EXPECT_EQ(ReleaseDC(a, dc), 0);
}

}  // namespace

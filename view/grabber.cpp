// The camera tool's picture: taking it from the screen, storing it with its
// page anchor, painting it under the document, and throwing it away.
#include "view/grabber.h"

#include <climits>

#include "core/mained.h"
#include "core/memory.h"
#include "core/misc.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "view/draw.h"
#include "view/status.h"

namespace {

enum { STR_SNAPPING = 30 };

const COLORREF kWhite = RGB(255, 255, 255);

int16_t clamp16(long v) {
    return (int16_t)(v < SHRT_MIN ? SHRT_MIN : v > SHRT_MAX ? SHRT_MAX : v);
}

// The picture's size at a zoom step `steps` away from the one it was taken
// at: whole shifts, as the zoom steps are powers of two.
int scaledLength(int length, int steps) {
    if (steps >= 0)
        return length << steps;
    return length >> -steps;
}

void showSnapping(HWND window) {
    HGLOBAL h = floatalloc(STATUS_TEXT_BYTES);
    if (h) {
        BlockLock<char> text(h);
        if (text) {
            text[0] = 0;
            LoadString(0, STR_SNAPPING, text.get(), STATUS_TEXT_BYTES);
        }
    }
    // no block: writeStatus(0) clears the bar instead
    writeStatus(window, h);
}

// The colour picture reduced to one bit per pixel: white where the source
// pixel is pure white, black elsewhere (the blit's colour-to-monochrome rule
// with white as the source's background colour). 0 when memory runs out.
HBITMAP toMonochrome(HBITMAP colour, int w, int h) {
    HBITMAP mono = CreateBitmap(w, h, 1, 1, nullptr);
    if (!mono)
        return 0;
    HDC src = CreateCompatibleDC(0);
    HDC dst = CreateCompatibleDC(0);
    BOOL ok = FALSE;
    if (src && dst) {
        HGDIOBJ oldSrc = SelectObject(src, colour);
        HGDIOBJ oldDst = SelectObject(dst, mono);
        if (oldSrc && oldDst) {
            SetBkColor(src, kWhite);
            ok = BitBlt(dst, 0, 0, w, h, src, 0, 0, SRCCOPY);
        }
        if (oldSrc)
            SelectObject(src, oldSrc);
        if (oldDst)
            SelectObject(dst, oldDst);
    }
    if (src)
        DeleteDC(src);
    if (dst)
        DeleteDC(dst);
    if (!ok) {
        DeleteObject(mono);
        return 0;
    }
    return mono;
}

}  // namespace

int storeSnapshot(HWND hwndMain, HBITMAP screenPicture, POINT screenCorner) {
    HWND main = mainWindowOf(hwndMain);
    if (!main || !screenPicture)
        return 0;
    BITMAP info = {};
    if (!GetObject(screenPicture, sizeof info, &info) || info.bmWidth <= 0 ||
        info.bmHeight <= 0 || info.bmWidth > SHRT_MAX || info.bmHeight > SHRT_MAX)
        return 0;
    HWND draw = 0;
    {
        MainEDLock ed(main);
        if (!ed)
            return 0;
        draw = ed->hwndDraw;
    }
    HBITMAP mono = toMonochrome(screenPicture, info.bmWidth, info.bmHeight);
    if (!mono)
        return 0;
    // The anchor: the page point at the drawing window's buffer pixel that
    // lies on screenCorner. The drawing window is hidden in camera mode but
    // keeps the place it returns to, and the main window's client corner
    // lies above and left of it by the rulers' size: anchoring at the
    // window's own pixel (0, 0) would shift the tracing by that much.
    POINT at = screenCorner;
    FPOINT anchor = {0, 0};
    if (draw) {
        ScreenToClient(draw, &at);
        POINT origin;
        getDrawOrigin(draw, &origin);
        at.x += origin.x;
        at.y += origin.y;
        convertBufferToGlobal(draw, &at, &anchor, 1);
    }
    const int16_t scale = (int16_t)(draw ? getDrawScale(draw) : 0);
    HBITMAP old = 0;
    {
        MainEDLock ed(main);
        if (!ed) {
            DeleteObject(mono);
            return 0;
        }
        old = ed->hbmSnapshot;
        ed->hbmSnapshot = mono;
        ed->snapX = clamp16(roundFixed(anchor.x));
        ed->snapY = clamp16(roundFixed(anchor.y));
        ed->snapScale = scale;
        ed->snapWidth = (int16_t)info.bmWidth;
        ed->snapHeight = (int16_t)info.bmHeight;
    }
    if (old)
        DeleteObject(old);
    if (draw)
        InvalidateRect(draw, nullptr, FALSE);
    return 1;
}

int copyBkgdImage(HWND hwndMain) {
    HWND main = mainWindowOf(hwndMain);
    if (!main)
        return 0;
    pleaseWait(main);
    // The client area in screen pixels, cut to the screen's right and bottom.
    RECT client;
    GetClientRect(main, &client);
    POINT corner = {0, 0};
    ClientToScreen(main, &corner);
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    int w = client.right - client.left, h = client.bottom - client.top;
    if (w > screenW - corner.x)
        w = screenW - corner.x;
    if (w > screenW)
        w = screenW;
    if (h > screenH - corner.y)
        h = screenH - corner.y;
    if (h > screenH)
        h = screenH;
    int stored = 0;
    if (w > 0 && h > 0) {
        // A true-colour screen: read in one piece, no bands.
        showSnapping(main);
        RECT area = {corner.x, corner.y, corner.x + w, corner.y + h};
        // the main window steps aside: its own pixels would cover the picture
        HBITMAP shot = cwGrabScreenRect(&area, main);
        if (shot) {
            stored = storeSnapshot(main, shot, corner);
            DeleteObject(shot);
        }
    }
    goAhead(main);
    return stored;
}

void cutOutClientArea(HWND hwndMain, int cut) {
    HWND main = mainWindowOf(hwndMain);
    if (!main)
        return;
    if (!cut) {
        SetWindowRgn(main, 0, TRUE);
        return;
    }
    // Window coordinates: the window rectangle's corner is (0, 0).
    RECT window, client;
    GetWindowRect(main, &window);
    GetClientRect(main, &client);
    POINT corner = {0, 0};
    ClientToScreen(main, &corner);
    const int x = corner.x - window.left, y = corner.y - window.top;
    HRGN frame = CreateRectRgn(0, 0, window.right - window.left, window.bottom - window.top);
    HRGN hole = CreateRectRgn(x, y, x + client.right, y + client.bottom);
    if (frame && hole && CombineRgn(frame, frame, hole, RGN_DIFF) != ERROR) {
        SetWindowRgn(main, frame, TRUE);
        frame = 0;
    }
    if (frame)
        DeleteObject(frame);
    if (hole)
        DeleteObject(hole);
}

void grabBackground(HWND hwndDraw) {
    copyBkgdImage(mainWindowOf(hwndDraw));
    if (hwndDraw)
        InvalidateRect(hwndDraw, nullptr, FALSE);
}

void paintBkgd(HWND hwndDraw, HDC hdc) {
    if (!hwndDraw || !hdc)
        return;
    HBITMAP picture = 0;
    int16_t snapX = 0, snapY = 0, snapScale = 0, width = 0, height = 0;
    {
        MainEDLock ed(hwndDraw);
        if (!ed || !ed->hbmSnapshot)
            return;
        picture = ed->hbmSnapshot;
        snapX = ed->snapX;
        snapY = ed->snapY;
        snapScale = ed->snapScale;
        width = ed->snapWidth;
        height = ed->snapHeight;
    }
    if (width <= 0 || height <= 0)
        return;
    FPOINT anchor = {(Fixed)((uint32_t)(int32_t)snapX << 16), (Fixed)((uint32_t)(int32_t)snapY << 16)};
    POINT at;
    convertGlobalToBuffer(hwndDraw, &anchor, &at, 1);
    const int steps = getDrawScale(hwndDraw) - snapScale;
    const int w = scaledLength(width, steps), h = scaledLength(height, steps);
    if (w <= 0 || h <= 0 || at.x + w <= 0 || at.y + h <= 0)
        return;
    HDC mem = CreateCompatibleDC(hdc);
    if (!mem)
        return;
    HGDIOBJ oldBitmap = SelectObject(mem, picture);
    if (oldBitmap) {
        int saved = SaveDC(hdc);
        // Monochrome onto colour: black pixels take the text colour, white
        // ones the background colour; with black and white here the raster
        // operation paints the brush through the black and keeps the canvas
        // under the white.
        SetTextColor(hdc, RGB(0, 0, 0));
        SetBkColor(hdc, kWhite);
        // shrinking keeps a black pixel of any group it merges
        SetStretchBltMode(hdc, BLACKONWHITE);
        SelectObject(hdc, GetStockObject(GRAY_BRUSH));
        StretchBlt(hdc, at.x, at.y, w, h, mem, 0, 0, width, height, ROP_PSDPXAX);
        RestoreDC(hdc, saved);
        SelectObject(mem, oldBitmap);
    }
    DeleteDC(mem);
}

int clearSnapshot(HWND anyWindow) {
    HBITMAP old = 0;
    HWND draw = 0;
    {
        MainEDLock ed(anyWindow);
        if (!ed)
            return 0;
        old = ed->hbmSnapshot;
        ed->hbmSnapshot = 0;
        draw = ed->hwndDraw;
    }
    if (!old)
        return 0;
    DeleteObject(old);
    if (draw)
        InvalidateRect(draw, nullptr, FALSE);
    return 1;
}

// The colour swatch control of the Palette dialog: controls 104 to 119 show
// the working palette's colours 0 to 15, the splats above 119 the selected one.
#include "colour/splat.h"

#include "colour/palette.h"
#include "colour/paldlg.h"
#include "core/mained.h"
#include "platform/gdi.h"
#include "platform/user.h"

namespace {

void paintSplat(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    const int id = (int)GetWindowLong(hwnd, GWL_ID);
    RECT r;
    GetClientRect(hwnd, &r);
    int chosen = 0;
    PALETTEENTRY pe{};
    bool known = false;
    {
        MainEDLock ed(hwnd);
        if (ed && ed->hDlgPalette) {
            chosen = ed->dlgColorIndex;
            int c = id >= IDC_PAL_SWATCH_FIRST && id <= IDC_PAL_SWATCH_LAST ? id - IDC_PAL_SWATCH_FIRST
                                                                            : chosen;
            known = c >= 0 && c < CW_PALETTE_COLORS &&
                    GetPaletteEntries(ed->hDlgPalette, (UINT)c, 1, &pe) == 1;
        }
    }
    if (known) {
        HBRUSH colour = CreateSolidBrush(RGB(pe.peRed, pe.peGreen, pe.peBlue));
        HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH);
        if (id == IDC_PAL_SWATCH_FIRST + chosen) {
            // The selected swatch: black, white inset 2, the colour inset 3.
            FillRect(dc, &r, black);
            RECT white = {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
            FillRect(dc, &white, (HBRUSH)GetStockObject(WHITE_BRUSH));
            RECT inner = {r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
            FillRect(dc, &inner, colour);
        } else if (id > IDC_PAL_SWATCH_LAST) {
            // Both halves show the working colour: the left as its RGB, the
            // right as the working palette's entry gives it.
            RECT left = {r.left + 1, r.top + 1, (r.left + r.right) / 2, r.bottom - 1};
            FillRect(dc, &left, colour);
            HBRUSH entry = CreateSolidBrush(RGB(pe.peRed, pe.peGreen, pe.peBlue));
            RECT right = {(r.left + r.right) / 2, r.top + 1, r.right - 1, r.bottom - 1};
            FillRect(dc, &right, entry);
            DeleteObject(entry);
            FrameRect(dc, &r, black);
        } else {
            FillRect(dc, &r, colour);
            FrameRect(dc, &r, black);
        }
        DeleteObject(colour);
    }
    EndPaint(hwnd, &ps);
}

}  // namespace

LRESULT CWsplatProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT:
        paintSplat(hwnd);
        return 0;
    case WM_LBUTTONDOWN: {
        int id = (int)GetWindowLong(hwnd, GWL_ID);
        if (id >= IDC_PAL_SWATCH_FIRST && id <= IDC_PAL_SWATCH_LAST)
            selectDialogColor(GetParent(hwnd), id - IDC_PAL_SWATCH_FIRST);
        return 0;
    }
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

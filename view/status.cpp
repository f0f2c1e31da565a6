/*
 * Builds the status bar's text and paints it as one row of fields. A producer such as statusDxDy
 * gets a block from beginStatusText, appends its fields and passes the block to writeStatus, which
 * stores it in the StatusData kept in window word 0 and forces a repaint. paintStatus then splits
 * the text at the newlines and draws the pieces side by side. From the call to writeStatus on, the
 * block belongs to the bar, so a producer must have let go of its lock and must not use the handle
 * again.
 */
#include "view/status.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/mained.h"
#include "core/memory.h"
#include "core/misc.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "type/charrec.h"
#include "view/draw.h"
#include "view/rulr.h"

namespace {

// These ids go to LoadString and must match the program's string table. STR_BOLD, STR_ITALIC and
// STR_SNAPSHOT are used as plain text; the others are snprintf formats, so their placeholders must
// fit the arguments passed here: an int for STR_SIZE, strings for the rest.
enum {
    STR_START = 145,
    STR_END = 146,
    STR_CENTER = 147,
    STR_POINT1 = 148,
    STR_ANGLE = 149,
    STR_DX = 150,
    STR_DY = 151,
    STR_FONT = 152,
    STR_SIZE = 153,
    STR_KERNING = 154,
    STR_POINT2 = 155,
    STR_BOLD = 156,
    STR_ITALIC = 157,
    STR_SNAPSHOT = 179
};

enum { STATUS_HELP_CONTEXT = 801 };
// The system menu's close command.
enum { SC_CLOSE_COMMAND = 0xF060 };

const COLORREF kStatusGrey = RGB(196, 196, 196);

void loadStatusString(int id, char *out, int size) {
    // Emptied first, so a string that cannot be loaded leaves an empty format instead of whatever
    // the caller's uninitialized buffer held.
    out[0] = 0;
    LoadString(0, (UINT)id, out, size);
}

// Gives 0 for a null or destroyed window, which callers treat the same as a bar without data.
HGLOBAL statusBlock(HWND hwnd) { return hwnd && IsWindow(hwnd) ? (HGLOBAL)GetWindowWord(hwnd, 0) : 0; }

// Appends "\n" and a field to the text of room bytes already in out.
void appendField(char *out, int room, const char *field) {
    size_t used = strlen(out);
    // room is the size of the whole buffer, not what is left of it. With room 120 and 119
    // characters in use just the terminator fits, so the field is dropped.
    if (used + 1 >= (size_t)room)
        return;
    // The separator is left out before the first field, so the text never starts with an empty
    // one. A field that is too long is cut, and snprintf still ends the string.
    snprintf(out + used, (size_t)room - used, "%s%s", used ? "\n" : "", field);
}

// Whether two text blocks hold the same zero-ended text (a block without a
// zero byte counts as different).
bool sameText(HGLOBAL a, HGLOBAL b) {
    // A block can be larger than was asked for, so the sizes limit the scan but do not decide
    // equality.
    const DWORD na = GlobalSize(a), nb = GlobalSize(b);
    BlockLock<char> ta(a), tb(b);
    if (!ta || !tb)
        return false;
    const DWORD n = na < nb ? na : nb;
    for (DWORD i = 0; i < n; ++i) {
        // Comparing before testing for zero means that a zero found in ta is also in tb. Bytes
        // behind the terminator are not looked at.
        if (ta[i] != tb[i])
            return false;
        if (!ta[i])
            return true;
    }
    return false;
}

// A block of bytes holding the magnification field, filled by the producer
// and handed to writeStatus; 0 when it cannot be had.
HGLOBAL beginStatusText(HWND hwndDraw, int bytes) {
    // appendField finds the end of the text with strlen, so the new block has to read as an empty
    // string from the start; this counts on floatalloc returning zeroed memory.
    HGLOBAL h = floatalloc((DWORD)bytes);
    if (!h)
        return 0;
    BlockLock<char> text(h);
    if (!text) {
        floatfree(h);
        return 0;
    }
    char line[64];
    // Without a magnification text the block stays empty, and the producer's next field becomes
    // the first one.
    if (getMagnificationStatus(hwndDraw, 0, line, sizeof line) > 0)
        appendField(text.get(), bytes, line);
    return h;
}

// A field with two coordinates measured from the rulers' zero point.
void appendPointField(HWND hwndDraw, char *out, int room, int id, FPOINT p) {
    FPOINT zero;
    // The result can be ignored: without MainED the zero point comes back as (0, 0) and page
    // coordinates are shown as they are. With a zero point of 100, a p.x of 172 is formatted as a
    // length of 72 points.
    getStatusZeroPoint(hwndDraw, &zero);
    char x[CW_NUMBER_TEXT], y[CW_NUMBER_TEXT], format[64], field[96];
    formatStatusLength(hwndDraw, p.x - zero.x, x, sizeof x);
    formatStatusLength(hwndDraw, p.y - zero.y, y, sizeof y);
    loadStatusString(id, format, sizeof format);
    snprintf(field, sizeof field, format, x, y);
    appendField(out, room, field);
}

void appendLengthField(HWND hwndDraw, char *out, int room, int id, Fixed length) {
    char number[CW_NUMBER_TEXT], format[64], field[96];
    formatStatusLength(hwndDraw, length, number, sizeof number);
    loadStatusString(id, format, sizeof format);
    snprintf(field, sizeof field, format, number);
    appendField(out, room, field);
}

// Magnification and two point fields: the start/end and the two-corner
// producers differ only in their words.
void statusPointPair(HWND hwndDraw, int id1, FPOINT p1, int id2, FPOINT p2) {
    // When no block can be had, writeStatus is still called with 0 so that the bar lets go of its
    // old text. The inner scope ends the lock before the block is handed over, since writeStatus
    // may free it.
    HGLOBAL h = beginStatusText(hwndDraw, STATUS_TEXT_BYTES);
    if (h) {
        BlockLock<char> text(h);
        appendPointField(hwndDraw, text.get(), STATUS_TEXT_BYTES, id1, p1);
        appendPointField(hwndDraw, text.get(), STATUS_TEXT_BYTES, id2, p2);
    }
    writeStatus(hwndDraw, h);
}

void paintStatus(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HGLOBAL hText = 0;
    HFONT font = 0;
    {
        // The handles are copied out under a short lock, so StatusData is not held while drawing.
        BlockLock<StatusData> data(statusBlock(hwnd));
        if (data) {
            hText = data->hText;
            font = data->hFont;
        }
    }
    BlockLock<char> text(hText);
    if (dc && text) {
        HGDIOBJ oldFont = font ? SelectObject(dc, font) : 0;
        // Text background and filler brush share one solid colour. A brush made from the raw grey
        // could be dithered on a display with few colours and would then differ from the
        // background behind the text.
        COLORREF grey = GetNearestColor(dc, kStatusGrey);
        // Opaque text paints over what stood there before, which is needed because writeStatus
        // invalidates without erasing.
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, grey);
        SetTextColor(dc, RGB(0, 0, 0));
        // Must hold at least STATUS_FIELD_GAP blanks, as that count is passed to TextOut without
        // looking at the string's length.
        static const char gap[] = "     ";
        int x = 4;
        const char *field = text.get();
        for (;;) {
            // A field ends at the next newline or at the end of the text. For "ab\ncd" the first
            // pass draws 2 characters at x = 4, then the gap, and the second pass draws "cd" after
            // it.
            const char *end = strchr(field, '\n');
            int length = end ? (int)(end - field) : (int)strlen(field);
            TextOut(dc, x, 1, field, length);
            x += LOWORD(GetTextExtent(dc, field, length));
            if (!end)
                break;
            TextOut(dc, x, 1, gap, STATUS_FIELD_GAP);
            x += LOWORD(GetTextExtent(dc, gap, STATUS_FIELD_GAP));
            field = end + 1;
        }
        RECT client, rest;
        GetClientRect(hwnd, &client);
        // The filler covers the row to the right of the last field, where a longer old text may
        // still stand. Fields that reach the right edge leave nothing to fill.
        if (x < client.right) {
            SetRect(&rest, x, client.top, client.right, client.bottom);
            HBRUSH brush = CreateSolidBrush(grey);
            FillRect(dc, &rest, brush);
            DeleteObject(brush);
        }
        if (oldFont)
            SelectObject(dc, oldFont);
    }
    text.unlock();
    EndPaint(hwnd, &ps);
}

// The font follows the bar's height, fixed at the first size the bar gets.
void makeStatusFont(HWND hwnd, int clientHeight) {
    BlockLock<StatusData> data(statusBlock(hwnd));
    if (!data || data->hFont)
        return;
    // A positive height asks for that cell height, so a bar 20 pixels high gets a 16-pixel font.
    data->hFont = CreateFont(clientHeight - 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 34, "Helv");
}

}  // namespace

LRESULT StatusWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: {
        // Answering -1 to WM_CREATE makes the window's creation fail, so a bar without its block
        // never comes into being.
        HGLOBAL h = floatalloc(sizeof(StatusData));
        if (!h)
            return -1;
        {
            BlockLock<StatusData> data(h);
            if (data) {
                data->hwndMain = GetParent(hwnd);
                data->hwndSelf = hwnd;
            }
        }
        SetWindowWord(hwnd, 0, h);
        return 0;
    }
    case WM_SIZE:
        makeStatusFont(hwnd, (int16_t)HIWORD((uintptr_t)lParam));
        return 0;
    case WM_PAINT:
        paintStatus(hwnd);
        return 0;
    case WM_LBUTTONDOWN:
        if (endHelpMode(hwnd))
            showHelpContext(hwnd, STATUS_HELP_CONTEXT);
        return 0;
    case WM_SETCURSOR:
        if (showHelpCursor(hwnd))
            return TRUE;
        break;
    case WM_SYSCOMMAND:
        // The system uses the low four bits of wParam itself, so they are masked off before
        // comparing.
        if ((wParam & 0xFFF0) == SC_CLOSE_COMMAND) {
            // Closing just hides the bar. Its block, text and font stay, and writeStatus goes on
            // updating the text.
            ShowWindow(hwnd, SW_HIDE);
            return 0;
        }
        break;
    case WM_DESTROY: {
        HGLOBAL h = statusBlock(hwnd);
        {
            BlockLock<StatusData> data(h);
            if (data) {
                if (data->hText)
                    floatfree(data->hText);
                if (data->hFont)
                    DeleteObject(data->hFont);
                data->hText = 0;
                data->hFont = 0;
            }
        }
        floatfree(h);
        // With the word cleared, statusBlock answers 0 for this window, and a late writeStatus
        // frees its text instead of reaching into the freed block.
        SetWindowWord(hwnd, 0, 0);
        return 0;
    }
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void writeStatus(HWND hwndAnyChild, HGLOBAL hText) {
    HWND status = 0;
    {
        // The handle is copied out and MainED released before UpdateWindow runs the bar's paint
        // code.
        MainEDLock ed(hwndAnyChild);
        if (ed)
            status = ed->hwndStatus;
    }
    HGLOBAL h = statusBlock(status);
    if (!h) {
        // Nobody to own it: the producer has already let go of the block.
        if (hText)
            floatfree(hText);
        return;
    }
    // A paint still pending belongs to the old text; finish it before that
    // text goes.
    UpdateWindow(status);
    {
        BlockLock<StatusData> data(h);
        if (!data) {
            if (hText)
                floatfree(hText);
            return;
        }
        if (data->hText && hText && data->hText != hText && sameText(data->hText, hText)) {
            // The bar shows this text already: an edit that keeps the
            // attributes at the caret repaints nothing here.
            floatfree(hText);
            return;
        }
        // The stored handle may be passed in again; it must then stay allocated, because the next
        // line keeps it.
        if (data->hText && data->hText != hText)
            floatfree(data->hText);
        data->hText = hText;
    }
    // No erase is requested: paintStatus covers the row itself, and erasing first would make it
    // flicker.
    InvalidateRect(status, 0, FALSE);
    UpdateWindow(status);
}

int getStatusZeroPoint(HWND hwndDraw, FPOINT *zero) {
    // Set before MainED is tried, so a caller that ignores the answer still has a usable point.
    zero->x = zero->y = 0;
    HWND rulerH = 0, rulerV = 0;
    {
        MainEDLock ed(hwndDraw);
        if (!ed)
            return 0;
        zero->x = ed->pageRect[0];
        zero->y = ed->pageRect[1];
        rulerH = ed->hwndRulerH;
        rulerV = ed->hwndRulerV;
    }
    // The rulers' zero point: the page corner moved by their offsets.
    zero->x += getRulrOffset(rulerH);
    zero->y += getRulrOffset(rulerV);
    return 1;
}

int getStatusUnits(HWND hwndDraw) {
    MainEDLock ed(hwndDraw);
    // A unit outside 1..4 (a damaged settings file) would divide by zero.
    if (!ed || ed->rulerUnits < UNITS_INCHES || ed->rulerUnits > UNITS_CENTIMETERS)
        return UNITS_INCHES;
    return ed->rulerUnits;
}

void formatStatusLength(HWND hwndDraw, Fixed points, char *out, int size) {
    // points is a copy, so converting it in place leaves the caller's value alone.
    convertRulerUnits(&points, getStatusUnits(hwndDraw), 1);
    fixedToString(points, out, 2, (size_t)size);
}

void statusMagnify(HWND hwndDraw) { writeStatus(hwndDraw, beginStatusText(hwndDraw, STATUS_TEXT_BYTES)); }

void statusStartEnd(HWND hwndDraw, FPOINT start, FPOINT end) {
    statusPointPair(hwndDraw, STR_START, start, STR_END, end);
}

void statusTwoPoints(HWND hwndDraw, FPOINT p1, FPOINT p2) {
    statusPointPair(hwndDraw, STR_POINT1, p1, STR_POINT2, p2);
}

void statusDxDy(HWND hwndDraw, FPOINT from, FPOINT to) {
    HGLOBAL h = beginStatusText(hwndDraw, STATUS_TEXT_BYTES);
    if (h) {
        BlockLock<char> text(h);
        // The sign gives the direction: from (10, 50) to (30, 20) shows 20 and -30 points in the
        // current unit. Page y grows downward, so a negative dy is a move up.
        appendLengthField(hwndDraw, text.get(), STATUS_TEXT_BYTES, STR_DX, to.x - from.x);
        appendLengthField(hwndDraw, text.get(), STATUS_TEXT_BYTES, STR_DY, to.y - from.y);
    }
    writeStatus(hwndDraw, h);
}

void statusChar(HWND hwndDraw, const cwChar *character) {
    // Without a character the bar keeps its present text, unlike the allocation failure below,
    // which passes 0 on.
    if (!character)
        return;
    HGLOBAL h = beginStatusText(hwndDraw, STATUS_CHAR_TEXT_BYTES);
    if (h) {
        BlockLock<char> text(h);
        char format[64], field[96], face[sizeof character->faceName + 1];
        // The record's face may fill its 32 bytes without a terminator.
        memcpy(face, character->faceName, sizeof character->faceName);
        face[sizeof character->faceName] = 0;
        loadStatusString(STR_FONT, format, sizeof format);
        snprintf(field, sizeof field, format, face);
        // Just the weight 700 gets the word; a weight of 800 shows none.
        if (character->weight == 700) {
            loadStatusString(STR_BOLD, format, sizeof format);
            // strncat's limit does not count the terminator it adds, hence the extra 1 taken off.
            strncat(field, format, sizeof field - strlen(field) - 1);
        }
        if (character->italic) {
            loadStatusString(STR_ITALIC, format, sizeof format);
            strncat(field, format, sizeof field - strlen(field) - 1);
        }
        appendField(text.get(), STATUS_CHAR_TEXT_BYTES, field);

        loadStatusString(STR_SIZE, format, sizeof format);
        snprintf(field, sizeof field, format, (int)character->size);
        appendField(text.get(), STATUS_CHAR_TEXT_BYTES, field);

        // Kerning in em: points of kern per point of size.
        Fixed em = character->size > 0
                       ? fixdiv(character->kern, (Fixed)((uint32_t)character->size << 16))
                       : 0;
        char number[CW_NUMBER_TEXT];
        fixedToString(em, number, 3);
        loadStatusString(STR_KERNING, format, sizeof format);
        snprintf(field, sizeof field, format, number);
        appendField(text.get(), STATUS_CHAR_TEXT_BYTES, field);
    }
    writeStatus(hwndDraw, h);
}

void statusRotation(HWND hwndDraw, FPOINT center, double angle, int withAngle) {
    HGLOBAL h = beginStatusText(hwndDraw, STATUS_TEXT_BYTES);
    if (h) {
        BlockLock<char> text(h);
        appendPointField(hwndDraw, text.get(), STATUS_TEXT_BYTES, STR_CENTER, center);
        if (withAngle) {
            // Page y grows downward, so a positive turn is clockwise on screen.
            double degrees = std::isfinite(angle) ? -angle * 180.0 * (1.0 / M_PI) : 0.0;
            // A turn of 3/2 pi comes in here as -270 and leaves the second loop as 90. Exactly 180
            // and -180 stay as they are.
            while (degrees > 180.0)
                degrees -= 360.0;
            while (degrees < -180.0)
                degrees += 360.0;
            char number[CW_NUMBER_TEXT], format[64], field[96];
            fixedToString(doubleToFixed(degrees), number, 2);
            loadStatusString(STR_ANGLE, format, sizeof format);
            snprintf(field, sizeof field, format, number);
            appendField(text.get(), STATUS_TEXT_BYTES, field);
        }
    }
    writeStatus(hwndDraw, h);
}

void statusWaitSnapshot(HWND hwndDraw) {
    // Does not go through beginStatusText, so no magnification field precedes the message.
    HGLOBAL h = floatalloc(STATUS_TEXT_BYTES);
    if (h) {
        BlockLock<char> text(h);
        if (text)
            loadStatusString(STR_SNAPSHOT, text.get(), STATUS_TEXT_BYTES);
    }
    writeStatus(hwndDraw, h);
}

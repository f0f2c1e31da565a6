// The clipboard on the toolkit's clipboard: CF_TEXT in and out as moveable
// blocks of 8-bit text.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>

#include <cstring>
#include <string>

#include "platform/kernel.h"
#include "platform/user.h"
#include "platform/window_internal.h"

namespace {

struct ClipboardState {
    bool open = false;
    HWND opener = 0;
    HGLOBAL fetched = 0;  // the last GetClipboardData block, ours until close or empty
    HGLOBAL held = 0;     // the last SetClipboardData block, ours until emptied
};

ClipboardState &cb() {
    static ClipboardState *s = new ClipboardState;
    return *s;
}

void dropFetched() {
    if (cb().fetched)
        GlobalFree(cb().fetched);
    cb().fetched = 0;
}

void dropHeld() {
    if (cb().held)
        GlobalFree(cb().held);
    cb().held = 0;
}

QClipboard *systemClipboard() {
    return QGuiApplication::instance() ? QGuiApplication::clipboard() : nullptr;
}

// "\r\n" (and a lone "\r") become "\n" on the way out, the way the desktop's
// other programs keep their text.
QString toDesktopLines(const char *text, size_t len) {
    std::string s;
    s.reserve(len);
    for (size_t i = 0; i < len; ++i) {
        if (text[i] == '\r') {
            s.push_back('\n');
            if (i + 1 < len && text[i + 1] == '\n')
                ++i;
        } else {
            s.push_back(text[i]);
        }
    }
    return cwDecodeText(s.data(), (int)s.size());
}

// The desktop's text as 8-bit text with "\r\n" line ends, written straight
// into a new block: a paste of many megabytes costs the block and nothing
// more (no wide copy of the whole text, no intermediate strings). A character
// with no 8-bit code becomes '?'.
HGLOBAL textBlock(const QString &text) {
    const QChar *p = text.constData();
    const qsizetype n = text.size();
    auto byteAt = [&](qsizetype &i) -> char {
        uint u = p[i].unicode();
        ++i;
        if (QChar::isHighSurrogate(u) && i < n && p[i].isLowSurrogate())
            u = QChar::surrogateToUcs4((char16_t)u, p[i++].unicode());
        else if (QChar::isSurrogate(u))
            u = 0xFFFD;
        int c = cwCharCode(u);
        return c >= 0 ? (char)c : '?';
    };
    // A first pass for the length, a second to write.
    size_t length = 0;
    char prev = 0;
    for (qsizetype i = 0; i < n;) {
        char c = byteAt(i);
        length += c == '\n' && prev != '\r' ? 2 : 1;
        prev = c;
    }
    if (length + 1 > 0xFFFFFFFFu)
        return 0;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (DWORD)length + 1);
    if (!h)
        return 0;
    char *out = static_cast<char *>(GlobalLock(h));
    if (!out) {
        GlobalFree(h);
        return 0;
    }
    size_t at = 0;
    prev = 0;
    for (qsizetype i = 0; i < n && at < length;) {
        char c = byteAt(i);
        if (c == '\n' && prev != '\r')
            out[at++] = '\r';
        out[at++] = c;
        prev = c;
    }
    out[at] = 0;
    GlobalUnlock(h);
    return h;
}

}  // namespace

BOOL OpenClipboard(HWND hwnd) {
    if (cb().open)
        return FALSE;
    if (hwnd && !IsWindow(hwnd))
        return FALSE;
    cb().open = true;
    cb().opener = hwnd;
    return TRUE;
}

BOOL CloseClipboard(void) {
    if (!cb().open)
        return FALSE;
    dropFetched();
    cb().open = false;
    cb().opener = 0;
    return TRUE;
}

BOOL EmptyClipboard(void) {
    if (!cb().open)
        return FALSE;
    dropFetched();
    dropHeld();
    return cwGuard(FALSE, [&]() -> BOOL {
        QClipboard *c = systemClipboard();
        if (!c)
            return FALSE;
        c->clear();
        return TRUE;
    });
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    if (!data)
        return 0;
    if (!cb().open || format != CF_TEXT) {
        GlobalFree(data);
        return 0;
    }
    DWORD size = GlobalSize(data);
    const char *text = static_cast<const char *>(GlobalLock(data));
    if (!text) {
        GlobalFree(data);
        return 0;
    }
    // The text ends at its zero byte, or at the end of a block that has none.
    size_t len = 0;
    while (len < size && text[len])
        ++len;
    BOOL ok = cwGuard(FALSE, [&]() -> BOOL {
        QClipboard *c = systemClipboard();
        if (!c)
            return FALSE;
        c->setText(toDesktopLines(text, len));
        return TRUE;
    });
    GlobalUnlock(data);
    if (!ok) {
        GlobalFree(data);
        return 0;
    }
    // Requests are answered afresh from the toolkit's copy; the block is only
    // kept so that the handle stays valid for the caller, as it would be.
    dropHeld();
    cb().held = data;
    return data;
}

HANDLE GetClipboardData(UINT format) {
    if (!cb().open || format != CF_TEXT)
        return 0;
    dropFetched();
    return cwGuard((HGLOBAL)0, [&]() -> HGLOBAL {
        QClipboard *c = systemClipboard();
        if (!c)
            return 0;
        const QMimeData *mime = c->mimeData();
        if (!mime || !mime->hasText())
            return 0;
        HGLOBAL h = textBlock(c->text());
        if (!h)
            return 0;
        cb().fetched = h;
        return h;
    });
}

BOOL IsClipboardFormatAvailable(UINT format) {
    if (format != CF_TEXT)
        return FALSE;
    return cwGuard(FALSE, [&]() -> BOOL {
        QClipboard *c = systemClipboard();
        const QMimeData *mime = c ? c->mimeData() : nullptr;
        return mime && mime->hasText() ? TRUE : FALSE;
    });
}

// The clipboard on the toolkit's clipboard: CF_TEXT in and out as moveable
// blocks of 8-bit text, the metafile picture, and the program's PostScript.
#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QString>

#include <cstring>
#include <map>
#include <string>

#include "platform/gdi.h"
#include "platform/internal.h"
#include "platform/kernel.h"
#include "platform/metafile.h"
#include "platform/user.h"
#include "platform/window_internal.h"

namespace {

const char kPictureMime[] = "application/x-curvewise-metafilepict";
const char kPostScriptMime[] = "application/x-korvo-vx3";

struct ClipboardState {
    bool open = false;
    HWND opener = 0;
    HGLOBAL fetched = 0;  // the last GetClipboardData block, ours until close or empty
    HMETAFILE fetchedMF = 0;
    std::map<UINT, HGLOBAL> held;  // the blocks set since the last empty, by format
    std::map<QString, QByteArray> offered;  // what the desktop is offered
    QString text;
    bool hasText = false;
};

ClipboardState &cb() {
    static ClipboardState *s = new ClipboardState;
    return *s;
}

QClipboard *systemClipboard() {
    return QGuiApplication::instance() ? QGuiApplication::clipboard() : nullptr;
}

// Frees a block of format, and the metafile a picture block carries.
void freeBlock(UINT format, HGLOBAL h) {
    if (format == CF_METAFILEPICT && GlobalSize(h) >= sizeof(METAFILEPICT)) {
        if (auto *pict = static_cast<METAFILEPICT *>(GlobalLock(h))) {
            if (pict->hMF)
                DeleteMetaFile(pict->hMF);
            GlobalUnlock(h);
        }
    }
    GlobalFree(h);
}

void dropFetched() {
    if (cb().fetched)
        GlobalFree(cb().fetched);
    if (cb().fetchedMF)
        DeleteMetaFile(cb().fetchedMF);
    cb().fetched = 0;
    cb().fetchedMF = 0;
}

void dropHeld() {
    for (auto &h : cb().held)
        freeBlock(h.first, h.second);
    cb().held.clear();
    cb().offered.clear();
    cb().hasText = false;
}

UINT postScriptFormat() { return RegisterClipboardFormat("KORVO VX3"); }

void put16(QByteArray &b, unsigned v) {
    b.append((char)(v & 0xFF));
    b.append((char)((v >> 8) & 0xFF));
}

// The window extent the picture sets (its size in its own units), 0 when none.
struct ExtentScan {
    int w = 0, h = 0;
};
int scanExtent(HDC, HANDLETABLE *, METARECORD *record, int, LPARAM data) {
    DWORD size = 0;
    const BYTE *b = cwMetaRecordBytes(record, &size);
    if (record->rdFunction == META_SETWINDOWEXT && size >= 10) {
        auto *scan = reinterpret_cast<ExtentScan *>(data);
        scan->h = (int16_t)(b[6] | b[7] << 8);
        scan->w = (int16_t)(b[8] | b[9] << 8);
    }
    return 1;
}

// What the desktop's other programs get for a picture: a placeable WMF in
// the picture's own units (read as thousandths of an inch) and a PNG at 96
// pixels an inch on white.
void offerPicture(const METAFILEPICT &pict) {
    DWORD size = 0;
    const BYTE *bytes = cwMetaFileData(pict.hMF, &size);
    if (!bytes)
        return;
    QByteArray raw;
    for (LONG v : {pict.mm, pict.xExt, pict.yExt})
        for (int i = 0; i < 4; ++i)
            raw.append((char)((uint32_t)v >> (8 * i)));
    raw.append(reinterpret_cast<const char *>(bytes), (int)size);
    cb().offered[kPictureMime] = raw;

    ExtentScan ext;
    EnumMetaFile(0, pict.hMF, scanExtent, (LPARAM)&ext);
    if (ext.w <= 0 || ext.h <= 0)
        return;
    QByteArray wmf;
    unsigned words[10] = {CW_PLACEABLE_KEY & 0xFFFF, CW_PLACEABLE_KEY >> 16, 0, 0, 0,
                          (unsigned)ext.w, (unsigned)ext.h, 1000, 0, 0};
    unsigned sum = 0;
    for (unsigned w : words) {
        put16(wmf, w);
        sum ^= w;
    }
    put16(wmf, sum);
    wmf.append(reinterpret_cast<const char *>(bytes), (int)size);
    cb().offered["image/x-wmf"] = wmf;
    cb().offered["image/wmf"] = wmf;

    const int pw = (int)((int64_t)ext.w * 96 / 1000), ph = (int)((int64_t)ext.h * 96 / 1000);
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bm = dc && pw > 0 && ph > 0 ? CreateBitmap(pw, ph, 1, 32, nullptr) : nullptr;
    if (bm) {
        HGDIOBJ old = SelectObject(dc, bm);
        PatBlt(dc, 0, 0, pw, ph, WHITENESS);
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExt(dc, ext.w, ext.h);
        SetViewportExt(dc, pw, ph);
        PlayMetaFile(dc, pict.hMF);
        SelectObject(dc, old);
        if (QImage *img = cwBitmapImage(bm)) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            if (img->save(&buffer, "PNG"))
                cb().offered["image/png"] = png;
        }
        DeleteObject(bm);
    }
    if (dc)
        DeleteDC(dc);
}

// Hands everything set since the last empty to the desktop in one piece.
BOOL publish() {
    QClipboard *c = systemClipboard();
    if (!c)
        return FALSE;
    auto *mime = new QMimeData;
    if (cb().hasText)
        mime->setText(cb().text);
    for (auto &o : cb().offered)
        mime->setData(o.first, o.second);
    c->setMimeData(mime);
    return TRUE;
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
    const bool known = format == CF_TEXT || format == CF_METAFILEPICT || format == postScriptFormat();
    if (!cb().open || !known) {
        freeBlock(format, data);
        return 0;
    }
    DWORD size = GlobalSize(data);
    const char *p = static_cast<const char *>(GlobalLock(data));
    if (!p) {
        freeBlock(format, data);
        return 0;
    }
    BOOL ok = cwGuard(FALSE, [&]() -> BOOL {
        if (format == CF_METAFILEPICT) {
            if (size < sizeof(METAFILEPICT))
                return FALSE;
            METAFILEPICT pict;
            memcpy(&pict, p, sizeof pict);
            if (!pict.hMF)
                return FALSE;
            offerPicture(pict);
        } else {
            // Text ends at its zero byte, or at the end of a block that has none.
            size_t len = 0;
            while (len < size && p[len])
                ++len;
            if (format == CF_TEXT) {
                cb().text = toDesktopLines(p, len);
                cb().hasText = true;
            } else {
                QByteArray ps(p, (int)len);
                cb().offered[kPostScriptMime] = ps;
                cb().offered["application/postscript"] = ps;
            }
        }
        return publish();
    });
    GlobalUnlock(data);
    if (!ok) {
        freeBlock(format, data);
        return 0;
    }
    // Requests are answered afresh from the toolkit's copy; the block is kept
    // so that the handle stays valid for the caller, as it would be.
    auto it = cb().held.find(format);
    if (it != cb().held.end())
        freeBlock(format, it->second);
    cb().held[format] = data;
    return data;
}

namespace {

HGLOBAL blockOf(const void *bytes, size_t n, bool terminate) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (DWORD)(n + (terminate ? 1 : 0)));
    if (!h)
        return 0;
    char *p = static_cast<char *>(GlobalLock(h));
    if (!p) {
        GlobalFree(h);
        return 0;
    }
    memcpy(p, bytes, n);
    if (terminate)
        p[n] = 0;
    GlobalUnlock(h);
    return h;
}

HGLOBAL fetchPicture(const QMimeData *mime) {
    METAFILEPICT pict = {MM_ANISOTROPIC, 0, 0, nullptr};
    if (mime->hasFormat(kPictureMime)) {
        QByteArray raw = mime->data(kPictureMime);
        if (raw.size() < 12)
            return 0;
        auto at = [&raw](int i) {
            const auto *b = reinterpret_cast<const unsigned char *>(raw.constData()) + i;
            return (LONG)((uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 |
                          (uint32_t)b[3] << 24);
        };
        pict.mm = at(0);
        pict.xExt = at(4);
        pict.yExt = at(8);
        pict.hMF = cwMetaFileFromBytes(raw.constData() + 12, (DWORD)(raw.size() - 12));
    } else {
        for (const char *type : {"image/x-wmf", "image/wmf"})
            if (mime->hasFormat(type)) {
                QByteArray wmf = mime->data(type);
                pict.hMF = cwMetaFileFromBytes(wmf.constData(), (DWORD)wmf.size());
                break;
            }
    }
    if (!pict.hMF)
        return 0;
    HGLOBAL h = blockOf(&pict, sizeof pict, false);
    if (!h) {
        DeleteMetaFile(pict.hMF);
        return 0;
    }
    cb().fetchedMF = pict.hMF;
    return h;
}

}  // namespace

HANDLE GetClipboardData(UINT format) {
    if (!cb().open)
        return 0;
    dropFetched();
    return cwGuard((HGLOBAL)0, [&]() -> HGLOBAL {
        QClipboard *c = systemClipboard();
        const QMimeData *mime = c ? c->mimeData() : nullptr;
        if (!mime)
            return 0;
        HGLOBAL h = 0;
        if (format == CF_TEXT) {
            if (!mime->hasText())
                return 0;
            h = textBlock(c->text());
        } else if (format == CF_METAFILEPICT) {
            h = fetchPicture(mime);
        } else if (format == postScriptFormat() && mime->hasFormat(kPostScriptMime)) {
            QByteArray ps = mime->data(kPostScriptMime);
            h = blockOf(ps.constData(), (size_t)ps.size(), true);
        }
        cb().fetched = h;
        return h;
    });
}

BOOL IsClipboardFormatAvailable(UINT format) {
    return cwGuard(FALSE, [&]() -> BOOL {
        QClipboard *c = systemClipboard();
        const QMimeData *mime = c ? c->mimeData() : nullptr;
        if (!mime)
            return FALSE;
        if (format == CF_TEXT)
            return mime->hasText() ? TRUE : FALSE;
        if (format == CF_METAFILEPICT)
            return mime->hasFormat(kPictureMime) || mime->hasFormat("image/x-wmf") ||
                           mime->hasFormat("image/wmf")
                       ? TRUE
                       : FALSE;
        if (format == postScriptFormat())
            return mime->hasFormat(kPostScriptMime) ? TRUE : FALSE;
        return FALSE;
    });
}

// Cursors: the built-in shapes, named cursors of the program's resources,
// cursors from AND/XOR masks, the current cursor and the pointer position.
#include <QBitmap>
#include <QCursor>
#include <QImage>
#include <QWidget>

#include <map>
#include <set>
#include <string>

#include "platform/resource.h"
#include "platform/window_internal.h"

// The object an HCURSOR points to. makeCursor allocates it, and only DestroyCursor frees it, when
// shared is false.
struct CWCursor {
    QCursor cursor;
    bool shared = false;  // built-in and resource cursors live for the whole run
};

namespace {

struct Cursors {
    // A handle counts as valid while its pointer is in this set; the two maps below are caches
    // that hand out the same handle again.
    std::set<CWCursor *> live;
    std::map<uintptr_t, CWCursor *> builtin;
    std::map<std::string, CWCursor *> named;
    HCURSOR current = nullptr;
    // The window last reported by cwCursorOverWindow. cursorWidget falls back on it when no window
    // has the mouse capture.
    HWND hover = nullptr;
    // Below zero the pointer is hidden. Starting from 0, one ShowCursor(FALSE) gives -1 and hides
    // it.
    int showCount = 0;
};

// Allocated on first use and never deleted, so the state stays usable while static objects are
// being destroyed at exit.
Cursors &cur() {
    static Cursors *c = new Cursors;
    return *c;
}

CWCursor *makeCursor(const QCursor &c, bool shared) {
    auto *k = new CWCursor{c, shared};
    cur().live.insert(k);
    return k;
}

// Compares the pointer without following it, so a handle that was already destroyed can be tested.
bool isLive(HCURSOR c) { return c && cur().live.count(c); }

// bits: 1 black, 0 white where the mask is 1; where the mask is 0, 1 inverts and 0 is
// transparent (Qt's reading of the two planes).
QCursor fromPlanes(const QImage &bits, const QImage &mask, int hotX, int hotY) {
    return QCursor(QBitmap::fromImage(bits), QBitmap::fromImage(mask), hotX, hotY);
}

QImage monoImage(int w, int h) {
    QImage img(w, h, QImage::Format_Mono);
    img.setColorCount(2);
    img.setColor(0, qRgb(255, 255, 255));
    img.setColor(1, qRgb(0, 0, 0));
    // With both planes 0 a pixel is transparent, so callers set just the pixels that show or
    // invert.
    img.fill(0);
    return img;
}

CWCursor *fromPicture(const CWPictureResource *pic) {
    if (!pic || pic->width <= 0 || pic->height <= 0 || !pic->rows)
        return nullptr;
    QImage bits = monoImage(pic->width, pic->height), mask = monoImage(pic->width, pic->height);
    for (int y = 0; y < pic->height; ++y) {
        const char *row = pic->rows[y];
        // A null row or one shorter than the width leaves the rest transparent: "#." in a picture
        // 4 wide sets columns 0 and 1 and skips 2 and 3.
        for (int x = 0; row && x < pic->width && row[x]; ++x) {
            switch (row[x]) {
            case '#': bits.setPixel(x, y, 1); mask.setPixel(x, y, 1); break;
            case '.': mask.setPixel(x, y, 1); break;
            case 'x': bits.setPixel(x, y, 1); break;
            default: break;  // 'o': transparent
            }
        }
    }
    return makeCursor(fromPlanes(bits, mask, pic->hotX, pic->hotY), true);
}

// The arrow is also the answer for an unknown id, so the caller must look at *known to tell the
// two apart.
Qt::CursorShape shapeOf(uintptr_t id, bool *known) {
    *known = true;
    switch (id) {
    case 32512: return Qt::ArrowCursor;
    case 32513: return Qt::IBeamCursor;
    case 32514: return Qt::WaitCursor;
    case 32515: return Qt::CrossCursor;
    case 32640: return Qt::SizeAllCursor;
    default: *known = false; return Qt::ArrowCursor;
    }
}

QWidget *cursorWidget() {
    Cursors &c = cur();
    HWND target = GetCapture() ? GetCapture() : c.hover;
    CWWindow *w = cwWindow(target);
    return w ? w->client : nullptr;
}

// A null current cursor blanks the pointer just as a negative count does. A current handle that is
// no longer live leaves the widget as it was.
void show(QWidget *wdg) {
    if (!wdg)
        return;
    Cursors &c = cur();
    if (c.showCount < 0 || !c.current)
        wdg->setCursor(Qt::BlankCursor);
    else if (isLive(c.current))
        wdg->setCursor(c.current->cursor);
}

}  // namespace

HCURSOR LoadCursor(HINSTANCE, const char *name) {
    uintptr_t v = (uintptr_t)name;
    Cursors &c = cur();
    return cwGuard((HCURSOR) nullptr, [&]() -> HCURSOR {
        // Values below 0x10000 are numeric ids carried in the pointer, so they must not be read as
        // a string.
        if (v < 0x10000) {
            auto it = c.builtin.find(v);
            if (it != c.builtin.end())
                return it->second;
            bool known;
            Qt::CursorShape shape = shapeOf(v, &known);
            if (known)
                return c.builtin[v] = makeCursor(QCursor(shape), true);
        }
        // A resource by name, or by number (#n).
        std::string key = v < 0x10000 ? "#" + std::to_string(v) : std::string(name);
        auto it = c.named.find(key);
        if (it != c.named.end())
            return it->second;
        // A failed lookup is not stored, so the next call searches the resources again.
        CWCursor *k = fromPicture(cwFindCursorResource(name));
        if (k)
            c.named[key] = k;
        return k;
    });
}

HCURSOR CreateCursor(HINSTANCE, int hotX, int hotY, int w, int h, const void *andBits,
                     const void *xorBits) {
    if (w <= 0 || h <= 0 || w > 256 || h > 256 || !andBits || !xorBits)
        return nullptr;
    return cwGuard((HCURSOR) nullptr, [&]() -> HCURSOR {
        const uint8_t *a = (const uint8_t *)andBits, *x = (const uint8_t *)xorBits;
        // Rows are padded to 16 bits: a width of 16 takes 2 bytes, a width of 17 takes 4.
        int stride = ((w + 15) / 16) * 2;
        QImage bits = monoImage(w, h), mask = monoImage(w, h);
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                // The leftmost pixel is the top bit of its byte: column 10 is bit 0x20 of the
                // row's second byte.
                int byte = row * stride + col / 8, bit = 0x80 >> (col % 8);
                bool andSet = a[byte] & bit, xorSet = x[byte] & bit;
                // AND 0: XOR gives black (0) or white (1); AND 1: transparent or inverted.
                mask.setPixel(col, row, andSet ? 0 : 1);
                bits.setPixel(col, row, andSet ? (xorSet ? 1 : 0) : (xorSet ? 0 : 1));
            }
        return makeCursor(fromPlanes(bits, mask, hotX, hotY), false);
    });
}

BOOL DestroyCursor(HCURSOR c) {
    if (!isLive(c))
        return FALSE;
    // Shared cursors stay in the caches of LoadCursor, so they report success and are kept.
    if (c->shared)
        return TRUE;
    // Cleared before the delete so that GetCursor and SetCursor do not hand out a freed pointer.
    if (cur().current == c)
        cur().current = nullptr;
    cur().live.erase(c);
    delete c;
    return TRUE;
}

HCURSOR SetCursor(HCURSOR c) {
    Cursors &s = cur();
    HCURSOR old = s.current;
    // A dead handle changes nothing and still returns the current cursor; null is accepted and
    // hides the pointer.
    if (c && !isLive(c))
        return old;
    s.current = c;
    cwGuardVoid([&] { show(cursorWidget()); });
    return old;
}

HCURSOR GetCursor(void) { return cur().current; }

// Just records the window; the shape changes at the next cwApplyCursor, SetCursor or ShowCursor.
void cwCursorOverWindow(HWND hwnd) { cur().hover = hwnd; }

void cwApplyCursor(HWND hwnd) {
    CWWindow *w = cwWindow(hwnd);
    if (w)
        cwGuardVoid([&] { show(w->client); });
}

BOOL GetCursorPos(POINT *p) {
    if (!p)
        return FALSE;
    QPoint q = QCursor::pos();
    *p = POINT{q.x(), q.y()};
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    QCursor::setPos(x, y);
    return TRUE;
}

int ShowCursor(BOOL showIt) {
    Cursors &c = cur();
    // Calls nest: two hides need two shows before the pointer is back. The new count is returned.
    c.showCount += showIt ? 1 : -1;
    cwGuardVoid([&] { show(cursorWidget()); });
    return c.showCount;
}

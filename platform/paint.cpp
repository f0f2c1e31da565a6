// Painting: backing images, invalid regions, BeginPaint/EndPaint, GetDC,
// ScrollWindow, and the contracts the drawing half calls back through.
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <sys/mman.h>

#include "platform/gdi.h"
#include "platform/hooks.h"
#include "platform/internal.h"
#include "platform/window_internal.h"

namespace {

// A clip that lies wholly outside every image: the DC draws nothing. (An empty
// region would mean "no clip" to the drawing half.)
const QRegion kNothing(QRect(-4, -4, 1, 1));

// Uses the client size and not the image size, which is at least 1 by 1 even when the client is
// empty.
QRect clientRect(const CWWindow *w) { return QRect(QPoint(0, 0), w->lastClientSize); }

// RECT excludes its right and bottom edges: {10, 20, 30, 50} becomes 20 wide and 30 high, and its
// QRect right() is 29. Code going the other way therefore adds 1.
QRect rectOf(const RECT &r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

QRgb backgroundOf(const CWWindow *w) {
    COLORREF c;
    if (w->cls && w->cls->background && cwBrushColor(w->cls->background, &c))
        return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    return qRgb(255, 255, 255);
}

// All screen DCs draw into one image. dcs lists those handed out, which tells GetDC when the image
// may be replaced.
struct ScreenDCs {
    QImage image;
    std::vector<HDC> dcs;
};

ScreenDCs &screen() {
    static ScreenDCs *s = new ScreenDCs;
    return *s;
}

// A window image of several megabytes is drawn into row by row, each row
// pages apart from the next: in small pages nearly every row of a glyph
// costs a page-table walk. Asks for large pages where the system gives them
// on request (a hint; the image is the same either way).
void adviseLargePages(QImage *img) {
    const uintptr_t large = (uintptr_t)2 << 20;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(img->bits());
    const uintptr_t end = begin + (uintptr_t)img->sizeInBytes();
    // The start is rounded up and the end down to 2 MB, so just whole large pages inside the
    // buffer are advised. A buffer from 3 MB to 9 MB gives 4 MB to 8 MB; one holding no whole
    // large page gives nothing.
    const uintptr_t first = (begin + large - 1) & ~(large - 1), last = end & ~(large - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace

// Replaces the image, keeping the pixels common to both sizes, and invalidates what is new.
// lastClientSize must already hold the new size, because cwInvalidateRegion clips to it and would
// cut the new strip away.
void cwResizeBackingImage(CWWindow *w, QSize sz) {
    // Never a null image: the drawing half needs pixels to point at.
    QSize isz(std::max(1, sz.width()), std::max(1, sz.height()));
    QImage *old = w->image.get();
    if (old && old->size() == isz)
        return;
    auto img = std::make_unique<QImage>(isz, QImage::Format_RGB32);
    // Comes before fill, which is the first write to the pixels, so that the advice is in place
    // when the pages are first touched.
    adviseLargePages(img.get());
    img->fill(backgroundOf(w));
    QSize keep;
    if (old) {
        keep = QSize(std::min(old->width(), isz.width()), std::min(old->height(), isz.height()));
        // Copied by rows because the two images differ in line length; RGB32 takes 4 bytes a
        // pixel.
        for (int y = 0; y < keep.height(); ++y)
            memcpy(img->scanLine(y), old->constScanLine(y), (size_t)keep.width() * 4);
    }
    // The DCs must move to the new image before w->image is assigned below, which deletes the old
    // image they draw into.
    if (w->ownDC)
        cwRetargetDC(w->ownDC, img.get());
    for (HDC dc : w->dcs)
        cwRetargetDC(dc, img.get());
    bool hadOld = old != nullptr;
    // Copied now, since old dangles once w->image has been assigned.
    QSize oldSize = hadOld ? old->size() : QSize();
    w->image = std::move(img);
    if (!hadOld)
        return;
    QRect now(QPoint(0, 0), sz);
    bool redrawAll = w->cls && (((w->cls->style & CS_HREDRAW) && oldSize.width() != isz.width()) ||
                                ((w->cls->style & CS_VREDRAW) && oldSize.height() != isz.height()));
    // Going from 100x80 to 120x80 invalidates columns 100 to 119; with CS_HREDRAW it is the whole
    // 120x80.
    QRegion grown = redrawAll ? QRegion(now) : QRegion(now).subtracted(QRegion(QRect(QPoint(0, 0), keep)));
    // Pending areas that a smaller client no longer has are dropped.
    w->invalid &= QRegion(now);
    if (!grown.isEmpty())
        cwInvalidateRegion(w, grown, true);
    if (w->client)
        w->client->update();
}

// Adds the part of r inside the client to the pending region. An erase request sticks: a later
// call with erase false does not take it back, and a region wholly outside changes nothing.
void cwInvalidateRegion(CWWindow *w, const QRegion &r, bool erase) {
    QRegion add = r & QRegion(clientRect(w));
    if (add.isEmpty())
        return;
    w->invalid |= add;
    if (erase)
        w->eraseDue = true;
}

// With a filter just that window is considered, not its children; otherwise the first match in the
// order of cwAllWindows. Answers null when no visible window has anything pending.
HWND cwFindPaintWindow(HWND filter) {
    if (filter) {
        CWWindow *w = cwWindow(filter);
        return w && !w->invalid.isEmpty() && cwReallyVisible(w) ? filter : nullptr;
    }
    for (HWND h : cwAllWindows()) {
        CWWindow *w = cwWindow(h);
        if (w && !w->invalid.isEmpty() && cwReallyVisible(w))
            return h;
    }
    return nullptr;
}

void cwReleaseWindowDCs(CWWindow *w) {
    if (w->ownDC) {
        DeleteDC(w->ownDC);
        w->ownDC = nullptr;
    }
}

// ---- contracts with the drawing half ----

QImage *cwWindowBackingImage(HWND hwnd) {
    CWWindow *w = cwWindowOrZombie(hwnd);
    return w ? w->image.get() : nullptr;
}

namespace {

// Windows whose dirty box is not empty, in the order they were first drawn on.
std::vector<HWND> &dirtyWindows() {
    // cwFlushWindowImage empties a box without removing the handle, so a window drawn on again can
    // be listed twice. That does no harm: flushOne passes over an empty box.
    static auto *v = new std::vector<HWND>;
    return *v;
}

void flushOne(CWWindow *w) {
    if (w->dirty.isEmpty())
        return;
    QRect r = w->dirty;
    w->dirty = QRect();
    if (w->client)
        w->client->update(r);
}

}  // namespace

// Gathers drawing into one bounding box per window, so many small primitives cost a single update
// at the next flush. The handle is listed when the box goes from empty to filled, hence the test
// before the union.
void cwWindowImageChanged(HWND hwnd, const QRect &deviceRect) {
    CWWindow *w = cwWindow(hwnd);
    if (!w || !w->client || deviceRect.isEmpty())
        return;
    if (w->dirty.isEmpty())
        dirtyWindows().push_back(hwnd);
    w->dirty |= deviceRect;
}

void cwFlushWindowImage(HWND hwnd) {
    if (CWWindow *w = cwWindowOrZombie(hwnd))
        flushOne(w);
}

void cwFlushWindowImages() {
    std::vector<HWND> list;
    // The list is taken out first, so a handle added during the loop waits for the next flush
    // instead of changing the vector being walked.
    list.swap(dirtyWindows());
    for (HWND h : list)
        if (CWWindow *w = cwWindowOrZombie(h))
            flushOne(w);
}

HDC cwWindowOwnDC(HWND hwnd) {
    CWWindow *w = cwWindow(hwnd);
    return w ? w->ownDC : nullptr;
}

// ---- invalidation ----

void InvalidateRect(HWND hwnd, const RECT *r, BOOL erase) {
    // Without a window, the same rectangle is applied to each window in its own client
    // coordinates.
    if (!hwnd) {
        for (HWND h : cwAllWindows())
            InvalidateRect(h, r, erase);
        return;
    }
    CWWindow *w = cwWindow(hwnd);
    if (!w)
        return;
    cwInvalidateRegion(w, r ? QRegion(rectOf(*r)) : QRegion(clientRect(w)), erase != 0);
}

void InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
    CWWindow *w = cwWindow(hwnd);
    if (!w)
        return;
    cwInvalidateRegion(w, rgn ? cwRegionOf(rgn) : QRegion(clientRect(w)), erase != 0);
}

void ValidateRect(HWND hwnd, const RECT *r) {
    CWWindow *w = cwWindow(hwnd);
    if (!w)
        return;
    if (r)
        w->invalid -= QRegion(rectOf(*r));
    else
        w->invalid = QRegion();
    // With nothing left to paint, a pending erase must not carry over to a later invalidation that
    // asked for none.
    if (w->invalid.isEmpty())
        w->eraseDue = false;
}

BOOL GetUpdateRect(HWND hwnd, RECT *r, BOOL) {
    CWWindow *w = cwWindow(hwnd);
    QRect b = w ? w->invalid.boundingRect() : QRect();
    if (r)
        *r = b.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    return !b.isEmpty();
}

// ---- painting ----

HDC BeginPaint(HWND hwnd, PAINTSTRUCT *ps) {
    CWWindow *w = cwWindow(hwnd);
    if (!w || !ps)
        return nullptr;
    return cwGuard((HDC) nullptr, [&]() -> HDC {
        QRegion clip = w->invalid & QRegion(clientRect(w));
        bool erase = w->eraseDue;
        // Cleared before WM_ERASEBKGND is sent, so whatever the handler invalidates stays pending
        // for the next paint instead of being lost.
        w->invalid = QRegion();
        w->eraseDue = false;
        HDC dc;
        if (w->ownDC) {
            // An own DC keeps its objects, modes and mapping between paints;
            // only the part it may draw on changes.
            dc = w->ownDC;
            w->painting = true;
            // Kept for ReleaseDC, which puts this clip back after a GetDC in the middle of the
            // paint.
            w->paintClip = clip.isEmpty() ? kNothing : clip;
        } else {
            dc = cwCreateImageDC(w->image.get(), hwnd);
            if (!dc)
                return nullptr;
            w->dcs.push_back(dc);
        }
        cwSetDCBaseClip(dc, clip.isEmpty() ? kNothing : clip);
        QRect b = clip.boundingRect();
        ps->hdc = dc;
        ps->rcPaint = b.isEmpty() ? RECT{0, 0, 0, 0}
                                  : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
        ps->fErase = FALSE;
        // fErase tells the program whether erasing is still its job: TRUE when the handler
        // answered 0, FALSE when it erased or no erase was due.
        if (erase && !clip.isEmpty())
            ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, (WPARAM)dc, 0) ? FALSE : TRUE;
        return dc;
    });
}

void EndPaint(HWND hwnd, const PAINTSTRUCT *ps) {
    CWWindow *w = cwWindowOrZombie(hwnd);
    if (!w || !ps || !ps->hdc)
        return;
    if (ps->hdc == w->ownDC)
        w->painting = false;
    // A DC made by BeginPaint is deleted here; an own DC lives on. A DC not in the list is left
    // alone, which also covers a second EndPaint with the same structure.
    if (ps->hdc != w->ownDC) {
        auto it = std::find(w->dcs.begin(), w->dcs.end(), ps->hdc);
        if (it == w->dcs.end())
            return;
        w->dcs.erase(it);
        DeleteDC(ps->hdc);
    }
    flushOne(w);
    if (w->client)
        w->client->update(QRect(ps->rcPaint.left, ps->rcPaint.top,
                                ps->rcPaint.right - ps->rcPaint.left,
                                ps->rcPaint.bottom - ps->rcPaint.top));
    cwForgetZombie(w);
}

HDC GetDC(HWND hwnd) {
    return cwGuard((HDC) nullptr, [&]() -> HDC {
        if (!hwnd) {
            // The screen: a picture of the screen's size the program may draw on or read.
            ScreenDCs &s = screen();
            QSize sz(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
            // The image is replaced just when no screen DC is out, because those DCs point into
            // it. If the screen size changes while one is held, the old size stays until a GetDC
            // finds none.
            if (s.image.size() != sz && s.dcs.empty()) {
                s.image = QImage(sz, QImage::Format_RGB32);
                s.image.fill(Qt::white);
            }
            HDC dc = cwCreateImageDC(&s.image, nullptr);
            if (dc)
                s.dcs.push_back(dc);
            return dc;
        }
        CWWindow *w = cwWindow(hwnd);
        if (!w)
            return nullptr;
        QRegion whole(clientRect(w));
        if (w->ownDC) {
            // This widens the clip of the shared own DC to the whole client, even between
            // BeginPaint and EndPaint; ReleaseDC must follow to narrow it again.
            cwSetDCBaseClip(w->ownDC, whole.isEmpty() ? kNothing : whole);
            return w->ownDC;
        }
        HDC dc = cwCreateImageDC(w->image.get(), hwnd);
        if (!dc)
            return nullptr;
        cwSetDCBaseClip(dc, whole.isEmpty() ? kNothing : whole);
        w->dcs.push_back(dc);
        return dc;
    });
}

// Answers 1 when the DC was taken back and 0 when it is not one of this window's, or of the
// screen's for a null window.
int ReleaseDC(HWND hwnd, HDC dc) {
    if (!dc)
        return 0;
    if (!hwnd) {
        auto &v = screen().dcs;
        auto it = std::find(v.begin(), v.end(), dc);
        if (it == v.end())
            return 0;
        v.erase(it);
        DeleteDC(dc);
        return 1;
    }
    CWWindow *w = cwWindowOrZombie(hwnd);
    if (!w)
        return 0;
    flushOne(w);
    if (dc == w->ownDC) {
        // Feedback drawn by inversion during a paint (the caret, the rotation
        // centre) took the whole client through GetDC; the rest of the paint
        // must stay inside its update region, or it wipes what it does not redraw.
        if (w->painting)
            cwSetDCBaseClip(dc, w->paintClip);
        return 1;
    }
    auto it = std::find(w->dcs.begin(), w->dcs.end(), dc);
    if (it == w->dcs.end())
        return 0;
    w->dcs.erase(it);
    DeleteDC(dc);
    cwForgetZombie(w);
    return 1;
}

// Moves the pixels of the scrolled rectangle, the pending invalid region with them,
// and (for the whole client) the child windows; what is uncovered becomes invalid.
void ScrollWindow(HWND hwnd, int dx, int dy, const RECT *scroll, const RECT *clip) {
    CWWindow *w = cwWindow(hwnd);
    if (!w || (!dx && !dy))
        return;
    QRect area = scroll ? rectOf(*scroll) & clientRect(w) : clientRect(w);
    if (clip)
        area &= rectOf(*clip);
    if (area.isEmpty())
        return;
    QImage &img = *w->image;
    // The image can be smaller than the client area, and the row copies below must stay inside it.
    area &= img.rect();
    // Source and destination overlap, so the pixels are read from a copy.
    QImage copy = img.copy(area);
    // For an area of columns 0 to 99 and dx 30, dest is columns 30 to 99, filled from 0 to 69, and
    // 0 to 29 become invalid. A shift of the full width or more leaves dest empty: nothing is
    // copied and the whole area is invalidated.
    QRect dest = area.translated(dx, dy) & area;
    for (int y = dest.top(); y <= dest.bottom(); ++y) {
        const uchar *src = copy.constScanLine(y - dy - area.top()) + (size_t)(dest.left() - dx - area.left()) * 4;
        memcpy(img.scanLine(y) + (size_t)dest.left() * 4, src, (size_t)dest.width() * 4);
    }
    // Taken before the area is cleared from the pending region. With dx 30, pending columns 10 to
    // 19 become 40 to 49, as their stale pixels have moved there; parts pushed out of the area are
    // dropped.
    QRegion inside = w->invalid & QRegion(area);
    w->invalid -= QRegion(area);
    w->invalid |= inside.translated(dx, dy) & QRegion(area);
    cwInvalidateRegion(w, QRegion(area).subtracted(QRegion(dest)), true);
    if (!scroll) {
        for (HWND c : w->children)
            if (CWWindow *k = cwWindow(c)) {
                QPoint p = k->frame->pos() + QPoint(dx, dy);
                SetWindowPos(c, nullptr, p.x(), p.y(), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            }
    }
    if (w->client)
        w->client->update(area);
}

void UpdateWindow(HWND hwnd) {
    CWWindow *w = cwWindow(hwnd);
    if (!w)
        return;
    if (!w->invalid.isEmpty() && cwReallyVisible(w))
        SendMessage(hwnd, WM_PAINT, 0, 0);
    // The paint handler may have destroyed the window, so the old pointer must not be used.
    if (!(w = cwWindow(hwnd)))
        return;
    // Walked as a copy, since painting a child can change the list. A child destroyed meanwhile is
    // caught by the lookup at the top.
    std::vector<HWND> kids = w->children;
    for (HWND c : kids)
        UpdateWindow(c);
}

// ---- hooks ----

std::vector<uint32_t> cwHookWindowPixels(HWND hwnd, int *w, int *h) {
    std::vector<uint32_t> out;
    CWWindow *win = cwWindow(hwnd);
    if (w)
        *w = 0;
    if (h)
        *h = 0;
    if (!win || !win->image)
        return out;
    // Limited to both sizes: the image has at least one pixel even for an empty client, and rows
    // must not be read past its end.
    QSize sz = win->lastClientSize.boundedTo(win->image->size());
    out.reserve((size_t)sz.width() * sz.height());
    for (int y = 0; y < sz.height(); ++y) {
        const QRgb *row = (const QRgb *)win->image->constScanLine(y);
        // Pixels go out row by row, so (x, y) is at y * width + x, with the unused top byte
        // cleared.
        for (int x = 0; x < sz.width(); ++x)
            out.push_back(row[x] & 0xFFFFFFu);
    }
    if (w)
        *w = sz.width();
    if (h)
        *h = sz.height();
    return out;
}

// Saves the whole backing image, which for an empty client is still one pixel. Answers 1 when the
// file was written.
int cwHookSaveWindowImage(HWND hwnd, const char *path) {
    CWWindow *w = cwWindow(hwnd);
    if (!w || !w->image || !path)
        return 0;
    return cwGuard(0, [&] { return w->image->save(QString::fromLocal8Bit(path), "PNG") ? 1 : 0; });
}

int cwHookSavePixels(const std::vector<uint32_t> &pixels, int w, int h, const char *path) {
    // The product is taken in size_t, as it could overflow an int. Pixels beyond w * h are
    // ignored.
    if (w <= 0 || h <= 0 || pixels.size() < (size_t)w * (size_t)h || !path)
        return 0;
    return cwGuard(0, [&] {
        QImage img(w, h, QImage::Format_RGB32);
        // Takes the layout cwHookWindowPixels answers and sets the top byte it cleared back to
        // 0xFF.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.setPixel(x, y, 0xFF000000u | pixels[(size_t)y * w + x]);
        return img.save(QString::fromLocal8Bit(path), "PNG") ? 1 : 0;
    });
}

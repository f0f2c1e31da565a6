// Rectangle helpers. A rectangle is empty when right <= left or bottom <= top;
// right and bottom are outside it.
#include <algorithm>

#include "platform/gdi.h"

// Stores the corners as given, without ordering them; a right edge below the left one makes the
// rectangle empty. A null r is ignored.
void SetRect(RECT *r, int l, int t, int rt, int b) {
    if (r)
        *r = RECT{l, t, rt, b};
}

void SetRectEmpty(RECT *r) {
    if (r)
        *r = RECT{0, 0, 0, 0};
}

// A null pointer counts as empty, like a zero or negative width or height.
BOOL IsRectEmpty(const RECT *r) { return !r || r->right <= r->left || r->bottom <= r->top; }

BOOL PtInRect(const RECT *r, POINT p) {
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}

BOOL IntersectRect(RECT *out, const RECT *a, const RECT *b) {
    if (!out || !a || !b)
        return FALSE;
    // Built in a local so that out may be the same rectangle as a or b. Spans 0..10 and 10..20
    // give left 10 and right 10, so rectangles that only touch do not intersect.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        SetRectEmpty(out);
        return FALSE;
    }
    *out = r;
    return TRUE;
}

BOOL UnionRect(RECT *out, const RECT *a, const RECT *b) {
    if (!out || !a || !b)
        return FALSE;
    bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
    // an empty rectangle adds nothing to the union
    if (ea && eb) {
        SetRectEmpty(out);
        return FALSE;
    }
    if (ea) {
        *out = *b;
        return TRUE;
    }
    if (eb) {
        *out = *a;
        return TRUE;
    }
    *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    return TRUE;
}

void OffsetRect(RECT *r, int dx, int dy) {
    if (!r)
        return;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
}

void InflateRect(RECT *r, int dx, int dy) {
    if (!r)
        return;
    // Negative amounts shrink: 10..20 with dx 3 becomes 7..23, and with dx -6 it becomes 16..14,
    // which counts as empty.
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
}

BOOL EqualRect(const RECT *a, const RECT *b) {
    // Compares corners, so empty rectangles with different corners are unequal, and null equals
    // nothing, not even null.
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
           a->bottom == b->bottom;
}

void CopyRect(RECT *dst, const RECT *src) {
    if (dst && src)
        *dst = *src;
}

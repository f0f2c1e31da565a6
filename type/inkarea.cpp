#include "type/inkarea.h"

#include <algorithm>
#include <cstdint>

#include "core/memory.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "view/draw.h"

namespace {

// The join of the known boxes of the characters before one position.
struct InkJoin {
    int16_t known;  // some character's box was known (even an empty one)
    int16_t any;    // some known box was not empty: the fields below hold their join
    int32_t left, top, right, bottom;
};

// What a run of kRun characters shows: whether every one of them is a space
// or a glyph whose box is known, and the box around those boxes.
struct InkRun {
    int16_t allKnown, anyBox;
    int32_t left, top, right, bottom;
};
enum { kRun = 64 };

struct InkMemo {
    HGLOBAL key = 0;    // the characters' block
    HGLOBAL block = 0;  // InkJoin per position 0 .. valid, discardable
    HGLOBAL runs = 0;   // InkRun per run of kRun characters below valid, discardable
    int valid = 0;      // positions joined: the characters before valid
    int scale = 0;
    Fixed scrollX = 0, scrollY = 0;
    unsigned used = 0;  // for replacing the oldest
};

// As many as a page commonly has text elements on the screen at once: with
// fewer, a repaint of them all replaces each memo before it is used again.
enum { kInkMemos = 16 };
InkMemo inkMemos[kInkMemos];
unsigned inkClock = 0;
// Some memo holds joined positions: the notes have something to lower.
bool anyJoined = false;

// Joins the box l, t, r, b into box: box becomes it while any is 0 (nothing
// joined yet), else the union of the two; any is then set.
template <typename Box>
inline void takeBox(Box &box, int16_t &any, int l, int t, int r, int b) {
    if (!any) {
        any = 1;
        box.left = l, box.top = t, box.right = r, box.bottom = b;
    } else {
        box.left = std::min(box.left, l), box.top = std::min(box.top, t);
        box.right = std::max(box.right, r), box.bottom = std::max(box.bottom, b);
    }
}

// Adds character c, as addInkBox would, to the join before it.
inline InkJoin joinOne(InkJoin j, const cwChar &c, int scale, Fixed sx, Fixed sy) {
    if (c.code == ' ' || c.outlineState != OUTLINE_VALID || c.inkScale != scale || c.inkLen != c.startLen ||
        c.inkScroll[0] != sx || c.inkScroll[1] != sy)
        return j;
    j.known = 1;
    const int l = c.inkBox[0], t = c.inkBox[1], r = c.inkBox[2], b = c.inkBox[3];
    if (r <= l || b <= t)
        return j;
    takeBox(j, j.any, l, t, r, b);
    return j;
}

void addJoin(const InkJoin &j, RECT *area) {
    if (!j.known)
        return;
    RECT joined = j.any ? RECT{j.left, j.top, j.right, j.bottom} : RECT{0, 0, 0, 0};
    UnionRect(area, area, &joined);
}

// A discardable block of at least size bytes in *h (grown keeping what it
// held); false without one.
bool roomIn(HGLOBAL *h, DWORD size, bool *kept) {
    *kept = *h && !(GlobalFlags(*h) & GMEM_DISCARDED);
    if (*h && (!*kept || GlobalSize(*h) < size)) {
        HGLOBAL g = GlobalReAlloc(*h, size + 64 * sizeof(InkJoin), GMEM_MOVEABLE);
        if (!g) {
            GlobalFree(*h);
            *h = 0;
        } else {
            *h = g;
        }
    }
    if (!*h) {
        // Not the allocator that tells the user: without room the boxes are
        // simply joined the long way.
        *h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, size + 64 * sizeof(InkJoin));
        *kept = false;
    }
    return *h != 0;
}

InkMemo *memoFor(HGLOBAL key, bool make) {
    for (InkMemo &m : inkMemos)
        if (m.key == key)
            return &m;
    if (!make)
        return nullptr;
    InkMemo *m = &inkMemos[0];
    for (InkMemo &c : inkMemos)
        if (c.used < m->used)
            m = &c;
    m->key = key;
    m->valid = 0;
    return m;
}

}  // namespace

void joinTextInk(HWND hwnd, cwElement *element, RECT *area) {
    if (!element || !element->hChars || element->charCount <= 0 || !area)
        return;
    BlockLock<cwChar> chars(element->hChars);
    if (!chars)
        return;
    const int n = element->charCount;
    const int scale = getDrawScale(hwnd);
    Fixed sx = 0, sy = 0;
    getScrollOffsets(hwnd, &sx, &sy);
    InkMemo *m = memoFor(element->hChars, true);
    m->used = ++inkClock;
    if (m->scale != scale || m->scrollX != sx || m->scrollY != sy) {
        m->scale = scale, m->scrollX = sx, m->scrollY = sy;
        m->valid = 0;
    }
    bool kept = false, runsKept = false;
    const int runCount = (n + kRun - 1) / kRun;
    roomIn(&m->block, (DWORD)(n + 1) * sizeof(InkJoin), &kept);
    roomIn(&m->runs, (DWORD)runCount * sizeof(InkRun), &runsKept);
    if (!kept || !runsKept)
        m->valid = 0;
    BlockLock<InkJoin> joins(m->block);
    BlockLock<InkRun> runs(m->runs);
    if (!joins || !runs) {
        m->valid = 0;
        InkJoin j = {0, 0, 0, 0, 0, 0};
        for (int i = 0; i < n; ++i)
            j = joinOne(j, chars[i], scale, sx, sy);
        addJoin(j, area);
        return;
    }
    int k = std::min(m->valid, n);
    if (k == 0)
        joins[0] = InkJoin{0, 0, 0, 0, 0, 0};
    const int firstRun = k / kRun;
    for (; k < n; ++k)
        joins[k + 1] = joinOne(joins[k], chars[k], scale, sx, sy);
    for (int r = firstRun; r < runCount; ++r) {
        InkRun run = {1, 0, 0, 0, 0, 0};
        for (int i = r * kRun, end = std::min(n, i + kRun); i < end; ++i) {
            const cwChar &c = chars[i];
            if (c.code == ' ')
                continue;
            if (c.outlineState != OUTLINE_VALID || c.inkScale != scale || c.inkLen != c.startLen ||
                c.inkScroll[0] != sx || c.inkScroll[1] != sy) {
                run.allKnown = 0;
                break;
            }
            takeBox(run, run.anyBox, c.inkBox[0], c.inkBox[1], c.inkBox[2], c.inkBox[3]);
        }
        runs[r] = run;
    }
    m->valid = n;
    anyJoined = true;
    addJoin(joins[n], area);
}

int skipInkRun(const cwElement *element, int from, const RECT &clip, int scale, Fixed scrollX,
               Fixed scrollY) {
    if (!element || !element->hChars || from < 0 || from % kRun != 0)
        return from;
    InkMemo *m = memoFor(element->hChars, false);
    const int end = std::min((int)element->charCount, from + kRun);
    if (!m || end <= from || end > m->valid || m->scale != scale || m->scrollX != scrollX ||
        m->scrollY != scrollY || !m->runs)
        return from;
    BlockLock<InkRun> runs(m->runs);
    if (!runs)
        return from;
    const InkRun &r = runs[from / kRun];
    if (!r.allKnown)
        return from;
    // Every box inside one that misses the clip misses it too.
    if (!r.anyBox || r.left >= clip.right || r.right <= clip.left || r.top >= clip.bottom ||
        r.bottom <= clip.top)
        return end;
    return from;
}

void noteInkChange(const cwChar *record) {
    if (!anyJoined || !record)
        return;
    bool still = false;
    for (InkMemo &m : inkMemos) {
        if (!m.key || m.valid <= 0)
            continue;
        // Where the block is now: it may have moved since it was last joined.
        const cwChar *base = (const cwChar *)GlobalLock(m.key);
        if (base) {
            const uintptr_t at = (uintptr_t)record, from = (uintptr_t)base;
            if (at >= from && at < from + (uintptr_t)m.valid * sizeof(cwChar))
                m.valid = (int)((at - from) / sizeof(cwChar));
            GlobalUnlock(m.key);
        } else {
            m.valid = 0;
        }
        still = still || m.valid > 0;
    }
    anyJoined = still;
}

void noteInkChangeIn(HGLOBAL hChars, const cwChar *record) {
    InkMemo *m = hChars ? memoFor(hChars, false) : nullptr;
    if (!m || m->valid <= 0 || !record)
        return;
    const cwChar *base = (const cwChar *)GlobalLock(hChars);
    if (!base) {
        m->valid = 0;
        return;
    }
    const uintptr_t at = (uintptr_t)record, from = (uintptr_t)base;
    if (at >= from && at < from + (uintptr_t)m->valid * sizeof(cwChar))
        m->valid = (int)((at - from) / sizeof(cwChar));
    GlobalUnlock(hChars);
}

void noteTextChange(HGLOBAL hChars, int from) {
    if (!hChars)
        return;
    noteTextPlaces(hChars, from);
    if (InkMemo *m = memoFor(hChars, false))
        m->valid = std::min(m->valid, std::max(from, 0));
}

void forgetTextInk(HGLOBAL hChars) {
    if (!hChars)
        return;
    if (InkMemo *m = memoFor(hChars, false)) {
        if (m->block)
            GlobalFree(m->block);
        if (m->runs)
            GlobalFree(m->runs);
        *m = InkMemo();
    }
}

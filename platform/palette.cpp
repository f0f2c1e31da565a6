// Logical palettes. The display is true colour, so a palette only keeps its
// entries for the program; selecting and realising it maps nothing.
#include <algorithm>

#include "platform/gdi_internal.h"

namespace {

CWPalette *paletteOf(HPALETTE h) { return static_cast<CWPalette *>(cwObject(h, CW_OBJ_PALETTE)); }

}  // namespace

HPALETTE CreatePalette(const LOGPALETTE *lp) {
    if (!lp || lp->palNumEntries == 0)
        return nullptr;
    auto *p = new CWPalette;
    p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
    cwAddObject(p);
    return p;
}

HPALETTE SelectPalette(HDC dc, HPALETTE pal, BOOL background) {
    CWDC *d = cwDCOf(dc);
    if (!d || !paletteOf(pal))
        return nullptr;
    CWGdiObject *old = d->s.palette.get();
    bool oldLive = old && cwObject(old, CW_OBJ_PALETTE);
    d->s.palette = CWObjRef(pal);
    return oldLive ? old : nullptr;
}

UINT RealizePalette(HDC dc) {
    // every colour is shown as asked: no system palette entry changes
    return cwDCOf(dc) ? 0 : 0xFFFFFFFFu;
}

UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY *out) {
    CWPalette *p = paletteOf(pal);
    if (!p)
        return 0;
    UINT n = (UINT)p->entries.size();
    if (!out)
        return n;
    if (start >= n)
        return 0;
    UINT k = std::min(count, n - start);
    std::copy(p->entries.begin() + start, p->entries.begin() + start + k, out);
    return k;
}

UINT SetPaletteEntries(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY *in) {
    CWPalette *p = paletteOf(pal);
    if (!p || !in || p->stock)
        return 0;
    UINT n = (UINT)p->entries.size();
    if (start >= n)
        return 0;
    UINT k = std::min(count, n - start);
    std::copy(in, in + k, p->entries.begin() + start);
    return k;
}

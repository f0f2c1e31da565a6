// BitBlt, StretchBlt and PatBlt with every ternary raster operation.
//
// The operation code (bits 16..23 of the ROP) is a truth table over pattern,
// source and destination bits, so the result is computed from the code itself
// for each colour bit (cwRop3); the low word of the ROP is not needed.
//
// Monochrome and colour meet as the classic system has it: a monochrome source
// drawn on colour gives the destination's background colour for white and its
// text colour for black; a colour source drawn on monochrome gives white where
// the pixel equals the source DC's background colour and black elsewhere.
#include <algorithm>
#include <cstdlib>

#include "platform/gdi_internal.h"

namespace {

bool ropUsesSource(DWORD rop) {
    unsigned code = (rop >> 16) & 0xFF;
    return ((code >> 2) & 0x33) != (code & 0x33);
}

bool ropUsesPattern(DWORD rop) {
    unsigned code = (rop >> 16) & 0xFF;
    return ((code >> 4) & 0x0F) != (code & 0x0F);
}

// For each destination index k < dn, the source indices [first, last) it takes,
// relative to the source start; nearest sampling gives one index, a shrink with
// combine gives all the indices that fall on k.
void sampleRanges(int dn, int sn, bool mirror, bool combine, std::vector<std::pair<int, int>> &out) {
    out.resize((size_t)dn);
    for (int k = 0; k < dn; k++) {
        int a, b;
        if (combine && sn > dn) {
            a = (int)((int64_t)k * sn / dn);
            b = (int)((int64_t)(k + 1) * sn / dn);
            if (b <= a)
                b = a + 1;
        } else {
            a = (int)(((int64_t)2 * k + 1) * sn / (2 * (int64_t)dn));
            b = a + 1;
        }
        if (mirror) {
            int na = sn - b, nb = sn - a;
            a = na, b = nb;
        }
        out[(size_t)k] = {a, b};
    }
}

BOOL blit(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
    CWDC *d = cwDCOf(dst);
    if (!d)
        return FALSE;
    bool useSrc = ropUsesSource(rop);
    CWDC *s = useSrc ? cwDCOf(src) : nullptr;
    if (useSrc && !s)
        return FALSE;
    QImage *dimg = cwTargetImage(d);
    if (!dimg)
        return FALSE;

    POINT d0 = cwToDevice(d->s, x, y), d1 = cwToDevice(d->s, x + w, y + h);
    int dw = d1.x - d0.x, dh = d1.y - d0.y;
    if (dw == 0 || dh == 0)
        return TRUE;
    QRect drect(QPoint(std::min(d0.x, d1.x), std::min(d0.y, d1.y)),
                QPoint(std::max(d0.x, d1.x) - 1, std::max(d0.y, d1.y) - 1));
    QRegion area = cwDrawableRegion(d) & drect;
    if (area.isEmpty())
        return TRUE;

    // The source pixels, copied first so that a blit within one image reads the
    // pixels as they were before it.
    std::vector<uint32_t> spix;
    QRect srect;
    std::vector<std::pair<int, int>> cols, rows;
    bool monoToColour = false, colourToMono = false;
    uint32_t srcBk = 0;
    if (useSrc) {
        QImage *simg = cwTargetImage(s);
        if (!simg)
            return FALSE;
        POINT s0 = cwToDevice(s->s, sx, sy), s1 = cwToDevice(s->s, sx + sw, sy + sh);
        int sdw = s1.x - s0.x, sdh = s1.y - s0.y;
        if (sdw == 0 || sdh == 0)
            return TRUE;
        srect = QRect(QPoint(std::min(s0.x, s1.x), std::min(s0.y, s1.y)),
                      QPoint(std::max(s0.x, s1.x) - 1, std::max(s0.y, s1.y) - 1));
        QRect have = srect & simg->rect();
        spix.assign((size_t)srect.width() * srect.height(), 0);
        for (int yy = have.top(); yy <= have.bottom() && !have.isEmpty(); yy++) {
            auto *row = reinterpret_cast<const uint32_t *>(simg->constScanLine(yy));
            for (int xx = have.left(); xx <= have.right(); xx++)
                spix[(size_t)(yy - srect.top()) * srect.width() + (xx - srect.left())] =
                    0xFF000000u | (row[xx] & 0xFFFFFF);
        }
        // source pixels outside the image carry alpha 0 and are not drawn
        bool mirrorX = (dw < 0) != (sdw < 0), mirrorY = (dh < 0) != (sdh < 0);
        bool combine = d->s.stretchMode == BLACKONWHITE || d->s.stretchMode == WHITEONBLACK;
        sampleRanges(std::abs(dw), std::abs(sdw), mirrorX, combine, cols);
        sampleRanges(std::abs(dh), std::abs(sdh), mirrorY, combine, rows);
        bool sm = cwTargetMono(s), dm = cwTargetMono(d);
        monoToColour = sm && !dm;
        colourToMono = !sm && dm;
        srcBk = s->s.bkColor & 0xFFFFFF;
    }
    bool orCombine = d->s.stretchMode == WHITEONBLACK;
    uint32_t text = d->s.textColor & 0xFFFFFF, bk = d->s.bkColor & 0xFFFFFF;

    CWBrushSource pat;
    if (ropUsesPattern(rop))
        pat = cwBrushSource(d, static_cast<CWBrush *>(d->s.brush.get()));

    for (const QRect &r : area) {
        for (int yy = r.top(); yy <= r.bottom(); yy++) {
            auto *row = reinterpret_cast<uint32_t *>(dimg->scanLine(yy));
            int ky = yy - drect.top();
            for (int xx = r.left(); xx <= r.right(); xx++) {
                uint32_t S = 0;
                if (useSrc) {
                    int kx = xx - drect.left();
                    auto cr = cols[(size_t)kx], rr = rows[(size_t)ky];
                    bool any = false;
                    uint32_t acc = orCombine ? 0 : 0xFFFFFF;
                    for (int j = rr.first; j < rr.second; j++) {
                        const uint32_t *srow = &spix[(size_t)j * srect.width()];
                        for (int i = cr.first; i < cr.second; i++) {
                            uint32_t p = srow[i];
                            if (!(p >> 24))
                                continue;
                            any = true;
                            acc = orCombine ? (acc | p) : (acc & p);
                        }
                    }
                    if (!any)
                        continue;
                    S = acc & 0xFFFFFF;
                    if (monoToColour)
                        S = S ? bk : text;
                    else if (colourToMono)
                        S = S == srcBk ? 0xFFFFFF : 0x000000;
                }
                uint32_t P = pat.hollow ? 0 : pat.at(xx, yy);
                row[xx] = 0xFF000000u | cwRop3(rop, P, S, row[xx] & 0xFFFFFF);
            }
        }
    }
    cwNoteDrawn(d, area.boundingRect());
    return TRUE;
}

}  // namespace

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
    return blit(dst, x, y, w, h, src, sx, sy, w, h, rop);
}

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                DWORD rop) {
    return blit(dst, x, y, w, h, src, sx, sy, sw, sh, rop);
}

BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop) {
    if (ropUsesSource(rop))
        return FALSE;
    return blit(dc, x, y, w, h, nullptr, 0, 0, 0, 0, rop);
}

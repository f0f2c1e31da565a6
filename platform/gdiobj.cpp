// Pens, brushes, stock objects, selection and deletion of GDI objects.
//
// Handles are pointers to CWGdiObject records kept in one table of live
// objects; a handle that is not in the table (deleted, never made, or of
// another kind) is refused rather than followed.
#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "platform/gdi_internal.h"

namespace {

// Creates, looks up, selects and frees the pens, brushes, fonts and other records that drawing
// code holds as handles. Makers build a record and register it in the live set, and cwObject
// checks a handle against that set before it is followed. SelectObject stores a counted CWObjRef
// in the DC state, so DeleteObject can free an unselected record at once but must leave a selected
// one to the last CWObjRef that drops it. Stock objects are made on first request and stay live,
// since DeleteObject leaves them alone.
std::unordered_set<CWGdiObject *> &liveObjects() {
    static auto *live = new std::unordered_set<CWGdiObject *>;
    return *live;
}

// Objects cwObject found lately, by a few bits of their address: a repaint
// selects the same pens and brushes over and over. An object leaves it when
// it leaves the live set.
CWGdiObject *recentObjects[8] = {};

// Bits 4 to 6 of the address choose the slot: an object at 0x1230 gives 0x123 & 7 = 3. Objects
// that share a slot simply replace each other, so a miss costs a set lookup and nothing more.
inline CWGdiObject *&recentSlot(const CWGdiObject *o) {
    return recentObjects[((uintptr_t)o >> 4) & 7];
}

// Both tables must drop the object together. A pointer left in its slot would pass cwObject
// without the live set being asked, even after the memory is freed. The slot is cleared only when
// it holds this very object, as another one may have taken it over.
void forgetObject(CWGdiObject *o) {
    liveObjects().erase(o);
    if (recentSlot(o) == o)
        recentSlot(o) = nullptr;
}

void destroyObject(CWGdiObject *o) {
    forgetObject(o);
    delete o;
}

// Takes the absolute width, so -3 becomes 3, and strips the top byte of the colour. The record is
// not registered here: the caller must pass it to cwAddObject before its handle is accepted.
CWPen *makePen(UINT style, int width, COLORREF c) {
    auto *p = new CWPen;
    p->lp.lopnStyle = style;
    p->lp.lopnWidth.x = width < 0 ? -width : width;
    p->lp.lopnColor = c & 0xFFFFFF;
    return p;
}

CWBrush *makeBrush(UINT style, COLORREF c, int hatch) {
    auto *b = new CWBrush;
    b->lb.lbStyle = style;
    b->lb.lbColor = c & 0xFFFFFF;
    b->lb.lbHatch = hatch;
    return b;
}

CWFont *makeFont(int height, const char *face, int pitch) {
    auto *f = new CWFont;
    f->lf.lfHeight = height;
    f->lf.lfWeight = FW_NORMAL;
    f->lf.lfPitchAndFamily = (BYTE)pitch;
    // The record starts zeroed and the last byte is never written, so even a name cut to
    // LF_FACESIZE - 1 characters stays terminated.
    strncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
    return f;
}

// The twenty colours every classic palette starts with.
const BYTE kSystemColours[20][3] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};

CWGdiObject *makeStock(int which) {
    CWGdiObject *o = nullptr;
    switch (which) {
    case WHITE_BRUSH: o = makeBrush(BS_SOLID, RGB(255, 255, 255), 0); break;
    case LTGRAY_BRUSH: o = makeBrush(BS_SOLID, RGB(192, 192, 192), 0); break;
    case GRAY_BRUSH: o = makeBrush(BS_SOLID, RGB(128, 128, 128), 0); break;
    case DKGRAY_BRUSH: o = makeBrush(BS_SOLID, RGB(64, 64, 64), 0); break;
    case BLACK_BRUSH: o = makeBrush(BS_SOLID, RGB(0, 0, 0), 0); break;
    case NULL_BRUSH: o = makeBrush(BS_NULL, 0, 0); break;
    case WHITE_PEN: o = makePen(PS_SOLID, 0, RGB(255, 255, 255)); break;
    case BLACK_PEN: o = makePen(PS_SOLID, 0, RGB(0, 0, 0)); break;
    case NULL_PEN: o = makePen(PS_NULL, 0, 0); break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: o = makeFont(16, "Courier", FIXED_PITCH | FF_MODERN); break;
    case ANSI_VAR_FONT: o = makeFont(-13, "Helv", VARIABLE_PITCH | FF_SWISS); break;
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: o = makeFont(16, "System", VARIABLE_PITCH | FF_SWISS); break;
    case DEFAULT_PALETTE: {
        auto *p = new CWPalette;
        for (auto &c : kSystemColours)
            p->entries.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
        o = p;
        break;
    }
    default: return nullptr;
    }
    // The mark makes DeleteObject answer TRUE without freeing, so the pointer cached in
    // GetStockObject stays valid.
    o->stock = true;
    cwAddObject(o);
    return o;
}

// One 1 x 1 monochrome bitmap is shared by the memory DCs that have no other bitmap selected yet.
// Marking it stock keeps a caller's DeleteObject from freeing it under the other DCs.
CWGdiObject *defaultBitmap() {
    static CWGdiObject *bm = nullptr;
    if (!bm) {
        bm = CreateBitmap(1, 1, 1, 1, nullptr);
        bm->stock = true;
    }
    return bm;
}

}  // namespace

// ---- internal ----

CWObjRef::CWObjRef(CWGdiObject *o) : p_(o) {
    if (p_)
        p_->refs++;
}
CWObjRef::CWObjRef(const CWObjRef &o) : CWObjRef(o.p_) {}
// The new object is counted before the old one is released. Assigning a reference to itself
// therefore goes from 1 to 2 and back to 1, and never touches 0, where a doomed object would be
// deleted.
CWObjRef &CWObjRef::operator=(const CWObjRef &o) {
    if (o.p_)
        o.p_->refs++;
    CWGdiObject *old = p_;
    p_ = o.p_;
    // Reaching zero frees only a doomed object; others stay live until DeleteObject. A plain
    // delete is enough because DeleteObject already took the doomed record out of both tables.
    if (old && --old->refs == 0 && old->doomed)
        delete old;
    return *this;
}
CWObjRef::~CWObjRef() {
    if (p_ && --p_->refs == 0 && p_->doomed)
        delete p_;
}

CWGdiObject *cwObject(HGDIOBJ h, int kind) {
    if (!h)
        return nullptr;
    // The pointer is only compared until membership is proven, and h->kind is read after that, so
    // a stale handle is refused without reading its memory.
    if (recentSlot(h) != h) {
        auto &live = liveObjects();
        if (live.find(h) == live.end())
            return nullptr;
        recentSlot(h) = h;
    }
    if (kind && h->kind != kind)
        return nullptr;
    return h;
}

void cwAddObject(CWGdiObject *o) { liveObjects().insert(o); }

// Assigning a fresh state first releases whatever the old one had selected. A DC that is not a
// memory DC keeps an empty bitmap reference.
void cwDefaultState(CWDCState *s, bool memoryDC) {
    *s = CWDCState();
    s->pen = CWObjRef(GetStockObject(BLACK_PEN));
    s->brush = CWObjRef(GetStockObject(WHITE_BRUSH));
    s->font = CWObjRef(GetStockObject(SYSTEM_FONT));
    s->palette = CWObjRef(GetStockObject(DEFAULT_PALETTE));
    if (memoryDC)
        s->bitmap = CWObjRef(defaultBitmap());
}

// Answers false for hatched, patterned and null brushes and for dead handles, and then leaves *out
// untouched. A null out just asks whether the brush is solid.
bool cwBrushColor(HBRUSH br, COLORREF *out) {
    auto *b = static_cast<CWBrush *>(cwObject(br, CW_OBJ_BRUSH));
    if (!b || b->lb.lbStyle != BS_SOLID)
        return false;
    if (out)
        *out = b->lb.lbColor;
    return true;
}

// Resolves a brush into an 8 x 8 tile of colours the target can show. The tile is a snapshot of
// the DC's text colour, background colour and background mode, so it must be built again after any
// of them changes. A null brush pointer or BS_NULL gives a source that stays hollow.
CWBrushSource cwBrushSource(CWDC *d, CWBrush *b) {
    CWBrushSource src;
    if (!b || b->lb.lbStyle == BS_NULL)
        return src;
    src.hollow = false;
    uint32_t fg = cwDeviceColor(d, cwRgbOf(b->lb.lbColor));
    uint32_t text = cwDeviceColor(d, d->s.textColor), bk = cwDeviceColor(d, d->s.bkColor);
    for (int y = 0; y < 8; y++) {
        for (int x = 0; x < 8; x++) {
            int i = y * 8 + x;
            switch (b->lb.lbStyle) {
            case BS_HATCHED: {
                // The lines are laid out so that they join when the tile repeats. A cross inks row
                // 0 and column 0, 15 of 64 pixels; the default case inks both diagonals, 16
                // pixels, as x == y and x + y == 7 never meet.
                bool h = y == 0, v = x == 0, f = x == y, bd = x + y == 7;
                bool ink = false;
                switch (b->lb.lbHatch) {
                case HS_HORIZONTAL: ink = h; break;
                case HS_VERTICAL: ink = v; break;
                case HS_FDIAGONAL: ink = f; break;
                case HS_BDIAGONAL: ink = bd; break;
                case HS_CROSS: ink = h || v; break;
                default: ink = f || bd; break;
                }
                src.ink[i] = ink;
                src.pix[i] = ink ? fg : bk;
                break;
            }
            case BS_PATTERN:
                src.ink[i] = true;
                // Monochrome patterns are coloured here and not when the brush is made, so one
                // brush follows the colours of each DC it is used on.
                if (b->monoPattern)
                    src.pix[i] = (b->pattern[i] & 0xFFFFFF) ? bk : text;
                else
                    src.pix[i] = cwDeviceColor(d, b->pattern[i] & 0xFFFFFF);
                break;
            default:
                src.ink[i] = true;
                src.pix[i] = fg;
                break;
            }
        }
    }
    // Only hatches have pixels without ink, so the background mode makes no difference to solid
    // and pattern brushes.
    src.transparentBk = b->lb.lbStyle == BS_HATCHED && d->s.bkMode == TRANSPARENT;
    return src;
}

// ---- objects ----

HGDIOBJ GetStockObject(int which) {
    static CWGdiObject *stock[SYSTEM_FIXED_FONT + 1] = {};
    // The stock numbers have a gap at 9, between NULL_PEN and OEM_FIXED_FONT.
    if (which < 0 || which > SYSTEM_FIXED_FONT || which == 9)
        return nullptr;
    if (!stock[which])
        stock[which] = makeStock(which);
    return stock[which];
}

HPEN CreatePen(int style, int width, COLORREF color) {
    if (style < PS_SOLID || style > PS_INSIDEFRAME)
        return nullptr;
    CWPen *p = makePen((UINT)style, width, color);
    cwAddObject(p);
    return p;
}

HPEN CreatePenIndirect(const LOGPEN *lp) {
    return lp ? CreatePen((int)lp->lopnStyle, lp->lopnWidth.x, lp->lopnColor) : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF color) {
    CWBrush *b = makeBrush(BS_SOLID, color, 0);
    cwAddObject(b);
    return b;
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
        return nullptr;
    CWBrush *b = makeBrush(BS_HATCHED, color, hatch);
    cwAddObject(b);
    return b;
}

// The pixels are copied, so the bitmap may be changed or deleted afterwards without affecting the
// brush. Of a bitmap larger than 8 x 8 only the top left corner is used.
HBRUSH CreatePatternBrush(HBITMAP bm) {
    auto *src = static_cast<CWBitmap *>(cwObject(bm, CW_OBJ_BITMAP));
    if (!src || src->img.isNull())
        return nullptr;
    CWBrush *b = makeBrush(BS_PATTERN, 0, 0);
    b->monoPattern = src->mono;
    // A bitmap smaller than 8 x 8 repeats across the pattern.
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            b->pattern[y * 8 + x] =
                src->img.pixel(x % src->img.width(), y % src->img.height()) & 0xFFFFFF;
    cwAddObject(b);
    return b;
}

HBRUSH CreateBrushIndirect(const LOGBRUSH *lb) {
    if (!lb)
        return nullptr;
    switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    // This is a fresh record and not the stock NULL_BRUSH, so the caller owns it and DeleteObject
    // really frees it.
    case BS_NULL: {
        CWBrush *b = makeBrush(BS_NULL, 0, 0);
        cwAddObject(b);
        return b;
    }
    case BS_HATCHED: return CreateHatchBrush(lb->lbHatch, lb->lbColor);
    default: return nullptr;  // a bitmap handle does not fit lbHatch here: CreatePatternBrush
    }
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj) {
    CWDC *d = cwDCOf(dc);
    CWGdiObject *o = cwObject(obj, 0);
    if (!d || !o)
        return nullptr;
    CWObjRef *slot = nullptr;
    switch (o->kind) {
    case CW_OBJ_PEN: slot = &d->s.pen; break;
    case CW_OBJ_BRUSH: slot = &d->s.brush; break;
    case CW_OBJ_FONT: slot = &d->s.font; break;
    case CW_OBJ_BITMAP:
        if (d->kind != CW_DC_MEMORY)
            return nullptr;
        slot = &d->s.bitmap;
        break;
    // A region is handed to SelectClipRgn and not kept in a slot. The result is the region kind
    // cast to a handle, not a previous object, so it must not be selected back.
    case CW_OBJ_REGION: {
        int kind = SelectClipRgn(dc, obj);
        return reinterpret_cast<HGDIOBJ>((intptr_t)kind);
    }
    default: return nullptr;  // palettes go through SelectPalette
    }
    // The recorder is asked before the slot changes, so a refusal leaves the DC's selection as it
    // was.
    if (d->meta && !cwMetaSelect(dc, o))
        return nullptr;
    CWGdiObject *old = slot->get();
    // The old object may be doomed and freed by letting go of it: answer its handle only
    // while it is still live.
    bool oldLive = old && cwObject(old, 0);
    *slot = CWObjRef(o);
    return oldLive ? old : nullptr;
}

BOOL DeleteObject(HGDIOBJ obj) {
    CWGdiObject *o = cwObject(obj, 0);
    if (!o)
        return FALSE;
    if (o->stock)
        return TRUE;
    // Recorders are told while the record still exists, since they are given its pointer.
    cwMetaForget(o);
    if (o->refs > 0) {
        // The handle is refused from here on, while the memory lives until the last CWObjRef lets
        // go. A second DeleteObject on it answers FALSE.
        forgetObject(o);
        o->doomed = true;
        return TRUE;
    }
    destroyObject(o);
    return TRUE;
}

int GetObject(HGDIOBJ obj, int size, void *out) {
    CWGdiObject *o = cwObject(obj, 0);
    if (!o || size < 0)
        return 0;
    union {
        LOGPEN pen;
        LOGBRUSH brush;
        LOGFONT font;
        BITMAP bitmap;
        WORD count;
    } u;
    memset(&u, 0, sizeof u);
    int need = 0;
    switch (o->kind) {
    case CW_OBJ_PEN:
        u.pen = static_cast<CWPen *>(o)->lp;
        need = sizeof(LOGPEN);
        break;
    case CW_OBJ_BRUSH:
        u.brush = static_cast<CWBrush *>(o)->lb;
        need = sizeof(LOGBRUSH);
        break;
    case CW_OBJ_FONT:
        u.font = static_cast<CWFont *>(o)->lf;
        need = sizeof(LOGFONT);
        break;
    case CW_OBJ_BITMAP: {
        auto *b = static_cast<CWBitmap *>(o);
        u.bitmap.bmType = 0;
        u.bitmap.bmWidth = b->img.width();
        u.bitmap.bmHeight = b->img.height();
        u.bitmap.bmPlanes = 1;
        // Colour bitmaps report 24 bits although the image is stored as RGB32. A monochrome row 17
        // pixels wide takes (17 + 15) / 16 * 2 = 4 bytes, and a colour row of 3 pixels takes (72 +
        // 15) / 16 * 2 = 10.
        u.bitmap.bmBitsPixel = b->mono ? 1 : 24;
        // rows padded to 16 bits, as CreateBitmap takes them
        u.bitmap.bmWidthBytes = ((b->img.width() * u.bitmap.bmBitsPixel + 15) / 16) * 2;
        u.bitmap.bmBits = nullptr;
        need = sizeof(BITMAP);
        break;
    }
    case CW_OBJ_PALETTE:
        u.count = (WORD)static_cast<CWPalette *>(o)->entries.size();
        need = sizeof(WORD);
        break;
    default: return 0;
    }
    // A null buffer asks for the size needed, whatever size was passed.
    if (!out)
        return need;
    // A short buffer gets the leading bytes only, and a longer one is left untouched past the
    // structure. The answer is the number of bytes copied.
    int n = std::min(size, need);
    memcpy(out, &u, (size_t)n);
    return n;
}

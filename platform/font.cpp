// Fonts: logical fonts, text output and measurement, the outline-font provider,
// font resources.
//
// Heights: lfHeight < 0 is the em height, lfHeight > 0 the cell height
// (ascent + descent), both in logical units and mapped to device pixels through
// the DC's y scale. Interface fonts draw and measure through the toolkit with
// anti-aliasing off; a face the outline-font provider knows is measured by the
// provider, so that GetTextMetrics and GetCharWidth agree with the outlines the
// program gets from its font manager.
//
// Text output copies the text colour (and, in OPAQUE mode, the background colour
// in the character cells): the DC's ROP2 applies to pens and brushes only.
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "platform/gdi_internal.h"

namespace {

// Borrowed, not copied: the provider must stay valid for as long as it is set. It is null until
// cwSetOutlineFontProvider runs, and passing null there sends all measuring back to Qt.
const CWOutlineFontProvider *gProvider = nullptr;

// Maps a font file's path to the id Qt gave it. The map is created on first use and never deleted,
// so it can still be used while static objects are being destroyed at exit.
std::map<std::string, int> &fontResources() {
    static auto *m = new std::map<std::string, int>;
    return *m;
}

// Compares without regard to case. The loop ends at the shorter name's terminator, so the last
// test is true only when both names end together: "Helv" against "Helvetica" compares 0 with 'e'
// and fails. The casts keep bytes above 127 from reaching tolower as negative values.
bool sameFace(const char *a, const char *b) {
    for (; *a && *b; a++, b++)
        if (tolower((unsigned char)*a) != tolower((unsigned char)*b))
            return false;
    return *a == *b;
}

// The families the classic interface names stand for.
QString familyOf(const char *face) {
    if (!face[0] || sameFace(face, "Helv") || sameFace(face, "MS Sans Serif") ||
        sameFace(face, "System") || sameFace(face, "Helvetica"))
        return QStringLiteral("Sans");
    if (sameFace(face, "Courier") || sameFace(face, "Terminal") || sameFace(face, "Fixedsys"))
        return QStringLiteral("Monospace");
    return QString::fromLatin1(face);
}

// Zero (FW_DONTCARE) and negative weights become 400; the upper bound is the end of Qt's weight
// scale.
int weightOf(const LOGFONT &lf) { return lf.lfWeight <= 0 ? FW_NORMAL : std::min(lf.lfWeight, 1000); }

// A true answer also means gProvider is not null, which is why callers dereference it straight
// afterwards and test only the optional callback they need.
bool isOutline(const LOGFONT &lf) {
    return gProvider && gProvider->isOutlineFace &&
           gProvider->isOutlineFace(lf.lfFaceName, weightOf(lf), lf.lfItalic ? 1 : 0);
}

// Takes px as the em height. Qt rejects a pixel size of zero or less, hence the lower bound of 1.
// With kerning off, a character's advance does not depend on its neighbours, as in the provider
// path of deviceWidth, which adds up single advances.
QFont qtFontAt(const LOGFONT &lf, int px) {
    QFont f(familyOf(lf.lfFaceName));
    f.setPixelSize(std::max(1, px));
    f.setWeight(QFont::Weight(std::max(1, weightOf(lf))));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    f.setKerning(false);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

// Em height in device pixels of a font in a DC.
int emPixels(CWDC *d, CWFont *f) {
    const LOGFONT &lf = f->lf;
    int h = lf.lfHeight;
    if (h == 0)
        h = 16;  // the system font's cell
    // The sign only selects em or cell, so it is dropped before mapping; the result stays at least
    // 1 however small the scale.
    int px = std::max(1, cwDeviceDY(d->s, h < 0 ? -h : h));
    if (h < 0)
        return px;
    // a cell height: scale the em so that ascent + descent fill the cell
    const int ref = 1000;
    // The face is measured at an em of 1000 and the ratio applied to the wanted cell, rounded to
    // nearest. With ascent 905 and descent 212, a 16 pixel cell gives (16000 + 558) / 1117 = 14.
    // The 64-bit product keeps large heights from overflowing.
    int asc = 0, desc = 0;
    if (isOutline(lf) && gProvider->metrics &&
        gProvider->metrics(lf.lfFaceName, weightOf(lf), lf.lfItalic ? 1 : 0, ref, &asc, &desc) &&
        asc + desc > 0)
        return std::max(1, (int)(((int64_t)px * ref + (asc + desc) / 2) / (asc + desc)));
    QFontMetrics fm(qtFontAt(lf, ref));
    int cell = fm.ascent() + fm.descent();
    if (cell <= 0)
        return px;
    return std::max(1, (int)(((int64_t)px * ref + cell / 2) / cell));
}

// All values are device pixels; the public calls convert them to logical units.
struct DeviceMetrics {
    int ascent, descent, em, ave, max;
};

DeviceMetrics deviceMetrics(CWDC *d, CWFont *f) {
    // Zeroed first, so ave and max stay 0 when the provider gives metrics but no advances. If its
    // metrics call fails, Qt's values below overwrite whatever it left in ascent and descent.
    DeviceMetrics m{};
    m.em = emPixels(d, f);
    const LOGFONT &lf = f->lf;
    if (isOutline(lf) && gProvider->metrics &&
        gProvider->metrics(lf.lfFaceName, weightOf(lf), lf.lfItalic ? 1 : 0, m.em, &m.ascent, &m.descent)) {
        // Holds codes 32 to 255, so a code's entry is code - 32; the average width is taken from
        // 'x', entry 88.
        int adv[256 - 32] = {};
        if (gProvider->advances &&
            gProvider->advances(lf.lfFaceName, weightOf(lf), lf.lfItalic ? 1 : 0, m.em, 32, 255, adv)) {
            m.ave = adv['x' - 32];
            for (int a : adv)
                m.max = std::max(m.max, a);
        }
        return m;
    }
    QFontMetrics fm(qtFontAt(lf, m.em));
    m.ascent = fm.ascent();
    m.descent = fm.descent();
    m.ave = fm.averageCharWidth();
    m.max = fm.maxWidth();
    return m;
}

// Advance of a string in device pixels.
int deviceWidth(CWDC *d, CWFont *f, const char *text, int count) {
    const LOGFONT &lf = f->lf;
    if (isOutline(lf) && gProvider->advances) {
        int em = emPixels(d, f);
        int adv[256] = {};
        if (gProvider->advances(lf.lfFaceName, weightOf(lf), lf.lfItalic ? 1 : 0, em, 0, 255, adv)) {
            // Summed in 64 bits and capped, so a very long string cannot wrap to a negative width.
            // The unsigned cast in the loop keeps a byte such as 0xE9 at index 233 instead of a
            // negative one.
            int64_t w = 0;
            for (int i = 0; i < count; i++)
                w += adv[(unsigned char)text[i]];
            return (int)std::min<int64_t>(w, INT32_MAX);
        }
    }
    QFontMetrics fm(qtFontAt(lf, emPixels(d, f)));
    return fm.horizontalAdvance(QString::fromLatin1(text, count));
}

}  // namespace

// ---- internal ----

CWFont *cwSelectedFont(CWDC *d) {
    // A DC without a font of its own falls back to the stock system font. The cast is unchecked,
    // so the DC's font slot must hold nothing but CWFont objects.
    auto *f = static_cast<CWFont *>(d->s.font.get());
    return f ? f : static_cast<CWFont *>(GetStockObject(SYSTEM_FONT));
}

QFont cwQtFont(CWDC *d, CWFont *f) { return qtFontAt(f->lf, emPixels(d, f)); }

// ---- logical fonts ----

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strikeout, BYTE charset, BYTE outPrecision,
                 BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, const char *face) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeout;
    lf.lfCharSet = charset;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    // At most 31 characters are copied into the zeroed structure, which keeps the name terminated.
    // A null face leaves it empty, and familyOf turns that into the sans family.
    if (face)
        strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

HFONT CreateFontIndirect(const LOGFONT *lf) {
    if (!lf)
        return nullptr;
    auto *f = new CWFont;
    f->lf = *lf;
    // The caller's structure may fill all 32 bytes of the name; the later string calls need a
    // terminator.
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    cwAddObject(f);
    return f;
}

void cwSetOutlineFontProvider(const CWOutlineFontProvider *provider) { gProvider = provider; }

BOOL cwGetDCFont(HDC dc, char *face, int faceMax, int *weight, int *italic, int *height) {
    CWDC *d = cwDCOf(dc);
    if (!d)
        return FALSE;
    CWFont *f = cwSelectedFont(d);
    // Each output pointer may be null. The face is the name the program asked for, not the family
    // familyOf puts in its place, and strncpy adds no terminator when it cuts a name short.
    if (face && faceMax > 0) {
        strncpy(face, f->lf.lfFaceName, (size_t)faceMax - 1);
        face[faceMax - 1] = 0;
    }
    if (weight)
        *weight = weightOf(f->lf);
    if (italic)
        *italic = f->lf.lfItalic ? 1 : 0;
    // This is the em height even when the font was created with a cell height.
    if (height)
        *height = emPixels(d, f);
    return TRUE;
}

int GetTextFace(HDC dc, int max, char *out) {
    CWDC *d = cwDCOf(dc);
    if (!d)
        return 0;
    const char *face = cwSelectedFont(d)->lf.lfFaceName;
    int len = (int)strlen(face);
    // The size query counts the terminator, while a copy does not: "Courier" answers 8 here and 7
    // when copied. With max 4 the buffer gets "Cou" and the answer is 3.
    if (!out)
        return len + 1;
    if (max <= 0)
        return 0;
    int n = std::min(len, max - 1);
    memcpy(out, face, (size_t)n);
    out[n] = 0;
    return n;
}

// ---- measurement ----

BOOL GetTextMetrics(HDC dc, TEXTMETRIC *tm) {
    CWDC *d = cwDCOf(dc);
    if (!d || !tm)
        return FALSE;
    CWFont *f = cwSelectedFont(d);
    DeviceMetrics m = deviceMetrics(d, f);
    memset(tm, 0, sizeof *tm);
    tm->tmAscent = cwLogicalDY(d->s, m.ascent);
    tm->tmDescent = cwLogicalDY(d->s, m.descent);
    // Ascent and descent are added before mapping, just as GetTextExtentPoint does for cy, so both
    // calls report the same height.
    tm->tmHeight = cwLogicalDY(d->s, m.ascent + m.descent);
    // The part of the cell beyond the em: ascent 13 and descent 3 with an em of 14 leave 2 pixels.
    // It is never negative.
    tm->tmInternalLeading = cwLogicalDY(d->s, std::max(0, m.ascent + m.descent - m.em));
    tm->tmExternalLeading = 0;
    tm->tmAveCharWidth = cwLogicalDX(d->s, m.ave);
    tm->tmMaxCharWidth = cwLogicalDX(d->s, m.max);
    tm->tmWeight = weightOf(f->lf);
    tm->tmItalic = f->lf.lfItalic ? 1 : 0;
    tm->tmUnderlined = f->lf.lfUnderline ? 1 : 0;
    tm->tmStruckOut = f->lf.lfStrikeOut ? 1 : 0;
    tm->tmFirstChar = 32;
    tm->tmLastChar = 255;
    tm->tmDefaultChar = '?';
    tm->tmBreakChar = ' ';
    tm->tmPitchAndFamily = f->lf.lfPitchAndFamily;
    tm->tmCharSet = f->lf.lfCharSet;
    return TRUE;
}

BOOL GetCharWidth(HDC dc, UINT first, UINT last, int *widths) {
    CWDC *d = cwDCOf(dc);
    // The order test comes before the unsigned subtraction, which would otherwise wrap. At most
    // 65536 characters are accepted, and widths must have room for last - first + 1 entries.
    if (!d || !widths || last < first || last - first > 0xFFFF)
        return FALSE;
    CWFont *f = cwSelectedFont(d);
    const LOGFONT &lf = f->lf;
    int n = (int)(last - first + 1);
    if (isOutline(lf) && gProvider->advances) {
        // The provider writes to a scratch array, so widths is untouched if it fails and Qt takes
        // over below.
        std::vector<int> px((size_t)n, 0);
        if (gProvider->advances(lf.lfFaceName, weightOf(lf), lf.lfItalic ? 1 : 0, emPixels(d, f),
                                (int)first, (int)last, px.data())) {
            for (int i = 0; i < n; i++)
                widths[i] = cwLogicalDX(d->s, px[(size_t)i]);
            return TRUE;
        }
    }
    QFontMetrics fm(cwQtFont(d, f));
    for (int i = 0; i < n; i++) {
        UINT code = first + (UINT)i;
        widths[i] = cwLogicalDX(d->s, fm.horizontalAdvance(QChar((char16_t)code)));
    }
    return TRUE;
}

BOOL GetTextExtentPoint(HDC dc, const char *text, int count, SIZE *out) {
    CWDC *d = cwDCOf(dc);
    // Null text is accepted with a count of 0, which gives width 0 and the normal line height. The
    // text needs no terminator, as only count bytes are read.
    if (!d || !out || count < 0 || (!text && count > 0))
        return FALSE;
    CWFont *f = cwSelectedFont(d);
    DeviceMetrics m = deviceMetrics(d, f);
    out->cx = cwLogicalDX(d->s, count ? deviceWidth(d, f, text, count) : 0);
    out->cy = cwLogicalDY(d->s, m.ascent + m.descent);
    return TRUE;
}

DWORD GetTextExtent(HDC dc, const char *text, int count) {
    SIZE s{0, 0};
    if (!GetTextExtentPoint(dc, text, count, &s))
        return 0;
    // Each dimension keeps its low 16 bits: 300 by 20 packs to 0x0014012C. A failure answers 0.
    return (DWORD)(s.cx & 0xFFFF) | ((DWORD)(s.cy & 0xFFFF) << 16);
}

// ---- output ----

BOOL TextOut(HDC dc, int x, int y, const char *text, int count) {
    CWDC *d = cwDCOf(dc);
    if (!d || count < 0 || (!text && count > 0))
        return FALSE;
    // A recording DC hands the call over before the empty-string test, so nothing below, including
    // the move of the current position, runs for it.
    if (d->meta)
        return cwMetaRecordText(dc, x, y, text, count);
    if (count == 0)
        return TRUE;
    CWFont *f = cwSelectedFont(d);
    QFont qf = cwQtFont(d, f);
    QFontMetrics fm(qf);
    QString str = QString::fromLatin1(text, count);
    // Measured with the same QFont that paints, so that alignment, background cell and position
    // move fit the glyphs drawn.
    int width = fm.horizontalAdvance(str);
    int asc = fm.ascent(), desc = fm.descent(), height = asc + desc;
    UINT align = d->s.textAlign;
    bool useCP = (align & TA_UPDATECP) != 0;
    // With TA_UPDATECP the current position replaces x and y, which are ignored.
    POINT at = useCP ? d->s.cur : POINT{x, y};
    POINT p = cwToDevice(d->s, at.x, at.y);
    int left = p.x, top = p.y;
    // TA_CENTER (6) contains the TA_RIGHT bit (2), and TA_BASELINE (24) contains TA_BOTTOM (8).
    // The wider value must therefore be compared in full first, or centred text would be taken for
    // right-aligned.
    if ((align & TA_CENTER) == TA_CENTER)
        left -= width / 2;
    else if (align & TA_RIGHT)
        left -= width;
    if ((align & TA_BASELINE) == TA_BASELINE)
        top -= asc;
    else if (align & TA_BOTTOM)
        top -= height;
    // Done before any clipping, so text that is wholly clipped away still moves the position and a
    // following string lands in the right place.
    if (useCP) {
        int lw = cwLogicalDX(d->s, width);
        if ((align & TA_CENTER) == TA_CENTER)
            ;  // a centred string leaves the position where it was
        else if (align & TA_RIGHT)
            d->s.cur.x -= lw;
        else
            d->s.cur.x += lw;
    }

    QRect limit = cwDrawableBox(d);
    if (d->s.bkMode == OPAQUE) {
        CWMask cell;
        cell.init(QRect(left, top, width, height) & limit);
        // QRect's right and bottom are inclusive while span takes an exclusive end, hence the + 1.
        // The background goes down before the ink so that it cannot cover the glyphs.
        for (int yy = cell.box.top(); !cell.empty() && yy <= cell.box.bottom(); yy++)
            cell.span(yy, cell.box.left(), cell.box.right() + 1);
        cwPaintMaskSolid(d, cell, cwDeviceColor(d, d->s.bkColor), R2_COPYPEN);
    }
    // glyphs may reach past the advance box (italics, overhangs): render with a margin
    int margin = height / 2 + 2;
    // A 16 pixel high line gets a margin of 10 on each side, so a 50 pixel string is rendered into
    // a box 70 wide.
    QRect glyphBox(left - margin, top, width + 2 * margin, height);
    CWMask ink;
    ink.init(glyphBox & limit);
    if (ink.empty())
        return TRUE;
    // The image covers the whole glyph box, not just the clipped part; the loops below subtract
    // the box's corner to find a target pixel in it.
    QImage tmp(glyphBox.size(), QImage::Format_RGB32);
    if (tmp.isNull())
        return FALSE;
    tmp.fill(0xFF000000u);
    {
        // The inner scope ends the painter before the pixels are read. drawText takes the
        // baseline, so asc puts the top of the cell on row 0.
        QPainter painter(&tmp);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setFont(qf);
        painter.setPen(QColor(255, 255, 255));
        painter.drawText(QPoint(margin, asc), str);
    }
    for (int yy = ink.box.top(); yy <= ink.box.bottom(); yy++) {
        auto *row = reinterpret_cast<const uint32_t *>(tmp.constScanLine(yy - glyphBox.top()));
        // The text is white on black, so the green byte alone decides: 128 or more counts as ink.
        // The mask is all or nothing even if Qt delivers grey edges.
        for (int xx = ink.box.left(); xx <= ink.box.right(); xx++)
            if ((row[xx - glyphBox.left()] & 0xFF00) >= 0x8000)
                ink.set(xx, yy);
    }
    cwPaintMaskSolid(d, ink, cwDeviceColor(d, d->s.textColor), R2_COPYPEN);
    return TRUE;
}

// ---- font resources ----

int AddFontResource(const char *path) {
    if (!path || !path[0])
        return 0;
    auto &res = fontResources();
    // A path that is already loaded reuses its id instead of registering the file again. Additions
    // are not counted, so a single RemoveFontResource undoes any number of them.
    auto it = res.find(path);
    int id = it != res.end() ? it->second : QFontDatabase::addApplicationFont(QString::fromLocal8Bit(path));
    if (id < 0)
        return 0;
    res[path] = id;
    int families = (int)QFontDatabase::applicationFontFamilies(id).size();
    // A loaded font answers at least 1, because 0 means failure.
    return families > 0 ? families : 1;
}

BOOL RemoveFontResource(const char *path) {
    if (!path)
        return FALSE;
    auto &res = fontResources();
    auto it = res.find(path);
    if (it == res.end())
        return FALSE;
    bool ok = QFontDatabase::removeApplicationFont(it->second);
    // The entry goes even when Qt reports failure, so a later AddFontResource loads the file
    // afresh.
    res.erase(it);
    return ok ? TRUE : FALSE;
}

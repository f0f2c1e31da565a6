// Device contexts, drawing objects, primitives, regions and bitmaps.
//
// A DC draws on a target: a window's backing image (BeginPaint, GetDC), a
// memory bitmap (CreateCompatibleDC + SelectObject of a bitmap), and later a
// metafile being recorded or a printer. A DC holds pen, brush, font, text
// colour, background colour and mode, ROP2, polygon fill mode, mapping mode
// with window/viewport origin and extent, current position and clip region;
// SaveDC/RestoreDC stack all of it. Nothing is anti-aliased.
#pragma once

#include "platform/wintypes.h"

// ---- stock objects ----
enum {
    WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4,
    NULL_BRUSH = 5, HOLLOW_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8,
    OEM_FIXED_FONT = 10, ANSI_FIXED_FONT = 11, ANSI_VAR_FONT = 12, SYSTEM_FONT = 13,
    DEVICE_DEFAULT_FONT = 14, DEFAULT_PALETTE = 15, SYSTEM_FIXED_FONT = 16
};
// pen styles
enum { PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5, PS_INSIDEFRAME = 6 };
// hatch styles
enum { HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4, HS_DIAGCROSS = 5 };
// binary raster operations (SetROP2)
enum {
    R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4, R2_MASKPENNOT = 5,
    R2_NOT = 6, R2_XORPEN = 7, R2_NOTMASKPEN = 8, R2_MASKPEN = 9, R2_NOTXORPEN = 10, R2_NOP = 11,
    R2_MERGENOTPEN = 12, R2_COPYPEN = 13, R2_MERGEPENNOT = 14, R2_MERGEPEN = 15, R2_WHITE = 16
};
// ternary raster operations (BitBlt, StretchBlt, PatBlt)
enum : DWORD {
    SRCCOPY = 0x00CC0020u, SRCPAINT = 0x00EE0086u, SRCAND = 0x008800C6u, SRCINVERT = 0x00660046u,
    SRCERASE = 0x00440328u, NOTSRCCOPY = 0x00330008u, NOTSRCERASE = 0x001100A6u,
    MERGECOPY = 0x00C000CAu, MERGEPAINT = 0x00BB0226u, PATCOPY = 0x00F00021u,
    PATPAINT = 0x00FB0A09u, PATINVERT = 0x005A0049u, DSTINVERT = 0x00550009u,
    BLACKNESS = 0x00000042u, WHITENESS = 0x00FF0062u,
    // destination = (source AND destination) OR (NOT source AND pattern): the pattern where the
    // source is black, the destination kept where it is white (pattern through a mask)
    ROP_PSDPXAX = 0x00B8074Au
};
// polygon fill modes
enum { ALTERNATE = 1, WINDING = 2 };
// background modes
enum { TRANSPARENT = 1, OPAQUE = 2 };
// mapping modes
enum { MM_TEXT = 1, MM_LOMETRIC = 2, MM_HIMETRIC = 3, MM_LOENGLISH = 4, MM_HIENGLISH = 5, MM_TWIPS = 6, MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8 };
// text alignment
enum { TA_NOUPDATECP = 0, TA_UPDATECP = 1, TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_TOP = 0, TA_BOTTOM = 8, TA_BASELINE = 24 };
// StretchBlt modes
enum { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3 };
// region kinds (CombineRgn / GetRgnBox answers) and combine modes
enum { ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };
enum { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
// GetDeviceCaps
enum {
    TECHNOLOGY = 2, HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8, VERTRES = 10, BITSPIXEL = 12,
    PLANES = 14, NUMBRUSHES = 16, NUMPENS = 18, NUMFONTS = 22, NUMCOLORS = 24, RASTERCAPS = 38,
    LOGPIXELSX = 88, LOGPIXELSY = 90, SIZEPALETTE = 104
};
enum { DT_PLOTTER = 0, DT_RASDISPLAY = 1, DT_RASPRINTER = 2 };
enum { RC_BITBLT = 1, RC_STRETCHBLT = 0x0800, RC_PALETTE = 0x0100 };
// font weights, qualities, pitch and family
enum { FW_DONTCARE = 0, FW_NORMAL = 400, FW_BOLD = 700 };
enum { DEFAULT_QUALITY = 0, DRAFT_QUALITY = 1, PROOF_QUALITY = 2 };
enum { ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2, OEM_CHARSET = 255 };
enum { DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2, FF_DONTCARE = 0, FF_ROMAN = 16, FF_SWISS = 32, FF_MODERN = 48 };
// palettes
enum { PC_RESERVED = 1, PC_EXPLICIT = 2, PC_NOCOLLAPSE = 4 };

struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
};
struct LOGBRUSH {
    UINT lbStyle;  // BS_SOLID 0, BS_NULL 1, BS_HATCHED 2, BS_PATTERN 3
    COLORREF lbColor;
    int lbHatch;
};
enum { BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1, BS_HATCHED = 2, BS_PATTERN = 3 };

enum { LF_FACESIZE = 32 };
struct LOGFONT {
    int lfHeight;  // < 0: character height (em) in logical units; > 0: cell height
    int lfWidth;
    int lfEscapement;
    int lfOrientation;
    int lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
};

struct TEXTMETRIC {
    int tmHeight;
    int tmAscent;
    int tmDescent;
    int tmInternalLeading;
    int tmExternalLeading;
    int tmAveCharWidth;
    int tmMaxCharWidth;
    int tmWeight;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

struct BITMAP {
    int bmType;
    int bmWidth;
    int bmHeight;
    int bmWidthBytes;
    BYTE bmPlanes;
    BYTE bmBitsPixel;
    void *bmBits;
};

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};

// ---- objects ----
HGDIOBJ GetStockObject(int which);
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN *lp);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
// An 8 x 8 pattern from a bitmap (repeated when smaller). A monochrome pattern takes the DC's
// colours when drawn: black pixels ('#', bit 0 in CreateBitmap data) the text colour, white ones
// the background colour.
HBRUSH CreatePatternBrush(HBITMAP bm);
HBRUSH CreateBrushIndirect(const LOGBRUSH *lb);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strikeout, BYTE charset, BYTE outPrecision,
                 BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, const char *face);
HFONT CreateFontIndirect(const LOGFONT *lf);
// Selecting a region sets the clip region (a copy) and answers the region kind cast to HGDIOBJ.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);
BOOL DeleteObject(HGDIOBJ obj);
// Fills LOGPEN, LOGBRUSH, LOGFONT or BITMAP; answers the bytes written, 0 on failure.
int GetObject(HGDIOBJ obj, int size, void *out);

// ---- DC state ----
HDC CreateCompatibleDC(HDC dc);  // dc may be 0: compatible with the screen
BOOL DeleteDC(HDC dc);
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);  // saved < 0: relative (-1 the last one)
int SetROP2(HDC dc, int rop);
int GetROP2(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
// Smooth fills: while on, Polygon and PolyPolygon with a solid brush and
// R2_COPYPEN on a colour target blend their edge pixels by how much of each
// pixel the shape covers (vertices keep their fraction of a device pixel).
// Every other raster operation, pens and monochrome targets stay exact.
// Kept by SaveDC. Answers the previous setting.
BOOL cwSetSmoothFill(HDC dc, BOOL on);
// The coverage (0..255 per pixel) of polygons scaled by num / den, as a smooth
// fill computes it, into mask: width x height bytes, row by row, its first
// pixel at (left, top) of the scaled plane. FALSE for bad arguments.
BOOL cwRenderCoverage(const POINT *pts, const int *counts, int polygons, int fillMode, int num,
                      int den, int left, int top, int width, int height, BYTE *mask);
// Blends colour into dc by a coverage mask of width x height bytes whose first
// pixel lands on the logical point (x, y); the clip applies, the ROP2 does not.
BOOL cwBlendCoverage(HDC dc, int x, int y, int width, int height, const BYTE *mask, COLORREF colour);
// The inked stretches of a mask's rows, found once for a mask blended many
// times: [from, to) of non-zero coverage, full when all of it is 255. Row r's
// runs, left to right, are runs[rowStart[r]] .. runs[rowStart[r + 1] - 1].
struct CWCoverageRun {
    uint16_t from, to, full;
};
// cwRenderCoverage that also finds the mask's runs (width at most 65535):
// rowStart gets height + 1 entries, runs at most maxRuns. Answers the number
// of runs; -1 when there were more than maxRuns (the mask is made, the runs
// are not usable), -2 for bad arguments.
int cwRenderCoverageRuns(const POINT *pts, const int *counts, int polygons, int fillMode, int num,
                         int den, int left, int top, int width, int height, BYTE *mask,
                         int32_t *rowStart, CWCoverageRun *runs, int maxRuns);
// cwBlendCoverage from the mask and its runs (the same pixels, without looking
// at the empty and the full ones one by one).
BOOL cwBlendCoverageRuns(HDC dc, int x, int y, int width, int height, const BYTE *mask,
                         const int32_t *rowStart, const CWCoverageRun *runs, COLORREF colour);
int SetBkMode(HDC dc, int mode);
COLORREF SetBkColor(HDC dc, COLORREF c);
COLORREF SetTextColor(HDC dc, COLORREF c);
UINT SetTextAlign(HDC dc, UINT align);
int SetStretchBltMode(HDC dc, int mode);
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
// The classic calls answer the previous value packed as x low, y high (16 bits each).
DWORD SetWindowOrg(HDC dc, int x, int y);
DWORD SetWindowExt(HDC dc, int x, int y);
DWORD SetViewportOrg(HDC dc, int x, int y);
DWORD SetViewportExt(HDC dc, int x, int y);
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT *old);
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE *old);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT *old);
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE *old);
BOOL LPtoDP(HDC dc, POINT *pts, int count);
BOOL DPtoLP(HDC dc, POINT *pts, int count);
// Clipping works in device units; rectangles given in logical units are mapped first.
int SelectClipRgn(HDC dc, HRGN rgn);  // 0 removes the clip region
int IntersectClipRect(HDC dc, int l, int t, int r, int b);
int ExcludeClipRect(HDC dc, int l, int t, int r, int b);
int GetClipBox(HDC dc, RECT *r);  // logical units
BOOL PtVisible(HDC dc, int x, int y);
int GetDeviceCaps(HDC dc, int index);
COLORREF GetNearestColor(HDC dc, COLORREF c);

// ---- primitives (logical coordinates) ----
// A line leaves out its end point. Rectangle and Ellipse cover l..r-1 x t..b-1 (one pixel less
// on the right and at the bottom with the null pen); Polygon's outline reaches its vertices.
// Pens and brushes obey ROP2; FillRect, FrameRect, FillRgn, FrameRgn and text copy. The
// regions given to PaintRgn, FillRgn, FrameRgn and InvertRgn are in logical units.
DWORD MoveTo(HDC dc, int x, int y);
BOOL MoveToEx(HDC dc, int x, int y, POINT *old);
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT *pts, int count);
// lines polylines of counts[k] points each, drawn as that many Polyline calls in turn.
BOOL PolyPolyline(HDC dc, const POINT *pts, const DWORD *counts, DWORD lines);
// What MoveTo to pts[0] and LineTo to each further point draw, in one call: each
// line leaves out its end, and a pixel two lines share takes the raster operation
// twice. The current position ends at the last point. FALSE for no points.
BOOL cwLineChain(HDC dc, const POINT *pts, int count);
// What cwLineChain draws for each of chains runs of counts[k] points (each at
// least 1) in turn, in one call. FALSE for a count below 1.
BOOL cwLineChains(HDC dc, const POINT *pts, const int *counts, int chains);
BOOL Polygon(HDC dc, const POINT *pts, int count);
BOOL PolyPolygon(HDC dc, const POINT *pts, const int *counts, int polygons);
BOOL Rectangle(HDC dc, int l, int t, int r, int b);
// What Rectangle draws for each of count rectangles in turn, with the current pen
// and brush, in one call.
BOOL cwRectangles(HDC dc, const RECT *rects, int count);
BOOL Ellipse(HDC dc, int l, int t, int r, int b);
int FillRect(HDC dc, const RECT *r, HBRUSH br);
int FrameRect(HDC dc, const RECT *r, HBRUSH br);
void InvertRect(HDC dc, const RECT *r);
BOOL PaintRgn(HDC dc, HRGN rgn);
BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH br);
BOOL FrameRgn(HDC dc, HRGN rgn, HBRUSH br, int w, int h);
BOOL InvertRgn(HDC dc, HRGN rgn);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF c);
COLORREF GetPixel(HDC dc, int x, int y);  // 0xFFFFFFFF outside the target or the clip
BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                DWORD rop);
BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop);
BOOL TextOut(HDC dc, int x, int y, const char *text, int count);
DWORD GetTextExtent(HDC dc, const char *text, int count);  // width low, height high
BOOL GetTextExtentPoint(HDC dc, const char *text, int count, SIZE *out);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC *tm);
// Advances in logical units of characters first..last of the selected font.
BOOL GetCharWidth(HDC dc, UINT first, UINT last, int *widths);
int GetTextFace(HDC dc, int max, char *out);

// ---- regions (device coordinates) ----
HRGN CreateRectRgn(int l, int t, int r, int b);
HRGN CreateRectRgnIndirect(const RECT *r);
HRGN CreateEllipticRgn(int l, int t, int r, int b);
HRGN CreatePolygonRgn(const POINT *pts, int count, int fillMode);
HRGN CreatePolyPolygonRgn(const POINT *pts, const int *counts, int polygons, int fillMode);
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode);
void SetRectRgn(HRGN rgn, int l, int t, int r, int b);
int OffsetRgn(HRGN rgn, int dx, int dy);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const RECT *r);
BOOL EqualRgn(HRGN a, HRGN b);
int GetRgnBox(HRGN rgn, RECT *r);

// ---- bitmaps ----
// planes x bitsPerPixel 1 gives a monochrome bitmap; bits (may be 0) are rows padded to 16 bits.
HBITMAP CreateBitmap(int w, int h, UINT planes, UINT bitsPerPixel, const void *bits);
HBITMAP CreateCompatibleBitmap(HDC dc, int w, int h);
// A bitmap of the program's resources, by name (platform/resource.h).
HBITMAP LoadBitmap(HINSTANCE inst, const char *name);
DWORD GetBitmapDimension(HBITMAP bm);
// Copies up to count bytes of the bitmap's rows, top row first, each padded to
// 16 bits: a monochrome bitmap one bit a pixel, most significant first, 1 for
// white and 0 for black; a colour one 4 bytes a pixel (blue, green, red, 0).
// Answers the bytes copied, 0 on failure.
LONG GetBitmapBits(HBITMAP bm, LONG count, void *bits);

// ---- palettes (the display is true colour: these keep their entries for the program) ----
HPALETTE CreatePalette(const LOGPALETTE *lp);
HPALETTE SelectPalette(HDC dc, HPALETTE pal, BOOL background);
UINT RealizePalette(HDC dc);
UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY *out);
UINT SetPaletteEntries(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY *in);

// ---- rectangles ----
void SetRect(RECT *r, int l, int t, int rt, int b);
void SetRectEmpty(RECT *r);
BOOL IsRectEmpty(const RECT *r);
BOOL PtInRect(const RECT *r, POINT p);
BOOL IntersectRect(RECT *out, const RECT *a, const RECT *b);
BOOL UnionRect(RECT *out, const RECT *a, const RECT *b);
void OffsetRect(RECT *r, int dx, int dy);
void InflateRect(RECT *r, int dx, int dy);
BOOL EqualRect(const RECT *a, const RECT *b);
void CopyRect(RECT *dst, const RECT *src);

// ---- outline fonts ----
// The program's font manager binding tells the layer which faces are outline faces and
// how to measure them; fonts with such a face answer GetTextMetrics and GetCharWidth
// through it. sizePx is the em height in device pixels.
struct CWOutlineFontProvider {
    int (*isOutlineFace)(const char *face, int weight, int italic);
    // ascent/descent in pixels (descent positive), 0 when the face is unknown
    int (*metrics)(const char *face, int weight, int italic, int sizePx, int *ascent,
                   int *descent);
    // advances of codes first..last in whole pixels
    int (*advances)(const char *face, int weight, int italic, int sizePx, int first, int last,
                    int *out);
};
void cwSetOutlineFontProvider(const CWOutlineFontProvider *provider);
// The face, weight, italic and em height (device pixels) of the font selected in dc.
BOOL cwGetDCFont(HDC dc, char *face, int faceMax, int *weight, int *italic, int *height);

// Loads a font file for the interface (the ruler font); 0 when it cannot be loaded.
int AddFontResource(const char *path);
BOOL RemoveFontResource(const char *path);

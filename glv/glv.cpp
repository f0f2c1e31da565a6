// The exported entry points of the outline-font manager.
#define GLV_IMPLEMENTATION
#include "glv/glv.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

#include "glv/fontdb.h"

namespace {

enum { MAX_PIXEL_SIZE = 32767 };

// The outline walk in font units, transformed to the caller's 16.16 points
// only when a point is delivered, so a raised quadratic loses nothing to
// rounding before the last step.
struct Walk {
    double a, b, c, d, tx, ty;  // the caller's matrix, as reals
    // Divides every coordinate, so GLVGetOutline turns away a face where it is 0.
    double unitsPerEm;
    GLVMoveToProc moveTo;
    GLVLineToProc lineTo;
    GLVCurveToProc curveTo;
    GLVClosePathProc closePath;
    void *data;
    bool inContour = false;
    bool moveSent = false;  // a contour's move waits for its first segment
    bool lineHeld = false;  // the last line, dropped when it only closes the contour
    // All in untransformed font units: where the contour began, where the last segment ended (the
    // p0 of the next curve), and the end of the held line, meaningful only while lineHeld is set.
    FT_Vector start{}, current{}, held{};
    // Tells a halt asked for by a callback from a walk that ran to its end.
    bool stopped = false;
};

int32_t toFixed(double v) {
    // Rounds to the nearest 1/65536, halves upward, so 1.5 becomes 98304. The range checks come
    // before the cast, since converting a double that does not fit an int32_t is undefined.
    double f = std::floor(v * 65536.0 + 0.5);
    if (f > 2147483647.0)
        return INT32_MAX;
    if (f < -2147483648.0)
        return INT32_MIN;
    return (int32_t)f;
}

GLVPoint place(const Walk &w, double fx, double fy) {
    // Scales to a fraction of the em first, then applies the matrix. With 2048 units per em, a =
    // 12 and the other entries 0, x = 1024 becomes 0.5, then 6.0, delivered as 393216.
    double x = fx / w.unitsPerEm, y = fy / w.unitsPerEm;
    return GLVPoint{toFixed(w.a * x + w.c * y + w.tx), toFixed(w.b * x + w.d * y + w.ty)};
}

GLVPoint place(const Walk &w, const FT_Vector &v) { return place(w, (double)v.x, (double)v.y); }

// Answers FreeType's "stop" (non-zero) once any callback has answered 0.
int stop(Walk &w) {
    w.stopped = true;
    return 1;
}

int sendMove(Walk &w) {
    // Called before each segment, but delivers the contour's move only the first time.
    if (w.moveSent)
        return 0;
    w.moveSent = true;
    return w.moveTo(place(w, w.start), w.data) ? 0 : stop(w);
}

// Delivers the line kept back by onLine, preceded by the move if that is still due. Every later
// segment calls this first, so segments reach the caller in outline order.
int releaseLine(Walk &w) {
    if (!w.lineHeld)
        return 0;
    w.lineHeld = false;
    if (sendMove(w))
        return 1;
    return w.lineTo(place(w, w.held), w.data) ? 0 : stop(w);
}

// FreeType ends a contour with a line back to its start, which closePath already implies. For a
// triangle A, B, C the caller gets move A, line B, line C and close; the held line to A is
// dropped. A held line that ends elsewhere is a real edge and is delivered first. Start and end
// are compared as integers, so no rounding can hide a match.
int endContour(Walk &w) {
    if (!w.inContour)
        return 0;
    w.inContour = false;
    if (w.lineHeld && (w.held.x != w.start.x || w.held.y != w.start.y)) {
        if (releaseLine(w))
            return 1;
    }
    w.lineHeld = false;
    // A lone point (a contour without segments) draws nothing and is left out.
    if (!w.moveSent)
        return 0;
    return w.closePath(w.data) ? 0 : stop(w);
}

int onMove(const FT_Vector *to, void *user) {
    Walk &w = *static_cast<Walk *>(user);
    // FreeType reports no end of contour, so the next move closes the previous one; the last is
    // closed by GLVGetOutline.
    if (endContour(w))
        return 1;
    w.inContour = true;
    w.moveSent = false;
    w.start = w.current = *to;
    return 0;
}

int onLine(const FT_Vector *to, void *user) {
    Walk &w = *static_cast<Walk *>(user);
    if (releaseLine(w))
        return 1;
    // Held rather than sent, because only the next event shows whether this line merely closes the
    // contour.
    w.lineHeld = true;
    w.held = w.current = *to;
    return 0;
}

// A quadratic from p0 through q to p2 is the cubic with controls
// p0 + 2/3 (q - p0) and p2 + 2/3 (q - p2): the same curve, not an approximation.
int onConic(const FT_Vector *control, const FT_Vector *to, void *user) {
    Walk &w = *static_cast<Walk *>(user);
    if (releaseLine(w) || sendMove(w))
        return 1;
    double x0 = (double)w.current.x, y0 = (double)w.current.y;
    double qx = (double)control->x, qy = (double)control->y;
    double x2 = (double)to->x, y2 = (double)to->y;
    // From (0,0) through (300,600) to (600,0) the controls are (200,400) and (400,400). They are
    // worked out as reals and rounded only inside place.
    GLVPoint c1 = place(w, x0 + 2.0 * (qx - x0) / 3.0, y0 + 2.0 * (qy - y0) / 3.0);
    GLVPoint c2 = place(w, x2 + 2.0 * (qx - x2) / 3.0, y2 + 2.0 * (qy - y2) / 3.0);
    w.current = *to;
    return w.curveTo(c1, c2, place(w, *to), w.data) ? 0 : stop(w);
}

int onCubic(const FT_Vector *control1, const FT_Vector *control2, const FT_Vector *to, void *user) {
    Walk &w = *static_cast<Walk *>(user);
    if (releaseLine(w) || sendMove(w))
        return 1;
    w.current = *to;
    return w.curveTo(place(w, *control1), place(w, *control2), place(w, *to), w.data) ? 0
                                                                                        : stop(w);
}

FT_Face faceFor(const GLVFontSpec *font) {
    if (!font)
        return nullptr;
    char face[GLV_FACE_MAX];
    // The copy makes a terminated name, which the lookup needs, from a field that may fill its
    // whole buffer.
    glvCopyFaceName(face, font->face);
    return glvResolveFace(face, font->weight, font->italic);
}

long roundDiv(long long num, long long den) {
    // Rounds to nearest with halves upward, for negative values too: 1854 * 16 / 2048 is 14.48 and
    // gives 14.
    return (long)std::floor((double)num / (double)den + 0.5);
}

// Layout asks for one character's advance at a time, at a handful of sizes:
// the 256 advances of a face at a size are measured once, hinted as the
// screen shows them.
const std::vector<int> *advancesAt(FT_Face face, int sizePx) {
    static std::map<std::pair<FT_Face, int>, std::vector<int>> cache;
    // The face pointer can serve as a key because the database never closes a face while the
    // program runs, so its address is not reused for another.
    auto key = std::make_pair(face, sizePx);
    auto it = cache.find(key);
    if (it != cache.end())
        return &it->second;
    if (FT_Set_Pixel_Sizes(face, 0, (FT_UInt)sizePx) != 0)
        return nullptr;
    std::vector<int> widths(256, 0);
    for (unsigned code = 0; code < 256; ++code) {
        FT_UInt gid = glvGlyphIndex(face, code);
        // A code without a glyph has index 0 and so gets the width of the font's missing-glyph
        // shape. Only a failed load leaves the width at 0.
        if (FT_Load_Glyph(face, gid, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0)
            widths[code] = (int)((face->glyph->advance.x + 32) >> 6);
    }
    // Emptied whole at 64 entries instead of growing on. Pointers returned earlier die with it, so
    // a caller must be done with one before asking for the next.
    if (cache.size() >= 64)
        cache.clear();
    return &cache.emplace(key, std::move(widths)).first->second;
}

// The fill path the library accumulates between GLVFillStart and GLVFillEnd.
struct FillPath {
    bool open = false;
    std::vector<GLVPoint> points;
};
FillPath fillPath;
int deferState = 0;

// Takes points only between GLVFillStart and GLVFillEnd; at other times it answers 0 and stores
// nothing.
int fillAppend(std::initializer_list<GLVPoint> pts) {
    if (!fillPath.open)
        return 0;
    fillPath.points.insert(fillPath.points.end(), pts);
    return 1;
}

}  // namespace

extern "C" {

unsigned GLVGetVersion(void) { return GLV_VERSION; }

int GLVFontAvailable(const char *face, int weight, int italic, int underline, int strikeout,
                     uint16_t *outFlag) {
    char name[GLV_FACE_MAX];
    glvCopyFaceName(name, face);
    int available = glvFaceAvailable(name, weight, italic);
    if (outFlag)
        *outFlag = (uint16_t)available;
    return available;
}

// Writes the family name of the face that really serves the request, cut to GLV_FACE_MAX - 1
// characters, so out needs room for GLV_FACE_MAX bytes. On failure out is left untouched.
int GLVFaceStandIn(const char *face, int weight, int italic, char *out) {
    if (!out)
        return 0;
    char name[GLV_FACE_MAX];
    glvCopyFaceName(name, face);
    FT_Face found = glvResolveFace(name, weight, italic);
    if (!found || !found->family_name)
        return 0;
    glvCopyFaceName(out, found->family_name);
    return 1;
}

int GLVXYShowText(void *dc, int x, int y, const char *text, int count) { return 0; }

// Answers 0 for success and 1 for failure, the reverse of the other calls here. A failure can come
// after some callbacks have run, so the caller must then discard what it received. A glyph without
// contours succeeds with no callback at all.
int GLVGetOutline(const GLVFontSpec *font, unsigned code, const int32_t matrix[6],
                  GLVMoveToProc moveTo, GLVLineToProc lineTo, GLVCurveToProc curveTo,
                  GLVClosePathProc closePath, void *data) {
    if (!matrix || !moveTo || !lineTo || !curveTo || !closePath)
        return 1;
    FT_Face face = faceFor(font);
    if (!face || face->units_per_EM == 0)
        return 1;
    FT_UInt gid = glvGlyphIndex(face, code);
    // Index 0 is the missing-glyph shape, which is refused here although GLVGetAdvances measures
    // it.
    if (!gid)
        return 1;
    // Unscaled loading keeps the font's own integer units, independent of the pixel size another
    // call left on the shared face. The outline sits in the face's glyph slot and lasts until the
    // next load on that face.
    if (FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return 1;

    Walk w;
    w.a = matrix[0] / 65536.0;
    w.b = matrix[1] / 65536.0;
    w.c = matrix[2] / 65536.0;
    w.d = matrix[3] / 65536.0;
    w.tx = matrix[4] / 65536.0;
    w.ty = matrix[5] / 65536.0;
    w.unitsPerEm = face->units_per_EM;
    w.moveTo = moveTo;
    w.lineTo = lineTo;
    w.curveTo = curveTo;
    w.closePath = closePath;
    w.data = data;

    FT_Outline_Funcs funcs{};
    funcs.move_to = onMove;
    funcs.line_to = onLine;
    funcs.conic_to = onConic;
    funcs.cubic_to = onCubic;
    FT_Error err = FT_Outline_Decompose(&face->glyph->outline, &funcs, &w);
    if (err || w.stopped)
        return 1;
    // Closes the last contour, which no further move follows; the callbacks it triggers can still
    // turn the answer into 1.
    return endContour(w) ? 1 : 0;
}

int GLVFillStart(void *dc) {
    fillPath.open = true;
    // Starting again while a path is open drops the points gathered so far.
    fillPath.points.clear();
    return 1;
}

int GLVFillMoveTo(GLVPoint p) { return fillAppend({p}); }

int GLVFillLineTo(GLVPoint p) { return fillAppend({p}); }

int GLVFillCurveTo(GLVPoint c1, GLVPoint c2, GLVPoint end) { return fillAppend({c1, c2, end}); }

int GLVFillClosePath(void) { return fillPath.open ? 1 : 0; }

int GLVFillEnd(void) {
    fillPath.open = false;
    fillPath.points.clear();
    // clear keeps the capacity, so this asks for the memory of a large path to be given back.
    fillPath.points.shrink_to_fit();
    return 1;
}

int GLVSetDeferState(int defer) {
    int previous = deferState;
    // Stored as 0 or 1, so the answer can be passed back later to restore the earlier state.
    deferState = defer ? 1 : 0;
    return previous;
}

int GLVFontSelected(void *dc) { return 0; }

int GLVForceCreate(void) { return 1; }

int GLVForceExactWidth(int exact) { return 1; }

int GLVGetMetrics(const GLVFontSpec *font, int sizePx, int *ascent, int *descent) {
    if (sizePx < 1 || sizePx > MAX_PIXEL_SIZE)
        return 0;
    FT_Face face = faceFor(font);
    if (!face || face->units_per_EM == 0)
        return 0;
    // FreeType's descender is negative below the baseline; flipping it makes both values positive
    // distances.
    long long up = face->ascender, down = -(long long)face->descender;
    const TT_OS2 *os2 = (const TT_OS2 *)FT_Get_Sfnt_Table(face, FT_SFNT_OS2);
    // FreeType marks an absent OS/2 table with version 0xFFFF. The Windows extents replace both
    // values together when either is non-zero, so ascent and descent come from the same source.
    if (os2 && os2->version != 0xFFFF && (os2->usWinAscent || os2->usWinDescent)) {
        up = os2->usWinAscent;
        down = os2->usWinDescent;
    }
    if (ascent)
        *ascent = (int)roundDiv(up * sizePx, face->units_per_EM);
    if (descent)
        *descent = (int)roundDiv(down * sizePx, face->units_per_EM);
    return 1;
}

int GLVGetAdvances(const GLVFontSpec *font, int sizePx, int first, int last, int *out) {
    if (!out || sizePx < 1 || sizePx > MAX_PIXEL_SIZE || first < 0 || last > 255 || first > last)
        return 0;
    FT_Face face = faceFor(font);
    if (!face)
        return 0;
    const std::vector<int> *widths = advancesAt(face, sizePx);
    if (!widths)
        return 0;
    for (int code = first; code <= last; ++code)
        out[code - first] = (*widths)[code];
    return 1;
}

int GLVListFaces(GLVFaceProc proc, void *data) { return glvListFamilies(proc, data); }

// Renders each code and adds up its bitmap bytes, giving one number for a whole text. Codes
// without a glyph or that fail to load add nothing, and n = 0 gives 0, so -1 always means a
// refused request.
long long GLVRenderReference(const GLVFontSpec *font, int sizePx, const unsigned char *codes,
                             int n) {
    if (!codes || n < 0 || sizePx < 1 || sizePx > MAX_PIXEL_SIZE)
        return -1;
    FT_Face face = faceFor(font);
    // The size is set on every call, because advancesAt may have left the shared face at another
    // one.
    if (!face || FT_Set_Pixel_Sizes(face, 0, (FT_UInt)sizePx) != 0)
        return -1;
    long long sum = 0;
    for (int i = 0; i < n; ++i) {
        FT_UInt gid = glvGlyphIndex(face, codes[i]);
        if (!gid || FT_Load_Glyph(face, gid, FT_LOAD_RENDER) != 0)
            continue;
        const FT_Bitmap &bm = face->glyph->bitmap;
        for (unsigned y = 0; y < bm.rows; ++y) {
            // The cast keeps the product signed; an unsigned y times a negative pitch would wrap.
            // Rows may be padded, so the inner loop stops at width, not at pitch.
            const unsigned char *row = bm.buffer + (long)y * bm.pitch;
            for (unsigned x = 0; x < bm.width; ++x)
                sum += row[x];
        }
    }
    return sum;
}

}  // extern "C"

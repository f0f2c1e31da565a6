// Glyphvane, the outline-font manager: a shared library (libglv.so) that the
// program loads by name at start-up and binds entry point by entry point.
//
// Only plain C types cross this boundary. Points are 16.16 fixed values
// (0x00010000 is 1.0); faces are named by family, as a font menu shows them.
// The library keeps program-wide caches and is not thread-safe: one thread
// calls it.
//
// The program never links the library; it includes this header for the types
// and the entry-point signatures (the GLV...Fn typedefs) and binds them with
// the system's module loader. The library's own sources define
// GLV_IMPLEMENTATION before including this header, which adds the
// prototypes of the exported functions.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Version 1.1: major in the low byte, minor in the high byte.
enum { GLV_VERSION = 0x0101 };

// Face names are at most 31 characters plus the terminator, as in a logical font.
enum { GLV_FACE_MAX = 32 };

// A point in 16.16 fixed units.
struct GLVPoint {
    int32_t x;
    int32_t y;
};

// The font an outline or a measurement is asked for: family name, weight
// (100 to 900, 400 normal, 700 bold) and italic (non-zero for italic).
// face need not be terminated inside its 32 bytes; at most 31 are read.
struct GLVFontSpec {
    char face[GLV_FACE_MAX];
    int weight;
    int italic;
};

// Outline callbacks. Each answers non-zero to go on, 0 to stop the walk.
// data is the caller's pointer, passed through untouched.
typedef int (*GLVMoveToProc)(struct GLVPoint p, void *data);
typedef int (*GLVLineToProc)(struct GLVPoint p, void *data);
typedef int (*GLVCurveToProc)(struct GLVPoint c1, struct GLVPoint c2, struct GLVPoint end,
                              void *data);
typedef int (*GLVClosePathProc)(void *data);

// Face listing callback: one family name (terminated, at most 31 characters).
// Answers non-zero to go on, 0 to stop.
typedef int (*GLVFaceProc)(const char *family, void *data);

// ---- entry points, by the names the binding looks up ----

// GLVGetVersion: the library version, GLV_VERSION.
typedef unsigned (*GLVGetVersionFn)(void);

// GLVFontAvailable: non-zero when face names an installed scalable outline
// family (case-insensitive), or a family the system's font configuration
// declares a same-metric stand-in for an installed one (the way "Times"
// stands for a clone of that face). A face that the configuration merely falls
// back on for any unknown name is not available. weight and italic do not
// decide availability: every installed family answers for every style, and
// outlines and measurements use its nearest face (no synthesised bold or
// slant). underline and strikeout are ignored. outFlag, when not 0, receives
// 1 when available and 0 otherwise. face may be 0 (answers 0).
typedef int (*GLVFontAvailableFn)(const char *face, int weight, int italic, int underline,
                                  int strikeout, uint16_t *outFlag);

// GLVXYShowText: the library does not draw text; answers 0 (nothing drawn).
typedef int (*GLVXYShowTextFn)(void *dc, int x, int y, const char *text, int count);

// GLVGetOutline: delivers the outline of character code (8 bits, Windows
// code page 1252) of font through the four callbacks, unhinted, in points with
// y downward: each outline point (x, y) in em units (y up) becomes
// (a x + c y + tx, b x + d y + ty) for matrix = a, b, c, d, tx, ty in 16.16, so
// the matrix (size, 0, 0, -size, 0, 0) gives points at size points with y
// downward. Every contour starts with moveTo and ends with closePath (the
// closing line is implied, not sent as lineTo); quadratic segments come as the
// exactly equivalent cubics. Answers 0 when the whole outline was delivered
// (a glyph without contours, such as a space, delivers nothing and answers 0);
// non-zero when the face is unknown, the code has no glyph (code 0 never has
// one), a callback is 0, or a callback answered 0 (the walk stops there).
typedef int (*GLVGetOutlineFn)(const struct GLVFontSpec *font, unsigned code,
                               const int32_t matrix[6], GLVMoveToProc moveTo,
                               GLVLineToProc lineTo, GLVCurveToProc curveTo,
                               GLVClosePathProc closePath, void *data);

// GLVFillStart .. GLVFillEnd: a path accumulated between start and end, which
// end discards (the program fills its own polygons). Each answers 1; the
// moves, lines, curves and closes outside a start/end pair are ignored and
// answer 0.
typedef int (*GLVFillStartFn)(void *dc);
typedef int (*GLVFillMoveToFn)(struct GLVPoint p);
typedef int (*GLVFillLineToFn)(struct GLVPoint p);
typedef int (*GLVFillCurveToFn)(struct GLVPoint c1, struct GLVPoint c2, struct GLVPoint end);
typedef int (*GLVFillClosePathFn)(void);
typedef int (*GLVFillEndFn)(void);

// GLVSetDeferState: records a defer flag and answers the previous one (0 at load).
typedef int (*GLVSetDeferStateFn)(int defer);

// GLVFontSelected: the library realises no fonts in contexts; answers 0.
typedef int (*GLVFontSelectedFn)(void *dc);

// GLVForceCreate, GLVForceExactWidth (optional entries): the library holds no
// realised fonts that could be renewed or made exact; they answer 1.
typedef int (*GLVForceCreateFn)(void);
typedef int (*GLVForceExactWidthFn)(int exact);

// GLVGetMetrics: ascent and descent (both positive, whole pixels) of font at
// an em height of sizePx device pixels (1 to 32767), from the face's Windows
// ascent/descent when it has them, else its typographic ones, rounded to the
// nearest pixel. Answers non-zero on success, 0 for an unknown face or a bad
// size (outputs untouched). Either output may be 0.
typedef int (*GLVGetMetricsFn)(const struct GLVFontSpec *font, int sizePx, int *ascent,
                               int *descent);

// GLVGetAdvances: the advances, in whole pixels as the screen shows them
// (hinted at sizePx), of codes first..last (0 to 255, first <= last) into
// out[0 .. last - first]. A code without a glyph gets the advance of the
// face's missing-glyph shape. Answers non-zero on success, 0 for an unknown
// face, a bad size or range (out untouched).
typedef int (*GLVGetAdvancesFn)(const struct GLVFontSpec *font, int sizePx, int first,
                                int last, int *out);

// GLVListFaces: calls proc once for each family name of the installed
// scalable outline faces, sorted and without duplicates (names longer than 31
// characters are left out: no face name can hold them). Answers the number of
// names delivered.
typedef int (*GLVListFacesFn)(GLVFaceProc proc, void *data);

// GLVRenderReference: not bound by the program. Renders the n glyphs of codes
// with the font engine's own rasteriser at an em height of sizePx pixels
// (hinted, anti-aliased, upright: no path, no cache) and answers the sum of
// their coverage values (0..255 per pixel), so that a benchmark can set the
// cost of the program's bent glyphs beside plain rendering. -1 for an
// unknown face, a bad size or count.
typedef long long (*GLVRenderReferenceFn)(const struct GLVFontSpec *font, int sizePx,
                                          const unsigned char *codes, int n);

// GLVFaceStandIn (optional entry): the family name of the installed face
// that draws face in weight and italic (the face itself, or the stand-in the
// font configuration names for it, as for "Times") into out, at most 31
// characters and terminated. Answers non-zero when some face draws it, 0
// otherwise (out untouched).
typedef int (*GLVFaceStandInFn)(const char *face, int weight, int italic, char *out);

#ifdef GLV_IMPLEMENTATION
#define GLV_EXPORT __attribute__((visibility("default")))
GLV_EXPORT unsigned GLVGetVersion(void);
GLV_EXPORT int GLVFontAvailable(const char *face, int weight, int italic, int underline,
                                int strikeout, uint16_t *outFlag);
GLV_EXPORT int GLVXYShowText(void *dc, int x, int y, const char *text, int count);
GLV_EXPORT int GLVGetOutline(const struct GLVFontSpec *font, unsigned code,
                             const int32_t matrix[6], GLVMoveToProc moveTo, GLVLineToProc lineTo,
                             GLVCurveToProc curveTo, GLVClosePathProc closePath, void *data);
GLV_EXPORT int GLVFillStart(void *dc);
GLV_EXPORT int GLVFillMoveTo(struct GLVPoint p);
GLV_EXPORT int GLVFillLineTo(struct GLVPoint p);
GLV_EXPORT int GLVFillCurveTo(struct GLVPoint c1, struct GLVPoint c2, struct GLVPoint end);
GLV_EXPORT int GLVFillClosePath(void);
GLV_EXPORT int GLVFillEnd(void);
GLV_EXPORT int GLVSetDeferState(int defer);
GLV_EXPORT int GLVFontSelected(void *dc);
GLV_EXPORT int GLVForceCreate(void);
GLV_EXPORT int GLVForceExactWidth(int exact);
GLV_EXPORT int GLVGetMetrics(const struct GLVFontSpec *font, int sizePx, int *ascent,
                             int *descent);
GLV_EXPORT int GLVGetAdvances(const struct GLVFontSpec *font, int sizePx, int first, int last,
                              int *out);
GLV_EXPORT int GLVListFaces(GLVFaceProc proc, void *data);
GLV_EXPORT int GLVFaceStandIn(const char *face, int weight, int italic, char *out);
GLV_EXPORT long long GLVRenderReference(const struct GLVFontSpec *font, int sizePx,
                                        const unsigned char *codes, int n);
#endif

#ifdef __cplusplus
}
#endif

// The binding to the outline-font manager (libglv.so beside the executable):
// loading it, binding its entry points by name, and the calls the rest of the
// program makes through it. While bound, the platform layer measures outline
// faces through the manager (GetTextMetrics, GetCharWidth).
#pragma once

#include "core/fixedat.h"
#include "glv/glv.h"
#include "platform/wintypes.h"

// The bound entry points, program-wide. All are 0 while the manager is not
// bound; once bound every one is set except the two optional ones.
struct GLVBinding {
    void *module;
    GLVGetVersionFn getVersion;
    GLVFontAvailableFn fontAvailable;
    GLVXYShowTextFn xyShowText;
    GLVGetOutlineFn getOutline;
    GLVFillStartFn fillStart;
    GLVFillMoveToFn fillMoveTo;
    GLVFillLineToFn fillLineTo;
    GLVFillCurveToFn fillCurveTo;
    GLVFillClosePathFn fillClosePath;
    GLVFillEndFn fillEnd;
    GLVSetDeferStateFn setDeferState;
    GLVFontSelectedFn fontSelected;
    GLVForceCreateFn forceCreate;          // optional, may stay 0
    GLVForceExactWidthFn forceExactWidth;  // optional, may stay 0
    GLVGetMetricsFn getMetrics;
    GLVGetAdvancesFn getAdvances;
    GLVListFacesFn listFaces;
    GLVFaceStandInFn faceStandIn;          // optional, may stay 0
};
extern GLVBinding glvBinding;

// Loads "libglv.so" from the executable's directory and binds it (GLVLoadFrom).
// Answers 1 when bound (at once when it already is), 0 when the module is
// missing or lacks an entry point.
int GLVProperlyLoaded(void);

// Loads the module at path (a bare name is looked for beside the executable
// first) and binds the entry points in the manager's documented order; the
// first one missing gives 0 and leaves nothing loaded or bound. The metric and
// listing entries come last and are required too. On success the outline-font
// measurements of the platform layer are routed to the manager. Any earlier
// binding is released first. Answers 1 or 0.
int GLVLoadFrom(const char *path);

// Releases the manager (shutdown, or before rebinding): the platform layer
// stops asking it, the module is closed and every entry is cleared.
void unloadGLV(void);

// The manager's version, major in the low byte and minor in the high byte;
// 0 when not bound.
unsigned GLVGetVersion(void);

// Non-zero when face (a name of at most 31 characters; longer ones are cut
// as a logical font cuts them) is available in weight and italic. 0 when not
// bound.
int glvFontAvailable(const char *face, int weight, int italic);

// Delivers the outline of code in the font selected in hdc through the four
// callbacks (see GLVGetOutline in glv/glv.h); matrix is a, b, c, d, tx, ty in
// Fixed, (size, 0, 0, -size, 0, 0) for points at size with y downward. Answers
// 0 when the outline was delivered, non-zero otherwise (not bound, no font in
// hdc, unknown face, no glyph, a callback answered 0).
int glvGetOutline(HDC hdc, UINT code, const Fixed matrix[6], GLVMoveToProc moveTo,
                  GLVLineToProc lineTo, GLVCurveToProc curveTo, GLVClosePathProc closePath,
                  void *data);

// To be called right before every CreateFont of an outline font: tells a
// manager of version 1.1 or later that offers it to make the font afresh.
void glvForceCreate(void);

// Calls proc once per installed outline family (sorted, at most 31
// characters each); answers the number given, 0 when not bound.
int glvListFaces(GLVFaceProc proc, void *data);

// The family name of the installed face that draws face (itself or its
// stand-in) into out (32 bytes); 0 when none does or the manager cannot say.
int glvFaceStandIn(const char *face, int weight, int italic, char *out);

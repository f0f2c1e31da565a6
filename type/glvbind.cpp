#include "type/glvbind.h"

#include <cstring>
#include <string>

#include "platform/gdi.h"
#include "platform/kernel.h"

GLVBinding glvBinding = {};

namespace {

template <typename F>
bool bindEntry(void *module, const char *name, F &slot) {
    void *symbol = cwModuleSymbol(module, name);
    slot = reinterpret_cast<F>(symbol);
    return symbol != nullptr;
}

// A face name for the manager: cut to 31 characters, always terminated.
void fillSpec(GLVFontSpec *font, const char *face, int weight, int italic) {
    int n = 0;
    if (face)
        for (; n < GLV_FACE_MAX - 1 && face[n]; ++n)
            font->face[n] = face[n];
    font->face[n] = '\0';
    font->weight = weight;
    font->italic = italic ? 1 : 0;
}

int providerIsOutlineFace(const char *face, int weight, int italic) {
    return glvFontAvailable(face, weight, italic);
}

int providerMetrics(const char *face, int weight, int italic, int sizePx, int *ascent,
                    int *descent) {
    if (!glvBinding.getMetrics)
        return 0;
    GLVFontSpec font;
    fillSpec(&font, face, weight, italic);
    return glvBinding.getMetrics(&font, sizePx, ascent, descent);
}

int providerAdvances(const char *face, int weight, int italic, int sizePx, int first, int last,
                     int *out) {
    if (!glvBinding.getAdvances)
        return 0;
    GLVFontSpec font;
    fillSpec(&font, face, weight, italic);
    return glvBinding.getAdvances(&font, sizePx, first, last, out);
}

const CWOutlineFontProvider outlineProvider = {providerIsOutlineFace, providerMetrics,
                                               providerAdvances};

}  // namespace

int GLVProperlyLoaded(void) {
    if (glvBinding.module)
        return 1;
    std::string path = std::string(cwProgramDir()) + "libglv.so";
    return GLVLoadFrom(path.c_str());
}

int GLVLoadFrom(const char *path) {
    unloadGLV();
    void *module = cwLoadModule(path);
    if (!module)
        return 0;
    GLVBinding b = {};
    b.module = module;
    // The manager's own entries in its documented order, then ours for metrics
    // and the face list; && stops at the first one missing.
    bool bound = bindEntry(module, "GLVGetVersion", b.getVersion) &&
                 bindEntry(module, "GLVFontAvailable", b.fontAvailable) &&
                 bindEntry(module, "GLVXYShowText", b.xyShowText) &&
                 bindEntry(module, "GLVGetOutline", b.getOutline) &&
                 bindEntry(module, "GLVFillStart", b.fillStart) &&
                 bindEntry(module, "GLVFillMoveTo", b.fillMoveTo) &&
                 bindEntry(module, "GLVFillLineTo", b.fillLineTo) &&
                 bindEntry(module, "GLVFillCurveTo", b.fillCurveTo) &&
                 bindEntry(module, "GLVFillClosePath", b.fillClosePath) &&
                 bindEntry(module, "GLVFillEnd", b.fillEnd) &&
                 bindEntry(module, "GLVSetDeferState", b.setDeferState) &&
                 bindEntry(module, "GLVFontSelected", b.fontSelected) &&
                 bindEntry(module, "GLVGetMetrics", b.getMetrics) &&
                 bindEntry(module, "GLVGetAdvances", b.getAdvances) &&
                 bindEntry(module, "GLVListFaces", b.listFaces);
    if (!bound) {
        cwFreeModule(module);
        return 0;
    }
    bindEntry(module, "GLVForceCreate", b.forceCreate);
    bindEntry(module, "GLVForceExactWidth", b.forceExactWidth);
    bindEntry(module, "GLVFaceStandIn", b.faceStandIn);
    glvBinding = b;
    cwSetOutlineFontProvider(&outlineProvider);
    return 1;
}

void unloadGLV(void) {
    if (!glvBinding.module)
        return;
    // The layer must stop calling into the module before it goes away.
    cwSetOutlineFontProvider(nullptr);
    void *module = glvBinding.module;
    glvBinding = GLVBinding{};
    cwFreeModule(module);
}

unsigned GLVGetVersion(void) { return glvBinding.getVersion ? glvBinding.getVersion() : 0; }

int glvFontAvailable(const char *face, int weight, int italic) {
    if (!glvBinding.fontAvailable)
        return 0;
    GLVFontSpec font;
    fillSpec(&font, face, weight, italic);
    uint16_t flag = 0;  // the manager sets it; nothing here reads it
    return glvBinding.fontAvailable(font.face, font.weight, font.italic, 0, 0, &flag);
}

int glvGetOutline(HDC hdc, UINT code, const Fixed matrix[6], GLVMoveToProc moveTo,
                  GLVLineToProc lineTo, GLVCurveToProc curveTo, GLVClosePathProc closePath,
                  void *data) {
    if (!glvBinding.getOutline || !matrix)
        return 1;
    char face[GLV_FACE_MAX] = {};
    int weight = 0, italic = 0, height = 0;
    if (!cwGetDCFont(hdc, face, GLV_FACE_MAX, &weight, &italic, &height))
        return 1;
    GLVFontSpec font;
    fillSpec(&font, face, weight, italic);
    return glvBinding.getOutline(&font, code, matrix, moveTo, lineTo, curveTo, closePath, data);
}

void glvForceCreate(void) {
    unsigned version = GLVGetVersion();
    unsigned major = version & 0xFF, minor = (version >> 8) & 0xFF;
    if (glvBinding.forceCreate && (major > 1 || (major == 1 && minor != 0)))
        glvBinding.forceCreate();
}

int glvListFaces(GLVFaceProc proc, void *data) {
    if (!glvBinding.listFaces || !proc)
        return 0;
    return glvBinding.listFaces(proc, data);
}

int glvFaceStandIn(const char *face, int weight, int italic, char *out) {
    if (!glvBinding.faceStandIn || !face || !out)
        return 0;
    char name[GLV_FACE_MAX] = {};
    strncpy(name, face, GLV_FACE_MAX - 1);
    char found[GLV_FACE_MAX] = {};
    if (!glvBinding.faceStandIn(name, weight, italic, found))
        return 0;
    found[GLV_FACE_MAX - 1] = 0;
    memcpy(out, found, GLV_FACE_MAX);
    return 1;
}

#include "type/glvbind.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/memory.h"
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

// ---- outlines kept per font, code and matrix ----
//
// Asking the manager for an outline loads the glyph and walks its contours;
// a text asks for the same few dozen outlines again and again, and every
// rebuild of a text asks for all of them once more. The calls the manager made
// for one face, weight, slant, height, code and matrix are kept in a
// discardable block and played back to the next caller. Only the entry point
// bound from the module is remembered: one put in its place is asked every
// time, since nothing says it answers the same twice.

struct OutlineKey {
    char face[GLV_FACE_MAX];  // zero-filled past the name
    int32_t weight, italic, height;
    uint32_t code;
    int32_t matrix[6];
    bool operator==(const OutlineKey &o) const { return memcmp(this, &o, sizeof *this) == 0; }
};

struct OutlineKeyHash {
    size_t operator()(const OutlineKey &k) const {
        const unsigned char *b = reinterpret_cast<const unsigned char *>(&k);
        uint64_t h = 1469598103934665603ull;  // FNV-1a
        for (size_t i = 0; i < sizeof k; ++i)
            h = (h ^ b[i]) * 1099511628211ull;
        return (size_t)h;
    }
};

enum OutlineOp : int32_t { OP_MOVE, OP_LINE, OP_CURVE, OP_CLOSE };

// One call of the walk; a block holds an int32_t count and then the steps.
struct OutlineStep {
    int32_t op;
    GLVPoint p[3];
};

GLVGetOutlineFn keptFor = nullptr;  // the entry point the kept outlines came from

std::unordered_map<OutlineKey, HGLOBAL, OutlineKeyHash> &keptOutlines() {
    static auto *m = new std::unordered_map<OutlineKey, HGLOBAL, OutlineKeyHash>;
    return *m;
}

void forgetOutlines() {
    for (auto &kv : keptOutlines())
        GlobalFree(kv.second);
    keptOutlines().clear();
}

// The caller's callbacks, and the steps they were given on the way.
struct Tee {
    GLVMoveToProc moveTo;
    GLVLineToProc lineTo;
    GLVCurveToProc curveTo;
    GLVClosePathProc closePath;
    void *data;
    bool stopped = false;  // a callback answered 0: the walk is not whole
    std::vector<OutlineStep> steps;
};

int teeMove(GLVPoint p, void *data) {
    Tee *t = static_cast<Tee *>(data);
    t->steps.push_back(OutlineStep{OP_MOVE, {p, {}, {}}});
    return t->moveTo(p, t->data) ? 1 : (t->stopped = true, 0);
}
int teeLine(GLVPoint p, void *data) {
    Tee *t = static_cast<Tee *>(data);
    t->steps.push_back(OutlineStep{OP_LINE, {p, {}, {}}});
    return t->lineTo(p, t->data) ? 1 : (t->stopped = true, 0);
}
int teeCurve(GLVPoint c1, GLVPoint c2, GLVPoint end, void *data) {
    Tee *t = static_cast<Tee *>(data);
    t->steps.push_back(OutlineStep{OP_CURVE, {c1, c2, end}});
    return t->curveTo(c1, c2, end, t->data) ? 1 : (t->stopped = true, 0);
}
int teeClose(void *data) {
    Tee *t = static_cast<Tee *>(data);
    t->steps.push_back(OutlineStep{OP_CLOSE, {{}, {}, {}}});
    return t->closePath(t->data) ? 1 : (t->stopped = true, 0);
}

// Plays a kept outline to the callbacks; answers as the manager does: 0 when
// every call went on, 1 when one answered 0 (the walk stops there).
int playOutline(const OutlineStep *steps, int32_t count, GLVMoveToProc moveTo,
                GLVLineToProc lineTo, GLVCurveToProc curveTo, GLVClosePathProc closePath,
                void *data) {
    for (int32_t i = 0; i < count; ++i) {
        const OutlineStep &s = steps[i];
        int on = s.op == OP_MOVE    ? moveTo(s.p[0], data)
                 : s.op == OP_LINE  ? lineTo(s.p[0], data)
                 : s.op == OP_CURVE ? curveTo(s.p[0], s.p[1], s.p[2], data)
                                    : closePath(data);
        if (!on)
            return 1;
    }
    return 0;
}

// Keeps a whole walk. Not floatalloc: an outline that cannot be kept is
// simply asked for again, no message to the user.
void keepOutline(const OutlineKey &key, const std::vector<OutlineStep> &steps) {
    const size_t bytes = sizeof(int32_t) + steps.size() * sizeof(OutlineStep);
    if (steps.size() > 0x7FFFFFF)
        return;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, (DWORD)bytes);
    if (!h)
        return;
    {
        BlockLock<unsigned char> block(h);
        if (!block) {
            block.unlock();
            GlobalFree(h);
            return;
        }
        const int32_t count = (int32_t)steps.size();
        memcpy(block.get(), &count, sizeof count);
        if (count)
            memcpy(block.get() + sizeof count, steps.data(), steps.size() * sizeof(OutlineStep));
    }
    // Kept outlines go before anything else when memory runs short.
    GlobalLRUOldest(h);
    auto &table = keptOutlines();
    auto it = table.find(key);
    if (it != table.end()) {
        GlobalFree(it->second);
        it->second = h;
    } else {
        table.emplace(key, h);
    }
}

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
    keptFor = b.getOutline;
    cwSetOutlineFontProvider(&outlineProvider);
    return 1;
}

void unloadGLV(void) {
    forgetOutlines();
    keptFor = nullptr;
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
    if (glvBinding.getOutline != keptFor || !moveTo || !lineTo || !curveTo || !closePath)
        return glvBinding.getOutline(&font, code, matrix, moveTo, lineTo, curveTo, closePath, data);

    OutlineKey key;
    memset(&key, 0, sizeof key);
    memcpy(key.face, font.face, sizeof key.face);
    key.weight = font.weight;
    key.italic = font.italic;
    key.height = height;
    key.code = code;
    memcpy(key.matrix, matrix, sizeof key.matrix);
    auto &table = keptOutlines();
    auto it = table.find(key);
    if (it != table.end()) {
        HGLOBAL h = it->second;
        if (!(GlobalFlags(h) & GMEM_DISCARDED)) {
            BlockLock<unsigned char> block(h);
            if (block) {
                // Played from the locked block: locked, it neither moves nor
                // goes while the callbacks allocate.
                int32_t count;
                memcpy(&count, block.get(), sizeof count);
                const auto *steps = reinterpret_cast<const OutlineStep *>(block.get() + sizeof count);
                int answer = playOutline(steps, count, moveTo, lineTo, curveTo, closePath, data);
                block.unlock();
                GlobalLRUOldest(h);
                return answer;
            }
        }
        GlobalFree(h);
        table.erase(it);
    }
    Tee tee{moveTo, lineTo, curveTo, closePath, data};
    int answer = glvBinding.getOutline(&font, code, matrix, teeMove, teeLine, teeCurve, teeClose, &tee);
    if (answer == 0 && !tee.stopped)
        keepOutline(key, tee.steps);
    return answer;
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

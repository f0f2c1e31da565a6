// The running program for the benchmarks that need one: started once per
// process on the offscreen platform, with helpers that make elements with text.
#pragma once

#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

#include "core/mained.h"
#include "core/memory.h"
#include "model/element.h"
#include "model/node.h"
#include "paths/band.h"
#include "paths/curve.h"
#include "paths/oval.h"
#include "platform/gdi.h"
#include "platform/hooks.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/resources.h"
#include "shell/startup.h"
#include "type/char.h"
#include "type/charcache.h"
#include "type/glvbind.h"
#include "type/warp.h"
#include "view/draw.h"
#include "view/toolbox.h"

namespace benchprog {

struct Program {
    HWND main = 0, draw = 0;
    GLVRenderReferenceFn reference = nullptr;
};

// This benchmark's own executable, and the program built beside it in bin/.
inline std::string selfPath() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return std::string();
    buf[n] = 0;
    return buf;
}
inline std::string programPath() {
    const std::string self = selfPath();
    const size_t slash = self.rfind('/');
    return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/curvewise";
}

inline Fixed fx(double v) { return (Fixed)(v * 65536.0); }

// The start-up every benchmark with a running program shares: the offscreen
// platform, the settings in a fresh folder of its own (made from folder, a
// mkdtemp template; its path goes to *made), the resources, message boxes
// recorded instead of shown, and the main window started and shown. Answers
// the main window, 0 when the start-up failed.
inline HWND startProgram(const char *name, const char *folder = "/tmp/cwbench.XXXXXX",
                         std::string *made = nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string tmpl = folder;
    if (const char *dir = mkdtemp(&tmpl[0])) {
        setenv("XDG_CONFIG_HOME", dir, 1);
        setenv("XDG_RUNTIME_DIR", dir, 1);
        if (made)
            *made = dir;
    }
    static std::string programName;
    programName = name;
    int argc = 1;
    char *argv[] = {&programName[0], nullptr};
    cwPlatformInit(&argc, argv);
    registerCurvewiseResources();
    cwHookRecordMessageBoxes(true);
    HACCEL accel = 0;
    HWND main = 0;
    if (!startupCurvewise(0, cwProgramInstance(), &accel, &main, "", SW_SHOW))
        return 0;
    return main;
}

// Starts the program once, its main window width x height pixels.
inline Program &program(int width = 1000, int height = 800) {
    static Program p;
    static bool made = false;
    if (made)
        return p;
    made = true;
    p.main = startProgram("bench");
    if (!p.main)
        return p;
    setupCharRoutines(cwProgramInstance(), 1);
    MoveWindow(p.main, 0, 0, width, height, TRUE);
    cwHookPump();
    {
        MainEDLock ed(p.main);
        p.draw = ed->hwndDraw;
        wChangeTool(ed->hwndToolbox, selectTool);
    }
    setScrollOffsets(p.draw, 0, 0);
    p.reference = (GLVRenderReferenceFn)cwModuleSymbol(glvBinding.module, "GLVRenderReference");
    cwHookPump();
    return p;
}

inline int elementCount(Program &p) {
    ElementsLock els(p.draw);
    return els.count();
}

// A new element on the given baseline points (createCurve sets the controls);
// answers its index or -1.
inline int addElement(Program &p, const FPOINT *points, int count, int kind) {
    int before = elementCount(p);
    createBandElement(p.draw, points, count, kind);
    cwHookPump();
    int after = elementCount(p);
    if (after != before + 1)
        return -1;
    ElementsLock els(p.draw);
    els.at(after - 1)->selected = 0;
    return after - 1;
}

// A clockwise circle (text outside), as the oval tool makes it.
inline int addCircle(Program &p, double cx, double cy, double r) {
    FPOINT nodes[4];
    setOvalPoints(FPOINT{fx(cx - r), fx(cy - r)}, FPOINT{fx(cx + r), fx(cy + r)}, 8, nodes);
    return addElement(p, nodes, 4, PATH_OVAL);
}

// Gives element index count characters of text (repeated), face Times, size points.
inline void setText(Program &p, int index, const char *text, int count, int size,
                    std::vector<unsigned char> *codes = nullptr) {
    ElementsLock els(p.draw);
    cwElement *e = els.at(index);
    if (!e)
        return;
    e->hChars = floatalloc((DWORD)count * sizeof(cwChar));
    e->charCount = (int16_t)count;
    BlockLock<cwChar> chars(e->hChars);
    const size_t len = strlen(text);
    for (int i = 0; i < count; ++i) {
        cwChar &c = chars[i];
        c.code = (BYTE)text[(size_t)i % len];
        c.weight = 400;
        c.faceAvailable = 1;
        strcpy(c.faceName, "Times");
        c.size = (int16_t)size;
        c.color[3] = 100;
        if (codes)
            codes->push_back(c.code);
    }
}

// Lays out and draws the text of elements [first, last) on the window's own
// context, as a repaint does.
inline void drawElements(Program &p, int first, int last) {
    HDC dc = GetDC(p.draw);
    applyDrawOrigin(p.draw, dc);
    {
        ElementsLock els(p.draw);
        for (int i = first; i < last; ++i)
            drawText(p.draw, els.at(i), dc);
    }
    ReleaseDC(p.draw, dc);
}

inline void markStale(Program &p, int first, int last) {
    ElementsLock els(p.draw);
    for (int i = first; i < last; ++i)
        reshapeText(p.draw, els.at(i));
}

}  // namespace benchprog

// The long run of the display check: display_soak [ACTIONS [SEED [FOLDER]]]
// drives the running program through ACTIONS random user actions (10 000 by
// default) and prints how many of them left the drawing window different
// from a full repaint. Pictures of the first differences go to FOLDER.
// With CW_SOAK_GLYPHS set, each full repaint is also compared with one after
// every glyph was rebuilt; with CW_SOAK_GLYPH_ACTIONS set, only actions that
// shape glyphs along reshaped top paths are taken.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/mained.h"
#include "platform/hooks.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/resources.h"
#include "shell/startup.h"
#include "type/caret.h"

#include "display_sequence.h"

int main(int argc, char **argv) {
    int count = argc > 1 ? atoi(argv[1]) : 10000;
    uint32_t seed = argc > 2 ? (uint32_t)strtoul(argv[2], nullptr, 10) : 1;
    std::string folder = argc > 3 ? argv[3] : "/tmp/curvewise-display-soak";
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char tmpl[] = "/tmp/cwsoak.XXXXXX";
    if (const char *dir = mkdtemp(tmpl)) {
        setenv("XDG_CONFIG_HOME", dir, 1);
        setenv("XDG_RUNTIME_DIR", dir, 1);
    }
    int one = 1;
    if (!cwPlatformInit(&one, argv))
        return 2;
    registerCurvewiseResources();
    cwHookRecordMessageBoxes(true);
    HACCEL accel;
    HWND main = 0;
    if (!startupCurvewise(0, cwProgramInstance(), &accel, &main, "", SW_SHOW))
        return 2;
    MoveWindow(main, 0, 0, 1000, 760, TRUE);
    cwHookPump();
    HWND draw, toolbox;
    {
        MainEDLock ed(main);
        draw = ed->hwndDraw;
        toolbox = ed->hwndToolbox;
    }
    auto start = std::chrono::steady_clock::now();
    displaytest::DisplaySequence run(main, draw, toolbox, seed, folder);
    run.checkGlyphs(getenv("CW_SOAK_GLYPHS") != nullptr);
    run.glyphFocus(getenv("CW_SOAK_GLYPH_ACTIONS") != nullptr);
    run.run(count, 20);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printf("seed %u: %d actions, %zu differences from a full repaint, %.1f s\n", seed, count,
           run.differences().size(), seconds);
    for (const displaytest::Difference &d : run.differences())
        printf("  action %d (%s): %ld pixels, %s%s%s\n", d.action,
               run.actions()[(size_t)d.action].c_str(), d.pixels, d.kind,
               d.path.empty() ? "" : " ", d.path.c_str());
    fflush(stdout);
    stopCaretBlink(draw);
    // The document the actions made is not kept: closing then asks nothing
    // (the close question would wait for an answer in the file dialog).
    {
        MainEDLock ed(main);
        if (ed)
            ed->docFlags &= (BYTE)~DOC_CHANGED;
    }
    SendMessage(main, WM_CLOSE, 0, 0);
    cwHookPump();
    cwPlatformShutdown();
    return run.differences().empty() ? 0 : 1;
}

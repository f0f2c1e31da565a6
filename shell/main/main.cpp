// Process entry: the command line, the toolkit, the resources, the
// one-instance lock, then WinMain.
#include <cstdio>
#include <string>

#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/resources.h"
#include "shell/cmdline.h"
#include "shell/cw.h"
#include "shell/headless.h"

int main(int argc, char **argv) {
    if (isHeadlessExport(argc, argv))
        return runHeadlessExport(argc, argv);
    // --help and --version answer before any window or lock exists.
    CWCommandLine cl = parseCommandLine(argc, argv);
    if (cl.action == CW_CMD_EXIT_OK) {
        fputs(cl.output.c_str(), stdout);
        return 0;
    }
    if (cl.action == CW_CMD_REFUSED) {
        fprintf(stderr, "%s\n", cl.error.c_str());
        return 2;
    }
    if (!cwPlatformInit(&argc, argv))
        return 1;
    registerCurvewiseResources();
    // Another running instance plays the part of the previous instance.
    HINSTANCE inst = cwProgramInstance();
    HINSTANCE previous = cwAcquireInstanceLock() ? 0 : inst;
    int rc = WinMain(inst, previous, cl.document.c_str(), SW_SHOWNORMAL);
    if (!previous)
        cwReleaseInstanceLock();
    cwPlatformShutdown();
    return rc;
}

// Process entry: the toolkit, the resources, the one-instance lock, then WinMain.
#include <string>

#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/resources.h"
#include "shell/cw.h"
#include "shell/headless.h"

int main(int argc, char **argv) {
    if (isHeadlessExport(argc, argv))
        return runHeadlessExport(argc, argv);
    if (!cwPlatformInit(&argc, argv))
        return 1;
    registerCurvewiseResources();
    // The whole command line names one document.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    // Another running instance plays the part of the previous instance.
    HINSTANCE inst = cwProgramInstance();
    HINSTANCE previous = cwAcquireInstanceLock() ? 0 : inst;
    int rc = WinMain(inst, previous, commandLine.c_str(), SW_SHOWNORMAL);
    if (!previous)
        cwReleaseInstanceLock();
    cwPlatformShutdown();
    return rc;
}

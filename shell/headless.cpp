#include "shell/headless.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "core/mained.h"
#include "io/export.h"
#include "io/wd_open.h"
#include "platform/hooks.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/resources.h"
#include "shell/cmdline.h"
#include "shell/startup.h"

namespace {

// Reads the document as File > Open does.
int openWithFileManager(HWND mainWindow, const char *path) {
    {
        MainEDLock ed(mainWindow);
        if (!ed || strlen(path) >= sizeof ed->workPath)
            return 0;
        snprintf(ed->workPath, sizeof ed->workPath, "%s", path);
    }
    return bdActionOpen(mainWindow);
}

CWExportOpener opener = openWithFileManager;

// The last message the program would have shown, on one line.
std::string lastMessage() {
    const std::vector<CWRecordedBox> &boxes = cwHookMessageBoxes();
    if (boxes.empty())
        return std::string();
    std::string text = boxes.back().text;
    for (char &c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

int fail(const std::string &why) {
    fprintf(stderr, "curvewise: %s\n", printableArgument(why).c_str());
    return 1;
}

}  // namespace

void setExportOpener(CWExportOpener o) { opener = o; }

int isHeadlessExport(int argc, char **argv) {
    return argc >= 2 && argv[1] && strcmp(argv[1], "--export") == 0;
}

int runHeadlessExport(int argc, char **argv) {
    if (argc != 4) {
        fprintf(stderr, "curvewise: usage: curvewise --export OUT DOCUMENT\n");
        return 2;
    }
    const std::string out = argv[2], document = argv[3];
    if (exportTypeOfPath(out.c_str()) == EXPORT_NONE) {
        fprintf(stderr, "curvewise: \"%s\": the name must end in .eps, .vx, .wmf, .cwl, .pdf or .svg\n",
                printableArgument(out).c_str());
        return 2;
    }
    if (access(document.c_str(), R_OK) != 0)
        return fail("\"" + document + "\" could not be found.");
    // No window is ever shown: the toolkit runs on its offscreen platform,
    // and what would be a message box is kept for the one line on stderr.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The toolkit's own notes would break the one line of the answer.
    setenv("QT_LOGGING_RULES", "*=false", 0);
    int args = 1;
    if (!cwPlatformInit(&args, argv))
        return fail("the toolkit could not be started");
    registerCurvewiseResources();
    cwHookRecordMessageBoxes(true);
    HACCEL accel = 0;
    HWND main = 0;
    int rc = 1;
    if (!startupCurvewise(0, cwProgramInstance(), &accel, &main, "", SW_HIDE)) {
        std::string m = lastMessage();
        rc = fail(m.empty() ? "the program could not start" : m);
    } else if (!opener || !opener(main, document.c_str())) {
        std::string m = lastMessage();
        rc = fail(m.empty() ? "\"" + document + "\" could not be read." : m);
    } else if (!exportToPath(main, out.c_str())) {
        std::string m = lastMessage();
        rc = fail(m.empty() ? "\"" + out + "\" could not be written." : m);
    } else {
        rc = 0;
    }
    // The run ends here without the close of a session: an export changes
    // neither the settings nor any document.
    cwPlatformShutdown();
    return rc;
}

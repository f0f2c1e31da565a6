// Test programs run on the toolkit's offscreen platform with their settings
// and runtime files in a private temporary folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/hooks.h"
#include "platform/user.h"

namespace {

// Every test starts without settings, as on a fresh machine: a program that
// one test closed must not hand its saved zoom or palettes to the next.
class FreshSettings : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override {
        // The program's start-up about box (template 4) is clicked away at once,
        // as a user may: a test that wants it sets its own hook.
        cwHookOnDialogInit([](HWND dialog) {
            if ((uintptr_t)cwHookDialogTemplate(dialog) == 4 && GetParent(dialog) &&
                !IsWindowEnabled(GetParent(dialog)))
                PostMessage(dialog, WM_LBUTTONDOWN, 0, 0);
        });
        const char *dir = getenv("XDG_CONFIG_HOME");
        if (!dir)
            return;
        for (const char *name : {"CURVWISE.INI", "CWPALETT.INI"})
            remove((std::string(dir) + "/curvewise/" + name).c_str());
    }
};

}  // namespace

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char tmpl[] = "/tmp/cwtest.XXXXXX";
    if (const char *dir = mkdtemp(tmpl)) {
        setenv("XDG_CONFIG_HOME", dir, 1);
        setenv("XDG_RUNTIME_DIR", dir, 1);
    }
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettings);
    if (!cwPlatformInit(&argc, argv))
        return 2;
    int rc = RUN_ALL_TESTS();
    cwPlatformShutdown();
    return rc;
}

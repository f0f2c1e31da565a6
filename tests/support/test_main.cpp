// Test programs run on the toolkit's offscreen platform with their settings
// and runtime files in a private temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/user.h"

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char tmpl[] = "/tmp/cwtest.XXXXXX";
    if (const char *dir = mkdtemp(tmpl)) {
        setenv("XDG_CONFIG_HOME", dir, 1);
        setenv("XDG_RUNTIME_DIR", dir, 1);
    }
    if (!cwPlatformInit(&argc, argv))
        return 2;
    int rc = RUN_ALL_TESTS();
    cwPlatformShutdown();
    return rc;
}

// The program's own path, temporary files, the mode flags and run-time modules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/kernel.h"

namespace {

// Checks what the platform layer tells the program about its own path, its mode flags, temporary
// files and shared libraries loaded at run time. The temporary-file tests share a fixture that
// points TMPDIR at a fresh folder and restores it afterwards. Files they create go into the
// fixture's set so that teardown can remove them before the folder itself.
TEST(Module, FileNameIsTheRunningExecutable) {
    char path[4096];
    int n = GetModuleFileName(nullptr, path, sizeof path);
    ASSERT_GT(n, 0);
    EXPECT_EQ((size_t)n, strlen(path));
    EXPECT_EQ(path[0], '/');
    EXPECT_TRUE(cwFileExists(path));
    std::string dir = cwProgramDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_EQ(std::string(path).compare(0, dir.size(), dir), 0);
    // Too small a buffer answers 0 rather than a cut path naming another file.
    char tiny[4];
    EXPECT_EQ(GetModuleFileName(nullptr, tiny, sizeof tiny), 0);
    EXPECT_STREQ(tiny, "");
}

class TempFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/cwtmpdir.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // A variable that was unset differs from one set to an empty string, so hadTmp records
        // which case teardown must restore.
        const char *old = getenv("TMPDIR");
        hadTmp = old != nullptr;
        if (old)
            savedTmp = old;
        setenv("TMPDIR", dir.c_str(), 1);
    }
    void TearDown() override {
        // rmdir removes only an empty folder, so every file a test created must be in this set.
        for (const std::string &f : files)
            unlink(f.c_str());
        rmdir(dir.c_str());
        if (hadTmp)
            setenv("TMPDIR", savedTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    std::string dir, savedTmp;
    bool hadTmp = false;
    std::set<std::string> files;
};

TEST_F(TempFileTest, NamesAreUniqueEmptyFilesWithThePrefix) {
    for (int i = 0; i < 20; i++) {
        char path[4096];
        ASSERT_GT(GetTempFileName("EPS", path, sizeof path), 0);
        std::string p = path;
        // The 7 extra characters are "/~CWEPS": the separator, the fixed start of the name and the
        // caller's prefix.
        EXPECT_EQ(p.compare(0, dir.size() + 7, dir + "/~CWEPS"), 0) << p;
        struct stat st;
        ASSERT_EQ(stat(path, &st), 0);
        EXPECT_EQ(st.st_size, 0);
        // insert reports false for a name already in the set, which catches repeats as well as
        // registering the file for teardown.
        EXPECT_TRUE(files.insert(p).second) << "repeated " << p;
    }
}

TEST_F(TempFileTest, PrefixCannotLeaveTheTemporaryFolder) {
    char path[4096];
    ASSERT_GT(GetTempFileName("../../x", path, sizeof path), 0);
    files.insert(path);
    std::string p = path;
    EXPECT_EQ(p.compare(0, dir.size() + 4, dir + "/~CW"), 0) << p;
    // The dots and slashes of the prefix must be gone, leaving a single name directly inside the
    // folder.
    EXPECT_EQ(p.find("..") , std::string::npos);
    EXPECT_EQ(p.find('/', dir.size() + 1), std::string::npos);
}

TEST_F(TempFileTest, TooSmallBufferMakesNoFile) {
    // 8 bytes cannot hold even the folder's own path, so no name can be returned.
    char path[8];
    EXPECT_EQ(GetTempFileName("X", path, sizeof path), 0);
}

TEST(Module, ModeFlagsSayEnhancedProtectedMode) {
    DWORD f = GetWinFlags();
    EXPECT_TRUE(f & WF_PMODE);
    EXPECT_TRUE(f & WF_ENHANCED);
    EXPECT_FALSE(f & WF_STANDARD);
}

TEST(Module, LoadsASharedLibraryAndFindsASymbol) {
    void *m = cwLoadModule("libm.so.6");
    ASSERT_NE(m, nullptr);
    // The symbol comes back as an untyped pointer, so the cast must match the real signature of
    // cos before it is called.
    typedef double (*Cos)(double);
    Cos c = (Cos)cwModuleSymbol(m, "cos");
    ASSERT_NE(c, nullptr);
    EXPECT_DOUBLE_EQ(c(0.0), 1.0);
    EXPECT_EQ(cwModuleSymbol(m, "no_such_symbol_here"), nullptr);
    cwFreeModule(m);
    EXPECT_EQ(cwLoadModule("libno-such-module.so"), nullptr);
    EXPECT_EQ(cwModuleSymbol(nullptr, "cos"), nullptr);
}

TEST(Module, FileExists) {
    EXPECT_TRUE(cwFileExists("/"));
    EXPECT_FALSE(cwFileExists("/no/such/file/here"));
    EXPECT_FALSE(cwFileExists(""));
    EXPECT_FALSE(cwFileExists(nullptr));
}

}  // namespace

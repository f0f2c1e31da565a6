// A change to a settings file rewrites only its own lines: sections past the
// size the reader holds, lines it skipped, read-only files and linked files
// all come through a rewrite as they were.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kernel.h"

namespace {

// Checks that a profile write changes just the lines it was asked to change. The tests lay down
// exact bytes with writeRaw, make a change through put, then compare the whole file, read back
// with readRaw, against the expected bytes. The profile calls get the bare file name while the raw
// helpers use the full path, so both must lead to the same file in the settings folder.
class ProfileRewriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo *t = ::testing::UnitTest::GetInstance()->current_test_info();
        name = std::string("R_") + t->test_suite_name() + "_" + t->name() + ".INI";
        // Names of parameterized tests contain slashes, which would turn the file name into a path
        // through folders that do not exist.
        for (char &c : name)
            if (c == '/')
                c = '_';
        mkdir(cwSettingsDir(), 0700);
        path = std::string(cwSettingsDir()) + "/" + name;
        unlink(path.c_str());
    }
    // unlink takes away a symbolic link itself and not its target, so a test that links elsewhere
    // has to delete the real file on its own.
    void TearDown() override { unlink(path.c_str()); }

    // Binary mode and std::string let zero bytes and CR LF pairs reach the disk unchanged. The
    // stream closes on return, so the next profile call sees the full text.
    static void writeRaw(const std::string &file, const std::string &text) {
        std::ofstream f(file, std::ios::binary);
        f << text;
    }
    static std::string readRaw(const std::string &file) {
        std::ifstream f(file, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    std::string get(const char *section, const char *key) {
        char buf[256];
        GetPrivateProfileString(section, key, "?", buf, sizeof buf, name.c_str());
        return buf;
    }
    BOOL put(const char *section, const char *key, const char *value) {
        return WritePrivateProfileString(section, key, value, name.c_str());
    }

    std::string name, path;
};

const char kSettings[] =
    "[Defaults]\nfspacingint=0\nfspacingfrac=16384\nfMagnification=0\nfunits=1\nfPalette=1\n"
    "fRulers=1\nfGrid=0\nfSnapToGrid=0\nfDraftMode=0\nmoveThreshold=2\nToolboxx=32767\n"
    "Toolboxy=32767\n";

TEST_F(ProfileRewriteTest, SectionsAfterAnOverlongLineSurviveARewrite) {
    std::string line(10u << 20, 'x');
    std::string text = std::string(kSettings) + line + "\n[Later]\nkept=1\n";
    writeRaw(path, text);
    EXPECT_EQ(get("Later", "kept"), "1");
    ASSERT_TRUE(put("Defaults", "fGrid", "1"));
    std::string after = readRaw(path);
    // "fGrid=0" and "fGrid=1" are both 7 characters long, so a correct rewrite leaves the size
    // unchanged.
    EXPECT_EQ(after.size(), text.size());
    std::string expected = text;
    size_t at = expected.find("fGrid=0");
    expected.replace(at, 7, "fGrid=1");
    // Comparing inside EXPECT_TRUE keeps a failure from printing two texts of 10 MB each.
    EXPECT_TRUE(after == expected) << "the file is now " << after.size() << " bytes";
    EXPECT_EQ(get("Later", "kept"), "1");
}

TEST_F(ProfileRewriteTest, TheUnreadRestOfALargeFileSurvivesARewrite) {
    // Past what the reader holds (several megabytes of ordinary lines), the
    // rest of the file is carried through unread.
    std::string text = "[Bulk]\n";
    // Lines are added until the text reaches 6,291,456 bytes, which puts [Later] behind roughly
    // 130,000 entries.
    for (int i = 0; text.size() < (6u << 20); i++)
        text += "k" + std::to_string(i) + "=" + std::string(40, 'v') + "\n";
    text += "[Later]\nkept=1\n";
    writeRaw(path, text);
    ASSERT_TRUE(put("Bulk", "k0", "changed"));
    std::string after = readRaw(path);
    std::string expected = text;
    // The 40 letters of k0 give way to the 7 of "changed", so everything after them, the unread
    // part included, must move up by 33 bytes.
    expected.replace(expected.find("k0=") + 3, 40, "changed");
    EXPECT_TRUE(after == expected) << "the file is now " << after.size() << " bytes";
    // A new section would land past what is read, never to be read back:
    // it is refused and the file stays.
    EXPECT_FALSE(put("Fresh", "k", "1"));
    EXPECT_TRUE(readRaw(path) == expected);
}

struct SkippedLine {
    const char *name;
    std::string text;
};

class ProfileSkippedLineTest : public ProfileRewriteTest,
                               public ::testing::WithParamInterface<SkippedLine> {};

// The odd line sits between the changed key and a second section, so the test shows both that it
// is copied and that reading goes on properly after it.
TEST_P(ProfileSkippedLineTest, ComesThroughARewriteByteForByte) {
    const std::string junk = GetParam().text;
    writeRaw(path, "[S]\nk=old\n" + junk + "\n[T]\nt=1\n");
    ASSERT_TRUE(put("S", "k", "new"));
    EXPECT_TRUE(readRaw(path) == "[S]\nk=new\n" + junk + "\n[T]\nt=1\n") << readRaw(path);
    EXPECT_EQ(get("T", "t"), "1");
}

// The explicit length 5 keeps the characters after the zero byte; without it the string would end
// at "x=1". The lambda uses each case's name as the test's suffix, so names must be unique and
// hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, ProfileSkippedLineTest,
    ::testing::Values(SkippedLine{"nul_byte", std::string("x=1\0y", 5)},
                      SkippedLine{"overlong", "long=" + std::string(100000, 'L')},
                      SkippedLine{"no_equals", "just words"},
                      SkippedLine{"unclosed_section", "[unclosed"},
                      SkippedLine{"empty_key", "  =value"},
                      SkippedLine{"indented_comment", "   ; a note  "},
                      SkippedLine{"blank_lines", "\n\n\t"}),
    [](const ::testing::TestParamInfo<SkippedLine> &info) { return std::string(info.param.name); });

TEST_F(ProfileRewriteTest, LinesBeforeTheFirstSectionAndCrLfEndingsStay) {
    writeRaw(path, "orphan=1\r\n[S]\r\nk=old\r\n");
    ASSERT_TRUE(put("S", "k", "new"));
    // A new key goes to the end of its section and takes the CR LF ending the file already uses.
    ASSERT_TRUE(put("S", "added", "2"));
    EXPECT_EQ(readRaw(path), "orphan=1\r\n[S]\r\nk=new\r\nadded=2\r\n");
}

TEST_F(ProfileRewriteTest, AReadOnlyFileIsLeftAsItIs) {
    writeRaw(path, "[S]\nk=old\n");
    // Renaming over a file needs write permission on the folder, not on the file, so a read-only
    // target has to be refused explicitly.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_FALSE(put("S", "k", "new"));
    EXPECT_EQ(readRaw(path), "[S]\nk=old\n");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
}

TEST_F(ProfileRewriteTest, ALinkedFileIsWrittenThroughAndTheLinkStays) {
    std::string dir = std::string(cwSettingsDir()) + "/kept-elsewhere";
    mkdir(dir.c_str(), 0700);
    std::string real = dir + "/real.ini";
    writeRaw(real, "[S]\nk=old\n");
    // 0640 is neither the 0600 of a private temporary nor the 0644 common for new files, so
    // finding it afterwards shows that the mode was carried over.
    chmod(real.c_str(), 0640);
    // A relative target is resolved from the folder that holds the link, here the settings folder.
    ASSERT_EQ(symlink("kept-elsewhere/real.ini", path.c_str()), 0);

    ASSERT_TRUE(put("S", "k", "new"));
    struct stat st;
    // lstat describes the link itself, where stat would follow it to the real file.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readRaw(real), "[S]\nk=new\n");
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The temporary file was made beside the real one, and is gone.
    int entries = 0;
    if (DIR *d = opendir(dir.c_str())) {
        while (struct dirent *e = readdir(d))
            entries += e->d_name[0] != '.';
        closedir(d);
    }
    EXPECT_EQ(entries, 1);
    unlink(real.c_str());
    rmdir(dir.c_str());
}

TEST_F(ProfileRewriteTest, ALinkToNothingIsNotReplaced) {
    // The folder "nowhere" is not created, so the link dangles. The write must fail rather than
    // put an ordinary file in the link's place.
    ASSERT_EQ(symlink("nowhere/real.ini", path.c_str()), 0);
    EXPECT_FALSE(put("S", "k", "new"));
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

}  // namespace

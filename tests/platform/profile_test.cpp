// Profile files: look-up without regard to case, listing, deletion, order,
// number parsing, damaged files and whole-file replacement.
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kernel.h"
#include "platform/sysprofile.h"

namespace {

// Runs the profile calls against a settings file of each test's own, named after the test and
// removed before and after it. Tests either build the file through put or lay down exact text with
// writeRaw, then look at it through get and list, or byte by byte through readRaw. The
// parameterized fixtures further down derive from this one and so share the same setup.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo *t = ::testing::UnitTest::GetInstance()->current_test_info();
        name = std::string("T_") + t->test_suite_name() + "_" + t->name() + ".INI";
        // Parameterized test names contain slashes, which would otherwise be taken as folders in
        // the path.
        for (char &c : name)
            if (c == '/')
                c = '_';
        mkdir(cwSettingsDir(), 0700);
        path = std::string(cwSettingsDir()) + "/" + name;
        unlink(path.c_str());
    }
    void TearDown() override { unlink(path.c_str()); }

    void writeRaw(const std::string &text) {
        std::ofstream f(path, std::ios::binary);
        f << text;
    }
    std::string readRaw() {
        std::ifstream f(path, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    // The default "?" tells a missing key apart from one that is present with an empty value.
    // Values longer than 255 characters would come back cut.
    std::string get(const char *section, const char *key, const char *def = "?") {
        char buf[256];
        GetPrivateProfileString(section, key, def, buf, sizeof buf, name.c_str());
        return buf;
    }
    // The zero-separated list answered for a null section or key, as a vector.
    std::vector<std::string> list(const char *section) {
        char buf[1024];
        int n = GetPrivateProfileString(section, nullptr, "", buf, sizeof buf, name.c_str());
        std::vector<std::string> out;
        // Each step skips one string and its zero. For "k", "second" the strings start at 0 and 2,
        // and the next step, to 9, ends the loop.
        for (int i = 0; i < n; i += (int)strlen(buf + i) + 1)
            out.push_back(buf + i);
        return out;
    }
    BOOL put(const char *section, const char *key, const char *value) {
        return WritePrivateProfileString(section, key, value, name.c_str());
    }

    std::string name, path;
};

TEST_F(ProfileTest, MissingFileAnswersDefaults) {
    EXPECT_EQ(get("Defaults", "Units", "fallback"), "fallback");
    EXPECT_EQ(GetPrivateProfileInt("Defaults", "Units", 7, name.c_str()), 7u);
    EXPECT_TRUE(list(nullptr).empty());
    EXPECT_TRUE(list("Defaults").empty());
    // The buffer starts with other text, so finding it empty proves that the call wrote to it. A
    // null default counts as an empty one.
    char buf[8] = "junk";
    EXPECT_EQ(GetPrivateProfileString("Defaults", "Units", nullptr, buf, sizeof buf, name.c_str()), 0);
    EXPECT_STREQ(buf, "");
}

TEST_F(ProfileTest, SectionsAndKeysMatchWithoutRegardToCase) {
    ASSERT_TRUE(put("Palette Names", "Key", "one"));
    EXPECT_EQ(get("PALETTE NAMES", "key"), "one");
    EXPECT_EQ(get("palette names", "KEY"), "one");
    // A write under another spelling replaces the entry, it does not add one.
    ASSERT_TRUE(put("palette NAMES", "kEY", "two"));
    EXPECT_EQ(get("Palette Names", "Key"), "two");
    // The spelling of the first write stays in the file; later writes under other spellings change
    // just the value.
    EXPECT_EQ(list(nullptr), std::vector<std::string>{"Palette Names"});
    EXPECT_EQ(list("Palette Names"), std::vector<std::string>{"Key"});
}

TEST_F(ProfileTest, OrderIsKeptWhenEntriesAreRewritten) {
    for (const char *k : {"0", "1", "2", "3"})
        ASSERT_TRUE(put("Names", k, k));
    ASSERT_TRUE(put("Other", "x", "1"));
    ASSERT_TRUE(put("Names", "1", "changed"));
    ASSERT_TRUE(put("Names", "4", "new"));
    EXPECT_EQ(list("Names"), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    EXPECT_EQ(list(nullptr), (std::vector<std::string>{"Names", "Other"}));
    // The changed key keeps its place, and the new key "4" joins the end of its own section, ahead
    // of the blank line that separates [Other].
    EXPECT_EQ(readRaw(), "[Names]\n0=0\n1=changed\n2=2\n3=3\n4=new\n\n[Other]\nx=1\n");
}

TEST_F(ProfileTest, NullValueDeletesKeyAndNullKeyDeletesSection) {
    ASSERT_TRUE(put("A", "keep", "1"));
    ASSERT_TRUE(put("A", "drop", "2"));
    ASSERT_TRUE(put("B", "k", "3"));
    ASSERT_TRUE(put("C", "k", "4"));
    // Deletion matches names without regard to case too, as does the removal of a whole section
    // below.
    ASSERT_TRUE(put("a", "DROP", nullptr));
    EXPECT_EQ(get("A", "drop"), "?");
    EXPECT_EQ(get("A", "keep"), "1");
    ASSERT_TRUE(put("b", nullptr, nullptr));
    EXPECT_EQ(list(nullptr), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(get("B", "k"), "?");
    // Deleting what is not there succeeds and leaves the rest.
    EXPECT_TRUE(put("Nowhere", nullptr, nullptr));
    EXPECT_TRUE(put("A", "absent", nullptr));
    EXPECT_EQ(get("C", "k"), "4");
}

TEST_F(ProfileTest, ValuesAreTrimmedAndQuotesRemoved) {
    // Blanks around key and value are dropped first, then one matching pair of quotes. Blanks
    // inside the quotes therefore survive, and a lone opening quote stays part of the value.
    writeRaw("[S]\n  plain  =   some text  \t\nquoted=\" inner \"\nempty=\nhalf=\"open\n");
    EXPECT_EQ(get("S", "plain"), "some text");
    EXPECT_EQ(get("S", "quoted"), " inner ");
    EXPECT_EQ(get("S", "empty"), "");
    EXPECT_EQ(get("S", "half"), "\"open");
    // A value with its own blanks reads back exactly as it was written.
    ASSERT_TRUE(put("S", "padded", "  x  "));
    EXPECT_EQ(get("S", "padded"), "  x  ");
    EXPECT_EQ(get("S", "quoted"), " inner ");
}

TEST_F(ProfileTest, StringsAreCutToTheBuffer) {
    ASSERT_TRUE(put("S", "k", "abcdefgh"));
    char buf[4];
    // Four bytes hold "abc" and the closing zero; the answer 3 leaves the zero out.
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", buf, sizeof buf, name.c_str()), 3);
    EXPECT_STREQ(buf, "abc");
    ASSERT_TRUE(put("S", "second", "1"));
    // A list that does not fit ends with two zeros and answers size - 2.
    char small[6];
    // Filling the buffer with 'x' makes sure that the two zeros at the end were written by the
    // call.
    memset(small, 'x', sizeof small);
    EXPECT_EQ(GetPrivateProfileString("S", nullptr, "", small, sizeof small, name.c_str()), 4);
    // The full list would be "k", "second". Six bytes take k, zero, s, e and two zeros, and the
    // answer is 6 - 2 = 4. The explicit lengths are needed because a plain C string comparison
    // would stop after "k".
    EXPECT_EQ(std::string(small, 6), std::string("k\0se\0\0", 6));
}

struct IntCase {
    const char *text;
    int expected;
};

class ProfileIntTest : public ProfileTest, public ::testing::WithParamInterface<IntCase> {};

TEST_P(ProfileIntTest, LeadingNumberOrDefault) {
    writeRaw(std::string("[Defaults]\nValue=") + GetParam().text + "\n");
    // The comparison is made on int, so that negative numbers and the default -99 match as
    // written.
    EXPECT_EQ((int)GetPrivateProfileInt("Defaults", "Value", -99, name.c_str()), GetParam().expected)
        << "text \"" << GetParam().text << "\"";
}

// Reading stops at the first character that is not a digit, so "25cm" gives 25 and "3.75" gives 3.
// A minus sign needs a digit right after it, otherwise the default is answered. Numbers too large
// for an int stop at INT_MAX or INT_MIN instead of wrapping round.
INSTANTIATE_TEST_SUITE_P(Values, ProfileIntTest,
                         ::testing::Values(IntCase{"42", 42}, IntCase{"   7", 7}, IntCase{"-12", -12},
                                           IntCase{"25cm", 25}, IntCase{"3.75", 3},
                                           IntCase{"abc", -99}, IntCase{"", -99},
                                           IntCase{"-", -99}, IntCase{"- 5", -99},
                                           IntCase{"99999999999999999999", INT_MAX},
                                           IntCase{"-99999999999999999999", INT_MIN}));

// Damaged files: each must read without a crash, with the good lines still found.
struct DamageCase {
    const char *name;
    std::string text;
};

class ProfileDamageTest : public ProfileTest, public ::testing::WithParamInterface<DamageCase> {};

// The damaged text stands between two good sections, so reading must both survive it and find its
// way again at [After]. Stray key lines inside the damage must not replace the value of key in
// [Good].
TEST_P(ProfileDamageTest, ReadsGoodLinesAndDefaultsForTheRest) {
    writeRaw("[Good]\nkey=value\n" + GetParam().text + "\n[After]\nlast=1\n");
    EXPECT_EQ(get("Good", "key"), "value");
    EXPECT_EQ(get("After", "last"), "1");
    // Some cases do have a [Broken] section with this key, but its line holds a zero byte or is
    // over 300,000 characters long. Such a line is skipped as a whole, not cut short, so the
    // default comes back.
    EXPECT_EQ(get("Broken", "key", "def"), "def");
    EXPECT_EQ(GetPrivateProfileInt("Broken", "n", 5, name.c_str()), 5u);
    // The lists themselves are not compared; these calls are here to show that listing gets
    // through the damage.
    list(nullptr);
    list("Good");
    // A write keeps the good content.
    ASSERT_TRUE(put("Good", "added", "2"));
    EXPECT_EQ(get("Good", "key"), "value");
    EXPECT_EQ(get("After", "last"), "1");
}

// The zero bytes are appended one at a time because a string built from a plain literal would end
// at the first of them.
std::string withNul() {
    std::string s = "[Broken]\nkey=before";
    s += '\0';
    s += "after\nn=";
    s += '\0';
    s += "12";
    return s;
}

// As 151 is odd, the formula passes through all 256 byte values before it repeats, 16 times in
// 4096 bytes. It starts 7, 158, 53. Being computed and not random, a failure can be repeated.
std::string binary() {
    std::string s;
    for (int i = 0; i < 4096; i++)
        s += (char)((i * 151 + 7) & 0xFF);
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ProfileDamageTest,
    ::testing::Values(
        DamageCase{"garbage", "no equals sign here\n=nokey\n[unclosed\n]]]\n[]\n==="},
        DamageCase{"nul_bytes", withNul()},
        DamageCase{"binary", "\n" + binary()},
        DamageCase{"overlong_line", "[Broken]\nkey=" + std::string(300000, 'x')},
        DamageCase{"overlong_section", "[" + std::string(200000, 'S') + "]\nkey=1"},
        DamageCase{"crlf_and_control", "\r\n\x01\x02\x7f\r\n\t\r\n"}),
    [](const ::testing::TestParamInfo<DamageCase> &i) { return i.param.name; });

TEST_F(ProfileTest, KeyBeforeAnySectionIsIgnored) {
    // The last line has no line end and must still be read. The key ahead of [S] belongs to no
    // section and creates none.
    writeRaw("orphan=1\n[S]\nk=2");
    EXPECT_EQ(get("S", "k"), "2");
    EXPECT_TRUE(list(nullptr) == std::vector<std::string>{"S"});
}

// Written as given, a line break in a value would start a new section, "=" in a key would move the
// point where key and value split, a leading "[" would look like a section line, and "]" would end
// a section name early. An empty key and a null section are refused as well, and nothing reaches
// the file.
TEST_F(ProfileTest, TextThatWouldForgeOtherLinesIsRefused) {
    EXPECT_FALSE(put("S", "k", "1\n[Injected]\nx=2"));
    EXPECT_FALSE(put("S", "a=b", "1"));
    EXPECT_FALSE(put("S", "[Injected]", "1"));
    EXPECT_FALSE(put("Bad]Name", "k", "1"));
    EXPECT_FALSE(put("S", "", "1"));
    EXPECT_FALSE(put(nullptr, "k", "1"));
    EXPECT_TRUE(list(nullptr).empty());
}

TEST_F(ProfileTest, WriteReplacesTheFileByRename) {
    ASSERT_TRUE(put("S", "k", "old"));
    // A second name for the old file keeps seeing the old text: the write made
    // a new file rather than changing the old one in place.
    std::string link = path + ".link";
    // link fails if the new name already exists, so a leftover from an earlier run has to go
    // first.
    unlink(link.c_str());
    ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);
    ASSERT_TRUE(put("S", "k", "new"));
    EXPECT_EQ(get("S", "k"), "new");
    std::ifstream f(link);
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "[S]\nk=old\n");
    unlink(link.c_str());
}

// Names of leftover temporary files in the settings folder.
std::vector<std::string> strayTemporaries(const char *dir) {
    std::vector<std::string> out;
    // The prefix is 10 characters long, which is the count given to strncmp. A folder that cannot
    // be opened gives an empty list.
    if (DIR *d = opendir(dir)) {
        while (struct dirent *e = readdir(d))
            if (strncmp(e->d_name, ".cwprofile", 10) == 0)
                out.push_back(e->d_name);
        closedir(d);
    }
    return out;
}

TEST_F(ProfileTest, FailedWriteAnswersZeroAndKeepsTheOldFile) {
    ASSERT_TRUE(put("S", "k", "old"));
    // The file-size limit makes the new file's write fail part-way, even for root.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. While it is ignored, a write past the limit fails with
    // an error that the code under test can handle.
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Lowering just the soft limit allows it to be raised again without privileges. The old file's
    // 10 bytes fit in 512, the new 4096-byte value does not.
    small.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    BOOL ok = put("S", "big", std::string(4096, 'v').c_str());
    // Limit and signal handler are put back before anything is checked, so that neither the test's
    // own output nor later tests run under them.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_EQ(readRaw(), "[S]\nk=old\n");
    EXPECT_TRUE(strayTemporaries(cwSettingsDir()).empty());
}

TEST_F(ProfileTest, UnwritableFolderAnswersZeroAndKeepsTheOldFile) {
    if (geteuid() == 0)
        GTEST_SKIP() << "folder permissions do not bind root";
    std::string dir = std::string(cwSettingsDir()) + "/locked";
    mkdir(dir.c_str(), 0700);
    std::string file = dir + "/P.INI";
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "old", file.c_str()));
    // Without write permission on the folder no new file can be made in it or renamed into place,
    // although the settings file itself is still writable.
    chmod(dir.c_str(), 0500);
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "new", file.c_str()));
    // The permission has to come back before the clean-up, since unlink needs a writable folder.
    chmod(dir.c_str(), 0700);
    char buf[16];
    GetPrivateProfileString("S", "k", "", buf, sizeof buf, file.c_str());
    EXPECT_STREQ(buf, "old");
    unlink(file.c_str());
    rmdir(dir.c_str());
}

TEST_F(ProfileTest, TargetThatIsAFolderAnswersZeroAndLeavesNoTemporary) {
    // A file cannot be renamed over a folder, so the write fails at its target and must clear away
    // what it had prepared.
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    EXPECT_FALSE(put("S", "k", "1"));
    EXPECT_EQ(get("S", "k", "def"), "def");
    EXPECT_TRUE(strayTemporaries(cwSettingsDir()).empty());
    // TearDown's unlink does not remove folders, so the test does this itself.
    rmdir(path.c_str());
}

TEST_F(ProfileTest, FirstWriteCreatesTheSettingsFolder) {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/cwprofile.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    std::string saved = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
    setenv("XDG_CONFIG_HOME", tmpl, 1);
    std::string dir = std::string(tmpl) + "/curvewise";
    // The settings folder follows the variable as it stands at the time of the call, so the change
    // made during the run takes effect. Its curvewise part does not exist until the write below
    // creates it.
    EXPECT_EQ(cwSettingsDir(), dir);
    EXPECT_TRUE(WritePrivateProfileString("S", "k", "1", "NEW.INI"));
    EXPECT_TRUE(cwFileExists((dir + "/NEW.INI").c_str()));
    unlink((dir + "/NEW.INI").c_str());
    rmdir(dir.c_str());
    rmdir(tmpl);
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

// Stands in for the source of system settings. It answers the length of the text it stored, or -1
// when it has nothing for the request, in which case the caller gets its own default.
int fakePrinter(const char *section, const char *key, char *out, int size) {
    if (key && strcmp(section, "windows") == 0) {
        snprintf(out, size, "Office,PSCRIPT,lp0");
        return (int)strlen(out);
    }
    return -1;
}

TEST(SystemProfile, DecimalPointFollowsTheLocale) {
    char buf[8];
    std::string saved = getenv("LC_ALL") ? getenv("LC_ALL") : "";
    // LC_ALL overrides the other locale variables, so the result does not depend on the machine's
    // settings. In the C locale the decimal point is ".", one character long.
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(GetProfileString("intl", "sDecimal", "?", buf, sizeof buf), 1);
    EXPECT_STREQ(buf, ".");
    EXPECT_GT(GetProfileString("INTL", "SDECIMAL", "?", buf, sizeof buf), 0);
    if (saved.empty())
        unsetenv("LC_ALL");
    else
        setenv("LC_ALL", saved.c_str(), 1);
}

TEST(SystemProfile, PrinterComesFromTheProvider) {
    char buf[64];
    EXPECT_EQ(GetProfileString("windows", "device", "", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    cwSetSystemSettingProvider(fakePrinter);
    GetProfileString("windows", "device", "", buf, sizeof buf);
    EXPECT_STREQ(buf, "Office,PSCRIPT,lp0");
    GetProfileString("devices", "Office", "none", buf, sizeof buf);
    EXPECT_STREQ(buf, "none");
    // The provider is kept for the whole process, so it must be taken out again or later tests
    // would see the fake printer.
    cwSetSystemSettingProvider(nullptr);
    GetProfileString("colors", "Window", "default", buf, sizeof buf);
    EXPECT_STREQ(buf, "default");
    EXPECT_EQ(GetProfileInt("intl", "iCountry", 1), 1);
}

}  // namespace

namespace {

TEST_F(ProfileTest, SectionIsReplacedWholeOrNotAtAll) {
    writeRaw("[A]\nx=1\n[Pal]\nold=1\nkept=2\n[B]\ny=2\n[pal]\nstale=3\n");
    // The lines are separated by zeros and end with an empty one, made by the last \0 and the
    // literal's own closing zero. The literals are split because "\0" directly followed by the
    // digit 0 or 1 would be read as a single octal escape.
    static const char kLines[] = "Method=CMYK\0" "0=C.1\0" "1= padded \0";
    ASSERT_TRUE(WritePrivateProfileSection("PAL", kLines, name.c_str()));
    EXPECT_EQ(list("Pal"), (std::vector<std::string>{"Method", "0", "1"}));
    EXPECT_EQ(get("Pal", "1"), " padded ");
    EXPECT_EQ(get("B", "y"), "2");
    EXPECT_EQ(get("Pal", "stale"), "?") << "a second section of the name is gone";
    std::string before = readRaw();
    // The bad line comes after a good one, so a writer that stored lines as it checked them would
    // already have changed the file.
    static const char kBadKey[] = "good=1\0" "[bad=2\0";
    static const char kNoEquals[] = "good=1\0" "nothing\0";
    EXPECT_FALSE(WritePrivateProfileSection("Pal", kBadKey, name.c_str()));
    EXPECT_FALSE(WritePrivateProfileSection("Pal", kNoEquals, name.c_str()));
    EXPECT_FALSE(WritePrivateProfileSection("Bad]", "k=v\0", name.c_str()));
    EXPECT_EQ(readRaw(), before);
    ASSERT_TRUE(WritePrivateProfileSection("New", "k=v\0", name.c_str()));
    EXPECT_EQ(get("New", "k"), "v");
}

}  // namespace

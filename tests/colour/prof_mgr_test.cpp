// The palette file: numbering, names, writing and reading palettes back, and
// damaged files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "colour/palette.h"
#include "colour/prof_mgr.h"
#include "platform/kernel.h"
#include "tests/colour/palette_strings.h"

namespace {

class PaletteFileTest : public PaletteStringsFixture {
protected:
    void SetUp() override {
        PaletteStringsFixture::SetUp();
        mkdir(cwSettingsDir(), 0700);
        path = std::string(cwSettingsDir()) + "/" + CW_PALETTE_FILE;
        unlink(path.c_str());
        table = GlobalAlloc(GHND, CW_COLOR_TABLE_BYTES);
        ASSERT_NE(table, 0u);
    }
    void TearDown() override {
        GlobalFree(table);
        unlink(path.c_str());
        PaletteStringsFixture::TearDown();
    }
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
    // Entry i of the table becomes c, m, y, k.
    void setEntry(int i, int c, int m, int y, int k) {
        CWColorTable *t = (CWColorTable *)GlobalLock(table);
        t->entry[i][0] = (int16_t)c, t->entry[i][1] = (int16_t)m;
        t->entry[i][2] = (int16_t)y, t->entry[i][3] = (int16_t)k;
        GlobalUnlock(table);
    }
    CWColorTable contents() {
        CWColorTable t;
        memcpy(&t, GlobalLock(table), sizeof t);
        GlobalUnlock(table);
        return t;
    }
    std::vector<int> index() {
        BYTE numbers[CW_PALETTE_INDEX_MAX];
        int n = getIndex(nullptr, numbers);
        return std::vector<int>(numbers, numbers + n);
    }
    std::string nameOf(int number) {
        char name[CW_PALETTE_NAME_MAX + 1];
        getPaletteName(nullptr, number, name, sizeof name);
        return name;
    }

    std::string path;
    HGLOBAL table = 0;
};

TEST_F(PaletteFileTest, NumbersAreTheSmallestFree) {
    EXPECT_TRUE(index().empty());
    EXPECT_EQ(putPalette(nullptr, "First", table), 1);
    EXPECT_EQ(index(), std::vector<int>{0});
    EXPECT_EQ(nameOf(0), "First");
    EXPECT_EQ(putPalette(nullptr, "Second", table), 1);
    EXPECT_EQ(putPalette(nullptr, "Third", table), 1);
    EXPECT_EQ(index(), (std::vector<int>{0, 1, 2}));

    EXPECT_TRUE(erasePalette(nullptr, "second"));  // the name matches in any case
    EXPECT_EQ(index(), (std::vector<int>{0, 2}));
    EXPECT_FALSE(isNameInUse(nullptr, "Second"));
    EXPECT_EQ(putPalette(nullptr, "Fourth", table), 1);
    EXPECT_EQ(nameOf(1), "Fourth");
    // The index keeps file order: 1 came last.
    EXPECT_EQ(index(), (std::vector<int>{0, 2, 1}));
}

TEST_F(PaletteFileTest, ReplacingAPaletteKeepsItsNumber) {
    ASSERT_EQ(putPalette(nullptr, "Mine", table), 1);
    setEntry(3, 1, 2, 3, 4);
    EXPECT_EQ(putPalette(nullptr, "MINE", table), 0);
    EXPECT_EQ(index(), std::vector<int>{0});
    ASSERT_TRUE(getPalette(nullptr, "mine", table));
    EXPECT_EQ(contents().entry[3][3], 4);
}

TEST_F(PaletteFileTest, WrittenPaletteReadsBackTheSame) {
    ASSERT_TRUE(fillStandardPalette(table, 0));
    setEntry(7, 12, 34, 56, 78);
    setEntry(15, 100, 0, 1, 99);
    CWColorTable written = contents();
    ASSERT_EQ(putPalette(nullptr, "Trip", table), 1);

    HGLOBAL other = GlobalAlloc(GHND, CW_COLOR_TABLE_BYTES);
    ASSERT_TRUE(getPalette(nullptr, "Trip", other));
    CWColorTable read;
    memcpy(&read, GlobalLock(other), sizeof read);
    GlobalUnlock(other);
    GlobalFree(other);
    EXPECT_EQ(read.header[0], 0);
    EXPECT_EQ(read.header[1], 16);
    for (int i = 0; i < 16; i++)
        for (int j = 0; j < 4; j++)
            EXPECT_EQ(read.entry[i][j], written.entry[i][j]) << "entry " << i << " part " << j;
}

TEST_F(PaletteFileTest, FileTextHasTheFixedLetters) {
    ASSERT_TRUE(fillStandardPalette(table, 0));
    setEntry(3, 10, 20, 30, 40);
    ASSERT_EQ(putPalette(nullptr, "Standard", table), 1);
    std::string text = readRaw();
    EXPECT_NE(text.find("[Palette Names]\n0=Standard\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[Standard]\nPalette Method=CMYK\n0=C.100,Y.100,M.100,K.0\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\n2=C.0,Y.100,M.100,K.0\n"), std::string::npos) << text;
    // The number after "Y." is magenta, the one after "M." yellow.
    EXPECT_NE(text.find("\n3=C.10,Y.20,M.30,K.40\n"), std::string::npos) << text;
}

TEST_F(PaletteFileTest, MethodMustBeCMYK) {
    writeRaw("[Palette Names]\n0=Lower\n1=Other\n2=Bare\n"
             "[Lower]\nPalette Method=cmyk\n0=C.1,Y.2,M.3,K.4\n"
             "[Other]\nPalette Method=RGB\n0=C.1,Y.2,M.3,K.4\n"
             "[Bare]\n0=C.1,Y.2,M.3,K.4\n");
    EXPECT_TRUE(getPalette(nullptr, "Lower", table));
    EXPECT_EQ(contents().entry[0][2], 3);
    EXPECT_FALSE(getPalette(nullptr, "Other", table));
    EXPECT_FALSE(getPalette(nullptr, "Bare", table));
    EXPECT_FALSE(getPalette(nullptr, "Nowhere", table));
    EXPECT_TRUE(isNameInUse(nullptr, "LOWER"));
    EXPECT_TRUE(isNameInUse(nullptr, "Other"));
    EXPECT_FALSE(isNameInUse(nullptr, "Bare"));
}

TEST_F(PaletteFileTest, EraseOfAnUnknownNameChangesNothing) {
    ASSERT_EQ(putPalette(nullptr, "Kept", table), 1);
    std::string before = readRaw();
    EXPECT_FALSE(erasePalette(nullptr, "Missing"));
    EXPECT_EQ(readRaw(), before);
}

TEST_F(PaletteFileTest, NamesThatAreNotOneShortWordAreRefused) {
    for (const char *bad : {"", "Palette Names", "two words", "ThisNameIsLongerThanThirtyOneChars"}) {
        EXPECT_EQ(putPalette(nullptr, bad, table), 0) << bad;
        EXPECT_FALSE(putPaletteName(nullptr, 0, bad)) << bad;
    }
    EXPECT_FALSE(putPaletteName(nullptr, 256, "Fine"));
    EXPECT_FALSE(putPaletteName(nullptr, -1, "Fine"));
    EXPECT_TRUE(putPaletteName(nullptr, 255, "Fine"));
    EXPECT_EQ(nameOf(255), "Fine");
    EXPECT_FALSE(cwFileExists((path + ".bad").c_str()));
}

TEST_F(PaletteFileTest, NameIsCutToTheCallersBuffer) {
    writeRaw("[Palette Names]\n0=" + std::string(200, 'n') + "\n");
    char small[8];
    EXPECT_EQ(getPaletteName(nullptr, 0, small, sizeof small), 7);
    char large[200];
    EXPECT_EQ(getPaletteName(nullptr, 0, large, sizeof large), 79);
    EXPECT_EQ(getPaletteName(nullptr, 1, large, sizeof large), 0);
    EXPECT_STREQ(large, "");
}

// Only the first 128 numbers are read back: a palette past them would be
// written but never offered, so a new one is refused while an old one can
// still be replaced.
TEST_F(PaletteFileTest, NoPalettePastTheFirstHundredTwentyEight) {
    for (int listed : {128, 200}) {
        std::string text = "[Palette Names]\n";
        for (int i = 0; i < listed; i++)
            text += std::to_string(i) + "=P" + std::to_string(i) + "\n";
        writeRaw(text + "[P3]\nPalette Method=CMYK\n");
        EXPECT_EQ(index().size(), (size_t)CW_PALETTE_INDEX_MAX);
        int isNew = 1;
        EXPECT_EQ(savePalette(nullptr, "Newest", table, &isNew), PALETTE_FULL) << listed;
        EXPECT_EQ(isNew, 0);
        EXPECT_EQ(putPalette(nullptr, "Newest", table), 0);
        EXPECT_EQ(readRaw(), text + "[P3]\nPalette Method=CMYK\n") << "nothing written";
        EXPECT_EQ(savePalette(nullptr, "p3", table, &isNew), PALETTE_SAVED);
        EXPECT_EQ(isNew, 0);
    }
    std::string text = "[Palette Names]\n";
    for (int i = 0; i < 128; i++)
        text += std::to_string(i) + "=P" + std::to_string(i) + "\n";
    writeRaw(text + "[P3]\nPalette Method=CMYK\n");
    ASSERT_TRUE(erasePalette(nullptr, "P3"));
    EXPECT_EQ(putPalette(nullptr, "Newest", table), 1);
    EXPECT_EQ(nameOf(3), "Newest");
}

TEST_F(PaletteFileTest, FullIndexRefusesANewPalette) {
    std::string text = "[Palette Names]\n";
    for (int i = 0; i <= 255; i++)
        text += std::to_string(i) + "=P" + std::to_string(i) + "\n";
    writeRaw(text);
    EXPECT_EQ(putPalette(nullptr, "OneTooMany", table), 0);
    EXPECT_FALSE(isNameInUse(nullptr, "OneTooMany"));
}

// Damaged palette files: the readers stay within their bounds and read what
// can be read.
TEST_F(PaletteFileTest, DamagedFileReadsSafely) {
    std::string junk;
    for (int i = 0; i < 2000; i++)
        junk += (char)((i * 37 + 11) & 0xFF);
    writeRaw("[Palette Names]\n"
             "x=NotANumber\n-1=Negative\n256=TooLarge\n0005=Padded\n2=Two\n02=Repeat\n" +
             std::string(100000, 'k') + "=Long\n" + junk +
             "\n[Two]\nPalette Method=CMYK\n"
             "0=C.150,Y.-5,M.50,K.99999999999999999999\n"
             "1=C.1,Y.2\n"
             "2=garbage\n"
             "3=C. 7,Y.8,M.9,K.10 trailing\n"
             "5=C.1,Y.2,M.3,K.4" + std::string(300, '9') + "\n");
    EXPECT_EQ(index(), (std::vector<int>{2}));
    EXPECT_EQ(nameOf(2), "Two");
    setEntry(4, 55, 55, 55, 55);
    ASSERT_TRUE(getPalette(nullptr, "Two", table));
    CWColorTable t = contents();
    // Entries 0 and 5 hold numbers past 16 bits: out of range, so white.
    const int16_t expected[6][4] = {{0, 0, 0, 0},  {0, 0, 0, 0}, {0, 0, 0, 0},
                                    {7, 8, 9, 10}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    for (int i = 0; i < 6; i++)
        for (int j = 0; j < 4; j++)
            EXPECT_EQ(t.entry[i][j], expected[i][j]) << "entry " << i << " part " << j;
    for (int i = 6; i < 16; i++)
        EXPECT_EQ(t.entry[i][0] | t.entry[i][1] | t.entry[i][2] | t.entry[i][3], 0);
}

// A number that does not fit the 16-bit field of an entry is out of range:
// the entry keeps the default (white) instead of a value held at the limit.
// Numbers that fit are still held to 0..100.
TEST_F(PaletteFileTest, NumbersPastTheirFieldKeepTheDefault) {
    writeRaw("[Palette Names]\n0=Edge\n[Edge]\nPalette Method=CMYK\n"
             "0=C.65536,Y.0,M.0,K.0\n"
             "1=C.0,Y.4294967297,M.0,K.0\n"
             "2=C.0,Y.0,M.-40000,K.0\n"
             "3=C.32767,Y.-32768,M.101,K.100\n");
    setEntry(0, 9, 9, 9, 9);
    ASSERT_TRUE(getPalette(nullptr, "Edge", table));
    CWColorTable t = contents();
    const int16_t expected[4][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {100, 0, 100, 100}};
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            EXPECT_EQ(t.entry[i][j], expected[i][j]) << "entry " << i << " part " << j;
}

// Names the file cannot hold as a section and an index value: each is refused
// before anything is written, so no retry eats a number or leaves an index
// entry without its palette.
class PaletteNameTest : public PaletteFileTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(PaletteNameTest, RefusedBeforeAnythingIsWritten) {
    const char *name = GetParam();
    EXPECT_FALSE(paletteNameAcceptable(name));
    for (int retry = 0; retry < 3; retry++) {
        int isNew = 1;
        EXPECT_EQ(savePalette(nullptr, name, table, &isNew), PALETTE_BAD_NAME);
        EXPECT_EQ(isNew, 0);
        EXPECT_EQ(putPalette(nullptr, name, table), 0);
    }
    EXPECT_FALSE(cwFileExists(path.c_str())) << "the file was written";
    EXPECT_TRUE(index().empty());
    EXPECT_EQ(putPalette(nullptr, "Good", table), 1);
    EXPECT_EQ(index(), std::vector<int>{0});
    EXPECT_FALSE(erasePalette(nullptr, name));
}

INSTANTIATE_TEST_SUITE_P(Names, PaletteNameTest,
                         ::testing::Values("a]b", "[Open", "Close]", "key=value", "semi;colon",
                                           ";Comment", "\fFeed", "Tab\v", "Return\r", "new\nline",
                                           "bell\a", "del\x7f", " lead", "trail ", "tab\tin"));

TEST_F(PaletteFileTest, WordsOfOtherLettersAreAccepted) {
    for (const char *good : {"Warm", "x", "Caf\xc3\xa9", "a-b_c.d(1)", "ThirtyOneCharactersLongNameXYZ1"}) {
        EXPECT_TRUE(paletteNameAcceptable(good)) << good;
        EXPECT_EQ(putPalette(nullptr, good, table), 1) << good;
        EXPECT_TRUE(getPalette(nullptr, good, table)) << good;
    }
}

// A palette is one rewrite of the file for its section and, for a new name,
// one for its index entry; never one per key.
TEST_F(PaletteFileTest, APaletteIsWrittenInOneReplacementOfTheFile) {
    int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Each rewrite renames a fresh file of its own name over the old one;
    // those names differ, so the kernel never folds two events into one.
    ASSERT_GE(inotify_add_watch(fd, cwSettingsDir(), IN_MOVED_FROM), 0);
    auto replacements = [&] {
        int count = 0;
        alignas(struct inotify_event) char buf[8192];
        for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
            for (char *at = buf; at < buf + n;) {
                auto *ev = (struct inotify_event *)at;
                count++;
                at += sizeof *ev + ev->len;
            }
        return count;
    };
    ASSERT_EQ(putPalette(nullptr, "Once", table), 1);
    EXPECT_EQ(replacements(), 2);
    setEntry(5, 1, 2, 3, 4);
    ASSERT_EQ(putPalette(nullptr, "Once", table), 0);
    EXPECT_EQ(replacements(), 1);
    close(fd);
}

// A failed write is told apart from a replaced palette, and leaves no index entry.
TEST_F(PaletteFileTest, FailedWriteIsReported) {
    // A folder under the file's name cannot be replaced by a file.
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    int isNew = 1;
    EXPECT_EQ(savePalette(nullptr, "Lost", table, &isNew), PALETTE_WRITE_FAILED);
    EXPECT_EQ(isNew, 0);
    EXPECT_EQ(putPalette(nullptr, "Lost", table), 0);
    rmdir(path.c_str());
    EXPECT_TRUE(index().empty());
}

}  // namespace

/*
 * Checks how the program's settings travel between a MainED record and CURVWISE.INI in the
 * settings folder. The reading cases start from a record filled with defaults, let readSettings
 * change it and compare five fields, so a rejected value shows as an untouched default. The
 * writing test compares the file's exact text and then reads it back into a fresh record. The
 * toolbox position has its own reader and is tested apart. The tests share one file path, so the
 * fixture removes the file before each test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "core/fixedat.h"
#include "core/mained.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/resources.h"
#include "shell/settings.h"

namespace {

std::string iniPath() { return std::string(cwSettingsDir()) + "/CURVWISE.INI"; }

// The folder is created first because opening a stream does not create it. Binary mode keeps odd
// bytes as given, and the temporary stream is closed at the end of its statement, so the file is
// complete on return. Earlier content is replaced.
void writeIni(const std::string &text) {
    std::string dir = cwSettingsDir();
    std::string cmd = "mkdir -p '" + dir + "'";
    ASSERT_EQ(0, system(cmd.c_str()));
    std::ofstream(iniPath(), std::ios::binary) << text;
}

// A file that cannot be opened gives an empty string.
std::string readIni() {
    std::ifstream in(iniPath(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A record with the defaults createMainED gives before reading the file.
MainED defaults() {
    // Zeroing the whole record gives the fields not set below a known value; the magnification of
    // 0 expected in many cases comes from here.
    MainED ed;
    memset(&ed, 0, sizeof ed);
    ed.hInstance = cwProgramInstance();
    ed.gridSpacing = 0.25;
    ed.rulerUnits = 1;
    ed.moveThreshold = 2;
    ed.viewFlags = VIEW_TOOLBOX | VIEW_RULERS;
    return ed;
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerCurvewiseResources();
        InitFixed(1);
        // A file left by an earlier test would otherwise supply values to the missing file case.
        remove(iniPath().c_str());
    }
};

// One file content and the fields expected after reading it. A null ini means that no file is
// written at all.
struct ReadCase {
    const char *name;
    const char *ini;
    BYTE viewFlags;
    int16_t moveThreshold, rulerUnits, magnification;
    double gridSpacing;
};

// Flags go by their lowest bit: fGrid=3 switches on, fPalette=2 switches off. The fraction counts
// in 65536ths as sixteen unsigned bits, so -32768 and 32768 are the same half, and 49152 is 0.75.
// Whole part and fraction are judged separately: with fspacingint=1 and an unusable fraction of
// 98304, the default 0.25 stays and the spacing is 1.25.
const ReadCase kReadCases[] = {
    {"missing file", nullptr, VIEW_TOOLBOX | VIEW_RULERS, 2, 1, 0, 0.25},
    {"out of range units and zoom ignored", "[Defaults]\nfMagnification=4\nfunits=0\n",
     VIEW_TOOLBOX | VIEW_RULERS, 2, 1, 0, 0.25},
    {"low bit of the flags", "[Defaults]\nfGrid=3\nfPalette=2\nfSnapToGrid=1\nfDraftMode=5\n",
     VIEW_RULERS | VIEW_GRID | VIEW_SNAP | VIEW_DRAFT, 2, 1, 0, 0.25},
    {"half from a negative fraction", "[Defaults]\nfspacingint=0\nfspacingfrac=-32768\n",
     VIEW_TOOLBOX | VIEW_RULERS, 2, 1, 0, 0.5},
    {"keys without regard to case", "[defaults]\nFUNITS=4\nfmagnification=-3\nMoveThreshold=7\n",
     VIEW_TOOLBOX | VIEW_RULERS, 7, 4, -3, 0.25},
    {"garbage values keep defaults",
     "[Defaults]\nfunits=abc\nfMagnification=\nmoveThreshold=-4\nfspacingint=-1\nfspacingfrac=0\n",
     VIEW_TOOLBOX | VIEW_RULERS, 2, 1, 0, 0.25},
    // A number that does not fit its 16-bit field is out of range, never taken
    // modulo: 4294967297 is not 1.
    {"numbers past their field keep defaults",
     "[Defaults]\nfspacingint=4294967297\nfGrid=4294967297\nfPalette=4294967296\n"
     "fDraftMode=99999999999999999999\nmoveThreshold=4294967303\nfunits=4294967298\n"
     "fMagnification=4294967295\n",
     VIEW_TOOLBOX | VIEW_RULERS, 2, 1, 0, 0.25},
    {"fraction past its field keeps its default", "[Defaults]\nfspacingint=1\nfspacingfrac=98304\n",
     VIEW_TOOLBOX | VIEW_RULERS, 2, 1, 0, 1.25},
    {"fraction read as sixteen unsigned bits", "[Defaults]\nfspacingint=0\nfspacingfrac=49152\n",
     VIEW_TOOLBOX | VIEW_RULERS, 2, 1, 0, 0.75},
    {"binary bytes and overlong lines",
     "\x01\xff[Defaults\n[Defaults]\nfunits=3\x01\x02\n"
     "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
     "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
     "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n",
     VIEW_TOOLBOX | VIEW_RULERS, 2, 3, 0, 0.25},
};

class SettingsReadTest : public SettingsTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(SettingsReadTest, TakesValuesByTheTableRules) {
    const ReadCase &c = GetParam();
    if (c.ini)
        writeIni(c.ini);
    MainED ed = defaults();
    readSettings(&ed);
    EXPECT_EQ(c.viewFlags, ed.viewFlags);
    EXPECT_EQ(c.moveThreshold, ed.moveThreshold);
    EXPECT_EQ(c.rulerUnits, ed.rulerUnits);
    EXPECT_EQ(c.magnification, ed.magnification);
    EXPECT_DOUBLE_EQ(c.gridSpacing, ed.gridSpacing);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsReadTest, ::testing::ValuesIn(kReadCases),
                         [](const auto &info) {
                             // Test names may hold just letters, digits and underscores, so other
                             // characters are replaced. Case names must still differ afterwards.
                             std::string n = info.param.name;
                             for (char &ch : n)
                                 if (!isalnum((unsigned char)ch))
                                     ch = '_';
                             return n;
                         });

TEST_F(SettingsTest, WritesEveryKeyInOrder) {
    MainED ed = defaults();
    // A fraction above one half shows the signed form in the file: 0.75 * 65536 = 49152, written
    // in 16 bits as 49152 - 65536 = -16384.
    ed.gridSpacing = 0.75;
    ed.magnification = -2;
    ed.rulerUnits = 4;
    ed.viewFlags = VIEW_TOOLBOX | VIEW_GRID;
    ed.moveThreshold = 5;
    // No main window is passed, and the toolbox position comes out as 32767 for both values.
    writeSettings(0, &ed);
    EXPECT_EQ("[Defaults]\nfspacingint=0\nfspacingfrac=-16384\nfMagnification=-2\nfunits=4\n"
              "fPalette=1\nfRulers=0\nfGrid=1\nfSnapToGrid=0\nfDraftMode=0\nmoveThreshold=5\n"
              "Toolboxx=32767\nToolboxy=32767\n",
              readIni());
    // and reading it back gives the same record
    MainED back = defaults();
    readSettings(&back);
    EXPECT_DOUBLE_EQ(0.75, back.gridSpacing);
    EXPECT_EQ(-2, back.magnification);
    EXPECT_EQ(4, back.rulerUnits);
    // The defaults have the rulers on and the grid off, so equality here needs a written 0 to
    // clear a flag as well as a 1 to set one.
    EXPECT_EQ(ed.viewFlags, back.viewFlags);
    EXPECT_EQ(5, back.moveThreshold);
}

// A settings file that cannot be replaced (here a folder stands in its place)
// is left alone and the program goes on.
TEST_F(SettingsTest, UnwritableFileIsLeftAlone) {
    std::string cmd = "mkdir -p '" + iniPath() + "'";
    ASSERT_EQ(0, system(cmd.c_str()));
    MainED ed = defaults();
    writeSettings(0, &ed);
    MainED back = defaults();
    readSettings(&back);
    EXPECT_EQ(1, back.rulerUnits);
    // rmdir succeeds on an existing, empty folder, so this also shows that the folder was neither
    // replaced nor filled.
    cmd = "rmdir '" + iniPath() + "'";
    ASSERT_EQ(0, system(cmd.c_str()));
}

struct ToolboxCase {
    const char *ini;
    int accepted;
};

TEST_F(SettingsTest, ToolboxPositionRule) {
    // Both coordinates must be present, above zero and below a limit that depends on the given
    // size. For 600 by 400, 565 and 196 are the largest accepted values.
    const ToolboxCase cases[] = {
        {"[Defaults]\nToolboxx=100\nToolboxy=120\n", 1},
        {"[Defaults]\nToolboxx=0\nToolboxy=120\n", 0},
        {"[Defaults]\nToolboxx=100\nToolboxy=32767\n", 0},
        {"[Defaults]\nToolboxx=100\n", 0},
        {"[Defaults]\nToolboxx=566\nToolboxy=120\n", 0},  // x must stay below 600 - 34
        {"[Defaults]\nToolboxx=565\nToolboxy=196\n", 1},
        {"[Defaults]\nToolboxx=565\nToolboxy=197\n", 0},  // y must stay below 400 - 203
        {"[Defaults]\nToolboxx=-40\nToolboxy=10\n", 0},
    };
    for (const ToolboxCase &c : cases) {
        writeIni(c.ini);
        int x = -1, y = -1;
        EXPECT_EQ(c.accepted, readToolboxPosition(600, 400, &x, &y)) << c.ini;
    }
}

}  // namespace

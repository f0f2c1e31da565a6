// Resource look-ups: strings by id, the other kinds by name.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/kernel.h"
#include "platform/resource.h"

namespace {

// Registers small resource tables and checks what the look-ups find in them. The fixture swaps
// these tables in before a test and puts the earlier state back afterwards, because the
// registration is shared by the whole program. Strings are found by number and copied into a
// caller's buffer, while the other look-ups answer the address of the matching table entry.
const CWStringResource kStrings[] = {{3, "Korvo Curvewise"}, {131, "Standard"}, {7, ""}};
const CWMenuItemResource kItems[] = {{0, 0x10, 0, "&File"}, {1, 0, 100, "&New"}};
const CWMenuResource kMenus[] = {{"CurvewiseMenu", kItems, 2}};
const CWAccelResource kKeys[] = {{FVIRTKEY | FCONTROL, 'N', 100}};
const CWAccelTableResource kAccels[] = {{"CurvewiseAccel", kKeys, 1}};
const char *const kRows[] = {"#.", ".#"};
const CWPictureResource kBitmaps[] = {{"checkon", 2, 2, 0, 0, kRows}};
const CWPictureResource kCursors[] = {{"HelpCursor", 2, 2, 1, 1, kRows},
                                      {(const char *)32512, 2, 2, 0, 0, kRows}};

class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = cwResources() ? *cwResources() : CWResourceTables{};
        // Kept apart from the copy so that TearDown can tell no registration from a registered but
        // empty set.
        hadTables = cwResources() != nullptr;
        // Each count must match the length of the array before it; a new entry above stays unseen
        // until its count is raised here.
        CWResourceTables t{kStrings, 3, kMenus, 1, kAccels, 1, kBitmaps, 1, kCursors, 2};
        cwRegisterResources(&t);
    }
    void TearDown() override { cwRegisterResources(hadTables ? &saved : nullptr); }
    CWResourceTables saved;
    bool hadTables = false;
};

struct LoadCase {
    UINT id;
    int size;
    int length;
    const char *text;
};

class LoadStringTest : public ResourceTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadStringTest, CopiesAtMostSizeMinusOne) {
    const LoadCase &c = GetParam();
    char buf[64];
    // The fill makes a stray write visible at buf[c.size]. Sizes in the table must therefore stay
    // below 64.
    memset(buf, 'x', sizeof buf);
    EXPECT_EQ(LoadString(nullptr, c.id, buf, c.size), c.length);
    EXPECT_STREQ(buf, c.text);
    EXPECT_EQ(buf[c.size], 'x') << "wrote past the buffer";
}

// Size 6 leaves room for five characters and the terminator, size 16 just fits all fifteen, and
// size 1 holds the terminator alone. An empty string and an unknown id look alike to the caller.
INSTANTIATE_TEST_SUITE_P(Strings, LoadStringTest,
                         ::testing::Values(LoadCase{3, 32, 15, "Korvo Curvewise"},
                                           LoadCase{3, 6, 5, "Korvo"},
                                           LoadCase{3, 16, 15, "Korvo Curvewise"},
                                           LoadCase{3, 1, 0, ""}, LoadCase{131, 9, 8, "Standard"},
                                           LoadCase{7, 10, 0, ""}, LoadCase{999, 10, 0, ""}));

TEST_F(ResourceTest, NamesMatchWithoutRegardToCase) {
    EXPECT_EQ(cwFindMenuResource("curvewisemenu"), &kMenus[0]);
    EXPECT_EQ(cwFindAccelResource("CURVEWISEACCEL"), &kAccels[0]);
    EXPECT_EQ(cwFindBitmapResource("CheckOn"), &kBitmaps[0]);
    EXPECT_EQ(cwFindCursorResource("helpcursor"), &kCursors[0]);
    EXPECT_EQ(cwFindBitmapResource("checkoff"), nullptr);
    EXPECT_EQ(cwFindMenuResource(nullptr), nullptr);
}

// A name may be a small integer cast to a pointer. Comparing it as text would read memory at that
// address, so it has to be matched by value; "#32512" is the text form of the same number.
TEST_F(ResourceTest, NumberNamesAreNeverReadAsText) {
    EXPECT_EQ(cwFindCursorResource(IDC_ARROW), &kCursors[1]);
    EXPECT_EQ(cwFindCursorResource("#32512"), &kCursors[1]);
    EXPECT_EQ(cwFindCursorResource(IDC_WAIT), nullptr);
    EXPECT_EQ(cwFindBitmapResource((const char *)1), nullptr);
}

TEST(ResourceNone, NothingRegisteredFindsNothing) {
    const CWResourceTables *before = cwResources();
    CWResourceTables saved = before ? *before : CWResourceTables{};
    cwRegisterResources(nullptr);
    char buf[8] = "x";
    EXPECT_EQ(LoadString(nullptr, 3, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(cwFindMenuResource("CurvewiseMenu"), nullptr);
    // This test does not use the fixture, so it restores the earlier tables itself; otherwise
    // later tests would run with none.
    cwRegisterResources(before ? &saved : nullptr);
}

}  // namespace

// The command line: options, the one document, and addresses from a file manager.
#include "shell/cmdline.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The arguments leave out the program name, which the test puts in front. An empty document means
// that none was given or that it was refused.
struct Case {
    const char *name;
    std::vector<const char *> args;
    CWCommandAction action;
    const char *document;
};

class CommandLineTest : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, ReadsTheArguments) {
    const Case &c = GetParam();
    // No null pointer follows the last argument, unlike in main, so the parser has to go by the
    // count.
    std::vector<const char *> argv{"curvewise"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    CWCommandLine cl = parseCommandLine((int)argv.size(), argv.data());
    EXPECT_EQ(cl.action, c.action);
    EXPECT_EQ(cl.document, c.document);
    if (c.action == CW_CMD_REFUSED) {
        EXPECT_FALSE(cl.error.empty());
        EXPECT_EQ(cl.error.find('\n'), std::string::npos) << "the refusal is one line";
        // Read as unsigned, so that UTF-8 bytes from 0x80 up pass instead of turning negative and
        // looking like control bytes.
        for (unsigned char ch : cl.error)
            EXPECT_TRUE(ch >= 0x20 && ch != 0x7f) << "control byte " << (int)ch << " reaches the terminal";
    }
}

// In the decoded address %20 becomes a space and %C3%A9 the two bytes of one UTF-8 letter. In
// "100%.cwl" no hex digits follow the percent sign, so it stays as text. An encoded zero byte
// would end the name early for C functions, hence the refusal.
const Case kCases[] = {
    {"NoArguments", {}, CW_CMD_RUN, ""},
    {"PlainPath", {"/home/ann/card.cwl"}, CW_CMD_RUN, "/home/ann/card.cwl"},
    {"WordsJoinIntoOneName", {"/tmp/my", "card.cwl"}, CW_CMD_RUN, "/tmp/my card.cwl"},
    {"FileAddress", {"file:///home/ann/card.cwl"}, CW_CMD_RUN, "/home/ann/card.cwl"},
    {"FileAddressDecoded", {"file:///home/ann/my%20card%C3%A9.cwl"}, CW_CMD_RUN,
     "/home/ann/my card\xC3\xA9.cwl"},
    {"LocalhostAddress", {"file://localhost/tmp/a.cwl"}, CW_CMD_RUN, "/tmp/a.cwl"},
    {"BadEscapeKeptAsText", {"file:///tmp/100%.cwl"}, CW_CMD_RUN, "/tmp/100%.cwl"},
    {"OtherHostRefused", {"file://server/share/a.cwl"}, CW_CMD_REFUSED, ""},
    {"EncodedNulRefused", {"file:///tmp/a%00b.cwl"}, CW_CMD_REFUSED, ""},
    {"Help", {"--help"}, CW_CMD_EXIT_OK, ""},
    {"Version", {"--version"}, CW_CMD_EXIT_OK, ""},
    {"UnknownOption", {"--frobnicate"}, CW_CMD_REFUSED, ""},
    {"DashNameAfterDoubleDash", {"--", "-odd.cwl"}, CW_CMD_RUN, "-odd.cwl"},
    {"LoneDashIsAName", {"-"}, CW_CMD_RUN, "-"},
    {"LineBreakInOptionStaysOneLine", {"--x\nforged: line"}, CW_CMD_REFUSED, ""},
    {"ControlBytesInRefusedAddress", {"file://host/\x1b[2Ja\rb"}, CW_CMD_REFUSED, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &i) { return i.param.name; });

TEST(CommandLineTest, RefusalShowsControlBytesAsEscapes) {
    // The tab must come out as the four visible characters \x09 and the last byte as \x01, while
    // the letters around them stay as typed.
    const char *argv[] = {"curvewise", "--a\tb\x01"};
    EXPECT_EQ(parseCommandLine(2, argv).error, "curvewise: unknown option '--a\\x09b\\x01' (see curvewise --help)");
}

TEST(CommandLineTest, HelpAndVersionSayWhatTheyAre) {
    const char *help[] = {"curvewise", "--help"};
    EXPECT_NE(parseCommandLine(2, help).output.find("Usage: curvewise"), std::string::npos);
    const char *version[] = {"curvewise", "--version"};
    EXPECT_EQ(parseCommandLine(2, version).output, "Curvewise 2.1\n");
}

}  // namespace

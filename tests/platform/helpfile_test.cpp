// The help file reader: a good file, every way a file can be damaged (each
// refused with its line and reason, never read past its bytes), the size
// limits and the page renderer's escaping and markup.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <unistd.h>

#include "platform/helpfile.h"

namespace {

// Checks the help file reader and the page renderer on their own, with no window. Texts in memory
// go to cwParseHelpText, files on disk to cwReadHelpFile, and a page built by hand to
// cwHelpPageHtml. Damaged texts are held in one table that feeds a single parameterised test,
// which looks for a part of the expected reason in the error. Texts over a limit are built from
// the CW_HELP_MAX constants, so they follow a change of those limits.
const std::string kHead = "CWHELP 1\n.title Test Help\n.contents 1\n";

TEST(HelpFile, ReadsTitleContentsPagesAndBodies) {
    // kHead names page 1 as the contents, so a text that begins with it must also define page 1 or
    // it is refused.
    std::string text = kHead +
                       "# a comment\n"
                       ".page 1 Contents\r\n"
                       "See [[20|the second page]].\n"
                       "\n"
                       ".page 20   Second page  \n"
                       "== Heading\n"
                       "- one\n"
                       "- two \\*not bold\\*\n";
    CWHelpFile f;
    std::string error;
    ASSERT_EQ(1, cwParseHelpText(text.data(), text.size(), &f, &error)) << error;
    EXPECT_EQ("Test Help", f.title);
    EXPECT_EQ(1u, f.contents);
    ASSERT_EQ(2u, f.pages.size());
    EXPECT_EQ("Contents", f.pages[0].title) << "the CR of a CR LF line end is dropped";
    // The spaces before and after the title in the file are gone.
    EXPECT_EQ("Second page", f.pages[1].title);
    // The heading and the two list items: a line of the file is one entry of the body.
    EXPECT_EQ(3u, f.pages[1].body.size());
    // find returns the address of the entry inside f.pages, so the pointer holds only as long as
    // that vector is left alone.
    EXPECT_EQ(&f.pages[1], f.find(20));
    // 2 is the beginning of 20 but no page; only the whole number matches.
    EXPECT_EQ(nullptr, f.find(2));
}

TEST(HelpFile, WithoutContentsTheFirstPageIsTheContents) {
    std::string text = "CWHELP 1\n.page 7 Only\nText\n";
    CWHelpFile f;
    // A caller that does not want the reason may pass nullptr for the error.
    ASSERT_EQ(1, cwParseHelpText(text.data(), text.size(), &f, nullptr));
    // The fallback is the number of the first page in the file, here 7, not the number 1.
    EXPECT_EQ(7u, f.contents);
    EXPECT_TRUE(f.title.empty());
}

// One row of the table. The text is a std::string so that it can hold zero bytes, and the name
// becomes part of the test name, so it must be unique and made of letters and digits.
struct Damaged {
    const char *name;
    std::string text;
    const char *reason;  // a part of the error
};

// GoogleTest finds this by its name and prints the case name with it, instead of dumping a text
// that may be huge or binary.
void PrintTo(const Damaged &d, std::ostream *os) { *os << d.name; }

// One byte over the longest line allowed.
std::string longLine() { return std::string(CW_HELP_MAX_LINE + 1, 'x'); }

// Counts from 1 because page 0 would be refused for another reason, and runs to one page beyond
// the limit.
std::string manyPages() {
    std::string s = "CWHELP 1\n";
    for (size_t i = 1; i <= CW_HELP_MAX_PAGES + 1; ++i)
        s += ".page " + std::to_string(i) + " P\n";
    return s;
}

// Goes over the body limit with many lines of 1000 bytes, since one long line would meet the line
// limit first. The loop makes CW_HELP_MAX_BODY / 1000 + 2 lines: a limit of 5500, for example,
// would give 7 lines and 7000 letters.
std::string longBody() {
    std::string s = "CWHELP 1\n.page 1 P\n";
    std::string line(1000, 'y');
    for (size_t n = 0; n <= CW_HELP_MAX_BODY / 1000 + 1; ++n)
        s += line + "\n";
    return s;
}

class DamagedHelpFile : public ::testing::TestWithParam<Damaged> {};

TEST_P(DamagedHelpFile, IsRefusedWithItsReason) {
    const Damaged &d = GetParam();
    CWHelpFile f;
    // Filled beforehand, so that the last check proves the reader clears what the caller's object
    // held.
    f.title = "left over";
    std::string error;
    // The length is passed along with the pointer, so a zero byte in the text does not end it
    // early.
    EXPECT_EQ(0, cwParseHelpText(d.text.data(), d.text.size(), &f, &error));
    EXPECT_NE(std::string::npos, error.find(d.reason)) << "error: " << error;
    EXPECT_TRUE(f.pages.empty() && f.title.empty()) << "nothing of a damaged file is kept";
}

// Rows with zero bytes give the length explicitly, because a plain literal would stop at the first
// one: in NulByte the zero is at offset 22, within the 25 bytes taken. The "\x7f" is a literal of
// its own because E and F are hex digits and would be read into the escape. 2147483648 is one more
// than a signed 32-bit number can hold. Utf8CutShortAtEnd has no final line end, so the text stops
// two bytes into a three-byte character.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedHelpFile,
    ::testing::Values(
        Damaged{"Empty", "", "empty"},
        Damaged{"WrongMagic", "CWHELP 2\n.page 1 A\n", "not a help file"},
        Damaged{"BinaryGarbage", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10), "line 1"},
        Damaged{"NoPages", "CWHELP 1\n.title T\n", "no pages"},
        Damaged{"PageNumberZero", "CWHELP 1\n.page 0 A\n", "line 2: a page needs a number"},
        Damaged{"PageNumberTooLarge", "CWHELP 1\n.page 2147483648 A\n", "a page needs a number"},
        Damaged{"PageNumberHuge", "CWHELP 1\n.page 99999999999999999999999 A\n",
                "a page needs a number"},
        Damaged{"PageNumberNegative", "CWHELP 1\n.page -5 A\n", "a page needs a number"},
        Damaged{"PageWithoutTitle", "CWHELP 1\n.page 5\n", "a page needs a number"},
        Damaged{"PageTitleBlank", "CWHELP 1\n.page 5    \n", "title"},
        Damaged{"PageTitleTooLong", "CWHELP 1\n.page 5 " + std::string(121, 't') + "\n",
                "title"},
        Damaged{"PageTwice", "CWHELP 1\n.page 5 A\n.page 5 B\n", "line 3: page 5 is given twice"},
        Damaged{"TextBeforeFirstPage", "CWHELP 1\nHello\n.page 1 A\n", "before the first page"},
        Damaged{"UnknownCommand", "CWHELP 1\n.include /etc/passwd\n", "unknown command"},
        Damaged{"CommandInsidePage", "CWHELP 1\n.page 1 A\n.title T\n", "inside a page"},
        Damaged{"SecondTitle", "CWHELP 1\n.title A\n.title B\n.page 1 A\n", "second .title"},
        Damaged{"ContentsMissingPage", "CWHELP 1\n.contents 9\n.page 1 A\n", "does not exist"},
        Damaged{"ContentsNotANumber", "CWHELP 1\n.contents x\n.page 1 A\n", "one page number"},
        Damaged{"LinkToMissingPage", "CWHELP 1\n.page 1 A\nGo [[77|there]]\n",
                "line 3: a link to page 77"},
        Damaged{"LinkUnclosed", "CWHELP 1\n.page 1 A\nGo [[1|there\n", "closing"},
        Damaged{"LinkWithoutNumber", "CWHELP 1\n.page 1 A\nGo [[|there]]\n", "page number"},
        Damaged{"LinkWithoutWords", "CWHELP 1\n.page 1 A\nGo [[1|]]\n", "no words"},
        Damaged{"SingleBracket", "CWHELP 1\n.page 1 A\nGo [1]\n", "starts no link"},
        Damaged{"BoldUnclosed", "CWHELP 1\n.page 1 A\nPress *F1 now\n", "closing \"*\""},
        Damaged{"ControlCharacter", "CWHELP 1\n.page 1 A\nBell\x07here\n", "control character"},
        Damaged{"NulByte", std::string("CWHELP 1\n.page 1 A\nNul\0here\n", 25),
                "control character"},
        Damaged{"InvalidUtf8", "CWHELP 1\n.page 1 A\nBad \xff byte\n", "not UTF-8"},
        Damaged{"OverlongUtf8", "CWHELP 1\n.page 1 A\nBad \xc0\xaf slash\n", "not UTF-8"},
        Damaged{"Utf8CutShortAtEnd", "CWHELP 1\n.page 1 A\nCut \xe2\x82", "cut short"},
        Damaged{"Utf8Surrogate", "CWHELP 1\n.page 1 A\n\xed\xa0\x80\n", "not UTF-8"},
        Damaged{"LineTooLong", "CWHELP 1\n.page 1 A\n" + longLine() + "\n", "line 3: the line is longer"},
        Damaged{"TooManyPages", manyPages(), "more than"},
        Damaged{"PageBodyTooLong", longBody(), "the page is longer"}),
    [](const ::testing::TestParamInfo<Damaged> &i) { return std::string(i.param.name); });

TEST(HelpFile, TextLargerThanTheLimitIsRefusedUnread) {
    // Only the length is looked at: the pointer is never read.
    CWHelpFile f;
    std::string error;
    // Reading from this address would crash the test, so a length check placed after the first
    // read could not go unnoticed.
    const char *bogus = reinterpret_cast<const char *>(16);
    EXPECT_EQ(0, cwParseHelpText(bogus, CW_HELP_MAX_FILE + 1, &f, &error));
    EXPECT_NE(std::string::npos, error.find("larger")) << error;
}

// Gives a test an empty folder and a path in it. No file is written by SetUp, so a test begins
// with the file missing.
class HelpFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/cwhelpfile.XXXXXX";
        dir = mkdtemp(tmpl);
        path = dir + "/cwhelp.hlp";
    }
    void TearDown() override {
        remove(path.c_str());
        rmdir(dir.c_str());
    }
    // Opening with "wb" empties the file first, so a second call replaces the content.
    void write(const std::string &s) {
        FILE *f = fopen(path.c_str(), "wb");
        ASSERT_NE(nullptr, f);
        fwrite(s.data(), 1, s.size(), f);
        fclose(f);
    }
    std::string dir, path;
};

TEST_F(HelpFileOnDisk, MissingFileIsToldApartFromADamagedOne) {
    CWHelpFile f;
    std::string error;
    int missing = 0;
    EXPECT_EQ(0, cwReadHelpFile(path.c_str(), &f, &error, &missing));
    EXPECT_EQ(1, missing);
    write("CWHELP 1\n.page 1 A\n[[2|x]]\n");
    EXPECT_EQ(0, cwReadHelpFile(path.c_str(), &f, &error, &missing));
    // The flag was 1 from the call before, so the reader itself must set it back to 0.
    EXPECT_EQ(0, missing);
    EXPECT_NE(std::string::npos, error.find("page 2")) << error;
    write("CWHELP 1\n.page 1 A\nfine\n");
    EXPECT_EQ(1, cwReadHelpFile(path.c_str(), &f, &error, &missing));
    EXPECT_EQ(1u, f.pages.size());
    // A folder exists, so it is refused without being reported as missing.
    EXPECT_EQ(0, cwReadHelpFile(dir.c_str(), &f, &error, &missing)) << "a folder is no file";
    EXPECT_EQ(0, missing);
}

TEST_F(HelpFileOnDisk, FileLargerThanTheLimitIsRefused) {
    std::string big = "CWHELP 1\n.page 1 A\n";
    // Adds 1000 bytes a round and stops as soon as the limit is passed, so the file is at most
    // 1000 bytes too large.
    while (big.size() <= CW_HELP_MAX_FILE)
        big += std::string(999, 'z') + "\n";
    write(big);
    CWHelpFile f;
    std::string error;
    int missing = 0;
    EXPECT_EQ(0, cwReadHelpFile(path.c_str(), &f, &error, &missing));
    EXPECT_NE(std::string::npos, error.find("larger")) << error;
}

TEST(HelpPageHtml, EscapesTextAndTurnsMarkupIntoHtml) {
    // Built by hand and not parsed, so the renderer gets the raw markup; page 12, the target of
    // the link, need not exist.
    CWHelpPage p;
    p.context = 3;
    p.title = "T";
    p.body = {"<script>alert(1)</script> & \"q\"",
              "continues *bold* \\*star\\* \\[x]",
              "",
              "== Keys & more",
              "- first [[12|go <there>]]",
              "  still first",
              "- second"};
    std::string html = cwHelpPageHtml(p);
    EXPECT_EQ(std::string::npos, html.find("<script>")) << html;
    EXPECT_NE(std::string::npos, html.find("&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;q&quot;"));
    // The second body line joins the first with a space, and the empty line after it closes the
    // paragraph. An escaped star or bracket comes out as the plain character.
    EXPECT_NE(std::string::npos, html.find(" continues <b>bold</b> *star* [x]</p>")) << html;
    EXPECT_NE(std::string::npos, html.find("<h3>Keys &amp; more</h3>")) << html;
    // The indented line continues the first item instead of starting a new one, and the words of a
    // link are escaped as other text is.
    EXPECT_NE(std::string::npos,
              html.find("<ul><li>first <a href=\"cw:12\">go &lt;there&gt;</a> still first</li>"
                        "<li>second</li></ul>"))
        << html;
}

}  // namespace

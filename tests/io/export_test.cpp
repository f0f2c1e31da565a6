// Export chosen by the name's ending, as the command line and the file
// dialog's types choose it.
#include <gtest/gtest.h>

#include "io/export.h"
#include "tests/io/io_fixture.h"

namespace {

using namespace iotest;

TEST(ExportType, TheEndingNamesTheFormatInAnyLetterCase) {
    struct Case {
        const char *path;
        int type;
    } cases[] = {{"a.eps", EXPORT_EPS}, {"/x/y/A.EPS", EXPORT_EPS}, {"b.vx", EXPORT_VX},
                 {"c.Wmf", EXPORT_WMF}, {"d.cwl", EXPORT_CWL},      {"e.pdf", EXPORT_PDF}, {"f.SVG", EXPORT_SVG}, {"g.txt", EXPORT_NONE},
                 {"eps", EXPORT_NONE},  {"/dir.eps/file", EXPORT_NONE}, {"", EXPORT_NONE}};
    for (const Case &c : cases)
        EXPECT_EQ(c.type, exportTypeOfPath(c.path)) << c.path;
}

class ExportByName : public ExportTest {};

TEST_F(ExportByName, EachEndingWritesItsFormat) {
    sampleDocument();
    struct Case {
        const char *name;
        std::string start;
    } cases[] = {{"art.eps", std::string("\xC5\xD0\xD3\xC6", 4)},
                 {"art.vx", "%!PS-Adobe-3.0 EPSF-3.0\r\n"},
                 {"art.wmf", std::string("\xD7\xCD\xC6\x9A", 4)},
                 {"art.pdf", "%PDF-1.4\n"},
                 {"art.svg", "<?xml version=\"1.0\""}};
    for (const Case &c : cases) {
        const std::string path = dir_ + "/" + c.name;
        ASSERT_EQ(1, exportToPath(main_, path.c_str())) << c.name;
        EXPECT_EQ(0u, readFile(path).find(c.start)) << c.name;
    }
    EXPECT_TRUE(messages().empty());
}

}  // namespace

namespace {

using namespace iotest;

// The command line on a document the program saved: every ending gives the
// file the in-process export gives, and Ghostscript draws the same ink.
TEST_F(ExportByName, TheCommandLineExportsASavedDocument) {
    sampleDocument();
    const std::string doc = dir_ + "/art.cwl";
    ASSERT_EQ(1, exportToPath(main_, doc.c_str()));
    ASSERT_EQ(1, exportToPath(main_, (dir_ + "/here.vx").c_str()));
    for (const char *name : {"cli.eps", "cli.vx", "cli.wmf", "cli.cwl"}) {
        std::string out;
        EXPECT_EQ(0, run("./curvewise --export " + dir_ + "/" + name + " " + doc, &out)) << name;
        EXPECT_EQ("", out) << name;
    }
    const std::string eps = readFile(dir_ + "/cli.eps");
    ASSERT_GT(eps.size(), 30u);
    EXPECT_EQ(std::string("\xC5\xD0\xD3\xC6", 4), eps.substr(0, 4));
    EXPECT_EQ(std::string("\xD7\xCD\xC6\x9A", 4), readFile(dir_ + "/cli.wmf").substr(0, 4));
    Raster here = ghostscriptRaster(dir_ + "/here.vx", dir_ + "/here.pgm");
    Raster cli = ghostscriptRaster(dir_ + "/cli.vx", dir_ + "/cli.pgm");
    ASSERT_GT(here.inkCount(), 2000);
    EXPECT_EQ(here.w, cli.w);
    EXPECT_GT(inkAgreement(here, cli), 0.99);
    // The document written by the command line reads back as the same picture.
    std::string out;
    EXPECT_EQ(0, run("./curvewise --export " + dir_ + "/again.vx " + dir_ + "/cli.cwl", &out)) << out;
    Raster again = ghostscriptRaster(dir_ + "/again.vx", dir_ + "/again.pgm");
    EXPECT_GT(inkAgreement(here, again), 0.99);
}

}  // namespace

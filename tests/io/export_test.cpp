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
                 {"c.Wmf", EXPORT_WMF}, {"d.cwl", EXPORT_CWL},      {"e.pdf", EXPORT_NONE},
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
                 {"art.wmf", std::string("\xD7\xCD\xC6\x9A", 4)}};
    for (const Case &c : cases) {
        const std::string path = dir_ + "/" + c.name;
        ASSERT_EQ(1, exportToPath(main_, path.c_str())) << c.name;
        EXPECT_EQ(0u, readFile(path).find(c.start)) << c.name;
    }
    EXPECT_TRUE(messages().empty());
}

}  // namespace

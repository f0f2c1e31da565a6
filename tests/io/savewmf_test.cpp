// The placeable metafile export: its header, the picture as libwmf converts
// it, and the area limit.
#include <gtest/gtest.h>

#include "io/savesel.h"
#include "io/savewmf.h"
#include "tests/io/io_fixture.h"

namespace {

using namespace iotest;

TEST(WmfPieces, ThePlaceableHeaderOfA100By50PointPicture) {
    unsigned char h[22];
    placeableHeader(100, 50, h);
    const std::string s(reinterpret_cast<char *>(h), 22);
    EXPECT_EQ(0x9AC6CDD7u, le32(s, 0));
    auto word = [&](int at) { return h[at] | h[at + 1] << 8; };
    EXPECT_EQ(0, word(4));       // handle
    EXPECT_EQ(0, word(6));       // left
    EXPECT_EQ(0, word(8));       // top
    EXPECT_EQ(1389, word(10));   // 100 points in thousandths of an inch
    EXPECT_EQ(694, word(12));    // 50 points
    EXPECT_EQ(1000, word(14));   // units per inch
    EXPECT_EQ(0u, le32(s, 16));  // reserved
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum ^= word(2 * i);
    EXPECT_EQ(sum, word(20));
    EXPECT_EQ(3528, pointsToMetric(100, 2540));  // 3527.8 hundredths of a millimetre
}

class WmfExport : public ExportTest {};

TEST_F(WmfExport, LibwmfConvertsThePictureAndItAgreesWithGhostscriptsEps) {
    sampleDocument();
    setWorkPath(dir_ + "/art.wmf");
    ASSERT_EQ(1, SaveSelectionAs_WMF(main_));
    EXPECT_TRUE(messages().empty());
    const std::string wmf = readFile(dir_ + "/art.wmf");
    ASSERT_GT(wmf.size(), 22u + 18u);
    EXPECT_EQ(0x9AC6CDD7u, le32(wmf, 0));
    EXPECT_EQ(2, wmf[22]);  // a disk metafile
    // the header's size in words is the file's, less the placeable header
    EXPECT_EQ((wmf.size() - 22) / 2, le32(wmf, 22 + 6));

    setWorkPath(dir_ + "/art.vx");
    ASSERT_EQ(1, SaveSelectionAs_EPS(main_, EPS_VECTRIX, 0));
    Raster gs = cropToInk(ghostscriptRaster(dir_ + "/art.vx", dir_ + "/gs.pgm"));
    ASSERT_GT(gs.inkCount(), 2000);

    std::string out;
    ASSERT_EQ(0, run("wmf2svg -o " + dir_ + "/art.svg " + dir_ + "/art.wmf", &out)) << out;
    // The converter sizes its picture by what is drawn: both pictures are
    // compared over the box of their ink, the converted one scaled to
    // Ghostscript's.
    const std::string svg = readFile(dir_ + "/art.svg");
    const size_t wAt = svg.find("<svg width=\""), hAt = svg.find("height=\"", wAt);
    ASSERT_NE(std::string::npos, wAt);
    ASSERT_NE(std::string::npos, hAt);
    const double svgW = atof(svg.c_str() + wAt + 12), svgH = atof(svg.c_str() + hAt + 8);
    ASSERT_GT(svgW, 0);
    char zoom[64];
    snprintf(zoom, sizeof zoom, "-x %.6f -y %.6f", gs.w / svgW, gs.h / svgH);
    ASSERT_EQ(0, run(std::string("rsvg-convert ") + zoom + " -b white -o " + dir_ + "/wmf.png " +
                         dir_ + "/art.svg",
                     &out))
        << out;
    // libwmf fills at half opacity: any grey is ink
    ASSERT_EQ(0, run("convert " + dir_ + "/wmf.png -colorspace gray -threshold 75% -depth 8 " +
                     dir_ + "/wmf.pgm"));
    Raster picture = cropToInk(readPgm(dir_ + "/wmf.pgm"));
    EXPECT_NEAR(gs.w, picture.w, 2);
    EXPECT_NEAR(gs.h, picture.h, 2);
    double agreement = inkAgreement(gs, picture), near = inkNearAgreement(gs, picture);
    printf("WMF through libwmf against the EPS in Ghostscript: %.3f of the ink in both, %.3f "
           "within a pixel\n",
           agreement, near);
    EXPECT_GT(agreement, 0.65);
    EXPECT_GT(near, 0.95);
}

TEST_F(WmfExport, TooLargeOrEmptyIsRefusedWithoutAFile) {
    setWorkPath(dir_ + "/art.wmf");
    EXPECT_EQ(0, SaveSelectionAs_WMF(main_));
    EXPECT_EQ(std::vector<std::string>{"Cannot export \"art.wmf\". There is nothing to export."},
              messages());
    // Text running far past a short path: more than 1584 points wide.
    ASSERT_TRUE(line(100, 100, 200, 100));
    type(0, std::string(45, 'W'));
    EXPECT_EQ(0, SaveSelectionAs_WMF(main_));
    EXPECT_EQ(std::vector<std::string>{"Cannot export \"art.wmf\". Selection is too large."},
              messages());
    EXPECT_TRUE(files().empty());
}

}  // namespace

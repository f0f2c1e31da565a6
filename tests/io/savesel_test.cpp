// EPS with its TIFF preview and the Vectrix-format EPS: the bytes of the
// header and directory, the files as Ghostscript and libtiff read them, and
// the failures that must leave no file behind.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include <sys/resource.h>

#include "io/savesel.h"
#include "platform/file.h"
#include "tests/io/io_fixture.h"

namespace {

using namespace iotest;

// The two arguments are the length of the PostScript and the length of the preview; the offsets
// follow from them. The PostScript starts right after the 30 bytes of the header, so 1000 bytes of
// it put the preview at 30 + 1000 = 1030.
TEST(EpsPieces, TheBinaryHeaderPointsAtThePostScriptAndThePreview) {
    unsigned char h[30];
    dosEpsHeader(1000, 934, h);
    const std::string s(reinterpret_cast<char *>(h), 30);
    EXPECT_EQ(std::string("\xC5\xD0\xD3\xC6", 4), s.substr(0, 4));
    EXPECT_EQ(30u, le32(s, 4));
    EXPECT_EQ(1000u, le32(s, 8));
    // The slot of the third kind of section, a metafile preview, stays zero because the preview
    // here is a TIFF.
    EXPECT_EQ(0u, le32(s, 12));
    EXPECT_EQ(0u, le32(s, 16));
    EXPECT_EQ(1030u, le32(s, 20));
    EXPECT_EQ(934u, le32(s, 24));
    // Both checksum bytes at 0xFF tell a reader that there is no checksum to compare.
    EXPECT_EQ(0xFF, h[28]);
    EXPECT_EQ(0xFF, h[29]);
}

// The 234 bytes are 8 of file header, 2 of entry count, 17 entries of 12 bytes (204), 4 for the
// next directory and two resolutions of 8 bytes: 8 + 2 + 204 + 4 + 16 = 234. The picture follows
// at once, which is why entry 273 holds 234.
TEST(EpsPieces, TheDirectoryOfA112By50Preview) {
    unsigned char d[234];
    tiffPreviewDirectory(112, 50, d);
    const std::string s(reinterpret_cast<char *>(d), 234);
    EXPECT_EQ("II", s.substr(0, 2));
    EXPECT_EQ(42, d[2]);
    EXPECT_EQ(8u, le32(s, 4));
    EXPECT_EQ(17, d[8]);
    // Type 3 is a 16-bit value, 4 a 32-bit one and 5 a fraction, too long for the entry, so 282
    // and 283 hold the offsets 218 and 226 instead. The byte count in 279 is 112 / 8 = 14 bytes a
    // row times 50 rows, 700.
    struct Entry {
        unsigned tag, type;
        uint32_t value;
    } expected[] = {{255, 3, 1},   {256, 3, 112}, {257, 3, 50},  {258, 3, 1},   {259, 3, 1},
                    {262, 3, 1},   {266, 3, 1},   {273, 4, 234}, {274, 3, 1},   {277, 3, 1},
                    {278, 4, 50},  {279, 4, 700}, {280, 3, 0},   {281, 3, 1},   {282, 5, 218},
                    {283, 5, 226}, {284, 3, 1}};
    for (int i = 0; i < 17; ++i) {
        // Entries start after the 8-byte header and the 2-byte count; the last one, i = 16, starts
        // at 202 and ends at 214, where the next-directory field is checked below.
        const size_t at = 10 + 12 * (size_t)i;
        EXPECT_EQ(expected[i].tag, d[at] | d[at + 1] << 8) << i;
        EXPECT_EQ(expected[i].type, d[at + 2] | d[at + 3] << 8) << i;
        EXPECT_EQ(1u, le32(s, at + 4)) << i;
        // All four bytes of the field are compared, so a 16-bit value must have its upper two
        // bytes cleared as well.
        EXPECT_EQ(expected[i].value, le32(s, at + 8)) << i;
    }
    EXPECT_EQ(0u, le32(s, 214));
    // 72 over 1 in both directions makes one preview pixel a point, the scale the comparison with
    // Ghostscript below relies on.
    EXPECT_EQ(72u, le32(s, 218));
    EXPECT_EQ(1u, le32(s, 222));
    EXPECT_EQ(72u, le32(s, 226));
    EXPECT_EQ(1u, le32(s, 230));
}

TEST(EpsPieces, TheTitleIsCleanedAndThePlaceholdersFilledInOrder) {
    // Brackets and backslashes must gain a backslash and line ends must vanish, or the title would
    // close its string early or break the header line. The last title holds text that looks like
    // placeholders: it must come through untouched, and the date and the box must still land in
    // their own lines.
    struct Case {
        const char *title, *line;
    } cases[] = {
        {"", "%%Title: ()"},
        {"/home/a/art.cwl", "%%Title: (/home/a/art.cwl)"},
        {"/tmp/a (b)\\c\r\nd.cwl", "%%Title: (/tmp/a \\(b\\)\\\\cd.cwl)"},
        {"/tmp/#s and #d #d #d #d.cwl", "%%Title: (/tmp/#s and #d #d #d #d.cwl)"},
    };
    for (const Case &c : cases) {
        std::string h = epsHeaderText(c.title, "Sun Dec 20 15:49:06 2026", 100, 50);
        EXPECT_EQ(0u, h.find("%!PS-Adobe-3.0 EPSF-3.0\r\n"));
        // The line end on both sides makes this a match of the whole line, so nothing may follow
        // the closing bracket.
        EXPECT_NE(std::string::npos, h.find(std::string("\r\n") + c.line + "\r\n")) << c.title;
        EXPECT_NE(std::string::npos, h.find("\r\n%%CreationDate: (Sun Dec 20 15:49:06 2026)\r\n"));
        EXPECT_NE(std::string::npos, h.find("\r\n%%BoundingBox: 0 0 100 50\r\n"));
        EXPECT_EQ(std::string::npos, h.find('@'));
    }
    std::string t = epsTrailerText();
    EXPECT_EQ(0u, t.find("%%PageTrailer\r\n%%Trailer\r\nKorvo_VectrixA_VX3 /terminate get exec\r\n"));
    // "%%EOF" and its line end are 7 bytes. The search takes the first match, so this also shows
    // that the marker occurs only once.
    EXPECT_EQ(t.size() - 7, t.find("%%EOF\r\n"));
}

class EpsExport : public ExportTest {
protected:
    // The PostScript section of an EPS file with its binary header.
    std::string postScriptOf(const std::string &file) {
        return file.substr(le32(file, 4), le32(file, 8));
    }
    // The preview is a TIFF file of its own: its offsets count from its own first byte, so the cut
    // piece can be written to disk and read as it is.
    std::string tiffOf(const std::string &file) {
        return file.substr(le32(file, 20), le32(file, 24));
    }
};

// One export is taken apart by its header, and each half goes to an independent reader: the
// PostScript to Ghostscript, the preview to the libtiff tools. The two pictures that come back are
// then compared pixel by pixel.
TEST_F(EpsExport, ThePreviewFileReadsInGhostscriptAndLibtiffAndAgreesWithTheArtwork) {
    sampleDocument();
    RECT area;
    getDocumentRect(draw_, DOC_RECT_ALL, &area);
    const int width = area.right - area.left, height = area.bottom - area.top;
    // The preview's rows are padded to a multiple of 16 pixels: a width of 100 gives 115 & ~15 =
    // 112, and 112 stays 112.
    const int w = (width + 15) & ~15;
    const std::string path = dir_ + "/art.eps";
    setWorkPath(path);
    ASSERT_EQ(1, SaveSelectionAs_EPS(main_, EPS_WITH_PREVIEW, 0));
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(std::vector<std::string>{"art.eps"}, files());
    const std::string file = readFile(path);
    ASSERT_GT(file.size(), 30u);
    EXPECT_EQ(std::string("\xC5\xD0\xD3\xC6", 4), file.substr(0, 4));
    EXPECT_EQ(30u + le32(file, 8), le32(file, 20));
    // exactly H rows of the picture follow the directory
    EXPECT_EQ(234u + (uint32_t)(height * w / 8), le32(file, 24));
    // Nothing may follow the preview, and neither section may be cut short.
    EXPECT_EQ(file.size(), (size_t)le32(file, 20) + le32(file, 24));

    const std::string ps = postScriptOf(file);
    EXPECT_EQ(0u, ps.find("%!PS-Adobe-3.0 EPSF-3.0\r\n"));
    EXPECT_NE(std::string::npos, ps.find("%%BoundingBox: 0 0 " + std::to_string(width) + " " +
                                         std::to_string(height) + "\r\n"));
    EXPECT_EQ(ps.size() - 7, ps.rfind("%%EOF\r\n"));
    writeFile(dir_ + "/art.ps", ps);
    std::string gsOut;
    Raster gs = ghostscriptRaster(dir_ + "/art.ps", dir_ + "/gs.pgm", &gsOut);
    // Any error or warning would show up as output, so silence is part of the check.
    EXPECT_EQ("", gsOut);
    // Ghostscript's picture has the true width; only the preview has the padding columns.
    ASSERT_EQ(width, gs.w);
    ASSERT_EQ(height, gs.h);

    writeFile(dir_ + "/preview.tif", tiffOf(file));
    std::string info;
    EXPECT_EQ(0, run("tiffinfo " + dir_ + "/preview.tif", &info));
    EXPECT_EQ(std::string::npos, info.find("Warning")) << info;
    EXPECT_NE(std::string::npos,
              info.find("Image Width: " + std::to_string(w) + " Image Length: " + std::to_string(height)))
        << info;
    ASSERT_EQ(0, run("convert " + dir_ + "/preview.tif -depth 8 " + dir_ + "/preview.pgm"));
    Raster preview = readPgm(dir_ + "/preview.pgm");
    ASSERT_EQ(w, preview.w);
    ASSERT_EQ(height, preview.h);

    // One pixel a point: the edges of the two pictures differ by a pixel, and
    // the preview's small counters may close up.
    double agreement = inkAgreement(gs, preview), near = inkNearAgreement(gs, preview);
    printf("EPS: Ghostscript against the preview: %.3f of the ink in both, %.3f within a "
           "pixel (%d and %d pixels)\n",
           agreement, near, gs.inkCount(), preview.inkCount());
    // A floor on the ink keeps two nearly blank pictures from passing as a good match.
    EXPECT_GT(gs.inkCount(), 2000);
    EXPECT_GT(agreement, 0.7);
    EXPECT_GT(near, 0.97);
}

// The same document is written in both forms, and Ghostscript draws both, so a difference can only
// come from the files.
TEST_F(EpsExport, TheVectrixFormIsPlainTextThatGhostscriptDrawsAsTheEpsDoes) {
    sampleDocument();
    setWorkPath(dir_ + "/art.eps");
    ASSERT_EQ(1, SaveSelectionAs_EPS(main_, EPS_WITH_PREVIEW, 0));
    setWorkPath(dir_ + "/art.vx");
    ASSERT_EQ(1, SaveSelectionAs_EPS(main_, EPS_VECTRIX, 0));
    const std::string vx = readFile(dir_ + "/art.vx");
    EXPECT_EQ(0u, vx.find("%!PS-Adobe-3.0 EPSF-3.0\r\n"));
    // The line ends around each operator make the searches match whole lines, not letters inside
    // other text.
    EXPECT_NE(std::string::npos, vx.find("\r\n*u\r\n"));
    EXPECT_EQ(std::string::npos, vx.find("\r\nf\r\n"));
    const std::string eps = readFile(dir_ + "/art.eps");
    writeFile(dir_ + "/art.ps", postScriptOf(eps));
    std::string out;
    Raster a = ghostscriptRaster(dir_ + "/art.ps", dir_ + "/a.pgm", &out);
    Raster b = ghostscriptRaster(dir_ + "/art.vx", dir_ + "/b.pgm", &out);
    EXPECT_EQ("", out);
    ASSERT_GT(a.inkCount(), 2000);
    ASSERT_EQ(a.w, b.w);
    double agreement = inkAgreement(a, b);
    printf("Vectrix form against the EPS in Ghostscript: %.3f of the ink agrees\n", agreement);
    // The counters of the letters stay open: each contour is its own group
    // of one compound path.
    EXPECT_GT(agreement, 0.97);
}

// The drawing window shows the same document at 4/3 pixel a point.
TEST_F(EpsExport, GhostscriptAgreesWithTheDrawingWindow) {
    sampleDocument();
    RECT area;
    getDocumentRect(draw_, DOC_RECT_ALL, &area);
    setWorkPath(dir_ + "/art.vx");
    ASSERT_EQ(1, SaveSelectionAs_EPS(main_, EPS_VECTRIX, 0));
    // This picture, at one pixel a point, only shows that the file holds enough ink; the one
    // compared is drawn again below at the window's scale.
    Raster gs = ghostscriptRaster(dir_ + "/art.vx", dir_ + "/gs.pgm");
    ASSERT_GT(gs.inkCount(), 2000);
    // The window shows page point p at pixel p x 4/3: Ghostscript at 96
    // pixels an inch draws the same scale.
    std::string out;
    ASSERT_EQ(0, run("gs -q -dNOPAUSE -dBATCH -dSAFER -dEPSCrop -r96 -dGraphicsAlphaBits=1 "
                     "-sDEVICE=pgmraw -sOutputFile=" + dir_ + "/gs96.pgm " + dir_ + "/art.vx",
                     &out));
    Raster big = readPgm(dir_ + "/gs96.pgm");
    // The window has to paint the current document before its pixels are read.
    InvalidateRect(draw_, nullptr, FALSE);
    cwHookPump();
    int ww = 0, wh = 0;
    std::vector<uint32_t> px = cwHookWindowPixels(draw_, &ww, &wh);
    Raster screen;
    // Multiplying before dividing keeps the fraction: 100 * 4 / 3 is 133, whereas 4 / 3 taken
    // first would be 1.
    const int x0 = area.left * 4 / 3, y0 = area.top * 4 / 3;
    // Only what the window shows is compared.
    screen.w = ww - x0 < big.w ? ww - x0 : big.w;
    screen.h = wh - y0 < big.h ? wh - y0 : big.h;
    screen.px.assign((size_t)screen.w * screen.h, 255);
    for (int y = 0; y < screen.h; ++y)
        for (int x = 0; x < screen.w; ++x) {
            int sx = x0 + x, sy = y0 + y;
            if (sx < ww && sy < wh) {
                uint32_t p = px[(size_t)sy * ww + sx];
                // The plain average of the three channels gives the same grey whichever order they
                // are stored in.
                int grey = ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3;
                screen.px[(size_t)y * screen.w + x] = (unsigned char)grey;
            }
        }
    if (getenv("CW_KEEP_EXPORTS")) {
        FILE *f = fopen((dir_ + "/screen.pgm").c_str(), "wb");
        fprintf(f, "P5\n%d %d\n255\n", screen.w, screen.h);
        fwrite(screen.px.data(), 1, screen.px.size(), f);
        fclose(f);
    }
    Raster cut;  // Ghostscript's picture cut to what the window shows
    cut.w = screen.w;
    cut.h = screen.h;
    // Rows are found by the full picture's width, since its rows may be longer than the cut ones.
    for (int y = 0; y < cut.h; ++y)
        for (int x = 0; x < cut.w; ++x)
            cut.px.push_back(big.px[(size_t)y * big.w + x]);
    double agreement = inkAgreement(cut, screen), near = inkNearAgreement(cut, screen);
    printf("Vectrix form in Ghostscript against the drawing window: %.3f of the ink in both, "
           "%.3f within a pixel\n", agreement, near);
    EXPECT_GT(agreement, 0.65);
    EXPECT_GT(near, 0.97);
}

TEST_F(EpsExport, OnlyTheSelectionGoesToTheClipboardFormWithItsOwnBox) {
    sampleDocument();
    setSelected(0, 1);
    RECT sel;
    getDocumentRect(draw_, DOC_RECT_SELECTED, &sel);
    setWorkPath(dir_ + "/clip.vx");
    // The last argument, 1 here and 0 in the other tests, limits the export to the selected
    // elements; the box is then the size of the selection, moved to 0 0.
    ASSERT_EQ(1, SaveSelectionAs_EPS(main_, EPS_VECTRIX, 1));
    const std::string vx = readFile(dir_ + "/clip.vx");
    EXPECT_NE(std::string::npos,
              vx.find("%%BoundingBox: 0 0 " + std::to_string(sel.right - sel.left) + " " +
                      std::to_string(sel.bottom - sel.top) + "\r\n"));
    // one group for each of the nine glyphs of "Curvewise" (the oval's text is not written)
    size_t groups = 0;
    // The search moves on by a single byte because neighbouring groups may share a line end: in
    // "\r\n*u\r\n*u\r\n", skipping the whole match would miss the second.
    for (size_t at = 0; (at = vx.find("\r\n*u\r\n", at)) != std::string::npos; ++at)
        ++groups;
    EXPECT_EQ(9u, groups);
}

TEST_F(EpsExport, FailuresTellTheUserAndLeaveNoFileBehind) {
    const std::string name = "art.eps";  // shown as typed: names differ by letter case here
    // Nothing to export.
    setWorkPath(dir_ + "/art.eps");
    EXPECT_EQ(0, SaveSelectionAs_EPS(main_, EPS_WITH_PREVIEW, 0));
    EXPECT_EQ(std::vector<std::string>{"Cannot export \"" + name + "\". There is nothing to export."},
              messages());
    EXPECT_TRUE(files().empty());

    sampleDocument();
    // A folder that does not exist.
    setWorkPath(dir_ + "/missing/art.eps");
    EXPECT_EQ(0, SaveSelectionAs_EPS(main_, EPS_WITH_PREVIEW, 0));
    EXPECT_EQ(std::vector<std::string>{"\"" + name + "\" could not be saved. Either the file name is "
                                       "invalid or the disk is write protected."},
              messages());

    // The disk fills up half way: the old file stays as it was, no other is left.
    writeFile(dir_ + "/art.eps", "the old picture");
    setWorkPath(dir_ + "/art.eps");
    // The old limit is kept so that it can be put back after each export.
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    // By default this signal ends the process; ignored, a write past the limit returns an error
    // that the export has to handle.
    signal(SIGXFSZ, SIG_IGN);
    // 40 bytes stops the file 10 bytes into the PostScript, just after the header; the other
    // limits stop it further on.
    for (rlim_t limit : {(rlim_t)40, (rlim_t)5000, (rlim_t)20000}) {
        // Only the soft limit drops. A lowered hard limit could not be raised again without
        // privileges.
        struct rlimit small = {limit, old.rlim_max};
        setrlimit(RLIMIT_FSIZE, &small);
        int ok = SaveSelectionAs_EPS(main_, EPS_WITH_PREVIEW, 0);
        setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_EQ(0, ok) << limit;
        EXPECT_EQ(std::vector<std::string>{"\"" + name +
                                           "\" could not be saved. Check disk for sufficient "
                                           "storage space."},
                  messages());
        EXPECT_EQ(std::vector<std::string>{"art.eps"}, files());
        EXPECT_TRUE(readFile(dir_ + "/art.eps") == "the old picture");
    }
    signal(SIGXFSZ, SIG_DFL);

    // Every write, the flush, the close and the rename failing in turn.
    cwHookFailFileWrite(0);
    setWorkPath(dir_ + "/new.eps");
    ASSERT_EQ(1, SaveSelectionAs_EPS(main_, EPS_WITH_PREVIEW, 0));
    // The count is read before another export can change it.
    const int points = cwHookFileWritePoints();
    // At least one write plus the flush, the close and the rename makes four.
    EXPECT_GE(points, 4);
    setWorkPath(dir_ + "/art.eps");
    for (int nth = 1; nth <= points; ++nth) {
        cwHookFailFileWrite(nth);
        EXPECT_EQ(0, SaveSelectionAs_EPS(main_, EPS_WITH_PREVIEW, 0)) << nth;
        cwHookFailFileWrite(0);
        EXPECT_EQ(1u, messages().size());
        // "new.eps" comes from the good export above; a third name would be a leftover of the
        // failed one.
        EXPECT_EQ((std::vector<std::string>{"art.eps", "new.eps"}), files());
        EXPECT_TRUE(readFile(dir_ + "/art.eps") == "the old picture");
    }
}

}  // namespace

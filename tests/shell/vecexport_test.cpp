// PDF and SVG export of the running program's document, read back by
// programs nobody here wrote: poppler (pdfinfo, pdftotext, pdftoppm) and
// librsvg (rsvg-convert). Their rasters must show the ink the drawing window
// shows for the same document at the same scale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/mained.h"
#include "core/memory.h"
#include "io/vecexport.h"
#include "model/document.h"
#include "model/element.h"
#include "model/node.h"
#include "paths/curve.h"
#include "platform/file.h"
#include "platform/hooks.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "type/char.h"
#include "type/charrec.h"
#include "view/draw.h"
#include "view/toolbox.h"

#include "running_program.h"

namespace {

// Exports a line of text from the running program and compares the result, as rendered by outside
// tools, with the window's own pixels. Both pictures are reduced to ink masks, which agreement()
// compares. makeElement() has to run before screenInk(), which lays out the last element; the size
// of its mask is then the raster size asked of the tools, so both masks share one grid. The files
// go into a temporary directory made for each test.
Fixed fx(double v) { return (Fixed)std::lround(v * 65536.0); }

// Returns what the command prints to standard output, or nothing if it could not be started. The
// exit status is dropped, so callers judge by the output; commands whose error messages matter
// redirect them with 2>&1.
std::string run(const std::string &command) {
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    // Appended by length and not as a C string, because a PGM picture may contain zero bytes.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

// A grey picture read from binary PGM ("P5"), as a mask of ink (dark) pixels.
struct Mask {
    int w = 0, h = 0;
    std::vector<unsigned char> ink;
    // Outside the picture there is no ink, so the neighbour search in agreement() needs no edge
    // checks of its own.
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && ink[(size_t)y * w + x]; }
};

// Any failure gives an empty mask of width 0. A missing tool therefore shows up as a width
// mismatch in the tests.
Mask readPgm(const std::string &bytes) {
    Mask m;
    std::istringstream in(bytes);
    std::string magic;
    int maxval = 0;
    in >> magic >> m.w >> m.h >> maxval;
    // Exactly one whitespace byte separates the header from the pixels; left in place, it would
    // shift the picture by one.
    in.get();
    if (magic != "P5" || m.w <= 0 || m.h <= 0 || maxval != 255)
        return Mask();
    m.ink.resize((size_t)m.w * m.h);
    for (size_t i = 0; i < m.ink.size(); ++i)
        m.ink[i] = (unsigned char)(in.get() < 128);
    // Past the end of the data get() returns -1, which would count as ink. The stream has failed
    // by then, so a picture cut short is rejected here.
    return in ? m : Mask();
}

// The share of ink pixels of each picture that have ink of the other within
// one pixel, the smaller of the two: 1 when the pictures agree.
double agreement(const Mask &a, const Mask &b) {
    // Works in one direction: of 100 ink pixels in from, 97 with ink of to in their 3 by 3
    // surroundings give 0.97.
    auto covered = [](const Mask &from, const Mask &to) {
        long ink = 0, near = 0;
        for (int y = 0; y < from.h; ++y)
            for (int x = 0; x < from.w; ++x) {
                if (!from.at(x, y))
                    continue;
                ++ink;
                bool hit = false;
                for (int dy = -1; dy <= 1 && !hit; ++dy)
                    for (int dx = -1; dx <= 1 && !hit; ++dx)
                        hit = to.at(x + dx, y + dy);
                near += hit;
            }
        // A picture without ink scores 0, so two blank pictures do not pass as equal.
        return ink ? (double)near / ink : 0.0;
    };
    // The smaller share is needed because a fully dark picture would cover any other completely;
    // only the opposite direction reveals the surplus ink.
    return std::min(covered(a, b), covered(b, a));
}

class VectorExport : public shelltest::RunningProgramTest {
protected:
    void SetUp() override {
        RunningProgramTest::SetUp();
        SendMessage(main_, WM_COMMAND, 12292, 0);  // actual size
        cwHookPump();
        dir_ = run("mktemp -d");
        // mktemp ends its output with a newline, which would otherwise end up in every path built
        // from dir_.
        while (!dir_.empty() && dir_.back() == '\n')
            dir_.pop_back();
    }
    void TearDown() override {
        // CW_KEEP_EXPORTS keeps the files for a look.
        if (!dir_.empty() && !getenv("CW_KEEP_EXPORTS"))
            run("rm -rf '" + dir_ + "'");
        else if (!dir_.empty())
            printf("exports kept in %s\n", dir_.c_str());
        RunningProgramTest::TearDown();
    }

    // A straight baseline with text in Times at 48 points, all black but one
    // red letter, deselected so that only the glyphs show.
    void makeElement(const char *text) {
        const double pts[2][2] = {{660, 780}, {980, 780}};
        // The node lock is confined to the inner block and is gone before the handle goes to
        // createElement().
        HGLOBAL h = floatalloc(2 * sizeof(cwNode));
        {
            BlockLock<cwNode> nodes(h);
            for (int i = 0; i < 2; ++i)
                nodes[i].pt = FPOINT{fx(pts[i][0]), fx(pts[i][1])};
            createCurve(0, nodes.get(), 2, PATH_LINE);
        }
        ASSERT_TRUE(createElement(draw_, h, 2, PATH_LINE));
        wChangeTool(toolbox_, selectTool);
        MainEDLock ed(main_);
        BlockLock<cwElement> els(ed->hElements);
        cwElement *e = &els[ed->elementCount - 1];
        e->selected = 0;
        int n = (int)strlen(text);
        // The characters are written straight into the record and not typed, so their face, size
        // and colour do not depend on the current settings.
        e->hChars = floatalloc((DWORD)n * sizeof(cwChar));
        e->charCount = (int16_t)n;
        BlockLock<cwChar> chars(e->hChars);
        for (int i = 0; i < n; ++i) {
            cwChar &c = chars[i];
            c.code = (BYTE)text[i];
            c.weight = 400;
            c.faceAvailable = 1;
            strcpy(c.faceName, "Times");
            c.size = 48;
            // Colours are four ink amounts, the last one black. The second letter has 100 of the
            // second and third and no black, which the SVG test expects as #ff0000.
            c.color[3] = 100;
            if (i == 1) {
                c.color[1] = c.color[2] = 100;  // red
                c.color[3] = 0;
            }
        }
        // The characters were set behind the program's back, so the bounds are marked for
        // recomputation.
        e->flags |= ELEMENT_BOUNDS_STALE;
    }

    // The drawing window's ink inside the exported area, and that area's size in pixels.
    Mask screenInk() {
        {
            MainEDLock ed(main_);
            BlockLock<cwElement> els(ed->hElements);
            // Places the glyphs along the path before the window is repainted; the locks end with
            // this block.
            setupTextLocation(draw_, &els[ed->elementCount - 1]);
        }
        // The repaint has to be pumped through before the pixels are read, or they would show the
        // window without the text.
        InvalidateRect(draw_, nullptr, FALSE);
        cwHookPump();
        int w = 0, h = 0;
        std::vector<uint32_t> px = cwHookWindowPixels(draw_, &w, &h);
        RECT area;
        getDocumentRect(draw_, 2, &area);
        FPOINT corners[2] = {{fx(area.left), fx(area.top)}, {fx(area.right), fx(area.bottom)}};
        POINT c[2], origin;
        convertGlobalToBuffer(draw_, corners, c, 2);
        getDrawOrigin(draw_, &origin);
        Mask m;
        m.w = c[1].x - c[0].x;
        m.h = c[1].y - c[0].y;
        // A reversed area would give a negative size, so the allocation is held at zero.
        m.ink.assign((size_t)std::max(0, m.w) * std::max(0, m.h), 0);
        for (int y = 0; y < m.h; ++y)
            for (int x = 0; x < m.w; ++x) {
                // Subtracting the draw origin turns buffer into window coordinates: a corner at
                // 700 with the origin at 600 puts x = 5 at 105. Whatever lies outside the window
                // stays without ink.
                int sx = c[0].x - origin.x + x, sy = c[0].y - origin.y + y;
                if (sx < 0 || sy < 0 || sx >= w || sy >= h)
                    continue;
                uint32_t p = px[(size_t)sy * w + sx];
                // Weighted grey: pure red gives 255 * 30 / 100 = 76, below 128, so the red letter
                // counts as ink too.
                int grey = (((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11) / 100;
                m.ink[(size_t)y * m.w + x] = (unsigned char)(grey < 128);
            }
        return m;
    }

    std::string dir_;
};

TEST_F(VectorExport, PdfOpensInPopplerWithTheWordsAndTheScreensInk) {
    makeElement("Handgloves");
    Mask screen = screenInk();
    ASSERT_GT(screen.w, 100);
    std::string pdf = dir_ + "/card.pdf";
    ASSERT_TRUE(saveDocumentAsVector(main_, pdf.c_str(), CW_VECTOR_PDF));
    EXPECT_TRUE(cwHookMessageBoxes().empty());

    RECT area;
    getDocumentRect(draw_, 2, &area);
    std::string info = run("pdfinfo '" + pdf + "' 2>&1");
    char want[64];
    // The page must measure one point for each unit of the document area.
    snprintf(want, sizeof want, " %ld x %ld pts", (long)(area.right - area.left),
             (long)(area.bottom - area.top));
    EXPECT_NE(info.find(want), std::string::npos) << info;
    EXPECT_EQ(info.find("Error"), std::string::npos) << info;
    EXPECT_NE(run("pdftotext '" + pdf + "' - 2>&1").find("Handgloves"), std::string::npos);

    Mask drawn = readPgm(run("pdftoppm -gray -aa yes -scale-to-x " + std::to_string(screen.w) +
                             " -scale-to-y " + std::to_string(screen.h) + " '" + pdf + "' 2>/dev/null"));
    ASSERT_EQ(drawn.w, screen.w);
    double a = agreement(screen, drawn);
    RecordProperty("pdf_agreement", std::to_string(a));
    printf("PDF raster agrees with the screen: %.4f\n", a);
    EXPECT_GT(a, 0.95) << "poppler's ink and the screen's agree to " << a;
}

TEST_F(VectorExport, SvgRendersWithTheScreensInkAndKeepsTheText) {
    makeElement("Handgloves");
    Mask screen = screenInk();
    std::string svg = dir_ + "/card.svg";
    ASSERT_TRUE(saveDocumentAsVector(main_, svg.c_str(), CW_VECTOR_SVG));
    std::ifstream in(svg);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<desc>Handgloves</desc>"), std::string::npos);
    EXPECT_NE(text.find("fill=\"#ff0000\""), std::string::npos) << "the red letter keeps its colour";
    // The white background gives unpainted parts a definite light value; convert then turns the
    // PNG into the grey PGM that readPgm() accepts.
    Mask drawn = readPgm(run("rsvg-convert -b white -w " + std::to_string(screen.w) + " -h " +
                             std::to_string(screen.h) + " '" + svg +
                             "' 2>/dev/null | convert png:- -colorspace gray pgm:- 2>/dev/null"));
    ASSERT_EQ(drawn.w, screen.w);
    double a = agreement(screen, drawn);
    RecordProperty("svg_agreement", std::to_string(a));
    printf("SVG raster agrees with the screen: %.4f\n", a);
    EXPECT_GT(a, 0.95) << "librsvg's ink and the screen's agree to " << a;
}

TEST_F(VectorExport, RefusalsLeaveNoFileBehind) {
    // An empty document has nothing to export.
    std::string empty = dir_ + "/empty.pdf";
    EXPECT_FALSE(saveDocumentAsVector(main_, empty.c_str(), CW_VECTOR_PDF));
    ASSERT_EQ(1u, cwHookMessageBoxes().size());
    EXPECT_NE(cwHookMessageBoxes()[0].text.find("There is nothing to export."), std::string::npos);
    // A folder that is not there: the file cannot be made.
    makeElement("Hi");
    // Cleared so that the count below covers this refusal alone.
    cwHookClearMessageBoxes();
    EXPECT_FALSE(saveDocumentAsVector(main_, (dir_ + "/no/such/card.svg").c_str(), CW_VECTOR_SVG));
    ASSERT_EQ(1u, cwHookMessageBoxes().size());
    EXPECT_NE(cwHookMessageBoxes()[0].text.find("could not be saved"), std::string::npos);
    // A write that fails keeps the previous file as it was.
    std::string kept = dir_ + "/kept.svg";
    { std::ofstream(kept) << "previous"; }
    // The failure is switched on just for this export and off again straight after it.
    cwHookFailFileWrite(1);
    EXPECT_FALSE(saveDocumentAsVector(main_, kept.c_str(), CW_VECTOR_SVG));
    cwHookFailFileWrite(0);
    std::ifstream in(kept);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "previous");
    // The listing also shows that the refused empty.pdf was never left behind.
    EXPECT_EQ(run("ls '" + dir_ + "'"), "kept.svg\n") << "no stray temporary file";
}

}  // namespace

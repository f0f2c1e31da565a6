// Awkward documents on every way out of the running program: elements at the
// page's edges and past the canvas's top, rotated text, 600-point glyphs and
// a face that is not installed, each exported as EPS, Vectrix-format EPS and
// WMF and copied to the clipboard. Each either writes what an outside reader
// draws with the ink where the program's own drawing has it, or says why not;
// the document stays as it was and no partial or temporary file is left.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/fixedat.h"
#include "io/export.h"
#include "io/wd_open.h"
#include "model/document.h"
#include "model/element.h"
#include "platform/metafile.h"
#include "tests/io/io_fixture.h"
#include "tests/shell/running_program.h"
#include "tests/support/program_fixture.h"
#include "type/caret.h"
#include "type/charrec.h"
#include "type/text.h"
#include "view/toolbox.h"

namespace {

using iotest::Raster;

enum class Scene { pageEdges, rotated, huge, missingFace };
enum class Way { eps, vx, wmf, copy };

struct OutputCase {
    const char *name;
    Scene scene;
    Way way;
    // What the user is told, "" for nothing.
    const char *message;
};

std::string openPath;  // what the scripted file dialog answers
// Stands in for the file dialog and answers 0, as if cancelled, when the path and its terminator
// do not fit. A path of 80 characters is refused for a buffer of 80, because it needs 81 bytes.
int chooseOpenPath(HWND, UINT, char *path, int size, char *type) {
    if ((int)openPath.size() >= size)
        return 0;
    strcpy(path, openPath.c_str());
    strcpy(type, "CWL");
    return 1;
}

// What the user made, as far as any output may not change it.
struct CharImage {
    BYTE code;
    int16_t size, weight;
    BYTE italic;
    std::string face;
    int16_t color[4];
    Fixed kern;
    bool operator==(const CharImage &o) const {
        return code == o.code && size == o.size && weight == o.weight && italic == o.italic &&
               face == o.face && memcmp(color, o.color, sizeof color) == 0 && kern == o.kern;
    }
};
// A copy of what the user made, detached from the document's memory so that it outlives the locks.
// Selection and bounding box are left out, so a change in those does not count as a change to the
// document.
struct ElementShape {
    int16_t pathKind, ascent, descent, justification;
    WORD elementFlags;
    std::vector<FPOINT> points[3];  // point, out and in vectors of each node, each path
    std::vector<CharImage> chars;
    bool operator==(const ElementShape &o) const {
        // Points compare exactly, without tolerance, so a coordinate that moved by one unit of its
        // last bit is reported as a change.
        auto same = [](const std::vector<FPOINT> &a, const std::vector<FPOINT> &b) {
            return a.size() == b.size() &&
                   std::equal(a.begin(), a.end(), b.begin(), [](FPOINT p, FPOINT q) {
                       return p.x == q.x && p.y == q.y;
                   });
        };
        return pathKind == o.pathKind && ascent == o.ascent && descent == o.descent &&
               justification == o.justification && elementFlags == o.elementFlags &&
               same(points[0], o.points[0]) && same(points[1], o.points[1]) &&
               same(points[2], o.points[2]) && chars == o.chars;
    }
};

class BadOutput : public shelltest::RunningProgramTest,
                  public ::testing::WithParamInterface<OutputCase> {
protected:
    void SetUp() override {
        RunningProgramTest::SetUp();
        ASSERT_EQ(1, GLVProperlyLoaded());
        // mkdtemp writes the chosen name over the X's, so the template has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/cwbadout.XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        base_ = tmpl;
        out_ = base_ + "/out";
        ref_ = base_ + "/ref";
        tmp_ = base_ + "/tmp";
        for (const std::string &d : {out_, ref_, tmp_})
            mkdir(d.c_str(), 0700);
        // Temporary files go where the test can count them.
        const char *old = getenv("TMPDIR");
        // Remembers whether the variable was set at all, since TearDown must tell an unset TMPDIR
        // from an empty one.
        hadTmp_ = old != nullptr;
        oldTmp_ = old ? old : "";
        setenv("TMPDIR", tmp_.c_str(), 1);
        setFileChooser(chooseOpenPath);
        // The copy cases take an empty beep list as success, so beeps from starting the program
        // must not remain in it.
        cwHookClearBeeps();
        wChangeTool(toolbox_, 0);
    }
    void TearDown() override {
        // The blinking is stopped while the drawing window still exists, before the base class
        // takes the program down. The caret's state is reset after that.
        stopCaretBlink(draw_);
        RunningProgramTest::TearDown();
        resetCaretState();
        setFileChooser(nullptr);
        if (hadTmp_)
            setenv("TMPDIR", oldTmp_.c_str(), 1);
        else
            unsetenv("TMPDIR");
        // Setting CW_KEEP_EXPORTS leaves the whole folder in place and prints its path, so that
        // the files of a failed case can be looked at.
        if (!getenv("CW_KEEP_EXPORTS"))
            iotest::run("rm -rf " + base_);
        else
            printf("kept in %s\n", base_.c_str());
    }

    std::vector<std::string> entries(const std::string &dir) {
        std::vector<std::string> names;
        if (DIR *d = opendir(dir.c_str())) {
            while (dirent *e = readdir(d))
                if (strcmp(e->d_name, ".") && strcmp(e->d_name, ".."))
                    names.push_back(e->d_name);
            closedir(d);
        }
        // readdir gives names in no fixed order, so they are sorted to compare equal to an
        // expected list. A folder that cannot be opened gives an empty list.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> messages() {
        std::vector<std::string> out;
        for (const CWRecordedBox &b : cwHookMessageBoxes())
            out.push_back(b.text);
        // Reading empties the record, so each call returns just the boxes shown since the last
        // one. A caller that needs the list twice has to keep its copy.
        cwHookClearMessageBoxes();
        return out;
    }
    int count() {
        MainEDLock ed(main_);
        return ed->elementCount;
    }
    RECT pageRect() {
        MainEDLock ed(main_);
        // The page rectangle is kept in 16.16 form, and the shift drops the fraction: 612.5
        // becomes 612.
        return RECT{ed->pageRect[0] >> 16, ed->pageRect[1] >> 16, ed->pageRect[2] >> 16,
                    ed->pageRect[3] >> 16};
    }
    void setDefaults(int size, const char *face) {
        MainEDLock ed(main_);
        ed->defaultSize = (int16_t)size;
        snprintf(ed->defaultFaceName, sizeof ed->defaultFaceName, "%s", face);
    }
    // A straight baseline from (x1, y1) to (x2, y2), page points, with text.
    void textLine(double x1, double y1, double x2, double y2, const std::string &text) {
        HGLOBAL nodes = programtest::nodeArray({{x1, y1}, {x2, y2}}, PATH_LINE);
        ASSERT_EQ(1, createElement(draw_, nodes, 2, PATH_LINE));
        // The lock is taken after createElement, which adds the element at the end of the list.
        // The pointer e is used only while this lock lives.
        ElementsLock lock(draw_);
        cwElement *e = lock.at(lock.ed()->elementCount - 1);
        ASSERT_NE(nullptr, e);
        for (char c : text)
            ASSERT_EQ(1, addText(draw_, e, (BYTE)c));
    }
    void rotateLast(double degrees) {
        ElementsLock lock(draw_);
        cwElement *e = lock.at(lock.ed()->elementCount - 1);
        ASSERT_NE(nullptr, e);
        // Brings the bounds up to date before they are read, because the centre of rotation is
        // worked out from them on the next line. Stale bounds would turn the text about the wrong
        // point and shift it on the page.
        getElementBoundingBox(draw_, e);
        const double cx = (e->bounds[0] + e->bounds[2]) / 2.0, cy = (e->bounds[1] + e->bounds[3]) / 2.0;
        const double a = degrees * M_PI / 180.0;
        // The angle is passed as its sine and then its cosine: 0.5 and about 0.866 for 30 degrees,
        // 0 and -1 for 180.
        rotateElement(draw_, e, programtest::fx(cx), programtest::fx(cy),
                      programtest::fx(std::sin(a)), programtest::fx(std::cos(a)));
    }
    void selectAll(int state) {
        ElementsLock lock(draw_);
        for (int i = 0; i < lock.ed()->elementCount; ++i)
            lock.at(i)->selected = (int16_t)state;
    }

    // Builds one scene and ends with no message outstanding, so that any box recorded later comes
    // from the output under test. Its assertions return from this function alone, so the caller
    // has to check for a fatal failure itself.
    void build(Scene scene) {
        const RECT page = pageRect();
        switch (scene) {
        case Scene::pageEdges:
            // Across the page's left and top edges, over its bottom-right
            // corner, and so near the canvas's top that the letters rise
            // past it.
            textLine(page.left - 60, page.top + 12, page.left + 240, page.top + 12, "Edge");
            // The baseline lies 10 points below the page and runs from 160 points inside its right
            // edge to 90 beyond it.
            textLine(page.right - 160, page.bottom + 10, page.right + 90, page.bottom + 10, "Corner");
            textLine(page.left + 100, 12, page.left + 400, 12, "Top");
            break;
        case Scene::rotated:
            textLine(page.left + 100, page.top + 200, page.left + 400, page.top + 200, "Turned");
            // Acts on the last element, so it has to follow its own line of text before the next
            // one is added.
            rotateLast(30);
            textLine(page.left + 100, page.top + 400, page.left + 400, page.top + 400, "Upside");
            rotateLast(180);
            break;
        case Scene::huge:
            // The default size is changed before the line is typed and put back to 48 afterwards.
            setDefaults(600, "Times");
            textLine(page.left, page.top + 500, page.left + 900, page.top + 500, "Wg");
            setDefaults(48, "Times");
            break;
        case Scene::missingFace: {
            // Saved with an installed face, the face's name changed in the
            // file to one no font has, then opened as File > Open does.
            textLine(page.left + 100, page.top + 200, page.left + 500, page.top + 200, "Missing");
            const std::string saved = base_ + "/face.cwl";
            ASSERT_EQ(1, exportToPath(main_, saved.c_str()));
            std::string bytes = iotest::readFile(saved);
            size_t at = 0, n = 0;
            // The length of 6 takes in the terminator, so only text ending in "Times" right before
            // a zero byte matches, and a longer name that merely begins with it is passed over.
            // The new name is also 5 letters long, so nothing else in the file moves. The search
            // may resume at the same place because the text there no longer matches.
            while ((at = bytes.find(std::string("Times\0", 6), at)) != std::string::npos) {
                bytes.replace(at, 5, "Qzxvq");
                ++n;
            }
            // Without at least one replacement the file would still name the installed face, and
            // the scene would pass without testing anything.
            ASSERT_GT(n, 0u);
            iotest::writeFile(saved, bytes);
            shelltest::discardChanges(main_);
            openPath = saved;
            // Runs the program's own open command. Its file dialog is answered by chooseOpenPath,
            // so openPath has to be set first.
            SendMessage(main_, WM_COMMAND, 4098, 0);
            cwHookPump();
            ASSERT_EQ(1, count());
            // Taking the expected warning here also removes it from the record, which the check at
            // the end of build needs to find empty.
            std::vector<std::string> said = messages();
            ASSERT_EQ(1u, said.size());
            EXPECT_NE(std::string::npos, said[0].find("not currently installed")) << said[0];
            ElementsLock lock(draw_);
            BlockLock<cwChar> c(lock.at(0)->hChars);
            EXPECT_STREQ("Qzxvq", c[0].faceName) << "the document keeps the face it names";
            break;
        }
        }
        cwHookPump();
        ASSERT_TRUE(messages().empty());
    }

    std::vector<ElementShape> shapes() {
        std::vector<ElementShape> all;
        ElementsLock lock(draw_);
        for (int i = 0; i < lock.ed()->elementCount; ++i) {
            const cwElement *e = lock.at(i);
            ElementShape s{e->pathKind, e->ascent, e->descent, e->justification, e->elementFlags};
            const HGLOBAL h[3] = {e->hBaseNodes, e->hTopNodes, e->hDescNodes};
            // The three paths are read in the order base, top, descent. Each node adds its point
            // and two vectors, so a line of two nodes gives 6 entries for each path.
            for (int p = 0; p < 3; ++p) {
                BlockLock<cwNode> nodes(h[p]);
                for (int k = 0; k < e->nodeCount; ++k)
                    s.points[p].insert(s.points[p].end(),
                                       {nodes[k].pt, nodes[k].outVec, nodes[k].inVec});
            }
            // An element without text may have no character block worth locking, so its list
            // simply stays empty.
            if (e->charCount) {
                BlockLock<cwChar> c(e->hChars);
                for (int k = 0; k < e->charCount; ++k) {
                    CharImage ci{c[k].code, c[k].size, c[k].weight, c[k].italic, c[k].faceName,
                                 {}, c[k].kern};
                    memcpy(ci.color, c[k].color, sizeof ci.color);
                    s.chars.push_back(ci);
                }
            }
            all.push_back(s);
        }
        return all;
    }
    BYTE docFlags() {
        MainEDLock ed(main_);
        return ed->docFlags;
    }

    // The PostScript and the preview of a file in the DOS EPS form.
    static std::string postScriptOf(const std::string &eps) {
        // The header of a DOS EPS file holds the start of the PostScript at byte 4 and its length
        // at byte 8, both little-endian. The start of the TIFF preview is at byte 20.
        return eps.substr(iotest::le32(eps, 4), iotest::le32(eps, 8));
    }
    // Reads just enough TIFF for the preview this program writes: one bit a pixel, uncompressed,
    // with the pixels 234 bytes after the start of the TIFF. That distance is fixed here and not
    // read from the directory. A file too short for it gives an empty raster, which
    // expectAgreement then rejects.
    static Raster previewOf(const std::string &eps) {
        Raster r;
        const size_t tiff = iotest::le32(eps, 20);
        if (eps.size() < tiff + 234)
            return r;
        // Each byte goes through BYTE first, since a plain char may be signed and a value such as
        // 0xC5 would otherwise spread its sign into the upper bits.
        auto u16 = [&](size_t at) { return (unsigned)(BYTE)eps[at] | (unsigned)(BYTE)eps[at + 1] << 8; };
        const size_t dir = tiff + 8;
        for (unsigned i = 0; i < u16(dir); ++i) {
            // The directory starts with a 2-byte count, followed by entries of 12 bytes, so entry
            // 1 lies 14 bytes after its start.
            const size_t entry = dir + 2 + 12 * i;
            const unsigned tag = u16(entry), type = u16(entry + 2);
            // Type 3 is a 16-bit value held in the first two bytes of the field; other types are
            // read as 32 bits. Tags 256 and 257 are the image's width and height.
            const uint32_t value = type == 3 ? u16(entry + 8) : iotest::le32(eps, entry + 8);
            if (tag == 256)
                r.w = (int)value;
            if (tag == 257)
                r.h = (int)value;
        }
        // This counts whole bytes, so it relies on a width that is a multiple of 8: 616 pixels
        // take 77 bytes.
        const size_t row = (size_t)r.w / 8;
        if (r.w <= 0 || r.h <= 0 || eps.size() < tiff + 234 + row * r.h)
            return Raster();
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x) {
                // The leftmost pixel is the highest bit, and a set bit is white. Pixel 10 of a row
                // is in byte 1, shifted down by 5.
                const BYTE b = (BYTE)eps[tiff + 234 + row * y + x / 8];
                r.px.push_back((b >> (7 - x % 8)) & 1 ? 255 : 0);
            }
        return r;
    }
    // Ghostscript's picture of PostScript text.
    Raster ghostscript(const std::string &ps, const std::string &name) {
        iotest::writeFile(ref_ + "/" + name + ".ps", ps);
        std::string said;
        Raster r = iotest::ghostscriptRaster(ref_ + "/" + name + ".ps", ref_ + "/" + name + ".pgm", &said);
        // Anything Ghostscript prints fails the test, even when it still produced a picture.
        EXPECT_EQ("", said) << name;
        return r;
    }
    // The program's own drawing of the document, one pixel a point, from the
    // preview of an EPS written aside.
    Raster reference() {
        // Written to the reference folder because the output folder is later listed and must hold
        // nothing but the file under test.
        const std::string path = ref_ + "/reference.eps";
        EXPECT_EQ(1, exportToPath(main_, path.c_str()));
        Raster r = previewOf(iotest::readFile(path));
        unlink(path.c_str());
        return r;
    }
    // libwmf's picture of a WMF file, scaled to the size of like's ink.
    Raster libwmf(const std::string &wmf, const Raster &like) {
        std::string out;
        EXPECT_EQ(0, iotest::run("wmf2svg -o " + ref_ + "/w.svg " + wmf, &out)) << out;
        const std::string svg = iotest::readFile(ref_ + "/w.svg");
        const size_t wAt = svg.find("<svg width=\""), hAt = svg.find("height=\"", wAt);
        if (wAt == std::string::npos || hAt == std::string::npos)
            return Raster();
        // The offsets 12 and 8 are the lengths of the two search texts, so atof starts at the
        // first digit and stops at the closing quote.
        const double svgW = atof(svg.c_str() + wAt + 12), svgH = atof(svg.c_str() + hAt + 8);
        if (svgW <= 0 || svgH <= 0)
            return Raster();
        char zoom[64];
        // The scale brings the drawing to the size of the expected ink: 300 pixels wanted from a
        // width of 1200 gives 0.25. The two directions are scaled separately.
        snprintf(zoom, sizeof zoom, "-x %.6f -y %.6f", like.w / svgW, like.h / svgH);
        EXPECT_EQ(0, iotest::run(std::string("rsvg-convert ") + zoom + " -b white -o " + ref_ +
                                     "/w.png " + ref_ + "/w.svg",
                                 &out))
            << out;
        // libwmf fills at half opacity: any grey is ink
        EXPECT_EQ(0, iotest::run("convert " + ref_ + "/w.png -colorspace gray -threshold 75% -depth 8 " +
                                 ref_ + "/w.pgm"));
        // Margins are cut away, since only the ink can be compared with a picture that was cropped
        // in the same manner.
        return iotest::cropToInk(iotest::readPgm(ref_ + "/w.pgm"));
    }
    // Every part of either picture lies within a pixel of ink of the other,
    // and the amounts of ink are alike (within share of the program's).
    static void expectAgreement(const Raster &got, const Raster &want, const char *what,
                                double share = 0.2) {
        // The floor of 500 pixels keeps two nearly blank pictures from passing as equal. Both
        // checks end the comparison, because the ratios after them would mean nothing.
        ASSERT_GT(want.inkCount(), 500) << what << ": the program drew nothing";
        ASSERT_GT(got.inkCount(), 500) << what << ": no ink";
        // With 10000 pixels expected and a share of 0.2, between 8000 and 12000 are accepted.
        EXPECT_NEAR(want.inkCount(), got.inkCount(), want.inkCount() * share) << what;
        const double near = iotest::inkNearAgreement(got, want);
        printf("%s: %.3f of the ink within a pixel of the program's\n", what, near);
        EXPECT_GT(near, 0.9) << what;
    }

    // Any failure gives an empty string, which the caller notices because the PostScript header is
    // not found at its start. The handle belongs to the clipboard, so it is unlocked but not
    // freed.
    std::string clipboardPostScript() {
        std::string out;
        if (!OpenClipboard(main_))
            return out;
        HGLOBAL h = GetClipboardData(RegisterClipboardFormat("KORVO VX3"));
        if (const char *p = h ? static_cast<const char *>(GlobalLock(h)) : nullptr) {
            out = p;
            GlobalUnlock(h);
        }
        CloseClipboard();
        return out;
    }
    bool clipboardPicture(METAFILEPICT *pict) {
        bool ok = false;
        if (!OpenClipboard(main_))
            return false;
        HGLOBAL h = GetClipboardData(CF_METAFILEPICT);
        if (auto *p = h ? static_cast<METAFILEPICT *>(GlobalLock(h)) : nullptr) {
            *pict = *p;
            DWORD n = 0;
            // A metafile that is hardly more than its 18-byte header draws nothing, so one of 100
            // bytes or less does not count as a picture.
            ok = cwMetaFileData(p->hMF, &n) != nullptr && n > 100;
            GlobalUnlock(h);
        }
        CloseClipboard();
        return ok;
    }

    std::string base_, out_, ref_, tmp_, oldTmp_;
    bool hadTmp_ = false;
};

TEST_P(BadOutput, WrittenWithTheInkWhereItBelongsOrRefusedAndNothingLost) {
    const OutputCase &c = GetParam();
    build(c.scene);
    // A fatal assertion inside build ends build alone. Without this check the test would go on
    // with half a scene.
    if (HasFatalFailure())
        return;
    wChangeTool(toolbox_, 0);  // a new element made the text tool current
    selectAll(1);
    // Drawn before anything is output. The check after it shows that the reference export left no
    // temporary file, so one found later comes from the output under test.
    const Raster want = reference();
    ASSERT_TRUE(entries(tmp_).empty());
    const std::vector<ElementShape> before = shapes();
    const BYTE flagsBefore = docFlags();

    // Indexed by the value of Way, so the order must stay that of the enum. Way::copy has no name
    // here and is turned aside before the lookup.
    static const char *const kNames[] = {"art.eps", "art.vx", "art.wmf"};
    const std::string file = c.way == Way::copy ? "" : out_ + "/" + kNames[(int)c.way];
    int done = 0;
    if (c.way == Way::copy) {
        SendMessage(main_, WM_COMMAND, 8195, 0);
        cwHookPump();
        // A menu command gives no result back, so a copy without a beep is taken as done.
        done = cwHookBeeps().empty();
    } else {
        done = exportToPath(main_, file.c_str());
    }
    const std::vector<std::string> said = messages();
    if (*c.message) {
        ASSERT_EQ(1u, said.size());
        EXPECT_EQ(c.message, said[0]);
    } else {
        // The text after the check is evaluated only when the check fails, so said[0] is not
        // reached while the list is empty. The same holds for the file name printed further down.
        EXPECT_TRUE(said.empty()) << said[0];
    }

    // Nothing of the document moved, nothing is left behind.
    EXPECT_TRUE(shapes() == before) << "the document changed";
    EXPECT_EQ(flagsBefore, docFlags());
    EXPECT_TRUE(entries(tmp_).empty()) << "a temporary file was left: " << entries(tmp_)[0];
    if (c.way != Way::copy) {
        // Success must leave exactly the one file and a refusal none at all, which also catches a
        // partly written file.
        EXPECT_EQ(done ? std::vector<std::string>{kNames[(int)c.way]} : std::vector<std::string>{},
                  entries(out_));
    }

    switch (c.way) {
    case Way::eps: {
        ASSERT_EQ(1, done);
        const std::string eps = iotest::readFile(file);
        ASSERT_EQ(std::string("\xC5\xD0\xD3\xC6", 4), eps.substr(0, 4));
        // Compared with the file's own preview and not with want, so the two halves of one EPS
        // have to show the same thing.
        expectAgreement(ghostscript(postScriptOf(eps), "eps"), previewOf(eps),
                        "EPS in Ghostscript against its preview");
        break;
    }
    case Way::vx:
        ASSERT_EQ(1, done);
        // This format has no binary header or preview, so the whole file goes to Ghostscript.
        expectAgreement(ghostscript(iotest::readFile(file), "vx"), want, "Vectrix-format EPS in Ghostscript");
        break;
    case Way::wmf: {
        if (!done)
            break;  // refused, and told
        // The metafile is compared by its ink alone, so both pictures are cropped and their
        // position on the page is not checked here. The sizes must agree to within 2 pixels.
        const Raster ink = iotest::cropToInk(want);
        const Raster got = libwmf(file, ink);
        EXPECT_NEAR(ink.w, got.w, 2);
        EXPECT_NEAR(ink.h, got.h, 2);
        // Its half-opaque fills lose a pixel along each edge to the threshold.
        expectAgreement(got, ink, "WMF in libwmf", 0.35);
        break;
    }
    case Way::copy: {
        const std::string ps = clipboardPostScript();
        // The header has to be at position 0. An empty clipboard gives npos and fails here before
        // Ghostscript is run.
        ASSERT_EQ(0u, ps.find("%!PS-Adobe-3.0 EPSF-3.0")) << "no PostScript on the clipboard";
        expectAgreement(ghostscript(ps, "clip"), want, "the clipboard's PostScript in Ghostscript");
        METAFILEPICT pict;
        // Being reduced to fit still counts as success, so the cases that expect that message must
        // have a picture as well.
        EXPECT_EQ(done != 0, clipboardPicture(&pict)) << "a picture exactly when Copy succeeded";
        break;
    }
    }
}

const char kReduced[] =
    "Selected objects are too large for the Clipboard and are being reduced to fit.";

// Four scenes by four ways make 16 cases. The first field becomes part of the test's name, so it
// must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Documents, BadOutput,
    ::testing::Values(OutputCase{"EdgesEps", Scene::pageEdges, Way::eps, ""},
                      OutputCase{"EdgesVx", Scene::pageEdges, Way::vx, ""},
                      OutputCase{"EdgesWmf", Scene::pageEdges, Way::wmf, ""},
                      OutputCase{"EdgesCopy", Scene::pageEdges, Way::copy, kReduced},
                      OutputCase{"RotatedEps", Scene::rotated, Way::eps, ""},
                      OutputCase{"RotatedVx", Scene::rotated, Way::vx, ""},
                      OutputCase{"RotatedWmf", Scene::rotated, Way::wmf, ""},
                      OutputCase{"RotatedCopy", Scene::rotated, Way::copy, ""},
                      OutputCase{"HugeEps", Scene::huge, Way::eps, ""},
                      OutputCase{"HugeVx", Scene::huge, Way::vx, ""},
                      OutputCase{"HugeWmf", Scene::huge, Way::wmf, ""},
                      OutputCase{"HugeCopy", Scene::huge, Way::copy, kReduced},
                      OutputCase{"MissingFaceEps", Scene::missingFace, Way::eps, ""},
                      OutputCase{"MissingFaceVx", Scene::missingFace, Way::vx, ""},
                      OutputCase{"MissingFaceWmf", Scene::missingFace, Way::wmf, ""},
                      OutputCase{"MissingFaceCopy", Scene::missingFace, Way::copy, ""}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace

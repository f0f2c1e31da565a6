// Elements on the clipboard: the PostScript and the picture of the
// selection, the limits of the picture, and that a failure keeps what the
// clipboard held.
#include <gtest/gtest.h>

#include <dirent.h>

#include "io/cpypaste.h"
#include "io/savewmf.h"
#include "platform/metafile.h"
#include "tests/io/io_fixture.h"

namespace {

using namespace iotest;

class Clipboard : public ExportTest {
protected:
    std::string postScript() {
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
    // The bytes are copied while the clipboard is open and the handle locked, so they stay good
    // after later copies. The metafile handle inside out still belongs to the clipboard, so use
    // the copied bytes once its contents may have changed.
    bool picture(METAFILEPICT *out, std::string *bytes) {
        bool ok = false;
        if (!OpenClipboard(main_))
            return false;
        HGLOBAL h = GetClipboardData(CF_METAFILEPICT);
        if (auto *p = h ? static_cast<METAFILEPICT *>(GlobalLock(h)) : nullptr) {
            *out = *p;
            DWORD n = 0;
            const BYTE *b = cwMetaFileData(p->hMF, &n);
            ok = b != nullptr;
            if (b)
                bytes->assign(reinterpret_cast<const char *>(b), n);
            GlobalUnlock(h);
        }
        CloseClipboard();
        return ok;
    }
    // Temporary files go to a folder of the test's own while it runs, so
    // that other test programs' files are not counted.
    void SetUp() override {
        // The base class goes first because the temporary folder is made inside its dir_. TearDown
        // runs the other way round and restores TMPDIR before the base class finishes.
        ExportTest::SetUp();
        const char *old = getenv("TMPDIR");
        oldTmp_ = old ? old : "";
        hadTmp_ = old != nullptr;
        tmp_ = dir_ + "/tmp";
        mkdir(tmp_.c_str(), 0700);
        setenv("TMPDIR", tmp_.c_str(), 1);
    }
    void TearDown() override {
        if (hadTmp_)
            setenv("TMPDIR", oldTmp_.c_str(), 1);
        else
            unsetenv("TMPDIR");
        ExportTest::TearDown();
    }
    int temporaryFiles() {
        int n = 0;
        if (DIR *d = opendir(tmp_.c_str())) {
            // Counts only names that begin with "~CW", so other files in the folder do not matter.
            // A folder that cannot be opened counts as 0.
            while (dirent *e = readdir(d))
                n += strncmp(e->d_name, "~CW", 3) == 0;
            closedir(d);
        }
        return n;
    }
    std::string tmp_, oldTmp_;
    bool hadTmp_ = false;
};

TEST_F(Clipboard, CopyPutsThePostScriptAndThePictureOfTheSelection) {
    sampleDocument();
    setSelected(0, 1);
    RECT sel;
    // Measured before the copy, so the expected sizes come from the document and not from the
    // output.
    getDocumentRect(draw_, DOC_RECT_SELECTED, &sel);
    ASSERT_EQ(1, doClipboard(main_, 0));
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(0, temporaryFiles());  // the PostScript's file is gone again

    const std::string ps = postScript();
    EXPECT_EQ(0u, ps.find("%!PS-Adobe-3.0 EPSF-3.0\r\n"));
    // The box starts at 0 0, so the copied art is moved to the origin and the box gives its width
    // and height. A selection from 100 to 340 across and 50 to 130 down would read "0 0 240 80".
    EXPECT_NE(std::string::npos, ps.find("%%BoundingBox: 0 0 " + std::to_string(sel.right - sel.left) +
                                         " " + std::to_string(sel.bottom - sel.top) + "\r\n"));
    writeFile(dir_ + "/clip.ps", ps);
    std::string gsOut;
    Raster gs = ghostscriptRaster(dir_ + "/clip.ps", dir_ + "/clip.pgm", &gsOut);
    EXPECT_EQ("", gsOut);
    EXPECT_GT(gs.inkCount(), 500);

    METAFILEPICT pict;
    std::string bytes;
    ASSERT_TRUE(picture(&pict, &bytes));
    EXPECT_EQ(MM_ANISOTROPIC, pict.mm);
    // The suggested size is in hundredths of a millimetre, 2540 to the inch of 72 points.
    EXPECT_EQ(pointsToMetric(sel.right - sel.left, 2540), pict.xExt);
    EXPECT_GT(bytes.size(), 1000u);
}

TEST_F(Clipboard, APictureTooLargeForItsSizeOrForTheCanvas) {
    // About 1000 points wide: the picture goes without a suggested size.
    ASSERT_TRUE(line(100, 300, 1100, 300));
    type(0, "Wide");
    ASSERT_TRUE(line(100, 500, 200, 500));
    // To pass 1584 points, 45 letters must average more than 35.2 points each.
    type(1, std::string(45, 'W'));  // runs far past its path: over 1584 points
    // The first element alone is selected here, so the message and the zero sizes below belong to
    // it. The second has its own turn afterwards.
    setSelected(1, 0);
    setSelected(0, 1);
    ASSERT_EQ(1, doClipboard(main_, 0));
    EXPECT_EQ(std::vector<std::string>{"Selected objects are too large for the Clipboard and are "
                                       "being reduced to fit."},
              messages());
    METAFILEPICT pict;
    std::string bytes;
    ASSERT_TRUE(picture(&pict, &bytes));
    // Zero sizes stand for no suggested size. The picture itself is still there, as picture() has
    // just succeeded.
    EXPECT_EQ(0, pict.xExt);
    EXPECT_EQ(0, pict.yExt);

    setSelected(0, 0);
    setSelected(1, 1);
    // The answer is 0 because the picture was refused, although the PostScript did reach the
    // clipboard, as the last check shows. A 0 from doClipboard therefore does not mean that the
    // clipboard is unchanged.
    EXPECT_EQ(0, doClipboard(main_, 0));
    EXPECT_EQ(std::vector<std::string>{"Cannot copy or cut in Windows format. Selection is too "
                                       "large. The selection was copied in PostScript format."},
              messages());
    EXPECT_NE(std::string::npos, postScript().find("%%BoundingBox: 0 0 "));
}

TEST_F(Clipboard, NothingSelectedKeepsWhatTheClipboardHeld) {
    sampleDocument();
    ASSERT_TRUE(OpenClipboard(main_));
    EmptyClipboard();
    // Five letters and the terminator make 6 bytes. Once SetClipboardData has taken the block it
    // belongs to the clipboard, so the test does not free it.
    HGLOBAL t = GlobalAlloc(GMEM_MOVEABLE, 6);
    strcpy(static_cast<char *>(GlobalLock(t)), "kept!");
    GlobalUnlock(t);
    SetClipboardData(CF_TEXT, t);
    CloseClipboard();
    // The empty selection has to be noticed before the clipboard is emptied, or the text put there
    // above would be lost.
    EXPECT_EQ(0, doClipboard(main_, 0));
    ASSERT_TRUE(OpenClipboard(main_));
    HGLOBAL h = GetClipboardData(CF_TEXT);
    ASSERT_NE(0u, h);
    EXPECT_STREQ("kept!", static_cast<const char *>(GlobalLock(h)));
    GlobalUnlock(h);
    CloseClipboard();
}

TEST_F(Clipboard, PasteRebuildsTheCopiedElementsExactly) {
    sampleDocument();
    setSelected(1, 1);
    ASSERT_EQ(1, doClipboard(main_, 0));
    std::vector<ElementImage> before = document();
    ASSERT_EQ(1, pasteElements(main_));
    EXPECT_TRUE(messages().empty());
    // The sample holds two elements and the paste adds a third at the end, so the copy has index 2
    // and its source index 1.
    ASSERT_EQ(3, count());
    ElementImage copy = image(2), source = before[1];
    EXPECT_EQ(source.record.charCount, copy.record.charCount);
    EXPECT_EQ(source.record.pathKind, copy.record.pathKind);
    EXPECT_EQ(source.record.elementFlags, copy.record.elementFlags);
    // The same shape, moved as a whole.
    const Fixed dx = copy.paths[0][0].pt.x - source.paths[0][0].pt.x;
    // The shift is taken from the first node of the first path, and the other nodes must have
    // moved by the same amount. A paste that scaled or bent the shape would fail.
    const Fixed dy = copy.paths[0][0].pt.y - source.paths[0][0].pt.y;
    for (int p = 0; p < 2; ++p)
        for (size_t i = 0; i < source.paths[p].size(); ++i) {
            // The tolerance is 2 units of the fixed-point form, 2/65536 of a point, which leaves
            // room for rounding and nothing more.
            EXPECT_NEAR(source.paths[p][i].pt.x + dx, copy.paths[p][i].pt.x, 2) << p << " " << i;
            EXPECT_NEAR(source.paths[p][i].pt.y + dy, copy.paths[p][i].pt.y, 2) << p << " " << i;
        }
    std::string a, b;
    with(1, [&](cwElement *e) {
        BlockLock<cwChar> c(e->hChars);
        for (int i = 0; i < e->charCount; ++i)
            a += (char)c[i].code;
    });
    with(2, [&](cwElement *e) {
        BlockLock<cwChar> c(e->hChars);
        for (int i = 0; i < e->charCount; ++i)
            b += (char)c[i].code;
    });
    EXPECT_EQ(a, b);

    // A picture without native records pastes nothing and says so.
    ASSERT_EQ(1, doClipboard(main_, 1));
    // The copy above was made with 1 as its second argument, which leaves a picture but no native
    // records to rebuild elements from. The count below shows that the refused paste added
    // nothing.
    EXPECT_EQ(0, pasteElements(main_));
    EXPECT_EQ(std::vector<std::string>{"Only Curvewise objects can be pasted."}, messages());
    EXPECT_EQ(3, count());
}

}  // namespace

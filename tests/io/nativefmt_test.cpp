// The native records in the running program: what a save writes, byte for
// byte; a file written by hand from the record tables opening and saving back
// to the same bytes; damaged and foreign files refused without harm; pasting.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/mained.h"
#include "core/memory.h"
#include "io/nativefmt.h"
#include "model/document.h"
#include "model/element.h"
#include "model/node.h"
#include "platform/hooks.h"
#include "platform/kernel.h"
#include "platform/metafile.h"
#include "tests/io/native_bytes.h"
#include "tests/shell/running_program.h"
#include "tests/support/program_fixture.h"
#include "type/caret.h"
#include "type/charrec.h"

using namespace nativetest;

namespace {

// mkdtemp rewrites the six X's in place, so the template has to be a writable array; the returned
// string copies it before the local goes out of scope.
std::string tempDir() {
    char tmpl[] = "/tmp/cwnative.XXXXXX";
    return mkdtemp(tmpl);
}

// Gives a test the running program plus a scratch directory of its own. The helpers work on the
// base fixture's windows: makeElement builds a document through the user interface, and openBytes
// loads one from bytes in memory.
class NativeFormat : public shelltest::RunningProgramTest {
protected:
    void SetUp() override {
        RunningProgramTest::SetUp();
        dir_ = tempDir();
    }
    void TearDown() override {
        stopCaretBlink(draw_);
        if (main_ && IsWindow(main_)) {  // closes without the question
            MainEDLock ed(main_);
            // Clears just the changed bit and leaves the other document flags alone. The lock ends
            // with this block, before the base TearDown runs.
            ed->docFlags &= (BYTE)~DOC_CHANGED;
        }
        RunningProgramTest::TearDown();
        resetCaretState();
        std::string cmd = "rm -rf " + dir_;
        (void)system(cmd.c_str());
    }

    int elementCount() {
        MainEDLock ed(main_);
        return ed->elementCount;
    }
    // An element on points (page points) of kind, with text typed on it.
    void makeElement(const std::vector<programtest::XY> &points, int kind, const char *text) {
        // The ASSERT leaves only this helper when it fails, not the calling test, so a test that
        // depends on the element should check elementCount() afterwards.
        HGLOBAL nodes = programtest::nodeArray(points, kind);
        ASSERT_TRUE(createElement(draw_, nodes, (int)points.size(), kind));
        // Typing goes through the drawing window as WM_CHAR messages, so the characters get the
        // program's own current attributes. The BYTE cast keeps codes above 127 from being
        // sign-extended.
        for (const char *c = text; *c; c++)
            SendMessage(draw_, WM_CHAR, (BYTE)*c, 1);
        cwHookPump();
    }
    std::vector<int> boxes() {
        std::vector<int> ids;
        for (auto &b : cwHookMessageBoxes())
            ids.push_back(b.answer);
        return ids;
    }
    // Texts of the message boxes shown since the last clear.
    std::vector<std::string> boxTexts() {
        std::vector<std::string> t;
        for (auto &b : cwHookMessageBoxes())
            t.push_back(b.text);
        return t;
    }
    // Returns -1 when the bytes do not even form a metafile, which keeps that apart from the 0 of
    // a refused document and the 1 of an accepted one. With pasting set, the bytes take the paste
    // route, which has its own refusal message. The metafile belongs to this helper and is deleted
    // after the call.
    int openBytes(const Bytes &b, int pasting = 0) {
        HMETAFILE mf = cwMetaFileFromBytes(b.data(), (DWORD)b.size());
        if (!mf)
            return -1;
        int r = pasteToCurvewise(main_, mf, pasting);
        DeleteMetaFile(mf);
        return r;
    }

    std::string dir_;
};

// The expected file of the current document, laid out from the record tables
// with the values the model holds.
Bytes expectedFromModel(HWND draw) {
    // The values come from the model, so comparing against this checks the layout of the records
    // and that nothing is lost on the way out. It does not check that the model itself holds the
    // right values.
    File f;
    // A whole document is expected to carry this fixed extent; records written for an area carry
    // the area's own size instead.
    f.signature().windowExt(1584, 1584).doc();
    ElementsLock lock(draw);
    for (int i = 0; i < lock.count(); i++) {
        cwElement *e = lock.at(i);
        Element x;
        x.pathKind = e->pathKind;
        x.ascent = e->ascent;
        x.descent = e->descent;
        x.justification = e->justification;
        x.reservedWord = e->reservedWord;
        x.elementFlags = e->elementFlags;
        for (int k = 0; k < 3; k++)
            x.reserved[k] = e->reservedLong[k];
        // Both arrays are read up to nodeCount, as base and top have one node each per position.
        // The order is point, outgoing vector, incoming vector.
        BlockLock<cwNode> base(e->hBaseNodes), top(e->hTopNodes);
        for (int k = 0; k < e->nodeCount; k++) {
            x.base.push_back({base[k].pt.x, base[k].pt.y, base[k].outVec.x, base[k].outVec.y,
                              base[k].inVec.x, base[k].inVec.y});
            x.top.push_back({top[k].pt.x, top[k].pt.y, top[k].outVec.x, top[k].outVec.y,
                             top[k].inVec.x, top[k].inVec.y});
        }
        // startLen and endLen are not copied: they are layout results, which the test of the
        // hand-written file finds filled in after loading.
        BlockLock<cwChar> chars(e->hChars);
        for (int k = 0; k < e->charCount; k++) {
            Char c;
            c.code = chars[k].code;
            c.weight = chars[k].weight;
            c.italic = chars[k].italic;
            c.styleBits = chars[k].styleBits;
            c.styleExtra = chars[k].styleExtra;
            c.face = chars[k].faceName;
            c.size = chars[k].size;
            for (int j = 0; j < 4; j++)
                c.color[j] = chars[k].color[j];
            c.kern = chars[k].kern;
            x.chars.push_back(c);
        }
        f.element(x);
    }
    // end() adds the closing native record, number 3, and finish() the metafile's own end record
    // with function 0. The damage cases can therefore leave out the first and still get a complete
    // metafile.
    return f.end().finish();
}

TEST_F(NativeFormat, ASavedElementIsTheRecordSequenceByteForByte) {
    makeElement({{100, 200}, {300, 150}, {500, 250}, {700, 200}}, PATH_OPEN, "Hi");
    ASSERT_EQ(elementCount(), 1);
    std::string path = dir_ + "/hi.cwl";
    ASSERT_EQ(saveNativeDocument(main_, path.c_str()), 1);
    Bytes got = readFile(path);
    EXPECT_EQ(got, expectedFromModel(draw_));

    // The sequence itself: signature, 4, 8, 5 with 4 nodes and 2 characters,
    // eight 6, two 7, 3, end of metafile.
    std::vector<int> types;
    // Skips the 18-byte metafile header. A record then starts with its size in 16-bit words (4
    // bytes) and its function number (2 bytes), hence the 6 bytes the loop needs before it reads.
    size_t at = 18;
    while (at + 6 <= got.size()) {
        uint32_t words = got[at] | got[at + 1] << 8 | got[at + 2] << 16 | got[at + 3] << 24;
        int fn = got[at + 4] | got[at + 5] << 8;
        if (fn == 0) {
            types.push_back(0);
            break;
        }
        int n = got[at + 8] | got[at + 9] << 8;
        // A comment's data length is at offset 8 and its data at offset 10. The data starts with
        // the record number, except in the signature, which is plain text and is listed by its
        // length of 19.
        types.push_back(n == 19 ? 19 : (got[at + 10] | got[at + 11] << 8));
        at += words * 2;
    }
    EXPECT_EQ(types, (std::vector<int>{19, 4, 8, 5, 6, 6, 6, 6, 6, 6, 6, 6, 7, 7, 3, 0}));
    // node (100, 200) is stored as 0x00640000, 0x00C80000: after the header, the
    // signature (30 bytes with its pad), window extent (16), document (140) and
    // element (40) records, 12 bytes into the node record
    size_t x = 18 + 30 + 16 + 140 + 40 + 12;
    // The sum comes to offset 256. Coordinates are 16.16 fixed point, low byte first, so 100 is
    // 0x00640000 and appears as 0, 0, 0x64, 0.
    EXPECT_EQ(Bytes(got.begin() + (long)x, got.begin() + (long)x + 8),
              (Bytes{0, 0, 0x64, 0, 0, 0, 0xC8, 0}));
}

TEST_F(NativeFormat, NodesOfAnAreaAreRelativeToItsCorner) {
    makeElement({{100, 200}, {300, 250}}, PATH_LINE, "");
    HDC mf = CreateMetaFile(nullptr);
    // The area's corner is (40, 50), so the first node at (100, 200) should be written as (60,
    // 150).
    RECT area{40, 50, 400, 300};
    ASSERT_TRUE(writeNativeRecords(draw_, mf, &area, 1));
    cwrecord::cwEnd(mf);
    HMETAFILE h = CloseMetaFile(mf);
    DWORD n = 0;
    const BYTE *b = cwMetaFileData(h, &n);
    // The bytes are copied out because b points into data held by the metafile, which is deleted
    // at the end.
    Bytes got(b, b + n);
    size_t firstNode = 18 + 30 + 16 + 140 + 40;
    auto fixedAt = [&](size_t o) {
        // The top byte is widened to unsigned before the shift, since shifting it as an int could
        // run into the sign bit.
        return (int32_t)(got[o] | got[o + 1] << 8 | got[o + 2] << 16 | (uint32_t)got[o + 3] << 24);
    };
    EXPECT_EQ(fixedAt(firstNode + 12), whole(60));
    EXPECT_EQ(fixedAt(firstNode + 16), whole(150));
    // Only the low byte is compared: 400 - 40 = 360 is 0x168, so 0x68 is expected. The offset
    // skips the 10-byte record head and the 2-byte record number.
    EXPECT_EQ(got[18 + 30 + 12], 360 & 0xFF);  // window extent: the area's width
    DeleteMetaFile(h);
}

TEST_F(NativeFormat, AHandWrittenFileOpensAndSavesBackToTheSameBytes) {
    Bytes file = sampleDocument();
    ASSERT_EQ(openBytes(file), 1);
    ASSERT_EQ(elementCount(), 2);
    {
        // The block ends the lock before the document is saved below.
        ElementsLock lock(draw_);
        cwElement *a = lock.at(0);
        EXPECT_EQ(a->charCount, 2);
        EXPECT_EQ(a->nodeCount, 4);
        BlockLock<cwChar> c(a->hChars);
        EXPECT_EQ(c[0].code, 'H');
        EXPECT_EQ(c[1].code, 'i');
        EXPECT_GT(c[1].endLen, c[1].startLen);  // laid out
        EXPECT_EQ(lock.at(1)->charCount, 0);
    }
    EXPECT_TRUE(cwHookMessageBoxes().empty());
    std::string path = dir_ + "/back.cwl";
    ASSERT_EQ(saveNativeDocument(main_, path.c_str()), 1);
    // Byte equality covers the fields not checked above, including those the program merely
    // carries through.
    EXPECT_EQ(readFile(path), file);
}

TEST_F(NativeFormat, AMissingFaceLoadsAndNamesTheBackupFace) {
    ASSERT_EQ(openBytes(sampleDocument("No Such Face At All")), 1);
    ASSERT_EQ(cwHookMessageBoxes().size(), 1u);
    const std::string text = cwHookMessageBoxes()[0].text;
    EXPECT_NE(text.find("not currently installed"), std::string::npos);
    // A leftover placeholder would mean the message was shown without the face name filled in.
    EXPECT_EQ(text.find("%s"), std::string::npos);
    ElementsLock lock(draw_);
    BlockLock<cwChar> c(lock.at(0)->hChars);
    // The requested name stays in the record and is only marked unavailable, so the substitute
    // does not overwrite what the document asked for.
    EXPECT_STREQ(c[1].faceName, "No Such Face At All");
    EXPECT_EQ(c[1].faceAvailable, 0);
}

// ---- damaged files ----

struct Damage {
    // Also becomes the test's name suffix, so it must be unique among the cases and hold only
    // letters, digits or underscores.
    const char *name;
    // A function rather than ready bytes, so the file is built when the test runs and not while
    // the cases are being registered.
    std::function<Bytes()> make;
};

// A straight horizontal element with nodes 50 points apart from x = 100, the base at y = 300 and
// the top at y = 260. The cases start from it and spoil one value; its announced counts follow the
// vectors, so they match.
Element simpleElement(int nodes = 2, int chars = 1) {
    Element e;
    for (int i = 0; i < nodes; i++) {
        e.base.push_back({whole(100 + 50 * i), whole(300), whole(10), 0, whole(-10), 0});
        e.top.push_back({whole(100 + 50 * i), whole(260), whole(10), 0, whole(-10), 0});
    }
    for (int i = 0; i < chars; i++) {
        Char c;
        c.code = 'A' + i;
        e.chars.push_back(c);
    }
    return e;
}

// The chain yields a reference to the temporary File, so its contents are moved into the result
// before the temporary is destroyed.
File header() { return std::move(File().signature().windowExt(1584, 1584).doc()); }

// A record written with a count that does not match what follows.
Bytes elementRecord(int kind, int nodes, int chars, int justification = 0) {
    // The nine 16-bit fields take 18 bytes; the resize fills the rest with zeros up to 30, the
    // data length of an element record. The counts are free arguments here, unlike in
    // File::element, where they come from the nodes and characters given.
    Bytes d;
    le16(d, 5);
    le16(d, kind);
    le16(d, 40);
    le16(d, 12);
    le16(d, justification);
    le16(d, 0);
    le16(d, 0);
    le16(d, nodes);
    le16(d, chars);
    d.resize(30, 0);
    return d;
}

class DamagedFile : public NativeFormat, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedFile, IsRefusedWith224AndLeavesNothing) {
    // Taken before the metafile exists. The count at the end must match, so a refused open has to
    // release every global block it allocated, and the metafile must be deleted before the
    // comparison.
    DWORD blocks = cwGlobalBlockCount();
    Bytes b = GetParam().make();
    HMETAFILE mf = cwMetaFileFromBytes(b.data(), (DWORD)b.size());
    if (mf) {
        EXPECT_EQ(pasteToCurvewise(main_, mf, 0), 0);
        // Zero and negative results both count as "not a native document" here.
        EXPECT_LE(cwCountNativeElements(mf), 0);
        DeleteMetaFile(mf);
        ASSERT_EQ(cwHookMessageBoxes().size(), 1u);
        EXPECT_EQ(cwHookMessageBoxes()[0].text, "Only Curvewise format files can be opened.");
    }
    EXPECT_EQ(elementCount(), 0);
    EXPECT_EQ(cwGlobalBlockCount(), blocks);
}

// The cases below pass an empty function, so the character itself is ordinary and only its
// position or number in the file is wrong.
Char badChar(std::function<void(Char &)> f) {
    Char c;
    c.code = 'x';
    f(c);
    return c;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFile,
    ::testing::Values(
        Damage{"NoSignature", [] { return File().windowExt(1584, 1584).doc().element(simpleElement()).end().finish(); }},
        Damage{"SignatureLonger",
               [] {
                   // Twenty bytes that begin with the full 19-byte signature, so a check of the
                   // prefix alone would let it through.
                   const char *s = "Korvo Systems, Inc.!";
                   return File().comment(Bytes(s, s + 20)).element(simpleElement()).end().finish();
               }},
        Damage{"SignatureOtherCase",
               [] {
                   // The length is right and only the letter case differs, so the comparison has
                   // to be exact.
                   const char *s = "KORVO SYSTEMS, INC.";
                   return File().comment(Bytes(s, s + 19)).element(simpleElement()).end().finish();
               }},
        Damage{"NoElement", [] { return header().end().finish(); }},
        Damage{"NoEndRecord", [] { return header().element(simpleElement()).finish(); }},
        Damage{"NodeBeforeElement",
               [] { return header().node({0, 0, 0, 0, 0, 0}).element(simpleElement()).end().finish(); }},
        Damage{"CharBeforeElement",
               [] { return header().character(badChar([](Char &) {})).element(simpleElement()).end().finish(); }},
        Damage{"MoreNodesThanAnnounced",
               [] { return header().element(simpleElement()).node({0, 0, 0, 0, 0, 0}).end().finish(); }},
        Damage{"MoreCharsThanAnnounced",
               [] { return header().element(simpleElement()).character(badChar([](Char &) {})).end().finish(); }},
        Damage{"FewerNodesThanAnnounced",
               [] { return header().comment(elementRecord(2, 3, 0)).node({}).node({}).end().finish(); }},
        Damage{"FewerCharsThanAnnounced",
               [] {
                   // Two announced nodes need four node records, two for the base and two for the
                   // top. Those are complete here, and only the second of the two characters is
                   // absent.
                   File f = header();
                   f.comment(elementRecord(2, 2, 2));
                   for (int i = 0; i < 4; i++)
                       f.node({});
                   return f.character(badChar([](Char &) {})).end().finish();
               }},
        Damage{"NegativeCharCount", [] { return header().comment(elementRecord(2, 2, -1)).end().finish(); }},
        Damage{"CountsBeyondTheFile", [] { return header().comment(elementRecord(2, 30000, 30000)).end().finish(); }},
        Damage{"PathKindOutOfRange",
               [] {
                   Element e = simpleElement();
                   e.pathKind = 4;
                   return header().element(e).end().finish();
               }},
        Damage{"LineWithThreeNodes",
               [] {
                   // Counts and records agree with each other, so only a check of the node count
                   // against the path kind can refuse this.
                   Element e = simpleElement(3);
                   e.pathKind = 0;
                   return header().element(e).end().finish();
               }},
        Damage{"OneNode", [] { return header().element(simpleElement(1)).end().finish(); }},
        Damage{"JustificationOutOfRange", [] { return header().comment(elementRecord(2, 2, 0, 9)).end().finish(); }},
        Damage{"ShortElementComment",
               [] {
                   // The 20 bytes left still contain both counts, which end at byte 18, so the
                   // refusal has to come from the record's length.
                   Bytes d = elementRecord(2, 2, 0);
                   d.resize(20);
                   return header().comment(d).end().finish();
               }},
        Damage{"ShortNodeComment",
               [] {
                   // Six bytes of data, holding the record number and one coordinate, where a node
                   // needs 26: the number and six 32-bit values.
                   Bytes d;
                   le16(d, 6);
                   le32(d, 0);
                   return header().comment(elementRecord(2, 2, 0)).comment(d).end().finish();
               }},
        Damage{"ShortComment", [] { return header().comment(Bytes{5}).end().finish(); }},
        Damage{"FaceWithoutTerminator",
               [] {
                   Element e = simpleElement();
                   // 32 characters fill the face field completely and leave no room for the
                   // closing zero.
                   e.chars[0].face = std::string(32, 'T');
                   return header().element(e).end().finish();
               }},
        Damage{"SizeBelow9",
               [] {
                   Element e = simpleElement();
                   e.chars[0].size = 8;
                   return header().element(e).end().finish();
               }},
        Damage{"SizeAbove600",
               [] {
                   Element e = simpleElement();
                   e.chars[0].size = 601;
                   return header().element(e).end().finish();
               }},
        Damage{"ColourAbove100",
               [] {
                   Element e = simpleElement();
                   e.chars[0].color[2] = 101;
                   return header().element(e).end().finish();
               }},
        Damage{"NegativeColour",
               [] {
                   Element e = simpleElement();
                   e.chars[0].color[0] = -1;
                   return header().element(e).end().finish();
               }},
        Damage{"DescentDeeperThanAscent",
               [] {
                   Element e = simpleElement();
                   e.ascent = 1;
                   e.descent = 2000;
                   return header().element(e).end().finish();
               }},
        Damage{"PathLongerThanTheProgramMeasures",
               [] {
                   // The base x alternates between -1500 and 3100, so the four spans of 4600
                   // points come to about 18400. There are no characters, so the path alone must
                   // cause the refusal.
                   Element e = simpleElement(5, 0);
                   for (int i = 0; i < 5; i++)  // four crossings of three canvases
                       e.base[(size_t)i].x = whole(i % 2 ? 3100 : -1500);
                   return header().element(e).end().finish();
               }},
        Damage{"TextLongerThanAFixedHolds",
               [] {
                   // Size 600 is one below the refused 601, so the characters pass one by one and
                   // the text as a whole has to be refused.
                   Element e = simpleElement(2, 0);
                   for (int i = 0; i < 30; i++) {
                       Char c;
                       c.code = 'W';
                       c.size = 600;
                       e.chars.push_back(c);
                   }
                   return header().element(e).end().finish();
               }},
        Damage{"NodeFarOutside",
               [] {
                   Element e = simpleElement();
                   // The largest 16.16 value, just under 32768 points; adding anything to it would
                   // overflow.
                   e.base[1].x = 0x7FFFFFFF;
                   return header().element(e).end().finish();
               }},
        Damage{"TruncatedInsideARecord",
               [] {
                   Bytes b = header().element(simpleElement()).end().finish();
                   // The metafile's end record is 6 bytes, so cutting 20 also reaches into the
                   // records before it.
                   b.resize(b.size() - 20);
                   return b;
               }},
        Damage{"CommentDataLongerThanItsRecord",
               [] {
                   Bytes b = header().element(simpleElement()).end().finish();
                   // Offset 8 of the first record is the low byte of its data length: 19 becomes
                   // 255, though the record is only 30 bytes long.
                   b[18 + 8] = 0xFF;  // the signature's length field
                   return b;
               }},
        Damage{"Zero", [] { return Bytes(); }}),
    [](const ::testing::TestParamInfo<Damage> &i) { return std::string(i.param.name); });

TEST_F(NativeFormat, ForeignMetafilesAreRefusedWith224) {
    for (const char *name : {"foreign-placeable.wmf", "foreign-plain.wmf"}) {
        // Without this the second file would find the first one's message still recorded and the
        // count of one would fail.
        cwHookClearMessageBoxes();
        std::string path = std::string("/work/shared/fixtures/") + name;
        // The fixtures beside the source directory are preferred when they exist; otherwise the
        // fixed path stands.
        if (const char *src = getenv("CW_SOURCE_DIR")) {
            std::string beside = std::string(src) + "/../shared/fixtures/" + name;
            if (cwFileExists(beside.c_str()))
                path = beside;
        }
        HMETAFILE mf = GetMetaFile(path.c_str());
        ASSERT_TRUE(mf) << name;
        EXPECT_EQ(pasteToCurvewise(main_, mf, 0), 0);
        DeleteMetaFile(mf);
        ASSERT_EQ(cwHookMessageBoxes().size(), 1u);
        EXPECT_EQ(cwHookMessageBoxes()[0].text, "Only Curvewise format files can be opened.");
        EXPECT_EQ(elementCount(), 0);
    }
}

TEST_F(NativeFormat, PastingAddsMovedElementsWithAnUndoStep) {
    Bytes file = sampleDocument();
    ASSERT_EQ(openBytes(file, 1), 1);
    EXPECT_EQ(elementCount(), 2);
    {
        MainEDLock ed(main_);
        EXPECT_TRUE(ed->docFlags & DOC_CHANGED);
        // The document was empty before the paste, so there are no earlier elements to keep; no
        // block or a count of zero both express that.
        EXPECT_TRUE(ed->hUndoElements == 0 || ed->undoElementCount == 0);
    }
    cwHookClearMessageBoxes();
    // Well formed but without a signature. It is refused with the wording for pasting, and the two
    // elements pasted before must remain.
    Bytes foreign = File().doc().end().finish();
    EXPECT_EQ(openBytes(foreign, 1), 0);
    ASSERT_EQ(cwHookMessageBoxes().size(), 1u);
    EXPECT_EQ(cwHookMessageBoxes()[0].text, "Only Curvewise objects can be pasted.");
    EXPECT_EQ(elementCount(), 2);
}

TEST_F(NativeFormat, ARefusedRecordStopsTheSave) {
    makeElement({{100, 200}, {300, 150}, {500, 250}}, PATH_OPEN, "abc");
    // every write point of the save, one after the other
    std::string path = dir_ + "/doc.cwl";
    writeFile(path, Bytes{'o', 'l', 'd'});
    // Zero means no write fails. This first save succeeds, replaces the old contents and shows how
    // many write points there are to go through.
    cwHookFailFileWrite(0);
    ASSERT_EQ(saveNativeDocument(main_, path.c_str()), 1);
    int points = cwHookFileWritePoints();
    Bytes saved = readFile(path);
    // Keeps the loop below from passing with nothing tested.
    ASSERT_GE(points, 3);
    for (int nth = 1; nth <= points; nth++) {
        cwHookClearMessageBoxes();
        cwHookFailFileWrite(nth);
        EXPECT_EQ(saveNativeDocument(main_, path.c_str()), 0) << nth;
        cwHookFailFileWrite(0);
        // A failed save must leave the previous file whole, whichever write was refused.
        EXPECT_EQ(readFile(path), saved) << nth;
        ASSERT_EQ(cwHookMessageBoxes().size(), 1u);
        EXPECT_NE(cwHookMessageBoxes()[0].text.find("Check disk for sufficient storage space"),
                  std::string::npos);
        EXPECT_NE(cwHookMessageBoxes()[0].text.find(path), std::string::npos);  // as typed
        // ls -A includes hidden names but not "." and "..", so a count of 1 means the document is
        // the only file there.
        std::string listing = "ls -A " + dir_ + " | wc -l";
        FILE *p = popen(listing.c_str(), "r");
        int files = 0;
        ASSERT_EQ(fscanf(p, "%d", &files), 1);
        pclose(p);
        EXPECT_EQ(files, 1) << "a temporary file was left behind at write point " << nth;
    }
}

}  // namespace

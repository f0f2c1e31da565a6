// Metafile recording to memory and to files, the reader's record walk and its
// bounds, and playback.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/kernel.h"
#include "platform/metafile.h"
#include "tests/platform/gdi_surface.h"

namespace {

// Checks metafile recording, reading and playback by comparing the library's output with bytes
// built by hand. The put helpers build little-endian records, drawPicture gives the recorder tests
// one shared set of calls, and walk turns a metafile back into a list of records. The reader tests
// damage well-formed bytes from withRecords and check how many records still reach the callback.
// The last tests cover replacing a file through a temporary one beside it. The write-failure hook
// is shared state, so each test that arms it sets it back to 0 before it checks the outcome.
typedef std::vector<uint8_t> Bytes;

// Stores the low 16 bits, low byte first. Negative values come out in two's complement, so -5 is
// written as FB FF.
void put16(Bytes &b, int v) {
    b.push_back((uint8_t)(v & 0xFF));
    b.push_back((uint8_t)((v >> 8) & 0xFF));
}
// The low word goes first, so the four bytes end up in little-endian order as well.
void put32(Bytes &b, uint32_t v) {
    put16(b, (int)(v & 0xFFFF));
    put16(b, (int)(v >> 16));
}
// The size field counts 16-bit words and includes itself (2 words) and the function number (1
// word). Two parameters therefore give 5, and a record without parameters gives 3.
void putRecord(Bytes &b, int fn, std::initializer_list<int> params) {
    put32(b, (uint32_t)(3 + params.size()));
    put16(b, fn);
    for (int p : params)
        put16(b, p);
}
// Reads without a bounds check, so the caller must know that at + 4 bytes exist.
uint32_t get32(const Bytes &b, size_t at) {
    return (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 |
           (uint32_t)b[at + 3] << 24;
}
int get16(const Bytes &b, size_t at) { return b[at] | b[at + 1] << 8; }

// Copies the metafile's bytes out and frees the block that held them. Callers give up mf here:
// none of them plays or deletes it afterwards. The copy is as long as GlobalSize reports, so the
// byte-for-byte comparisons also require that size to be exact.
Bytes bitsOf(HMETAFILE mf) {
    HGLOBAL block = GetMetaFileBits(mf);
    Bytes out;
    if (!block)
        return out;
    auto *p = (const uint8_t *)GlobalLock(block);
    out.assign(p, p + GlobalSize(block));
    GlobalUnlock(block);
    GlobalFree(block);
    return out;
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
Bytes readFile(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}
// Replaces any earlier content. The stream's destructor flushes and closes the file, so the bytes
// are there for the next reader once this returns.
void writeFile(const std::string &path, const Bytes &b) {
    std::ofstream f(path, std::ios::binary);
    f.write((const char *)b.data(), (std::streamsize)b.size());
}

// Runs fn in a child process without privileges (as "nobody" when this runs as
// root); answers fn's result, or -1 when the child did not finish.
int runAsOrdinaryUser(const std::function<int()> &fn) {
    pid_t pid = fork();
    if (pid == 0) {
        // The group has to be dropped first, because after setuid the process no longer has the
        // right to change it. If either call fails the child exits with 100, which callers see as
        // a result other than 0.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(100);
        // _exit skips the exit handlers and stdio buffers copied from the test process, which
        // would otherwise run or be flushed twice. Just the low 8 bits of fn's result survive as
        // an exit status.
        _exit(fn());
    }
    int status = 0;
    // The pid test must come first: waitpid(-1, ...) would wait for any child instead of reporting
    // the failed fork.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::string tempDir() {
    // mkdtemp writes the final name into the template, so this must be a writable array and not a
    // pointer to a literal. The return converts it to a std::string before the array goes out of
    // scope.
    char tmpl[] = "/tmp/cwmeta.XXXXXX";
    return mkdtemp(tmpl);
}

// The calls the program's pictures are made of, on any DC.
void drawPicture(HDC dc) {
    // The mapping mode comes before the extents because the fixed modes ignore them. With 40 for
    // both window and viewport, one logical unit is one pixel, which fits the 40 by 40 surfaces
    // used for playback.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrg(dc, 0, 0);
    SetWindowExt(dc, 40, 40);
    SetViewportExt(dc, 40, 40);
    SetPolyFillMode(dc, WINDING);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(1, 2, 3));
    SetROP2(dc, R2_COPYPEN);
    LOGPEN lp{PS_SOLID, {1, 0}, RGB(200, 0, 0)};
    HPEN pen = CreatePenIndirect(&lp);
    LOGBRUSH lb{BS_SOLID, RGB(0, 0, 250), 0};
    HBRUSH brush = CreateBrushIndirect(&lb);
    // The previous objects are kept so that they can be selected again before the new pen and
    // brush are deleted. On a recording DC, putting them back adds records of its own.
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    MoveTo(dc, 2, 3);
    LineTo(dc, 30, 17);
    POINT tri[] = {{10, 10}, {30, 12}, {18, 30}};
    Polygon(dc, tri, 3);
    POINT pp[] = {{1, 1}, {20, 1}, {20, 20}, {1, 20}, {5, 5}, {15, 5}, {15, 15}};
    // Splits the seven points into a square of 4 and a triangle of 3. Both run in the same
    // direction, so under WINDING the inner triangle is filled and not left as a hole.
    int counts[] = {4, 3};
    PolyPolygon(dc, pp, counts, 2);
    POINT line[] = {{0, 39}, {39, 0}, {39, 39}};
    Polyline(dc, line, 3);
    Rectangle(dc, 4, 4, 25, 20);
    Ellipse(dc, 12, 8, 38, 36);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

// Compares a whole recording byte for byte. CreatePenIndirect takes no DC, so the pen's creation
// record can be written no earlier than the SelectObject that first brings the pen to this DC.
TEST(MetafileRecorder, WritesTheHeaderRecordsAndEndRecord) {
    HDC mf = CreateMetaFile(nullptr);
    ASSERT_TRUE(mf);
    EXPECT_TRUE(cwIsMetaFileDC(mf));
    SetMapMode(mf, MM_ANISOTROPIC);
    SetWindowExt(mf, 1584, 792);
    LOGPEN lp{PS_SOLID, {1, 0}, RGB(0x11, 0x22, 0x33)};
    HPEN pen = CreatePenIndirect(&lp);
    SelectObject(mf, pen);
    const char comment[] = "abc";  // odd length: one pad byte
    EXPECT_GT(Escape(mf, MFCOMMENT, 3, comment, nullptr), 0);
    POINT tri[] = {{1, 2}, {3, 4}, {-5, 6}};
    Polygon(mf, tri, 3);
    DeleteObject(pen);
    Bytes got = bitsOf(CloseMetaFile(mf));

    // Reserves 18 zero bytes for the header, which is filled in last because it holds the total
    // size.
    Bytes want(18, 0);
    putRecord(want, 0x0103, {MM_ANISOTROPIC});
    // Parameters are stored last to first: the call passed 1584, 792 and the record holds 792,
    // 1584.
    putRecord(want, 0x020C, {792, 1584});
    // The colour is the dword 0x00332211, stored as low word 0x2211 and then high word 0x0033.
    putRecord(want, 0x02FA, {PS_SOLID, 1, 0, 0x2211, 0x0033});
    putRecord(want, 0x012D, {0});
    // 7 words: 3 for size and function, 1 for the escape number, 1 for the byte count and 2 for
    // the padded text. The count stays 3, so the pad byte is not part of the comment.
    put32(want, 7);
    put16(want, 0x0626);
    put16(want, MFCOMMENT);
    put16(want, 3);
    want.insert(want.end(), {'a', 'b', 'c', 0});
    putRecord(want, 0x0324, {3, 1, 2, 3, 4, -5 & 0xFFFF, 6});
    putRecord(want, 0x01F0, {0});
    putRecord(want, 0x0000, {});
    Bytes header;
    put16(header, 1);
    put16(header, 9);
    put16(header, 0x0300);
    // The size is in words and includes the header: 9 + 4 + 5 + 8 + 4 + 7 + 10 + 4 + 3 = 54, from
    // 108 bytes.
    put32(header, (uint32_t)want.size() / 2);
    put16(header, 1);  // one object at most
    put32(header, 10);  // the polygon record is the largest: 3 + 1 + 6 words
    put16(header, 0);
    std::copy(header.begin(), header.end(), want.begin());
    EXPECT_EQ(got, want);
}

// One record as the callback saw it. The bytes are a copy, so they can be examined after the walk
// has ended.
struct WalkedRecord {
    int fn;
    Bytes bytes;
};

// Enumeration callback: data carries the address of the vector that walk owns. It returns 1 each
// time so that it never ends the walk itself.
int collect(HDC, HANDLETABLE *, METARECORD *rec, int, LPARAM data) {
    DWORD n = 0;
    const BYTE *b = cwMetaRecordBytes(rec, &n);
    reinterpret_cast<std::vector<WalkedRecord> *>(data)->push_back({rec->rdFunction, Bytes(b, b + n)});
    return 1;
}

// Collects the records without a DC, since collect draws nothing. Pass result to learn what
// EnumMetaFile answered. The end record is not in the list.
std::vector<WalkedRecord> walk(HMETAFILE mf, BOOL *result = nullptr) {
    std::vector<WalkedRecord> out;
    BOOL r = EnumMetaFile(nullptr, mf, collect, reinterpret_cast<LPARAM>(&out));
    if (result)
        *result = r;
    return out;
}

TEST(MetafileRecorder, EveryDrawingCallIsRecordedInOrder) {
    HDC mf = CreateMetaFile(nullptr);
    drawPicture(mf);
    HMETAFILE h = CloseMetaFile(mf);
    ASSERT_TRUE(h);
    std::vector<int> fns;
    for (auto &r : walk(h))
        fns.push_back(r.fn);
    // The program creates pen and brush together before selecting either, yet each creation record
    // sits directly before its own select. There are four creations but two deletes, because
    // drawPicture does not delete the stock objects.
    std::vector<int> want = {META_SETMAPMODE, META_SETWINDOWORG, META_SETWINDOWEXT,
                             META_SETVIEWPORTEXT, META_SETPOLYFILLMODE, META_SETBKMODE,
                             META_SETTEXTCOLOR, META_SETROP2, META_CREATEPENINDIRECT,
                             META_SELECTOBJECT, META_CREATEBRUSHINDIRECT, META_SELECTOBJECT,
                             META_MOVETO, META_LINETO, META_POLYGON, META_POLYPOLYGON,
                             META_POLYLINE, META_RECTANGLE, META_ELLIPSE,
                             // the stock pen and brush come back: recorded as objects too
                             META_CREATEPENINDIRECT, META_SELECTOBJECT,
                             META_CREATEBRUSHINDIRECT, META_SELECTOBJECT, META_DELETEOBJECT,
                             META_DELETEOBJECT};
    EXPECT_EQ(fns, want);
    DeleteMetaFile(h);
}

TEST(MetafileRecorder, PlaybackDrawsWhatTheCallsDraw) {
    GdiSurface direct(40, 40), played(40, 40);
    drawPicture(direct.dc);
    HDC mf = CreateMetaFile(nullptr);
    drawPicture(mf);
    HMETAFILE h = CloseMetaFile(mf);
    ASSERT_TRUE(PlayMetaFile(played.dc, h));
    EXPECT_EQ(played.pixels(), direct.pixels());
    // Guards against two blank surfaces comparing equal: at least one of the 1600 pixels must have
    // been drawn on.
    EXPECT_LT(direct.count(0xFFFFFF), 40 * 40);
    DeleteMetaFile(h);
}

// Makes the same calls on a memory DC and a file DC. Each comment record takes 25 words (3 + 2 +
// 20), so 3000 of them come to 150000 bytes.
TEST(MetafileRecorder, AFileHoldsTheSameRecordsAsMemory) {
    std::string dir = tempDir();
    std::string path = dir + "/pic.wmf";
    for (int comments : {1, 3000}) {  // 3000 comments pass the piece size: the header is rewritten
        HDC inMemory = CreateMetaFile(nullptr), onDisk = CreateMetaFile(path.c_str());
        ASSERT_TRUE(onDisk);
        std::string text(40, 'x');
        for (int i = 0; i < comments; i++) {
            Escape(inMemory, MFCOMMENT, (int)text.size(), text.data(), nullptr);
            Escape(onDisk, MFCOMMENT, (int)text.size(), text.data(), nullptr);
        }
        drawPicture(inMemory);
        drawPicture(onDisk);
        Bytes memoryBytes = bitsOf(CloseMetaFile(inMemory));
        HMETAFILE h = CloseMetaFile(onDisk);
        ASSERT_TRUE(h);
        Bytes fileBytes = readFile(path);
        EXPECT_EQ(fileBytes, bitsOf(h));
        ASSERT_EQ(fileBytes.size(), memoryBytes.size());
        EXPECT_EQ(get16(fileBytes, 0), 2);  // disk metafile
        // The type word is the one expected difference, 1 in memory and 2 on disk. Patching its
        // low byte lets everything else be compared exactly.
        memoryBytes[0] = 2;
        EXPECT_EQ(fileBytes, memoryBytes);
        // The size field at offset 6 counts words, hence the doubling.
        EXPECT_EQ(get32(fileBytes, 6) * 2, fileBytes.size());
    }
}

// Records 200 comments of 1000 bytes into a file; answers the metafile (or 0) and
// how many of the comments were refused.
HMETAFILE recordBigFile(const std::string &path, int *refused) {
    HDC mf = CreateMetaFile(path.c_str());
    std::string text(1000, 'y');
    *refused = 0;
    // Each comment makes a record of 1010 bytes, so the records come to about 202000 bytes and
    // writing starts long before the close. Escape answers 0 for a refused comment, and the
    // comparison adds 1 for it.
    for (int i = 0; i < 200; i++)
        *refused += Escape(mf, MFCOMMENT, (int)text.size(), text.data(), nullptr) == 0;
    return CloseMetaFile(mf);
}

// A reader nobody here wrote takes our file and finds the shapes in it.
TEST(MetafileRecorder, AnOutsideReaderDrawsTheRecording) {
    if (system("command -v wmf2svg >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "wmf2svg is not installed";
    std::string dir = tempDir();
    HDC mf = CreateMetaFile((dir + "/pic.wmf").c_str());
    drawPicture(mf);
    // Closing completes the file. Deleting the handle afterwards releases the metafile but leaves
    // the file for the converter to read.
    DeleteMetaFile(CloseMetaFile(mf));
    std::string cmd = "wmf2svg -o " + dir + "/pic.svg " + dir + "/pic.wmf 2>/dev/null";
    ASSERT_EQ(system(cmd.c_str()), 0);
    Bytes svg = readFile(dir + "/pic.svg");
    std::string text(svg.begin(), svg.end());
    EXPECT_NE(text.find("<polygon"), std::string::npos);
    EXPECT_NE(text.find("<ellipse"), std::string::npos);
    EXPECT_NE(text.find("<polyline"), std::string::npos);
}

// First records with no failure armed to learn how many write points there are, then repeats the
// recording once per point with that write failing. Whichever write fails, closing must give no
// metafile.
TEST(MetafileRecorder, AFailedWriteRefusesTheMetafile) {
    std::string path = tempDir() + "/pic.wmf";
    int refused = 0;
    cwHookFailFileWrite(0);
    DeleteMetaFile(recordBigFile(path, &refused));
    int points = cwHookFileWritePoints();
    ASSERT_GT(points, 3);  // pieces while recording, the last piece, the header
    for (int nth = 1; nth <= points; nth++) {
        cwHookFailFileWrite(nth);
        HMETAFILE h = recordBigFile(path, &refused);
        cwHookFailFileWrite(0);
        EXPECT_FALSE(h) << nth;
        // The last two write points come at the close, after all comments were accepted, so
        // refusals can be expected only before them. With 6 points, that is for nth 1 to 4.
        if (nth < points - 1) {
            EXPECT_GT(refused, 0) << nth;  // later comments are refused at once
        }
        DeleteMetaFile(h);
    }
}

// A negative length, an escape other than MFCOMMENT, and a length without data are each refused.
// An empty comment with no data is accepted, and a DC that is not recording takes no comments at
// all.
TEST(MetafileRecorder, CommentsBeyondTheFormatAreRefused) {
    HDC mf = CreateMetaFile(nullptr);
    EXPECT_EQ(Escape(mf, MFCOMMENT, -1, "", nullptr), 0);
    EXPECT_EQ(Escape(mf, 99, 1, "x", nullptr), 0);
    EXPECT_EQ(Escape(mf, MFCOMMENT, 2, nullptr, nullptr), 0);
    // 65536 bytes is one more than the record's 16-bit byte count can express.
    std::vector<char> big(0x10000, 'z');
    EXPECT_EQ(Escape(mf, MFCOMMENT, (int)big.size(), big.data(), nullptr), 0);
    EXPECT_GT(Escape(mf, MFCOMMENT, 0, nullptr, nullptr), 0);
    DeleteMetaFile(CloseMetaFile(mf));
    GdiSurface s(4, 4);
    EXPECT_EQ(Escape(s.dc, MFCOMMENT, 1, "x", nullptr), 0);
}

TEST(MetafileRecorder, ADCDeletedWithoutClosingFreesTheRecording) {
    HDC mf = CreateMetaFile(nullptr);
    Rectangle(mf, 0, 0, 5, 5);
    EXPECT_TRUE(DeleteDC(mf));
    // The handle no longer names a recording after DeleteDC, so closing it must answer null.
    EXPECT_FALSE(CloseMetaFile(mf));
}

// ---- reading ----

Bytes header(uint32_t totalWords, int objects = 0, int type = 1, int version = 0x0300) {
    Bytes b;
    put16(b, type);
    put16(b, 9);
    put16(b, version);
    put32(b, totalWords);
    put16(b, objects);
    put32(b, 0);
    put16(b, 0);
    return b;
}

// Each inner list is a function number followed by its parameters, so it must not be empty. The
// size is 2 + v.size() because v already includes the function: {0x0213, 1, 2} gives 5 words. With
// end set to false the terminating record is left out.
Bytes withRecords(std::initializer_list<std::initializer_list<int>> recs, bool end = true) {
    Bytes body;
    for (auto &r : recs) {
        std::vector<int> v(r);
        put32(body, (uint32_t)(2 + v.size()));
        put16(body, v[0]);
        for (size_t i = 1; i < v.size(); i++)
            put16(body, v[i]);
    }
    if (end)
        putRecord(body, 0, {});
    // The total can be computed only once the body is complete. The Plain case has 18 + 8 + 10 + 6
    // = 42 bytes, so 21 words.
    Bytes b = header((uint32_t)(18 + body.size()) / 2);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// One input for the reader and what should come of it. Header faults keep the file from loading,
// while faults in a record let it load and end the walk before that record.
struct BadFile {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char *name;
    std::function<Bytes()> make;
    bool loads;
    size_t records;  // records handed to the callback
};

class ReaderBounds : public ::testing::TestWithParam<BadFile> {};

TEST_P(ReaderBounds, WalksOnlyWholeRecords) {
    Bytes b = GetParam().make();
    HMETAFILE h = cwMetaFileFromBytes(b.data(), (DWORD)b.size());
    EXPECT_EQ(h != nullptr, GetParam().loads);
    if (!h)
        return;
    auto recs = walk(h);
    EXPECT_EQ(recs.size(), GetParam().records);
    // 6 bytes are the 3 words of size and function that even a record without parameters has.
    for (auto &r : recs)
        EXPECT_GE(r.bytes.size(), 6u);
    DeleteMetaFile(h);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderBounds,
    ::testing::Values(
        BadFile{"Empty", [] { return Bytes(); }, false, 0},
        BadFile{"ShortHeader",
                [] {
                    // Dropping one byte leaves 17, just short of a whole header.
                    Bytes h = header(9);
                    h.pop_back();
                    return h;
                },
                false, 0},
        BadFile{"WrongType", [] { return header(9, 0, 3); }, false, 0},
        BadFile{"WrongVersion", [] { return header(9, 0, 1, 0x0200); }, false, 0},
        BadFile{"HeaderOnly", [] { return header(9); }, true, 0},
        BadFile{"Plain", [] { return withRecords({{0x0103, 8}, {0x0213, 1, 2}}); }, true, 2},
        BadFile{"NoEndRecord", [] { return withRecords({{0x0103, 8}, {0x0213, 1, 2}}, false); }, true, 2},
        BadFile{"RecordUnderThreeWords",
                [] {
                    Bytes b = withRecords({{0x0103, 8}, {0x0213, 1, 2}});
                    // The first record fills 8 bytes after the header, so offset 26 is the low
                    // byte of the second record's size, which was 5.
                    b[18 + 8] = 2;  // second record claims 2 words
                    return b;
                },
                true, 1},
        BadFile{"RecordPastTheEnd",
                [] {
                    Bytes b = withRecords({{0x0103, 8}, {0x0213, 1, 2}});
                    // The size becomes 65535 words, or 131070 bytes, far past the end of the data.
                    b[18 + 8] = 0xFF;
                    b[18 + 9] = 0xFF;
                    return b;
                },
                true, 1},
        BadFile{"HugeRecordSize",
                [] {
                    Bytes b = withRecords({{0x0103, 8}});
                    // Doubling 0xFFFFFFFF words to get bytes overflows 32 bits, so a bounds test
                    // done that way could be fooled. No record may be handed out.
                    b[18] = b[19] = b[20] = b[21] = 0xFF;
                    return b;
                },
                true, 0},
        BadFile{"TotalSizeBeyondTheData",
                [] {
                    Bytes b = withRecords({{0x0103, 8}});
                    // Offsets 6 to 9 hold the total size. Overstating it must not stretch the walk
                    // past the real data, and the whole record is still delivered.
                    b[6] = b[7] = b[8] = b[9] = 0xFF;
                    return b;
                },
                true, 1},
        BadFile{"TotalSizeCutsARecord",
                [] {
                    Bytes b = withRecords({{0x0103, 8}, {0x0213, 1, 2}});
                    // Gives 16 words, or 32 bytes, while the second record runs from byte 26 to
                    // byte 36. The data is all there, but the declared total wins.
                    b[6] = (uint8_t)((18 + 8 + 6) / 2);  // ends inside the second record
                    b[7] = b[8] = b[9] = 0;
                    return b;
                },
                true, 1},
        BadFile{"TruncatedInsideARecord",
                [] {
                    Bytes b = withRecords({{0x0103, 8}, {0x0324, 3, 0, 0, 5, 5, 9, 9}});
                    // Takes off the 6-byte end record and the last 4 bytes of the polygon. The
                    // header still states the old total.
                    b.resize(b.size() - 10);
                    return b;
                },
                true, 1},
        BadFile{"Placeable",
                [] {
                    Bytes p;
                    put32(p, CW_PLACEABLE_KEY);
                    // The key and 18 zero bytes make up the 22-byte placeable header. The ordinary
                    // metafile starts right behind it.
                    p.resize(22, 0);
                    Bytes m = withRecords({{0x0103, 8}});
                    p.insert(p.end(), m.begin(), m.end());
                    return p;
                },
                true, 1},
        BadFile{"PlaceableWithoutMetafile",
                [] {
                    Bytes p;
                    put32(p, CW_PLACEABLE_KEY);
                    // Leaves 8 bytes after the placeable header, too few for an 18-byte metafile
                    // header.
                    p.resize(30, 0);
                    return p;
                },
                false, 0}),
    [](const ::testing::TestParamInfo<BadFile> &i) { return std::string(i.param.name); });

// Playback must get through the whole list and report success. Among the short records, 0x0538
// announces two polygons but holds one point count, and 0x0521 announces 40 characters but holds
// two.
TEST(MetafileReader, DamagedObjectRecordsPlayWithoutHarm) {
    // objects announced 1, but three creations, a select and delete of slots that do
    // not exist, short parameter lists and a polygon count past its points
    Bytes b = withRecords({{0x02FA, 0, 1, 0, 0, 0},
                           {0x02FA, 0, 1, 0, 0, 0},
                           {0x02FC, 0, 0, 0, 0},
                           {0x012D, 7},
                           {0x01F0, 0xFFFF},
                           {0x012D},
                           {0x0324, 200, 1, 1},
                           {0x0538, 2, 3},
                           {0x0521, 40, 0x6161},
                           {0x02FB, 1}});
    // Offset 10 is the low byte of the header's object count, which withRecords leaves at 0.
    b[10] = 1;
    HMETAFILE h = cwMetaFileFromBytes(b.data(), (DWORD)b.size());
    ASSERT_TRUE(h);
    GdiSurface s(20, 20);
    EXPECT_TRUE(PlayMetaFile(s.dc, h));
    // All 20 * 20 pixels are still white, so none of the damaged shapes or the text was drawn.
    EXPECT_EQ(s.count(0xFFFFFF), 400);
    DeleteMetaFile(h);
}

TEST(MetafileReader, TheCallbackStopsTheWalk) {
    Bytes b = withRecords({{0x0103, 8}, {0x0103, 8}, {0x0103, 8}});
    HMETAFILE h = cwMetaFileFromBytes(b.data(), (DWORD)b.size());
    int seen = 0;
    EnumMetaFile(nullptr, h,
                 [](HDC, HANDLETABLE *, METARECORD *, int, LPARAM d) {
                     // Answers 1 for the first record and 0 for the second, so the third is never
                     // handed over.
                     return ++*reinterpret_cast<int *>(d) < 2 ? 1 : 0;
                 },
                 reinterpret_cast<LPARAM>(&seen));
    EXPECT_EQ(seen, 2);
    DeleteMetaFile(h);
}

TEST(MetafileReader, LoadsFilesAndSaysWhyNot) {
    std::string dir = tempDir();
    Bytes good = withRecords({{0x0103, 8}});
    writeFile(dir + "/good.wmf", good);
    writeFile(dir + "/empty.wmf", {});
    writeFile(dir + "/text.wmf", Bytes{'h', 'e', 'l', 'l', 'o'});
    // -1 serves as a start value that the load has to overwrite.
    int why = -1;
    HMETAFILE h = cwLoadMetaFile((dir + "/good.wmf").c_str(), &why);
    EXPECT_TRUE(h);
    EXPECT_EQ(why, CW_MF_OK);
    DWORD n = 0;
    const BYTE *data = cwMetaFileData(h, &n);
    EXPECT_EQ(Bytes(data, data + n), good);
    DeleteMetaFile(h);
    struct Case {
        std::string path;
        // A directory exists but cannot be read as a file, so it must be told apart from a missing
        // path.
        int why;
    } cases[] = {{dir + "/missing.wmf", CW_MF_NOT_FOUND},
                 {dir, CW_MF_UNREADABLE},
                 {dir + "/empty.wmf", CW_MF_NOT_METAFILE},
                 {dir + "/text.wmf", CW_MF_NOT_METAFILE}};
    for (auto &c : cases) {
        EXPECT_FALSE(cwLoadMetaFile(c.path.c_str(), &why)) << c.path;
        EXPECT_EQ(why, c.why) << c.path;
    }
    // a file larger than the reader takes is refused before it is read
    std::string huge = dir + "/huge.wmf";
    // The comma expression writes the file first, and truncate then extends it to one byte over
    // the limit. The added part is a hole, so the test does not have to write that much data.
    ASSERT_EQ(truncate((writeFile(huge, good), huge.c_str()), (off_t)CW_METAFILE_MAX + 1), 0);
    EXPECT_FALSE(cwLoadMetaFile(huge.c_str(), &why));
    EXPECT_EQ(why, CW_MF_TOO_LARGE);
    // Permission bits do not stop root from reading, so this case is checked only for other users.
    if (geteuid() != 0) {
        chmod((dir + "/good.wmf").c_str(), 0);
        EXPECT_FALSE(cwLoadMetaFile((dir + "/good.wmf").c_str(), &why));
        EXPECT_EQ(why, CW_MF_UNREADABLE);
    }
}

TEST(MetafileReader, ForeignMetafilesAreRecognised) {
    const char *src = getenv("CW_SOURCE_DIR");
    for (const char *name : {"foreign-placeable.wmf", "foreign-plain.wmf"}) {
        // the shared fixtures sit beside the source tree
        std::string path = std::string(src ? src : ".") + "/../shared/fixtures/" + name;
        // Falls back to a fixed folder when the fixture is not found relative to the source
        // directory.
        if (!cwFileExists(path.c_str()))
            path = std::string("/work/shared/fixtures/") + name;
        int why = -1;
        HMETAFILE h = cwLoadMetaFile(path.c_str(), &why);
        ASSERT_TRUE(h) << name << " " << why;
        EXPECT_EQ(cwMetaFileIsPlaceable(h), std::string(name) == "foreign-placeable.wmf");
        // collect never stops a walk, so FALSE here could come only from the enumeration itself.
        BOOL whole = FALSE;
        EXPECT_GT(walk(h, &whole).size(), 0u);
        EXPECT_TRUE(whole);
        GdiSurface s(100, 100);
        EXPECT_TRUE(PlayMetaFile(s.dc, h));
        DeleteMetaFile(h);
    }
}

TEST(MetafileReader, BitsMoveBetweenHandlesAndBlocks) {
    HDC mf = CreateMetaFile(nullptr);
    Rectangle(mf, 1, 2, 3, 4);
    HGLOBAL block = GetMetaFileBits(CloseMetaFile(mf));
    ASSERT_TRUE(block);
    // The block is handed over to the new metafile, so the test deletes h and does not free the
    // block.
    HMETAFILE h = SetMetaFileBits(block);
    ASSERT_TRUE(h);
    auto recs = walk(h);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].fn, META_RECTANGLE);
    DeleteMetaFile(h);
    // 4 zeroed bytes are shorter than a header, so they must not become a metafile.
    HGLOBAL junk = GlobalAlloc(GHND, 4);
    EXPECT_FALSE(SetMetaFileBits(junk));
}

// cwCreateFileBeside opens a temporary file in the target's folder and puts its name in tmp. The
// target keeps its old content until cwCommitFile, and cwAbandonFile removes the temporary file
// without touching the target.
TEST(SafeFile, CommitReplacesAndAbandonLeavesTheTarget) {
    std::string dir = tempDir();
    std::string target = dir + "/doc.cwl";
    writeFile(target, Bytes{'o', 'l', 'd'});
    // A mode unlike the usual defaults, so the later check shows that a commit carries over the
    // target's own permissions.
    chmod(target.c_str(), 0640);
    char tmp[4096];
    HFILE f = cwCreateFileBeside(target.c_str(), tmp, sizeof tmp);
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_EQ(std::string(tmp).rfind(dir + "/", 0), 0u);
    EXPECT_EQ(_lwrite(f, "new!", 4), 4u);
    cwAbandonFile(f, tmp);
    EXPECT_EQ(readFile(target), (Bytes{'o', 'l', 'd'}));
    EXPECT_FALSE(cwFileExists(tmp));

    f = cwCreateFileBeside(target.c_str(), tmp, sizeof tmp);
    _lwrite(f, "new!", 4);
    EXPECT_TRUE(cwCommitFile(f, tmp, target.c_str()));
    EXPECT_EQ(readFile(target), (Bytes{'n', 'e', 'w', '!'}));
    struct stat st;
    stat(target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // a linked document is written through its link
    std::string real = dir + "/real.cwl", link = dir + "/link.cwl";
    writeFile(real, Bytes{'r'});
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    f = cwCreateFileBeside(link.c_str(), tmp, sizeof tmp);
    _lwrite(f, "R", 1);
    EXPECT_TRUE(cwCommitFile(f, tmp, link.c_str()));
    struct stat lst;
    lstat(link.c_str(), &lst);
    EXPECT_TRUE(S_ISLNK(lst.st_mode));
    EXPECT_EQ(readFile(real), (Bytes{'R'}));

    // every write point of a commit can fail, and each leaves the target whole
    for (int nth = 1; nth <= 4; nth++) {
        f = cwCreateFileBeside(target.c_str(), tmp, sizeof tmp);
        // Armed after the temporary file exists, so creation succeeds and the failure falls on the
        // write or inside the commit. A failed write is abandoned here, while a failed commit must
        // remove the temporary file itself.
        cwHookFailFileWrite(nth);
        bool ok = _lwrite(f, "xyz", 3) == 3;
        if (!ok) {
            cwAbandonFile(f, tmp);
        } else {
            ok = cwCommitFile(f, tmp, target.c_str());
        }
        cwHookFailFileWrite(0);
        EXPECT_FALSE(ok) << nth;
        EXPECT_EQ(readFile(target), (Bytes{'n', 'e', 'w', '!'})) << nth;
        EXPECT_FALSE(cwFileExists(tmp)) << nth;
    }
}

TEST(SafeFile, AReadOnlyFolderTakesNoFile) {
    std::string dir = tempDir();
    std::string target = dir + "/doc.cwl";
    writeFile(target, Bytes{'o', 'l', 'd'});
    chmod(target.c_str(), 0644);
    // Without write permission on the folder no file can be created in it. 0555 also lets other
    // users enter the folder, which mkdtemp makes private to its owner.
    chmod(dir.c_str(), 0555);
    // root writes anywhere: the attempt runs as an ordinary user
    int status = runAsOrdinaryUser([&] {
        char tmp[4096];
        // The outcome travels back as an exit status: 0 when creation was refused, 1 when it
        // wrongly succeeded.
        return cwCreateFileBeside(target.c_str(), tmp, sizeof tmp) == HFILE_ERROR ? 0 : 1;
    });
    chmod(dir.c_str(), 0755);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readFile(target), (Bytes{'o', 'l', 'd'}));
}

}  // namespace

/*
 * Writes the artwork as EPS, either as plain PostScript text or behind a binary header with a TIFF
 * preview after it. SaveSelectionAs_EPS leads: it copies path and title out of the locked MainED,
 * opens a cwSafeFile, then writes header text, drawing and trailer in that order. For the preview
 * it reserves 30 bytes at the front, appends directory and pixel rows, and fills in the header
 * last, when the lengths are known. A failed write in cwSafeFile makes the later ones fail too,
 * and only commit puts the file in the target's place.
 */
#include "io/savesel.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "core/mained.h"
#include "core/misc.h"
#include "model/docprint.h"
#include "model/document.h"
#include "platform/file.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "resources/postscript.h"
#include "type/charout.h"

namespace {

// Small pieces of PostScript are gathered up to 64 KB before they reach the disk.
const size_t kFlushAt = 1 << 16;

void put16(unsigned char *p, unsigned v) {
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
}
// Low byte first, as the DOS EPS header and the "II" form of TIFF need: 0x12345678 is stored as 78
// 56 34 12.
void put32(unsigned char *p, uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

// A PostScript text of the resources without its "@" marker line.
std::string postScriptText(const char *name) {
    long size = 0;
    const char *text = findPostScriptText(name, &size);
    if (!text)
        return std::string();
    // Works on a copy with one byte more than the text, since the text is terminated in place.
    std::vector<char> copy(text, text + size);
    copy.push_back(0);
    const char *cut = lockAndTerminateResource(copy.data(), size, (long)copy.size());
    return cut ? std::string(cut) : std::string();
}

// The document's path as it may stand between the parentheses of a comment.
std::string cleanTitle(const char *title) {
    std::string out;
    for (const char *p = title ? title : ""; *p; ++p) {
        // A line break would end the comment line and leave the rest of the title to be read as
        // PostScript.
        if (*p == '\r' || *p == '\n')
            continue;
        if (*p == '(' || *p == ')' || *p == '\\')
            out += '\\';
        out += *p;
    }
    return out;
}

const char *baseName(const char *path) {
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// The renderer of the preview: the written elements in black on white, one
// pixel a point, band by band.
int writeTiffImage(HWND draw, cwSafeFile *file, const RECT &area, int w, int h, int selectedOnly) {
    // w is a multiple of 16, so this division is exact and the rows match the 16-bit aligned rows
    // GetBitmapBits returns, with no padding to strip.
    const size_t rowBytes = (size_t)w / 8;
    // Bands of about 4 M pixels: few enough to image the document a few
    // times at most, small enough to fit anywhere.
    int bandRows = (int)((4u << 20) / (unsigned)w);
    if (bandRows < 1)
        bandRows = 1;
    if (bandRows > h)
        bandRows = h;
    HDC dc = CreateCompatibleDC(0);
    HBITMAP band = dc ? CreateBitmap(w, bandRows, 1, 1, nullptr) : nullptr;
    if (!band) {
        if (dc)
            DeleteDC(dc);
        return 0;
    }
    HGDIOBJ old = SelectObject(dc, band);
    std::vector<unsigned char> bits(rowBytes * (size_t)bandRows);
    int ok = 1;
    for (int top = 0; ok && top < h; top += bandRows) {
        // The same bitmap serves every band, so the last band's pixels are cleared first.
        PatBlt(dc, 0, 0, w, bandRows, WHITENESS);
        // Shifting the origin down by top brings the rows from top onwards into the bitmap.
        POINT offset = {area.left, area.top + top};
        imageDocument(draw, dc, offset, 0, 0, !selectedOnly);
        if (GetBitmapBits(band, (LONG)bits.size(), bits.data()) != (LONG)bits.size()) {
            ok = 0;
            break;
        }
        // The last band may be shorter: with w 1600 and h 6000 the bands write 2621, 2621 and 758
        // rows.
        int rows = h - top < bandRows ? h - top : bandRows;
        ok = file->write(bits.data(), rowBytes * (size_t)rows);
    }
    // A bitmap cannot be deleted while it is selected, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(band);
    DeleteDC(dc);
    return ok;
}

}  // namespace

// ---- cwSafeFile ----

cwSafeFile::~cwSafeFile() { abandon(); }

int cwSafeFile::create(const char *target) {
    abandon();
    if (!target || !*target)
        return 0;
    target_ = target;
    char temp[CW_PATH_MAX];
    fd_ = cwCreateFileBeside(target, temp, sizeof temp);
    // The failure value is turned into -1 so that the fd_ >= 0 tests elsewhere hold.
    if (fd_ == HFILE_ERROR) {
        fd_ = -1;
        return 0;
    }
    temp_ = temp;
    ok_ = 1;
    position_ = 0;
    pending_.clear();
    return 1;
}

int cwSafeFile::flush() {
    // The buffer is emptied even when the write fails; ok_ then stays 0 and blocks all further
    // writes.
    if (ok_ && !pending_.empty() &&
        _lwrite(fd_, pending_.data(), (UINT)pending_.size()) != (UINT)pending_.size())
        ok_ = 0;
    pending_.clear();
    return ok_;
}

int cwSafeFile::write(const void *data, size_t n) {
    if (!ok())
        return 0;
    pending_.append(static_cast<const char *>(data), n);
    // Counts bytes still in the buffer too, so position() is the length the file will have. A 1
    // from here may only mean buffered: a disk error can surface as late as commit.
    position_ += (long)n;
    if (pending_.size() >= kFlushAt)
        flush();
    return ok_;
}

int cwSafeFile::writeAt(long offset, const void *data, size_t n) {
    // Buffered bytes must reach the disk before the seek, or they would be written in the wrong
    // place. The seek back to the end lets later writes append again.
    if (!ok() || !flush())
        return 0;
    if (_llseek(fd_, offset, FILE_BEGIN) != offset ||
        _lwrite(fd_, data, (UINT)n) != (UINT)n || _llseek(fd_, 0, FILE_END) < 0)
        ok_ = 0;
    return ok_;
}

int cwSafeFile::commit() {
    if (fd_ < 0)
        return 0;
    flush();
    if (!ok_) {
        abandon();
        return 0;
    }
    // cwCommitFile ends the use of the descriptor whether it succeeds or not, so fd_ is cleared
    // either way. After that ok() answers 0, and callers must go by this return value.
    ok_ = cwCommitFile(fd_, temp_.c_str(), target_.c_str()) ? 1 : 0;
    fd_ = -1;
    temp_.clear();
    return ok_;
}

void cwSafeFile::abandon() {
    // With no file open this only resets the state, so create, commit and the destructor can all
    // call it.
    if (fd_ >= 0)
        cwAbandonFile(fd_, temp_.c_str());
    fd_ = -1;
    pending_.clear();
    temp_.clear();
    ok_ = 0;
}

int cwSafeFileWrite(void *file, const char *text, size_t length) {
    return static_cast<cwSafeFile *>(file)->write(text, length);
}

// ---- pieces ----

std::string epsHeaderText(const char *title, const char *date, int width, int height) {
    const std::string text = postScriptText("EPSFA.ps");
    std::string out;
    out.reserve(text.size() + 256);
    int strings = 0;
    bool box = false;
    // One pass over the template: the first "#s" takes the title, the second the date. Inserted
    // text is not scanned again, so a title containing "#s" stays as it is.
    for (size_t i = 0; i < text.size(); ++i) {
        if (strings < 2 && text.compare(i, 2, "#s") == 0) {
            out += strings++ == 0 ? cleanTitle(title) : cleanTitle(date);
            ++i;
        } else if (!box && text.compare(i, 11, "#d #d #d #d") == 0) {
            char numbers[64];
            snprintf(numbers, sizeof numbers, "%d %d %d %d", 0, 0, width, height);
            out += numbers;
            box = true;
            // Together with the loop's own step this skips the 11 characters of the placeholder.
            i += 10;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string epsTrailerText(void) { return postScriptText("EPSFB.ps"); }

// With 1000 bytes of PostScript the preview starts at offset 1030. The zero pair at 12 and 16 says
// there is no metafile section, and 0xFFFF that no checksum is given.
void dosEpsHeader(uint32_t psLength, uint32_t tiffLength, unsigned char out[30]) {
    const unsigned char magic[4] = {0xC5, 0xD0, 0xD3, 0xC6};
    memcpy(out, magic, 4);
    put32(out + 4, 30);
    put32(out + 8, psLength);
    put32(out + 12, 0);
    put32(out + 16, 0);
    put32(out + 20, 30 + psLength);
    put32(out + 24, tiffLength);
    put16(out + 28, 0xFFFF);
}

// The offsets follow from the layout: 8 bytes of header, 2 of count, 17 entries of 12 and 4 for
// the next directory make 218. The two 8-byte resolutions stand at 218 and 226, and the rows begin
// at 234. Adding an entry moves them all. Entries must stay in ascending tag order, and the whole
// picture is one strip of h rows.
void tiffPreviewDirectory(int w, int h, unsigned char out[234]) {
    memset(out, 0, 234);
    out[0] = 'I';
    out[1] = 'I';
    put16(out + 2, 42);
    put32(out + 4, 8);
    enum { SHORT = 3, LONG = 4, RATIONAL = 5 };
    const struct {
        unsigned tag, type;
        uint32_t value;
    } entries[17] = {
        {255, SHORT, 1},
        {256, SHORT, (uint32_t)w},
        {257, SHORT, (uint32_t)h},
        {258, SHORT, 1},
        {259, SHORT, 1},
        {262, SHORT, 1},
        {266, SHORT, 1},
        {273, LONG, 234},
        {274, SHORT, 1},
        {277, SHORT, 1},
        {278, LONG, (uint32_t)h},
        {279, LONG, (uint32_t)h * (uint32_t)w / 8},
        {280, SHORT, 0},
        {281, SHORT, 1},
        {282, RATIONAL, 218},
        {283, RATIONAL, 226},
        {284, SHORT, 1},
    };
    put16(out + 8, 17);
    unsigned char *e = out + 10;
    for (const auto &entry : entries) {
        put16(e, entry.tag);
        put16(e + 2, entry.type);
        put32(e + 4, 1);
        // A short value fills the first two bytes of its four-byte field; the memset has cleared
        // the rest.
        if (entry.type == SHORT)
            put16(e + 8, entry.value);
        else
            put32(e + 8, entry.value);
        e += 12;
    }
    put32(e, 0);  // no next directory
    put32(out + 218, 72);
    put32(out + 222, 1);
    put32(out + 226, 72);
    put32(out + 230, 1);
}

// ---- the export ----

int SaveSelectionAs_EPS(HWND mainWindow, int variant, int toClipboard) {
    std::string path, title;
    HWND draw = 0;
    {
        MainEDLock ed(mainWindow);
        if (!ed || !ed->hwndDraw)
            return 0;
        path = ed->workPath;
        title = (ed->docFlags & DOC_HAS_FILE) ? ed->docPath : "";
        draw = ed->hwndDraw;
    }
    const char *shown = baseName(path.c_str());
    cwSafeFile file;
    // From here on an early return needs no cleanup: the destructor removes the uncommitted file
    // and the target stays untouched.
    if (!file.create(path.c_str())) {
        popMessage(mainWindow, 272, shown, 0, MB_ICONEXCLAMATION);
        return 0;
    }
    // The area of what is written: only the selection goes to the clipboard.
    RECT area;
    getDocumentRect(draw, toClipboard ? DOC_RECT_SELECTED : DOC_RECT_ALL, &area);
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0) {
        popMessage(mainWindow, 896, shown, 0, MB_ICONEXCLAMATION);
        return 0;
    }
    // The preview is one bit a point, rows a multiple of 16 bits wide.
    const int w = (width + 15) & ~15, h = height;
    // A width of 100 points gives w = 112, which is 14 bytes a row.
    if (variant == EPS_WITH_PREVIEW && (size_t)w / 8 > 65535) {
        popMessage(mainWindow, 576, shown, 0, MB_ICONEXCLAMATION);
        return 0;
    }
    pleaseWait(mainWindow);
    if (variant == EPS_WITH_PREVIEW) {
        // Holds the place of the binary header, whose lengths are not known yet.
        unsigned char room[30] = {0};
        file.write(room, sizeof room);
    }
    time_t now = time(nullptr);
    char date[32] = "";
    char when[26];
    // The 24 characters leave out the line break at the end of ctime's text.
    if (ctime_r(&now, when))
        snprintf(date, sizeof date, "%.24s", when);
    std::string header = epsHeaderText(title.c_str(), date, width, height);
    file.write(header.data(), header.size());
    cwPSOut out = {cwSafeFileWrite, &file, 72, 72};
    int ok = file.ok() && printPSDocument(draw, &out, &area,
                                          variant == EPS_WITH_PREVIEW ? PS_MODE_EPS : PS_MODE_VECTRIX,
                                          toClipboard);
    std::string trailer = epsTrailerText();
    ok = ok && file.write(trailer.data(), trailer.size());
    if (ok && variant == EPS_WITH_PREVIEW) {
        const long psLength = file.position() - 30;
        unsigned char dir[234];
        tiffPreviewDirectory(w, h, dir);
        ok = file.write(dir, sizeof dir) && writeTiffImage(draw, &file, area, w, h, toClipboard);
        // The preview length is what remains after the 30 header bytes and the PostScript:
        // directory plus rows.
        unsigned char binary[30];
        dosEpsHeader((uint32_t)psLength, (uint32_t)(file.position() - 30 - psLength), binary);
        ok = ok && file.writeAt(0, binary, sizeof binary);
    }
    ok = ok && file.commit();
    if (!ok) {
        // Removes the partial file before the message is shown; after a failed commit there is
        // nothing left to remove.
        file.abandon();
        popMessage(mainWindow, 432, shown, 0, MB_ICONEXCLAMATION);
    }
    goAhead(mainWindow);
    return ok;
}

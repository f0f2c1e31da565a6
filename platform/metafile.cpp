// Metafile recording and reading.
//
// A recorder keeps the whole metafile in memory (the handle CloseMetaFile
// answers holds those bytes); one that records into a file also writes it out
// in pieces of kFlushBytes as it grows and rewrites the header at the end, when
// the total and largest-record sizes are known.
#include "platform/printer.h"
#include "platform/metafile.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/gdi_internal.h"
#include "platform/kernel.h"

// Turns drawing calls on a metafile DC into a stream of word-sized records, and turns such
// streams, taken from a recording, a global block or a file, back into drawing calls. The hooks
// reach the recorder through the DC's meta field and append to its buffer; once failed is set
// nothing more is appended. CloseMetaFile moves the buffer into a CWMetaFile, while adopt builds
// one from outside bytes after checking the header. Handles are pointers that are looked up in a
// set of live objects before use. Playback depends on object slots being filled in the same order
// as during recording.
struct CWMetaRecorder {
    std::vector<BYTE> bytes;  // header, then the records so far
    bool toFile = false;
    bool ownsFile = false;  // CreateMetaFile(path) opened it, CloseMetaFile closes it
    HFILE file = HFILE_ERROR;
    LONG fileStart = 0;     // where the header goes in the file
    size_t flushed = 0;     // bytes of `bytes` already in the file
    // Sticky: set by a write, seek or allocation error and not cleared again, so record() refuses
    // further work and CloseMetaFile answers null.
    bool failed = false;
    DWORD maxRecord = 0;    // words
    // The index here is the object number written into select and delete records, so an entry must
    // keep its place while the object lives.
    std::vector<CWGdiObject *> objectSlots;  // object table; null: free
    // High-water mark of the table, written to the header so that a player can size its own table.
    size_t maxObjects = 0;
};

// The finished bytes behind an HMETAFILE, which is a pointer to this struct. A placeable header
// stays in bytes and is skipped through start, so GetMetaFileBits can give it back while readers
// begin at the real header.
struct CWMetaFile {
    std::vector<BYTE> bytes;
    size_t start = 0;  // offset of the metafile header (22 behind a placeable header)
    bool placeable = false;
};

namespace {

const size_t kFlushBytes = 64 * 1024;

// Allocated once and not destroyed, so the set is still usable when DCs or objects are released
// during static destruction.
std::unordered_set<CWMetaRecorder *> &recorders() {
    static auto *live = new std::unordered_set<CWMetaRecorder *>;
    return *live;
}
std::unordered_set<CWMetaFile *> &metafiles() {
    static auto *live = new std::unordered_set<CWMetaFile *>;
    return *live;
}

// Looks the pointer up in the set without dereferencing it, so a handle that has already been
// deleted gives null instead of a read from freed memory.
CWMetaFile *metafileOf(HMETAFILE h) {
    return h && metafiles().count(h) ? h : nullptr;
}

CWMetaRecorder *recorderOf(HDC dc) {
    CWDC *d = cwDCOf(dc);
    return d ? d->meta : nullptr;
}

// Assembles the value byte by byte, low byte first, which works at any alignment and on any host
// byte order: the bytes 34 12 read as 0x1234.
inline WORD rd16(const BYTE *p) { return (WORD)(p[0] | (p[1] << 8)); }
inline DWORD rd32(const BYTE *p) { return (DWORD)rd16(p) | ((DWORD)rd16(p + 2) << 16); }
inline void wr16(BYTE *p, WORD v) {
    p[0] = (BYTE)(v & 0xFF);
    p[1] = (BYTE)(v >> 8);
}
inline void wr32(BYTE *p, DWORD v) {
    wr16(p, (WORD)(v & 0xFFFF));
    wr16(p + 2, (WORD)(v >> 16));
}
// Coordinates and counts are 16-bit in the file.
inline WORD word16(int v) {
    // Clamping keeps an out-of-range coordinate on its own side of the origin: 40000 becomes
    // 32767, where a plain cast would wrap it to -25536.
    if (v > 32767)
        v = 32767;
    if (v < -32768)
        v = -32768;
    return (WORD)(int16_t)v;
}

// Writes what has gathered since the last write. Without all it waits until at least kFlushBytes
// are pending. The buffer is kept afterwards, because the finished handle needs the whole
// metafile.
void flush(CWMetaRecorder *r, bool all) {
    if (!r->toFile || r->failed)
        return;
    size_t pending = r->bytes.size() - r->flushed;
    if (!pending || (!all && pending < kFlushBytes))
        return;
    // A short write counts as failure. flushed moves on only after a complete write, so it always
    // marks a position that the file has really reached.
    if (_lwrite(r->file, r->bytes.data() + r->flushed, (UINT)pending) != (UINT)pending) {
        r->failed = true;
        return;
    }
    r->flushed = r->bytes.size();
}

// Appends one record; false when the recorder has failed.
bool record(CWMetaRecorder *r, WORD fn, const WORD *params, size_t nParams,
            const BYTE *tail = nullptr, size_t tailBytes = 0, const WORD *after = nullptr,
            size_t nAfter = 0) {
    if (!r || r->failed)
        return false;
    // The record size is in words and includes its own three-word prefix (two for the size, one
    // for the function). An odd tail is rounded up: one parameter, 3 text bytes and two words
    // after give 3 + 1 + 2 + 2 = 8 words.
    size_t words = 3 + nParams + (tailBytes + 1) / 2 + nAfter;
    // Keeps words * 2, the size in bytes, within 31 bits.
    if (words > 0x7FFFFFFF / 2) {
        r->failed = true;
        return false;
    }
    try {
        size_t at = r->bytes.size();
        // The new space is zeroed, which supplies the pad byte behind an odd-length tail.
        r->bytes.resize(at + words * 2, 0);
        BYTE *p = r->bytes.data() + at;
        wr32(p, (DWORD)words);
        wr16(p + 4, fn);
        p += 6;
        for (size_t i = 0; i < nParams; i++, p += 2)
            wr16(p, params[i]);
        if (tailBytes) {
            memcpy(p, tail, tailBytes);
            p += (tailBytes + 1) & ~(size_t)1;
        }
        for (size_t i = 0; i < nAfter; i++, p += 2)
            wr16(p, after[i]);
    } catch (...) {
        r->failed = true;
        return false;
    }
    // Updated only once the record is complete, and before the flush, so the header's
    // largest-record field covers everything in the buffer.
    r->maxRecord = std::max(r->maxRecord, (DWORD)words);
    flush(r, false);
    return !r->failed;
}

bool record(CWMetaRecorder *r, WORD fn, std::initializer_list<WORD> params) {
    return record(r, fn, params.begin(), params.size());
}

// Must run after the META_EOF record has been added, since the total is taken from the buffer
// size. A recording with no drawing gives 9 header words + 3 for the end record = 12 words, with 3
// as the largest record.
void fillHeader(CWMetaRecorder *r, WORD type) {
    BYTE *h = r->bytes.data();
    wr16(h, type);
    wr16(h + 2, 9);
    wr16(h + 4, 0x0300);
    wr32(h + 6, (DWORD)(r->bytes.size() / 2));
    wr16(h + 10, (WORD)std::min<size_t>(r->maxObjects, 0xFFFF));
    wr32(h + 12, r->maxRecord);
    wr16(h + 16, 0);
}

// Converts an image DC into a metafile DC. Setting meta is what makes the hooks find the recorder,
// and the recorders set lets cwMetaForget reach it when an object goes away. On null the caller
// still owns r.
HDC newRecorderDC(CWMetaRecorder *r) {
    HDC dc = cwCreateImageDC(nullptr, 0);
    CWDC *d = cwDCOf(dc);
    if (!d)
        return nullptr;
    d->kind = CW_DC_METAFILE;
    d->meta = r;
    recorders().insert(r);
    return dc;
}

HDC startRecorder(HFILE file, bool toFile, bool owns) {
    auto *r = new (std::nothrow) CWMetaRecorder;
    if (!r)
        return nullptr;
    r->toFile = toFile;
    r->ownsFile = owns;
    r->file = file;
    if (toFile) {
        // The metafile may begin in the middle of a file that already has content, so the position
        // is remembered for rewriting the header. If it can't be found, the DC is still handed
        // out, but the recording is marked failed and CloseMetaFile will answer null.
        r->fileStart = _llseek(file, 0, FILE_CURRENT);
        if (r->fileStart < 0)
            r->failed = true;
    }
    // Reserves the header as zeros so that the first record lands right behind it; fillHeader
    // supplies the values at the end.
    r->bytes.assign(CW_METAHEADER_SIZE, 0);
    r->flushed = 0;
    HDC dc = newRecorderDC(r);
    // Deletes r directly instead of using dropRecorder, which would close an owned file;
    // CreateMetaFile closes the file itself when it gets null.
    if (!dc) {
        delete r;
        return nullptr;
    }
    return dc;
}

// Ends a recorder whether or not it was finished. Only an owned file is closed; one passed to
// cwCreateMetaFileOn stays open for its caller.
void dropRecorder(CWMetaRecorder *r) {
    recorders().erase(r);
    if (r->ownsFile && r->file >= 0)
        _lclose(r->file);
    delete r;
}

// Slot of an object in the recorder's table, recording its creation when it is new.
int slotFor(CWMetaRecorder *r, CWGdiObject *o) {
    // An object already in the table needs no second creation record, so selecting the same pen
    // twice writes one create and two selects.
    for (size_t i = 0; i < r->objectSlots.size(); i++)
        if (r->objectSlots[i] == o)
            return (int)i;
    size_t slot = 0;
    // The lowest free slot must be chosen, because the player's store() does the same and no slot
    // number is written in a creation record. With a pen in 0 and a brush in 1, deleting the pen
    // puts the next font in 0 on both sides.
    while (slot < r->objectSlots.size() && r->objectSlots[slot])
        slot++;
    bool ok = false;
    switch (o->kind) {
    case CW_OBJ_PEN: {
        const LOGPEN &lp = static_cast<CWPen *>(o)->lp;
        ok = record(r, META_CREATEPENINDIRECT,
                    {(WORD)lp.lopnStyle, word16(lp.lopnWidth.x), word16(lp.lopnWidth.y),
                     (WORD)(lp.lopnColor & 0xFFFF), (WORD)(lp.lopnColor >> 16)});
        break;
    }
    case CW_OBJ_BRUSH: {
        const LOGBRUSH &lb = static_cast<CWBrush *>(o)->lb;
        // A pattern brush has no indirect form; it is kept as a solid brush of its colour.
        WORD style = lb.lbStyle == BS_PATTERN ? (WORD)BS_SOLID : (WORD)lb.lbStyle;
        ok = record(r, META_CREATEBRUSHINDIRECT,
                    {style, (WORD)(lb.lbColor & 0xFFFF), (WORD)(lb.lbColor >> 16),
                     (WORD)lb.lbHatch});
        break;
    }
    case CW_OBJ_FONT: {
        const LOGFONT &lf = static_cast<CWFont *>(o)->lf;
        // 18 bytes of fixed fields followed by 32 for the face name. Only 31 name bytes are
        // copied, so the last byte stays zero and ends the name.
        BYTE data[50] = {};
        wr16(data, word16(lf.lfHeight));
        wr16(data + 2, word16(lf.lfWidth));
        wr16(data + 4, word16(lf.lfEscapement));
        wr16(data + 6, word16(lf.lfOrientation));
        wr16(data + 8, word16(lf.lfWeight));
        data[10] = lf.lfItalic;
        data[11] = lf.lfUnderline;
        data[12] = lf.lfStrikeOut;
        data[13] = lf.lfCharSet;
        data[14] = lf.lfOutPrecision;
        data[15] = lf.lfClipPrecision;
        data[16] = lf.lfQuality;
        data[17] = lf.lfPitchAndFamily;
        memcpy(data + 18, lf.lfFaceName, 31);
        ok = record(r, META_CREATEFONTINDIRECT, nullptr, 0, data, sizeof data);
        break;
    }
    // An object of another kind can't be recorded. The select is dropped, but the recorder is not
    // marked failed and goes on.
    default: return -1;
    }
    if (!ok)
        return -1;
    // The table is changed only after the creation record is in the buffer. If it can't grow, the
    // recording fails as a whole, since later slot numbers would no longer match the player's.
    try {
        if (slot == r->objectSlots.size())
            r->objectSlots.push_back(o);
        else
            r->objectSlots[slot] = o;
    } catch (...) {
        r->failed = true;
        return -1;
    }
    r->maxObjects = std::max(r->maxObjects, r->objectSlots.size());
    return (int)slot;
}

}  // namespace

// ---- hooks called by the drawing calls of the layer ----

bool cwMetaRecord(HDC dc, WORD fn, std::initializer_list<int> params) {
    CWMetaRecorder *r = recorderOf(dc);
    if (!r)
        return false;
    std::vector<WORD> w;
    w.reserve(params.size());
    for (int v : params)
        w.push_back(word16(v));
    return record(r, fn, w.data(), w.size());
}

// With counts, the record holds the number of polygons, each polygon's count, then all points.
// Without counts, polygons is the number of points itself: a triangle gives 1 + 6 = 7 parameters.
// Points are written x before y, unlike the reversed order of other coordinates.
bool cwMetaRecordPoints(HDC dc, WORD fn, const POINT *pts, const int *counts, int polygons) {
    CWMetaRecorder *r = recorderOf(dc);
    if (!r)
        return false;
    std::vector<WORD> w;
    size_t total = 0;
    try {
        if (counts) {
            w.push_back(word16(polygons));
            for (int k = 0; k < polygons; k++) {
                w.push_back(word16(counts[k]));
                total += (size_t)counts[k];
            }
        } else {
            total = (size_t)polygons;
            w.push_back(word16(polygons));
        }
        for (size_t i = 0; i < total; i++) {
            w.push_back(word16(pts[i].x));
            w.push_back(word16(pts[i].y));
        }
    } catch (...) {
        r->failed = true;
        return false;
    }
    return record(r, fn, w.data(), w.size());
}

bool cwMetaRecordText(HDC dc, int x, int y, const char *text, int count) {
    CWMetaRecorder *r = recorderOf(dc);
    if (!r)
        return false;
    WORD head = word16(count);
    // The position follows the padded text, y first, which is where the META_TEXTOUT case looks
    // for it.
    WORD after[2] = {word16(y), word16(x)};
    return record(r, META_TEXTOUT, &head, 1, (const BYTE *)text, (size_t)count, after, 2);
}

bool cwMetaSelect(HDC dc, CWGdiObject *o) {
    CWMetaRecorder *r = recorderOf(dc);
    if (!r)
        return false;
    int slot = slotFor(r, o);
    return slot >= 0 && record(r, META_SELECTOBJECT, {(WORD)slot});
}

// Must be called for an object that is going away while recorders are live. Otherwise a new object
// at the same address would be taken for the old one, and its creation record would be left out.
void cwMetaForget(CWGdiObject *o) {
    for (CWMetaRecorder *r : recorders()) {
        for (size_t i = 0; i < r->objectSlots.size(); i++) {
            if (r->objectSlots[i] == o) {
                record(r, META_DELETEOBJECT, {(WORD)i});
                // The slot is emptied but the table doesn't shrink, so the numbers of later
                // objects stay valid.
                r->objectSlots[i] = nullptr;
            }
        }
    }
}

// Handles a DC deleted without CloseMetaFile: the recording is discarded with no end record.
// CloseMetaFile clears meta first, so its own DeleteDC call doesn't drop the recorder a second
// time.
void cwMetaDCDeleted(CWDC *d) {
    if (d->meta) {
        dropRecorder(d->meta);
        d->meta = nullptr;
    }
}

// ---- recording ----

HDC CreateMetaFile(const char *path) {
    if (!path)
        return startRecorder(HFILE_ERROR, false, false);
    HFILE f = _lcreat(path, 0);
    if (f == HFILE_ERROR)
        return nullptr;
    HDC dc = startRecorder(f, true, true);
    if (!dc)
        _lclose(f);
    return dc;
}

HDC cwCreateMetaFileOn(HFILE file) {
    if (file < 0)
        return nullptr;
    return startRecorder(file, true, false);
}

int cwIsMetaFileDC(HDC dc) { return recorderOf(dc) != nullptr; }

// Printer escapes get the first chance to handle the call. For a recorder only MFCOMMENT is kept,
// as the escape number, the byte count and the data; the count must fit one word, hence the 0xFFFF
// limit.
int Escape(HDC dc, int escape, int count, const void *in, void *out) {
    int printerResult = 0;
    if (cwPrinterEscape(dc, escape, count, in, out, &printerResult))
        return printerResult;
    CWMetaRecorder *r = recorderOf(dc);
    if (!r || escape != MFCOMMENT || count < 0 || count > 0xFFFF || (count && !in))
        return 0;
    WORD head[2] = {(WORD)escape, (WORD)count};
    return record(r, META_ESCAPE, head, 2, (const BYTE *)in, (size_t)count) ? 1 : 0;
}

// Consumes the DC whether or not the recording succeeded; a DC that is not a recorder is left
// alone and gives null. On failure a file may already hold some of the records, and it is not
// removed.
HMETAFILE CloseMetaFile(HDC dc) {
    CWDC *d = cwDCOf(dc);
    CWMetaRecorder *r = d ? d->meta : nullptr;
    if (!r)
        return nullptr;
    bool ok = record(r, META_EOF, nullptr, 0);
    CWMetaFile *mf = nullptr;
    if (ok) {
        fillHeader(r, r->toFile ? 2 : 1);
        if (r->toFile) {
            // Taken before the last flush. If nothing was written earlier, that flush sends the
            // filled header along with the records and no seek back is needed.
            bool earlyPieces = r->flushed > 0;
            flush(r, true);
            // The header went out with zero sizes in the first piece.
            if (!r->failed && earlyPieces) {
                // The position is put back behind the metafile, so a caller that owns the file can
                // go on writing after it.
                LONG end = _llseek(r->file, 0, FILE_CURRENT);
                if (_llseek(r->file, r->fileStart, FILE_BEGIN) != r->fileStart ||
                    _lwrite(r->file, r->bytes.data(), CW_METAHEADER_SIZE) != CW_METAHEADER_SIZE ||
                    _llseek(r->file, end, FILE_BEGIN) != end)
                    r->failed = true;
            }
            if (r->ownsFile) {
                if (_lclose(r->file) != 0)
                    r->failed = true;
                // Marks the file as closed, so that dropRecorder doesn't close it again.
                r->file = HFILE_ERROR;
            }
        }
        ok = !r->failed;
    }
    if (ok) {
        mf = new (std::nothrow) CWMetaFile;
        if (mf) {
            // Hands over the buffer without copying it; the recorder is left with an empty one and
            // is deleted below.
            mf->bytes.swap(r->bytes);
            metafiles().insert(mf);
        }
    }
    d->meta = nullptr;
    dropRecorder(r);
    DeleteDC(dc);
    return mf;
}

// ---- handles ----

BOOL DeleteMetaFile(HMETAFILE h) {
    CWMetaFile *mf = metafileOf(h);
    if (!mf)
        return FALSE;
    metafiles().erase(mf);
    delete mf;
    return TRUE;
}

namespace {

// Where the metafile header starts in bytes (0, or 22 behind a placeable
// header), or -1 when the bytes are not a metafile.
long headerStart(const BYTE *b, size_t n, bool *placeable) {
    size_t at = 0;
    *placeable = false;
    if (n >= 4 && rd32(b) == CW_PLACEABLE_KEY) {
        at = CW_PLACEABLE_HEADER_SIZE;
        *placeable = true;
    }
    // The whole header must be present behind the optional placeable one. EnumMetaFile reads
    // header fields without a length check of its own and relies on this.
    if (n < at + CW_METAHEADER_SIZE)
        return -1;
    const BYTE *h = b + at;
    WORD type = rd16(h), headerWords = rd16(h + 2), version = rd16(h + 4);
    if ((type != 1 && type != 2) || headerWords != 9 || (version != 0x0100 && version != 0x0300))
        return -1;
    return (long)at;
}

// Takes over bytes from outside once the header is recognised. Only the header is checked here;
// records are bounded one by one when they are enumerated.
CWMetaFile *adopt(std::vector<BYTE> &&bytes) {
    bool placeable = false;
    long at = headerStart(bytes.data(), bytes.size(), &placeable);
    if (at < 0)
        return nullptr;
    auto *mf = new (std::nothrow) CWMetaFile;
    if (!mf)
        return nullptr;
    mf->bytes = std::move(bytes);
    mf->start = (size_t)at;
    mf->placeable = placeable;
    metafiles().insert(mf);
    return mf;
}

}  // namespace

// The handle is used up even when the block can't be allocated or locked, so it must not be used
// afterwards. The block includes a placeable header if there was one.
HGLOBAL GetMetaFileBits(HMETAFILE h) {
    CWMetaFile *mf = metafileOf(h);
    if (!mf)
        return 0;
    HGLOBAL block = GlobalAlloc(GHND, (DWORD)mf->bytes.size());
    if (block) {
        void *p = GlobalLock(block);
        if (p)
            memcpy(p, mf->bytes.data(), mf->bytes.size());
        GlobalUnlock(block);
        if (!p) {
            GlobalFree(block);
            block = 0;
        }
    }
    DeleteMetaFile(h);
    return block;
}

// Takes ownership of the block and frees it on success and failure alike; the metafile works on
// its own copy. GlobalSize may be larger than the data, and the header's total then keeps the
// spare bytes out of the walk.
HMETAFILE SetMetaFileBits(HGLOBAL block) {
    const void *p = block ? GlobalLock(block) : nullptr;
    HMETAFILE mf = p ? cwMetaFileFromBytes(p, GlobalSize(block)) : nullptr;
    if (block) {
        GlobalUnlock(block);
        GlobalFree(block);
    }
    return mf;
}

HMETAFILE cwMetaFileFromBytes(const void *bytes, DWORD size) {
    if (!bytes || size > CW_METAFILE_MAX)
        return nullptr;
    try {
        std::vector<BYTE> v((const BYTE *)bytes, (const BYTE *)bytes + size);
        return adopt(std::move(v));
    } catch (...) {
        return nullptr;
    }
}

// The pointer is borrowed and ends with the handle. Size counts from the metafile header, without
// a placeable one.
const BYTE *cwMetaFileData(HMETAFILE h, DWORD *size) {
    CWMetaFile *mf = metafileOf(h);
    if (!mf) {
        if (size)
            *size = 0;
        return nullptr;
    }
    if (size)
        *size = (DWORD)(mf->bytes.size() - mf->start);
    return mf->bytes.data() + mf->start;
}

int cwMetaFileIsPlaceable(HMETAFILE h) {
    CWMetaFile *mf = metafileOf(h);
    return mf && mf->placeable;
}

HMETAFILE cwLoadMetaFile(const char *path, int *why) {
    int dummy;
    int &w = why ? *why : dummy;
    int kind = cwPathKind(path);
    if (kind == 0) {
        w = CW_MF_NOT_FOUND;
        return nullptr;
    }
    if (kind != 1) {
        w = CW_MF_UNREADABLE;
        return nullptr;
    }
    long long size = 0;
    if (!cwFileInfo(path, &size, nullptr)) {
        w = CW_MF_UNREADABLE;
        return nullptr;
    }
    if (size > (long long)CW_METAFILE_MAX) {
        w = CW_MF_TOO_LARGE;
        return nullptr;
    }
    HFILE f = _lopen(path, OF_READ);
    if (f == HFILE_ERROR) {
        w = CW_MF_UNREADABLE;
        return nullptr;
    }
    std::vector<BYTE> bytes;
    bool readOk = true;
    try {
        // Read to the end rather than trusting the size: the file may have changed.
        BYTE piece[65536];
        for (;;) {
            UINT n = _lread(f, piece, sizeof piece);
            if (n == (UINT)HFILE_ERROR) {
                readOk = false;
                break;
            }
            if (n == 0)
                break;
            // Checked before the piece is added, so the buffer can't pass the limit even if the
            // file grew after its size was read.
            if (bytes.size() + n > CW_METAFILE_MAX) {
                _lclose(f);
                w = CW_MF_TOO_LARGE;
                return nullptr;
            }
            bytes.insert(bytes.end(), piece, piece + n);
        }
    } catch (...) {
        _lclose(f);
        w = CW_MF_NO_MEMORY;
        return nullptr;
    }
    _lclose(f);
    if (!readOk) {
        w = CW_MF_UNREADABLE;
        return nullptr;
    }
    CWMetaFile *mf = adopt(std::move(bytes));
    w = mf ? CW_MF_OK : CW_MF_NOT_METAFILE;
    return mf;
}

HMETAFILE GetMetaFile(const char *path) { return cwLoadMetaFile(path, nullptr); }

// ---- reading ----

const BYTE *cwMetaRecordBytes(const METARECORD *record, DWORD *size) {
    // rdSize counts words, so it is doubled to give bytes.
    if (size)
        *size = record ? record->rdSize * 2 : 0;
    return reinterpret_cast<const BYTE *>(record);
}

// Calls proc for each record until it returns 0, a record has an impossible size, or the data
// ends. TRUE is returned only when META_EOF is reached, and that record is not passed to proc.
BOOL EnumMetaFile(HDC dc, HMETAFILE h, MFENUMPROC proc, LPARAM data) {
    CWMetaFile *mf = metafileOf(h);
    if (!mf || !proc)
        return FALSE;
    const BYTE *b = mf->bytes.data() + mf->start;
    size_t n = mf->bytes.size() - mf->start;
    // The header's total bounds the walk when it lies inside the data.
    size_t declared = (size_t)rd32(b + 6) * 2;
    // A total that is too small or runs past the data is ignored, and the walk then uses all the
    // bytes there are.
    size_t end = declared >= CW_METAHEADER_SIZE && declared <= n ? declared : n;
    UINT objects = rd16(b + 10);
    std::vector<HGDIOBJ> table;
    std::vector<uint32_t> scratch;  // each record copied here: aligned for METARECORD
    try {
        // At least one entry, so that table.data() is a real address even when the header declares
        // no objects; proc is still told 0.
        table.assign(objects ? objects : 1, nullptr);
    } catch (...) {
        return FALSE;
    }
    BOOL result = FALSE;
    size_t at = CW_METAHEADER_SIZE;
    while (at + 6 <= end) {
        DWORD words = rd32(b + at);
        WORD fn = rd16(b + at + 4);
        // Three words is the smallest record. Refusing less also stops a size of zero from holding
        // the walk in one place for ever, and the upper limit keeps the copy below inside the
        // data.
        if (words < 3 || words > (end - at) / 2)
            break;
        if (fn == META_EOF) {
            result = TRUE;
            break;
        }
        size_t bytes = (size_t)words * 2;
        try {
            scratch.assign((bytes + 3) / 4 + 1, 0);
        } catch (...) {
            break;
        }
        memcpy(scratch.data(), b + at, bytes);
        auto *rec = reinterpret_cast<METARECORD *>(scratch.data());
        if (!proc(dc, reinterpret_cast<HANDLETABLE *>(table.data()), rec, (int)objects, data))
            break;
        at += bytes;
    }
    // Frees objects the metafile created but didn't delete. Slots cleared by META_DELETEOBJECT are
    // null and are passed over.
    for (HGDIOBJ o : table)
        if (o)
            DeleteObject(o);
    return result;
}

namespace {

int playProc(HDC dc, HANDLETABLE *table, METARECORD *rec, int objects, LPARAM) {
    PlayMetaFileRecord(dc, table, rec, (UINT)objects);
    return 1;
}

}  // namespace

BOOL PlayMetaFile(HDC dc, HMETAFILE mf) {
    if (!cwDCOf(dc) || !metafileOf(mf))
        return FALSE;
    // Modes, origins and selections set by the records are undone afterwards. Restoring to the
    // saved level also removes any SaveDC levels the metafile left open.
    int saved = SaveDC(dc);
    BOOL ok = EnumMetaFile(dc, mf, playProc, 0);
    RestoreDC(dc, saved);
    return ok;
}

// Plays one record, and ignores it if it has fewer parameters than its function needs. Arguments
// are mostly stored in reverse: Rectangle(10, 20, 110, 70) is kept as 70, 110, 20, 10, so left is
// P(3).
void PlayMetaFileRecord(HDC dc, HANDLETABLE *table, const METARECORD *rec, UINT objects) {
    if (!rec || rec->rdSize < 3)
        return;
    const BYTE *b = reinterpret_cast<const BYTE *>(rec);
    size_t nParams = rec->rdSize - 3;
    const BYTE *params = b + 6;
    // P reads a signed value for coordinates and counts, U the raw word for colours, styles and
    // slot numbers. Neither checks the length, so has() must come first.
    auto P = [&](size_t i) -> int { return (int16_t)rd16(params + 2 * i); };
    auto U = [&](size_t i) -> WORD { return rd16(params + 2 * i); };
    auto has = [&](size_t k) { return nParams >= k; };
    auto color = [&](size_t i) -> COLORREF { return (COLORREF)U(i) | ((COLORREF)U(i + 1) << 16); };
    HGDIOBJ *objectSlots = table ? table->objectHandle : nullptr;
    // Puts a new object in the first empty slot, matching slotFor, and so gives it the number that
    // later select records use.
    auto store = [&](HGDIOBJ o) {
        if (!o)
            return;
        for (UINT i = 0; objectSlots && i < objects; i++) {
            if (!objectSlots[i]) {
                objectSlots[i] = o;
                return;
            }
        }
        DeleteObject(o);  // no room in the table: the file lied about its object count
    };
    switch (rec->rdFunction) {
    case META_SAVEDC: SaveDC(dc); break;
    case META_RESTOREDC: if (has(1)) RestoreDC(dc, P(0)); break;
    case META_SETBKMODE: if (has(1)) SetBkMode(dc, P(0)); break;
    case META_SETMAPMODE: if (has(1)) SetMapMode(dc, P(0)); break;
    case META_SETROP2: if (has(1)) SetROP2(dc, P(0)); break;
    case META_SETPOLYFILLMODE: if (has(1)) SetPolyFillMode(dc, P(0)); break;
    case META_SETSTRETCHBLTMODE: if (has(1)) SetStretchBltMode(dc, P(0)); break;
    case META_SETTEXTALIGN: if (has(1)) SetTextAlign(dc, U(0)); break;
    case META_SETBKCOLOR: if (has(2)) SetBkColor(dc, color(0)); break;
    case META_SETTEXTCOLOR: if (has(2)) SetTextColor(dc, color(0)); break;
    case META_SETWINDOWORG: if (has(2)) SetWindowOrg(dc, P(1), P(0)); break;
    case META_SETWINDOWEXT: if (has(2)) SetWindowExt(dc, P(1), P(0)); break;
    case META_SETVIEWPORTORG: if (has(2)) SetViewportOrg(dc, P(1), P(0)); break;
    case META_SETVIEWPORTEXT: if (has(2)) SetViewportExt(dc, P(1), P(0)); break;
    case META_MOVETO: if (has(2)) MoveTo(dc, P(1), P(0)); break;
    case META_LINETO: if (has(2)) LineTo(dc, P(1), P(0)); break;
    case META_RECTANGLE: if (has(4)) Rectangle(dc, P(3), P(2), P(1), P(0)); break;
    case META_ELLIPSE: if (has(4)) Ellipse(dc, P(3), P(2), P(1), P(0)); break;
    case META_INTERSECTCLIPRECT: if (has(4)) IntersectClipRect(dc, P(3), P(2), P(1), P(0)); break;
    case META_EXCLUDECLIPRECT: if (has(4)) ExcludeClipRect(dc, P(3), P(2), P(1), P(0)); break;
    case META_SETPIXEL: if (has(4)) SetPixel(dc, P(3), P(2), color(0)); break;
    case META_POLYGON:
    case META_POLYLINE: {
        if (!has(1))
            break;
        int count = P(0);
        // The count word plus two words a point must be present: 3 points need 7 parameters.
        if (count < 0 || !has(1 + 2 * (size_t)count))
            break;
        std::vector<POINT> pts((size_t)count);
        for (int i = 0; i < count; i++)
            pts[(size_t)i] = POINT{P(1 + 2 * (size_t)i), P(2 + 2 * (size_t)i)};
        if (rec->rdFunction == META_POLYGON)
            Polygon(dc, pts.data(), count);
        else
            Polyline(dc, pts.data(), count);
        break;
    }
    case META_POLYPOLYGON: {
        if (!has(1))
            break;
        int polys = P(0);
        if (polys <= 0 || !has(1 + (size_t)polys))
            break;
        std::vector<int> counts((size_t)polys);
        size_t total = 0;
        bool bad = false;
        for (int k = 0; k < polys; k++) {
            counts[(size_t)k] = P(1 + (size_t)k);
            if (counts[(size_t)k] < 0)
                bad = true;
            total += (size_t)std::max(counts[(size_t)k], 0);
        }
        size_t first = 1 + (size_t)polys;
        // Points begin after the polygon count and the list of counts. Two polygons of 3 and 4
        // points give first = 3 and total = 7, so 3 + 14 = 17 parameters are needed.
        if (bad || !has(first + 2 * total))
            break;
        std::vector<POINT> pts(total);
        for (size_t i = 0; i < total; i++)
            pts[i] = POINT{P(first + 2 * i), P(first + 2 * i + 1)};
        PolyPolygon(dc, pts.data(), counts.data(), polys);
        break;
    }
    case META_TEXTOUT: {
        if (!has(1))
            break;
        int count = P(0);
        // Text is padded to whole words: 3 bytes take 2 words, which puts y at P(3) and x at P(4).
        size_t textWords = ((size_t)std::max(count, 0) + 1) / 2;
        if (count < 0 || !has(1 + textWords + 2))
            break;
        std::string text((const char *)(params + 2), (size_t)count);
        TextOut(dc, P(2 + textWords), P(1 + textWords), text.data(), count);
        break;
    }
    case META_CREATEPENINDIRECT: {
        if (!has(5))
            break;
        LOGPEN lp{U(0), POINT{P(1), P(2)}, color(3)};
        store(CreatePenIndirect(&lp));
        break;
    }
    case META_CREATEBRUSHINDIRECT: {
        if (!has(4))
            break;
        LOGBRUSH lb{U(0), color(1), P(3)};
        store(CreateBrushIndirect(&lb));
        break;
    }
    case META_CREATEFONTINDIRECT: {
        // Nine words are the 18 bytes of fixed fields; the face name behind them may be short or
        // absent.
        if (!has(9))
            break;
        LOGFONT lf{};
        lf.lfHeight = P(0);
        lf.lfWidth = P(1);
        lf.lfEscapement = P(2);
        lf.lfOrientation = P(3);
        lf.lfWeight = P(4);
        const BYTE *q = params + 10;
        lf.lfItalic = q[0];
        lf.lfUnderline = q[1];
        lf.lfStrikeOut = q[2];
        lf.lfCharSet = q[3];
        lf.lfOutPrecision = q[4];
        lf.lfClipPrecision = q[5];
        lf.lfQuality = q[6];
        lf.lfPitchAndFamily = q[7];
        // Copies what the record holds, up to one less than the field size. For a record written
        // by slotFor that is 50 - 18 = 32 bytes, cut to LF_FACESIZE - 1; the zeroed structure ends
        // a shorter name.
        size_t faceBytes = std::min<size_t>(nParams * 2 - 18, LF_FACESIZE - 1);
        memcpy(lf.lfFaceName, params + 18, faceBytes);
        lf.lfFaceName[LF_FACESIZE - 1] = 0;
        store(CreateFontIndirect(&lf));
        break;
    }
    case META_SELECTOBJECT:
        if (has(1) && objectSlots && U(0) < objects && objectSlots[U(0)])
            SelectObject(dc, objectSlots[U(0)]);
        break;
    case META_DELETEOBJECT:
        if (has(1) && objectSlots && U(0) < objects && objectSlots[U(0)]) {
            DeleteObject(objectSlots[U(0)]);
            // Frees the slot for the next creation record, and keeps EnumMetaFile from deleting
            // the object again at the end.
            objectSlots[U(0)] = nullptr;
        }
        break;
    default: break;  // comments and everything else draw nothing here
    }
}

// The native records: writing them as metafile comments, and reading them back
// with every count and length checked against the file before it is used.
#include "io/nativefmt.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/mained.h"
#include "core/memory.h"
#include "core/misc.h"
#include "model/document.h"
#include "model/element.h"
#include "model/node.h"
#include "platform/file.h"
#include "platform/user.h"
#include "shell/menus.h"
#include "type/charrec.h"
#include "type/glvbind.h"

// The array holds 20 bytes with its terminator, but just the 19 text bytes are recorded, and
// enumplayback accepts no other length.
const char cwSignatureText[CW_SIGNATURE_BYTES + 1] = "Korvo Systems, Inc.";

namespace {

const int kCanvas = 1584;  // points, both ways

// Bounds the reader holds a document to, so that everything the program later
// derives from a path (its top and descender paths, lengths, the differences of
// their points) stays well inside what a Fixed holds: node points within one
// canvas beyond each edge, control vectors, a descent no deeper than the ascent
// and a path whose control polygon is shorter than kMaxPathLength. Text
// attributes keep the ranges the program itself keeps.
const Fixed kMinPoint = -(kCanvas << 16), kMaxPoint = (2 * kCanvas) << 16;
const Fixed kMaxVector = 4096 << 16;
const double kMaxPathLength = 16000.0;  // points
const double kMaxTextRun = 30000.0;     // points
const Fixed kMaxKern = 3600 << 16;
const int kMaxDepth = 2000;  // ascent and descent, whole points
const int kMaxNodes = 16384;

// Low byte first, whatever the byte order of the machine. Bits above the sixteenth are dropped: -2
// is stored as FE FF and get16 gives -2 back.
inline void put16(BYTE *p, int v) {
    p[0] = (BYTE)(v & 0xFF);
    p[1] = (BYTE)((v >> 8) & 0xFF);
}
// Low word first, so 1.5 as a Fixed (0x00018000) is stored as 00 80 01 00.
inline void put32(BYTE *p, int32_t v) {
    put16(p, (int)((uint32_t)v & 0xFFFF));
    put16(p + 2, (int)((uint32_t)v >> 16));
}
// Sign-extends, for fields that may be negative; getU16 serves flags, record types and byte
// counts, which must not turn negative.
inline int get16(const BYTE *p) { return (int16_t)(uint16_t)(p[0] | (p[1] << 8)); }
inline WORD getU16(const BYTE *p) { return (WORD)(p[0] | (p[1] << 8)); }
inline int32_t get32(const BYTE *p) {
    return (int32_t)((uint32_t)getU16(p) | ((uint32_t)getU16(p + 2) << 16));
}

// Reduces Escape's result to 1 or 0, so zero and negative error codes both count as a refusal.
int comment(HDC dc, const BYTE *data, int n) { return Escape(dc, MFCOMMENT, n, data, nullptr) > 0; }

}  // namespace

// ---- writing ----

namespace cwrecord {

// This is the one comment written here without a leading type word, so the reader has to recognise
// it by position and content.
int cwSignature(HDC dc) { return comment(dc, (const BYTE *)cwSignatureText, CW_SIGNATURE_BYTES); }

int cwsetwindowext(HDC dc, int width, int height) {
    BYTE r[CW_WINDOWEXT_BYTES];
    put16(r, CW_REC_WINDOWEXT);
    put16(r + 2, width);
    put16(r + 4, height);
    return comment(dc, r, sizeof r);
}

// Everything after the first three words stays zero. The reader checks this record's length and
// position but uses none of its values.
int cwDoc(HDC dc) {
    BYTE r[CW_DOC_BYTES] = {};
    put16(r, CW_REC_DOC);
    put16(r + 2, 512);
    put16(r + 4, 256);
    return comment(dc, r, sizeof r);
}

// The offsets must stay in step with startElement. The two counts are promises: currentComplete
// refuses the stream unless exactly 2 * nodeCount nodes and charCount characters follow.
int cwElement(HDC dc, const ::cwElement *e) {
    BYTE r[CW_ELEMENT_BYTES];
    put16(r, CW_REC_ELEMENT);
    put16(r + 2, e->pathKind);
    put16(r + 4, e->ascent);
    put16(r + 6, e->descent);
    put16(r + 8, e->justification);
    put16(r + 10, e->reservedWord);
    put16(r + 12, e->elementFlags);
    put16(r + 14, e->nodeCount);
    put16(r + 16, e->charCount);
    for (int i = 0; i < 3; i++)
        put32(r + 18 + 4 * i, e->reservedLong[i]);
    return comment(dc, r, sizeof r);
}

// Just the point is moved by the origin; the vectors are relative to it and go out unchanged. With
// left 100, x = 150.5 is stored as 50.5. The subtraction is done unsigned, so an extreme value
// wraps instead of overflowing a signed integer.
int cwNode(HDC dc, const ::cwNode *n, int left, int top) {
    BYTE r[CW_NODE_BYTES];
    put16(r, CW_REC_NODE);
    put32(r + 2, (int32_t)((uint32_t)n->pt.x - ((uint32_t)left << 16)));
    put32(r + 6, (int32_t)((uint32_t)n->pt.y - ((uint32_t)top << 16)));
    put32(r + 10, n->outVec.x);
    put32(r + 14, n->outVec.y);
    put32(r + 18, n->inVec.x);
    put32(r + 22, n->inVec.y);
    return comment(dc, r, sizeof r);
}

// The one-byte code at offset 2 puts weight at the odd offset 3. The fields are therefore placed
// byte by byte, and storeChar reads the same offsets.
int cwChar(HDC dc, const ::cwChar *c) {
    BYTE r[CW_CHAR_BYTES] = {};
    put16(r, CW_REC_CHAR);
    r[2] = c->code;
    put16(r + 3, c->weight);
    r[5] = c->italic;
    put16(r + 6, c->styleBits);
    put16(r + 8, c->styleExtra);
    // the bytes after the terminator stay zero
    size_t len = strnlen(c->faceName, sizeof c->faceName - 1);
    // strnlen stopped one short of the size of faceName, so an unterminated name is cut rather
    // than read past its end.
    memcpy(r + 10, c->faceName, len);
    put16(r + 42, c->size);
    for (int i = 0; i < 4; i++)
        put16(r + 44 + 2 * i, c->color[i]);
    put32(r + 52, c->kern);
    return comment(dc, r, sizeof r);
}

// Two bytes of type and six of text with its terminator make up the 8 bytes. The reader goes by
// the type alone.
int cwEnd(HDC dc) {
    BYTE r[CW_END_BYTES] = {};
    put16(r, CW_REC_END);
    memcpy(r + 2, "-end-", 6);
    return comment(dc, r, sizeof r);
}

}  // namespace cwrecord

int saveElement(HWND hwnd, const cwElement *e, HDC dc, POINT origin, POINT, int selectedOnly) {
    if (selectedOnly && !e->selected)
        return 1;
    if (!cwrecord::cwElement(dc, e))
        return 0;
    // The order matters: storeNode puts the first nodeCount records in the baseline array and the
    // rest in the top array. The descender nodes are not written; the reader just allocates room
    // for them.
    for (HGLOBAL nodes : {e->hBaseNodes, e->hTopNodes}) {
        BlockLock<cwNode> n(nodes);
        if (!n && e->nodeCount > 0)
            return 0;
        for (int i = 0; i < e->nodeCount; i++)
            if (!cwrecord::cwNode(dc, &n[i], origin.x, origin.y))
                return 0;
    }
    if (e->hChars && e->charCount > 0) {
        BlockLock<cwChar> c(e->hChars);
        if (!c)
            return 0;
        for (int i = 0; i < e->charCount; i++)
            if (!cwrecord::cwChar(dc, &c[i]))
                return 0;
    }
    return 1;
}

// The document record has to precede the elements, since enumplayback refuses one that arrives
// after an element.
int saveDocument(HWND hwnd, HDC dc, POINT origin, POINT unused, int selectedOnly) {
    if (!cwrecord::cwDoc(dc))
        return 0;
    ElementsLock lock(hwnd);
    if (!lock)
        return 0;
    for (int i = 0; i < lock.count(); i++)
        if (!saveElement(hwnd, lock.at(i), dc, origin, unused, selectedOnly))
            return 0;
    return 1;
}

// The && chain fixes the order of the stream and stops at the first refusal. The signature must be
// the very first record, or enumplayback gives up at once.
int writeNativeRecords(HWND drawWindow, HDC dc, const RECT *area, int selectedOnly) {
    POINT origin{area->left, area->top};
    return cwrecord::cwSignature(dc) &&
           cwrecord::cwsetwindowext(dc, area->right - area->left, area->bottom - area->top) &&
           saveDocument(drawWindow, dc, origin, origin, selectedOnly);
}

int saveNativeDocument(HWND mainWindow, const char *path) {
    HWND draw = 0;
    {
        // The lock is needed just to fetch the drawing window; its scope ends before any file work
        // or message.
        MainEDLock ed(mainWindow);
        if (!ed)
            return 0;
        draw = ed->hwndDraw;
    }
    char tmp[CW_PATH_MAX + 64];
    // A failure here returns before pleaseWait, so no goAhead is owed.
    HFILE f = cwCreateFileBeside(path, tmp, sizeof tmp);
    if (f == HFILE_ERROR) {
        popMessage(mainWindow, 272, path, 0, MB_ICONEXCLAMATION);
        return 0;
    }
    pleaseWait(mainWindow);
    HDC mf = cwCreateMetaFileOn(f);
    RECT canvas{0, 0, kCanvas, kCanvas};
    // The end record is written only after everything else succeeded. A stream cut short therefore
    // lacks it, and readNative rejects such a stream.
    bool ok = mf && writeNativeRecords(draw, mf, &canvas, 0) && cwrecord::cwEnd(mf);
    // The recording is closed even after a failed write, and a null handle from closing counts as
    // a failure too. This comes before the file is committed or abandoned.
    HMETAFILE h = mf ? CloseMetaFile(mf) : nullptr;
    ok = ok && h;
    DeleteMetaFile(h);
    if (ok)
        ok = cwCommitFile(f, tmp, path);
    else
        cwAbandonFile(f, tmp);
    goAhead(mainWindow);
    if (!ok)
        popMessage(mainWindow, 432, path, 0, MB_ICONEXCLAMATION);
    return ok ? 1 : 0;
}

// ---- reading ----

namespace {

// Carried through one enumeration by readNative and its callback. Whoever declares it must call
// freeElements afterwards, on success as well as on failure.
struct ReadState {
    int signedFlag = 0;  // first: enumplayback's flag
    bool failed = false;
    bool ended = false;
    bool checkFaces = true;
    bool faceMissing = false;
    HGLOBAL hElements = 0;  // cwElement records being built
    int count = 0, capacity = 0;
    // Progress within the last element. nodeIndex runs through both paths, from 0 to 2 *
    // nodeCount.
    int nodeIndex = 0, charIndex = 0;
    size_t walked = 0, total = 0;  // bytes of records seen, of the whole metafile
};

// Also copes with a half-built last element, and resets the state so that a second call does
// nothing.
void freeElements(ReadState &s) {
    if (!s.hElements)
        return;
    {
        // The inner scope releases this lock before the block itself is freed.
        BlockLock<cwElement> e(s.hElements);
        for (int i = 0; e && i < s.count; i++) {
            floatfree(e[i].hBaseNodes);
            floatfree(e[i].hTopNodes);
            floatfree(e[i].hDescNodes);
            floatfree(e[i].hChars);
        }
    }
    floatfree(s.hElements);
    s.hElements = 0;
    s.count = s.capacity = 0;
}

// In points. The coordinates become doubles before subtracting, so the difference cannot overflow
// a Fixed.
double distance(FPOINT a, FPOINT b) {
    double dx = (a.x - (double)b.x) / 65536.0, dy = (a.y - (double)b.y) / 65536.0;
    return std::sqrt(dx * dx + dy * dy);
}

// The length of a path's control polygon, which no Bezier path through those
// points exceeds.
double controlPolygonLength(HGLOBAL hNodes, int n, bool closed) {
    // When the nodes cannot be locked the answer is far above kMaxPathLength, so the caller
    // refuses the path.
    BlockLock<cwNode> nodes(hNodes);
    if (!nodes)
        return 1e30;
    double total = 0;
    // A closed path starts at 0 to include the segment from the last node back to the first. With
    // four nodes that gives 3-0, 0-1, 1-2 and 2-3; an open path has just the last three.
    for (int i = closed ? 0 : 1; i < n; i++) {
        const cwNode &from = nodes[i == 0 ? n - 1 : i - 1], &to = nodes[i];
        FPOINT c1{from.pt.x + from.outVec.x, from.pt.y + from.outVec.y};
        FPOINT c2{to.pt.x + to.inVec.x, to.pt.y + to.inVec.y};
        total += distance(from.pt, c1) + distance(c1, c2) + distance(c2, to.pt);
    }
    return total;
}

// The element being read has all the records it announced, and paths the
// program can measure.
bool currentComplete(ReadState &s) {
    // Runs before each new element and once more after the enumeration, so the last element is
    // checked as well. Before the first element there is nothing to miss.
    if (s.count == 0)
        return true;
    BlockLock<cwElement> e(s.hElements);
    if (!e)
        return false;
    const cwElement &el = e[s.count - 1];
    if (s.nodeIndex != 2 * el.nodeCount || s.charIndex != el.charCount)
        return false;
    // The text's running length along the path stays inside a Fixed whatever
    // the faces: no advance is taken as wider than two ems.
    if (el.hChars) {
        BlockLock<cwChar> c(el.hChars);
        if (!c)
            return false;
        // Positive and negative kerns are summed apart so that they cannot cancel and hide a long
        // excursion. Without kerns, 100 characters of size 100 give 20000 and pass; 200 of them
        // give 40000 and are refused.
        double ahead = 0, back = 0;
        for (int i = 0; i < el.charCount; i++) {
            ahead += 2.0 * c[i].size + std::max(c[i].kern, 0) / 65536.0;
            back += std::min(c[i].kern, 0) / 65536.0;
        }
        if (ahead > kMaxTextRun || back < -kMaxTextRun)
            return false;
    }
    bool closed = isClosedPath(el.pathKind);
    return controlPolygonLength(el.hBaseNodes, el.nodeCount, closed) < kMaxPathLength &&
           controlPolygonLength(el.hTopNodes, el.nodeCount, closed) < kMaxPathLength;
}

// Checks every count and range first, then grows the list, then allocates the arrays. A false
// return fails the whole read, and freeElements later releases whatever was stored.
bool startElement(ReadState &s, const BYTE *d) {
    cwElement n{};
    n.pathKind = (int16_t)get16(d + 2);
    n.ascent = (int16_t)get16(d + 4);
    n.descent = (int16_t)get16(d + 6);
    n.justification = (int16_t)get16(d + 8);
    n.reservedWord = (int16_t)get16(d + 10);
    n.elementFlags = getU16(d + 12);
    n.nodeCount = (int16_t)get16(d + 14);
    n.charCount = (int16_t)get16(d + 16);
    for (int i = 0; i < 3; i++)
        n.reservedLong[i] = get32(d + 18 + 4 * i);
    // No bounds are in the record, so they are marked as stale.
    n.flags = ELEMENT_BOUNDS_STALE;
    if (n.pathKind < PATH_LINE || n.pathKind > PATH_CLOSED)
        return false;
    if (n.nodeCount < 2 || n.nodeCount > kMaxNodes || (n.pathKind == PATH_LINE && n.nodeCount != 2))
        return false;
    if (n.charCount < 0 || n.justification < JUST_LEFT || n.justification > JUST_JUSTIFY)
        return false;
    // The descent may lie on either side of the baseline: with ascent 72 it may run from -72 to
    // 72.
    if (n.ascent < 0 || n.ascent > kMaxDepth || n.descent < -n.ascent || n.descent > n.ascent)
        return false;
    // The records this element announces must fit in what is left of the file,
    // before anything is allocated for them.
    const size_t nodeRecord = 10 + CW_NODE_BYTES, charRecord = 10 + CW_CHAR_BYTES;
    // The 10 extra bytes are the metafile record's size, function, escape number and byte count.
    // Four nodes and ten characters need 2 * 4 * 36 + 10 * 66 = 948 bytes.
    size_t needed = 2 * (size_t)n.nodeCount * nodeRecord + (size_t)n.charCount * charRecord;
    // std::min keeps the unsigned subtraction from wrapping when the records claim more bytes than
    // the file has.
    if (needed > s.total - std::min(s.total, s.walked))
        return false;
    // Room grows 8, 16, 32 and so on. The new handle goes into the state at once, because the old
    // one may no longer be valid.
    if (s.count == s.capacity) {
        int grown = s.capacity ? s.capacity * 2 : 8;
        HGLOBAL h = s.hElements ? floatrealloc(s.hElements, (DWORD)(grown * sizeof(cwElement)))
                                : floatalloc((DWORD)(grown * sizeof(cwElement)));
        if (!h)
            return false;
        s.hElements = h;
        s.capacity = grown;
    }
    DWORD nodeBytes = (DWORD)(n.nodeCount * sizeof(cwNode));
    // Each allocation is tried only if the one before it succeeded, so a non-zero hDescNodes
    // proves that all three node arrays exist. The final return relies on this.
    n.hBaseNodes = floatalloc(nodeBytes);
    n.hTopNodes = n.hBaseNodes ? floatalloc(nodeBytes) : 0;
    n.hDescNodes = n.hTopNodes ? floatalloc(nodeBytes) : 0;
    if (n.hDescNodes && n.charCount > 0)
        n.hChars = floatalloc((DWORD)(n.charCount * sizeof(cwChar)));
    BlockLock<cwElement> e(s.hElements);
    if (!e) {
        // The element is not in the list yet, so freeElements would not find these arrays.
        for (HGLOBAL h : {n.hBaseNodes, n.hTopNodes, n.hDescNodes, n.hChars})
            floatfree(h);
        return false;
    }
    e[s.count++] = n;  // stored even when incomplete, so that freeElements finds its arrays
    s.nodeIndex = s.charIndex = 0;
    return n.hDescNodes && (n.charCount == 0 || n.hChars);
}

bool inRange(Fixed v, Fixed limit) { return v >= -limit && v <= limit; }

// Refuses a node that comes before any element or beyond the announced number, so the index below
// stays inside its array.
bool storeNode(ReadState &s, const BYTE *d) {
    if (s.count == 0)
        return false;
    BlockLock<cwElement> e(s.hElements);
    if (!e)
        return false;
    cwElement &el = e[s.count - 1];
    if (s.nodeIndex >= 2 * el.nodeCount)
        return false;
    cwNode n{};
    n.pt = FPOINT{get32(d + 2), get32(d + 6)};
    n.outVec = FPOINT{get32(d + 10), get32(d + 14)};
    n.inVec = FPOINT{get32(d + 18), get32(d + 22)};
    if (n.pt.x < kMinPoint || n.pt.x > kMaxPoint || n.pt.y < kMinPoint || n.pt.y > kMaxPoint)
        return false;
    for (Fixed v : {n.outVec.x, n.outVec.y, n.inVec.x, n.inVec.y})
        if (!inRange(v, kMaxVector))
            return false;
    // With nodeCount 4, records 0 to 3 fill the baseline and 4 to 7 the top path; record 5 becomes
    // top node 1.
    bool top = s.nodeIndex >= el.nodeCount;
    BlockLock<cwNode> nodes(top ? el.hTopNodes : el.hBaseNodes);
    if (!nodes)
        return false;
    nodes[s.nodeIndex - (top ? el.nodeCount : 0)] = n;
    s.nodeIndex++;
    return true;
}

// Checks a character completely before storing it, so charIndex counts accepted ones only.
bool storeChar(ReadState &s, const BYTE *d) {
    if (s.count == 0)
        return false;
    BlockLock<cwElement> e(s.hElements);
    if (!e)
        return false;
    cwElement &el = e[s.count - 1];
    if (s.charIndex >= el.charCount || !el.hChars)
        return false;
    cwChar c{};
    c.code = d[2];
    c.weight = (int16_t)get16(d + 3);
    c.italic = d[5];
    c.styleBits = (int16_t)get16(d + 6);
    c.styleExtra = (int16_t)get16(d + 8);
    if (!memchr(d + 10, 0, 32))
        return false;  // a face name must end inside its field
    memcpy(c.faceName, d + 10, 32);
    c.size = (int16_t)get16(d + 42);
    for (int i = 0; i < 4; i++)
        c.color[i] = (int16_t)get16(d + 44 + 2 * i);
    c.kern = get32(d + 52);
    if (c.size < 9 || c.size > 600 || c.italic > 1 || !inRange(c.kern, kMaxKern))
        return false;
    for (int v : c.color)
        if (v < 0 || v > 100)
            return false;
    c.faceAvailable = 1;
    // A missing face does not refuse the file. It is noted on the character and in the state, and
    // pasteToCurvewise tells the user once.
    if (s.checkFaces && !glvFontAvailable(c.faceName, c.weight, c.italic)) {
        c.faceAvailable = 0;
        s.faceMissing = true;
    }
    BlockLock<cwChar> chars(el.hChars);
    if (!chars)
        return false;
    chars[s.charIndex++] = c;
    return true;
}

// The data bytes of a comment record, or null when the record is not one or its
// data do not fit inside it.
const BYTE *commentData(const METARECORD *rec, int *length) {
    DWORD size = 0;
    const BYTE *b = cwMetaRecordBytes(rec, &size);
    // The size test comes first, because the words at offsets 4, 6 and 8 may be read only if the
    // record has at least 10 bytes.
    if (size < 10 || getU16(b + 4) != META_ESCAPE || getU16(b + 6) != MFCOMMENT)
        return nullptr;
    int n = getU16(b + 8);
    if ((size_t)n + 10 > size)
        return nullptr;
    *length = n;
    return b + 10;
}

// Smallest data length by record type; longer records are accepted. Entries 0 to 2 are
// placeholders, as enumplayback looks up types 3 to 8 only.
const int kRecordBytes[9] = {0, 0, 0, CW_END_BYTES, CW_WINDOWEXT_BYTES, CW_ELEMENT_BYTES,
                             CW_NODE_BYTES, CW_CHAR_BYTES, CW_DOC_BYTES};

// Runs one enumeration; the reading state is left for the caller to use and clear.
void readNative(HMETAFILE mf, ReadState &s) {
    // The callback sees the records but not the file header, so walked starts at the header's
    // size.
    DWORD total = 0;
    cwMetaFileData(mf, &total);
    s.total = total;
    s.walked = CW_METAHEADER_SIZE;
    EnumMetaFile(nullptr, mf, enumplayback, reinterpret_cast<LPARAM>(&s));
    // A stream that never reached its end record fails, even if every element in it was complete.
    if (!s.ended || !currentComplete(s))
        s.failed = true;
}

}  // namespace

int enumplayback(HDC, HANDLETABLE *, METARECORD *rec, int, LPARAM data) {
    auto &s = *reinterpret_cast<ReadState *>(data);
    // rdSize counts 16-bit words. The current record is added before it is handled, so
    // startElement compares against the bytes that follow it.
    s.walked += (size_t)rec->rdSize * 2;
    int n = 0;
    const BYTE *d = commentData(rec, &n);
    if (!s.signedFlag) {
        // Exactly the 19 bytes: a longer comment that merely starts with them is not ours.
        if (d && n == CW_SIGNATURE_BYTES && memcmp(d, cwSignatureText, CW_SIGNATURE_BYTES) == 0) {
            s.signedFlag = 1;
            return 1;
        }
        s.failed = true;
        return 0;
    }
    if (!d)
        return 1;  // the picture of a clipboard copy
    // Too short to hold even the type word.
    if (n < 2) {
        s.failed = true;
        return 0;
    }
    int type = getU16(d);
    if (type >= CW_REC_END && type <= CW_REC_DOC && n < kRecordBytes[type]) {
        s.failed = true;
        return 0;
    }
    bool ok = true;
    switch (type) {
    // The previous element must be complete before a new one starts, since startElement resets
    // both indexes.
    case CW_REC_ELEMENT: ok = currentComplete(s) && startElement(s, d); break;
    case CW_REC_NODE: ok = storeNode(s, d); break;
    case CW_REC_CHAR: ok = storeChar(s, d); break;
    case CW_REC_END:
        // Stops the enumeration, so records after this one are never looked at.
        s.ended = true;
        return 0;
    case CW_REC_WINDOWEXT:
    case CW_REC_DOC:
        ok = s.count == 0;  // they come before the first element
        break;
    default: break;  // a comment of another kind: passed over
    }
    if (!ok) {
        s.failed = true;
        return 0;
    }
    return 1;
}

// A signed, complete stream without elements gives 0, not -1. The faces are not looked up, so
// installed fonts do not affect the count.
int cwCountNativeElements(HMETAFILE metafile) {
    ReadState s;
    s.checkFaces = false;
    readNative(metafile, s);
    int count = s.failed || !s.signedFlag ? -1 : s.count;
    freeElements(s);
    return count;
}

int pasteToCurvewise(HWND mainWindow, HMETAFILE metafile, int pasting) {
    HWND draw = 0;
    {
        // Fetches the window and lets go of the lock before the reading and the messages.
        MainEDLock ed(mainWindow);
        if (!ed)
            return 0;
        draw = ed->hwndDraw;
    }
    pleaseWait(mainWindow);
    ReadState s;
    readNative(metafile, s);
    int result = 0;
    // Nothing reaches the document until the whole stream has been read and accepted, so a bad
    // record near the end leaves it untouched.
    if (!s.failed && s.count > 0) {
        if (pasting)
            registerDocument(draw);
        int loaded = -1;
        {
            // The lock ends with this scope, before freeElements releases the block.
            BlockLock<cwElement> e(s.hElements);
            if (e)
                loaded = loadElement(draw, e.get(), s.count, pasting);
        }
        if (s.faceMissing) {
            char face[32] = "";
            getBackupFont(mainWindow, face);
            popMessage(mainWindow, 336, face, 0, MB_ICONEXCLAMATION);
        }
        // A partial load counts as a failure.
        result = loaded == s.count ? 1 : 0;
    } else {
        popMessage(mainWindow, pasting ? 400 : 224, nullptr, 0, MB_ICONINFORMATION);
    }
    // Reached on both branches, so the arrays read here are released whatever loadElement
    // answered.
    freeElements(s);
    goAhead(mainWindow);
    return result;
}

// Native files written byte by byte from the record tables, independently of
// the program's writer: the metafile header, comment records and the end of
// the metafile.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace nativetest {

typedef std::vector<uint8_t> Bytes;

// Low byte first. Only the low 16 bits are kept, so negative values come out in two's complement:
// -5 gives FB FF.
inline void le16(Bytes &b, int v) {
    b.push_back((uint8_t)(v & 0xFF));
    b.push_back((uint8_t)((v >> 8) & 0xFF));
}
// Low word first. The value is made unsigned before the shift so that a negative one splits
// cleanly: -5 gives FB FF FF FF.
inline void le32(Bytes &b, int32_t v) {
    le16(b, (int)((uint32_t)v & 0xFFFF));
    le16(b, (int)((uint32_t)v >> 16));
}

// The out and in pairs are offsets from the point, so a node moves by changing x and y alone.
struct Node {
    int32_t x, y, outX, outY, inX, inY;  // Fixed
};
// The defaults describe a plain character; a test sets just the fields it cares about.
struct Char {
    int code;
    int weight = 400;
    int italic = 0;
    int styleBits = 0;
    int styleExtra = 0;
    std::string face = "Times";
    int size = 48;
    int color[4] = {100, 100, 100, 0};
    int32_t kern = 0;
};
// base and top need the same number of nodes, because the element record carries only the count of
// base.
struct Element {
    int pathKind = 2, ascent = 40, descent = 12, justification = 0, reservedWord = 0;
    int elementFlags = 0;
    int32_t reserved[3] = {0, 0, 0};
    std::vector<Node> base, top;
    std::vector<Char> chars;
};

// A metafile under construction: records are appended, finish() fills the header.
class File {
public:
    // Leaves room for the 18-byte header, whose sizes are known only in finish().
    File() { bytes_.resize(18, 0); }
    // A comment record: size 5 + (n + 1) / 2 words, 0x0626, 15, n, data, pad.
    File &comment(const Bytes &data) {
        Bytes r;
        // Sizes count 16-bit words: two for the size itself, one each for function, 15 and n, then
        // the data rounded up. The 19 bytes of signature() give 5 + 10 = 15 words.
        le32(r, (int32_t)(5 + (data.size() + 1) / 2));
        le16(r, 0x0626);
        le16(r, 15);
        le16(r, (int)data.size());
        r.insert(r.end(), data.begin(), data.end());
        // The pad byte keeps records on word boundaries; n above still tells the true length.
        if (data.size() & 1)
            r.push_back(0);
        return raw(r);
    }
    // Appends the bytes unchecked, which also lets a test add records of its own. The length must
    // be even, as sizes are kept in words.
    File &raw(const Bytes &record) {
        maxRecord_ = std::max<uint32_t>(maxRecord_, (uint32_t)record.size() / 2);
        bytes_.insert(bytes_.end(), record.begin(), record.end());
        return *this;
    }
    File &signature() {
        const char *s = "Korvo Systems, Inc.";
        // 19 bytes: the text without its closing zero, unlike end(), which writes it.
        return comment(Bytes(s, s + 19));
    }
    File &windowExt(int w, int h) {
        Bytes d;
        le16(d, 4);
        le16(d, w);
        le16(d, h);
        return comment(d);
    }
    // Three words, then zeros up to 130 bytes. At 5 + 65 = 70 words this is the longest record in
    // sampleDocument().
    File &doc() {
        Bytes d;
        le16(d, 8);
        le16(d, 512);
        le16(d, 256);
        d.resize(130, 0);
        return comment(d);
    }
    // Writes the element's own record, then all base nodes, all top nodes and the characters. A
    // reader has just the two counts to tell where each group stops, so this order is fixed.
    File &element(const Element &e) {
        Bytes d;
        le16(d, 5);
        le16(d, e.pathKind);
        le16(d, e.ascent);
        le16(d, e.descent);
        le16(d, e.justification);
        le16(d, e.reservedWord);
        le16(d, e.elementFlags);
        le16(d, (int)e.base.size());
        le16(d, (int)e.chars.size());
        for (int32_t r : e.reserved)
            le32(d, r);
        comment(d);
        for (const auto *path : {&e.base, &e.top})
            for (const Node &n : *path)
                node(n);
        for (const Char &c : e.chars)
            character(c);
        return *this;
    }
    File &node(const Node &n) {
        Bytes d;
        le16(d, 6);
        for (int32_t v : {n.x, n.y, n.outX, n.outY, n.inX, n.inY})
            le32(d, v);
        return comment(d);
    }
    // The data takes 56 bytes. Code and italic are single bytes, so the weight between them starts
    // at the odd offset 3.
    File &character(const Char &c) {
        Bytes d;
        le16(d, 7);
        d.push_back((uint8_t)c.code);
        le16(d, c.weight);
        d.push_back((uint8_t)c.italic);
        le16(d, c.styleBits);
        le16(d, c.styleExtra);
        // A fixed field of 32 bytes filled up with zeros; a name of 32 bytes or more is cut and
        // has no closing zero.
        Bytes face(32, 0);
        memcpy(face.data(), c.face.data(), std::min<size_t>(c.face.size(), 32));
        d.insert(d.end(), face.begin(), face.end());
        le16(d, c.size);
        for (int v : c.color)
            le16(d, v);
        le32(d, c.kern);
        return comment(d);
    }
    File &end() {
        Bytes d;
        le16(d, 3);
        const char *e = "-end-";
        d.insert(d.end(), e, e + 6);
        return comment(d);
    }
    // The end-of-metafile record and the header: disk metafile (type 2), version
    // 0x0300, no objects.
    Bytes finish() {
        // Works on a copy, so the file can be added to and finished again.
        Bytes b = bytes_;
        Bytes eof;
        le32(eof, 3);
        le16(eof, 0);
        b.insert(b.end(), eof.begin(), eof.end());
        // The end record has three words itself, so the longest record is never less, even in an
        // empty file.
        uint32_t maxRecord = std::max<uint32_t>(maxRecord_, 3);
        Bytes h;
        le16(h, 2);
        le16(h, 9);
        le16(h, 0x0300);
        // The whole file in words, header included, so the end record must already be appended.
        // For sampleDocument() this is 472 words, or 944 bytes.
        le32(h, (int32_t)(b.size() / 2));
        le16(h, 0);
        le32(h, (int32_t)maxRecord);
        le16(h, 0);
        std::copy(h.begin(), h.end(), b.begin());
        return b;
    }

private:
    Bytes bytes_;
    uint32_t maxRecord_ = 0;
};

// Whole number to 16.16 Fixed, for -32768 to 32767. Shifting as unsigned avoids shifting a
// negative value: -10 becomes 0xFFF60000.
inline int32_t whole(int v) { return (int32_t)((uint32_t)v << 16); }

// A document of two elements: an open four-node path with "Hi" (the second
// character kerned, bold italic) and a closed path without text.
inline Bytes sampleDocument(const std::string &face2 = "Times") {
    Element a;
    a.pathKind = 2;
    a.ascent = 33;
    a.descent = 11;
    a.justification = 2;
    a.reservedWord = 7;
    a.elementFlags = 3;
    a.reserved[0] = 0x01020304;
    a.reserved[2] = -5;
    a.base = {{whole(100), whole(200), whole(30), whole(-10), 0, 0},
              {whole(250), whole(180), whole(40), 0, whole(-40), 0},
              {whole(400), whole(220), whole(30), whole(5), whole(-30), whole(-5)},
              {whole(560), whole(200), 0, 0, whole(-30), whole(10)}};
    // The copy keeps base unchanged. Top lies the ascent of 33 above it, so the first node goes
    // from y 200 to 167.
    for (Node n : a.base) {
        n.y -= whole(33);
        a.top.push_back(n);
    }
    Char h;
    h.code = 'H';
    Char i;
    i.code = 'i';
    i.weight = 700;
    i.italic = 1;
    i.styleBits = 3;
    i.face = face2;
    i.size = 36;
    i.color[0] = 0;
    i.color[1] = 100;
    i.color[2] = 50;
    i.color[3] = 10;
    // Minus one and a half in 16.16, to cover a fraction and a sign together.
    i.kern = -0x00018000;
    a.chars = {h, i};
    Element b;
    b.pathKind = 3;
    b.ascent = 48;
    b.descent = 14;
    b.base = {{whole(700), whole(700), whole(50), 0, whole(-50), 0},
              {whole(800), whole(800), 0, whole(50), 0, whole(-50)},
              {whole(700), whole(900), whole(-50), 0, whole(50), 0}};
    b.top = {{whole(700), whole(650), whole(80), 0, whole(-80), 0},
             {whole(850), whole(800), 0, whole(80), 0, whole(-80)},
             {whole(700), whole(950), whole(-80), 0, whole(80), 0}};
    return File().signature().windowExt(1584, 1584).doc().element(a).element(b).end().finish();
}

// A file that cannot be opened reads as empty.
inline Bytes readFile(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}
inline void writeFile(const std::string &path, const Bytes &b) {
    std::ofstream f(path, std::ios::binary);
    f.write((const char *)b.data(), (std::streamsize)b.size());
}

}  // namespace nativetest

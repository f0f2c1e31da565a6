// PDF and SVG export. Each character is imaged on a metafile of its own, as
// the metafile export does, and its Polygon and PolyPolygon records become
// one filled path; knowing which character drew it keeps its CMYK colour,
// which the picture itself holds only as RGB.
#include "io/vecexport.h"

#include <cstdio>
#include <cstring>

#include "colour/palette.h"
#include "core/mained.h"
#include "core/memory.h"
#include "core/misc.h"
#include "model/document.h"
#include "model/element.h"
#include "platform/file.h"
#include "platform/gdi.h"
#include "platform/metafile.h"
#include "type/char.h"
#include "type/charcache.h"
#include "type/charrec.h"

namespace {

// 1584 points are 22 inches at 72 points to the inch, or 22000 thousandths, which still fits the
// signed 16-bit coordinates that readShort takes from the records.
enum { CANVAS_POINTS = 1584 };

// Puts a little-endian word together byte by byte, so p needs no alignment, and the cast brings
// back the sign: the bytes F0 FF give 0xFFF0, which is -16.
int16_t readShort(const BYTE *p) { return (int16_t)(p[0] | (p[1] << 8)); }

// Travels through EnumMetaFile as its LPARAM. The glyph belongs to collectVectorArt and has to
// outlive the enumeration.
struct GlyphCollector {
    CWVectorGlyph *glyph;
};

// Reads the polygons of one character's picture. Every length is checked
// against the record before it is read.
int collectPolygons(HDC, HANDLETABLE *, METARECORD *record, int, LPARAM data) {
    CWVectorGlyph *g = reinterpret_cast<GlyphCollector *>(data)->glyph;
    DWORD size = 0;
    const BYTE *bytes = cwMetaRecordBytes(record, &size);
    // The record starts with a 4-byte size and a 2-byte function number, so its parameters begin
    // at byte 6. A record that is too short or malformed is skipped with 1, because 0 would end
    // the enumeration and lose the polygons after it.
    if (!bytes || size < 6)
        return 1;
    const BYTE *parm = bytes + 6;
    DWORD room = size - 6;
    if (record->rdFunction == META_POLYGON) {
        if (room < 2)
            return 1;
        int n = readShort(parm);
        // A count read as negative fails the n < 2 test, so the product below it is positive. A
        // triangle needs 2 + 4 * 3 = 14 bytes of parameters.
        if (n < 2 || (DWORD)(2 + 4 * n) > room)
            return 1;
        for (int i = 0; i < n; ++i)
            g->points.push_back({readShort(parm + 2 + 4 * i), readShort(parm + 4 + 4 * i)});
        g->counts.push_back(n);
    } else if (record->rdFunction == META_POLYPOLYGON) {
        if (room < 2)
            return 1;
        int polys = readShort(parm);
        // The table of counts must fit before the loop below reads it; the points are checked
        // separately once their total is known.
        if (polys <= 0 || (DWORD)(2 + 2 * polys) > room)
            return 1;
        DWORD total = 0;
        for (int i = 0; i < polys; ++i) {
            int c = readShort(parm + 2 + 2 * i);
            // One negative count rejects the whole record. Nothing has been appended yet, so the
            // glyph keeps just what earlier records gave it.
            if (c < 0)
                return 1;
            // The sum cannot wrap in 32 bits: 32767 polygons of 32767 points make 4 * total +
            // 65536 = 4294770692, still below 4294967296.
            total += (DWORD)c;
        }
        const BYTE *pts = parm + 2 + 2 * polys;
        if (2 + 2 * (DWORD)polys + 4 * total > room)
            return 1;
        for (int i = 0; i < polys; ++i) {
            int c = readShort(parm + 2 + 2 * i);
            for (int k = 0; k < c; ++k, pts += 4)
                g->points.push_back({readShort(pts), readShort(pts + 2)});
            // A contour of fewer than two points is taken out again. The counts must add up to
            // points.size(), since both writers walk the points with one running index and take
            // the contour ends from counts alone.
            if (c >= 2)
                g->counts.push_back(c);
            else
                g->points.resize(g->points.size() - (size_t)c);
        }
    }
    return 1;
}

// Windows-1252 code to UTF-8, for the SVG's text.
void appendUtf8(std::string &out, BYTE code) {
    static const unsigned short k80[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    // Windows-1252 differs from Latin-1 just in 0x80 to 0x9F, so other codes are their own Unicode
    // value. Codes without a character there become U+FFFD. Example: 0x80 maps to 0x20AC and
    // leaves as E2 82 AC, while 0xE9 stays 0xE9 and leaves as C3 A9.
    unsigned u = code >= 0x80 && code < 0xA0 ? k80[code - 0x80] : code;
    if (u < 0x80) {
        out += (char)u;
    } else if (u < 0x800) {
        out += (char)(0xC0 | (u >> 6));
        out += (char)(0x80 | (u & 0x3F));
    } else {
        out += (char)(0xE0 | (u >> 12));
        out += (char)(0x80 | ((u >> 6) & 0x3F));
        out += (char)(0x80 | (u & 0x3F));
    }
}

// Works on single bytes, which is sound for UTF-8 because the bytes of a multi-byte character are
// all 0x80 or above and cannot be mistaken for markup. The unsigned cast in the default case
// matters: with a signed char those bytes would compare below 0x20 and be dropped.
std::string xmlEscaped(const std::string &utf8) {
    std::string out;
    for (char c : utf8) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default:
            // Control characters have no place in XML 1.0 text.
            if ((unsigned char)c >= 0x20 || c == '\t')
                out += c;
        }
    }
    return out;
}

std::string win1252ToUtf8(const std::string &text) {
    std::string out;
    for (char c : text)
        appendUtf8(out, (BYTE)c);
    return out;
}

// A PDF string literal: parentheses and backslashes escaped, line breaks dropped.
std::string pdfString(const std::string &text) {
    std::string out = "(";
    for (char c : text) {
        if (c == '\r' || c == '\n')
            continue;
        // An unescaped parenthesis could end the literal early or leave it open, and a lone
        // backslash would swallow the character after it. "a(b" becomes "(a\(b)".
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + ")";
}

// Thousandths of an inch as points with three decimals.
std::string points(long thou) {
    char buf[32];
    // One inch is 1000 thousandths or 72 points, so multiplying by 72 gives thousandths of a point
    // without rounding: 500 becomes 36000 and prints as "36.000". The sign is printed on its own
    // because -72 / 1000 is 0 and would lose it; -1 prints as "-0.072".
    long scaled = thou * 72;  // thousandths of a point
    snprintf(buf, sizeof buf, "%s%ld.%03ld", scaled < 0 ? "-" : "", labs(scaled) / 1000,
             labs(scaled) % 1000);
    return buf;
}

// PDF colour operands run from 0 to 1, so the percentage is clamped and written with two decimals:
// 35 gives "0.35" and 100 gives "1.00". Integer formatting keeps the decimal point independent of
// the locale.
std::string percent(int v) {
    char buf[16];
    if (v < 0)
        v = 0;
    if (v > 100)
        v = 100;
    snprintf(buf, sizeof buf, "%d.%02d", v / 100, v % 100);
    return buf;
}

}  // namespace

// Goes through the elements in order and images each character on its own memory metafile, whose
// polygons collectPolygons turns into one glyph. An empty document answers 1 with empty lists,
// which the caller must tell apart from failure. On 0 the art may be half filled and is not to be
// used.
int collectVectorArt(HWND drawWindow, CWVectorArt *art) {
    MainEDLock ed(drawWindow);
    if (!ed || !art)
        return 0;
    art->glyphs.clear();
    art->texts.clear();
    art->width = art->height = 0;
    if (ed->elementCount <= 0 || !ed->hElements)
        return 1;
    RECT area;
    getDocumentRect(drawWindow, 2, &area);
    art->width = area.right - area.left;
    art->height = area.bottom - area.top;
    // The area's top-left corner goes to imageChar as the offset, so that the coordinates of the
    // glyphs count from the corner of the exported area.
    POINT offset = {area.left, area.top};
    int count = ed->elementCount;
    HGLOBAL hElements = ed->hElements;
    for (int e = 0; e < count; ++e) {
        BlockLock<cwElement> elements(hElements);
        if (!elements)
            return 0;
        cwElement *element = &elements[e];
        if (!element->hChars || element->charCount <= 0)
            continue;
        // Called once for each element, ahead of the imageChar calls for its characters.
        setupTextLocation(drawWindow, element);
        CWVectorText words;
        words.size = 0;
        words.start = {0, 0};
        for (int i = 0; i < element->charCount; ++i) {
            cwChar record;
            {
                BlockLock<cwChar> chars(element->hChars);
                if (!chars)
                    return 0;
                // The record is copied so that the lock on the character block ends before
                // imageChar is called.
                record = chars[i];
            }
            words.text += (char)record.code;
            if (i == 0)
                words.size = record.size;
            // A null name makes a metafile in memory. CloseMetaFile turns the device context into
            // the picture handle, which is deleted as soon as its records have been read, so just
            // one picture exists at a time.
            HDC mf = CreateMetaFile(nullptr);
            if (!mf)
                return 0;
            imageChar(drawWindow, element, i, mf, offset, 1, 0);
            HMETAFILE picture = CloseMetaFile(mf);
            if (!picture)
                return 0;
            CWVectorGlyph glyph;
            memcpy(glyph.cmyk, record.color, sizeof glyph.cmyk);
            glyph.rgb = CMYKtoRGB(record.color[0], record.color[1], record.color[2], record.color[3]);
            GlyphCollector collector{&glyph};
            EnumMetaFile(0, picture, collectPolygons, (LPARAM)&collector);
            DeleteMetaFile(picture);
            // The searchable text is anchored at the first point of the first character's outline.
            if (i == 0 && !glyph.points.empty())
                words.start = glyph.points.front();
            // A character that drew no polygon adds no path, yet its code is already in
            // words.text. The texts can therefore hold more characters than there are glyphs.
            if (!glyph.counts.empty())
                art->glyphs.push_back(std::move(glyph));
        }
        art->texts.push_back(std::move(words));
    }
    return 1;
}

// The width and height are in points while the viewBox is in thousandths of an inch, so glyph
// coordinates go into the paths unchanged and the viewer scales them. A picture 144 points wide
// gets a viewBox width of 144 * 1000 / 72 = 2000. SVG has y downward like the glyphs, so nothing
// is flipped.
std::string svgFromVectorArt(const CWVectorArt &art, const char *title) {
    std::string s;
    char buf[160];
    snprintf(buf, sizeof buf,
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%dpt\" height=\"%dpt\" "
             "viewBox=\"0 0 %d %d\">\n",
             art.width, art.height, art.width * 1000 / 72, art.height * 1000 / 72);
    s += buf;
    s += "<title>" + xmlEscaped(win1252ToUtf8(title ? title : "")) + "</title>\n";
    std::string all;
    for (const CWVectorText &t : art.texts) {
        if (!all.empty())
            all += '\n';
        all += win1252ToUtf8(t.text);
    }
    s += "<desc>" + xmlEscaped(all) + "</desc>\n";
    for (const CWVectorGlyph &g : art.glyphs) {
        snprintf(buf, sizeof buf, "<path fill=\"#%02x%02x%02x\" fill-rule=\"nonzero\" d=\"",
                 GetRValue(g.rgb), GetGValue(g.rgb), GetBValue(g.rgb));
        s += buf;
        // p runs on through all contours of the glyph while k restarts at each one, giving "M" for
        // a contour's first point and "L" for the rest.
        size_t p = 0;
        for (int c : g.counts) {
            for (int k = 0; k < c; ++k, ++p) {
                snprintf(buf, sizeof buf, "%s%ld %ld", k == 0 ? "M" : " L", (long)g.points[p].x,
                         (long)g.points[p].y);
                s += buf;
            }
            s += " Z";
        }
        s += "\"/>\n";
    }
    s += "</svg>\n";
    return s;
}

// Builds the page content first, because the stream object states its length, then the numbered
// objects, and last the cross-reference table with their byte offsets. Flipping y subtracts it
// from the page height: with a height of 72 points, heightThou is 1000 and a point at y 250 comes
// out at 750, or 54.000 points.
std::string pdfFromVectorArt(const CWVectorArt &art, const char *title) {
    // Page space: points, y upward from the bottom of the exported area.
    long heightThou = (long)art.height * 1000 / 72;
    std::string content;
    for (const CWVectorGlyph &g : art.glyphs) {
        content += percent(g.cmyk[0]) + " " + percent(g.cmyk[1]) + " " + percent(g.cmyk[2]) + " " +
                   percent(g.cmyk[3]) + " k\n";
        size_t p = 0;
        for (int c : g.counts) {
            for (int k = 0; k < c; ++k, ++p)
                content += points(g.points[p].x) + " " + points(heightThou - g.points[p].y) +
                           (k == 0 ? " m\n" : " l\n");
            content += "h\n";
        }
        // All contours of a character are filled by this one operator, so the non-zero rule sees
        // them together and a contour running the opposite way leaves a hole. Filling contour by
        // contour would paint such holes solid.
        content += "f\n";
    }
    // The words, drawn invisibly (render mode 3) where each element's text
    // starts, so that a reader finds and copies them.
    for (const CWVectorText &t : art.texts) {
        if (t.text.empty())
            continue;
        // A missing size falls back to 12 points, so the font is not selected at size zero.
        int size = t.size > 0 ? t.size : 12;
        content += "BT 3 Tr /F1 " + std::to_string(size) + " Tf " + points(t.start.x) + " " +
                   points(heightThou - t.start.y) + " Td " + pdfString(t.text) + " Tj ET\n";
    }

    // The position in this list fixes the object number, index plus one, and the references are
    // written out by hand: 2 pages, 3 page, 4 contents, 5 font, 6 document information. Inserting
    // or reordering an entry means changing those references and the trailer.
    std::vector<std::string> objects;
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(art.width) +
                      " " + std::to_string(art.height) +
                      "] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>");
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                      "endstream");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                      "/Encoding /WinAnsiEncoding >>");
    objects.push_back("<< /Title " + pdfString(title ? title : "") +
                      " /Creator (Curvewise 2.1) /Producer (Curvewise 2.1) >>");

    std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, so it points at the first digit of
        // the object number.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    char line[32];
    for (size_t off : offsets) {
        // Each entry must be exactly 20 bytes, the space before the newline included, because
        // readers find entry n by multiplication.
        snprintf(line, sizeof line, "%010zu 00000 n \n", off);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R /Info 6 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// The temporary file is made before the artwork is collected, so a folder that cannot be written
// to is reported before the longer work starts. From then on each path ends in cwAbandonFile or
// cwCommitFile, and goAhead comes before any message.
int saveDocumentAsVector(HWND mainWindow, const char *path, int format) {
    HWND draw = 0;
    {
        MainEDLock ed(mainWindow);
        if (!ed)
            return 0;
        // Just the window handle is taken out; collectVectorArt makes its own lock from it.
        draw = ed->hwndDraw;
    }
    pleaseWait(mainWindow);
    char tmp[CW_PATH_MAX];
    HFILE f = cwCreateFileBeside(path, tmp, sizeof tmp);
    if (f == HFILE_ERROR) {
        goAhead(mainWindow);
        popMessage(mainWindow, 272, path, 0, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    CWVectorArt art;
    int ok = collectVectorArt(draw, &art);
    if (ok && art.glyphs.empty() && art.texts.empty()) {
        // A document without text has no artwork: say so rather than write an empty page.
        cwAbandonFile(f, tmp);
        goAhead(mainWindow);
        popMessage(mainWindow, 896, path, 0, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    if (ok && (art.width > CANVAS_POINTS || art.height > CANVAS_POINTS)) {
        cwAbandonFile(f, tmp);
        goAhead(mainWindow);
        popMessage(mainWindow, 576, path, 0, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    std::string bytes;
    if (ok) {
        const char *slash = strrchr(path, '/');
        const char *title = slash ? slash + 1 : path;
        bytes = format == CW_VECTOR_PDF ? pdfFromVectorArt(art, title) : svgFromVectorArt(art, title);
    }
    // A failed collection skips the write through the short circuit. A write that stores fewer
    // bytes than asked counts as failure too, so a cut-off file does not replace the target.
    if (!ok || _lwrite(f, bytes.data(), (UINT)bytes.size()) != (UINT)bytes.size()) {
        cwAbandonFile(f, tmp);
        ok = 0;
    } else {
        // A failed commit has removed the new file itself and left the target as it was.
        ok = cwCommitFile(f, tmp, path);
    }
    goAhead(mainWindow);
    if (!ok)
        popMessage(mainWindow, 432, path, 0, MB_OK | MB_ICONEXCLAMATION);
    return ok;
}

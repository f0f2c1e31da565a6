// PDF and SVG export: the document's artwork for today's viewers. Both are
// made from the same bent glyph polygons the metafile export records
// (imageChar on a metafile, thousandths of an inch), filled with the
// non-zero rule, and carry the words as text a reader can find and copy.
#pragma once

#include <string>
#include <vector>

#include "platform/wintypes.h"

// One character's bent outline: contours of points in thousandths of an
// inch from the exported area's top-left corner, y downward.
struct CWVectorGlyph {
    int16_t cmyk[4];  // cyan, magenta, yellow, black in percent
    COLORREF rgb;     // the same colour as the screen shows it
    std::vector<POINT> points;
    std::vector<int> counts;
};

// One element's text, for the searchable copy of the words.
struct CWVectorText {
    std::string text;  // the character codes as typed (Windows-1252)
    POINT start;       // the first character's reference point, thousandths of an inch
    int size;          // the first character's size, points
};

struct CWVectorArt {
    int width = 0, height = 0;  // the exported area in whole points
    std::vector<CWVectorGlyph> glyphs;
    std::vector<CWVectorText> texts;
};

// Every element of the document (back to front) as vector art, the area the
// union of their bounds; nothing for an empty document. 0 when memory ran short.
int collectVectorArt(HWND drawWindow, CWVectorArt *art);

// The file contents. title goes into the document's title (cleaned).
std::string pdfFromVectorArt(const CWVectorArt &art, const char *title);
std::string svgFromVectorArt(const CWVectorArt &art, const char *title);

enum { CW_VECTOR_PDF = 1, CW_VECTOR_SVG = 2 };
// Writes the document's artwork to path in the format, beside the target and
// renamed over it only when whole. Failures are told with the export
// messages (272 when the file cannot be made, 576 when the area is larger
// than the canvas, 432 when writing fails, 896 when there is nothing to export). Non-zero on success.
int saveDocumentAsVector(HWND mainWindow, const char *path, int format);

// The element record: one baseline path with its top and descender paths,
// the text set along it and the attributes that govern the setting.
#pragma once

#include "core/fixedat.h"
#include "platform/wintypes.h"

// Path kinds of the baseline.
enum { PATH_LINE = 0, PATH_OVAL = 1, PATH_OPEN = 2, PATH_CLOSED = 3 };
inline bool isClosedPath(int kind) { return kind == PATH_OVAL || kind == PATH_CLOSED; }

// Bits of cwElement::flags.
enum : WORD {
    ELEMENT_BOUNDS_STALE = 0x0001,  // bounds are out of date
    ELEMENT_OUTLINE_SHOWN = 0x0002  // the selection outline is drawn on the screen
};

struct cwElement {
    int16_t selStart;      // text selection anchor, a character index
    int16_t selEnd;        // other end; == selStart for a caret
    WORD flags;            // ELEMENT_ bits
    int16_t selected;      // 1 when selected
    HGLOBAL hChars;        // character records, 0 without text
    int16_t pathKind;      // PATH_ kind of the baseline
    int16_t ascent;        // whole points from the baseline to the top path
    int16_t descent;       // whole points used for the descender path
    HGLOBAL hBaseNodes;    // node arrays (cwNode), nodeCount each
    HGLOBAL hTopNodes;
    HGLOBAL hDescNodes;
    int16_t nodeCount;     // at least 2
    int16_t charCount;
    int16_t bounds[4];     // left, top, right, bottom in whole page points; valid while not stale
    int16_t justification;
    int16_t reservedWord;  // kept and written unchanged
    WORD elementFlags;     // tailoring and fitting bits; bit 3 also changes the descender path
    int32_t reservedLong[3];
};

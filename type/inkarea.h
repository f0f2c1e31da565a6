// Where an element's glyphs are known to show on the screen, joined over all
// of its characters, and kept from one asking to the next: an edit at the end
// of a long text then joins only the boxes after the first character it
// changed, not every box again.
//
// What is kept, per characters' block (a few blocks), is the join of the
// boxes of the characters before each position, in a discardable block. A
// change to a character's box, state, place or code, and every insertion or
// removal, must be reported (noteInkChange, noteTextChange) before the next
// asking; what comes after the first reported position is joined again.
#pragma once

#include "model/element.h"
#include "platform/wintypes.h"
#include "type/charrec.h"

// Joins to *area (buffer pixels) the boxes where element's characters are
// known to show at this zoom and scroll, as UnionRect with each box in turn
// would: a space and a character whose box is not known add nothing; an empty
// area joined only with empty boxes becomes the empty rectangle.
void joinTextInk(HWND hwnd, cwElement *element, RECT *area);

// Where a repaint may pass over characters: from (a multiple of 64) when the
// 64 characters from there (fewer at the end) are not all known to miss clip
// (buffer pixels) at this zoom and scroll; else the index after them, each
// being a space or a glyph whose box, known, misses clip. Known means as of
// the last joinTextInk with nothing reported since.
int skipInkRun(const cwElement *element, int from, const RECT &clip, int scale, Fixed scrollX,
               Fixed scrollY);

// record, a character of some element's block, may show elsewhere or not at
// all from now on (its cache or box changes).
void noteInkChange(const cwChar *record);
// The same for a record known to lie in block hChars: only that block's join
// is looked at.
void noteInkChangeIn(HGLOBAL hChars, const cwChar *record);
// The characters of block hChars from index from on changed, moved or were
// inserted or removed (the bounds kept of their places hear of it too).
void noteTextChange(HGLOBAL hChars, int from);
// Drops what is kept for block hChars (about to be freed or handed over).
void forgetTextInk(HGLOBAL hChars);

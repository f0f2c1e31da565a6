// Where the characters of an element sit on its baseline: advance widths
// measured through the screen's outline fonts, the layout by arc length with
// kerning and the four justifications, the offsets "Extend Path" needs, and
// the bookkeeping of the per-character outline caches (stale marks, freeing).
//
// Lengths are Fixed points along the baseline; advances are whole points.
#pragma once

#include "core/fixedat.h"
#include "model/element.h"
#include "platform/wintypes.h"
#include "type/charrec.h"

// Advance of record's character in whole points, measured on hdc (a screen
// context): a font of its face (the backup face when the manager lacks it,
// which also sets faceAvailable) at the pixel height of its size is made and
// GetCharWidth read; the pixels go back to points. record->size when no font
// can be made.
int charAdvance(HWND hwnd, HDC hdc, cwChar *record);

// Sum over the characters of kern plus advance (Fixed points): the length the
// text needs on its path. Measured on hdc.
Fixed getTextLength(HWND hwnd, HDC hdc, cwChar *chars, int count);

// Sets startLen and endLen of every character of element (hChars locked
// here), measuring on hdc: kerning is space before a character; right and
// centre move the whole text; justify shares the slack among the spaces and
// places like left when there are none or the text does not fit.
// A layout kept with keepTextLayout is taken as it is, once: nothing is measured.
void layoutText(HWND hwnd, HDC hdc, cwElement *element);

// The same for left-justified text whose characters before from are laid out
// already and unchanged: only from on is measured and placed (where a whole
// layout puts them, since a left-justified character's place depends only on
// those before it). Any other justification is laid out whole.
void layoutTextFrom(HWND hwnd, HDC hdc, cwElement *element, int from);

// The layout element's characters hold was just made on hdc, and the caller
// changes nothing that moves a glyph before the next layoutText of element
// (the repaint that follows an edit): that layout then measures nothing. Kept
// for one element and taken once; its characters' block, count,
// justification, path length and the context's resolution must still be
// those of now. reshapeText and forgetKeptLayout drop it.
void keepTextLayout(HWND hwnd, HDC hdc, cwElement *element);
// Drops a kept layout of the characters' block hChars (about to be freed or
// changed).
void forgetKeptLayout(HGLOBAL hChars);

// Where the text starts on the baseline (*start, points) and how far it runs
// past the path (*overflow, points) by the justification: left gives the
// text's length less the path's (negative while it fits), right 0, centre
// the negated start, justify 0 while the path is longer. An unknown
// justification leaves both untouched.
void getTextLineOffsets(HWND hwnd, HDC hdc, cwElement *element, Fixed *start, Fixed *overflow);

// layoutText on a window context of the drawing window hwnd.
void setupTextLocation(HWND hwnd, cwElement *element);

// Marks a valid outline cache stale (state 1 becomes 3).
void reshapeChar(HWND hwnd, cwChar *record);
// reshapeChar for a character whose new place its element's layout has just
// reported (layoutText, layoutTextFrom; nothing joined the glyph boxes
// since): the kept glyph areas already start over before it, so none is
// looked at again, which reshapeChar does for every area kept.
void reshapePlacedChar(cwChar *record);
// reshapeChar for every character of element; sets boundsStale and drops a
// kept layout (what made the caches stale may move the glyphs).
void reshapeText(HWND hwnd, cwElement *element);

// Frees the cache blocks of character index (handles become 0). With
// compact the records after it move down one place; the caller lowers
// charCount.
void deleteChar(HWND hwnd, cwElement *element, int index, int compact);
// The same on a record the caller has locked.
void freeCharCache(cwChar *record);

// The text routines the document model calls: defaults for a new element's
// ascent and descent, layout and drawing hooks, the caret, copying and
// freeing an element's characters and the region its text covers.
//
// They live with the text itself (type/attrs.h, type/text.h, type/char.h,
// type/charcache.h, type/caret.h); the model sees only these declarations.
#pragma once

#include "core/geom.h"
#include "model/element.h"
#include "platform/wintypes.h"
#include "type/charrec.h"

// Fills record's weight, italic, style bits, size and face from the defaults
// for new text in MainED; other fields are left as they are.
void getTextDefaults(HWND hwnd, cwChar *record);

// Ascent and descent in whole points of record's face at its size, from the
// font manager's metrics (record->faceAvailable is set on the way).
int getFontSize(HWND hwnd, cwChar *record);
int getFontDescent(HWND hwnd, cwChar *record);

// Marks every character's cached outline stale and sets boundsStale.
void reshapeText(HWND hwnd, cwElement *element);
// Marks one character's cached outline stale (a valid one only).
void reshapeChar(HWND hwnd, cwChar *record);
// Lays the characters out along the baseline (startLen, endLen).
void setupTextLocation(HWND hwnd, cwElement *element);
// Drops the layout kept for the next repaint of the characters' block hChars,
// and the join of its glyphs' boxes (type/inkarea.h).
void forgetKeptLayout(HGLOBAL hChars);
void forgetTextInk(HGLOBAL hChars);
// Counts every record of where a glyph shows: while it stands still, no
// element's known area has grown.
unsigned long cwInkBoxCount(void);
// Draws the element's characters on hdc (the paint context).
void drawText(HWND hwnd, cwElement *element, HDC hdc);
// Draws the characters on another context (metafile, bitmap), offset (whole
// points) subtracted from page coordinates; colour or black, filled or
// contours only.
void imageText(HWND hwnd, cwElement *element, HDC hdc, POINT offset, int useColour,
               int outlineOnly);

// The caret of the text tool: hide it (with the selection highlight when
// hideSelection; hold keeps it hidden until shown by force), and set the
// current attributes from the first selected element after undo.
void hideCaret(HWND hwnd, int hideSelection, int hold);
void initializeTextCursor(HWND hwnd);
// Refreshes the current attributes from the caret position in element.
void setCurrentAttributes(HWND hwnd, cwElement *element);
// Marks the caret as moved: the next typing, deleting or kerning takes a
// fresh undo snapshot.
void setCursorMoved(HWND hwnd);

// Gives destination its own copy of source's characters (destination's
// hChars is overwritten, not freed). Answers 1, or 0 with destination->hChars
// 0 when memory runs out (the out-of-memory box has been shown).
int duplicateText(HWND hwnd, cwElement *destination, const cwElement *source);
// Frees the characters (and their caches); hChars and charCount become 0.
// Sets boundsStale.
void deleteText(HWND hwnd, cwElement *element);

// Grows *area (buffer pixels) by where the screen shows the element's glyphs
// as far as that is known for the current zoom and scroll: a glyph bent far
// out by its top path can reach past the element's bounds.
void addTextInkArea(HWND hwnd, cwElement *element, RECT *area);

// A new region covering the text band between character positions from and
// to (boundaries at character middles when middles), in whole page points
// when inPoints, else in window pixels. 0 when from == to or memory is
// short. The caller deletes the region.
HRGN getTextRegion(HWND hwnd, cwElement *element, int from, int to, int middles, int inPoints);

// Where the text starts on the baseline (*start, points, negative before the
// path's start) and how far it runs past the path's end (*overflow, points).
void getTextLineOffsets(HWND hwnd, HDC hdc, cwElement *element, Fixed *start, Fixed *overflow);

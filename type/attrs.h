// Text attributes: the current-attributes record that the next typed
// character is copied from, the defaults of new text kept in MainED, the
// ascent and descent of a face at a size, and the commands that restyle the
// selected text (font, size, style, colour, justification, tailoring,
// kerning).
//
// Everything takes the drawing window first and reaches MainED through it.
// Selected elements are those whose selected is 1; "the text tool is active"
// means nWhatTool answers textTool. Advances and kerns of one element's text
// may add up to at most MAX_TEXT_LENGTH (3600.0 points) and, for the size,
// font and kerning commands, not below 0; a command that would leave those
// bounds shows message 544 and changes nothing.
#pragma once

#include "model/element.h"
#include "platform/wintypes.h"
#include "type/charrec.h"

// "Command not executed. This would exceed object's size limits."
enum { MSG_SIZE_LIMITS = 544 };

// The current attributes, one for the program: weight, italic, styleBits,
// styleExtra, faceAvailable, faceName, size, color and kern are what the
// next typed character receives. The layout and cache fields are unused.
extern cwChar currentChar;

// Fills record's weight, italic, styleBits, size and faceName from MainED's
// defaults; the other fields are left as they are. Nothing without MainED.
void getTextDefaults(HWND hwnd, cwChar *record);

// Ascent (getFontSize) and descent (getFontDescent) in whole points of
// record's face at its size: a font of em height size pixels is made on a
// screen context and its text metrics read, so pixels stand for points.
// Sets record->faceAvailable from the font manager (0: the backup face was
// measured). record->size when no font can be made.
int getFontSize(HWND hwnd, cwChar *record);
int getFontDescent(HWND hwnd, cwChar *record);

// ---- what the menus and dialogs show ----
// With the text tool active and a document that has elements the value of
// currentChar, otherwise MainED's default. face receives at most 31
// characters and a terminator (32 bytes).
void getCurrentFont(HWND hwnd, char *face);
int getCurrentSize(HWND hwnd);
void getCurrentStyle(HWND hwnd, int *weight, int *italic, int *styleBits);
void getCurrentColor(HWND hwnd, int16_t color[4]);
// The value of the last selected element in document order, else the default.
int getCurrentJustification(HWND hwnd);
WORD getCurrentElementFlags(HWND hwnd);
// The kern in em of the character the kerning commands would change first in
// the first selected element with text (the one after the selection's start,
// or the one at the caret), while the text tool is active; 0.0 otherwise and
// for a caret at either end of the text.
double getCurrentKerning(HWND hwnd);

// Refreshes currentChar from element's caret: the attributes of the
// character before the caret (the first selected one with a selection), the
// kern of the one the kerning commands would change; MainED's defaults with
// faceAvailable 1 and kern 0 when element is null, has no text or the caret
// is at 0. Shows currentChar in the status bar while the text tool is active.
void setCurrentAttributes(HWND hwnd, cwElement *element);

// ---- the restyling commands ----
// Each answers 1 when it went ahead, 0 when it refused (message 544 shown)
// or had nothing to work with. The value becomes the default and enters
// currentChar; elements without text of the selection take the new ascent
// and descent; with the text tool active the selected characters of every
// selected element take it, and an element whose tallest character changed
// is resized. One undo snapshot before the first element changes.
int changedFont(HWND hwnd, const char *face);
int changedSize(HWND hwnd, int size);
int changedStyle(HWND hwnd, int weight, int italic, int styleBits);
// index: entry 0..15 of the current palette's colour table (MainED
// hColorTable). 0 for another index or without a table.
int changedColor(HWND hwnd, int index);
// value becomes the default and every selected element's; text is laid out
// again (with the caret moved while the text tool is active).
int changedJustification(HWND hwnd, int value);
// value (tailoring bits 0-2, STRETCH_TO_FIT) becomes the default and every
// selected element's; an element whose STRETCH_TO_FIT bit changed is
// reshaped (its descender path depends on it), the others only laid out.
int changedElementFlags(HWND hwnd, WORD value);
// Only with the text tool active: the characters kernSelectedText would
// change (the one at a caret inside the text, or the gaps inside a
// selection) get kern em x their size.
int changedKerning(HWND hwnd, double em);

// ---- fit checks (the text tool active; answer 1 when the change fits) ----
// Every selected element with text and a non-empty selection must keep the
// sum of its kerns and advances, measured with the change applied to the
// selected characters (the affected ones for kerning), within 0..3600.0
// points. Elements with only a caret are not checked.
int fontChangeFits(HWND hwnd, const char *face);
int sizeChangeFits(HWND hwnd, int size);
int kernChangeFits(HWND hwnd, double em);

// The characters the kerning commands change in element, as [*first, *end):
// the one at a caret strictly inside the text, or, for a selection lo..hi,
// the gaps inside it (characters lo + 1 .. hi - 1). Answers 0 when there is
// none (no text, a caret at either end, a selection of one character).
int getKernRange(const cwElement *element, int *first, int *end);

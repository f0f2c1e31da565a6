// The characters of an element: typing, deleting, copying and pasting
// through the clipboard, case conversion, kerning by steps, copies for
// duplicated elements and undo, and the mark that makes a run of typing one
// undo step.
//
// Everything takes the drawing window first. element points into MainED's
// element array locked by the caller (none of these grow or shrink that
// array). A change to an element's characters marks their outlines stale,
// lays the text out again and invalidates the element's area.
#pragma once

#include "model/element.h"
#include "platform/wintypes.h"
#include "type/charrec.h"

// Inserts code at element's caret (a selection is deleted first) with the
// attributes of currentChar. Typed at the end of a left-justified text the
// new character alone is placed and drawn; anywhere else the element is laid
// out again and invalidated. Answers 1; 0 when nothing was inserted: the text
// would pass MAX_TEXT_LENGTH (message 544) or memory ran out (the allocator
// has said so). The caret is shown again either way.
int addText(HWND hwnd, cwElement *element, int code);

// key VK_BACK (8) deletes the selection or the character before the caret,
// VK_DELETE (46) the selection or the one after it; flag has no effect. A
// caret at 0 (Backspace) or at the end (Delete) deletes nothing. The last
// character gone, the array is freed. Answers 1 when something was deleted.
int deleteSelectedCharacters(HWND hwnd, cwElement *element, int key, int flag);

// Frees every character's outline cache and the array: hChars and charCount
// become 0; sets boundsStale.
void deleteText(HWND hwnd, cwElement *element);

// Gives destination its own copy of source's charCount characters, each
// without an outline cache (destination's hChars is overwritten, not freed).
// Answers 1, or 0 with destination->hChars 0 when memory ran out.
int duplicateText(HWND hwnd, cwElement *destination, const cwElement *source);

// Puts the codes of the selected characters, then a zero byte, on the
// clipboard as CF_TEXT (opened for the main window). Answers 1 when done; 0
// without a selection or when the clipboard is busy or memory short.
int copyText(HWND hwnd, cwElement *element);
// Inserts, with addText, every byte of 32 or more of the clipboard's CF_TEXT
// up to its zero byte; line breaks, tabs and other control bytes are
// skipped. Stops at the first byte addText refuses. Answers the number of
// characters inserted.
int pasteText(HWND hwnd, cwElement *element);

// "Uppercase": every lower-case character between the selection ends of
// every selected element with text becomes upper case (the 8-bit ANSI
// letters). One undo snapshot for the whole command, before the first
// change. Answers the number of elements that changed.
int convertTextCase(HWND hwnd);

// Kerning by steps in the first selected element, when it has text and a
// selection or a caret strictly inside the text: the character at the caret,
// or each gap inside the selection, gets points (1, or 5) more (direction
// kernOutTool, 7) or less (kernInTool, 6) kern, scaled against the zoom so
// that a step is the same distance on the screen at every magnification.
// No length limit applies. currentChar takes the first changed kern and the
// status bar shows that character. Answers 1 when something changed.
int kernSelectedText(HWND hwnd, int direction, int points);

// The layout of e changed: its text is shaped again, its caches go stale,
// its text is placed again and its new area invalidated (the caller
// invalidated the old one before the change).
void relayoutText(HWND hwnd, cwElement *e);

// The undo snapshot of the text commands: taken when setCursorMoved was
// called since the last one, so a run of typing, deleting or kerning after
// one caret move is one undo step.
void registerText(HWND hwnd);
void setCursorMoved(HWND hwnd);

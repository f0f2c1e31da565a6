// The document: MainED's ordered element array (index 0 at the back, drawn
// first), its one-level undo copy, stacking order and the selection of whole
// elements, and the operations that run an element operation over every
// element. The repaint and zoom entry points live in model/docview.h.
//
// Every operation takes the drawing window first and reaches MainED through
// it; none keeps an element index or pointer past its return.
#pragma once

#include "core/fixedat.h"
#include "core/geom.h"
#include "model/docview.h"
#include "model/element.h"
#include "platform/wintypes.h"

// Frees every element's content, the element array and the undo copy; both
// counts become 0. hwnd may be any window of the program.
void deleteDocument(HWND hwnd);

// Images every element (the selected ones only unless all) on hdc through
// imageElement; offset (whole points) is subtracted from page coordinates.
void imageDocument(HWND hwnd, HDC hdc, POINT offset, int useColour, int outlineOnly, int all);
// Marks every element's text for layout after the scale changed.
void reshapeDocument(HWND hwnd);
// "Extend Path": undo snapshot, then extendElement on every selected element.
void extendDocument(HWND hwnd);
// selectElement(state) on every element.
void selectDocument(HWND hwnd, int state);
// Undo snapshot, then a copy 36 pixels right and down of every element that
// was selected, appended in the order of the sources; the copies are
// selected and the sources deselected. Stops at the first failure.
void duplicateDocument(HWND hwnd);

// The undo snapshot, taken before every change: marks the document changed,
// drops the old undo copy and deep-copies the elements into a new one. When
// memory runs out there is simply no undo copy; the change goes ahead.
void registerDocument(HWND hwnd);
// Exchanges the document with its undo copy and repaints; a second undo
// brings the undone state back. Before any snapshot the document is
// exchanged with an empty one. Typing after it takes its own snapshot.
void undoDocument(HWND hwnd);

enum { DOC_RECT_CANVAS = 0, DOC_RECT_SELECTED = 1, DOC_RECT_ALL = 2 };
// Whole points: the canvas (mode 0), or the union of the bounds (refreshed
// first) of the selected (mode 1) or of all (mode 2) elements. With nothing
// to unite the rectangle is the inverted (1584, 1584, 0, 0).
void getDocumentRect(HWND hwnd, int mode, RECT *rect);
// Non-zero when at least one element is selected.
int getDocumentSelect(HWND hwnd);
// Draws or removes the selection outline of every selected element on the
// window's own context clipped to the canvas.
void showAllOutlines(HWND hwnd);
void hideAllOutlines(HWND hwnd);

// Restacking of the selected elements, each with an undo snapshot first and
// a repaint after (nothing on an empty document). Forward: every run of
// selected elements with an unselected one directly in front swaps places
// with it (A*, B, C*, D*, E -> B, A*, E, C*, D*); Backward the mirror image
// (A*, B, C*, D*, E -> A*, C*, D*, B, E). To front / to back: the selected
// elements go to the front / back keeping their order, the others keep
// theirs (A*, B, C* -> B, A*, C*).
void shiftElementsForward(HWND hwnd);
void shiftElementsBackward(HWND hwnd);
void shiftElementsToFront(HWND hwnd);
void shiftElementsToBack(HWND hwnd);

// Keeps only the front-most selected element selected.
void deselectElementsExceptTop(HWND hwnd);
// Selects (and shows the outline of) every element whose region meets the
// rectangle with corners c1, c2 (page points, any order): the band around
// the path for an element without text, its text for one with text. Nothing
// is deselected.
void selectElementsInMarquee(HWND hwnd, FPOINT c1, FPOINT c2);
// Undo snapshot, then deletes every selected element.
void deleteSelectedElements(HWND hwnd);
// Undo snapshot, then deletes every element and repaints.
void deleteAllElements(HWND hwnd);

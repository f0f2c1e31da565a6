// The document on paper and in PostScript: every element in stacking order
// (back to front), through the character output of its text.
#pragma once

#include "model/element.h"
#include "platform/wintypes.h"
#include "type/charout.h"

// printGDIText of the element, unless selectedOnly and it is not selected.
void printGDIElement(HWND hwnd, cwElement *element, HDC hdc, const RECT *pageRect,
                     int selectedOnly);
// printGDIElement on every element; pageRect in whole points.
void printGDIDocument(HWND hwnd, HDC hdc, const RECT *pageRect, int selectedOnly);

// printPSText of the element (1 for an unselected one when selectedOnly).
int printPSElement(HWND hwnd, cwElement *element, const cwPSOut *out, const RECT *rect, int mode,
                   int selectedOnly);
// printPSElement on every element, stopping at the first failure. 1 when
// all succeed or the document is empty.
int printPSDocument(HWND hwnd, const cwPSOut *out, const RECT *rect, int mode, int selectedOnly);

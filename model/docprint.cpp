/*
 * Walks the elements from index 0 upward, so front text is output after, and paints over, the text
 * behind it.
 */
#include "model/docprint.h"

void printGDIElement(HWND hwnd, cwElement *element, HDC hdc, const RECT *pageRect,
                     int selectedOnly) {
    if (element && (element->selected || !selectedOnly))
        printGDIText(hwnd, element, hdc, pageRect);
}

void printGDIDocument(HWND hwnd, HDC hdc, const RECT *pageRect, int selectedOnly) {
    // Without a main window or elements, count() is 0 and nothing prints.
    ElementsLock lock(hwnd);
    for (int i = 0; i < lock.count(); ++i)
        printGDIElement(hwnd, lock.at(i), hdc, pageRect, selectedOnly);
}

int printPSElement(HWND hwnd, cwElement *element, const cwPSOut *out, const RECT *rect, int mode,
                   int selectedOnly) {
    // A skipped or null element must answer 1, since 0 would end printPSDocument's loop.
    if (!element || (selectedOnly && !element->selected))
        return 1;
    return printPSText(hwnd, element, out, rect, mode);
}

int printPSDocument(HWND hwnd, const cwPSOut *out, const RECT *rect, int mode, int selectedOnly) {
    ElementsLock lock(hwnd);
    // If element 2 of 5 fails, 0 and 1 have already been output and 3 and 4 are not tried.
    for (int i = 0; i < lock.count(); ++i)
        if (!printPSElement(hwnd, lock.at(i), out, rect, mode, selectedOnly))
            return 0;
    return 1;
}

#include "model/document.h"

#include <cstring>

#include "core/mained.h"
#include "core/memory.h"
#include "core/misc.h"
#include "model/outline.h"
#include "model/textcalls.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "view/draw.h"
#include "view/toolbox.h"

namespace {

// Frees the content of count elements and the array that holds them.
void freeElementArray(HWND hwnd, HGLOBAL array, int count) {
    if (!array)
        return;
    {
        BlockLock<cwElement> elements(array);
        if (elements)
            for (int i = 0; i < count; ++i)
                deleteElementContent(hwnd, &elements[i]);
    }
    floatfree(array);
}

// Moves the record at from to position to, shifting the records between by
// one place; stacking order is index order.
void moveRecord(cwElement *elements, int from, int to) {
    if (from == to)
        return;
    cwElement moving = elements[from];
    if (from < to)
        memmove(&elements[from], &elements[from + 1], (size_t)(to - from) * sizeof(cwElement));
    else
        memmove(&elements[to + 1], &elements[to], (size_t)(from - to) * sizeof(cwElement));
    elements[to] = moving;
}

// The common frame of the four restacking commands.
template <class Restack>
void restack(HWND hwnd, Restack order) {
    {
        ElementsLock lock(hwnd);
        if (!lock || lock.count() == 0)
            return;
    }
    registerDocument(hwnd);
    {
        ElementsLock lock(hwnd);
        if (lock.count())
            order(lock.elements(), lock.count());
    }
    eraseDocument(hwnd);
}

void drawAllOutlines(HWND hwnd, bool show) {
    ElementsLock lock(hwnd);
    if (!lock.count())
        return;
    int saved = 0;
    HDC hdc = getClippedWindowDC(hwnd, &saved);
    if (!hdc)
        return;
    if (show)
        showOutlines(hwnd, lock.elements(), lock.count(), hdc);
    else
        hideOutlines(hwnd, lock.elements(), lock.count(), hdc);
    releaseClippedWindowDC(hwnd, hdc, saved);
}

// The start of a command over the whole document: takes the undo snapshot
// and answers the element count before the command, -1 without a record.
int registerDocumentCount(HWND hwnd) {
    registerDocument(hwnd);
    MainEDLock ed(hwnd);
    return ed ? ed->elementCount : -1;
}

}  // namespace

void deleteDocument(HWND hwnd) {
    MainEDLock ed(hwnd);
    if (!ed)
        return;
    freeElementArray(hwnd, ed->hElements, ed->elementCount);
    freeElementArray(hwnd, ed->hUndoElements, ed->undoElementCount);
    ed->hElements = ed->hUndoElements = 0;
    ed->elementCount = ed->undoElementCount = 0;
}

void imageDocument(HWND hwnd, HDC hdc, POINT offset, int useColour, int outlineOnly, int all) {
    ElementsLock lock(hwnd);
    for (int i = 0; i < lock.count(); ++i)
        imageElement(hwnd, lock.at(i), hdc, offset, useColour, outlineOnly, all);
}

void reshapeDocument(HWND hwnd) {
    ElementsLock lock(hwnd);
    for (int i = 0; i < lock.count(); ++i)
        reshapeText(hwnd, lock.at(i));
}

void extendDocument(HWND hwnd) {
    registerDocument(hwnd);
    ElementsLock lock(hwnd);
    for (int i = 0; i < lock.count(); ++i)
        if (lock.at(i)->selected)
            extendElement(hwnd, lock.at(i));
}

void selectDocument(HWND hwnd, int state) {
    ElementsLock lock(hwnd);
    for (int i = 0; i < lock.count(); ++i)
        selectElement(hwnd, lock.at(i), state);
}

void duplicateDocument(HWND hwnd) {
    const int count = registerDocumentCount(hwnd);
    if (count < 0)
        return;
    // Only the elements that existed before: the copies are appended behind them.
    for (int i = 0; i < count; ++i)
        if (getElementSelect(hwnd, i) && duplicateElement(hwnd, i, 36, 36) < 0)
            break;
}

void registerDocument(HWND hwnd) {
    MainEDLock ed(hwnd);
    if (!ed)
        return;
    ed->docFlags |= DOC_CHANGED;
    // The new copy is made while the old one still exists: the old copy is
    // freed only once it is replaced or has become useless.
    HGLOBAL copy = 0;
    const int count = ed->hElements ? ed->elementCount : 0;
    bool made = true;
    if (count > 0) {
        copy = floatalloc((DWORD)count * sizeof(cwElement));
        made = copy != 0;
        if (copy) {
            BlockLock<cwElement> from(ed->hElements), to(copy);
            int done = 0;
            if (from && to)
                while (done < count && copyElementContent(hwnd, &to[done], &from[done]))
                    ++done;
            if (done < count) {
                if (to)
                    for (int i = 0; i < done; ++i)
                        deleteElementContent(hwnd, &to[i]);
                to.unlock();
                floatfree(copy);
                copy = 0;
                made = false;
            }
        }
    }
    // Without a new copy the old one would undo to the state before some
    // earlier change, skipping this one: it goes, and Undo is unavailable
    // until the next snapshot succeeds. The change itself goes ahead.
    freeElementArray(hwnd, ed->hUndoElements, ed->undoElementCount);
    ed->hUndoElements = copy;
    ed->undoElementCount = (int16_t)(made ? count : 0);
    if (made)
        ed->docFlags &= (BYTE)~DOC_NO_UNDO;
    else
        ed->docFlags |= DOC_NO_UNDO;
}

void undoDocument(HWND hwnd) {
    {
        MainEDLock ed(hwnd);
        if (!ed || (ed->docFlags & DOC_NO_UNDO))
            return;
    }
    const bool typing = currentTool(hwnd) == textTool;
    if (typing)
        hideCaret(hwnd, 1, 0);
    {
        MainEDLock ed(hwnd);
        if (!ed)
            return;
        HGLOBAL h = ed->hElements;
        ed->hElements = ed->hUndoElements;
        ed->hUndoElements = h;
        int16_t n = ed->elementCount;
        ed->elementCount = ed->undoElementCount;
        ed->undoElementCount = n;
    }
    {
        // The state brought back keeps the glyphs it drew when it was
        // current, bent for the magnification and view of that time: they
        // are bent afresh for the present ones.
        ElementsLock lock(hwnd);
        for (int i = 0; i < lock.count(); ++i) {
            cwElement *e = lock.at(i);
            BlockLock<cwChar> chars(e->hChars);
            for (int c = 0; chars && c < e->charCount; ++c)
                reshapeChar(hwnd, &chars[c]);
        }
    }
    if (typing)
        initializeTextCursor(hwnd);
    // The undo copy now holds the undone state: typing that follows must
    // snapshot the document it changes, or undoing the typing would bring
    // back the undone state instead of the one it was typed into.
    setCursorMoved(hwnd);
    eraseDocument(hwnd);
}

void getDocumentRect(HWND hwnd, int mode, RECT *rect) {
    if (mode == DOC_RECT_CANVAS) {
        SetRect(rect, 0, 0, CANVAS_POINTS, CANVAS_POINTS);
        return;
    }
    SetRect(rect, CANVAS_POINTS, CANVAS_POINTS, 0, 0);
    ElementsLock lock(hwnd);
    for (int i = 0; i < lock.count(); ++i) {
        cwElement *e = lock.at(i);
        if (mode == DOC_RECT_SELECTED && !e->selected)
            continue;
        getElementBoundingBox(hwnd, e);
        if (e->bounds[0] < rect->left) rect->left = e->bounds[0];
        if (e->bounds[1] < rect->top) rect->top = e->bounds[1];
        if (e->bounds[2] > rect->right) rect->right = e->bounds[2];
        if (e->bounds[3] > rect->bottom) rect->bottom = e->bounds[3];
    }
}

int getDocumentSelect(HWND hwnd) {
    ElementsLock lock(hwnd);
    for (int i = 0; i < lock.count(); ++i)
        if (lock.at(i)->selected)
            return 1;
    return 0;
}

void showAllOutlines(HWND hwnd) { drawAllOutlines(hwnd, true); }

void hideAllOutlines(HWND hwnd) { drawAllOutlines(hwnd, false); }

void shiftElementsForward(HWND hwnd) {
    restack(hwnd, [](cwElement *e, int n) {
        int i = n - 1;
        while (i >= 0) {
            if (!e[i].selected) {
                --i;
                continue;
            }
            int end = i, start = i;
            while (start > 0 && e[start - 1].selected)
                --start;
            // The unselected element in front of the run goes behind it; a
            // run at the front stays.
            if (end + 1 < n && !e[end + 1].selected)
                moveRecord(e, end + 1, start);
            i = start - 1;
        }
    });
}

void shiftElementsBackward(HWND hwnd) {
    restack(hwnd, [](cwElement *e, int n) {
        int i = 0;
        while (i < n) {
            if (!e[i].selected) {
                ++i;
                continue;
            }
            int start = i, end = i;
            while (end + 1 < n && e[end + 1].selected)
                ++end;
            if (start > 0 && !e[start - 1].selected)
                moveRecord(e, start - 1, end);
            i = end + 1;
        }
    });
}

void shiftElementsToFront(HWND hwnd) {
    restack(hwnd, [](cwElement *e, int n) {
        int place = n - 1;
        for (int i = n - 1; i >= 0; --i)
            if (e[i].selected)
                moveRecord(e, i, place--);
    });
}

void shiftElementsToBack(HWND hwnd) {
    restack(hwnd, [](cwElement *e, int n) {
        int place = 0;
        for (int i = 0; i < n; ++i)
            if (e[i].selected)
                moveRecord(e, i, place++);
    });
}

void deselectElementsExceptTop(HWND hwnd) {
    ElementsLock lock(hwnd);
    int top = -1;
    for (int i = 0; i < lock.count(); ++i)
        if (lock.at(i)->selected)
            top = i;
    if (top < 0)
        return;
    selectDocument(hwnd, 0);
    selectElement(hwnd, lock.at(top), 1);
}

void selectElementsInMarquee(HWND hwnd, FPOINT c1, FPOINT c2) {
    FPOINT corners[2] = {{c1.x < c2.x ? c1.x : c2.x, c1.y < c2.y ? c1.y : c2.y},
                         {c1.x < c2.x ? c2.x : c1.x, c1.y < c2.y ? c2.y : c1.y}};
    POINT pts[2];
    convertFixedToPoints(corners, pts, 2);
    HRGN marquee = CreateRectRgn(pts[0].x, pts[0].y, pts[1].x, pts[1].y);
    HRGN meet = CreateRectRgn(0, 0, 0, 0);
    if (!marquee || !meet) {
        if (marquee)
            DeleteObject(marquee);
        if (meet)
            DeleteObject(meet);
        return;
    }
    ElementsLock lock(hwnd);
    int saved = 0;
    HDC hdc = lock.count() ? getClippedWindowDC(hwnd, &saved) : 0;
    for (int i = 0; i < lock.count(); ++i) {
        cwElement *e = lock.at(i);
        // Text covers the path of an element that has it: only its text counts.
        HRGN region = getElementRegion(hwnd, e, e->hChars == 0, 1);
        if (!region)
            continue;
        int kind = CombineRgn(meet, region, marquee, RGN_AND);
        DeleteObject(region);
        if (kind == ERROR || kind == NULLREGION)
            continue;
        e->selected = 1;
        if (hdc)
            showOutline(hwnd, e, hdc, 0, 0);
    }
    if (hdc)
        releaseClippedWindowDC(hwnd, hdc, saved);
    DeleteObject(meet);
    DeleteObject(marquee);
}

void deleteSelectedElements(HWND hwnd) {
    registerDocument(hwnd);
    for (;;) {
        int index = -1;
        {
            ElementsLock lock(hwnd);
            for (int i = lock.count() - 1; i >= 0 && index < 0; --i)
                if (lock.at(i)->selected)
                    index = i;
        }
        if (index < 0)
            return;
        deleteElement(hwnd, index, 1);
        MainEDLock ed(hwnd);
        ed->elementCount--;
    }
}

void deleteAllElements(HWND hwnd) {
    const int count = registerDocumentCount(hwnd);
    if (count < 0)
        return;
    for (int i = 0; i < count; ++i)
        deleteElement(hwnd, i, 0);
    MainEDLock ed(hwnd);
    floatfree(ed->hElements);
    ed->hElements = 0;
    ed->elementCount = 0;
    eraseDocument(hwnd);
}

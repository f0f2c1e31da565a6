#include "shell/commands.h"

#include "core/mained.h"
#include "core/misc.h"
#include "io/cpypaste.h"
#include "model/docview.h"
#include "model/document.h"
#include "model/element.h"
#include "platform/user.h"
#include "shell/startup.h"
#include "type/caret.h"
#include "type/text.h"
#include "view/toolbox.h"

namespace {

struct Windows {
    HWND draw = 0, toolbox = 0, rulers[3] = {};
};

Windows windowsOf(HWND mainWindow) {
    Windows w;
    MainEDLock ed(mainWindow);
    if (ed) {
        w.draw = ed->hwndDraw;
        w.toolbox = ed->hwndToolbox;
        w.rulers[0] = ed->hwndRulerV;
        w.rulers[1] = ed->hwndRulerH;
        w.rulers[2] = ed->hwndRulerCorner;
    }
    return w;
}

// The text commands act on the first selected element; 0 when there is none.
template <class F> int onFirstSelected(HWND draw, F f) {
    ElementsLock lock(draw);
    for (int i = 0; lock && i < lock.count(); ++i)
        if (lock.at(i)->selected)
            return f(lock.at(i));
    return 0;
}

// Toggles a bit of viewFlags; answers the new state of the bit.
int toggleViewFlag(HWND mainWindow, BYTE bit) {
    MainEDLock ed(mainWindow);
    if (!ed)
        return 0;
    ed->viewFlags ^= bit;
    return (ed->viewFlags & bit) != 0;
}

}  // namespace

int doEdit(HWND mainWindow, UINT command) {
    Windows w = windowsOf(mainWindow);
    if (!w.draw)
        return 0;
    const int tool = nWhatTool(w.toolbox);
    pleaseWait(mainWindow);
    int done = 1;
    switch (command) {
    case 8193:
        // Undo's accelerator holds Alt: the drawing window must not keep thinking it is down.
        SendMessage(w.draw, WM_KEYUP, VK_MENU, 0);
        undoDocument(w.draw);
        break;
    case 8194:  // Cut
    case 8195:  // Copy
        if (tool == textTool) {
            int found = 0;
            done = onFirstSelected(w.draw, [&](cwElement *e) {
                found = 1;
                int ok = copyText(w.draw, e);
                if (ok && command == 8194)
                    deleteSelectedCharacters(w.draw, e, VK_DELETE, 0);
                return ok;
            });
            // With no element selected there is nothing to copy, and that is no failure.
            if (!found && command == 8195)
                done = 1;
        } else {
            // The selected elements as PostScript and as a picture; Cut takes
            // them away only when both reached the clipboard. Copy chosen
            // from the menu with Ctrl held puts the picture alone, without
            // the records that paste it back; Ctrl+Ins (Insert down too) is
            // the ordinary Copy.
            const int pictureOnly = command == 8195 && GetKeyState(VK_CONTROL) < 0 &&
                                    GetKeyState(VK_INSERT) >= 0;
            done = getDocumentSelect(w.draw) && doClipboard(mainWindow, pictureOnly);
            if (done && command == 8194)
                deleteSelectedElements(w.draw);
            if (!done)
                MessageBeep(0);
        }
        break;
    case 8197:  // Paste
        if (tool == textTool) {
            onFirstSelected(w.draw, [&](cwElement *e) { return pasteText(w.draw, e); });
            done = 0;
        } else {
            done = pasteElements(mainWindow);
        }
        break;
    case 8198:  // Clear
        if (tool == textTool)
            done = onFirstSelected(
                w.draw, [&](cwElement *e) { return deleteSelectedCharacters(w.draw, e, VK_DELETE, 0); });
        else if (tool == selectTool)
            deleteSelectedElements(w.draw);
        break;
    case 8199:  // Select All
        if (tool == textTool) {
            showCaret(w.draw, 1);
            selectAllText(w.draw);
        } else if (tool == selectTool || tool == rotateTool) {
            hideAllOutlines(w.draw);
            selectDocument(w.draw, 1);
            showAllOutlines(w.draw);
        }
        break;
    case 8200:  // Duplicate
        if (tool == selectTool)
            duplicateDocument(w.draw);
        break;
    default:
        done = 0;
        break;
    }
    goAhead(mainWindow);
    return done;
}

int doView(HWND mainWindow, UINT command) {
    Windows w = windowsOf(mainWindow);
    if (!w.draw)
        return 0;
    switch (command) {
    case 12291:
        fitDocumentInWindow(w.draw);
        return 1;
    case 12292:
        setDocumentSize(w.draw, 0);
        return 1;
    case 12293: {
        int on = toggleViewFlag(mainWindow, VIEW_TOOLBOX);
        ShowWindow(w.toolbox, on ? SW_SHOW : SW_HIDE);
        return 1;
    }
    case 12294: {
        if (rulerFontState != RULER_FONT_LOADED)
            return 0;
        int on = toggleViewFlag(mainWindow, VIEW_RULERS);
        for (HWND r : w.rulers)
            ShowWindow(r, on ? SW_SHOW : SW_HIDE);
        RECT client;
        GetClientRect(mainWindow, &client);
        resizeChildren(mainWindow, client.right, client.bottom);
        return 1;
    }
    case 12295:
        toggleViewFlag(mainWindow, VIEW_GRID);
        eraseDocument(w.draw);
        return 1;
    case 12296: {
        // Only how glyph edges are filled changes: the caches stay.
        {
            MainEDLock ed(mainWindow);
            if (!ed)
                return 0;
            ed->viewFlags2 ^= VIEW2_ROUGH_EDGES;
        }
        eraseDocument(w.draw);
        return 1;
    }
    case 12298:
        toggleViewFlag(mainWindow, VIEW_SNAP);
        return 1;
    case 12300:
        toggleViewFlag(mainWindow, VIEW_DRAFT);
        reshapeDocument(w.draw);
        eraseDocument(w.draw);
        return 1;
    }
    return 0;
}

int doArrange(HWND mainWindow, UINT command) {
    Windows w = windowsOf(mainWindow);
    if (!w.draw)
        return 0;
    switch (command) {
    case 16385:
        shiftElementsToFront(w.draw);
        return 1;
    case 16386:
        shiftElementsToBack(w.draw);
        return 1;
    case 16387:
        shiftElementsForward(w.draw);
        return 1;
    case 16388:
        shiftElementsBackward(w.draw);
        return 1;
    }
    return 0;
}

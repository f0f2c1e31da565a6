/*
 * Carries out the File commands and keeps the document's path, its changed and has-file flags and
 * the window title in step with what was loaded or saved. Commands enter through doFile; those
 * that would lose the document first pass saveOrAsk, which may come back into doFile with 1026 or
 * open the file dialog. A chosen name and type travel through MainED's workPath and fileTypeWord
 * to bdActionOpen or bdActionSaveas, and the name becomes docPath for a native file. MainED is
 * locked in short blocks, with the values copied out, because the functions called in between take
 * locks of their own.
 */
#include "io/wd_open.h"

#include <cstring>
#include <string>

#include "core/mained.h"
#include "core/misc.h"
#include "io/nativefmt.h"
#include "io/savesel.h"
#include "io/savewmf.h"
#include "io/vecexport.h"
#include "model/document.h"
#include "model/docview.h"
#include "model/textcalls.h"
#include "platform/file.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/metafile.h"
#include "platform/user.h"
#include "shell/dlg_mgr.h"
#include "view/toolbox.h"

namespace {

// While this is null, runFileDialog shows the dialog through doDialog.
CWFileChooser fileChooser = nullptr;

// Handles copied out of MainED. They stay 0 when the lock fails, so callers test the one they need
// before using it.
struct Windows {
    HWND draw = 0, toolbox = 0;
    HINSTANCE instance = 0;
};

Windows windowsOf(HWND mainWindow) {
    Windows w;
    MainEDLock ed(mainWindow);
    if (ed) {
        w.draw = ed->hwndDraw;
        w.toolbox = ed->hwndToolbox;
        w.instance = ed->hInstance;
    }
    return w;
}

// Answers an empty string both for an untitled document and when MainED cannot be locked; callers
// treat the two alike.
std::string docPathOf(HWND mainWindow) {
    MainEDLock ed(mainWindow);
    return ed ? std::string(ed->docPath) : std::string();
}

// Reads docPath afresh, so it has to run after the path has been set or cleared.
void setTitle(HWND mainWindow) {
    std::string path = docPathOf(mainWindow);
    showWindowTitle(mainWindow, windowsOf(mainWindow).instance, path.c_str());
}

// The document as the user names it in a question: its path as typed, or "Untitled".
std::string documentName(HWND mainWindow) {
    std::string path = docPathOf(mainWindow);
    if (!path.empty())
        return path;
    char untitled[64] = "";
    LoadString(windowsOf(mainWindow).instance, 25, untitled, sizeof untitled);
    return untitled;
}

// The document goes: the caret first (it may stand in an element), then every
// element and the undo copy; the window is repainted.
void discardDocument(HWND mainWindow) {
    Windows w = windowsOf(mainWindow);
    if (!w.draw)
        return;
    if (w.toolbox && nWhatTool(w.toolbox) == textTool)
        hideCaret(w.draw, 1, 0);
    deleteDocument(w.draw);
    eraseDocument(w.draw);
}

// Clears the changed flag and, without a file, the path as well. It does not set a path: a caller
// passing true must have docPath in place already, as bdActionOpen does by copying workPath first.
void markSaved(HWND mainWindow, bool hasFile) {
    {
        MainEDLock ed(mainWindow);
        if (!ed)
            return;
        ed->docFlags &= (BYTE)~DOC_CHANGED;
        if (hasFile)
            ed->docFlags |= DOC_HAS_FILE;
        else
            ed->docFlags &= (BYTE)~DOC_HAS_FILE;
        if (!hasFile)
            ed->docPath[0] = 0;
    }
    Windows w = windowsOf(mainWindow);
    if (w.draw)
        setCursorMoved(w.draw);
}

// The save or close question. ask: question 240 first; onlyIfChanged: nothing
// to do when the document is unchanged or empty. 1 to go on, 0 to stop.
int saveOrAsk(HWND mainWindow, bool ask, bool onlyIfChanged) {
    pleaseWait(mainWindow);
    int result = 1;
    bool changed, empty, titled;
    {
        MainEDLock ed(mainWindow);
        if (!ed) {
            goAhead(mainWindow);
            return 1;
        }
        changed = ed->docFlags & DOC_CHANGED;
        empty = ed->elementCount == 0;
        titled = ed->docPath[0] != 0;
    }
    // With nothing to keep, the answer is 1, so New, Open and Exit carry on without a question and
    // Save succeeds without writing.
    if (onlyIfChanged && (!changed || empty)) {
        goAhead(mainWindow);
        return 1;
    }
    if (ask) {
        int answer = popMessage(mainWindow, 240, documentName(mainWindow).c_str(), 0,
                                MB_YESNOCANCEL | MB_ICONQUESTION);
        // No means go on and lose the changes. Whatever is neither Yes nor No, Cancel included,
        // stops the command and leaves the document alone.
        if (answer == IDNO) {
            goAhead(mainWindow);
            return 1;
        }
        if (answer != IDYES) {
            goAhead(mainWindow);
            return 0;
        }
    }
    if (titled) {
        // A failed save answers 0, which stops the New, Open or Exit that asked, so the unsaved
        // document stays on the screen.
        result = doFile(mainWindow, 1026);
        if (!result)
            MessageBeep(0);
    } else {
        // The chosen name is saved natively, whatever the type list says: the
        // question was about keeping this document, not exporting it.
        result = runFileDialog(mainWindow, 4099);
    }
    goAhead(mainWindow);
    return result;
}

// Makes the document empty and untitled. It asks nothing, so doFile runs saveOrAsk first.
void newDocument(HWND mainWindow) {
    discardDocument(mainWindow);
    markSaved(mainWindow, false);
    HBITMAP snapshot = nullptr;
    {
        MainEDLock ed(mainWindow);
        if (ed) {
            snapshot = ed->hbmSnapshot;
            // The handle is taken out of MainED before the bitmap is deleted, so that the field
            // never names a deleted object when the toolbox is told of the change.
            ed->hbmSnapshot = nullptr;
        }
    }
    Windows w = windowsOf(mainWindow);
    if (snapshot) {
        DeleteObject(snapshot);
        if (w.toolbox)
            changeCameraBitmap(w.toolbox);
    }
    if (w.draw)
        InvalidateRect(w.draw, nullptr, FALSE);
    setTitle(mainWindow);
}

// The message for a file that could not be read: 256 when nothing has that
// name, 224 for everything else (a damaged file is not a missing one).
void tellUnreadable(HWND mainWindow, const char *path, int why) {
    if (why == CW_MF_NOT_FOUND)
        popMessage(mainWindow, 256, path, 0, MB_ICONINFORMATION);
    else
        popMessage(mainWindow, 224, nullptr, 0, MB_ICONINFORMATION);
}

void revertDocument(HWND mainWindow) {
    std::string path = docPathOf(mainWindow);
    if (path.empty())
        return;
    if (popMessage(mainWindow, 208, path.c_str(), 0, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The saved file is read and checked before the document goes: when it is
    // gone or damaged the user keeps what is on the screen.
    int why = CW_MF_OK;
    HMETAFILE mf = cwLoadMetaFile(path.c_str(), &why);
    if (!mf) {
        tellUnreadable(mainWindow, path.c_str(), why);
        return;
    }
    // A file can load as a metafile and still hold none of this program's elements. It is refused
    // here, while the present document is still whole.
    if (cwCountNativeElements(mf) <= 0) {
        DeleteMetaFile(mf);
        popMessage(mainWindow, 224, nullptr, 0, MB_ICONINFORMATION);
        return;
    }
    discardDocument(mainWindow);
    int ok = pasteToCurvewise(mainWindow, mf, 0);
    DeleteMetaFile(mf);
    // A paste that failed may have added some elements. They are removed, and markSaved then
    // leaves the document untitled, so that a later Save cannot write an empty picture over the
    // file.
    if (!ok)
        discardDocument(mainWindow);
    markSaved(mainWindow, ok != 0);
    setTitle(mainWindow);
}

}  // namespace

// Shows just the part after the last slash: "/home/art/logo.cwl" gives "logo.cwl" after the
// prefix, and a path without a slash is shown whole.
void showWindowTitle(HWND mainWindow, HINSTANCE inst, const char *path) {
    char prefix[64];
    LoadString(inst, 4, prefix, sizeof prefix);
    std::string title = prefix;
    if (path && *path) {
        const char *slash = strrchr(path, '/');
        title += slash ? slash + 1 : path;
    } else {
        char untitled[64];
        LoadString(inst, 25, untitled, sizeof untitled);
        title += untitled;
    }
    SetWindowText(mainWindow, title.c_str());
}

void setFileChooser(CWFileChooser chooser) { fileChooser = chooser; }

// Whichever dialog runs, its result ends up in workPath and fileTypeWord, and the action reads
// them from there. Cancel returns before any action, so the document is untouched.
int runFileDialog(HWND mainWindow, UINT command) {
    char path[CW_PATH_MAX] = "";
    char type[4] = "CWL";
    {
        MainEDLock ed(mainWindow);
        if (!ed)
            return 0;
        ed->dialogCommand = (WORD)command;
    }
    if (fileChooser) {
        if (!fileChooser(mainWindow, command, path, sizeof path, type))
            return 0;
        // The chooser fills plain buffers, so both are terminated here before strcpy and the later
        // type comparisons rely on it.
        path[sizeof path - 1] = 0;
        type[3] = 0;
        MainEDLock ed(mainWindow);
        if (!ed)
            return 0;
        strcpy(ed->workPath, path);
        memcpy(ed->fileTypeWord, type, 4);
    } else {
        MainEDLock ed(mainWindow);
        if (!ed || !doDialog(command, mainWindow, ed.get()))
            return 0;
    }
    {
        // Saving for the close question keeps the document: always natively.
        MainEDLock ed(mainWindow);
        if (command == 4099)
            memcpy(ed->fileTypeWord, "CWL", 4);
    }
    return command == 4098 ? bdActionOpen(mainWindow) : bdActionSaveas(mainWindow);
}

// The present document goes before the file is read, unlike in revertDocument, so any question
// about saving must come first; doFile asks it for 4098. The loaded metafile is deleted here
// whether or not the paste succeeds.
int bdActionOpen(HWND mainWindow) {
    std::string path;
    {
        MainEDLock ed(mainWindow);
        if (!ed)
            return 0;
        path = ed->workPath;
    }
    discardDocument(mainWindow);
    int why = CW_MF_OK;
    HMETAFILE mf = cwLoadMetaFile(path.c_str(), &why);
    int ok = 0;
    if (!mf) {
        tellUnreadable(mainWindow, path.c_str(), why);
    } else {
        pleaseWait(mainWindow);
        ok = pasteToCurvewise(mainWindow, mf, 0);
        goAhead(mainWindow);
        DeleteMetaFile(mf);
    }
    if (ok) {
        {
            MainEDLock ed(mainWindow);
            // The name becomes the document's own only after the paste succeeded, and before
            // markSaved and setTitle, which depend on it.
            strcpy(ed->docPath, ed->workPath);
        }
        markSaved(mainWindow, true);
    } else {
        // What a failed read may have added (memory ran out half way) goes too.
        discardDocument(mainWindow);
        markSaved(mainWindow, false);
    }
    setTitle(mainWindow);
    return ok;
}

// Export types return before docPath is touched, so exporting to a PDF does not make later saves
// go to that file. Just "CWL" renames the document, and an unknown type beeps and fails.
int bdActionSaveas(HWND mainWindow) {
    char type[4];
    std::string oldPath;
    {
        MainEDLock ed(mainWindow);
        if (!ed)
            return 0;
        memcpy(type, ed->fileTypeWord, 4);
        // The four bytes are copied raw, so the last is forced to zero for strcmp. A two-letter
        // type such as "VX" ends earlier by its own zero.
        type[3] = 0;
        oldPath = ed->docPath;
    }
    if (strcmp(type, "CWL") != 0) {
        if (!strcmp(type, "EPS"))
            return doFile(mainWindow, 1027);
        if (!strcmp(type, "VX"))
            return doFile(mainWindow, 1028);
        if (!strcmp(type, "WMF"))
            return doFile(mainWindow, 1029);
        if (!strcmp(type, "PDF") || !strcmp(type, "SVG")) {
            std::string path;
            {
                MainEDLock ed(mainWindow);
                path = ed->workPath;
            }
            return saveDocumentAsVector(mainWindow, path.c_str(),
                                        type[0] == 'P' ? CW_VECTOR_PDF : CW_VECTOR_SVG);
        }
        MessageBeep(0);
        return 0;
    }
    {
        MainEDLock ed(mainWindow);
        // Command 1026 saves to docPath, so the new name has to be in place before the call. If
        // the save fails the old name is put back, and the next Save goes to the former file
        // again.
        strcpy(ed->docPath, ed->workPath);
    }
    int ok = doFile(mainWindow, 1026);
    if (ok) {
        setTitle(mainWindow);
    } else {
        MainEDLock ed(mainWindow);
        strcpy(ed->docPath, oldPath.c_str());
    }
    return ok;
}

// 4097 to 4105 are the commands as the user gives them, while 1026 to 1029 write at once.
// saveOrAsk and bdActionSaveas call back in with the second group.
int doFile(HWND mainWindow, UINT command) {
    switch (command) {
    case 4097:
        if (!saveOrAsk(mainWindow, true, true))
            return 0;
        newDocument(mainWindow);
        return 1;
    case 4098:
        if (!saveOrAsk(mainWindow, true, true))
            return 0;
        return runFileDialog(mainWindow, 4098);
    case 4099:
        // Save asks nothing. A document with a path is written there, and an untitled one gets the
        // file dialog with 4099, which forces the native type.
        return saveOrAsk(mainWindow, false, true);
    case 4100:
        return runFileDialog(mainWindow, 4100);
    case 4101:
        revertDocument(mainWindow);
        return 1;
    case 4105:
        return saveOrAsk(mainWindow, true, true);
    case 1026: {
        std::string path = docPathOf(mainWindow);
        if (path.empty() || !saveNativeDocument(mainWindow, path.c_str()))
            return 0;
        // The changed flag is cleared only after the file was written, so a failed save still
        // leads to the question on New, Open or Exit.
        markSaved(mainWindow, true);
        return 1;
    }
    case 1027:
        return SaveSelectionAs_EPS(mainWindow, EPS_WITH_PREVIEW, 0);
    case 1028:
        return SaveSelectionAs_EPS(mainWindow, EPS_VECTRIX, 0);
    case 1029:
        return SaveSelectionAs_WMF(mainWindow);
    default: return 0;
    }
}

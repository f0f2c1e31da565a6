// The one record of editor state for the whole run. It lives in a moveable
// block attached as window word 0 of the main window; code locks it for one
// call (MainEDLock) and keeps no pointer into it past that call.
#pragma once

#include "core/fixedat.h"
#include "platform/wintypes.h"

// Room for a path as long as the system allows, plus the terminator.
enum { CW_PATH_MAX = 4096 };

enum : BYTE {
    DOC_HAS_FILE = 0x01,  // docPath names the document's file
    DOC_CHANGED = 0x02,   // changed since it was last saved or opened
    DOC_NO_UNDO = 0x04    // the last change could not be snapshotted: it cannot be undone
};

enum : BYTE {
    VIEW_TOOLBOX = 0x01,
    VIEW_RULERS = 0x02,
    VIEW_GRID = 0x04,
    VIEW_SNAP = 0x10,
    VIEW_POPUP_MENU = 0x20,  // the pop-up menu, not the menu bar, is being served
    VIEW_DRAFT = 0x40,
    VIEW_PRINTER_PAGE = 0x80  // the page size came from a printer
};

struct MainED {
    // instance and windows
    HINSTANCE hInstance;
    HWND hwndMain;
    HWND hwndToolbox;
    HWND hwndPoptools;
    HWND hwndRulerV;
    HWND hwndRulerH;
    HWND hwndRulerCorner;
    HWND hwndStatus;
    HWND hwndDraw;
    HACCEL hAccel;
    WORD mouseEventMsg;
    WORD clipFormatVX3;
    HMENU hPopupMods;
    int16_t fontMenuRows;
    int16_t fontMenuColumns;
    HWND hwndFontList;
    int16_t fontCount;
    HBITMAP hbmCheckOn;
    HBITMAP hbmCheckOff;

    // background snapshot
    HBITMAP hbmSnapshot;
    int16_t snapX, snapY;
    int16_t snapScale;
    int16_t snapWidth, snapHeight;

    // document and file
    BYTE docFlags;
    char docPath[CW_PATH_MAX];
    HGLOBAL hUndoElements;
    int16_t undoElementCount;
    HGLOBAL hElements;
    int16_t elementCount;

    // attributes of new text
    int16_t defaultWeight;
    BYTE defaultItalic;
    int16_t defaultStyleBits;
    int16_t defaultStyleExtra;
    char defaultFaceName[32];
    int16_t defaultSize;
    int16_t defaultJustification;
    int16_t defaultColor[4];  // cyan, magenta, yellow, black in percent
    WORD defaultElementFlags;

    // page and view
    Fixed pageRect[4];  // left, top, right, bottom in points
    Fixed printOffset[2];
    BYTE viewFlags;
    BYTE viewFlags2;

    // file dialog and working names
    char dialogDir[CW_PATH_MAX];
    char openFilter[16];
    char workPath[CW_PATH_MAX];
    char fileTypeWord[4];
    WORD dialogCommand;
    FARPROC dialogProcInstance;  // DialogsFunc's instance (MakeProcInstance)

    // current palette and the Palette dialog's working copy
    HGLOBAL hColorTable;
    HGLOBAL hLogPalette;
    HPALETTE hPalette;
    char paletteName[32];
    HGLOBAL hDlgColorTable;
    HGLOBAL hDlgLogPalette;
    HPALETTE hDlgPalette;
    int16_t dlgColorIndex;
    char dlgPaletteName[32];

    // settings (CURVWISE.INI)
    int16_t moveThreshold;
    int16_t rulerUnits;
    int16_t magnification;
    double gridSpacing;

    // printer page, wait cursor and help
    int16_t physPageSize[2];
    int16_t printOffsetPx[2];
    int16_t waitNesting;
    HCURSOR savedDrawCursor;
    char helpPath[CW_PATH_MAX];
    HCURSOR hHelpCursor;
    int16_t helpMode;

    // printer choice
    char printerName[64];
    char printerDriver[129];
    char printerPort[129];
};

// The main window that owns the record, from the main window itself or any of
// its descendants; 0 when there is none.
HWND mainWindowOf(HWND anyWindow);

// Locks the record for the length of one call. Converts to false when the main
// window holds no record (a message arriving after teardown): the caller then
// does nothing.
class MainEDLock {
public:
    explicit MainEDLock(HWND anyWindow);
    ~MainEDLock();
    MainEDLock(const MainEDLock &) = delete;
    MainEDLock &operator=(const MainEDLock &) = delete;
    explicit operator bool() const { return ed_ != nullptr; }
    MainED *operator->() const { return ed_; }
    MainED *get() const { return ed_; }

private:
    HGLOBAL handle_ = 0;
    MainED *ed_ = nullptr;
};

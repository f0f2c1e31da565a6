/*
 * Brings the editor up and takes it down again. startupCurvewise checks the system, sets up the
 * arithmetic, registers the window classes and builds the windows, then prepares menus, palette
 * and bitmaps before it shows the main window and opens a file named on the command line. Creating
 * the main window runs createMainED, which hangs the state record on window word 0; later steps
 * reach it through a MainEDLock on that window. freeMainED undoes this in a fixed order, saving
 * the settings while the children still exist. rulerFontState and rulerFontPath tie the loading of
 * the ruler font to its removal.
 */
#include "io/printing.h"
#include "shell/startup.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "colour/palmenu.h"
#include "colour/palpopup.h"
#include "colour/splat.h"
#include "core/fixedat.h"
#include "core/longasm.h"
#include "core/mained.h"
#include "core/memory.h"
#include "core/misc.h"
#include "io/pagesplat.h"
#include "io/wd_open.h"
#include "model/document.h"
#include "model/docview.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "shell/about.h"
#include "shell/cw.h"
#include "shell/help.h"
#include "shell/dlg_mgr.h"
#include "shell/menus.h"
#include "shell/settings.h"
#include "type/glvbind.h"
#include "type/warp.h"
#include "view/draw.h"
#include "view/rulr.h"
#include "view/status.h"
#include "view/toolbox.h"
#include "view/toolpops.h"

// Set once by createMainED; anything but RULER_FONT_LOADED makes startupCurvewise hide the rulers
// and keeps freeMainED from removing a font that was not added.
RulerFontState rulerFontState = RULER_FONT_LOADED;

namespace {

// Child identifiers of the main window's children.
enum { ID_TOOLBOX = 0, ID_RULER_V, ID_RULER_H, ID_RULER_CORNER, ID_STATUS, ID_DRAW, ID_FONTLIST, ID_POPTOOLS };

// The ruler font file as added to the font table, so that teardown removes the same one.
char rulerFontPath[CW_PATH_MAX];

// Text beyond 255 characters is cut off, since the buffer also holds the terminating null.
std::string loadString(HINSTANCE inst, UINT id) {
    char buf[256];
    LoadString(inst, id, buf, sizeof buf);
    return buf;
}

// Registers one class per row and stops with 0 at the first refusal. nameId is a string resource
// number, not the class name itself; createChild looks up the same number, so the two must agree.
// The extra bytes must cover what each window procedure stores: the main window's 2 hold the
// record's handle.
int registerClasses(HINSTANCE inst) {
    struct ClassRow {
        UINT nameId;
        WNDPROC proc;
        UINT style;
        int extra;
        HBRUSH background;
    };
    HBRUSH white = (HBRUSH)GetStockObject(WHITE_BRUSH);
    HDC screen = GetDC(0);
    // Matching the grey to one the display can show gives a solid brush instead of a dithered one.
    HBRUSH grey = CreateSolidBrush(GetNearestColor(screen, RGB(196, 196, 196)));
    ReleaseDC(0, screen);
    const ClassRow rows[] = {
        {2, CurvewiseWndProc, CS_HREDRAW | CS_VREDRAW, 2, white},
        {5, ToolWndProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, 2, white},
        {11, ToolPopsWndProc, CS_HREDRAW | CS_VREDRAW, 4, white},
        {6, RulrWndProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, 2, 0},
        {7, StatusWndProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, 2, grey},
        {8, DrawWndProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS | CS_OWNDC, 2, white},
        {9, CWsplatProc, CS_HREDRAW | CS_VREDRAW, 2, white},
        {10, CWPagesplatProc, CS_HREDRAW | CS_VREDRAW, 2, white},
    };
    // Static, so the characters behind lpszClassName and lpszMenuName stay in place after the
    // return. The 8 must grow with the rows, because i runs over both together.
    static std::string names[8];
    static std::string menuName;
    menuName = loadString(inst, 1);
    int i = 0;
    for (const ClassRow &row : rows) {
        names[i] = loadString(inst, row.nameId);
        WNDCLASS wc = {};
        wc.style = row.style;
        wc.lpfnWndProc = row.proc;
        wc.cbWndExtra = row.extra;
        wc.hInstance = inst;
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        wc.hbrBackground = row.background;
        wc.lpszClassName = names[i].c_str();
        if (row.nameId == 2)
            wc.lpszMenuName = menuName.c_str();
        if (!RegisterClass(&wc))
            return 0;
        ++i;
    }
    return 1;
}

// Accepts null handles and windows already gone, so callers can pass an array that is only partly
// filled.
void destroyIfWindow(HWND w) {
    if (w && IsWindow(w))
        DestroyWindow(w);
}

HWND createChild(HINSTANCE inst, UINT classId, const char *title, DWORD style, int x, int y,
                 int w, int h, HWND parent, int id) {
    std::string cls = loadString(inst, classId);
    // For a child window the menu argument carries its identifier, hence the cast of id.
    return CreateWindow(cls.c_str(), title, style, x, y, w, h, parent, (HMENU)(uintptr_t)id, inst,
                        nullptr);
}

// Creates the main window and its children; 0 (with every window destroyed) on failure.
HWND createChildWindows(HINSTANCE inst, int showRulers) {
    std::string cls = loadString(inst, 2), title = loadString(inst, 3);
    // WM_CREATE is handled inside this call, so the record with its defaults and stored settings
    // is there before the first child is made. The menu passed here takes the place of the one
    // named in the class.
    HWND main = CreateWindow(cls.c_str(), title.c_str(),
                             WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL | WS_CLIPCHILDREN,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0,
                             LoadMenu(inst, loadString(inst, 1).c_str()), inst, nullptr);
    if (!main)
        return 0;
    // First placement only; resizeChildren at the end sets the final sizes. The offsets of -1 push
    // the outer borders of the rulers off the client area. With A = 16 the vertical ruler is 20
    // wide and runs from x = -1 to 19.
    RECT client;
    GetClientRect(main, &client);
    const int W = client.right, H = client.bottom;
    const int A = GetSystemMetrics(SM_CXHSCROLL), B = GetSystemMetrics(SM_CYVSCROLL);
    const int M = GetSystemMetrics(SM_CYMENU), C = GetSystemMetrics(SM_CYCAPTION);
    const DWORD child = WS_CHILD;
    HWND made[8] = {};
    made[ID_TOOLBOX] = createChild(inst, 5, "", child | WS_CAPTION | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                   0, 0, 34, C + 203, main, ID_TOOLBOX);
    made[ID_RULER_V] = createChild(inst, 6, "", child | WS_BORDER | WS_CLIPSIBLINGS, -1, B - 2,
                                   A + 4, H - B + 3, main, ID_RULER_V);
    made[ID_RULER_H] = createChild(inst, 6, "", child | WS_BORDER | WS_CLIPSIBLINGS, A + 2, -1,
                                   W - A - 1, B, main, ID_RULER_H);
    made[ID_RULER_CORNER] = createChild(inst, 6, "", child | WS_CLIPSIBLINGS, -1, -1, A + 3,
                                        B - 1, main, ID_RULER_CORNER);
    made[ID_STATUS] = createChild(inst, 7, "Status", child | WS_BORDER | WS_CLIPSIBLINGS, A - 2,
                                  H - M, W - A + 3, M, main, ID_STATUS);
    made[ID_DRAW] = createChild(inst, 8, "", child | WS_VISIBLE | WS_CLIPSIBLINGS, A - 2, B - 2,
                                W - A + 3, H - B + 2, main, ID_DRAW);
    // Has no WS_VISIBLE and lies outside the client area, spanning -20 to 0 both ways, so it does
    // not show among the other children.
    made[ID_FONTLIST] = CreateWindow("listbox", "",
                                     child | WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY, -20,
                                     -20, 20, 20, main, (HMENU)(uintptr_t)ID_FONTLIST, inst, nullptr);
    made[ID_POPTOOLS] = createChild(inst, 11, "", child | WS_BORDER | WS_CLIPSIBLINGS, 0, 0, 32,
                                    24, main, ID_POPTOOLS);
    // All eight windows are needed: if one is missing, those that were made go first and the main
    // window last.
    for (HWND w : made)
        if (!w) {
            for (HWND d : made)
                destroyIfWindow(d);
            DestroyWindow(main);
            return 0;
        }
    if (showRulers) {
        ShowWindow(made[ID_RULER_V], SW_SHOW);
        ShowWindow(made[ID_RULER_H], SW_SHOW);
        ShowWindow(made[ID_RULER_CORNER], SW_SHOW);
    }
    ShowWindow(made[ID_STATUS], SW_SHOW);

    int tx, ty;
    // Without an acceptable stored position the toolbox goes 4 pixels in from the drawing window's
    // top left corner. GetWindowRect answers in screen coordinates while a child is placed in its
    // parent's client coordinates, so the point is converted.
    if (!readToolboxPosition(W, H, &tx, &ty)) {
        RECT d;
        GetWindowRect(made[ID_DRAW], &d);
        POINT p = {d.left + 4, d.top + 4};
        ScreenToClient(main, &p);
        tx = p.x;
        ty = p.y;
    }
    // SWP_NOSIZE makes the two zeros after the position count for nothing. The toolbox overlaps
    // the drawing window, so it is then raised above its siblings; it stays hidden until the end
    // of startupCurvewise.
    SetWindowPos(made[ID_TOOLBOX], 0, tx, ty, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    BringWindowToTop(made[ID_TOOLBOX]);

    // Used only when the record cannot be locked; otherwise the spacing from the settings replaces
    // it.
    double spacing = 0.25;
    {
        MainEDLock ed(main);
        if (ed) {
            ed->hwndToolbox = made[ID_TOOLBOX];
            ed->hwndRulerV = made[ID_RULER_V];
            ed->hwndRulerH = made[ID_RULER_H];
            ed->hwndRulerCorner = made[ID_RULER_CORNER];
            ed->hwndStatus = made[ID_STATUS];
            ed->hwndDraw = made[ID_DRAW];
            ed->hwndFontList = made[ID_FONTLIST];
            ed->hwndPoptools = made[ID_POPTOOLS];
            spacing = ed->gridSpacing;
        }
    }
    setGridSpacing(made[ID_DRAW], spacing);
    setupPoptools(made[ID_POPTOOLS], made[ID_TOOLBOX]);
    // Must follow the block that stores the handles, because resizeChildren takes them from the
    // record and returns at once while they are missing.
    resizeChildren(main, W, H);
    return main;
}

// The menu check marks, drawn large and stretched down to the system's size.
int loadCheckBitmaps(HWND main, HINSTANCE inst) {
    // The system packs the width into the low word and the height into the high word.
    DWORD dims = GetMenuCheckMarkDimensions();
    int w = LOWORD(dims), h = HIWORD(dims);
    HBITMAP made[2] = {};
    const char *names[2] = {"checkon", "checkoff"};
    HDC src = CreateCompatibleDC(0), dst = CreateCompatibleDC(0);
    for (int i = 0; i < 2; ++i) {
        HBITMAP big = LoadBitmap(inst, names[i]);
        // Leaving the loop early leaves a null in made, which the test after the loop turns into a
        // failure.
        if (!big || w <= 0 || h <= 0)
            break;
        HBITMAP small = CreateBitmap(w, h, 1, 1, nullptr);
        HGDIOBJ oldSrc = SelectObject(src, big), oldDst = SelectObject(dst, small);
        // Shrinking merges pixels; BLACKONWHITE lets black win, so thin strokes of the 64 by 64
        // originals survive.
        SetStretchBltMode(dst, BLACKONWHITE);
        StretchBlt(dst, 0, 0, w, h, src, 0, 0, 64, 64, SRCCOPY);
        // A bitmap cannot be deleted while selected into a device context, so the old ones go back
        // in first.
        SelectObject(src, oldSrc);
        SelectObject(dst, oldDst);
        DeleteObject(big);
        made[i] = small;
    }
    DeleteDC(src);
    DeleteDC(dst);
    MainEDLock ed(main);
    // Both bitmaps or none: whichever was made is deleted, and deleting a null handle does
    // nothing. On success the record owns them and freeMainED deletes them.
    if (!made[0] || !made[1] || !ed) {
        DeleteObject(made[0]);
        DeleteObject(made[1]);
        return 0;
    }
    ed->hbmCheckOn = made[0];
    ed->hbmCheckOff = made[1];
    return 1;
}

}  // namespace

// String 3 is also the main window's title. There is no owner because the refusals come before any
// window is created.
void startupRefusal(HINSTANCE instance, UINT stringId) {
    std::string text = loadString(instance, stringId), caption = loadString(instance, 3);
    MessageBox(0, text.c_str(), caption.c_str(), MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
}

int createMainED(HWND mainWindow, const CREATESTRUCT *cs) {
    HGLOBAL h = floatalloc(sizeof(MainED));
    if (!h)
        return 0;
    // The handle must be attached before the lock is taken, since the lock is given only the
    // window and finds the record through it.
    SetWindowWord(mainWindow, 0, h);
    MainEDLock ed(mainWindow);
    if (!ed)
        return 0;
    HINSTANCE inst = cs ? cs->hInstance : cwProgramInstance();
    ed->hInstance = inst;
    ed->hwndMain = mainWindow;

    // The ruler font lives beside the executable.
    snprintf(rulerFontPath, sizeof rulerFontPath, "%s%s", cwProgramDir(),
             loadString(inst, 29).c_str());
    // A font that is absent or refused does not stop the start; the state is kept so that
    // startupCurvewise can drop the rulers and choose the message.
    if (!cwFileExists(rulerFontPath))
        rulerFontState = RULER_FONT_NOT_FOUND;
    else if (!AddFontResource(rulerFontPath))
        rulerFontState = RULER_FONT_NOT_LOADABLE;
    else
        rulerFontState = RULER_FONT_LOADED;

    snprintf(ed->openFilter, sizeof ed->openFilter, "*.%s", loadString(inst, 80).c_str());
    // Released by freeMainED with FreeProcInstance.
    ed->dialogProcInstance = MakeProcInstance((FARPROC)DialogsFunc, inst);
    // These defaults must come before readSettings, which leaves them standing where a stored
    // value is out of range. Set afterwards, they would wipe out the user's settings.
    ed->gridSpacing = 0.25;
    ed->rulerUnits = 1;
    ed->moveThreshold = 2;
    ed->magnification = 0;
    ed->viewFlags = VIEW_TOOLBOX | VIEW_RULERS;
    readSettings(ed.get());

    // Starts with an empty document: three flag bits are cleared and the others kept, and both
    // element lists get a null handle together with a count of zero.
    ed->docFlags &= (BYTE)~(DOC_HAS_FILE | DOC_CHANGED | DOC_NO_UNDO);
    ed->hElements = ed->hUndoElements = 0;
    ed->elementCount = ed->undoElementCount = 0;
    ed->defaultWeight = 400;
    ed->defaultItalic = 0;
    ed->defaultStyleBits = 0;
    ed->defaultStyleExtra = 0;
    snprintf(ed->defaultFaceName, sizeof ed->defaultFaceName, "Times");
    ed->defaultSize = 48;
    ed->defaultJustification = 0;
    ed->defaultColor[0] = ed->defaultColor[1] = ed->defaultColor[2] = 100;
    ed->defaultColor[3] = 0;
    ed->defaultElementFlags = 0;
    ed->hPopupMods = LoadMenu(inst, "PopupMods");
    ed->hHelpCursor = LoadCursor(inst, "HelpCursor");
    MakeHelpPathName(inst, ed->helpPath, sizeof ed->helpPath);
    snprintf(ed->paletteName, sizeof ed->paletteName, "%s", loadString(inst, 131).c_str());

    // Windows hands out numbers from 0xC000 to 0xFFFF for registered messages and clipboard
    // formats, so the casts to WORD lose nothing.
    ed->mouseEventMsg = (WORD)RegisterWindowMessage(loadString(inst, 15).c_str());
    ed->clipFormatVX3 = (WORD)RegisterClipboardFormat(loadString(inst, 27).c_str());

    char sep[8];
    GetProfileString("intl", "sDecimal", ".", sep, sizeof sep);
    // Only the first character of the entry counts. A missing key gives the default string, an
    // empty entry falls back to the point here.
    setDecimalDivider(sep[0] ? sep[0] : '.');
    return 1;
}

// Copies the handles out under the lock, lets go of it, and only then destroys things. Word 0 is
// cleared on the way, so a second call finds no record and returns at once.
void freeMainED(HWND mainWindow) {
    HGLOBAL h = mainWindow ? (HGLOBAL)GetWindowWord(mainWindow, 0) : 0;
    if (!h)
        return;
    HWND children[8] = {};
    HBITMAP bitmaps[3] = {};
    HMENU popup = 0;
    {
        MainEDLock ed(mainWindow);
        if (!ed)
            return;
        // Must run before the children are destroyed, as the zoom step and toolbox position are
        // read from live windows.
        writeSettings(mainWindow, ed.get());
        destroyPalettePopup(mainWindow, ed.get());
        FreeProcInstance(ed->dialogProcInstance);
        ed->dialogProcInstance = nullptr;
        // The drawing window must stay first: deleteDocument is called with children[0].
        HWND order[8] = {ed->hwndDraw,        ed->hwndToolbox, ed->hwndRulerV,
                         ed->hwndRulerH,      ed->hwndRulerCorner, ed->hwndStatus,
                         ed->hwndFontList,    ed->hwndPoptools};
        memcpy(children, order, sizeof children);
        bitmaps[0] = ed->hbmCheckOn;
        bitmaps[1] = ed->hbmCheckOff;
        bitmaps[2] = ed->hbmSnapshot;
        popup = ed->hPopupMods;
    }
    removeCharRoutines();
    // Done while the record is still attached and the drawing window still exists.
    deleteDocument(children[0]);
    // Detach the record first: children destroyed below find no record and do nothing.
    SetWindowWord(mainWindow, 0, 0);
    for (HWND w : children)
        destroyIfWindow(w);
    for (HBITMAP b : bitmaps)
        if (b)
            DeleteObject(b);
    // This menu was loaded separately from the menu bar, so it is destroyed explicitly.
    if (popup)
        DestroyMenu(popup);
    if (rulerFontState == RULER_FONT_LOADED && rulerFontPath[0])
        RemoveFontResource(rulerFontPath);
    floatfree(h);
}

// The whole command line is taken as one path, with no trimming or splitting. It must leave room
// for the null: a path of exactly sizeof workPath characters is refused, one shorter fits. On 0
// nothing is copied.
int setup_start_g(const char *commandLine, HWND mainWindow) {
    if (!commandLine || !*commandLine)
        return 0;
    size_t len = strlen(commandLine);
    MainEDLock ed(mainWindow);
    if (!ed || len >= sizeof ed->workPath)
        return 0;
    memcpy(ed->workPath, commandLine, len + 1);
    return 1;
}

int setPageSize(HWND mainWindow) {
    MainEDLock ed(mainWindow);
    if (!ed)
        return 1;
    // Without a printer: a US Letter page at 72 pixels per inch.
    int pageX = 612, pageY = 792, offX = 18, offY = 18;
    // 16.16 fixed point, so 0x10000 is 1.0: one pixel per point.
    Fixed scaleX = 0x10000, scaleY = 0x10000;
    ed->viewFlags &= (BYTE)~VIEW_PRINTER_PAGE;
    if (HDC printer = getPrinterDC(ed.get())) {
        // The sheet and its printable area in the printer's pixels; the
        // scale turns them into points.
        int w = GetDeviceCaps(printer, PHYSICALWIDTH), h = GetDeviceCaps(printer, PHYSICALHEIGHT);
        int dpiX = GetDeviceCaps(printer, LOGPIXELSX), dpiY = GetDeviceCaps(printer, LOGPIXELSY);
        int ox = GetDeviceCaps(printer, PHYSICALOFFSETX), oy = GetDeviceCaps(printer, PHYSICALOFFSETY);
        DeleteDC(printer);
        // A driver's odd answers leave the Letter page in force. The limit of 32767 keeps the page
        // size within the int16_t fields and lets it be shifted left by 16 without overflowing 32
        // bits.
        if (w > 0 && h > 0 && w <= 32767 && h <= 32767 && dpiX > 0 && dpiY > 0 && ox >= 0 &&
            oy >= 0) {
            pageX = w;
            pageY = h;
            offX = ox;
            offY = oy;
            // Pixels per point. At 300 dpi this is 300 / 72, about 4.17, so a sheet 2550 pixels
            // wide comes out as 612 points.
            scaleX = fixdiv(dpiX << 16, 72 << 16);
            scaleY = fixdiv(dpiY << 16, 72 << 16);
            ed->viewFlags |= VIEW_PRINTER_PAGE;
        }
    }
    // When size and offsets in pixels match the stored ones, the page rectangle is kept and
    // nothing is repainted. The printer flag has been updated by then.
    if (ed->physPageSize[0] == pageX && ed->physPageSize[1] == pageY &&
        ed->printOffsetPx[0] == offX && ed->printOffsetPx[1] == offY)
        return 1;
    // The page is centred on a square canvas of 1584 points. For Letter the left edge is (1584 -
    // 612) / 2 = 486 and the right 1098; the top is 396 and the bottom 1188.
    const Fixed canvas = 1584 << 16;
    Fixed width = fixdiv(pageX << 16, scaleX), height = fixdiv(pageY << 16, scaleY);
    ed->pageRect[0] = (canvas - width) >> 1;
    ed->pageRect[1] = (canvas - height) >> 1;
    ed->pageRect[2] = canvas - ed->pageRect[0];
    ed->pageRect[3] = canvas - ed->pageRect[1];
    ed->printOffset[0] = fixdiv(offX << 16, scaleX);
    ed->printOffset[1] = fixdiv(offY << 16, scaleY);
    ed->physPageSize[0] = (int16_t)pageX;
    ed->physPageSize[1] = (int16_t)pageY;
    ed->printOffsetPx[0] = (int16_t)offX;
    ed->printOffsetPx[1] = (int16_t)offY;
    // The handles are tested because they are null until createChildWindows has stored them.
    if (ed->hwndDraw)
        InvalidateRect(ed->hwndDraw, nullptr, FALSE);
    if (rulerFontState == RULER_FONT_LOADED) {
        if (ed->hwndRulerH)
            InvalidateRect(ed->hwndRulerH, nullptr, TRUE);
        if (ed->hwndRulerV)
            InvalidateRect(ed->hwndRulerV, nullptr, TRUE);
    }
    return 1;
}

namespace {
// The child's rectangle in its parent's client coordinates.
RECT childRect(HWND parent, HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    POINT a = {r.left, r.top}, b = {r.right, r.bottom};
    ScreenToClient(parent, &a);
    ScreenToClient(parent, &b);
    return RECT{a.x, a.y, b.x, b.y};
}
}  // namespace

// Adds the drawing window to the caller's batch and returns the handle to go on with, which
// DeferWindowPos may have changed.
HDWP sizeDrawWindow(HDWP batch, HWND mainWindow, HWND drawWindow, HWND verticalRuler,
                    HWND horizontalRuler, int rulersShown) {
    RECT client;
    GetClientRect(mainWindow, &client);
    int x = client.left, y = client.top, w = client.right - client.left;
    // With a client height of 400 and a menu height of 20 the bottom edge lies at 384, with or
    // without rulers. A status bar 20 high starts at 381, so the two overlap by 3 pixels and leave
    // no gap.
    int h = client.bottom - client.top - GetSystemMetrics(SM_CYMENU) + 4;
    if (rulersShown && verticalRuler && horizontalRuler) {
        RECT v = childRect(mainWindow, verticalRuler), hr = childRect(mainWindow, horizontalRuler);
        // The rulers sit at -1, so thickness less one is the edge where the drawing starts: a
        // ruler 20 wide gives x = 19.
        x = (v.right - v.left) - 1;
        y = (hr.bottom - hr.top) - 1;
        w -= x;
        h -= y;
    }
    return DeferWindowPos(batch, drawWindow, 0, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void resizeChildren(HWND mainWindow, int width, int height) {
    HWND rulerV, rulerH, draw, status, toolbox;
    int rulersShown;
    {
        MainEDLock ed(mainWindow);
        if (!ed)
            return;
        rulerV = ed->hwndRulerV;
        rulerH = ed->hwndRulerH;
        draw = ed->hwndDraw;
        status = ed->hwndStatus;
        toolbox = ed->hwndToolbox;
        rulersShown = (ed->viewFlags & VIEW_RULERS) != 0;
    }
    if (!rulerV || !rulerH || !draw || !status)
        return;
    // Room for four windows: two rulers, drawing window and status bar. They move together at
    // EndDeferWindowPos, so rectangles read before that are the old ones; this works because a
    // ruler's origin and thickness do not change.
    HDWP batch = BeginDeferWindowPos(4);
    RECT v = childRect(mainWindow, rulerV), hr = childRect(mainWindow, rulerH);
    // Reaches one pixel past the client area to hide the far border: from top 14 in a height of
    // 400 the ruler is 387 high and ends at 401.
    batch = DeferWindowPos(batch, rulerV, 0, v.left, v.top, v.right - v.left, height - v.top + 1,
                           SWP_NOZORDER | SWP_NOACTIVATE);
    batch = DeferWindowPos(batch, rulerH, 0, hr.left, hr.top, width - hr.left + 1,
                           hr.bottom - hr.top, SWP_NOZORDER | SWP_NOACTIVATE);
    batch = sizeDrawWindow(batch, mainWindow, draw, rulerV, rulerH, rulersShown);
    RECT s = childRect(mainWindow, status);
    int S = s.bottom - s.top, vw = v.right - v.left;
    int sx = 0, sw = width + 3;
    // The status bar starts beside the vertical ruler, except with the camera tool or hidden
    // rulers, when it takes the full width. With a ruler 20 wide and a client width of 600 it
    // starts at 18 and ends at 601.
    if (rulersShown && nWhatTool(toolbox) != cameraTool) {
        sx = vw - 2;
        sw = width + 3 - vw;
    }
    batch = DeferWindowPos(batch, status, 0, sx, height - S + 1, sw, S,
                           SWP_NOZORDER | SWP_NOACTIVATE);
    EndDeferWindowPos(batch);
}

int startupCurvewise(HINSTANCE previousInstance, HINSTANCE instance, HACCEL *accel,
                     HWND *mainWindow, const char *commandLine, int showCommand) {
    *accel = 0;
    *mainWindow = 0;
    if (previousInstance) {
        startupRefusal(instance, 176);
        return 0;
    }
    DWORD flags = GetWinFlags();
    // Neither bit is set in real mode, which is refused.
    if (!(flags & (WF_STANDARD | WF_ENHANCED))) {
        startupRefusal(instance, 177);
        return 0;
    }
    if (!GLVProperlyLoaded()) {
        startupRefusal(instance, 178);
        return 0;
    }
    // Enhanced mode needs at least a 386, so it counts as one even without a processor bit. The
    // arithmetic is set up before any window exists, as window code such as setPageSize calls
    // fixdiv.
    int fast = (flags & (WF_CPU386 | WF_CPU486 | WF_ENHANCED)) != 0;
    InitFixed(fast);
    InitLongmath(fast);
    setupCharRoutines(instance, fast);

    if (!registerClasses(instance))
        return 0;
    setDrawPopupHandler(HandlePopupMenu);
    int showRulers = 1;
    HWND main = createChildWindows(instance, showRulers);
    if (!main)
        return 0;
    // From here on, a failing step must destroy the main window before it returns 0.
    HWND draw = 0, toolbox = 0;
    int magnification = 0;
    BYTE viewFlags = 0;
    {
        MainEDLock ed(main);
        if (!ed) {
            DestroyWindow(main);
            return 0;
        }
        draw = ed->hwndDraw;
        toolbox = ed->hwndToolbox;
        magnification = ed->magnification;
        viewFlags = ed->viewFlags;
    }
    // createChildWindows has shown the rulers regardless of the settings, so the stored choice is
    // applied here.
    if (!(viewFlags & VIEW_RULERS)) {
        MainEDLock ed(main);
        ShowWindow(ed->hwndRulerV, SW_HIDE);
        ShowWindow(ed->hwndRulerH, SW_HIDE);
        ShowWindow(ed->hwndRulerCorner, SW_HIDE);
    }
    setDocumentSize(draw, magnification);
    readyRulrUnit(main);

    // Only copies the path; the file is opened at the very end, when the windows are up.
    int openFile = setup_start_g(commandLine, main);
    {
        MainEDLock ed(main);
        int menuHeight = GetSystemMetrics(SM_CYMENU);
        // Rows that fit on the screen, less two: 480 / 20 - 2 = 22. The test avoids a division by
        // zero.
        ed->fontMenuRows = (int16_t)(GetSystemMetrics(SM_CYSCREEN) / (menuHeight > 0 ? menuHeight : 1) - 2);
        ed->fontMenuColumns = 1;
    }

    setupFontMenu(main);
    int fontCount = 0;
    {
        MainEDLock ed(main);
        fontCount = ed ? ed->fontCount : 0;
    }
    if (fontCount < 1) {
        popMessage(main, 304, nullptr, 0, MB_ICONSTOP);
        DestroyWindow(main);
        return 0;
    }
    {
        // The stored or built-in face may be missing on this machine.
        MainEDLock ed(main);
        if (!glvFontAvailable(ed->defaultFaceName, ed->defaultWeight, ed->defaultItalic))
            getBackupFont(main, ed->defaultFaceName);
    }

    int paletteMade;
    {
        MainEDLock ed(main);
        paletteMade = ed && createPalettePopup(main, ed.get());
    }
    if (!paletteMade) {
        DestroyWindow(main);
        return 0;
    }
    setupPaletteMenu(main);

    if (!loadCheckBitmaps(main, instance)) {
        DestroyWindow(main);
        return 0;
    }
    *accel = LoadAccelerators(instance, loadString(instance, 1).c_str());
    {
        MainEDLock ed(main);
        ed->hAccel = *accel;
    }
    makeColorItemsOwnerDrawn(main);

    if (rulerFontState != RULER_FONT_LOADED) {
        RECT client;
        {
            MainEDLock ed(main);
            // The flag must be cleared before resizeChildren reads it, so that the drawing window
            // takes over the rulers' space. Greying the command keeps the user from turning them
            // back on through the menu.
            ed->viewFlags &= (BYTE)~VIEW_RULERS;
            ShowWindow(ed->hwndRulerV, SW_HIDE);
            ShowWindow(ed->hwndRulerH, SW_HIDE);
            ShowWindow(ed->hwndRulerCorner, SW_HIDE);
            EnableMenuItem(GetMenu(main), 12294, MF_BYCOMMAND | MF_GRAYED);
        }
        GetClientRect(main, &client);
        resizeChildren(main, client.right, client.bottom);
        popMessage(main, rulerFontState == RULER_FONT_NOT_FOUND ? 512 : 528, nullptr, 0,
                   MB_ICONINFORMATION);
    }

    ShowWindow(main, showCommand);
    UpdateWindow(main);
    LoadString(instance, 181, memoryMessage, sizeof memoryMessage);
    {
        // A start-up that shows no window (the command-line export) shows no
        // about box either.
        MainEDLock ed(main);
        if (ed && showCommand != SW_HIDE)
            doAbout(main, ed.get(), 1);
    }
    if (!IsWindow(main))
        return 0;  // the program was ended while the box showed

    // Uses the copy of the flags taken earlier; the ruler fallback changes only another bit.
    if (viewFlags & VIEW_TOOLBOX) {
        ShowWindow(toolbox, SW_SHOW);
        FlashWindow(toolbox, TRUE);
        UpdateWindow(toolbox);
    }
    SetFocus(draw);
    statusMagnify(draw);

    if (openFile) {
        bdActionOpen(main);
    } else {
        if (commandLine && *commandLine)  // a name longer than any path: not dropped in silence
            popMessage(main, 256, commandLine, 0, MB_ICONINFORMATION);
        showWindowTitle(main, instance, nullptr);
    }
    *mainWindow = main;
    // The caller's window handle is filled in only on this path and stays 0 on each failed return.
    return 1;
}

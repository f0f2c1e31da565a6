// The print run: one page, each copy a job of its own, drawn with GDI calls
// or, on a PostScript printer, written as PostScript text behind the
// program's procedure set.
#include "io/printing.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/misc.h"
#include "model/docprint.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/postscript.h"
#include "type/charout.h"
#include "view/draw.h"

namespace {

// PrintingDlgProc sets this while AbortProc is dispatching messages, and bdActionPrint tests it
// between steps of the run. It stays set after a cancelled run until the next run clears it.
bool printAborted = false;
// Written by bdCmdPrint once parseCopies has accepted the text, so it stays within 1 to 99.
int copiesRequested = 1;
// Zero whenever no box is up. Cancel destroys the box in the middle of a run, so each use during
// the run tests the handle first.
HWND hwndPrinting = 0;
HWND hwndPrintOwner = 0;

// One pass-through: a 16-bit count and up to 1024 bytes.
const int kPassBytes = 1024;
const int kBufferBytes = kPassBytes + 2;

// The source part need not be null-terminated. The length must be below size to leave room for the
// null; an empty or too long part is refused with out untouched.
bool copyPart(char *out, size_t size, const char *from, size_t length) {
    if (length == 0 || length >= size)
        return false;
    memcpy(out, from, length);
    out[length] = 0;
    return true;
}

// Sends text through the buffer in passes of at most 1024 bytes.
struct PassOut {
    HDC hdc;
    BYTE *buffer;
    // Once set it stays set: passWrite then sends nothing more, and PagePrintPS checks it again at
    // the end of the page.
    bool failed;
};

// Has the shape of a cwPSOut writer, so the document's PostScript arrives here as well. A text of
// 2500 bytes goes out as passes of 1024, 1024 and 452; an empty one sends nothing and succeeds
// unless an earlier pass failed.
int passWrite(void *target, const char *text, size_t length) {
    PassOut *p = static_cast<PassOut *>(target);
    while (length > 0 && !p->failed) {
        size_t n = length < (size_t)kPassBytes ? length : (size_t)kPassBytes;
        // The count goes in low byte first: 1024 is stored as 0x00, 0x04.
        p->buffer[0] = (BYTE)(n & 0xFF);
        p->buffer[1] = (BYTE)(n >> 8);
        memcpy(p->buffer + 2, text, n);
        if (Escape(p->hdc, PASSTHROUGH, (int)n + 2, p->buffer, nullptr) < 1)
            p->failed = true;
        // Pumps waiting messages so that the box can react to Cancel between passes. The answer is
        // not used here: the flag is acted on by bdActionPrint once the page returns.
        AbortProc(p->hdc, 0);
        text += n;
        length -= n;
    }
    return p->failed ? 0 : 1;
}

void showDevice(HWND dialog, int id, const MainED *ed) {
    char name[CW_PRINTER_NAME_MAX + 1], driver[CW_PRINTER_DRIVER_MAX + 1],
        port[CW_PRINTER_PORT_MAX + 1];
    if (!currentPrinter(ed, name, driver, port))
        return;
    char on[16];
    if (LoadString(0, 133, on, sizeof on) <= 0)
        strcpy(on, " on ");
    // The joining text is at most 15 characters, so the 20 spare bytes hold it and the null even
    // with the longest name and port.
    char text[CW_PRINTER_NAME_MAX + CW_PRINTER_PORT_MAX + 20];
    snprintf(text, sizeof text, "%s%s%s", name, on, port);
    SetDlgItemText(dialog, id, text);
}

void centre(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // Clamped at 0 so that a box larger than the screen keeps its top left corner visible. A 300
    // pixel box on an 800 pixel screen starts at 250.
    MoveWindow(window, (sw - w) / 2 > 0 ? (sw - w) / 2 : 0, (sh - h) / 2 > 0 ? (sh - h) / 2 : 0, w, h,
               FALSE);
}

}  // namespace

int splitDeviceString(const char *device, char *name, char *driver, char *port) {
    if (!device)
        return 0;
    // Only the comma ends the name, so it may contain blanks: "My Printer,drv,LPT1:" gives "My
    // Printer", "drv" and "LPT1:". When a later part fails, the earlier outputs have already been
    // filled.
    const char *comma = strchr(device, ',');
    if (!comma || !copyPart(name, CW_PRINTER_NAME_MAX + 1, device, (size_t)(comma - device)))
        return 0;
    const char *p = comma + 1;
    // A run of commas and blanks counts as one separator. In "name,,LPT1:" the driver therefore
    // becomes "LPT1:", the port is empty, and the string is refused.
    p += strspn(p, ", ");
    size_t n = strcspn(p, ", ");
    if (!copyPart(driver, CW_PRINTER_DRIVER_MAX + 1, p, n))
        return 0;
    p += n;
    p += strspn(p, ", ");
    n = strcspn(p, ", ");
    return copyPart(port, CW_PRINTER_PORT_MAX + 1, p, n) ? 1 : 0;
}

int currentPrinter(const MainED *ed, char *name, char *driver, char *port) {
    // A chosen name never falls back to the default printer: without its driver or port the answer
    // is 0.
    if (ed && ed->printerName[0]) {
        if (!ed->printerDriver[0] || !ed->printerPort[0])
            return 0;
        snprintf(name, CW_PRINTER_NAME_MAX + 1, "%s", ed->printerName);
        snprintf(driver, CW_PRINTER_DRIVER_MAX + 1, "%s", ed->printerDriver);
        snprintf(port, CW_PRINTER_PORT_MAX + 1, "%s", ed->printerPort);
        return 1;
    }
    // One byte more than the longest split device string, so that a longer
    // one is seen as such and refused instead of being cut.
    char device[CW_PRINTER_NAME_MAX + CW_PRINTER_DRIVER_MAX + CW_PRINTER_PORT_MAX + 4];
    int n = GetProfileString("windows", "device", "", device, sizeof device);
    if (n <= 0 || n >= (int)sizeof device - 1)
        return 0;
    return splitDeviceString(device, name, driver, port);
}

int storePrinterChoice(MainED *ed, const char *name, const char *driver, const char *port) {
    // Every check comes before the first copy, so a refusal leaves the previous choice whole. The
    // lengths are tested against the full fields, which is what makes the plain strcpy calls fit.
    if (!ed || !name || !driver || !port || !*name || !*driver || !*port ||
        strlen(name) >= sizeof ed->printerName || strlen(driver) >= sizeof ed->printerDriver ||
        strlen(port) >= sizeof ed->printerPort)
        return 0;
    strcpy(ed->printerName, name);
    strcpy(ed->printerDriver, driver);
    strcpy(ed->printerPort, port);
    return 1;
}

HDC getPrinterDC(MainED *ed) {
    char name[CW_PRINTER_NAME_MAX + 1], driver[CW_PRINTER_DRIVER_MAX + 1],
        port[CW_PRINTER_PORT_MAX + 1];
    if (!currentPrinter(ed, name, driver, port))
        return 0;
    // CreateDC takes the driver before the name, unlike the split order. The caller owns the DC;
    // bdActionPrint deletes it at the end of the run.
    return CreateDC(driver, name, port, nullptr);
}

void jobTitle(const MainED *ed, char *out, size_t size) {
    const char *path = ed && (ed->docFlags & DOC_HAS_FILE) ? ed->docPath : "";
    const char *base = strrchr(path, '/');
    base = base ? base + 1 : path;
    // Both kinds of slash are cut, so "C:\art\logo.cw" and "/art/logo.cw" both give "logo".
    const char *bs = strrchr(base, '\\');
    if (bs)
        base = bs + 1;
    const char *dot = strrchr(base, '.');
    // Only the last extension goes, so "a.b.cw" becomes "a.b". A leading dot is not taken for an
    // extension, so ".cw" stays whole instead of becoming empty.
    size_t n = dot && dot != base ? (size_t)(dot - base) : strlen(base);
    if (n == 0) {
        if (!LoadString(0, 25, out, (int)size))
            snprintf(out, size, "Untitled");
        return;
    }
    snprintf(out, size, "%.*s", (int)n, base);
}

int sendPSdata(HDC hdc, BYTE *buffer, const char *text) {
    size_t n = strlen(text);
    // Unlike passWrite this does not split: a text over 1024 bytes is refused before anything is
    // sent.
    if (n > (size_t)kPassBytes)
        return SP_ERROR;
    buffer[0] = (BYTE)(n & 0xFF);
    buffer[1] = (BYTE)(n >> 8);
    memcpy(buffer + 2, text, n);
    int answer = Escape(hdc, PASSTHROUGH, (int)n + 2, buffer, nullptr);
    AbortProc(hdc, 0);
    return answer;
}

int PSjobPrep(HDC hdc, MainED *) {
    long size = 0;
    const char *text = findPostScriptText("PRINT.PS", &size);
    if (!text || size <= 0)
        return 0;
    // The text is copied because it is terminated in place; the extra byte is room for the null.
    HGLOBAL h = GlobalAlloc(GHND, (DWORD)size + 1);
    if (!h)
        return 0;
    char *copy = (char *)GlobalLock(h);
    memcpy(copy, text, (size_t)size);
    int ok = 0;
    if (lockAndTerminateResource(copy, size, size + 1) && *copy) {
        BYTE buffer[kBufferBytes];
        PassOut out{hdc, buffer, false};
        // The procedure set is longer than one pass: it goes in pieces.
        ok = passWrite(&out, copy, strlen(copy));
    }
    GlobalUnlock(h);
    GlobalFree(h);
    return ok;
}

int PagePrintPS(HDC hdc, HWND mainWindow) {
    HGLOBAL h = GlobalAlloc(GHND, kBufferBytes);
    if (!h)
        return 0;
    BYTE *buffer = (BYTE *)GlobalLock(h);
    PassOut pass{hdc, buffer, false};
    // The length is given by hand: 25 characters and the line break. It must change with the text,
    // as must the 5 of the closing line.
    int ok = passWrite(&pass, "Korvo_CurvewiseDict begin\r\n", 27);
    if (ok) {
        RECT page;
        getPageRectangle(mainWindow, 0, &page);
        cwPSOut out{passWrite, &pass, GetDeviceCaps(hdc, LOGPIXELSX), GetDeviceCaps(hdc, LOGPIXELSY)};
        HWND draw = 0;
        {
            // The lock covers only the reading of the draw window and is released before the page
            // is written, when passWrite starts dispatching messages.
            MainEDLock ed(mainWindow);
            if (ed)
                draw = ed->hwndDraw;
        }
        ok = printPSDocument(draw ? draw : mainWindow, &out, &page, PS_MODE_PRINTER, 0);
        if (ok)
            ok = passWrite(&pass, "end\r\n", 5);
    }
    GlobalUnlock(h);
    GlobalFree(h);
    return ok && !pass.failed;
}

int PagePrintGDI(HDC hdc, HWND mainWindow) {
    AbortProc(hdc, 0);
    RECT page;
    getPageRectangle(mainWindow, 0, &page);
    HWND draw = 0;
    {
        MainEDLock ed(mainWindow);
        if (ed)
            draw = ed->hwndDraw;
    }
    printGDIDocument(draw ? draw : mainWindow, hdc, &page, 0);
    AbortProc(hdc, 0);
    return 1;
}

// Called by GDI once registered with SETABORTPROC, and directly by the sending functions. It
// empties the message queue without waiting and stops as soon as a dispatched message sets the
// flag; FALSE asks GDI to cancel the job.
BOOL AbortProc(HDC, int) {
    MSG msg;
    while (!printAborted && PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        // The box is modeless, so its keyboard handling has to be done here. A message it has
        // taken must not be dispatched a second time.
        if (hwndPrinting && IsDialogMessage(hwndPrinting, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return printAborted ? FALSE : TRUE;
}

BOOL PrintingDlgProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        SetDlgItemText(dialog, 111, "");
        // This message arrives inside CreateDialog, before hwndPrinting is set, so the owner is
        // read from hwndPrintOwner, which bdActionPrint fills beforehand.
        MainEDLock ed(hwndPrintOwner);
        if (ed)
            showDevice(dialog, 113, ed.get());
        centre(dialog);
        return TRUE;
    }
    case WM_COMMAND:
        // Cancel, Enter or Esc: the run stops after the page being sent; the
        // main window stays disabled until the run itself ends.
        printAborted = true;
        // A modeless box is destroyed, not ended with EndDialog. Clearing the handle next keeps
        // the run from using a window that is gone.
        DestroyWindow(dialog);
        hwndPrinting = 0;
        return TRUE;
    }
    return FALSE;
}

int bdActionPrint(HWND mainWindow, MainED *edIn) {
    (void)edIn;
    printAborted = false;
    HDC hdc;
    char title[CW_PATH_MAX];
    char name[CW_PRINTER_NAME_MAX + 1] = "", driver[CW_PRINTER_DRIVER_MAX + 1], port[CW_PRINTER_PORT_MAX + 1];
    {
        MainEDLock ed(mainWindow);
        if (!ed)
            return 0;
        hdc = getPrinterDC(ed.get());
        // The name is kept for the message below. An empty one there means that no printer could
        // be worked out at all.
        if (!currentPrinter(ed.get(), name, driver, port))
            name[0] = 0;
        jobTitle(ed.get(), title, sizeof title);
    }
    if (!hdc) {
        // Nothing can be printed: say why rather than end without a word.
        // Without any printer set up the run stays silent, as it always was.
        if (!cwPrintSystemReachable())
            popMessage(mainWindow, 928, nullptr, 0, MB_ICONEXCLAMATION);
        else if (name[0])
            popMessage(mainWindow, 944, name, 0, MB_ICONEXCLAMATION);
        return 0;
    }
    char tech[64] = "";
    // A driver that does not answer this escape leaves tech empty, and the page is drawn with GDI.
    if (Escape(hdc, GETTECHNOLOGY, 0, nullptr, tech) <= 0)
        tech[0] = 0;
    bool postscript = strcasecmp(tech, "PostScript") == 0;

    // AbortProc dispatches messages all through the run, so the main window is disabled first to
    // keep user input from reaching it.
    EnableWindow(mainWindow, FALSE);
    hwndPrintOwner = mainWindow;
    hwndPrinting = CreateDialog(0, MAKEINTRESOURCE(10), mainWindow, PrintingDlgProc);
    if (hwndPrinting) {
        SetDlgItemText(hwndPrinting, 103, title);
        ShowWindow(hwndPrinting, SW_SHOW);
        UpdateWindow(hwndPrinting);
    }
    // The abort procedure has to be registered before STARTDOC for GDI to use it in the job.
    Escape(hdc, SETABORTPROC, 0, (const void *)(uintptr_t)AbortProc, nullptr);
    char jobName[CW_PATH_MAX + 16];
    snprintf(jobName, sizeof jobName, "Curvewise: <%s>", title);

    bool failed = false;
    // Each pass is a complete job, so copies already ended stay printed: if the second of three
    // fails, one copy is out and the run answers 0.
    for (int copy = 1; copy <= copiesRequested && !printAborted && !failed; ++copy) {
        if (Escape(hdc, STARTDOC, (int)strlen(jobName), jobName, nullptr) < 1) {
            failed = true;
            break;
        }
        char number[16];
        snprintf(number, sizeof number, "%d", copy);
        bool pageOk;
        if (postscript) {
            // The procedure set is sent again for each copy, because each is a separate job, and
            // it must precede the page that uses it.
            pageOk = PSjobPrep(hdc, nullptr) != 0;
            if (hwndPrinting)
                SetDlgItemText(hwndPrinting, 111, number);
            pageOk = pageOk && PagePrintPS(hdc, mainWindow);
        } else {
            if (hwndPrinting)
                SetDlgItemText(hwndPrinting, 111, number);
            pageOk = PagePrintGDI(hdc, mainWindow) != 0;
        }
        // A failed send fails the job: it is cancelled, not ended, so that no
        // half page comes out.
        if (!pageOk || printAborted) {
            Escape(hdc, ABORTDOC, 0, nullptr, nullptr);
            // A cancel is not a failure: the run still answers 0, but message 912 is not shown.
            failed = !printAborted;
            break;
        }
        if (Escape(hdc, NEWFRAME, 0, nullptr, nullptr) < 0) {
            failed = !printAborted;
            break;
        }
        // A Cancel that came in during NEWFRAME is still honoured here, before ENDDOC completes
        // the job.
        if (printAborted) {
            Escape(hdc, ABORTDOC, 0, nullptr, nullptr);
            break;
        }
        if (Escape(hdc, ENDDOC, 0, nullptr, nullptr) < 1) {
            failed = true;
            break;
        }
    }
    // The main window is enabled before its box goes, so that it takes the
    // keyboard back; a box that Cancel closed went while the main window was
    // still disabled, so the focus is handed back here.
    EnableWindow(mainWindow, TRUE);
    if (hwndPrinting) {
        DestroyWindow(hwndPrinting);
        hwndPrinting = 0;
    }
    if (!GetFocus())
        SetFocus(mainWindow);
    DeleteDC(hdc);  // cancels a job still open
    if (failed)
        popMessage(mainWindow, 912, title, 0, MB_ICONEXCLAMATION);
    return failed || printAborted ? 0 : 1;
}

int parseCopies(const char *text) {
    if (!text)
        return 0;
    while (*text == ' ')
        ++text;
    if (*text < '0' || *text > '9')
        return 0;
    long v = 0;
    while (*text >= '0' && *text <= '9') {
        v = v * 10 + (*text - '0');
        // Stopping just past 1000 keeps a long row of digits from overflowing v. The real limit of
        // 99 is tested after the whole text is read, so " 007 " gives 7 while "100" and "5x" give
        // 0.
        if (v > 1000)
            return 0;
        ++text;
    }
    while (*text == ' ')
        ++text;
    if (*text || v < 1 || v > 99)
        return 0;
    return (int)v;
}

int printCopiesRequested(void) { return copiesRequested; }

int bdInitPrint(HWND dialog, WPARAM, LPARAM, MainED *ed) {
    // The field starts at 1 each time, whatever number the last dialog accepted.
    SetDlgItemText(dialog, 108, "1");
    showDevice(dialog, 109, ed);
    return 1;
}

int bdCmdPrint(HWND dialog, int id, HWND, UINT, MainED *) {
    if (id == IDOK) {
        char text[32] = "";
        GetDlgItemText(dialog, 108, text, sizeof text);
        int copies = parseCopies(text);
        if (!copies) {
            // A refused number leaves the dialog open and copiesRequested unchanged; the 1 says
            // only that the command was handled.
            popMessage(dialog, 640, nullptr, 0, MB_ICONEXCLAMATION);
            return 1;
        }
        copiesRequested = copies;
        EndDialog(dialog, 1);
        return 1;
    }
    if (id == IDCANCEL) {
        EndDialog(dialog, 0);
        return 1;
    }
    return 0;
}

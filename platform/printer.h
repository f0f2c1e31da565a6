// Printers: the system's print queues, printer device contexts and their jobs.
//
// The queues of the print system appear as the classic system settings: the
// section [devices] holds one key per printer whose value is "driver,port",
// and [windows] device= is "name,driver,port" of the default printer (both
// through the system-settings provider that cwInstallPrinterSettings puts in
// place). Two drivers exist, both built in (no library is ever loaded for a
// driver name): "PSCRIPT" takes the page as PostScript text passed through
// (Escape PASSTHROUGH) and reports the technology "PostScript"; "TKPRINT"
// draws the page with GDI calls on an image that the toolkit's printer
// prints. The port is the queue's device address.
//
// A printer DC: CreateDC(driver, name, port, 0). Its page is the printable
// area in device pixels (HORZRES x VERTRES at LOGPIXELSX/Y), placed on the
// sheet at PHYSICALOFFSETX/Y of PHYSICALWIDTH x PHYSICALHEIGHT. Both drivers
// of one queue report the same sheet and printable area (the queue's default
// medium, a quarter inch kept free at each edge), each at its resolution, and
// put the page there. A job:
// StartDoc (or Escape STARTDOC), the page, EndPage (NEWFRAME), EndDoc; AbortDoc
// or a failure cancels the job in the print system. For PostScript the layer
// writes the document's header, sets up each page's device space (device
// pixels from the printable area's top-left, y downward) and ends each page
// with showpage; the passed-through text goes out as it comes, in pieces of
// any length.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

// Longest name, driver and port a printer entry can have (characters); longer
// ones are refused, never cut.
enum { CW_PRINTER_NAME_MAX = 63, CW_PRINTER_DRIVER_MAX = 128, CW_PRINTER_PORT_MAX = 128 };

// GetDeviceCaps indices of printers.
enum { PHYSICALWIDTH = 110, PHYSICALHEIGHT = 111, PHYSICALOFFSETX = 112, PHYSICALOFFSETY = 113 };
// Escapes
enum {
    NEWFRAME = 1, ABORTDOC = 2, SETABORTPROC = 9, STARTDOC = 10, ENDDOC = 11, GETPHYSPAGESIZE = 12,
    GETPRINTINGOFFSET = 13, PASSTHROUGH = 19, GETTECHNOLOGY = 20
};
enum { SP_ERROR = -1, SP_APPABORT = -2, SP_USERABORT = -3, SP_OUTOFDISK = -4 };

typedef BOOL (*ABORTPROC)(HDC dc, int error);

struct DOCINFO {
    int cbSize;
    const char *lpszDocName;
    const char *lpszOutput;  // must be 0: output goes to the printer's queue
};

// One printer as the system lists it.
struct CWPrinterEntry {
    char name[CW_PRINTER_NAME_MAX + 1];
    char driver[CW_PRINTER_DRIVER_MAX + 1];
    char port[CW_PRINTER_PORT_MAX + 1];
};

// Reads the print system's queues afresh into out (at most max); answers how
// many there are (0 when the print system cannot be reached). The default
// printer's index goes to *defaultIndex (-1 when none).
int cwListPrinters(CWPrinterEntry *out, int max, int *defaultIndex);
// Installs the provider of [devices] and [windows] device= (start-up does).
void cwInstallPrinterSettings(void);

// driver: "PSCRIPT" or "TKPRINT"; device: the queue's name; port: as listed
// (an address that differs from the queue's is refused). 0 when the queue is
// gone, a string is empty or too long, or the driver is not one of ours.
HDC CreateDC(const char *driver, const char *device, const char *port, const void *devMode);

int StartDoc(HDC dc, const DOCINFO *info);  // > 0 on success
int StartPage(HDC dc);
int EndPage(HDC dc);  // > 0 on success; the abort procedure is asked first
int EndDoc(HDC dc);
int AbortDoc(HDC dc);
int SetAbortProc(HDC dc, ABORTPROC proc);

// Printer escapes (and a metafile's MFCOMMENT, platform/metafile.h).
int Escape(HDC dc, int escape, int count, const void *in, void *out);

// The printer part of GetDeviceCaps and Escape (answers false for other DCs).
bool cwPrinterDeviceCaps(HDC dc, int index, int *value);
bool cwPrinterEscape(HDC dc, int escape, int count, const void *in, void *out, int *result);
// A printer DC is being deleted: an unfinished job is cancelled.
void cwPrinterDCDeleted(HDC dc);

// The id of the last job the print system accepted from this process (0: none).
int cwLastPrintJob(void);

// The toolkit's properties dialog of a printer (in place of a driver's own
// setup dialog); non-zero when the user accepted it.
int cwPrinterProperties(HWND owner, const char *name);

// Non-zero when the print system answers at its address (asked afresh,
// waiting at most a few seconds).
int cwPrintSystemReachable(void);

// Reads the print system's address (CUPS_SERVER and its settings) afresh.
void cwPrintSystemChanged(void);

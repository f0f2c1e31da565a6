// Printing: the printer choice, the print run and its PostScript transport.
#pragma once

#include <cstddef>

#include "core/mained.h"
#include "platform/printer.h"
#include "platform/wintypes.h"

// A device string "name,driver,port" split: the name up to the first ",",
// then the driver and the port at commas or blanks. 0 when a part is missing
// or longer than its field (never cut).
int splitDeviceString(const char *device, char *name, char *driver, char *port);
// The current choice (the MainED strings, or the default device= of
// [windows] when no name is chosen) into the three parts; 0 when it does not split.
int currentPrinter(const MainED *ed, char *name, char *driver, char *port);
// Stores a choice into the MainED strings; 0 (nothing stored) when a part is
// empty or too long.
int storePrinterChoice(MainED *ed, const char *name, const char *driver, const char *port);
// A DC on the chosen printer, 0 when there is none.
HDC getPrinterDC(MainED *ed);

// "Untitled" or the document's file name without folder and extension.
void jobTitle(const MainED *ed, char *out, size_t size);

// One pass-through of text (at most 1024 characters) through buffer (a
// 1026-byte block); answers the escape's answer (below 1: failed).
int sendPSdata(HDC hdc, BYTE *buffer, const char *text);
// The procedure set; 1 when sent.
int PSjobPrep(HDC hdc, MainED *ed);
// One page; 1 when every element went out.
int PagePrintPS(HDC hdc, HWND mainWindow);
int PagePrintGDI(HDC hdc, HWND mainWindow);

// The print run after the Print dialog ended with OK; 1 when every copy went out.
int bdActionPrint(HWND mainWindow, MainED *ed);
BOOL AbortProc(HDC hdc, int error);
BOOL PrintingDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Print dialog (9) and Printer Setup (8), run by the dialog driver.
int bdInitPrint(HWND dialog, WPARAM wParam, LPARAM lParam, MainED *ed);
int bdCmdPrint(HWND dialog, int id, HWND control, UINT code, MainED *ed);
int bdInitPrtUp(HWND dialog, WPARAM wParam, LPARAM lParam, MainED *ed);
int bdCmdPrtUp(HWND dialog, int id, HWND control, UINT code, MainED *ed);
// The copies a Print dialog text asks for (1 to 99), 0 for anything else.
int parseCopies(const char *text);
// The number of copies the last Print dialog accepted.
int printCopiesRequested(void);

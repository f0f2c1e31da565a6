// Printer Setup: the printer list and the choice of the printer.
#pragma once

#include <vector>

#include "core/mained.h"
#include "platform/printer.h"

struct CWSetupEntry {
    CWPrinterEntry printer;
    char text[CW_PRINTER_NAME_MAX + CW_PRINTER_PORT_MAX + 8];  // name " on " port
};

// The entries of the list from the system settings ([devices]): one per port
// of each device, "None" ports left out, sorted by their text. Each keeps its
// name, driver and port as read, never taken back from the text.
std::vector<CWSetupEntry> readSetupEntries(void);
// The index of the entry to preselect: the last whose name matches the
// current device name without regard to case, -1 when none.
int findCurrentEntry(const std::vector<CWSetupEntry> &entries, const char *name);
// The driver's setup of one printer: messages 352 and 368 for a device that
// does not split or has no port, else the toolkit's printer properties;
// an accepted dialog stores the choice. 1 when stored.
int doDeviceMode(HWND mainWindow, HWND dialog, MainED *ed, const CWPrinterEntry *entry);

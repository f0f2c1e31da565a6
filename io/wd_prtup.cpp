// Printer Setup (dialog 8): list box 102, OK, Cancel and "&Setup..." 103.
#include "io/wd_prtup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/misc.h"
#include "io/printing.h"
#include "platform/dialog.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

// The entries as the open dialog's list shows them, index for index.
std::vector<CWSetupEntry> gEntries;

// The port name is compared without regard to case against string 132, with "None" as the fallback
// when that string cannot be loaded.
bool isNone(const char *port) {
    char none[16];
    if (LoadString(0, 132, none, sizeof none) <= 0)
        strcpy(none, "None");
    return strcasecmp(port, none) == 0;
}

// The list box index is used directly on gEntries, so the two must stay in the same order. Without
// a selection the list box answers a negative number and the result is null. The pointer is good
// until gEntries is filled again.
const CWPrinterEntry *selected(HWND dialog) {
    int i = (int)SendDlgItemMessage(dialog, 102, LB_GETCURSEL, 0, 0);
    if (i < 0 || i >= (int)gEntries.size())
        return nullptr;
    return &gEntries[(size_t)i].printer;
}

void enableChoice(HWND dialog, BOOL on) {
    EnableWindow(GetDlgItem(dialog, IDOK), on);
    EnableWindow(GetDlgItem(dialog, 103), on);
}

}  // namespace

// A null key makes GetProfileString list the key names, each ended by a zero, and the loop steps
// over them. Each port becomes an entry of its own: "Laser" with the value "drv,LPT1:,LPT2:" gives
// "Laser on LPT1:" and "Laser on LPT2:", both with driver "drv".
std::vector<CWSetupEntry> readSetupEntries(void) {
    std::vector<CWSetupEntry> out;
    char names[4096];
    int n = GetProfileString("devices", nullptr, "", names, sizeof names);
    char on[16];
    if (LoadString(0, 133, on, sizeof on) <= 0)
        strcpy(on, " on ");
    for (const char *name = names; n > 0 && name < names + n && *name; name += strlen(name) + 1) {
        // An over-long name is left out rather than cut, since a shortened name would no longer
        // match its printer.
        if (strlen(name) > CW_PRINTER_NAME_MAX)
            continue;
        // One byte more than the longest value, so that an over-long one is refused.
        char value[CW_PRINTER_DRIVER_MAX + CW_PRINTER_PORT_MAX * 4 + 4];
        int len = GetProfileString("devices", name, "", value, sizeof value);
        if (len <= 0 || len >= (int)sizeof value - 1)
            continue;
        char *save = nullptr;
        char *driver = strtok_r(value, ", ", &save);
        if (!driver || strlen(driver) > CW_PRINTER_DRIVER_MAX)
            continue;
        for (char *port = strtok_r(nullptr, ", ", &save); port; port = strtok_r(nullptr, ", ", &save)) {
            // Just this port is passed over; the printer's other ports are still listed.
            if (isNone(port) || strlen(port) > CW_PRINTER_PORT_MAX)
                continue;
            CWSetupEntry e{};
            snprintf(e.printer.name, sizeof e.printer.name, "%s", name);
            snprintf(e.printer.driver, sizeof e.printer.driver, "%s", driver);
            snprintf(e.printer.port, sizeof e.printer.port, "%s", port);
            snprintf(e.text, sizeof e.text, "%s%s%s", name, on, port);
            out.push_back(e);
        }
    }
    // Sorts by the shown text without regard to case. Being stable, it keeps entries whose texts
    // compare equal in the order they were read.
    std::stable_sort(out.begin(), out.end(), [](const CWSetupEntry &a, const CWSetupEntry &b) {
        return strcasecmp(a.text, b.text) < 0;
    });
    return out;
}

// Searches from the end, so of several entries with the same printer name the last in the sorted
// list is found. With ports LPT1: and LPT2: that is the LPT2: one.
int findCurrentEntry(const std::vector<CWSetupEntry> &entries, const char *name) {
    if (!name || !*name)
        return -1;
    for (int i = (int)entries.size() - 1; i >= 0; --i)
        if (strcasecmp(entries[(size_t)i].printer.name, name) == 0)
            return i;
    return -1;
}

int doDeviceMode(HWND mainWindow, HWND dialog, MainED *ed, const CWPrinterEntry *entry) {
    if (!entry) {
        MessageBeep(0);
        return 0;
    }
    if (!entry->name[0] || !entry->driver[0]) {
        popMessage(mainWindow, 352, nullptr, 0, MB_ICONEXCLAMATION);
        return 0;
    }
    if (!entry->port[0] || isNone(entry->port)) {
        popMessage(mainWindow, 368, nullptr, 0, MB_ICONEXCLAMATION);
        return 0;
    }
    // The drivers are the layer's own: no library is loaded for a driver
    // name, the toolkit's printer properties stand in for its setup dialog.
    if (dialog)
        EnableWindow(dialog, FALSE);
    // The dialog is disabled while the properties are open, so it cannot be operated underneath
    // them, and it is enabled again before the result is looked at, on success and failure alike.
    int ok = cwPrinterProperties(mainWindow, entry->name);
    if (dialog)
        EnableWindow(dialog, TRUE);
    if (!ok) {
        return 0;
    }
    // The choice is stored only after the properties were accepted, and the answer is that of the
    // storing, on which the caller posts its notice.
    return storePrinterChoice(ed, entry->name, entry->driver, entry->port);
}

int bdInitPrtUp(HWND dialog, WPARAM, LPARAM, MainED *ed) {
    gEntries = readSetupEntries();
    // No list because no print system answers: there is nothing to choose,
    // the user is told why and the choice stays as it was.
    if (gEntries.empty() && !cwPrintSystemReachable()) {
        popMessage(ed->hwndMain, 928, nullptr, 0, MB_ICONEXCLAMATION);
        EndDialog(dialog, 0);
        return 1;
    }
    // The strings are added in the order of gEntries, which selected depends on.
    for (const CWSetupEntry &e : gEntries)
        SendDlgItemMessage(dialog, 102, LB_ADDSTRING, 0, (LPARAM)e.text);
    char name[CW_PRINTER_NAME_MAX + 1], driver[CW_PRINTER_DRIVER_MAX + 1],
        port[CW_PRINTER_PORT_MAX + 1];
    // Without a current printer, or with one that is not listed, nothing is selected, and OK and
    // Setup stay disabled until the user picks an entry.
    int at = currentPrinter(ed, name, driver, port) ? findCurrentEntry(gEntries, name) : -1;
    if (at >= 0)
        SendDlgItemMessage(dialog, 102, LB_SETCURSEL, (WPARAM)at, 0);
    enableChoice(dialog, at >= 0);
    return 1;
}

int bdCmdPrtUp(HWND dialog, int id, HWND, UINT code, MainED *ed) {
    if (id == 102 && code == LBN_SELCHANGE) {
        enableChoice(dialog, selected(dialog) != nullptr);
        return 1;
    }
    // A double click on an entry counts as OK. The dialog closes with 1 even when nothing is
    // selected.
    if (id == IDOK || (id == 102 && code == LBN_DBLCLK)) {
        const CWPrinterEntry *e = selected(dialog);
        if (!e) {
            // No choice: the printer stays as it was.
            MessageBeep(0);
        } else if (storePrinterChoice(ed, e->name, e->driver, e->port)) {
            // Posted rather than sent, so the main window handles the change after this handler
            // has returned.
            PostMessage(ed->hwndMain, WM_DEVMODECHANGE, 0, 0);
        }
        EndDialog(dialog, 1);
        return 1;
    }
    if (id == IDCANCEL) {
        EndDialog(dialog, 0);
        return 1;
    }
    // Setup works on the selected entry and leaves the dialog open. The focus is given back
    // afterwards, because the dialog was disabled in the meantime.
    if (id == 103) {
        if (doDeviceMode(ed->hwndMain, dialog, ed, selected(dialog)))
            PostMessage(ed->hwndMain, WM_DEVMODECHANGE, 0, 0);
        SetFocus(dialog);
        return 1;
    }
    return 0;
}

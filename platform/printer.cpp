// Printers on the print system's queues: the list, printer DCs and their jobs.
#include "platform/printer.h"

#include <cups/cups.h>

#include <QImage>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/gdi_internal.h"
#include "platform/sysprofile.h"

namespace {

const char kPSDriver[] = "PSCRIPT";
const char kToolkitDriver[] = "TKPRINT";
// PostScript pages are set in device pixels of this resolution; the GDI page
// image is kept at a lower one so that a sheet stays a few megabytes.
const int kPSDpi = 300;
const int kGdiDpi = 150;

bool fits(const char *s, int max) { return s && *s && strlen(s) <= (size_t)max; }

// The queue's device address, or "CUPS" when the print system does not tell it.
std::string portOf(cups_dest_t *d) {
    const char *uri = cupsGetOption("device-uri", d->num_options, d->options);
    if (!uri || !*uri)
        return "CUPS";
    std::string s(uri);
    // A port is one token of a "driver,port" value: no blanks or commas.
    for (char &c : s)
        if (c == ' ' || c == ',' || c == '\t')
            c = '_';
    return s;
}

// Raw queues hand the bytes to the device unchanged, so only PostScript text
// makes sense for them; so do queues whose model says PostScript. The rest
// print what the toolkit's printer makes.
bool takesPostScript(cups_dest_t *d) {
    const char *model = cupsGetOption("printer-make-and-model", d->num_options, d->options);
    if (!model || !*model)
        return true;
    if (strcasestr(model, "raw") || strcasestr(model, "postscript"))
        return true;
    return false;
}

bool rawQueue(cups_dest_t *d) {
    const char *model = cupsGetOption("printer-make-and-model", d->num_options, d->options);
    return !model || !*model || strcasestr(model, "raw") != nullptr;
}

bool entryOf(cups_dest_t *d, CWPrinterEntry *e) {
    if (d->instance || !fits(d->name, CW_PRINTER_NAME_MAX))
        return false;
    std::string port = portOf(d);
    if (port.size() > CW_PRINTER_PORT_MAX)
        return false;
    // A name with a comma or blank could not be told from its driver and port.
    if (strpbrk(d->name, ", \t"))
        return false;
    snprintf(e->name, sizeof e->name, "%s", d->name);
    snprintf(e->driver, sizeof e->driver, "%s", takesPostScript(d) ? kPSDriver : kToolkitDriver);
    snprintf(e->port, sizeof e->port, "%s", port.c_str());
    return true;
}

int copyOut(const std::string &s, char *out, int size) {
    if (!out || size <= 0)
        return -1;
    int n = (int)s.size() < size - 1 ? (int)s.size() : size - 1;
    memcpy(out, s.data(), (size_t)n);
    out[n] = 0;
    return n;
}

int settingsProvider(const char *section, const char *key, char *out, int size) {
    CWPrinterEntry list[128];
    int def = -1;
    int n = cwListPrinters(list, 128, &def);
    if (strcasecmp(section, "windows") == 0) {
        if (!key || strcasecmp(key, "device") != 0 || def < 0)
            return -1;
        return copyOut(std::string(list[def].name) + "," + list[def].driver + "," + list[def].port,
                       out, size);
    }
    if (strcasecmp(section, "devices") != 0)
        return -1;
    if (!key) {
        // The key list: names each ended by a zero, the list by a second one.
        if (!out || size < 2)
            return -1;
        int at = 0;
        for (int i = 0; i < n; ++i) {
            int len = (int)strlen(list[i].name);
            if (at + len + 2 > size)
                break;
            memcpy(out + at, list[i].name, (size_t)len + 1);
            at += len + 1;
        }
        out[at] = 0;
        return at;
    }
    for (int i = 0; i < n; ++i)
        if (strcasecmp(list[i].name, key) == 0)
            return copyOut(std::string(list[i].driver) + "," + list[i].port, out, size);
    return -1;
}

// ---- printer DCs ----

struct PrinterDC {
    std::string name;
    bool postscript = false;
    bool raw = false;
    int dpi = kPSDpi;
    int physW = 0, physH = 0, offX = 0, offY = 0, resX = 0, resY = 0;  // device pixels
    double sheetW = 0, sheetH = 0;  // points
    QImage page;  // GDI path: the printable area
    ABORTPROC abort = nullptr;
    // the job
    bool inDoc = false, pageOpen = false, failed = false;
    std::unique_ptr<QPrinter> printer;
    // GDI path: the finished pages, handed to the toolkit's printer only at
    // the end of the job (its print run cannot be called back once begun).
    std::vector<QImage> pages;
    http_t *http = nullptr;
    int job = 0;
};

std::map<HDC, std::unique_ptr<PrinterDC>> &printerDCs() {
    static std::map<HDC, std::unique_ptr<PrinterDC>> m;
    return m;
}

PrinterDC *printerOf(HDC dc) {
    auto &m = printerDCs();
    auto it = m.find(dc);
    return it == m.end() ? nullptr : it->second.get();
}

int gLastJob = 0;

// Sheet and printable area of a queue, in points: its default medium when it
// names one, else US Letter, with a quarter inch kept free at every edge.
void mediaOf(cups_dest_t *d, double *w, double *h, double *margin) {
    *w = 612;
    *h = 792;
    *margin = 18;
    const char *media = cupsGetOption("media", d->num_options, d->options);
    if (!media)
        media = cupsGetOption("media-default", d->num_options, d->options);
    if (media) {
        pwg_media_t *pwg = pwgMediaForPWG(media);
        if (!pwg)
            pwg = pwgMediaForLegacy(media);
        if (pwg && pwg->width > 0 && pwg->length > 0) {
            *w = pwg->width * 72.0 / 2540.0;
            *h = pwg->length * 72.0 / 2540.0;
        }
    }
}

int toPixels(double points, int dpi) { return (int)(points * dpi / 72.0 + 0.5); }

// Sends text of the PostScript job; a short or refused write fails the job.
bool psWrite(PrinterDC *p, const char *text, size_t length) {
    if (p->failed || !p->http)
        return false;
    if (length == 0)
        return true;
    if (cupsWriteRequestData(p->http, text, length) != HTTP_STATUS_CONTINUE) {
        p->failed = true;
        return false;
    }
    return true;
}

bool psWrite(PrinterDC *p, const std::string &s) { return psWrite(p, s.data(), s.size()); }

// Device pixels from the printable area's top-left, y downward.
bool psBeginPage(PrinterDC *p) {
    if (p->pageOpen)
        return true;
    p->pageOpen = true;
    char line[256];
    double ox = p->offX * 72.0 / p->dpi, oy = (p->physH - p->offY) * 72.0 / p->dpi;
    double s = 72.0 / p->dpi;
    snprintf(line, sizeof line,
             "%%%%Page: 1 1\r\nsave\r\n%.3f %.3f translate\r\n%.5f %.5f scale\r\n", ox, oy, s, -s);
    return psWrite(p, line);
}

void cancelJob(PrinterDC *p) {
    if (p->http) {
        // Closing the connection mid-request abandons the document; the job
        // itself is then cancelled on a fresh one.
        httpClose(p->http);
        p->http = nullptr;
    }
    if (p->job) {
        cupsCancelJob2(CUPS_HTTP_DEFAULT, p->name.c_str(), p->job, 0);
        p->job = 0;
    }
    // The toolkit's printer has not begun: dropping it prints nothing.
    p->pages.clear();
    p->printer.reset();
    p->inDoc = p->pageOpen = false;
}

std::string psString(const char *s) {
    std::string out;
    for (; s && *s; ++s) {
        if (*s == '(' || *s == ')' || *s == '\\')
            out += '\\';
        if (*s == '\r' || *s == '\n')
            continue;
        out += *s;
    }
    return out;
}

int startDoc(HDC dc, PrinterDC *p, const char *title) {
    if (p->inDoc)
        return SP_ERROR;
    p->failed = false;
    p->pageOpen = false;
    if (!title || !*title)
        title = "Untitled";
    if (p->postscript) {
        p->http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                               30000, nullptr);
        if (!p->http)
            return SP_ERROR;
        p->job = cupsCreateJob(p->http, p->name.c_str(), title, 0, nullptr);
        if (p->job <= 0) {
            p->job = 0;
            cancelJob(p);
            return SP_ERROR;
        }
        if (cupsStartDocument(p->http, p->name.c_str(), p->job, title,
                              p->raw ? CUPS_FORMAT_RAW : CUPS_FORMAT_POSTSCRIPT,
                              1) != HTTP_STATUS_CONTINUE) {
            cancelJob(p);
            return SP_ERROR;
        }
        p->inDoc = true;
        // The sheet the page was laid out for, so that a raw queue whose
        // device defaults to another paper still puts it where it belongs.
        char media[160];
        snprintf(media, sizeof media,
                 "%%%%BeginSetup\r\n/setpagedevice where { pop << /PageSize [%.3f %.3f] >> "
                 "setpagedevice } if\r\n%%%%EndSetup\r\n",
                 p->physW * 72.0 / p->dpi, p->physH * 72.0 / p->dpi);
        std::string head = "%!PS-Adobe-3.0\r\n%%Title: (" + psString(title) +
                           ")\r\n%%Pages: (atend)\r\n%%EndComments\r\n" + media;
        if (!psWrite(p, head)) {
            cancelJob(p);
            return SP_ERROR;
        }
        return 1;
    }
    p->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->printer->setPrinterName(QString::fromUtf8(p->name.c_str()));
    if (!p->printer->isValid()) {
        p->printer.reset();
        return SP_ERROR;
    }
    p->printer->setDocName(QString::fromUtf8(title));
    p->printer->setCopyCount(1);
    // The sheet this DC reported, drawn on from its corner: the toolkit's
    // own default paper and margins would move the page on the sheet.
    p->printer->setFullPage(true);
    if (!p->printer->setPageLayout(QPageLayout(
            QPageSize(QSizeF(p->sheetW, p->sheetH), QPageSize::Point, QString(),
                      QPageSize::ExactMatch),
            QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point))) {
        p->printer.reset();
        return SP_ERROR;
    }
    p->pages.clear();
    p->page.fill(Qt::white);
    p->inDoc = true;
    (void)dc;
    return 1;
}

int endPage(HDC dc, PrinterDC *p) {
    if (!p->inDoc)
        return SP_ERROR;
    if (p->abort && !p->abort(dc, 0)) {
        cancelJob(p);
        return SP_APPABORT;
    }
    if (p->postscript) {
        if (!psBeginPage(p) || !psWrite(p, "showpage\r\nrestore\r\n")) {
            cancelJob(p);
            return SP_ERROR;
        }
        p->pageOpen = false;
        return 1;
    }
    p->pages.push_back(p->page.copy());
    if (p->pages.back().isNull()) {
        cancelJob(p);
        return SP_OUTOFDISK;
    }
    p->page.fill(Qt::white);
    return 1;
}

int endDoc(PrinterDC *p) {
    if (!p->inDoc)
        return SP_ERROR;
    if (p->postscript) {
        if (!psWrite(p, "%%Trailer\r\n%%Pages: 1\r\n%%EOF\r\n")) {
            cancelJob(p);
            return SP_ERROR;
        }
        ipp_status_t st = cupsFinishDocument(p->http, p->name.c_str());
        httpClose(p->http);
        p->http = nullptr;
        if (st > IPP_STATUS_OK_EVENTS_COMPLETE) {
            cancelJob(p);
            return SP_ERROR;
        }
        gLastJob = p->job;
        p->job = 0;
        p->inDoc = false;
        return 1;
    }
    // The printable area at its offset on the sheet, in the printer's pixels
    // (the painter's origin is the sheet's corner).
    QPainter painter;
    bool ok = painter.begin(p->printer.get());
    const double k = (double)p->printer->resolution() / p->dpi;
    const QRectF target(p->offX * k, p->offY * k, p->resX * k, p->resY * k);
    for (size_t i = 0; ok && i < p->pages.size(); ++i) {
        if (i > 0)
            ok = p->printer->newPage();
        if (ok)
            painter.drawImage(target, p->pages[i]);
    }
    if (painter.isActive())
        ok = painter.end() && ok;
    p->pages.clear();
    p->printer.reset();
    p->inDoc = false;
    return ok ? 1 : SP_ERROR;
}

}  // namespace

int cwListPrinters(CWPrinterEntry *out, int max, int *defaultIndex) {
    if (defaultIndex)
        *defaultIndex = -1;
    cups_dest_t *dests = nullptr;
    int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    int count = 0;
    for (int i = 0; i < n && count < max; ++i) {
        if (!entryOf(&dests[i], &out[count]))
            continue;
        if (dests[i].is_default && defaultIndex)
            *defaultIndex = count;
        ++count;
    }
    cupsFreeDests(n, dests);
    return count;
}

void cwInstallPrinterSettings(void) { cwSetSystemSettingProvider(settingsProvider); }

HDC CreateDC(const char *driver, const char *device, const char *port, const void *) {
    if (!fits(driver, CW_PRINTER_DRIVER_MAX) || !fits(device, CW_PRINTER_NAME_MAX) ||
        !fits(port, CW_PRINTER_PORT_MAX))
        return nullptr;
    bool ps = strcmp(driver, kPSDriver) == 0;
    if (!ps && strcmp(driver, kToolkitDriver) != 0)
        return nullptr;
    cups_dest_t *dests = nullptr;
    int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    cups_dest_t *d = cupsGetDest(device, nullptr, n, dests);
    if (!d || portOf(d) != port) {
        cupsFreeDests(n, dests);
        return nullptr;
    }
    auto p = std::make_unique<PrinterDC>();
    p->name = device;
    p->postscript = ps;
    p->raw = rawQueue(d);
    double w, h, margin;
    mediaOf(d, &w, &h, &margin);
    cupsFreeDests(n, dests);
    // Both drivers lay the page out on the queue's sheet with the same
    // printable area, so that a document prints at the same place on paper
    // whichever way its page travels; only the resolution differs.
    p->dpi = ps ? kPSDpi : kGdiDpi;
    p->sheetW = w;
    p->sheetH = h;
    p->physW = toPixels(w, p->dpi);
    p->physH = toPixels(h, p->dpi);
    p->offX = p->offY = toPixels(margin, p->dpi);
    p->resX = p->physW - 2 * p->offX;
    p->resY = p->physH - 2 * p->offY;
    // The toolkit's printer must know the queue to print on it.
    if (!ps && QPrinterInfo::printerInfo(QString::fromUtf8(device)).isNull())
        return nullptr;
    if (p->resX <= 0 || p->resY <= 0)
        return nullptr;
    p->page = QImage(p->resX, p->resY, QImage::Format_RGB32);
    if (p->page.isNull())
        return nullptr;
    p->page.fill(Qt::white);
    HDC dc = cwCreateImageDC(&p->page, 0);
    if (!dc)
        return nullptr;
    printerDCs()[dc] = std::move(p);
    return dc;
}

bool cwPrinterDeviceCaps(HDC dc, int index, int *value) {
    PrinterDC *p = printerOf(dc);
    if (!p)
        return false;
    switch (index) {
    case TECHNOLOGY: *value = DT_RASPRINTER; break;
    case HORZRES: *value = p->resX; break;
    case VERTRES: *value = p->resY; break;
    case HORZSIZE: *value = (int)(p->resX * 25.4 / p->dpi + 0.5); break;
    case VERTSIZE: *value = (int)(p->resY * 25.4 / p->dpi + 0.5); break;
    case LOGPIXELSX:
    case LOGPIXELSY: *value = p->dpi; break;
    case PHYSICALWIDTH: *value = p->physW; break;
    case PHYSICALHEIGHT: *value = p->physH; break;
    case PHYSICALOFFSETX: *value = p->offX; break;
    case PHYSICALOFFSETY: *value = p->offY; break;
    case BITSPIXEL: *value = 24; break;
    case PLANES: *value = 1; break;
    case RASTERCAPS: *value = RC_BITBLT | RC_STRETCHBLT; break;
    default: return false;
    }
    return true;
}

bool cwPrinterEscape(HDC dc, int escape, int count, const void *in, void *out, int *result) {
    PrinterDC *p = printerOf(dc);
    if (!p)
        return false;
    *result = 0;
    switch (escape) {
    case GETTECHNOLOGY:
        if (out) {
            strcpy((char *)out, p->postscript ? "PostScript" : "Raster");
            *result = 1;
        }
        break;
    case SETABORTPROC: *result = SetAbortProc(dc, (ABORTPROC)(uintptr_t)in); break;
    case STARTDOC: {
        std::string title;
        if (in && count > 0)
            title.assign((const char *)in, (size_t)count);
        *result = startDoc(dc, p, title.c_str());
        break;
    }
    case NEWFRAME: *result = endPage(dc, p); break;
    case ENDDOC: *result = endDoc(p); break;
    case ABORTDOC: *result = AbortDoc(dc); break;
    case PASSTHROUGH: {
        // A 16-bit little-endian count, then that many bytes.
        if (!p->postscript || !p->inDoc || !in || count < 2) {
            *result = SP_ERROR;
            break;
        }
        const BYTE *b = (const BYTE *)in;
        int n = b[0] | (b[1] << 8);
        if (n > count - 2) {
            *result = SP_ERROR;
            break;
        }
        if (!psBeginPage(p) || !psWrite(p, (const char *)b + 2, (size_t)n)) {
            *result = SP_ERROR;
            break;
        }
        *result = n;
        break;
    }
    case GETPHYSPAGESIZE:
        if (out) {
            ((POINT *)out)->x = p->physW;
            ((POINT *)out)->y = p->physH;
            *result = 1;
        }
        break;
    case GETPRINTINGOFFSET:
        if (out) {
            ((POINT *)out)->x = p->offX;
            ((POINT *)out)->y = p->offY;
            *result = 1;
        }
        break;
    default: *result = 0; break;
    }
    return true;
}

void cwPrinterDCDeleted(HDC dc) {
    auto &m = printerDCs();
    auto it = m.find(dc);
    if (it == m.end())
        return;
    if (it->second->inDoc)
        cancelJob(it->second.get());
    m.erase(it);
}

int StartDoc(HDC dc, const DOCINFO *info) {
    PrinterDC *p = printerOf(dc);
    if (!p || !info || info->lpszOutput)
        return SP_ERROR;
    return startDoc(dc, p, info->lpszDocName);
}

int StartPage(HDC dc) {
    PrinterDC *p = printerOf(dc);
    if (!p || !p->inDoc)
        return SP_ERROR;
    return 1;
}

int EndPage(HDC dc) {
    PrinterDC *p = printerOf(dc);
    return p ? endPage(dc, p) : SP_ERROR;
}

int EndDoc(HDC dc) {
    PrinterDC *p = printerOf(dc);
    return p ? endDoc(p) : SP_ERROR;
}

int AbortDoc(HDC dc) {
    PrinterDC *p = printerOf(dc);
    if (!p)
        return SP_ERROR;
    cancelJob(p);
    return 1;
}

int SetAbortProc(HDC dc, ABORTPROC proc) {
    PrinterDC *p = printerOf(dc);
    if (!p)
        return SP_ERROR;
    p->abort = proc;
    return 1;
}

int cwLastPrintJob(void) { return gLastJob; }

int cwPrinterProperties(HWND, const char *name) {
    if (!name || !*name || QPrinterInfo::printerInfo(QString::fromUtf8(name)).isNull())
        return 0;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(QString::fromUtf8(name));
    QPageSetupDialog dialog(&printer);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

int cwPrintSystemReachable(void) {
    http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                5000, nullptr);
    if (!http)
        return 0;
    httpClose(http);
    return 1;
}

void cwPrintSystemChanged(void) { cupsSetServer(nullptr); }

// Printing: device strings and the printer list, the Print dialog's copies,
// and whole print runs through a print daemon of the test's own.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/wait.h>

#include "io/printing.h"
#include "io/wd_prtup.h"
#include "platform/sysprofile.h"
#include "shell/startup.h"
#include "view/draw.h"
#include "tests/io/io_fixture.h"
#include "tests/support/print_daemon.h"

namespace {

using namespace iotest;

struct SplitCase {
    const char *device;
    int ok;
    const char *name, *driver, *port;
};

void PrintTo(const SplitCase &c, std::ostream *os) { *os << '"' << c.device << '"'; }

class DeviceString : public ::testing::TestWithParam<SplitCase> {};

TEST_P(DeviceString, SplitsOrRefuses) {
    const SplitCase &c = GetParam();
    char name[CW_PRINTER_NAME_MAX + 1] = "", driver[CW_PRINTER_DRIVER_MAX + 1] = "",
         port[CW_PRINTER_PORT_MAX + 1] = "";
    ASSERT_EQ(c.ok, splitDeviceString(c.device, name, driver, port)) << c.device;
    if (c.ok) {
        EXPECT_STREQ(c.name, name);
        EXPECT_STREQ(c.driver, driver);
        EXPECT_STREQ(c.port, port);
    }
}

const std::string kLongName(64, 'n');
const std::string kLongPort(129, 'p');
const std::string kLongNameDevice = kLongName + ",PSCRIPT,lp0";
const std::string kLongPortDevice = "Office,PSCRIPT," + kLongPort;
const std::string kFullNamePart(63, 'n');
const std::string kFullPortPart(128, 'p');
const std::string kFullName = kFullNamePart + ",PSCRIPT," + kFullPortPart;

INSTANTIATE_TEST_SUITE_P(
    Printers, DeviceString,
    ::testing::Values(SplitCase{"Office,PSCRIPT,lp0", 1, "Office", "PSCRIPT", "lp0"},
                      // A name may hold blanks; driver and port split at commas or blanks.
                      SplitCase{"Big Office,TKPRINT, cwout:/x", 1, "Big Office", "TKPRINT",
                                "cwout:/x"},
                      SplitCase{"Office,PSCRIPT", 0, "", "", ""},
                      SplitCase{"Office", 0, "", "", ""},
                      SplitCase{",PSCRIPT,lp0", 0, "", "", ""},
                      SplitCase{"", 0, "", "", ""},
                      // Over-long parts are refused, never cut.
                      SplitCase{kLongNameDevice.c_str(), 0, "", "", ""},
                      SplitCase{kLongPortDevice.c_str(), 0, "", "", ""},
                      SplitCase{kFullName.c_str(), 1, kFullNamePart.c_str(), "PSCRIPT",
                                kFullPortPart.c_str()}));

struct CopiesCase {
    const char *text;
    int copies;
};
void PrintTo(const CopiesCase &c, std::ostream *os) { *os << '"' << c.text << '"'; }
class Copies : public ::testing::TestWithParam<CopiesCase> {};

TEST_P(Copies, OneToNinetyNine) { EXPECT_EQ(GetParam().copies, parseCopies(GetParam().text)); }

INSTANTIATE_TEST_SUITE_P(Printers, Copies,
                         ::testing::Values(CopiesCase{"1", 1}, CopiesCase{"99", 99},
                                           CopiesCase{" 7 ", 7}, CopiesCase{"0", 0},
                                           CopiesCase{"100", 0}, CopiesCase{"", 0},
                                           CopiesCase{"ab", 0}, CopiesCase{"3x", 0},
                                           CopiesCase{"-1", 0},
                                           CopiesCase{"99999999999999999999", 0}));

// [devices] as a settings provider of the test gives it.
int fakeDevices(const char *section, const char *key, char *out, int size) {
    static const char kKeys[] = "Office\0Lab\0Dead\0";
    if (strcasecmp(section, "devices") != 0)
        return -1;
    if (!key) {
        memcpy(out, kKeys, sizeof kKeys);
        return (int)sizeof kKeys - 1;
    }
    const char *v = strcasecmp(key, "Office") == 0 ? "PSCRIPT,lp0,lp1"
                    : strcasecmp(key, "Lab") == 0  ? "TKPRINT,cwout:/tmp/lab"
                    : strcasecmp(key, "Dead") == 0 ? "PSCRIPT,None,NONE"
                                                   : nullptr;
    if (!v)
        return -1;
    snprintf(out, (size_t)size, "%s", v);
    return (int)strlen(out);
}

TEST(PrinterSetupList, OneEntryAPortNoneLeftOutAndTheLastMatchChosen) {
    cwSetSystemSettingProvider(fakeDevices);
    std::vector<CWSetupEntry> e = readSetupEntries();
    cwSetSystemSettingProvider(nullptr);
    ASSERT_EQ(3u, e.size());
    EXPECT_STREQ("Lab on cwout:/tmp/lab", e[0].text);
    EXPECT_STREQ("Office on lp0", e[1].text);
    EXPECT_STREQ("Office on lp1", e[2].text);
    // Each keeps its parts as read, not from its text.
    EXPECT_STREQ("TKPRINT", e[0].printer.driver);
    EXPECT_STREQ("lp1", e[2].printer.port);
    EXPECT_EQ(2, findCurrentEntry(e, "office"));
    EXPECT_EQ(-1, findCurrentEntry(e, "Dead"));
    EXPECT_EQ(-1, findCurrentEntry(e, ""));
}

TEST(PrinterChoice, OverlongOrMissingPartsAreNotStored) {
    MainED ed{};
    EXPECT_EQ(1, storePrinterChoice(&ed, "Office", "PSCRIPT", "lp0"));
    EXPECT_EQ(0, storePrinterChoice(&ed, kLongName.c_str(), "PSCRIPT", "lp0"));
    EXPECT_EQ(0, storePrinterChoice(&ed, "Lab", "PSCRIPT", ""));
    EXPECT_STREQ("Office", ed.printerName);
    EXPECT_STREQ("lp0", ed.printerPort);
    // A driver that is not one of the layer's own makes no DC (and loads nothing).
    EXPECT_EQ(nullptr, CreateDC("EVIL", "Office", "lp0", nullptr));
    EXPECT_EQ(nullptr, CreateDC("PSCRIPT", kLongName.c_str(), "lp0", nullptr));
}

// A print daemon of the test's own with its raw queue "test".
class PrintRun : public ExportTest {
protected:
    void SetUp() override {
        if (!printtest::PrintDaemon::installed())
            GTEST_SKIP() << "cupsd or lpadmin is not installed";
        ExportTest::SetUp();
        if (HasFatalFailure())
            return;
        std::string why = daemon_.start(dir_);
        if (why.find("did not start") == 0)
            GTEST_SKIP() << why;
        ASSERT_EQ("", why);
    }
    void TearDown() override {
        daemon_.stop();
        if (!IsSkipped() || dir_.size())
            ExportTest::TearDown();
    }
    std::string jobFile(int job) { return daemon_.jobFile(job); }
    printtest::PrintDaemon daemon_;
};

TEST_F(PrintRun, APostScriptQueueGetsOnePageWithInk) {
    CWPrinterEntry list[8];
    int def = -1;
    ASSERT_EQ(1, cwListPrinters(list, 8, &def));
    EXPECT_STREQ("test", list[0].name);
    EXPECT_STREQ("PSCRIPT", list[0].driver);
    EXPECT_EQ("cwout:" + dir_ + "/out/job", std::string(list[0].port));

    {
        MainEDLock ed(main_);
        ASSERT_EQ(1, storePrinterChoice(ed.get(), list[0].name, list[0].driver, list[0].port));
    }
    setPageSize(main_);
    // The artwork on the printable area (from its top-left, in points).
    RECT area;
    getPageRectangle(main_, 0, &area);
    ASSERT_TRUE(line(area.left + 60, area.top + 80, area.left + 460, area.top + 60));
    type(count() - 1, "Curvewise");
    ASSERT_TRUE(oval(area.left + 270, area.top + 270, 150, 110));
    type(count() - 1, "Type along an oval path");
    {
        MainEDLock ed(main_);
        EXPECT_TRUE(ed->viewFlags & VIEW_PRINTER_PAGE);
        EXPECT_EQ(2550, ed->physPageSize[0]);  // US Letter at 300 pixels an inch
    }
    ASSERT_EQ(1, bdActionPrint(main_, nullptr));
    EXPECT_TRUE(messages().empty());
    int job = cwLastPrintJob();
    ASSERT_GT(job, 0);
    std::string path = jobFile(job);
    ASSERT_NE("", path) << readFile(dir_ + "/log/error_log");
    std::string ps = readFile(path);
    EXPECT_EQ(0u, ps.find("%!PS-Adobe-3.0\r\n"));
    EXPECT_NE(std::string::npos, ps.find("%%Title: (Curvewise: <Untitled>)"));
    EXPECT_NE(std::string::npos, ps.find("userdict /Korvo_CurvewiseDict 15 dict dup begin put"));
    EXPECT_NE(std::string::npos, ps.find("showpage"));

    std::string gsOut;
    ASSERT_EQ(0, run("gs -q -dNOPAUSE -dBATCH -dSAFER -r36 -sDEVICE=pgmraw -sOutputFile=" + dir_ +
                         "/page%d.pgm " + path,
                     &gsOut))
        << gsOut;
    EXPECT_TRUE(exists(dir_ + "/page1.pgm"));
    EXPECT_FALSE(exists(dir_ + "/page2.pgm"));
    Raster page = readPgm(dir_ + "/page1.pgm");
    // The sheet the page was laid out for (US Letter at 36 pixels an inch),
    // whatever paper the reader defaults to.
    EXPECT_EQ(306, page.w);
    EXPECT_EQ(396, page.h);
    EXPECT_GT(page.inkCount(), 50);
}

TEST_F(PrintRun, AQueueThatVanishedPrintsNothingAndLosesNothing) {
    CWPrinterEntry list[8];
    ASSERT_EQ(1, cwListPrinters(list, 8, nullptr));
    sampleDocument();
    {
        MainEDLock ed(main_);
        ASSERT_EQ(1, storePrinterChoice(ed.get(), list[0].name, list[0].driver, list[0].port));
    }
    ASSERT_EQ(0, run("lpadmin -x test"));
    cwHookRecordMessageBoxes(true);
    EXPECT_EQ(0, bdActionPrint(main_, nullptr));
    EXPECT_EQ(2, count());
    EXPECT_TRUE(IsWindowEnabled(main_));
    ASSERT_EQ(1u, cwHookMessageBoxes().size()) << "the user is told why nothing was printed";
    EXPECT_EQ("The printer \"" + std::string(list[0].name) +
                  "\" cannot be used now. Choose a printer in Printer Setup, then print again.",
              cwHookMessageBoxes()[0].text);
}

}  // namespace

namespace {

using namespace iotest;

// The GDI path on the same queue: the toolkit's printer sends what the page
// image became, and Ghostscript reads it as one page with ink.
TEST_F(PrintRun, TheToolkitPrinterPathGivesOnePageWithInk) {
    CWPrinterEntry list[8];
    ASSERT_EQ(1, cwListPrinters(list, 8, nullptr));
    {
        MainEDLock ed(main_);
        ASSERT_EQ(1, storePrinterChoice(ed.get(), list[0].name, "TKPRINT", list[0].port));
    }
    setPageSize(main_);
    RECT area;
    getPageRectangle(main_, 0, &area);
    ASSERT_TRUE(line(area.left + 60, area.top + 80, area.left + 460, area.top + 60));
    type(count() - 1, "Curvewise");
    ASSERT_EQ(1, bdActionPrint(main_, nullptr));
    EXPECT_TRUE(messages().empty());
    std::string path = daemon_.anyJobFile();
    ASSERT_NE("", path) << readFile(dir_ + "/log/error_log");
    std::string gsOut;
    ASSERT_EQ(0, run("gs -q -dNOPAUSE -dBATCH -dSAFER -r36 -sDEVICE=pgmraw -sOutputFile=" + dir_ +
                         "/page%d.pgm " + path,
                     &gsOut))
        << gsOut;
    EXPECT_TRUE(exists(dir_ + "/page1.pgm"));
    EXPECT_FALSE(exists(dir_ + "/page2.pgm"));
    EXPECT_GT(readPgm(dir_ + "/page1.pgm").inkCount(), 20);
}

}  // namespace

namespace {

using namespace iotest;

// One queue, both drivers: the page a document is laid out for must not
// depend on how the page travels to the printer.
TEST_F(PrintRun, BothDriversOfOneQueueReportOneSheetAndPrintableArea) {
    CWPrinterEntry list[8];
    ASSERT_EQ(1, cwListPrinters(list, 8, nullptr));
    struct Page {
        double w, h, offX, offY, resX, resY;  // points
    } page[2];
    const char *drivers[2] = {"PSCRIPT", "TKPRINT"};
    for (int i = 0; i < 2; ++i) {
        HDC dc = CreateDC(drivers[i], list[0].name, list[0].port, nullptr);
        ASSERT_NE(nullptr, dc) << drivers[i];
        const double dpi = GetDeviceCaps(dc, LOGPIXELSX);
        ASSERT_GT(dpi, 0);
        EXPECT_EQ(dpi, GetDeviceCaps(dc, LOGPIXELSY));
        POINT size{}, offset{};
        EXPECT_EQ(1, Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &size));
        EXPECT_EQ(1, Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &offset));
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), size.x);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), size.y);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), offset.x);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), offset.y);
        page[i] = {size.x * 72 / dpi, size.y * 72 / dpi, offset.x * 72 / dpi,
                   offset.y * 72 / dpi, GetDeviceCaps(dc, HORZRES) * 72 / dpi,
                   GetDeviceCaps(dc, VERTRES) * 72 / dpi};
        DeleteDC(dc);
    }
    // Within a device pixel of the coarser driver at each edge.
    const double pixel = 72.0 / 150;
    EXPECT_NEAR(page[0].w, page[1].w, pixel);
    EXPECT_NEAR(page[0].h, page[1].h, pixel);
    EXPECT_NEAR(page[0].offX, page[1].offX, pixel);
    EXPECT_NEAR(page[0].offY, page[1].offY, pixel);
    EXPECT_NEAR(page[0].resX, page[1].resX, 2 * pixel);
    EXPECT_NEAR(page[0].resY, page[1].resY, 2 * pixel);
}

// A document of bent text in colour and in black, laid out on the queue's
// page, printed through one driver and read back by Ghostscript at the
// drawing window's scale; the two pictures are put together by the sheet's
// top-left corner as the window shows it.
class PrintedInk : public PrintRun, public ::testing::WithParamInterface<const char *> {
protected:
    void colour(int index, int from, int to, int c, int m, int y, int k) {
        with(index, [&](cwElement *e) {
            BlockLock<cwChar> chars(e->hChars);
            for (int i = from; i < to && i < e->charCount; ++i) {
                chars[i].color[0] = (int16_t)c;
                chars[i].color[1] = (int16_t)m;
                chars[i].color[2] = (int16_t)y;
                chars[i].color[3] = (int16_t)k;
            }
            e->flags |= ELEMENT_BOUNDS_STALE;
        });
    }
    // The drawing window's picture of the canvas rectangle r (whole points),
    // one grey byte a pixel.
    Raster screenOf(const RECT &r) {
        InvalidateRect(draw_, nullptr, FALSE);
        cwHookPump();
        int ww = 0, wh = 0;
        std::vector<uint32_t> px = cwHookWindowPixels(draw_, &ww, &wh);
        FPOINT corner[2] = {{r.left << 16, r.top << 16}, {r.right << 16, r.bottom << 16}};
        POINT c[2], origin;
        convertGlobalToBuffer(draw_, corner, c, 2);
        getDrawOrigin(draw_, &origin);
        Raster out;
        out.w = c[1].x - c[0].x;
        out.h = c[1].y - c[0].y;
        out.px.assign((size_t)out.w * out.h, 255);
        for (int y = 0; y < out.h; ++y)
            for (int x = 0; x < out.w; ++x) {
                int sx = c[0].x - origin.x + x, sy = c[0].y - origin.y + y;
                EXPECT_TRUE(sx >= 0 && sy >= 0 && sx < ww && sy < wh) << "the window is too small";
                if (sx < 0 || sy < 0 || sx >= ww || sy >= wh)
                    return Raster();
                uint32_t p = px[(size_t)sy * ww + sx];
                out.px[(size_t)y * out.w + x] =
                    (unsigned char)(((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3);
            }
        return out;
    }
    static Raster cut(const Raster &r, int x0, int y0, int w, int h) {
        Raster out;
        out.w = w;
        out.h = h;
        out.px.assign((size_t)w * h, 255);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (x0 + x >= 0 && y0 + y >= 0 && x0 + x < r.w && y0 + y < r.h)
                    out.px[(size_t)y * w + x] = r.px[(size_t)(y0 + y) * r.w + x0 + x];
        return out;
    }
    static void savePgm(const Raster &r, const std::string &path) {
        FILE *f = fopen(path.c_str(), "wb");
        if (!f)
            return;
        fprintf(f, "P5\n%d %d\n255\n", r.w, r.h);
        fwrite(r.px.data(), 1, r.px.size(), f);
        fclose(f);
    }
};

TEST_P(PrintedInk, TheSheetCarriesTheInkTheScreenShowsWhereItShowsIt) {
    CWPrinterEntry list[8];
    ASSERT_EQ(1, cwListPrinters(list, 8, nullptr));
    // The document is laid out on the page of the queue's PostScript driver.
    {
        MainEDLock ed(main_);
        ASSERT_EQ(1, storePrinterChoice(ed.get(), list[0].name, "PSCRIPT", list[0].port));
    }
    setPageSize(main_);
    RECT area;
    getPageRectangle(main_, 0, &area);
    ASSERT_TRUE(line(area.left + 50, area.top + 70, area.left + 520, area.top + 40));
    type(count() - 1, "Curvewise prints");
    colour(count() - 1, 0, 9, 0, 100, 100, 0);  // red, then black
    colour(count() - 1, 9, 99, 0, 0, 0, 100);
    ASSERT_TRUE(oval(area.left + 280, area.top + 300, 190, 130));
    type(count() - 1, "Type along an oval path, bent to the curve");
    colour(count() - 1, 0, 99, 100, 100, 0, 0);  // blue
    ASSERT_TRUE(wave(area.left + 40, area.top + 560, 70, 8));
    type(count() - 1, "Glyphs that follow a wave");
    for (int i = 0; i < count(); ++i)
        setSelected(i, 0);
    // The window at actual size shows the whole printable area.
    const int wpx = (area.right - area.left) * 4 / 3 + 40, hpx = (area.bottom - area.top) * 4 / 3 + 40;
    MoveWindow(main_, 0, 0, wpx + 60, hpx + 60, TRUE);
    MoveWindow(draw_, 0, 0, wpx, hpx, TRUE);
    setScrollOffsets(draw_, (area.left - 10) << 16, (area.top - 10) << 16);
    Raster screen = screenOf(area);
    ASSERT_GT(screen.inkCount(), 5000);
    Fixed sheetLeft, sheetTop;
    {
        MainEDLock ed(main_);
        sheetLeft = ed->pageRect[0];
        sheetTop = ed->pageRect[1];
    }

    // Printed through the driver of the case, as Printer Setup would choose
    // it: the page follows the new choice.
    {
        MainEDLock ed(main_);
        ASSERT_EQ(1, storePrinterChoice(ed.get(), list[0].name, GetParam(), list[0].port));
    }
    setPageSize(main_);
    ASSERT_EQ(1, bdActionPrint(main_, nullptr));
    EXPECT_TRUE(messages().empty());
    std::string path = daemon_.anyJobFile();
    ASSERT_NE("", path) << daemon_.log();
    std::string gsOut;
    ASSERT_EQ(0, run("gs -q -dNOPAUSE -dBATCH -dSAFER -r96 -dGraphicsAlphaBits=4 -dTextAlphaBits=4 "
                     "-sDEVICE=pgmraw -sOutputFile=" + dir_ + "/sheet%d.pgm " + path,
                     &gsOut))
        << gsOut;
    EXPECT_FALSE(exists(dir_ + "/sheet2.pgm"));
    Raster sheet = readPgm(dir_ + "/sheet1.pgm");
    ASSERT_GT(sheet.w, 0);
    // The printable area's place on the sheet as the screen shows it, at 4/3
    // pixel a point; the dotted frame of the printable area, which only the
    // screen draws, is left out.
    const int frame = 3;
    const int x0 = (int)std::lround(((area.left << 16) - sheetLeft) / 65536.0 * 4 / 3) + frame;
    const int y0 = (int)std::lround(((area.top << 16) - sheetTop) / 65536.0 * 4 / 3) + frame;
    Raster printed = cut(sheet, x0, y0, screen.w - 2 * frame, screen.h - 2 * frame);
    Raster shown = cut(screen, frame, frame, screen.w - 2 * frame, screen.h - 2 * frame);
    if (getenv("CW_KEEP_EXPORTS")) {
        savePgm(printed, dir_ + "/printed.pgm");
        savePgm(shown, dir_ + "/shown.pgm");
    }
    double agreement = inkAgreement(printed, shown), near = inkNearAgreement(printed, shown);
    printf("%s job in Ghostscript against the drawing window: %.3f of the ink in both, %.3f "
           "within a pixel (%d and %d pixels)\n",
           GetParam(), agreement, near, printed.inkCount(), shown.inkCount());
    EXPECT_GT(agreement, 0.7);
    EXPECT_GT(near, 0.97);
}

INSTANTIATE_TEST_SUITE_P(Printers, PrintedInk, ::testing::Values("PSCRIPT", "TKPRINT"));

}  // namespace

// The Print and Printer Setup dialogs in the running program: the copies
// check and what OK keeps or changes of the printer choice.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/memory.h"
#include "io/printing.h"
#include "model/element.h"
#include "model/node.h"
#include "paths/curve.h"
#include "type/charrec.h"
#include "view/draw.h"
#include "view/toolbox.h"
#include "platform/dialog.h"
#include "platform/hooks.h"
#include "platform/sysprofile.h"
#include "shell/dlg_mgr.h"
#include "tests/shell/running_program.h"
#include "tests/support/print_daemon.h"
#include "tests/support/dialog_steps.h"

namespace {

using Steps = testsupport::DialogSteps;

using shelltest::RunningProgramTest;


void press(HWND dlg, int id) { SendDlgItemMessage(dlg, id, BM_CLICK, 0, 0); }

int fakeDevices(const char *section, const char *key, char *out, int size) {
    static const char kKeys[] = "Office\0Lab\0";
    if (strcasecmp(section, "windows") == 0) {
        if (!key || strcasecmp(key, "device") != 0)
            return -1;
        snprintf(out, (size_t)size, "Lab,TKPRINT,cwout:/tmp/lab");
        return (int)strlen(out);
    }
    if (!key) {
        memcpy(out, kKeys, sizeof kKeys);
        return (int)sizeof kKeys - 1;
    }
    const char *v = strcasecmp(key, "Office") == 0 ? "PSCRIPT,lp0"
                    : strcasecmp(key, "Lab") == 0  ? "TKPRINT,cwout:/tmp/lab"
                                                   : nullptr;
    if (!v)
        return -1;
    snprintf(out, (size_t)size, "%s", v);
    return (int)strlen(out);
}

class PrintDialogsTest : public RunningProgramTest {
protected:
    void SetUp() override {
        RunningProgramTest::SetUp();
        MSG m;
        while (PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
            ;
        cwHookClearMessageBoxes();
        cwHookClearBeeps();
        cwSetSystemSettingProvider(fakeDevices);
    }
    void TearDown() override {
        cwHookWhenIdle(nullptr);
        cwSetSystemSettingProvider(nullptr);
        RunningProgramTest::TearDown();
    }
    int dialog(UINT cmd, std::vector<std::function<void(HWND)>> steps) {
        Steps s(std::move(steps));
        MainEDLock ed(main_);
        return doDialog(cmd, main_, ed.get());
    }
};

TEST_F(PrintDialogsTest, CopiesOutsideOneToNinetyNineKeepTheDialogOpen) {
    // No print system answers here, whatever the machine runs.
    setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1);
    cwPrintSystemChanged();
    std::string device;
    int boxesAfterBad = -1;
    bool openAfterBad = false;
    int result = dialog(4103, {[&](HWND dlg) {
                                   char buf[200];
                                   GetDlgItemText(dlg, 109, buf, sizeof buf);
                                   device = buf;
                                   SetDlgItemText(dlg, 108, "100");
                                   press(dlg, IDOK);
                               },
                               [&](HWND dlg) {
                                   boxesAfterBad = (int)cwHookMessageBoxes().size();
                                   openAfterBad = IsWindow(dlg);
                                   SetDlgItemText(dlg, 108, "2");
                                   press(dlg, IDOK);
                               }});
    EXPECT_EQ("Lab on cwout:/tmp/lab", device);
    EXPECT_EQ(1, boxesAfterBad);
    ASSERT_FALSE(cwHookMessageBoxes().empty());
    EXPECT_EQ("The number of copies must be between 1 and 99.", cwHookMessageBoxes()[0].text);
    EXPECT_TRUE(openAfterBad);
    EXPECT_EQ(1, result);
    EXPECT_EQ(2, printCopiesRequested());
    // The queue of the fake list cannot be reached: the run says why nothing
    // was printed.
    ASSERT_EQ(2u, cwHookMessageBoxes().size());
    EXPECT_EQ(0u, cwHookMessageBoxes()[1].text.find("The print system cannot be reached"));
    EXPECT_TRUE(IsWindowEnabled(main_));
    unsetenv("CUPS_SERVER");
    cwPrintSystemChanged();
}

TEST_F(PrintDialogsTest, SetupOkWithoutAChoiceKeepsThePrinterAndAChoiceStoresItsParts) {
    {
        MainEDLock ed(main_);
        ASSERT_EQ(1, storePrinterChoice(ed.get(), "Elsewhere", "PSCRIPT", "lp9"));
    }
    int result = dialog(4102, {[&](HWND dlg) {
        EXPECT_EQ(LB_ERR, (int)SendDlgItemMessage(dlg, 102, LB_GETCURSEL, 0, 0));
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
    }});
    EXPECT_EQ(1, result);
    EXPECT_EQ(1u, cwHookBeeps().size());
    {
        MainEDLock ed(main_);
        EXPECT_STREQ("Elsewhere", ed->printerName);
        EXPECT_STREQ("lp9", ed->printerPort);
    }
    result = dialog(4102, {[&](HWND dlg) {
        // Sorted: "Lab on ..." before "Office on lp0".
        SendDlgItemMessage(dlg, 102, LB_SETCURSEL, 1, 0);
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
    }});
    EXPECT_EQ(1, result);
    MainEDLock ed(main_);
    EXPECT_STREQ("Office", ed->printerName);
    EXPECT_STREQ("PSCRIPT", ed->printerDriver);
    EXPECT_STREQ("lp0", ed->printerPort);
}

// The print runs against a print daemon of the test's own, with the
// program's own [devices] from it.
class PrintRunsTest : public PrintDialogsTest {
protected:
    void SetUp() override {
        if (!printtest::PrintDaemon::installed())
            GTEST_SKIP() << "cupsd or lpadmin is not installed";
        PrintDialogsTest::SetUp();
        if (HasFatalFailure())
            return;
        cwInstallPrinterSettings();
        char tmpl[] = "/tmp/cwprint.XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        dir_ = tmpl;
        std::string why = daemon_.start(dir_);
        if (why.find("did not start") == 0)
            GTEST_SKIP() << why;
        ASSERT_EQ("", why);
        CWPrinterEntry list[4];
        ASSERT_EQ(1, cwListPrinters(list, 4, nullptr));
        {
            MainEDLock ed(main_);
            ASSERT_EQ(1, storePrinterChoice(ed.get(), list[0].name, "PSCRIPT", list[0].port));
        }
        SendMessage(main_, WM_DEVMODECHANGE, 0, 0);
        MainEDLock ed(main_);
        ASSERT_TRUE(ed->viewFlags & VIEW_PRINTER_PAGE);
    }
    void TearDown() override {
        cwHookOnDialogInit(nullptr);
        daemon_.stop();
        if (!dir_.empty() && !getenv("CW_KEEP_EXPORTS"))
            printtest::sh("rm -rf " + dir_);
        PrintDialogsTest::TearDown();
    }
    // Lines of Times text across the page, rows points apart from the
    // printable area's top; the document then counts as saved.
    void makeDocument(int rows, int size, const char *text) {
        RECT area;
        getPageRectangle(main_, 0, &area);
        for (int r = 0; r < rows; ++r) {
            double y = area.top + 40 + r * (size * 1.5);
            HGLOBAL h = floatalloc(2 * sizeof(cwNode));
            {
                BlockLock<cwNode> nodes(h);
                nodes[0].pt = FPOINT{(area.left + 20) << 16, (Fixed)(y * 65536)};
                nodes[1].pt = FPOINT{(area.right - 20) << 16, (Fixed)(y * 65536)};
                createCurve(0, nodes.get(), 2, PATH_LINE);
            }
            ASSERT_TRUE(createElement(draw_, h, 2, PATH_LINE));
            MainEDLock ed(main_);
            BlockLock<cwElement> els(ed->hElements);
            cwElement *e = &els[ed->elementCount - 1];
            e->selected = 0;
            int n = (int)strlen(text);
            e->hChars = floatalloc((DWORD)n * sizeof(cwChar));
            e->charCount = (int16_t)n;
            BlockLock<cwChar> chars(e->hChars);
            for (int i = 0; i < n; ++i) {
                cwChar &c = chars[i];
                c.code = (BYTE)text[i];
                c.weight = 400;
                c.faceAvailable = 1;
                strcpy(c.faceName, "Times");
                c.size = (int16_t)size;
                c.color[3] = 100;
            }
            e->flags |= ELEMENT_BOUNDS_STALE;
        }
        wChangeTool(toolbox_, selectTool);
        shelltest::discardChanges(main_);
    }
    // Element count, characters and the changed flag.
    std::string documentState() {
        MainEDLock ed(main_);
        std::string s = std::to_string(ed->elementCount) + (ed->docFlags & DOC_CHANGED ? " changed" : " saved");
        BlockLock<cwElement> els(ed->hElements);
        for (int i = 0; i < ed->elementCount; ++i)
            s += " " + std::to_string(els[i].charCount);
        return s;
    }
    std::string dir_;
    printtest::PrintDaemon daemon_;
};

TEST_F(PrintRunsTest, APrintSystemNobodyServesIsToldAndChangesNothing) {
    makeDocument(2, 24, "Nothing is lost");
    const std::string before = documentState();
    // The address now names a socket nobody listens on.
    setenv("CUPS_SERVER", (dir_ + "/nobody.sock").c_str(), 1);
    cwPrintSystemChanged();
    auto start = std::chrono::steady_clock::now();
    int printed = dialog(4103, {[&](HWND dlg) { press(dlg, IDOK); }});
    double printSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(1, printed);  // the dialog ended with OK; the run then told why nothing came out
    ASSERT_EQ(1u, cwHookMessageBoxes().size());
    EXPECT_EQ("The print system cannot be reached, so no printer can be used. Check that the "
              "printing service is running, then try again.",
              cwHookMessageBoxes()[0].text);
    EXPECT_TRUE(IsWindowEnabled(main_));
    EXPECT_EQ(nullptr, cwHookTopDialog());
    EXPECT_EQ(before, documentState());

    cwHookClearMessageBoxes();
    start = std::chrono::steady_clock::now();
    bool opened = false;
    int setup = dialog(4102, {[&](HWND dlg) {
        opened = true;
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
    }});
    double setupSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(0, setup);
    EXPECT_FALSE(opened);
    ASSERT_EQ(1u, cwHookMessageBoxes().size());
    EXPECT_EQ(cwHookMessageBoxes()[0].text.substr(0, 38), "The print system cannot be reached, so");
    EXPECT_TRUE(IsWindowEnabled(main_));
    EXPECT_EQ(before, documentState());
    {
        MainEDLock ed(main_);
        EXPECT_STREQ("test", ed->printerName);
    }
    printf("print system down: Print told in %.3f s, Printer Setup in %.3f s\n", printSeconds,
           setupSeconds);
    EXPECT_LT(printSeconds, 10);
    EXPECT_LT(setupSeconds, 10);
}

// Cancel in the printing box while the page goes out: the job is cancelled
// in the print system and nothing reaches the device.
class PrintCancel : public PrintRunsTest, public ::testing::WithParamInterface<const char *> {};

HWND gPrinting = 0;
bool gPressed = false;

// Polls the printing box through the run (the abort procedure lets the
// timer through): once it shows a copy going out, that is with the job
// begun and the procedure set sent on the PostScript path, Cancel.
void pressCancelWhileSending(HWND, UINT, UINT, DWORD) {
    if (gPressed || !gPrinting || !IsWindow(gPrinting))
        return;
    char copy[16] = "";
    GetDlgItemText(gPrinting, 111, copy, sizeof copy);
    if (!copy[0])
        return;
    gPressed = true;
    SendDlgItemMessage(gPrinting, IDCANCEL, BM_CLICK, 0, 0);
}

TEST_P(PrintCancel, CancelWhileThePageGoesOutCancelsTheJobAndLosesNothing) {
    {
        MainEDLock ed(main_);
        std::string port = ed->printerPort;
        ASSERT_EQ(1, storePrinterChoice(ed.get(), "test", GetParam(), port.c_str()));
    }
    SendMessage(main_, WM_DEVMODECHANGE, 0, 0);
    // Long enough a page that the box is asked many times while it goes out.
    makeDocument(14, 24, "Every glyph of this line goes out as its own path of many lines");
    const std::string before = documentState();
    gPrinting = 0;
    gPressed = false;
    cwHookOnDialogInit([](HWND dialog) {
        if ((uintptr_t)cwHookDialogTemplate(dialog) == 10)
            gPrinting = dialog;
    });
    UINT timer = SetTimer(0, 0, 5, pressCancelWhileSending);
    ASSERT_NE(0u, timer);
    int printed = dialog(4103, {[&](HWND dlg) {
        SetDlgItemText(dlg, 108, "2");
        press(dlg, IDOK);
    }});
    KillTimer(0, timer);
    EXPECT_EQ(1, printed);
    EXPECT_TRUE(gPressed) << "the run ended before Cancel could be pressed";
    EXPECT_TRUE(cwHookMessageBoxes().empty());  // the user's own cancel is no failure
    EXPECT_FALSE(IsWindow(gPrinting));
    EXPECT_TRUE(IsWindowEnabled(main_));
    EXPECT_EQ(before, documentState());
    // Nothing left for the print system to do, and no page on the device.
    std::string left;
    for (int i = 0; i < 40; ++i) {
        left = daemon_.unfinishedJobs();
        if (left.empty())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ("", left) << daemon_.allJobs();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::string out;
    printtest::sh("ls " + dir_ + "/out/", &out);
    EXPECT_EQ("", out) << daemon_.allJobs();
    if (strcmp(GetParam(), "PSCRIPT") == 0) {
        // The job was there before it was cancelled: the print system has
        // it among the finished ones.
        std::string jobs = daemon_.finishedJobs();
        EXPECT_NE(std::string::npos, jobs.find("test-")) << daemon_.allJobs();
    }
}

INSTANTIATE_TEST_SUITE_P(Printers, PrintCancel, ::testing::Values("PSCRIPT", "TKPRINT"));

}  // namespace

// The Print and Printer Setup dialogs in the running program: the copies
// check and what OK keeps or changes of the printer choice.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "io/printing.h"
#include "platform/dialog.h"
#include "platform/hooks.h"
#include "platform/sysprofile.h"
#include "shell/dlg_mgr.h"
#include "tests/shell/running_program.h"

namespace {

using shelltest::RunningProgramTest;

class Steps {
public:
    explicit Steps(std::vector<std::function<void(HWND)>> steps) : steps_(std::move(steps)) {
        cwHookWhenIdle([this] {
            HWND dlg = cwHookTopDialog();
            if (!dlg)
                return false;
            if (next_ < steps_.size())
                steps_[next_++](dlg);
            else
                SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
            return true;
        });
    }
    ~Steps() { cwHookWhenIdle(nullptr); }

private:
    std::vector<std::function<void(HWND)>> steps_;
    size_t next_ = 0;
};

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
    // The queue of the fake list does not exist: the run ends without a word.
    EXPECT_EQ(1u, cwHookMessageBoxes().size());
    EXPECT_TRUE(IsWindowEnabled(main_));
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

}  // namespace

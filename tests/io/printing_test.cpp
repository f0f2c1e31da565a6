// Printing: device strings and the printer list, the Print dialog's copies,
// and whole print runs through a print daemon of the test's own.
#include <gtest/gtest.h>

#include <chrono>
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

// A print daemon of the test's own: its folder, its socket (CUPS_SERVER),
// and a raw queue whose device writes each job to a file of the folder.
class PrintRun : public ExportTest {
protected:
    void SetUp() override {
        if (system("command -v cupsd >/dev/null && command -v lpadmin >/dev/null") != 0)
            GTEST_SKIP() << "cupsd or lpadmin is not installed";
        ExportTest::SetUp();
        if (HasFatalFailure())
            return;
        run("chmod 755 " + dir_);
        run("mkdir -p " + dir_ + "/spool " + dir_ + "/cache " + dir_ + "/log " + dir_ +
            "/state " + dir_ + "/out " + dir_ + "/bin/backend && chmod 1777 " + dir_ +
            "/out " + dir_ + "/spool");
        // The daemon's programs, with one more backend that writes the job to
        // the path of its address.
        run("for x in /usr/lib/cups/*; do [ \"$(basename $x)\" = backend ] || ln -s $x " + dir_ +
            "/bin/; done");
        writeFile(dir_ + "/bin/backend/cwout",
                  "#!/bin/sh\n"
                  "[ $# -eq 0 ] && { echo 'direct cwout \"Unknown\" \"File\"'; exit 0; }\n"
                  "out=\"${DEVICE_URI#cwout:}-$1\"\n"
                  "if [ -n \"$6\" ]; then cat \"$6\" > \"$out.tmp\"; else cat > \"$out.tmp\"; fi\n"
                  "mv \"$out.tmp\" \"$out\"\n");
        run("chmod 755 " + dir_ + "/bin/backend/cwout");
        writeFile(dir_ + "/cupsd.conf",
                  "Listen " + dir_ + "/sock\nLogLevel warn\n<Location />\nOrder allow,deny\n"
                  "Allow all\n</Location>\n<Policy default>\n<Limit All>\nOrder allow,deny\n"
                  "Allow all\n</Limit>\n</Policy>\n");
        std::string files = "ServerRoot " + dir_ + "\nRequestRoot " + dir_ + "/spool\nTempDir " +
                            dir_ + "/spool\nCacheDir " + dir_ + "/cache\nStateDir " + dir_ +
                            "/state\nAccessLog " + dir_ + "/log/access_log\nErrorLog " + dir_ +
                            "/log/error_log\nPageLog " + dir_ + "/log/page_log\nServerBin " +
                            dir_ + "/bin\nDataDir /usr/share/cups\n";
        if (getuid() != 0) {
            std::string user;
            run("id -un", &user);
            user.erase(user.find_last_not_of("\n") + 1);
            files += "User " + user + "\nSystemGroup " + user + "\n";
        }
        writeFile(dir_ + "/cups-files.conf", files);
        daemon_ = fork();
        if (daemon_ == 0) {
            setsid();
            execlp("cupsd", "cupsd", "-f", "-c", (dir_ + "/cupsd.conf").c_str(), "-s",
                   (dir_ + "/cups-files.conf").c_str(), (char *)nullptr);
            _exit(127);
        }
        setenv("CUPS_SERVER", (dir_ + "/sock").c_str(), 1);
        cwPrintSystemChanged();
        bool up = false;
        for (int i = 0; i < 100 && !up; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            up = exists(dir_ + "/sock");
        }
        if (!up)
            GTEST_SKIP() << "the private cupsd did not start: "
                         << readFile(dir_ + "/log/error_log");
        std::string out;
        ASSERT_EQ(0, run("lpadmin -p test -E -v cwout:" + dir_ + "/out/job -m raw", &out)) << out;
    }
    void TearDown() override {
        if (daemon_ > 0) {
            kill(daemon_, SIGTERM);
            waitpid(daemon_, nullptr, 0);
        }
        unsetenv("CUPS_SERVER");
        cwPrintSystemChanged();
        if (!IsSkipped() || dir_.size())
            ExportTest::TearDown();
    }
    // The job's file once the daemon has written it ("" after the wait).
    std::string jobFile(int job) {
        std::string path = dir_ + "/out/job-" + std::to_string(job);
        for (int i = 0; i < 200 && !exists(path); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return exists(path) ? path : "";
    }
    pid_t daemon_ = 0;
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
    EXPECT_EQ(0, bdActionPrint(main_, nullptr));
    EXPECT_EQ(2, count());
    EXPECT_TRUE(IsWindowEnabled(main_));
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
    std::string path;
    for (int i = 0; i < 200 && path.empty(); ++i) {
        std::string out;
        run("ls " + dir_ + "/out/ | grep -v tmp | head -1", &out);
        out.erase(out.find_last_not_of("\n") + 1);
        if (!out.empty())
            path = dir_ + "/out/" + out;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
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

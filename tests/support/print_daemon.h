// A print daemon of a test's own: its own folder, its socket (CUPS_SERVER)
// and a raw queue "test" whose device writes each job to a file of the
// folder. The printing tests of several folders share it.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/printer.h"
#include "tests/support/run_command.h"

namespace printtest {

// Runs a shell command; answers its status and collects its output.
inline int sh(const std::string &command, std::string *output = nullptr) {
    return testsupport::runCommand(command, output);
}

inline bool present(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

inline std::string contents(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void put(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

class PrintDaemon {
public:
    static bool installed() {
        return sh("command -v cupsd >/dev/null && command -v lpadmin >/dev/null") == 0;
    }
    ~PrintDaemon() { stop(); }

    // Starts the daemon in dir (a folder of the test's own) and makes the
    // queue; "" when it runs, else why not.
    std::string start(const std::string &dir) {
        dir_ = dir;
        sh("chmod 755 " + dir_);
        sh("mkdir -p " + dir_ + "/spool " + dir_ + "/cache " + dir_ + "/log " + dir_ + "/state " +
           dir_ + "/out " + dir_ + "/bin/backend && chmod 1777 " + dir_ + "/out " + dir_ +
           "/spool");
        // The daemon's programs, with one more backend that writes the job to
        // the path of its address (through a temporary name, so that a file
        // of that path is always a whole job).
        sh("for x in /usr/lib/cups/*; do [ \"$(basename $x)\" = backend ] || ln -s $x " + dir_ +
           "/bin/; done");
        put(dir_ + "/bin/backend/cwout",
            "#!/bin/sh\n"
            "[ $# -eq 0 ] && { echo 'direct cwout \"Unknown\" \"File\"'; exit 0; }\n"
            "out=\"${DEVICE_URI#cwout:}-$1\"\n"
            "if [ -n \"$6\" ]; then cat \"$6\" > \"$out.tmp\"; else cat > \"$out.tmp\"; fi\n"
            "mv \"$out.tmp\" \"$out\"\n");
        sh("chmod 755 " + dir_ + "/bin/backend/cwout");
        put(dir_ + "/cupsd.conf",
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
            sh("id -un", &user);
            user.erase(user.find_last_not_of("\n") + 1);
            files += "User " + user + "\nSystemGroup " + user + "\n";
        }
        put(dir_ + "/cups-files.conf", files);
        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            execlp("cupsd", "cupsd", "-f", "-c", (dir_ + "/cupsd.conf").c_str(), "-s",
                   (dir_ + "/cups-files.conf").c_str(), (char *)nullptr);
            _exit(127);
        }
        setenv("CUPS_SERVER", socket().c_str(), 1);
        cwPrintSystemChanged();
        bool up = false;
        for (int i = 0; i < 100 && !up; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            up = present(socket());
        }
        if (!up)
            return "the private cupsd did not start: " + contents(dir_ + "/log/error_log");
        std::string out;
        if (sh("lpadmin -p test -E -v cwout:" + dir_ + "/out/job -m raw", &out) != 0)
            return "no test queue: " + out;
        return "";
    }
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = 0;
            unsetenv("CUPS_SERVER");
            cwPrintSystemChanged();
        }
    }
    std::string socket() const { return dir_ + "/sock"; }
    std::string log() const { return contents(dir_ + "/log/error_log"); }
    // The job's file once the device has written it ("" after the wait).
    std::string jobFile(int job) const {
        std::string path = dir_ + "/out/job-" + std::to_string(job);
        for (int i = 0; i < 200 && !present(path); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return present(path) ? path : "";
    }
    // The first whole job the device wrote, however the print system numbered it.
    std::string anyJobFile() const {
        for (int i = 0; i < 200; ++i) {
            std::string out;
            sh("ls " + dir_ + "/out/ | grep -v tmp | head -1", &out);
            out.erase(out.find_last_not_of("\n") + 1);
            if (!out.empty())
                return dir_ + "/out/" + out;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return "";
    }
    // The jobs the print system has not finished with (pending, held or
    // printing), as lpstat lists them: one line each.
    std::string unfinishedJobs() const {
        std::string out;
        sh("lpstat -h " + socket() + " -o test", &out);
        return out;
    }
    // The jobs it has finished with (printed, cancelled or aborted).
    std::string finishedJobs() const {
        std::string out;
        sh("lpstat -h " + socket() + " -W completed -o test", &out);
        return out;
    }
    // Every job the print system knows and its state, for messages.
    std::string allJobs() const {
        std::string out;
        sh("lpstat -h " + socket() + " -W all -l -o test", &out);
        return out;
    }

private:
    std::string dir_;
    pid_t pid_ = 0;
};

}  // namespace printtest

// Runs a shell command from a test: its status and what it wrote.
#pragma once

#include <cstdio>
#include <string>

#include <sys/wait.h>

namespace testsupport {

// The command's exit status (-1 when it could not run or did not exit), with
// its standard output and error collected into *output.
inline int runCommand(const std::string &command, std::string *output = nullptr) {
    FILE *p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return -1;
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int status = pclose(p);
    if (output)
        *output = out;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport

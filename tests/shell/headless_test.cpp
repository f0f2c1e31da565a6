// The command-line export as a process: what it says and answers when it
// cannot do its work. Runs the real executable beside the tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Result {
    int status;
    std::string err;
};
Result runProgram(const std::string &args) {
    std::string cmd = "./curvewise " + args + " 2>&1 >/dev/null";
    FILE *p = popen(cmd.c_str(), "r");
    Result r{-1, ""};
    if (!p)
        return r;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.err.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

TEST(HeadlessExport, RefusalsAreOneLineOnStandardErrorWithAStatus) {
    char tmpl[] = "/tmp/cwheadless.XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    const std::string dir = tmpl;
    struct Case {
        std::string args;
        int status;
        std::string err;
    } cases[] = {
        {"--export", 2, "curvewise: usage: curvewise --export OUT DOCUMENT\n"},
        {"--export " + dir + "/a.txt doc.cwl", 2,
         "curvewise: \"" + dir + "/a.txt\": the name must end in .eps, .vx, .wmf, .cwl, .pdf or .svg\n"},
        {"--export " + dir + "/a.eps " + dir + "/missing.cwl", 1,
         "curvewise: \"" + dir + "/missing.cwl\" could not be found.\n"},
        // A name with a line break and a terminal escape stays one plain line.
        {"--export " + dir + "/a.eps '" + dir + "/two\nlines\x1b[2J.cwl'", 1,
         "curvewise: \"" + dir + "/two\\x0alines\\x1b[2J.cwl\" could not be found.\n"},
    };
    for (const Case &c : cases) {
        Result r = runProgram(c.args);
        EXPECT_EQ(c.status, r.status) << c.args;
        EXPECT_EQ(c.err, r.err) << c.args;
    }
    // Nothing was written.
    EXPECT_NE(0, access((dir + "/a.eps").c_str(), F_OK));
    rmdir(dir.c_str());
}

}  // namespace

// The command-line export (curvewise --export OUT DOCUMENT) as whole
// processes, on a document of 1000 characters (Times, 12 points) along a
// spiral of 40 nodes, for every type of file it writes, beside the process's
// own start-up:
//
// - BM_Version: `curvewise --version`, the process loaded, linked and ended
//   with nothing started;
// - BM_ExportOneCharacter: the export of the spiral with one character (SVG): the
//   toolkit, resources, fonts and hidden main window up, a document read and
//   a file written, and down again: the floor every export stands on;
// - BM_StartUpToIdleWindow: the program's start-up to a shown, painted, idle
//   main window on the offscreen platform (the About box closed by a key as
//   soon as it shows), timed in a child process of this program, whose own
//   start BM_ChildAlone gives.
//
// Each run is a fresh process started with posix_spawn and waited for; the
// times are wall-clock times.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_program.h"
#include "io/export.h"

extern char **environ;

namespace {

using benchprog::fx;

enum { kChars = 1000, kNodes = 40, kSize = 12 };

const char *kChildVariable = "CW_BENCH_STARTUP_CHILD";

struct Files {
    std::string dir, program, self, document, empty;
    bool ready = false;
};

// Runs argv with standard output and error thrown away; answers the exit
// status, or -1 when the process could not be started.
int run(const std::vector<std::string> &args, const std::vector<std::string> &extraEnv = {}) {
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char **e = environ; *e; ++e)
        envStore.push_back(*e);
    for (const std::string &e : extraEnv)
        envStore.push_back(e);
    std::vector<char *> envp;
    for (std::string &e : envStore)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A spiral of kNodes nodes about the canvas's middle, from 60 to 640 points
// out over three turns.
std::vector<FPOINT> spiral() {
    std::vector<FPOINT> pts;
    for (int i = 0; i < kNodes; ++i) {
        double t = (double)i / (kNodes - 1), angle = t * 3 * 2 * M_PI, r = 60 + 580 * t;
        pts.push_back(FPOINT{fx(792 + r * std::cos(angle)), fx(792 + r * std::sin(angle))});
    }
    return pts;
}

Files &files() {
    static Files f;
    static bool made = false;
    if (made)
        return f;
    made = true;
    f.self = benchprog::selfPath();
    f.program = benchprog::programPath();
    benchprog::Program &p = benchprog::program();
    if (!p.draw)
        return f;
    f.dir = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "/tmp";
    std::vector<FPOINT> pts = spiral();
    int index = benchprog::addElement(p, pts.data(), (int)pts.size(), PATH_OPEN);
    if (index < 0)
        return f;
    // The spiral with one character (a document without text has nothing
    // to export): the floor of the exports.
    benchprog::setText(p, index, "T", 1, kSize);
    f.empty = f.dir + "/bare.cwl";
    if (!exportToPath(p.main, f.empty.c_str()))
        return f;
    {
        ElementsLock els(p.draw);
        floatfree(els.at(index)->hChars);
        els.at(index)->hChars = 0;
    }
    benchprog::setText(p, index, "The quick brown fox jumps over the lazy dog. ", kChars, kSize);
    {
        ElementsLock els(p.draw);
        els.at(index)->flags |= ELEMENT_BOUNDS_STALE;
    }
    f.document = f.dir + "/spiral.cwl";
    f.ready = exportToPath(p.main, f.document.c_str()) != 0;
    return f;
}

// The environment of every process run here: no display, settings of its own.
std::vector<std::string> quietEnv() {
    const Files &f = files();
    return {"QT_QPA_PLATFORM=offscreen", "QT_LOGGING_RULES=*=false", "XDG_CONFIG_HOME=" + f.dir,
            "XDG_RUNTIME_DIR=" + f.dir};
}

void timeRuns(benchmark::State &state, const std::vector<std::string> &args,
              const std::vector<std::string> &env) {
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        int rc = run(args, env);
        auto end = std::chrono::steady_clock::now();
        if (rc != 0) {
            state.SkipWithError("the process failed");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

void BM_Version(benchmark::State &state) {
    const Files &f = files();
    timeRuns(state, {f.program, "--version"}, quietEnv());
}
BENCHMARK(BM_Version)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ExportOneCharacter(benchmark::State &state) {
    const Files &f = files();
    if (!f.ready) {
        state.SkipWithError("the documents could not be made");
        return;
    }
    timeRuns(state, {f.program, "--export", f.dir + "/bare.svg", f.empty}, quietEnv());
}
BENCHMARK(BM_ExportOneCharacter)->Unit(benchmark::kMillisecond)->UseManualTime();

// The export of the spiral as the type the argument names.
const char *const kTypes[] = {"eps", "vx", "wmf", "pdf", "svg"};

void BM_Export(benchmark::State &state) {
    const Files &f = files();
    if (!f.ready) {
        state.SkipWithError("the documents could not be made");
        return;
    }
    const std::string out = f.dir + "/spiral." + kTypes[state.range(0)];
    state.SetLabel(kTypes[state.range(0)]);
    timeRuns(state, {f.program, "--export", out, f.document}, quietEnv());
}
BENCHMARK(BM_Export)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseManualTime();

// This program started again as a child that runs only the given benchmark.
void timeChild(benchmark::State &state, const char *name) {
    const Files &f = files();
    std::vector<std::string> env = quietEnv();
    env.push_back(std::string(kChildVariable) + "=1");
    timeRuns(state, {f.self, std::string("--benchmark_filter=^") + name + "$"}, env);
}

// In the child: the start-up as the program's entry makes it, shown, then
// every message and paint until the program would wait for input.
void BM_StartUpChild(benchmark::State &state) {
    if (!getenv(kChildVariable)) {
        state.SkipWithError("runs only as the child of BM_StartUpToIdleWindow");
        for (auto _ : state) {
        }
        return;
    }
    int argc = 1;
    char name[] = "curvewise";
    char *argv[] = {name, nullptr};
    int ok = cwPlatformInit(&argc, argv);
    if (ok) {
        registerCurvewiseResources();
        // The start-up About box stays until its pages have turned or a key
        // is pressed: a key waits in the queue, so the box closes as soon as
        // it shows, as for a user who presses one at once.
        PostMessage(0, WM_KEYDOWN, VK_SPACE, 0);
        HACCEL accel = 0;
        HWND main = 0;
        ok = startupCurvewise(0, cwProgramInstance(), &accel, &main, "", SW_SHOWNORMAL);
        cwHookPump();
        cwPlatformShutdown();
    }
    _exit(ok ? 0 : 1);
}
BENCHMARK(BM_StartUpChild);

// In the child: nothing, so that the child's own start can be taken off.
void BM_ChildAloneChild(benchmark::State &state) {
    if (!getenv(kChildVariable)) {
        state.SkipWithError("runs only as the child of BM_ChildAlone");
        for (auto _ : state) {
        }
        return;
    }
    _exit(0);
}
BENCHMARK(BM_ChildAloneChild);

void BM_ChildAlone(benchmark::State &state) { timeChild(state, "BM_ChildAloneChild"); }
BENCHMARK(BM_ChildAlone)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_StartUpToIdleWindow(benchmark::State &state) { timeChild(state, "BM_StartUpChild"); }
BENCHMARK(BM_StartUpToIdleWindow)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

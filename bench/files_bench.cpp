// Opening and saving a document of 100 elements with 5 000 characters in all,
// beside plain stdio reading and writing the same bytes in the same run. Open
// includes rebuilding the paths and laying the text out; save writes beside
// the document, flushes to the disk and renames, so a second stdio reference
// does the same flush and rename.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/mained.h"
#include "io/wd_open.h"
#include "model/document.h"
#include "platform/hooks.h"
#include "platform/user.h"
#include "resources/resources.h"
#include "bench/bench_program.h"
#include "shell/startup.h"
#include "tests/io/native_bytes.h"

namespace {

using namespace nativetest;

// Generates a document in memory, writes it to a scratch directory and times the program's own
// open and save against stdio. One state, built on first use and holding the main window, the two
// paths and the generated bytes, is shared by the benchmarks, so whichever runs first pays for the
// start-up outside its timed loop. Opening takes two steps: the path goes into the editor's work
// path, then the open action runs. The save and both stdio writes are aimed at one copy path, and
// every rate is reckoned on the generated size.
struct Program {
    HWND main = 0;
    std::string dir, document, copy;
    Bytes bytes;
};

// The elements fill four columns of 25 rows: i = 30 is row 5 of column 1, so y = 60 + 5 * 60 = 360
// and x = 40 + 380 = 420. The furthest nodes, at x = 1520 and y = 1500, stay inside the 1584
// extent.
Bytes hundredElements() {
    File f;
    f.signature().windowExt(1584, 1584).doc();
    for (int i = 0; i < 100; i++) {
        Element e;
        int y = 60 + (i % 25) * 60, x = 40 + (i / 25) * 380;
        e.base = {{whole(x), whole(y), whole(100), whole(-20), 0, 0},
                  {whole(x + 170), whole(y), whole(100), whole(20), whole(-100), whole(20)},
                  {whole(x + 340), whole(y), 0, 0, whole(-100), whole(-20)}};
        // Each node is taken by value, so the shift leaves the base path alone and the top path is
        // the same curve with y smaller by 10.
        for (Node n : e.base) {
            n.y -= whole(10);
            e.top.push_back(n);
        }
        for (int k = 0; k < 50; k++) {
            Char c;
            c.code = 'a' + (i + k) % 26;
            c.size = 12;
            e.chars.push_back(c);
        }
        f.element(e);
    }
    return f.end().finish();
}

Program &program() {
    static Program p;
    static bool made = false;
    if (made)
        return p;
    // Set before the start is tried, so a failed start is not repeated: later calls get the same p
    // with main still 0.
    made = true;
    p.main = benchprog::startProgram("files_bench", "/tmp/cwbench.XXXXXX", &p.dir);
    if (!p.main)
        return p;
    MoveWindow(p.main, 0, 0, 1000, 800, TRUE);
    cwHookPump();
    p.bytes = hundredElements();
    p.document = p.dir + "/hundred.cwl";
    p.copy = p.dir + "/copy.cwl";
    writeFile(p.document, p.bytes);
    return p;
}

void openDocument(Program &p) {
    MainEDLock ed(p.main);
    strcpy(ed->workPath, p.document.c_str());
}

void BM_openDocument(benchmark::State &st) {
    Program &p = program();
    for (auto _ : st) {
        openDocument(p);
        if (!bdActionOpen(p.main))
            st.SkipWithError("the document did not open");
    }
    st.SetBytesProcessed((int64_t)st.iterations() * (int64_t)p.bytes.size());
}
BENCHMARK(BM_openDocument)->Unit(benchmark::kMillisecond);

void BM_stdioRead(benchmark::State &st) {
    Program &p = program();
    // One byte more than the document, so a single fread asks past the end and returns short with
    // the whole file.
    std::vector<char> buf(p.bytes.size() + 1);
    for (auto _ : st) {
        FILE *f = fopen(p.document.c_str(), "rb");
        size_t n = fread(buf.data(), 1, buf.size(), f);
        fclose(f);
        benchmark::DoNotOptimize(n);
    }
    st.SetBytesProcessed((int64_t)st.iterations() * (int64_t)p.bytes.size());
}
BENCHMARK(BM_stdioRead)->Unit(benchmark::kMillisecond);

void BM_saveDocument(benchmark::State &st) {
    Program &p = program();
    openDocument(p);
    bdActionOpen(p.main);
    {
        // Comes after the open and in a block of its own, so the lock is gone before the first
        // save.
        MainEDLock ed(p.main);
        strcpy(ed->docPath, p.copy.c_str());
    }
    for (auto _ : st)
        if (!doFile(p.main, 1026))
            st.SkipWithError("the document was not saved");
    st.SetBytesProcessed((int64_t)st.iterations() * (int64_t)p.bytes.size());
}
BENCHMARK(BM_saveDocument)->Unit(benchmark::kMillisecond);

void BM_stdioWrite(benchmark::State &st) {
    Program &p = program();
    for (auto _ : st) {
        FILE *f = fopen(p.copy.c_str(), "wb");
        fwrite(p.bytes.data(), 1, p.bytes.size(), f);
        fclose(f);
    }
    st.SetBytesProcessed((int64_t)st.iterations() * (int64_t)p.bytes.size());
}
BENCHMARK(BM_stdioWrite)->Unit(benchmark::kMillisecond);

// The same bytes with the durability of a save: a new file, flushed, renamed.
void BM_stdioWriteFlushRename(benchmark::State &st) {
    Program &p = program();
    std::string tmp = p.copy + ".tmp";
    for (auto _ : st) {
        FILE *f = fopen(tmp.c_str(), "wb");
        fwrite(p.bytes.data(), 1, p.bytes.size(), f);
        // Empties the stdio buffer into the kernel first, since fsync covers only what has already
        // been written to the descriptor.
        fflush(f);
        fsync(fileno(f));
        fclose(f);
        rename(tmp.c_str(), p.copy.c_str());
    }
    st.SetBytesProcessed((int64_t)st.iterations() * (int64_t)p.bytes.size());
}
BENCHMARK(BM_stdioWriteFlushRename)->Unit(benchmark::kMillisecond);

}  // namespace

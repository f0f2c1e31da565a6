// Fixed-point multiply, divide and vector length, the leaf routines of every
// flattening and placement loop, beside the same work in doubles.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/fixedat.h"
#include "core/misc.h"

namespace {

// Times the fixed-point routines over arrays of 4096 pseudo-random values, with double versions on
// the same inputs. The seed is constant, so each call returns the same sequence and runs are
// comparable. The shift by 8 drops the generator's low bits, which repeat with short periods.
std::vector<Fixed> values(size_t n) {
    std::vector<Fixed> v(n);
    uint32_t s = 12345;
    for (auto &x : v) {
        s = s * 1103515245u + 12345u;
        x = (Fixed)((s >> 8) & 0x03FFFFFF) - 0x01FFFFFF;  // about +-512 points
    }
    return v;
}

void BM_fixmul(benchmark::State &st) {
    InitFixed(1);
    auto a = values(4096), b = values(4096);
    for (auto _ : st)
        for (size_t i = 0; i < a.size(); ++i)
            benchmark::DoNotOptimize(fixmul(a[i], b[(i * 7) & 4095]));
    st.SetItemsProcessed(st.iterations() * a.size());
}

void BM_doubleMul(benchmark::State &st) {
    auto a = values(4096), b = values(4096);
    // Converted before the loop, so only the arithmetic is timed.
    std::vector<double> da(a.begin(), a.end()), db(b.begin(), b.end());
    for (auto _ : st)
        for (size_t i = 0; i < da.size(); ++i)
            benchmark::DoNotOptimize(da[i] * db[(i * 7) & 4095] / 65536.0);
    st.SetItemsProcessed(st.iterations() * da.size());
}

void BM_getLength(benchmark::State &st) {
    InitFixed(1);
    auto a = values(4096), b = values(4096);
    for (auto _ : st)
        for (size_t i = 0; i < a.size(); ++i)
            benchmark::DoNotOptimize(getLength(a[i], b[i]));
    st.SetItemsProcessed(st.iterations() * a.size());
}

void BM_doubleHypot(benchmark::State &st) {
    auto a = values(4096), b = values(4096);
    for (auto _ : st)
        for (size_t i = 0; i < a.size(); ++i)
            benchmark::DoNotOptimize(std::sqrt((double)a[i] * a[i] + (double)b[i] * b[i]));
    st.SetItemsProcessed(st.iterations() * a.size());
}

BENCHMARK(BM_fixmul);
BENCHMARK(BM_doubleMul);
BENCHMARK(BM_getLength);
BENCHMARK(BM_doubleHypot);

}  // namespace

// Reshaping an element after an edit: the baseline and top path flattened
// again and the descender path rebuilt from them, for a 250-node freehand
// element, beside the same curves flattened and measured in doubles.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/fixedat.h"
#include "core/longasm.h"
#include "core/memory.h"
#include "model/element.h"
#include "model/node.h"
#include "paths/curve.h"

namespace {

// The reference functions loop to this constant, not to a passed count, so they fit only elements
// built with the default size.
const int kNodes = 250;

// A wavy freehand baseline across the canvas, 6 points between nodes.
std::vector<cwNode> wavyBaseline(int count = kNodes) {
    std::vector<cwNode> nodes((size_t)count);
    std::memset(nodes.data(), 0, nodes.size() * sizeof(cwNode));
    for (int i = 0; i < count; ++i) {
        double x = 40 + 6.0 * i, y = 700 + 60 * std::sin(i * 0.21);
        nodes[i].pt = FPOINT{(Fixed)std::lround(x * 65536), (Fixed)std::lround(y * 65536)};
    }
    createCurve(0, nodes.data(), count, PATH_OPEN);
    return nodes;
}

// An element outside any document, owning its three node arrays.
struct BenchElement {
    // The struct owns the three node blocks behind e and frees them in its destructor. A copy
    // would free them twice, so the benchmarks pass the address of a single local object.
    cwElement e;
    explicit BenchElement(int count = kNodes) {
        std::memset(&e, 0, sizeof e);
        e.pathKind = PATH_OPEN;
        e.nodeCount = (int16_t)count;
        e.ascent = 48;
        e.descent = 12;
        DWORD size = (DWORD)count * sizeof(cwNode);
        e.hBaseNodes = floatalloc(size);
        e.hTopNodes = floatalloc(size);
        e.hDescNodes = floatalloc(size);
        std::vector<cwNode> base = wavyBaseline(count);
        // The block is unlocked before the two curve calls below, which receive only the element
        // and so reach the nodes through its handles.
        BlockLock<cwNode> b(e.hBaseNodes);
        std::memcpy(b.get(), base.data(), size);
        b.unlock();
        createTopCurve(0, &e);
        createDescendCurve(0, &e);
    }
    ~BenchElement() {
        floatfree(e.hBaseNodes);
        floatfree(e.hTopNodes);
        floatfree(e.hDescNodes);
    }
};

void BM_reshapeElement(benchmark::State &st) {
    InitFixed(1);
    InitLongmath(1);
    BenchElement el;
    for (auto _ : st) {
        reshapeElement(0, &el.e);
        // The results land in memory that nothing here reads during the loop; the barrier stops
        // the compiler from treating those writes as dead.
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * kNodes);
}

// The same at 100 and 1000 nodes: the cost grows with the nodes, not their square.
void BM_reshapeElementNodes(benchmark::State &st) {
    InitFixed(1);
    InitLongmath(1);
    BenchElement el((int)st.range(0));
    for (auto _ : st) {
        reshapeElement(0, &el.e);
        benchmark::ClobberMemory();
    }
    // Counting nodes makes the reported rate comparable between sizes: it stays about level when
    // the cost is linear and would fall tenfold from 100 to 1000 if it were quadratic.
    st.SetItemsProcessed(st.iterations() * st.range(0));
}

// ---- the reference: the same work in doubles ----

struct DPoint {
    double x, y;
};
// Node k carries the segment that ends at it: flat holds the 16 chord ends, pieceLen the chord
// lengths and segLen their sum. Node 0 ends no segment, so its caches stay zero. outVec and inVec
// are offsets from pt.
struct DNode {
    DPoint pt, outVec, inVec;
    double segLen;
    DPoint flat[16];
    double pieceLen[16];
};

std::vector<DNode> toDoubles(HGLOBAL h) {
    std::vector<DNode> out(kNodes);
    BlockLock<cwNode> n(h);
    auto d = [](FPOINT p) { return DPoint{p.x / 65536.0, p.y / 65536.0}; };
    for (int i = 0; i < kNodes; ++i)
        out[i] = DNode{d(n[i].pt), d(n[i].outVec), d(n[i].inVec), 0, {}, {}};
    return out;
}

DPoint mid(DPoint a, DPoint b) { return DPoint{(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// Halves the cubic by repeated midpoints and stores the point at parameter m / 16 in flat[m - 1].
// The first call, 0 to 16, fills flat[7], the next two flat[3] and flat[11], and so on to slot 14.
// The range must start as a power of two so that every half stays whole.
void subdivide(DPoint p0, DPoint p1, DPoint p2, DPoint p3, int lo, int hi, DPoint *flat) {
    if (hi == lo + 1)
        return;
    int m = (lo + hi) / 2;
    DPoint p01 = mid(p0, p1), p12 = mid(p1, p2), p23 = mid(p2, p3);
    DPoint p012 = mid(p01, p12), p123 = mid(p12, p23), c = mid(p012, p123);
    flat[m - 1] = c;
    subdivide(p0, p01, p012, c, lo, m, flat);
    subdivide(c, p123, p23, p3, m, hi, flat);
}

double flattenPath(std::vector<DNode> &nodes) {
    double total = 0;
    for (int k = 1; k < kNodes; ++k) {
        DNode &a = nodes[k - 1], &b = nodes[k];
        DPoint p1 = {a.pt.x + a.outVec.x, a.pt.y + a.outVec.y};
        DPoint p2 = {b.pt.x + b.inVec.x, b.pt.y + b.inVec.y};
        subdivide(a.pt, p1, p2, b.pt, 0, 16, b.flat);
        // No m reaches 16, so the last slot is filled here, with the node's exact point.
        b.flat[15] = b.pt;
        DPoint prev = a.pt;
        // The same nodes are flattened again in each iteration, so the sum has to restart.
        b.segLen = 0;
        for (int j = 0; j < 16; ++j) {
            b.pieceLen[j] = std::hypot(b.flat[j].x - prev.x, b.flat[j].y - prev.y);
            b.segLen += b.pieceLen[j];
            prev = b.flat[j];
        }
        total += b.segLen;
    }
    return total;
}

// The point at arc length len, by the same walk over the cached pieces.
DPoint pointAt(const std::vector<DNode> &nodes, double len) {
    if (len <= 0)
        return nodes[0].pt;
    double acc = 0;
    for (int k = 1; k < kNodes; ++k) {
        const DNode &n = nodes[k];
        // A length that ends exactly on a node is not skipped; it resolves to the end of this
        // segment's last piece.
        if (acc + n.segLen < len) {
            acc += n.segLen;
            continue;
        }
        DPoint prev = nodes[k - 1].pt;
        for (int j = 0; j < 16; ++j) {
            if (acc + n.pieceLen[j] >= len) {
                // Coincident points give a piece of length 0, which must not become a divisor.
                double f = n.pieceLen[j] > 0 ? (len - acc) / n.pieceLen[j] : 0;
                return DPoint{prev.x + f * (n.flat[j].x - prev.x),
                              prev.y + f * (n.flat[j].y - prev.y)};
            }
            acc += n.pieceLen[j];
            prev = n.flat[j];
        }
    }
    // Rounding can carry len slightly past the last piece; the path's end is the answer then.
    return nodes[kNodes - 1].pt;
}

void BM_reshapeReferenceDouble(benchmark::State &st) {
    BenchElement el;
    std::vector<DNode> base = toDoubles(el.e.hBaseNodes), top = toDoubles(el.e.hTopNodes);
    std::vector<DPoint> desc(kNodes * 16);
    // These must equal the ascent and descent set in BenchElement, or the deviation reported below
    // compares different shapes.
    const double ascent = 48, descent = 12;
    for (auto _ : st) {
        double lb = flattenPath(base), lt = flattenPath(top);
        // The ratio maps arc length on the top path to the baseline: with lb 1500 and lt 1600, a
        // point 800 along the top pairs with 750 along the baseline.
        double ratio = lb / lt, acc = 0;
        for (int k = 1; k < kNodes; ++k)
            for (int j = 0; j < 16; ++j) {
                acc += top[k].pieceLen[j];
                DPoint t = top[k].flat[j], b = pointAt(base, ratio * acc);
                double dx = b.x - t.x, dy = b.y - t.y, d = std::hypot(dx, dy);
                // The descender scales with the local distance from top to baseline: at d = 40 it
                // is 40 / 48 * 12 = 10 beyond the baseline, on the same line. Where d is 0 there
                // is no direction, and the baseline point itself is used.
                double s = d / ascent * descent;
                desc[k * 16 + j] = d > 0 ? DPoint{b.x + s * dx / d, b.y + s * dy / d} : b;
            }
        benchmark::DoNotOptimize(desc.data());
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * kNodes);
    // How far the program's Fixed descender path lies from the reference, in points.
    reshapeElement(0, &el.e);
    BlockLock<cwNode> fixedDesc(el.e.hDescNodes);
    double worst = 0;
    for (int k = 1; k < kNodes; ++k)
        for (int j = 0; j < 16; ++j) {
            const FPOINT &f = fixedDesc[k].flat[j];
            const DPoint &d = desc[k * 16 + j];
            worst = std::fmax(worst, std::hypot(f.x / 65536.0 - d.x, f.y / 65536.0 - d.y));
        }
    st.counters["maxDescenderDeviationPt"] = worst;
}

BENCHMARK(BM_reshapeElement);
BENCHMARK(BM_reshapeElementNodes)->Arg(100)->Arg(1000);
BENCHMARK(BM_reshapeReferenceDouble);

}  // namespace

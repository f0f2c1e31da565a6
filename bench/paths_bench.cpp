// Building and re-flattening a long freehand path, and finding points along
// it by arc length (what text layout asks for every character corner), each
// beside the same work done in doubles.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/fixedat.h"
#include "core/memory.h"
#include "model/element.h"
#include "model/node.h"
#include "paths/curve.h"
#include "paths/measure.h"

namespace {

const int kNodes = 250;
const int kQueries = 1024;

// A wavy freehand path of kNodes nodes across the canvas.
std::vector<FPOINT> wavePoints() {
    std::vector<FPOINT> pts(kNodes);
    for (int i = 0; i < kNodes; ++i) {
        double x = 20 + i * 6.0;
        double y = 700 + 120 * std::sin(i * 0.21) + 40 * std::cos(i * 0.77);
        // Rounding to the nearest 1/65536 avoids the pull toward zero that a plain cast would
        // give.
        pts[i] = FPOINT{(Fixed)std::lround(x * 65536), (Fixed)std::lround(y * 65536)};
    }
    return pts;
}

std::vector<cwNode> wavePath() {
    std::vector<FPOINT> pts = wavePoints();
    std::vector<cwNode> nodes(kNodes);
    // Every field except pt, which is filled in next, enters createCurve as zero.
    std::memset(nodes.data(), 0, nodes.size() * sizeof(cwNode));
    for (int i = 0; i < kNodes; ++i)
        nodes[i].pt = pts[i];
    createCurve(0, nodes.data(), kNodes, PATH_OPEN);
    return nodes;
}

// The same cubics in doubles: four control points per segment.
struct DoubleCubic {
    double x[4], y[4];
};

// Entry k - 1 is the segment from node k - 1 to node k, so kNodes nodes give kNodes - 1 cubics.
// The vector passed in must hold at least kNodes nodes.
std::vector<DoubleCubic> doubleCubics(const std::vector<cwNode> &n) {
    std::vector<DoubleCubic> out(kNodes - 1);
    for (int k = 1; k < kNodes; ++k) {
        const cwNode &a = n[k - 1], &b = n[k];
        DoubleCubic &c = out[k - 1];
        c.x[0] = a.pt.x / 65536.0;
        c.y[0] = a.pt.y / 65536.0;
        // The handle vectors are offsets from their node, so the inner control points are sums.
        // They are added as integers first; dividing by a power of two afterwards loses nothing in
        // a double.
        c.x[1] = (a.pt.x + a.outVec.x) / 65536.0;
        c.y[1] = (a.pt.y + a.outVec.y) / 65536.0;
        c.x[2] = (b.pt.x + b.inVec.x) / 65536.0;
        c.y[2] = (b.pt.y + b.inVec.y) / 65536.0;
        c.x[3] = b.pt.x / 65536.0;
        c.y[3] = b.pt.y / 65536.0;
    }
    return out;
}

void BM_createCurve(benchmark::State &st) {
    std::vector<cwNode> nodes = wavePath();
    std::vector<FPOINT> pts = wavePoints();
    for (auto _ : st) {
        // The points are written back before each run so that every iteration starts from the same
        // ones; this short copy is part of the measured time.
        for (int i = 0; i < kNodes; ++i)
            nodes[i].pt = pts[i];
        createCurve(0, nodes.data(), kNodes, PATH_OPEN);
        benchmark::DoNotOptimize(nodes[kNodes - 1].segLen);
    }
    // Items are segments here, 249 for 250 nodes, as in the other two benchmarks that build or
    // flatten curves.
    st.SetItemsProcessed(st.iterations() * (kNodes - 1));
}

void BM_reshapeCurve(benchmark::State &st) {
    std::vector<cwNode> nodes = wavePath();
    cwElement e;
    std::memset(&e, 0, sizeof e);
    e.pathKind = PATH_OPEN;
    e.nodeCount = kNodes;
    e.hBaseNodes = floatalloc(kNodes * sizeof(cwNode));
    {
        // The inner scope ends the lock before reshapeCurve reaches the block through the
        // element's handle.
        BlockLock<cwNode> b(e.hBaseNodes);
        std::memcpy(b.get(), nodes.data(), kNodes * sizeof(cwNode));
    }
    for (auto _ : st) {
        reshapeCurve(0, &e, 0);
        benchmark::ClobberMemory();
    }
    // A bare cwElement has no owner to release its block, so it is freed by hand after the loop.
    floatfree(e.hBaseNodes);
    st.SetItemsProcessed(st.iterations() * (kNodes - 1));
}

// Reference: each cubic evaluated at the 16 parameters (k + 1) / 16 and its
// 16 chords measured, in doubles.
void BM_doubleFlatten(benchmark::State &st) {
    std::vector<DoubleCubic> cubics = doubleCubics(wavePath());
    // Each segment takes 32 doubles in flat, x and y alternating for 16 points, and 16 in piece.
    std::vector<double> flat(kNodes * 32), piece(kNodes * 16), seg(kNodes);
    for (auto _ : st) {
        for (size_t k = 0; k < cubics.size(); ++k) {
            const DoubleCubic &c = cubics[k];
            double px = c.x[0], py = c.y[0], total = 0;
            for (int j = 0; j < 16; ++j) {
                // At j = 15, t is 1 and u is 0, so only b3 remains and the last point is the
                // segment's end exactly. The start point is never stored; it only begins the first
                // chord.
                double t = (j + 1) / 16.0, u = 1 - t;
                double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
                double x = b0 * c.x[0] + b1 * c.x[1] + b2 * c.x[2] + b3 * c.x[3];
                double y = b0 * c.y[0] + b1 * c.y[1] + b2 * c.y[2] + b3 * c.y[3];
                flat[k * 32 + 2 * j] = x;
                flat[k * 32 + 2 * j + 1] = y;
                double len = std::sqrt((x - px) * (x - px) + (y - py) * (y - py));
                piece[k * 16 + j] = len;
                total += len;
                px = x;
                py = y;
            }
            seg[k] = total;
        }
        benchmark::DoNotOptimize(seg.data());
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * (kNodes - 1));
}

void BM_findPointAtLength(benchmark::State &st) {
    std::vector<cwNode> nodes = wavePath();
    Fixed total = getBezierLength(nodes.data(), kNodes);
    std::vector<Fixed> lengths(kQueries);
    // The queries run evenly from 0 to just under the full length. The product needs 64 bits: the
    // path spans at least 1494 points, about 98 million in Fixed, and q goes up to 1023.
    for (int q = 0; q < kQueries; ++q)
        lengths[q] = (Fixed)((int64_t)total * q / kQueries);
    for (auto _ : st)
        for (Fixed len : lengths) {
            FPOINT p;
            benchmark::DoNotOptimize(findPointAtLength(len, nodes.data(), kNodes, PATH_OPEN, &p));
            benchmark::DoNotOptimize(p);
        }
    st.SetItemsProcessed(st.iterations() * kQueries);
}

// Reference: the same flattened polyline (points and chord lengths of the
// caches, in doubles) walked the same way for the same lengths.
void BM_doubleFindPointAtLength(benchmark::State &st) {
    std::vector<cwNode> nodes = wavePath();
    // Index i stands for the segment ending at node i, and i * 16 + j for its piece j, matching
    // the layout of the node caches.
    std::vector<double> seg(kNodes), piece(kNodes * 16), fx(kNodes * 16), fy(kNodes * 16);
    std::vector<double> ptx(kNodes), pty(kNodes);
    double total = 0;
    for (int i = 0; i < kNodes; ++i) {
        seg[i] = nodes[i].segLen / 65536.0;
        total += seg[i];
        ptx[i] = nodes[i].pt.x / 65536.0;
        pty[i] = nodes[i].pt.y / 65536.0;
        for (int j = 0; j < 16; ++j) {
            piece[i * 16 + j] = nodes[i].pieceLen[j] / 65536.0;
            fx[i * 16 + j] = nodes[i].flat[j].x / 65536.0;
            fy[i * 16 + j] = nodes[i].flat[j].y / 65536.0;
        }
    }
    std::vector<double> lengths(kQueries);
    for (int q = 0; q < kQueries; ++q)
        lengths[q] = total * q / kQueries;
    for (auto _ : st)
        for (double len : lengths) {
            double x, y;
            int i = 1;
            double acc = 0;
            // Whole segments are added until their sum reaches len, which leaves i one past the
            // segment wanted. With segments of 10 and 10 and len 12, acc ends at 20 and i at 3,
            // then steps back to 2.
            while (i < kNodes && len > acc)
                acc += seg[i++];
            if (i > 0)
                --i;
            // The sum met len exactly, so the node itself is the answer. This also covers len 0,
            // where the loop adds nothing and i drops to 0.
            if (len == acc) {
                x = ptx[i];
                y = pty[i];
            } else {
                // Taking the segment off again gives the length at its start, 10 in the example,
                // from which its pieces are counted.
                double s = acc - seg[i], r = 0;
                int j = 0;
                while (j < 16 && len > s) {
                    r = piece[i * 16 + j];
                    s += r;
                    ++j;
                }
                if (j > 0)
                    --j;
                double ex = fx[i * 16 + j], ey = fy[i * 16 + j];
                // The first piece starts at the previous node rather than at a flat point. i is at
                // least 1 here, because any len above 0 takes in at least one segment.
                double qx = j > 0 ? fx[i * 16 + j - 1] : ptx[i - 1];
                double qy = j > 0 ? fy[i * 16 + j - 1] : pty[i - 1];
                // s has passed len, so the point is found backwards from the piece's end: with r =
                // 4, s = 14 and len = 12, f is 0.5 and the result lies halfway.
                double f = r > 0 ? (s - len) / r : 0;
                x = ex - f * (ex - qx);
                y = ey - f * (ey - qy);
            }
            benchmark::DoNotOptimize(x);
            benchmark::DoNotOptimize(y);
        }
    st.SetItemsProcessed(st.iterations() * kQueries);
}

BENCHMARK(BM_createCurve);
BENCHMARK(BM_reshapeCurve);
BENCHMARK(BM_doubleFlatten);
BENCHMARK(BM_findPointAtLength);
BENCHMARK(BM_doubleFindPointAtLength);

}  // namespace

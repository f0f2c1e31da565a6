// Small builders shared by the path tests: node arrays from points and a
// stand-alone element owning its three node arrays.
#pragma once

#include <cmath>
#include <cstring>
#include <vector>

#include "core/fixedat.h"
#include "core/memory.h"
#include "model/element.h"
#include "model/node.h"
#include "paths/curve.h"

inline Fixed fx(double v) { return (Fixed)std::lround(v * 65536.0); }
inline double dbl(Fixed v) { return v / 65536.0; }

struct XY {
    double x, y;
};

// Nodes at the points with the smoothing rule of kind applied.
inline std::vector<cwNode> makePath(const std::vector<XY> &points, int kind) {
    std::vector<cwNode> nodes(points.size());
    std::memset(nodes.data(), 0, nodes.size() * sizeof(cwNode));
    for (size_t i = 0; i < points.size(); ++i)
        nodes[i].pt = FPOINT{fx(points[i].x), fx(points[i].y)};
    createCurve(0, nodes.data(), (int)nodes.size(), kind);
    return nodes;
}

// The point of the cubic from a to b at t, in doubles.
inline XY cubicAt(const cwNode &a, const cwNode &b, double t) {
    double p0x = dbl(a.pt.x), p0y = dbl(a.pt.y);
    double p1x = p0x + dbl(a.outVec.x), p1y = p0y + dbl(a.outVec.y);
    double p3x = dbl(b.pt.x), p3y = dbl(b.pt.y);
    double p2x = p3x + dbl(b.inVec.x), p2y = p3y + dbl(b.inVec.y);
    double u = 1 - t;
    return XY{u * u * u * p0x + 3 * u * u * t * p1x + 3 * u * t * t * p2x + t * t * t * p3x,
              u * u * u * p0y + 3 * u * u * t * p1y + 3 * u * t * t * p2y + t * t * t * p3y};
}

// An element outside any document: it owns three node arrays made from the
// baseline points, with its top and descender paths built.
class TestElement {
public:
    TestElement(const std::vector<XY> &points, int kind, int ascent = 30, int descent = 10,
                WORD elementFlags = 0) {
        std::memset(&e, 0, sizeof e);
        int n = (int)points.size();
        e.nodeCount = (int16_t)n;
        e.pathKind = (int16_t)kind;
        e.ascent = (int16_t)ascent;
        e.descent = (int16_t)descent;
        e.elementFlags = elementFlags;
        e.hBaseNodes = floatalloc(n * sizeof(cwNode));
        e.hTopNodes = floatalloc(n * sizeof(cwNode));
        e.hDescNodes = floatalloc(n * sizeof(cwNode));
        std::vector<cwNode> base = makePath(points, kind);
        {
            BlockLock<cwNode> b(e.hBaseNodes);
            std::memcpy(b.get(), base.data(), n * sizeof(cwNode));
        }
        createTopCurve(0, &e);
        createDescendCurve(0, &e);
    }
    ~TestElement() {
        floatfree(e.hBaseNodes);
        floatfree(e.hTopNodes);
        floatfree(e.hDescNodes);
    }
    TestElement(const TestElement &) = delete;
    TestElement &operator=(const TestElement &) = delete;

    // A copy of one path's nodes (0 baseline, 1 top, 2 descender).
    std::vector<cwNode> nodes(int path) const {
        std::vector<cwNode> out(e.nodeCount);
        BlockLock<cwNode> b(getPathNodes(&e, path));
        std::memcpy(out.data(), b.get(), out.size() * sizeof(cwNode));
        return out;
    }
    void setNodes(int path, const std::vector<cwNode> &nodes) {
        BlockLock<cwNode> b(getPathNodes(&e, path));
        std::memcpy(b.get(), nodes.data(), nodes.size() * sizeof(cwNode));
    }

    cwElement e;
};

// Grey pictures compared by their ink: what the export tests and the
// real-program runs (through bin/ink_agree) measure agreement with.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace iotest {

// A grey picture, one byte a pixel (0 black).
struct Raster {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    bool ink(int x, int y) const { return x < w && y < h && px[(size_t)y * w + x] < 128; }
    int inkCount() const {
        int n = 0;
        for (unsigned char p : px)
            n += p < 128;
        return n;
    }
};

// Reads a binary PGM (P5, maxval 255).
inline Raster readPgm(const std::string &path) {
    Raster r;
    std::ifstream in(path, std::ios::binary);
    // The header's fields may have comment lines between them.
    auto field = [&in]() {
        std::string t;
        while (in >> t && t[0] == '#')
            in.ignore(1 << 20, '\n');
        return t;
    };
    std::string magic = field();
    r.w = atoi(field().c_str());
    r.h = atoi(field().c_str());
    int maxval = atoi(field().c_str());
    in.get();
    if (magic != "P5" || r.w <= 0 || r.h <= 0 || maxval != 255)
        return Raster();
    r.px.resize((size_t)r.w * r.h);
    in.read(reinterpret_cast<char *>(r.px.data()), (std::streamsize)r.px.size());
    if (!in)
        return Raster();
    return r;
}

// Ink shared by both pictures over ink in either (1.0 when the same), over
// the area both cover, top-left corners together.
inline double inkAgreement(const Raster &a, const Raster &b) {
    int both = 0, either = 0;
    const int w = a.w < b.w ? a.w : b.w, h = a.h < b.h ? a.h : b.h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool p = a.ink(x, y), q = b.ink(x, y);
            both += p && q;
            either += p || q;
        }
    return either ? (double)both / either : 1.0;
}

// The share of the ink of each picture that has ink of the other within one
// pixel, the smaller of the two: rasterizers of the same outline at one
// pixel a point differ by a pixel along every edge.
inline double inkNearAgreement(const Raster &a, const Raster &b) {
    const int w = a.w < b.w ? a.w : b.w, h = a.h < b.h ? a.h : b.h;
    auto share = [w, h](const Raster &p, const Raster &q) {
        int ink = 0, near = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!p.ink(x, y))
                    continue;
                ++ink;
                bool found = false;
                for (int dy = -1; dy <= 1 && !found; ++dy)
                    for (int dx = -1; dx <= 1 && !found; ++dx)
                        found = x + dx >= 0 && y + dy >= 0 && q.ink(x + dx, y + dy);
                near += found;
            }
        return ink ? (double)near / ink : 1.0;
    };
    double ab = share(a, b), ba = share(b, a);
    return ab < ba ? ab : ba;
}

// The picture cut to the box of its ink.
inline Raster cropToInk(const Raster &r) {
    int l = r.w, t = r.h, rt = -1, b = -1;
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
            if (r.ink(x, y)) {
                l = x < l ? x : l;
                rt = x > rt ? x : rt;
                t = y < t ? y : t;
                b = y > b ? y : b;
            }
    Raster out;
    if (rt < 0)
        return out;
    out.w = rt - l + 1;
    out.h = b - t + 1;
    for (int y = t; y <= b; ++y)
        for (int x = l; x <= rt; ++x)
            out.px.push_back(r.px[(size_t)y * r.w + x]);
    return out;
}

}  // namespace iotest

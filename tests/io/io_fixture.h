// What the export tests share: the document fixture of the model tests with
// text typed onto its elements, a private folder for the files written, the
// outside programs (Ghostscript, libtiff's and ImageMagick's tools) run on
// them, and grey rasters compared by their ink.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/model/model_fixture.h"
#include "type/glvbind.h"
#include "type/text.h"
#include "type/warp.h"

namespace iotest {

using namespace modeltest;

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

// Runs a shell command; answers its status and collects its output.
inline int run(const std::string &command, std::string *output = nullptr) {
    std::string cmd = command + " 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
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

inline std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
inline void writeFile(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}
inline bool exists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

inline uint32_t le32(const std::string &s, size_t at) {
    return (uint32_t)(unsigned char)s[at] | (uint32_t)(unsigned char)s[at + 1] << 8 |
           (uint32_t)(unsigned char)s[at + 2] << 16 | (uint32_t)(unsigned char)s[at + 3] << 24;
}

// Ghostscript's picture of an EPS file (plain PostScript, no binary header)
// at one pixel a point, cropped to its bounding box, without smoothing.
inline Raster ghostscriptRaster(const std::string &eps, const std::string &pgm,
                                std::string *messages = nullptr) {
    std::string out;
    int rc = run("gs -q -dNOPAUSE -dBATCH -dSAFER -dEPSCrop -r72 -dGraphicsAlphaBits=1 "
                 "-dTextAlphaBits=1 -sDEVICE=pgmraw -sOutputFile=" + pgm + " " + eps,
                 &out);
    if (messages)
        *messages = out;
    if (rc != 0)
        return Raster();
    return readPgm(pgm);
}

class ExportTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_EQ(1, GLVProperlyLoaded());
        setupCharRoutines(cwProgramInstance(), 1);
        char tmpl[] = "/tmp/cwexport.XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        dir_ = tmpl;
    }
    void TearDown() override {
        // CW_KEEP_EXPORTS keeps the files for a look at them.
        if (!getenv("CW_KEEP_EXPORTS"))
            run("rm -rf " + dir_);
        else
            printf("exports kept in %s\n", dir_.c_str());
        ModelTest::TearDown();
        removeCharRoutines();
    }
    // The entries of the private folder (names only).
    std::vector<std::string> files() {
        std::string out;
        run("ls -A " + dir_, &out);
        std::vector<std::string> names;
        std::istringstream in(out);
        for (std::string n; std::getline(in, n);)
            if (!n.empty())
                names.push_back(n);
        return names;
    }
    void type(int index, const std::string &text) {
        with(index, [&](cwElement *e) {
            for (char c : text)
                EXPECT_EQ(1, addText(draw_, e, (BYTE)c));
        });
    }
    // A line and an oval with text: straight and bent glyphs, several colours.
    void sampleDocument() {
        ASSERT_TRUE(line(120, 140, 520, 120));
        type(count() - 1, "Curvewise");
        ASSERT_TRUE(oval(330, 330, 150, 110));
        type(count() - 1, "Type along an oval path");
        setSelected(0, 0);
        setSelected(1, 0);
    }
    void setWorkPath(const std::string &path) {
        MainEDLock ed(draw_);
        snprintf(ed->workPath, sizeof ed->workPath, "%s", path.c_str());
    }
    std::vector<std::string> messages() {
        std::vector<std::string> out;
        for (const CWRecordedBox &b : cwHookMessageBoxes())
            out.push_back(b.text);
        cwHookClearMessageBoxes();
        return out;
    }
    std::string dir_;
};

}  // namespace iotest

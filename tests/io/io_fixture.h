// What the export tests share: the document fixture of the model tests with
// text typed onto its elements, a private folder for the files written, the
// outside programs (Ghostscript, libtiff's and ImageMagick's tools) run on
// them, and grey rasters compared by their ink (ink.h).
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

#include "tests/io/ink.h"
#include "tests/model/model_fixture.h"
#include "tests/support/run_command.h"
#include "type/glvbind.h"
#include "type/text.h"
#include "type/warp.h"

namespace iotest {

using namespace modeltest;

// Runs a shell command; answers its status and collects its output.
inline int run(const std::string &command, std::string *output = nullptr) {
    return testsupport::runCommand(command, output);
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

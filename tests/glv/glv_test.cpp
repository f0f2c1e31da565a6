// The outline-font manager, reached the way the program reaches it: bound
// from build/bin/libglv.so. References come from FreeType and fontconfig
// directly, asked for the real family names (never through the aliases the
// manager is supposed to follow).
#include <gtest/gtest.h>

#include <strings.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_OUTLINE_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "type/glvbind.h"

namespace {

const double kUnit = 1.0 / 65536.0;  // one step of a Fixed, in points

// ---- what the manager delivers ----

struct Op {
    // The kind decides how many entries of pt count: 'M' and 'L' use pt[0], 'C' uses all three as
    // first control, second control and end, and 'Z' uses none. Unused entries stay zero from the
    // empty initializer.
    char kind;  // 'M', 'L', 'C', 'Z'
    double pt[3][2];
};

// Passed as the data pointer to the four rec callbacks, which append one Op per call, so ops holds
// the walk in delivery order with coordinates already in points.
struct Recorder {
    std::vector<Op> ops;
    int stopAt = -1;  // the call (0-based) that answers 0; -1 never

    // Must be called after the push, since the index of the current call is then size - 1. With
    // stopAt 2, the third call answers 0 and ops ends up with three entries. A stopAt of -1 cannot
    // match, because at least one op is stored by then.
    int answer() { return (int)ops.size() - 1 == stopAt ? 0 : 1; }
};

// Turns Fixed coordinates into points, so 65536 is stored as 1.0 and the checks below can work in
// doubles.
void put(Op &op, int i, GLVPoint p) {
    op.pt[i][0] = p.x * kUnit;
    op.pt[i][1] = p.y * kUnit;
}

int recMove(GLVPoint p, void *data) {
    auto *r = static_cast<Recorder *>(data);
    Op op{'M', {}};
    put(op, 0, p);
    r->ops.push_back(op);
    return r->answer();
}

int recLine(GLVPoint p, void *data) {
    auto *r = static_cast<Recorder *>(data);
    Op op{'L', {}};
    put(op, 0, p);
    r->ops.push_back(op);
    return r->answer();
}

int recCurve(GLVPoint c1, GLVPoint c2, GLVPoint end, void *data) {
    auto *r = static_cast<Recorder *>(data);
    Op op{'C', {}};
    put(op, 0, c1);
    put(op, 1, c2);
    put(op, 2, end);
    r->ops.push_back(op);
    return r->answer();
}

int recClose(void *data) {
    auto *r = static_cast<Recorder *>(data);
    r->ops.push_back(Op{'Z', {}});
    return r->answer();
}

// The struct starts zeroed and strncpy copies at most one byte less than the field, so the name
// stays terminated even when it has to be cut.
GLVFontSpec fontOf(const char *face, int weight = 400, int italic = 0) {
    GLVFontSpec s{};
    strncpy(s.face, face, sizeof s.face - 1);
    s.weight = weight;
    s.italic = italic;
    return s;
}

// Asks for one glyph at size points per em and records the walk in rec. Returns the manager's own
// answer, where 0 means the outline was delivered and anything else means a refusal or a stopped
// walk.
int outline(const GLVFontSpec &font, unsigned code, Recorder &rec, double size = 48.0,
            double tx = 0, double ty = 0) {
    int32_t fs = (int32_t)std::lround(size * 65536.0);
    // Scale in the first and fourth entries, translation in the last two, all Fixed. The fourth is
    // negative because font y grows upwards and the delivered y downwards. A size of 48 gives
    // 3145728 and -3145728; a tx of 10.5 gives 688128.
    const int32_t m[6] = {fs, 0, 0, -fs, (int32_t)std::lround(tx * 65536.0),
                          (int32_t)std::lround(ty * 65536.0)};
    return glvBinding.getOutline(&font, code, m, recMove, recLine, recCurve, recClose, &rec);
}

// Starts inside out, so the first add sets all four sides. A box that never received a point keeps
// x0 above x1, which is why empty outlines must be dealt with before their boxes are compared.
struct Box {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    void add(double x, double y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
};

// One coordinate of a cubic Bezier at t, so x and y take a call each.
double cubicAt(double p0, double c1, double c2, double p3, double t) {
    double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * p3;
}

// The extremes of one cubic coordinate: its ends and the roots of its derivative.
void cubicExtremes(double p0, double c1, double c2, double p3, std::vector<double> &ts) {
    // Coefficients of a third of the derivative, a*t*t + b*t + c; the common factor 3 does not
    // move the roots. For 0, 1, 1, 0 they are a = 0, b = -2, c = 1, which takes the linear branch
    // below and gives t = 0.5, where the curve peaks at 0.75.
    double a = -p0 + 3 * c1 - 3 * c2 + p3, b = 2 * (p0 - 2 * c1 + c2), c = c1 - p0;
    // With no square term the general formula would divide by zero. If b vanishes as well the
    // derivative is constant, and the ends the caller already put in ts are enough.
    if (std::fabs(a) < 1e-12) {
        if (std::fabs(b) > 1e-12)
            ts.push_back(-c / b);
        return;
    }
    // A negative discriminant means the coordinate never turns, so nothing is added. Roots outside
    // 0..1 are still pushed; the caller has to drop them.
    double disc = b * b - 4 * a * c;
    if (disc < 0)
        return;
    ts.push_back((-b + std::sqrt(disc)) / (2 * a));
    ts.push_back((-b - std::sqrt(disc)) / (2 * a));
}

// The tight bounds of the delivered curves, and the box of every point sent.
void bounds(const std::vector<Op> &ops, Box &tight, Box &control) {
    // The current point, needed because a curve op carries only its two controls and its end. A
    // close leaves it alone, since the next contour starts with its own move.
    double cx = 0, cy = 0;
    for (const Op &op : ops) {
        if (op.kind == 'M' || op.kind == 'L') {
            tight.add(op.pt[0][0], op.pt[0][1]);
            control.add(op.pt[0][0], op.pt[0][1]);
            cx = op.pt[0][0];
            cy = op.pt[0][1];
        } else if (op.kind == 'C') {
            // The curve's start is already in the control box as the end of the op before it.
            for (int i = 0; i < 3; ++i)
                control.add(op.pt[i][0], op.pt[i][1]);
            // The parameters 0 and 1 bring in the ends. Roots for x and for y share one list and
            // both coordinates are evaluated at each of them; the extra points lie on the curve,
            // so they cannot make the box too large.
            std::vector<double> ts{0.0, 1.0};
            cubicExtremes(cx, op.pt[0][0], op.pt[1][0], op.pt[2][0], ts);
            cubicExtremes(cy, op.pt[0][1], op.pt[1][1], op.pt[2][1], ts);
            // A root outside 0..1 belongs to the polynomial's continuation past the ends, which is
            // not drawn.
            for (double t : ts)
                if (t >= 0 && t <= 1)
                    tight.add(cubicAt(cx, op.pt[0][0], op.pt[1][0], op.pt[2][0], t),
                              cubicAt(cy, op.pt[0][1], op.pt[1][1], op.pt[2][1], t));
            cx = op.pt[2][0];
            cy = op.pt[2][1];
        }
    }
}

// ---- references straight from the font files ----

class Reference {
public:
    Reference() { FT_Init_FreeType(&lib_); }
    // Faces are released before their library, because FT_Done_FreeType destroys the faces still
    // open and would leave the handles in faces_ dangling.
    ~Reference() {
        for (FT_Face f : faces_)
            FT_Done_Face(f);
        FT_Done_FreeType(lib_);
    }
    // The file of a real family in a style, found without any alias.
    FT_Face face(const char *family, const char *style) {
        // Family and style must both match. FcFontList returns just the installed fonts that fit
        // the pattern, without the substitution FcFontMatch would do, so a missing font gives an
        // empty set instead of some other face.
        FcPattern *p = FcPatternCreate();
        FcPatternAddString(p, FC_FAMILY, (const FcChar8 *)family);
        FcPatternAddString(p, FC_STYLE, (const FcChar8 *)style);
        FcObjectSet *os = FcObjectSetBuild(FC_FILE, FC_INDEX, (char *)nullptr);
        FcFontSet *set = FcFontList(nullptr, p, os);
        FT_Face face = nullptr;
        if (set && set->nfont > 0) {
            // The string belongs to the font set, so the file has to be opened before the set is
            // destroyed below.
            FcChar8 *file = nullptr;
            int index = 0;
            FcPatternGetString(set->fonts[0], FC_FILE, 0, &file);
            FcPatternGetInteger(set->fonts[0], FC_INDEX, 0, &index);
            // Each successful call opens a new face, which the class keeps and frees in its
            // destructor; callers must not free it. A font that is absent or cannot be opened
            // gives nullptr, which the tests assert against.
            if (FT_New_Face(lib_, (const char *)file, index, &face) == 0)
                faces_.push_back(face);
            else
                face = nullptr;
        }
        if (set)
            FcFontSetDestroy(set);
        FcObjectSetDestroy(os);
        FcPatternDestroy(p);
        return face;
    }

private:
    FT_Library lib_ = nullptr;
    std::vector<FT_Face> faces_;
};

// Built on first use and shared by the tests from then on, so FreeType is initialized once. Pixel
// sizes set on a face do not carry over between tests, because face() opens a new one each time.
Reference &reference() {
    static Reference r;
    return r;
}

class GLVTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps gtest from running the test body, so no test calls through
    // the binding unless the load check answered 1.
    void SetUp() override { ASSERT_EQ(1, GLVProperlyLoaded()); }
};

// ---- availability ----

struct AvailableCase {
    const char *name;
    const char *face;
    int weight, italic;
    int expected;
};

const AvailableCase kAvailable[] = {
    {"installed family", "Nimbus Roman", 400, 0, 1},
    {"installed family in other case", "dejavu sans", 400, 0, 1},
    {"same-metric alias Times", "Times", 400, 0, 1},
    {"alias in other case", "TIMES", 400, 0, 1},
    {"same-metric alias Helvetica", "Helvetica", 400, 0, 1},
    {"alias in bold italic", "Times", 700, 1, 1},
    {"weight don't-care", "Helvetica", 0, 0, 1},
    {"invented face", "Qwzxv Nonesuch", 400, 0, 0},
    {"invented face bold", "Qwzxv Nonesuch", 700, 1, 0},
    {"empty name", "", 400, 0, 0},
    {"name past the face size", "Qwzxv Nonesuch Qwzxv Nonesuch Qwzxv Nonesuch", 400, 0, 0},
};

TEST_F(GLVTest, AvailabilityFollowsInstalledFamiliesAndStrongAliasesOnly) {
    for (const AvailableCase &c : kAvailable) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, glvFontAvailable(c.face, c.weight, c.italic) != 0 ? 1 : 0);
        // Neither 0 nor 1, so a call that leaves the flag unwritten fails for available and
        // unavailable faces alike.
        uint16_t flag = 0xBEEF;
        int direct = glvBinding.fontAvailable(c.face, c.weight, c.italic, 0, 0, &flag);
        EXPECT_EQ(c.expected, direct != 0 ? 1 : 0);
        EXPECT_EQ(c.expected, flag);
    }
}

// The flag pointer is optional for both answers, and a null name counts as a face that is not
// there.
TEST_F(GLVTest, AvailabilityAcceptsNullNameAndFlag) {
    EXPECT_EQ(0, glvBinding.fontAvailable(nullptr, 400, 0, 0, 0, nullptr));
    EXPECT_NE(0, glvBinding.fontAvailable("Times", 400, 0, 0, 0, nullptr));
}

TEST_F(GLVTest, EveryAvailableFaceNamesTheListedFamilyThatDrawsIt) {
    std::vector<std::string> listed;
    glvListFaces(
        [](const char *family, void *data) {
            static_cast<std::vector<std::string> *>(data)->push_back(family);
            return 1;
        },
        &listed);
    for (const AvailableCase &c : kAvailable) {
        SCOPED_TRACE(c.name);
        // Preset so that the check below can tell that a failed lookup leaves the caller's buffer
        // as it was.
        char out[GLV_FACE_MAX] = "untouched";
        int found = glvFaceStandIn(c.face, c.weight, c.italic, out);
        EXPECT_EQ(c.expected, found != 0 ? 1 : 0);
        if (!found) {
            EXPECT_STREQ("untouched", out);
            continue;
        }
        bool inList = false;
        // Compared without regard to case, as the manager's own name matching is expected to be.
        for (const std::string &f : listed)
            inList = inList || strcasecmp(f.c_str(), out) == 0;
        EXPECT_TRUE(inList) << out << " is one of the listed families";
    }
}

TEST_F(GLVTest, ListedFacesAreSortedUniqueAndAvailable) {
    std::vector<std::string> names;
    // The return value is the number of callback calls, checked against the names collected.
    int given = glvListFaces(
        [](const char *family, void *data) {
            static_cast<std::vector<std::string> *>(data)->push_back(family);
            return 1;
        },
        &names);
    ASSERT_EQ((int)names.size(), given);
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "Nimbus Roman"));
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "DejaVu Sans"));
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_LT(names[i].size(), (size_t)GLV_FACE_MAX);
        if (i > 0) {
            // Strictly less without regard to case, so this proves the order and also rules out
            // two entries that differ in case alone.
            EXPECT_LT(strcasecmp(names[i - 1].c_str(), names[i].c_str()), 0);
        }
        EXPECT_NE(0, glvFontAvailable(names[i].c_str(), 400, 0));
    }
    int calls = 0;
    // The comma expression counts the call and then answers 0, which must end the listing. The
    // call that stopped it is still counted, hence 1 rather than 0.
    EXPECT_EQ(1, glvListFaces([](const char *, void *data) { return ++*(int *)data, 0; }, &calls));
    EXPECT_EQ(1, calls);
}

// ---- outlines ----

struct OutlineCase {
    const char *name;
    const char *face;  // as the program asks
    int weight, italic;
    // An 8-bit code of the program's code page, whereas refChar is the Unicode character looked up
    // in the reference file. They differ for the euro row: 0x80 here, 0x20AC there.
    unsigned code;
    const char *refFamily, *refStyle;  // the file it must come from
    unsigned long refChar;
    double tx, ty;  // translation in points
};

const OutlineCase kOutlines[] = {
    {"Times H", "Times", 400, 0, 'H', "Nimbus Roman", "Regular", 'H', 0, 0},
    {"Times o", "Times", 400, 0, 'o', "Nimbus Roman", "Regular", 'o', 0, 0},
    {"Times bold H", "Times", 700, 0, 'H', "Nimbus Roman", "Bold", 'H', 0, 0},
    {"Times italic g", "Times", 400, 1, 'g', "Nimbus Roman", "Italic", 'g', 0, 0},
    {"Times euro from 0x80", "Times", 400, 0, 0x80, "Nimbus Roman", "Regular", 0x20AC, 0, 0},
    {"Times Latin-1 e acute", "Times", 400, 0, 0xE9, "Nimbus Roman", "Regular", 0xE9, 0, 0},
    {"DejaVu S quadratic", "DejaVu Sans", 400, 0, 'S', "DejaVu Sans", "Book", 'S', 0, 0},
    {"DejaVu o translated", "DejaVu Sans", 400, 0, 'o', "DejaVu Sans", "Book", 'o', 10.5, -3.25},
};

// Compares the delivered outline of code with glyph gid of the reference file:
// the tight bounds of the curves (and, for cubic fonts, the box of all control
// points) scaled to 48 points with y flipped, and the contour structure.
void expectLikeReference(const GLVFontSpec &font, unsigned code, FT_Face ref, FT_UInt gid,
                         double tx = 0, double ty = 0) {
    // Unscaled loading keeps coordinates in whole font units, before any rounding to pixels. An
    // ASSERT here leaves only this helper, so a caller's loop goes on to its next glyph.
    ASSERT_EQ(0, FT_Load_Glyph(ref, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING));
    // A contour of one point (an anchor some fonts carry) draws nothing and
    // is left out of the reference too.
    const FT_Outline &glyph = ref->glyph->outline;
    // The glyph is copied because contours are filtered out and the points are transformed further
    // down, and the face's own outline should stay as loaded.
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> ends;
    for (int k = 0, first = 0; k < glyph.n_contours; first = glyph.contours[k++] + 1) {
        // An end index equal to first means a single point. The continue still runs the loop's
        // step, which moves first on: with ends 0 and 4, the first contour is skipped and the
        // second starts at point 1.
        if (glyph.contours[k] <= first)
            continue;
        for (int j = first; j <= glyph.contours[k]; ++j) {
            points.push_back(glyph.points[j]);
            tags.push_back(glyph.tags[j]);
        }
        // Ends are renumbered for the filtered array. In that same example points 1 to 4 are
        // stored as 0 to 3, so the end becomes 3.
        ends.push_back((short)(points.size() - 1));
    }
    // Borrows the memory of the three vectors, so they must not grow or go away while o is in use,
    // and o must not be handed to FT_Outline_Done.
    FT_Outline o = {};
    o.n_contours = (short)ends.size();
    o.n_points = (short)points.size();
    o.points = points.data();
    o.tags = tags.data();
    o.contours = ends.data();
    int contoursWithSegments = o.n_contours;
    // A single conic tag is enough to treat the glyph as quadratic and skip the control point
    // check.
    bool cubicFont = true;
    for (int k = 0; k < o.n_points; ++k)
        if (FT_CURVE_TAG(o.tags[k]) == FT_CURVE_TAG_CONIC)
            cubicFont = false;
    FT_BBox cbox;
    // Taken before the transform, so cbox is in plain font units while bbox below is 256 times
    // larger. That is why only the bbox checks divide by 256.
    FT_Outline_Get_CBox(&o, &cbox);
    // 256 times finer, so that the exact box of the curves keeps fractions of a font unit.
    FT_Matrix fine = {256 << 16, 0, 0, 256 << 16};
    FT_Outline_Transform(&o, &fine);
    FT_BBox bbox;
    FT_Outline_Get_BBox(&o, &bbox);
    // Points per font unit: 0.048 for a font of 1000 units per em.
    double s = 48.0 / ref->units_per_EM;

    Recorder rec;
    ASSERT_EQ(0, outline(font, code, rec, 48.0, tx, ty));
    // A glyph without drawable contours must succeed with no callbacks. Returning here also keeps
    // the inside-out boxes from being compared.
    if (contoursWithSegments == 0) {
        EXPECT_TRUE(rec.ops.empty());
        return;
    }
    Box tight, control;
    bounds(rec.ops, tight, control);
    // About 0.00024 point, wider than the one step allowed for control points because curve
    // extremes are computed on both sides rather than passed through.
    const double fineTol = 16 * kUnit;
    EXPECT_NEAR(bbox.xMin / 256.0 * s + tx, tight.x0, fineTol);
    EXPECT_NEAR(bbox.xMax / 256.0 * s + tx, tight.x1, fineTol);
    // The flip swaps the vertical ends: the font's highest point gives the smallest delivered y.
    // At 1000 units per em, a yMax of 700 is 179200 in bbox and must arrive as -33.6 plus ty.
    EXPECT_NEAR(-bbox.yMax / 256.0 * s + ty, tight.y0, fineTol);
    EXPECT_NEAR(-bbox.yMin / 256.0 * s + ty, tight.y1, fineTol);
    // Quadratic glyphs are left out because they arrive as cubics whose control points differ from
    // the font's, so their control box differs even when the curves are the same.
    if (cubicFont) {
        // Cubic fonts pass their control points through untouched.
        EXPECT_NEAR(cbox.xMin * s + tx, control.x0, kUnit);
        EXPECT_NEAR(cbox.xMax * s + tx, control.x1, kUnit);
        EXPECT_NEAR(-cbox.yMax * s + ty, control.y0, kUnit);
        EXPECT_NEAR(-cbox.yMin * s + ty, control.y1, kUnit);
    }

    // Move (Line | Curve)+ Close, once per contour of the glyph; a line back to
    // the contour's start is never sent, the close draws it.
    int contours = 0;
    // Each pass of the loop takes one whole contour: i starts on the move, runs over the segments
    // to the close and ends one past it.
    size_t i = 0;
    while (i < rec.ops.size()) {
        ASSERT_EQ('M', rec.ops[i].kind) << "op " << i;
        const Op &move = rec.ops[i];
        size_t segs = 0;
        for (++i; i < rec.ops.size() && (rec.ops[i].kind == 'L' || rec.ops[i].kind == 'C'); ++i)
            ++segs;
        EXPECT_GT(segs, 0u);
        // Must come before the read of ops[i], since an outline that ends without a close leaves i
        // at the end of the vector.
        ASSERT_LT(i, rec.ops.size());
        ASSERT_EQ('Z', rec.ops[i].kind) << "op " << i;
        const Op &last = rec.ops[i - 1];
        EXPECT_FALSE(last.kind == 'L' && last.pt[0][0] == move.pt[0][0] &&
                     last.pt[0][1] == move.pt[0][1])
            << "redundant closing line before op " << i;
        ++i;
        ++contours;
    }
    EXPECT_EQ(contoursWithSegments, contours);
}

// Lets gtest print a parameter by its name. It is found by argument-dependent lookup, so it has to
// stay in the namespace of OutlineCase.
void PrintTo(const OutlineCase &c, std::ostream *os) { *os << c.name; }

// Joins the load check in GLVTest's SetUp with the parameter access TEST_P needs.
class OutlineTest : public GLVTest, public ::testing::WithParamInterface<OutlineCase> {};

TEST_P(OutlineTest, MatchesTheFontsOwnGlyphScaledAndFlipped) {
    const OutlineCase &c = GetParam();
    FT_Face ref = reference().face(c.refFamily, c.refStyle);
    ASSERT_NE(nullptr, ref);
    FT_UInt gid = FT_Get_Char_Index(ref, c.refChar);
    // Index 0 is FreeType's answer for a character the font lacks; going on would compare against
    // the missing-glyph shape.
    ASSERT_NE(0u, gid);
    expectLikeReference(fontOf(c.face, c.weight, c.italic), c.code, ref, gid, c.tx, c.ty);
}

// Code page 1252 at 0x80..0x9F, 0 where it defines nothing.
const unsigned kCp1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                              0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                              0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Every glyph of the code page, which takes in contours that begin off the
// curve, composite glyphs and glyphs of one contour or of none.
TEST_F(GLVTest, EveryCodeOfTheCodePageMatchesItsGlyph) {
    struct Font {
        const char *face, *refFamily, *refStyle;
    } fonts[] = {{"Times", "Nimbus Roman", "Regular"}, {"DejaVu Sans", "DejaVu Sans", "Book"}};
    for (const Font &f : fonts) {
        FT_Face ref = reference().face(f.refFamily, f.refStyle);
        ASSERT_NE(nullptr, ref);
        int compared = 0;
        for (unsigned code = 33; code < 256; ++code) {
            // Outside 0x80..0x9F the code is its own Unicode value. Code 0x80 reads entry 0 and
            // becomes 0x20AC; 0x81 reads a 0 and is skipped just below.
            unsigned uni = code >= 0x80 && code < 0xA0 ? kCp1252[code - 0x80] : code;
            FT_UInt gid = uni ? FT_Get_Char_Index(ref, uni) : 0;
            if (!gid)
                continue;
            SCOPED_TRACE(std::string(f.face) + " code " + std::to_string(code));
            expectLikeReference(fontOf(f.face), code, ref, gid);
            ++compared;
        }
        // Codes without a glyph are skipped silently, so this keeps the test from passing on
        // almost nothing. At most 223 codes, 33 to 255, can be compared.
        EXPECT_GT(compared, 180);
    }
}

INSTANTIATE_TEST_SUITE_P(Glyphs, OutlineTest, ::testing::ValuesIn(kOutlines),
                         [](const ::testing::TestParamInfo<OutlineCase> &info) {
                             // gtest accepts only letters, digits and underscores here and needs
                             // distinct names, so "Times H" becomes "Times_H". New rows must still
                             // differ after the replacement.
                             std::string n = info.param.name;
                             for (char &ch : n)
                                 if (!isalnum((unsigned char)ch))
                                     ch = '_';
                             return n;
                         });

// The quadratics of a TrueType glyph, in font units, in outline order.
struct Quad {
    // Start on the curve, control point and end, each as x, y with y still upwards.
    double p0[2], q[2], p2[2];
};

struct QuadWalk {
    // FreeType's callbacks pass no start point, so the walk remembers where the previous segment
    // ended.
    FT_Vector cur{};
    std::vector<Quad> quads;
};

TEST_F(GLVTest, QuadraticsArriveAsTheExactlyEqualCubics) {
    FT_Face ref = reference().face("DejaVu Sans", "Book");
    ASSERT_NE(nullptr, ref);
    const double s = 48.0 / ref->units_per_EM;
    for (unsigned code : {'S', 'o', 'e', '&', '8'}) {
        SCOPED_TRACE((char)code);
        ASSERT_EQ(0, FT_Load_Char(ref, code, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING));
        QuadWalk qw;
        FT_Outline_Funcs funcs{};
        funcs.move_to = [](const FT_Vector *to, void *u) {
            static_cast<QuadWalk *>(u)->cur = *to;
            return 0;
        };
        // A line adds no quadratic and merely moves the current point, exactly as a move does.
        funcs.line_to = funcs.move_to;
        funcs.conic_to = [](const FT_Vector *q, const FT_Vector *to, void *u) {
            auto *w = static_cast<QuadWalk *>(u);
            w->quads.push_back(Quad{{(double)w->cur.x, (double)w->cur.y},
                                    {(double)q->x, (double)q->y},
                                    {(double)to->x, (double)to->y}});
            w->cur = *to;
            return 0;
        };
        funcs.cubic_to = [](const FT_Vector *, const FT_Vector *, const FT_Vector *to, void *u) {
            static_cast<QuadWalk *>(u)->cur = *to;
            return 0;
        };
        // The zeroed funcs leave shift and delta at 0, so points come through in font units.
        // Decompose also supplies the implied on-curve points between consecutive controls, so
        // each conic arrives as a complete quadratic.
        ASSERT_EQ(0, FT_Outline_Decompose(&ref->glyph->outline, &funcs, &qw));
        ASSERT_FALSE(qw.quads.empty());

        Recorder rec;
        ASSERT_EQ(0, outline(fontOf("DejaVu Sans"), code, rec));
        // x and y alternate within each entry: even indexes hold the four x values and odd ones
        // the four y values.
        std::vector<std::array<double, 8>> cubics;  // p0, c1, c2, p3
        double cx = 0, cy = 0;
        for (const Op &op : rec.ops) {
            if (op.kind == 'C')
                cubics.push_back({cx, cy, op.pt[0][0], op.pt[0][1], op.pt[1][0], op.pt[1][1],
                                  op.pt[2][0], op.pt[2][1]});
            // A curve ends at its third point, a move or line at its only one.
            int last = op.kind == 'C' ? 2 : 0;
            if (op.kind != 'Z') {
                cx = op.pt[last][0];
                cy = op.pt[last][1];
            }
        }
        // One cubic per quadratic, in the same order, which is what lets the loop below pair them
        // by index.
        ASSERT_EQ(qw.quads.size(), cubics.size());
        for (size_t k = 0; k < cubics.size(); ++k) {
            const Quad &q = qw.quads[k];
            const auto &cb = cubics[k];
            // Equal curves must meet at the same t, not just share a shape. A quadratic 0, 3, 0
            // equals the cubic 0, 2, 2, 0, and both give 1.5 at t = 0.5.
            for (double t : {0.25, 0.5, 0.75}) {
                double u = 1 - t;
                double qx = (u * u * q.p0[0] + 2 * u * t * q.q[0] + t * t * q.p2[0]) * s;
                // Negated because the reference still has y upwards while the delivered cubics
                // have it downwards.
                double qy = -(u * u * q.p0[1] + 2 * u * t * q.q[1] + t * t * q.p2[1]) * s;
                EXPECT_NEAR(qx, cubicAt(cb[0], cb[2], cb[4], cb[6], t), kUnit)
                    << "curve " << k << " t " << t;
                EXPECT_NEAR(qy, cubicAt(cb[1], cb[3], cb[5], cb[7], t), kUnit)
                    << "curve " << k << " t " << t;
            }
        }
    }
}

TEST_F(GLVTest, ACallbackAnsweringZeroStopsTheWalk) {
    Recorder all;
    ASSERT_EQ(0, outline(fontOf("Times"), 'o', all));
    ASSERT_GT(all.ops.size(), 4u);
    // The first move, a segment in the middle, the first close, the last close.
    size_t firstClose = 0;
    // The complete walk recorded above supplies the positions, so the test does not depend on how
    // many segments the font uses for this letter.
    while (all.ops[firstClose].kind != 'Z')
        ++firstClose;
    for (size_t at : {(size_t)0, (size_t)2, firstClose, all.ops.size() - 1}) {
        SCOPED_TRACE(at);
        Recorder rec;
        rec.stopAt = (int)at;
        EXPECT_NE(0, outline(fontOf("Times"), 'o', rec));
        // The call that answered 0 is recorded itself, and none may follow it. Even a stop at the
        // very last close must give a non-zero answer.
        EXPECT_EQ(at + 1, rec.ops.size());
    }
}

struct NoOutlineCase {
    const char *name;
    const char *face;
    unsigned code;
};

// The low eight bits of 0x141 are 0x41, the letter A, so a manager that merely cut the code to a
// byte would deliver an outline and fail that row.
const NoOutlineCase kNoOutline[] = {
    {"code 0", "Times", 0},
    {"code undefined in the code page", "Times", 0x81},
    {"code past 8 bits", "Times", 0x141},
    {"unknown face", "Qwzxv Nonesuch", 'H'},
    {"empty face", "", 'H'},
};

TEST_F(GLVTest, NoGlyphNoFaceAnswersNonZeroWithoutCallbacks) {
    for (const NoOutlineCase &c : kNoOutline) {
        SCOPED_TRACE(c.name);
        Recorder rec;
        EXPECT_NE(0, outline(fontOf(c.face), c.code, rec));
        EXPECT_TRUE(rec.ops.empty());
    }
}

TEST_F(GLVTest, BadArgumentsAnswerNonZero) {
    Recorder rec;
    // The matrix outline() builds for 48 points without translation, written out because these
    // calls go to the binding directly with one argument spoiled at a time.
    const int32_t m[6] = {48 << 16, 0, 0, -(48 << 16), 0, 0};
    GLVFontSpec times = fontOf("Times");
    EXPECT_NE(0, glvBinding.getOutline(nullptr, 'H', m, recMove, recLine, recCurve, recClose, &rec));
    EXPECT_NE(0, glvBinding.getOutline(&times, 'H', nullptr, recMove, recLine, recCurve, recClose,
                                       &rec));
    EXPECT_NE(0, glvBinding.getOutline(&times, 'H', m, recMove, nullptr, recCurve, recClose, &rec));
    EXPECT_TRUE(rec.ops.empty());
    // A face field filled to its end without a terminator is read no further.
    GLVFontSpec full;
    // Every byte is set, leaving no terminator in the field, so the length has to be bounded by
    // the field's size.
    memset(full.face, 'T', sizeof full.face);
    full.weight = 400;
    full.italic = 0;
    EXPECT_NE(0, glvBinding.getOutline(&full, 'H', m, recMove, recLine, recCurve, recClose, &rec));
    int asc = 0, desc = 0, adv[1];
    // The answers run opposite ways: getMetrics and getAdvances report failure with 0, getOutline
    // with a non-zero value.
    EXPECT_EQ(0, glvBinding.getMetrics(&full, 16, &asc, &desc));
    EXPECT_EQ(0, glvBinding.getAdvances(&full, 16, 'H', 'H', adv));
}

// Sets a blank glyph apart from a missing one: both make no callbacks, but only the blank one
// answers 0.
TEST_F(GLVTest, ASpaceDeliversNothingAndCountsAsDelivered) {
    Recorder rec;
    EXPECT_EQ(0, outline(fontOf("Times"), ' ', rec));
    EXPECT_TRUE(rec.ops.empty());
}

// ---- screen metrics ----

TEST_F(GLVTest, AdvancesAreTheHintedWholePixelsOfTheScreen) {
    struct Font {
        const char *face, *refFamily, *refStyle;
    } fonts[] = {{"Times", "Nimbus Roman", "Regular"}, {"DejaVu Sans", "DejaVu Sans", "Book"}};
    for (const Font &f : fonts) {
        FT_Face ref = reference().face(f.refFamily, f.refStyle);
        ASSERT_NE(nullptr, ref);
        for (int px : {16, 11, 33}) {
            SCOPED_TRACE(std::string(f.face) + " at " + std::to_string(px));
            // A width of 0 makes FreeType use the height for both. This has to precede the loads
            // below, which scale to the face's current size.
            ASSERT_EQ(0, FT_Set_Pixel_Sizes(ref, 0, px));
            int adv[256];
            GLVFontSpec font = fontOf(f.face);
            // The range includes both ends, so 0 to 255 fills all 256 entries, and starting at 0
            // lets adv be indexed by the code itself.
            ASSERT_NE(0, glvBinding.getAdvances(&font, px, 0, 255, adv));
            for (unsigned code = 32; code < 127; ++code) {
                ASSERT_EQ(0, FT_Load_Char(ref, code, FT_LOAD_DEFAULT));
                // Rounds FreeType's 26.6 advance to the nearest pixel: 551, about 8.6 pixels,
                // gives 583 >> 6 = 9.
                int hinted = (int)((ref->glyph->advance.x + 32) >> 6);
                // The unhinted advance in 16.16 pixels. Hinting may move a width from it by no
                // more than one pixel.
                double linear = ref->glyph->linearHoriAdvance / 65536.0;
                EXPECT_EQ(hinted, adv[code]) << "code " << code;
                EXPECT_LE(std::fabs(adv[code] - linear), 1.0) << "code " << code;
            }
        }
    }
}

TEST_F(GLVTest, MetricsAndAdvancesRefuseBadRequests) {
    GLVFontSpec times = fontOf("Times");
    // The value -7 marks entries as unwritten, so the later check shows that the refused calls
    // left out[0] alone.
    int out[4] = {-7, -7, -7, -7};
    EXPECT_EQ(0, glvBinding.getAdvances(&times, 0, 'a', 'b', out));
    EXPECT_EQ(0, glvBinding.getAdvances(&times, 16, 'b', 'a', out));
    EXPECT_EQ(0, glvBinding.getAdvances(&times, 16, -1, 2, out));
    // The last code is one past the 8-bit range, so the request is refused although 254 and 255
    // are valid.
    EXPECT_EQ(0, glvBinding.getAdvances(&times, 16, 254, 256, out));
    EXPECT_EQ(0, glvBinding.getAdvances(&times, 16, 'a', 'b', nullptr));
    EXPECT_EQ(-7, out[0]);
    int asc = -7, desc = -7;
    EXPECT_EQ(0, glvBinding.getMetrics(&times, 0, &asc, &desc));
    EXPECT_EQ(0, glvBinding.getMetrics(&times, 40000, &asc, &desc));
    GLVFontSpec none = fontOf("Qwzxv Nonesuch");
    EXPECT_EQ(0, glvBinding.getMetrics(&none, 16, &asc, &desc));
    EXPECT_EQ(-7, asc);
    // Unmapped codes still have a width: the missing-glyph shape's.
    EXPECT_NE(0, glvBinding.getAdvances(&times, 16, 0x81, 0x81, out));
    EXPECT_GE(out[0], 0);
}

TEST_F(GLVTest, AscentAndDescentScaleWithTheEmHeight) {
    GLVFontSpec times = fontOf("Times");
    int a16 = 0, d16 = 0, a160 = 0, d160 = 0;
    ASSERT_NE(0, glvBinding.getMetrics(&times, 16, &a16, &d16));
    ASSERT_NE(0, glvBinding.getMetrics(&times, 160, &a160, &d160));
    EXPECT_GT(a160, 0);
    EXPECT_GT(d160, 0);
    EXPECT_GE(a160 + d160, 160);  // the cell holds at least the em
    EXPECT_LE(a160 + d160, 240);
    // Whole-pixel metrics can be off by up to a pixel at 16, and multiplying by ten turns that
    // into 10 pixels at 160, hence the tolerance.
    EXPECT_NEAR(a160, a16 * 10, 10);
    EXPECT_NEAR(d160, d16 * 10, 10);
}

}  // namespace

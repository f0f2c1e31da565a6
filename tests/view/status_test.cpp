// The status bar: the producers' texts (zero point, units, two decimals),
// the magnification at every zoom step, and the painted row of fields five
// blanks apart on the grey background.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/mained.h"
#include "core/memory.h"
#include "core/misc.h"
#include "draw_fixture.h"
#include "platform/gdi.h"
#include "platform/hooks.h"
#include "platform/user.h"
#include "type/charrec.h"
#include "view/draw.h"
#include "view/status.h"

namespace {

using drawtest::fx;

const int kStatusHeight = 20;

// Fixture with a status bar below the drawing window. The producers are given the drawing window
// and reach the bar through the main window's data, so SetUp stores the bar's handle there; the
// tests then read the text or the painted pixels from the bar itself.
class StatusTest : public drawtest::DrawWindowTest {
protected:
    void SetUp() override {
        DrawWindowTest::SetUp();
        WNDCLASS sc = {};
        sc.style = CS_HREDRAW | CS_VREDRAW;
        sc.lpfnWndProc = StatusWndProc;
        // Room for window word 0, which holds the handle of the StatusData block read by the
        // helpers below.
        sc.cbWndExtra = 2;
        sc.hInstance = cwProgramInstance();
        sc.hCursor = LoadCursor(0, IDC_ARROW);
        // White, unlike the grey of a painted row, so a test can tell the bare class background
        // from a bar that was drawn.
        sc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
        sc.lpszClassName = "CWstatusClass";
        ASSERT_TRUE(RegisterClass(&sc));
        // Comes before the bar, which is created as a child of the main window and sits right
        // under its 400 rows.
        makeWindows(600, 400);
        status_ = CreateWindow("CWstatusClass", "", WS_CHILD | WS_VISIBLE, 0, 400, 600,
                               kStatusHeight, main_, (HMENU)(uintptr_t)4, cwProgramInstance(),
                               nullptr);
        ASSERT_NE(nullptr, status_);
        {
            MainEDLock ed(main_);
            ed->hwndStatus = status_;
            ed->rulerUnits = UNITS_INCHES;
        }
        cwHookPump();
    }
    void TearDown() override {
        // Ends a simulated allocation failure that a test left on by stopping early, so that it
        // does not reach the clean-up or the next test.
        cwHookFailAllocation(0);
        // Destroying the main window takes its child, the status bar, with it, so no window of the
        // class is left when the class is unregistered.
        if (main_ && IsWindow(main_))
            DestroyWindow(main_);
        main_ = 0;
        cwHookPump();
        UnregisterClass("CWstatusClass", cwProgramInstance());
        DrawWindowTest::TearDown();
    }

    // Takes a plain int, so a test can also store a value that is no valid unit.
    void setUnits(int units) {
        MainEDLock ed(main_);
        ed->rulerUnits = (int16_t)units;
    }
    // The page corner, where the rulers' zero point lies.
    FPOINT corner(double dx, double dy) {
        // Offsets are in points from the top left corner of the page, so corner(72, 0) is one inch
        // to the right of the zero point.
        MainEDLock ed(main_);
        return FPOINT{ed->pageRect[0] + fx(dx), ed->pageRect[1] + fx(dy)};
    }
    // Zero stands for a bar without data as well as one without text.
    HGLOBAL textHandle() {
        BlockLock<StatusData> d((HGLOBAL)GetWindowWord(status_, 0));
        return d ? d->hText : 0;
    }
    std::string text() {
        BlockLock<char> t(textHandle());
        // The marker keeps a missing text apart from an empty one in a failure message.
        return t ? std::string(t.get()) : std::string("(none)");
    }
    HFONT statusFont() {
        BlockLock<StatusData> d((HGLOBAL)GetWindowWord(status_, 0));
        return d ? d->hFont : 0;
    }
    // Copies the string with its terminating zero into a new global block. The tests pass the
    // handle to writeStatus and do not free it themselves.
    static HGLOBAL block(const char *s) {
        HGLOBAL h = floatalloc((DWORD)strlen(s) + 1);
        BlockLock<char> t(h);
        strcpy(t.get(), s);
        return h;
    }

    HWND status_ = 0;
};

// ---- the producers' texts ----

struct ProducerCase {
    const char *name;
    int units;
    // Receives a function for page points instead of finished points: the table is built before
    // any window exists, and the page corner can only be read once SetUp has run.
    std::function<void(HWND draw, std::function<FPOINT(double, double)> at)> produce;
    const char *expected;
};

class StatusTexts : public StatusTest, public ::testing::WithParamInterface<ProducerCase> {};

TEST_P(StatusTexts, ReadExactly) {
    const ProducerCase &c = GetParam();
    // The unit has to be in place before the producer runs, because the text is composed during
    // that call.
    setUnits(c.units);
    c.produce(draw_, [this](double x, double y) { return corner(x, y); });
    EXPECT_EQ(std::string(c.expected), text());
}

// Clears the whole record first, so the fields not set here are zero. The kerning is given in
// points.
cwChar character(const char *face, int size, int weight, int italic, double kern) {
    cwChar ch;
    std::memset(&ch, 0, sizeof ch);
    strcpy(ch.faceName, face);
    ch.size = (int16_t)size;
    ch.weight = (int16_t)weight;
    ch.italic = (BYTE)italic;
    ch.kern = fx(kern);
    return ch;
}

// statusRotation takes its angle in radians.
const double kDegree = M_PI / 180.0;

INSTANTIATE_TEST_SUITE_P(
    Producers, StatusTexts,
    ::testing::Values(
        ProducerCase{"LineFromTheZeroPointOneInchRight", UNITS_INCHES,
                     [](HWND d, auto at) { statusStartEnd(d, at(0, 0), at(72, 0)); },
                     "Magnification: 100%\nStart: 0.00, 0.00\nEnd: 1.00, 0.00"},
        ProducerCase{"HalfAnInchLeftIsNegative", UNITS_INCHES,
                     [](HWND d, auto at) { statusStartEnd(d, at(-36, 9), at(0, -72)); },
                     "Magnification: 100%\nStart: -0.50, 0.13\nEnd: 0.00, -1.00"},
        ProducerCase{"OvalCornersInPoints", UNITS_POINTS,
                     [](HWND d, auto at) { statusTwoPoints(d, at(10.5, 20), at(300, 400.25)); },
                     "Magnification: 100%\nPoint 1: 10.50, 20.00\nPoint 2: 300.00, 400.25"},
        ProducerCase{"PicasOfTwelvePoints", UNITS_PICAS,
                     [](HWND d, auto at) { statusStartEnd(d, at(36, 6), at(120, 0)); },
                     "Magnification: 100%\nStart: 3.00, 0.50\nEnd: 10.00, 0.00"},
        ProducerCase{"CentimetresOfAnInch", UNITS_CENTIMETERS,
                     [](HWND d, auto at) { statusTwoPoints(d, at(72, 0), at(0, 28.3464)); },
                     "Magnification: 100%\nPoint 1: 2.54, 0.00\nPoint 2: 0.00, 1.00"},
        // A move needs no zero point: only the difference counts.
        ProducerCase{"MoveDistanceInInches", UNITS_INCHES,
                     [](HWND d, auto) {
                         // End minus start: 64 - 100 = -36 points is -0.50 inch, 172 - 100 = 72
                         // points is 1.00 inch.
                         statusDxDy(d, FPOINT{fx(100), fx(100)}, FPOINT{fx(64), fx(172)});
                     },
                     "Magnification: 100%\ndx: -0.50\ndy: 1.00"},
        ProducerCase{"CharacterPlain", UNITS_INCHES,
                     [](HWND d, auto) {
                         // Weight 400 without italic adds no style word after the face name.
                         cwChar ch = character("Times", 48, 400, 0, 0);
                         statusChar(d, &ch);
                     },
                     "Magnification: 100%\nFont: Times\nSize: 48 point\nKerning: 0.000 em"},
        ProducerCase{"CharacterBoldItalicKerned", UNITS_INCHES,
                     [](HWND d, auto) {
                         // Weight 700 adds Bold. Kerning is shown as a fraction of the size: 6 /
                         // 24 = 0.250 em.
                         cwChar ch = character("Helvetica", 24, 700, 1, 6);
                         statusChar(d, &ch);
                     },
                     "Magnification: 100%\nFont: Helvetica Bold Italic\nSize: 24 point\n"
                     "Kerning: 0.250 em"},
        ProducerCase{"CharacterTightened", UNITS_INCHES,
                     [](HWND d, auto) {
                         // Italic without Bold, and a negative kerning: -1.5 / 10 = -0.150 em.
                         cwChar ch = character("Times", 10, 400, 1, -1.5);
                         statusChar(d, &ch);
                     },
                     "Magnification: 100%\nFont: Times Italic\nSize: 10 point\n"
                     "Kerning: -0.150 em"},
        ProducerCase{"RotationCentreOnly", UNITS_INCHES,
                     [](HWND d, auto at) { statusRotation(d, at(144, 36), 0.5, 0); },
                     "Magnification: 100%\nCenter: 2.00, 0.50"},
        // Page y grows downward: a negative turn is counter-clockwise on screen.
        ProducerCase{"CounterClockwise190ShowsMinus170", UNITS_INCHES,
                     [](HWND d, auto at) { statusRotation(d, at(0, 0), -190 * kDegree, 1); },
                     "Magnification: 100%\nCenter: 0.00, 0.00\nAngle: -170.00"},
        ProducerCase{"Clockwise190Shows170", UNITS_INCHES,
                     [](HWND d, auto at) { statusRotation(d, at(0, 0), 190 * kDegree, 1); },
                     "Magnification: 100%\nCenter: 0.00, 0.00\nAngle: 170.00"},
        ProducerCase{"CounterClockwise45", UNITS_INCHES,
                     [](HWND d, auto at) { statusRotation(d, at(0, 0), -45 * kDegree, 1); },
                     "Magnification: 100%\nCenter: 0.00, 0.00\nAngle: 45.00"},
        ProducerCase{"SnapshotPromptAlone", UNITS_INCHES,
                     [](HWND d, auto) { statusWaitSnapshot(d); },
                     "Click inside window to take snapshot."},
        ProducerCase{"MagnificationAlone", UNITS_POINTS,
                     [](HWND d, auto) { statusMagnify(d); }, "Magnification: 100%"}),
    [](const ::testing::TestParamInfo<ProducerCase> &info) { return std::string(info.param.name); });

TEST_F(StatusTest, MagnificationAtEveryZoomStep) {
    const struct {
        // Each step doubles the size, 100 * 2^scale. At -3 that is 12.5 percent, and the text
        // drops the fraction.
        int scale;
        const char *text;
    } steps[] = {{-3, "Magnification: 12%"}, {-2, "Magnification: 25%"},
                 {-1, "Magnification: 50%"}, {0, "Magnification: 100%"},
                 {1, "Magnification: 200%"}, {2, "Magnification: 400%"},
                 {3, "Magnification: 800%"}};
    for (const auto &s : steps) {
        setScale(s.scale);
        statusMagnify(draw_);
        EXPECT_EQ(std::string(s.text), text()) << "scale " << s.scale;
        // Every producer leads with the same field.
        statusStartEnd(draw_, corner(0, 0), corner(0, 0));
        // rfind with position 0 can match only at the very start, so this is a test for the
        // prefix.
        EXPECT_EQ(0u, text().rfind(s.text, 0)) << "scale " << s.scale;
    }
}

TEST_F(StatusTest, AfterAMeasurementOnlyTheMagnificationRemains) {
    statusDxDy(draw_, corner(0, 0), corner(10, 10));
    statusMagnify(draw_);
    EXPECT_EQ("Magnification: 100%", text());
}

TEST_F(StatusTest, FailedAllocationClearsTheText) {
    // Puts a text in the bar first; without one, an empty handle at the end would prove nothing.
    statusMagnify(draw_);
    ASSERT_NE(0u, textHandle());
    // Drops earlier boxes, so the count below belongs to this failure alone.
    cwHookClearMessageBoxes();
    cwHookFailAllocation(1);
    statusStartEnd(draw_, corner(0, 0), corner(1, 1));
    // Turned off before the checks, so that nothing they do can fail as well.
    cwHookFailAllocation(0);
    // The old text must not stay after the failure, as it would describe an earlier state.
    EXPECT_EQ(0u, textHandle());
    EXPECT_EQ(1u, cwHookMessageBoxes().size()) << "out of memory, said once";
}

TEST_F(StatusTest, ADamagedUnitShowsInches) {
    // 0 is not a valid unit. The text must still come out, with 72 points read as 1.00 and 36 as
    // 0.50.
    setUnits(0);
    statusStartEnd(draw_, corner(72, 0), corner(0, 36));
    EXPECT_EQ("Magnification: 100%\nStart: 1.00, 0.00\nEnd: 0.00, 0.50", text());
}

// ---- painting ----

class StatusPainting : public StatusTest {
protected:
    // Lets pending painting finish, then takes the picture and sets w_ and h_. The two readers
    // below index with these sizes, so they need a picture taken first.
    std::vector<uint32_t> pixels() {
        cwHookPump();
        return cwHookWindowPixels(status_, &w_, &h_);
    }
    uint32_t at(const std::vector<uint32_t> &px, int x, int y) const {
        // Masks off the top byte, which is not part of the colour.
        return px[(size_t)y * w_ + x] & 0xFFFFFF;
    }
    bool columnHasInk(const std::vector<uint32_t> &px, int x) const {
        for (int y = 0; y < h_; ++y)
            if ((at(px, x, y) & 0xFF) < 0x60)
                return true;
        return false;
    }
    // Measures in the bar's own font, so the expected columns follow whatever font was made. The
    // old font is selected back before the context is released.
    int extent(const char *s) {
        HDC dc = GetDC(status_);
        HGDIOBJ old = SelectObject(dc, statusFont());
        int w = LOWORD(GetTextExtent(dc, s, (int)strlen(s)));
        SelectObject(dc, old);
        ReleaseDC(status_, dc);
        return w;
    }
    int w_ = 0, h_ = 0;
};

TEST_F(StatusPainting, FieldsAreFiveBlanksApartOnGrey) {
    ASSERT_NE(nullptr, statusFont()) << "made at the first size";
    // The line break separates two fields, which are painted side by side in one row.
    writeStatus(draw_, block("MM\nWW"));
    std::vector<uint32_t> px = pixels();
    ASSERT_EQ(600, w_);
    // The first field starts 4 pixels from the left edge; the other columns are added up from
    // measured widths.
    const int first = 4, firstEnd = first + extent("MM");
    const int second = firstEnd + extent("     ");
    const int secondEnd = second + extent("WW");
    // The gap has to be wide enough for the loop and the grey sample between the fields to have
    // columns to look at.
    ASSERT_GT(extent("     "), 5);
    bool inkInFirst = false, inkInSecond = false;
    for (int x = first; x < firstEnd; ++x)
        inkInFirst |= columnHasInk(px, x);
    for (int x = second; x < secondEnd; ++x)
        inkInSecond |= columnHasInk(px, x);
    EXPECT_TRUE(inkInFirst);
    EXPECT_TRUE(inkInSecond);
    // The blanks between are background only.
    for (int x = firstEnd + 1; x < second - 1; ++x)
        EXPECT_FALSE(columnHasInk(px, x)) << "x " << x;
    // Grey under the text and to the right edge of the row.
    EXPECT_EQ(0xC4C4C4u, at(px, firstEnd + 2, 1));
    // The last pixel of the row, so the grey has to reach both the right and the bottom edge.
    EXPECT_EQ(0xC4C4C4u, at(px, 599, kStatusHeight - 1));
    EXPECT_EQ(0xC4C4C4u, at(px, secondEnd + 10, kStatusHeight / 2));
    for (int x = secondEnd + 1; x < 600; ++x)
        ASSERT_FALSE(columnHasInk(px, x)) << "x " << x;
}

TEST_F(StatusPainting, ANewTextReplacesTheOldOneAtOnce) {
    writeStatus(draw_, block("MMMMMMMMMMMMMMMMMMMM"));
    std::vector<uint32_t> px = pixels();
    int longEnd = 4 + extent("MMMMMMMMMMMMMMMMMMMM");
    // Confirms that the long text really had ink near its end; otherwise finding none there later
    // would say nothing about erasing.
    ASSERT_TRUE(columnHasInk(px, longEnd - 3));
    writeStatus(draw_, block("M"));
    // Painted before writeStatus returns, without a pump.
    px = cwHookWindowPixels(status_, &w_, &h_);
    // The shorter text does not cover this column, so the old letters are gone only if the
    // background was painted again.
    EXPECT_FALSE(columnHasInk(px, longEnd - 3));
    EXPECT_TRUE(columnHasInk(px, 5));
    EXPECT_EQ("M", text());
}

TEST_F(StatusPainting, NoTextDrawsNothing) {
    writeStatus(draw_, block("MM"));
    // Called only to get the first text painted, so there is something to remove.
    pixels();
    writeStatus(draw_, 0);
    // TRUE asks for the background to be erased, which fills the bar with the white class brush
    // before it paints.
    InvalidateRect(status_, nullptr, TRUE);
    std::vector<uint32_t> px = pixels();
    // White instead of 0xC4C4C4 shows that without a text not even the grey row is drawn.
    EXPECT_EQ(0xFFFFFFu, at(px, 8, kStatusHeight / 2)) << "the class background only";
    EXPECT_EQ(0xFFFFFFu, at(px, 300, kStatusHeight / 2));
}

TEST_F(StatusPainting, SystemCloseHidesTheBar) {
    // 0xF060 is SC_CLOSE, sent straight to the bar as its system menu would do.
    SendMessage(status_, WM_SYSCOMMAND, 0xF060, 0);
    EXPECT_FALSE(IsWindowVisible(status_));
}

}  // namespace

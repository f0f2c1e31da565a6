/*
 * Turns numbers into text and back, does plane geometry on 16.16 Fixed values, and provides the
 * program's message boxes and nested wait cursor. The geometry stays in Fixed where results should
 * be exact, and goes through doubles where an angle or an out-of-range difference needs them.
 * Formatting and typed-number checks share one separator character, so it must be set before user
 * numbers are shown or read. popMessage is also how checkValidNumber reports a bad entry. The wait
 * cursor keeps its state in the MainED record, locked for each call, and every successful
 * pleaseWait needs one goAhead to undo it.
 */
#include "core/misc.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/mained.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

// Read by doubleToString, fixedToString and both typed-number functions; decimalDoubleToString
// bypasses it so that its output does not depend on the user's setting.
char decimalDivider = '.';

// Message groups shown by the number checks.
enum { MSG_INVALID_VALUE = 496, MSG_THREE_DIGITS = 608 };

// String ids of the unit names and short names (unit 1 first).
enum { STR_UNIT_NAME = 112, STR_UNIT_SHORT = 120 };

// Indexed directly by unit number; slot 0 only fills the place of the unused unit 0.
const Fixed kPointsPerUnit[5] = {
    0,
    72 * FIXED_ONE,  // inches
    1 * FIXED_ONE,   // points
    12 * FIXED_ONE,  // picas
    0x001C58B1,      // centimetres: 72 / 2.54
};

// Fixed sums and differences wrap instead of overflowing: coordinates are
// far from the limits, and a wrapped value is at least defined.
inline Fixed fadd(Fixed a, Fixed b) {
    return (Fixed)((uint32_t)a + (uint32_t)b);
}
inline Fixed fsub(Fixed a, Fixed b) {
    return (Fixed)((uint32_t)a - (uint32_t)b);
}

// |v| as Fixed; -0x80000000 has no positive counterpart and becomes the largest value.
inline Fixed fabsSat(Fixed v) {
    if (v == INT32_MIN)
        return INT32_MAX;
    return v < 0 ? -v : v;
}

// Falls back to the program's own instance when the window is null, already destroyed or reports
// no instance, so strings can still be loaded without a window.
HINSTANCE instanceOf(HWND window) {
    HINSTANCE inst = (window && IsWindow(window)) ? GetWindowInstance(window) : 0;
    return inst ? inst : cwProgramInstance();
}

// Works on the magnitude and puts the sign back as text, so rounding is symmetrical around zero.
// NaN prints as zero, and infinities end at the largest value like other oversized numbers.
void formatThousandths(double x, char separator, char *out, size_t size) {
    if (!out || size == 0)
        return;
    if (std::isnan(x))
        x = 0;
    bool negative = x < 0;
    double m = negative ? -x : x;
    const double kLargest = 2147483647.0;
    if (m > kLargest)
        m = kLargest;
    double whole = std::floor(m);
    long long integer = (long long)whole;
    int thousandths = (int)((m - whole) * 1000.0 + 0.5);
    // Rounding can reach a full unit: 1.9996 gives 999.6 + 0.5, cut to 1000, which must become
    // "2.000" and not "1.1000".
    if (thousandths >= 1000) {
        thousandths = 0;
        ++integer;
    }
    snprintf(out, size, "%s%lld%c%.3d", negative ? "-" : "", integer, separator, thousandths);
}

}  // namespace

void setDecimalDivider(char c) {
    decimalDivider = c ? c : '.';
}

char getDecimalDivider(void) {
    return decimalDivider;
}

double fixedToDouble(Fixed v) {
    return (double)v / 65536.0;
}

// The sign is applied last, which is what makes the cut go toward zero: -1.5 becomes 1.5, then
// 0x00018000, then its negation 0xFFFE8000.
Fixed doubleToFixed(double x) {
    if (!std::isfinite(x))
        return 0;
    bool negative = x < 0;
    double m = negative ? -x : x;
    double whole = std::floor(m);
    // Reducing modulo 65536 first keeps the conversion to an unsigned integer in range; converting
    // an oversized double directly would be undefined.
    uint32_t high = (uint32_t)std::fmod(whole, 65536.0);
    uint32_t low = (uint32_t)((m - whole) * 65536.0) & 0xFFFFu;
    uint32_t r = (high << 16) | low;
    if (negative)
        r = 0u - r;
    return (Fixed)r;
}

int roundFixed(Fixed v) {
    // The shift rounds down, so negatives get a bias one smaller to send halves away from zero:
    // -2.5 is -163840, plus 0x7FFF is -131073, which shifts to -3. With 0x8000 it would give -2.
    // The 64-bit sum keeps values near the Fixed limits from overflowing.
    int64_t w = (int64_t)v + (v >= 0 ? 0x8000 : 0x7FFF);
    return (int)(w >> 16);
}

void doubleToString(double x, char *out, size_t size) {
    formatThousandths(x, decimalDivider, out, size);
}

void decimalDoubleToString(double x, char *out, size_t size) {
    formatThousandths(x, '.', out, size);
}

// Any digits value other than 2 gives three decimals.
void fixedToString(Fixed v, char *out, int digits, size_t size) {
    if (!out || size == 0)
        return;
    bool hundredths = digits == 2;
    // The unsigned negation also handles the most negative Fixed, whose magnitude 32768 does not
    // fit a signed Fixed.
    uint32_t m = v < 0 ? 0u - (uint32_t)v : (uint32_t)v;
    uint32_t integer = m >> 16;
    Fixed fraction = (Fixed)(m & 0xFFFFu);
    // f * 2^15 divided by 32.768 (or 327.68) is f * 1000 / 65536 (or
    // f * 100 / 65536) as a Fixed: the decimals, still with 16 fraction bits.
    Fixed decimals = fixdiv(fraction << 15, hundredths ? 0x0147AE14 : 0x0020C49B);
    // For v = 0x00018000 the fraction 0x8000 shifted by 15 is 16384.0 as Fixed, and divided by
    // 32.768 it gives 500. A fraction of 0xFFFF rounds to 1000, so the test below carries it into
    // the integer part.
    int shown = roundFixed(decimals);
    if (shown > (hundredths ? 99 : 999)) {
        shown = 0;
        ++integer;
    }
    snprintf(out, size, hundredths ? "%s%u%c%.2d" : "%s%u%c%.3d", v < 0 ? "-" : "",
             (unsigned)integer, decimalDivider, shown);
}

void convertFixedToPoints(const FPOINT *src, POINT *dst, int count) {
    if (!src || !dst)
        return;
    for (int i = 0; i < count; ++i) {
        dst[i].x = roundFixed(src[i].x);
        dst[i].y = roundFixed(src[i].y);
    }
}

void convertPointsToFixed(const POINT *src, FPOINT *dst, int count) {
    if (!src || !dst)
        return;
    for (int i = 0; i < count; ++i) {
        // Shifting as unsigned keeps negative coordinates defined. Only the low 16 bits survive,
        // so 40000 would come back as -25536.
        dst[i].x = (Fixed)((uint32_t)src[i].x << 16);
        dst[i].y = (Fixed)((uint32_t)src[i].y << 16);
    }
}

Fixed unitPointsPerUnit(int units) {
    return (units >= 1 && units <= 4) ? kPointsPerUnit[units] : 0;
}

// Unit numbers start at 1 and string ids run consecutively, so unit 3 from first id 112 loads
// string 114. The text is emptied before the unit is checked, so an unknown unit still leaves a
// terminated string.
static int loadUnitString(HWND window, int units, UINT firstId, char *out, int size) {
    if (!out || size <= 0)
        return 0;
    out[0] = 0;
    if (units < 1 || units > 4)
        return 0;
    return LoadString(instanceOf(window), firstId + (UINT)(units - 1), out, size);
}

int getUnitName(HWND window, int units, char *out, int size) {
    return loadUnitString(window, units, STR_UNIT_NAME, out, size);
}

int getUnitShortName(HWND window, int units, char *out, int size) {
    return loadUnitString(window, units, STR_UNIT_SHORT, out, size);
}

// An inch is 72 points, so a distance of 144 points becomes 2.0 in inches.
void convertRulerUnits(Fixed *values, int units, int count) {
    if (!values)
        return;
    Fixed perUnit = unitPointsPerUnit(units);
    for (int i = 0; i < count; ++i)
        values[i] = fixdiv(values[i], perUnit);
}

// 0x40000000 stands for 1.0. Entry 48, for the ratio 48/64 = 0.75, is 0x50000000, or 1.25.
const Fract secants[66] = {
    0x40000000, 0x4001FFF8, 0x4007FF80, 0x4011FD79, 0x401FF804, 0x4031EC87,
    0x4047D7AD, 0x4061B56A, 0x407F80FE, 0x40A134F9, 0x40C6CB42, 0x40F03D1B,
    0x411D8325, 0x414E956C, 0x41836B64, 0x41BBFBFC, 0x41F83D9B, 0x4238262D,
    0x427BAB2B, 0x42C2C19F, 0x430D5E30, 0x435B7529, 0x43ACFA7F, 0x4401E1DB,
    0x445A1EA3, 0x44B5A3FE, 0x451464DF, 0x4576540C, 0x45DB6424, 0x464387A8,
    0x46AEB0FE, 0x471CD27D, 0x478DDE6E, 0x4801C717, 0x48787EBB, 0x48F1F7A3,
    0x496E2425, 0x49ECF6A2, 0x4A6E6191, 0x4AF25781, 0x4B78CB1A, 0x4C01AF24,
    0x4C8CF689, 0x4D1A9459, 0x4DAA7BCA, 0x4E3CA03C, 0x4ED0F53C, 0x4F676E85,
    0x50000000, 0x509A9DC9, 0x51373C2E, 0x51D5CFAF, 0x52764D01, 0x5318A90F,
    0x53BCD8F8, 0x5462D210, 0x550A89E3, 0x55B3F633, 0x565F0CF6, 0x570BC45B,
    0x57BA12C3, 0x5869EEC9, 0x591B4F3A, 0x59CE2B18, 0x5A82799A, 0x5A82799A,
};

// Factors out the larger component: the length is a * sqrt(1 + (b/a)^2), with the root
// interpolated between two table entries. For (3, 4), a is 4, b/a is 0.75, the index is exactly
// 48, and 4 * 1.25 gives 5.
Fixed getLength(Fixed dx, Fixed dy) {
    Fixed ax = fabsSat(dx), ay = fabsSat(dy);
    Fixed a = ax > ay ? ax : ay;
    Fixed b = ax > ay ? ay : ax;
    // Also keeps the division below from having a zero divisor.
    if (a == 0)
        return 0;
    // b / a lies in 0..1, so the table index lies in 0..64.
    Fixed s = fixdiv(b, a) << 6;
    int i = s >> 16;
    // Moves the 16 fraction bits of the index up to the 30 fraction bits of a Fract, giving the
    // weight between entry i and the next.
    Fract t = (s & 0xFFFF) << 14;
    Fract secant = secants[i] + fracmul(secants[i + 1] - secants[i], t);
    return fracmul(a, secant);
}

// The points come in by value, so out may be the address of one of the caller's own input points.
void getPointOnSlope(FPOINT p1, FPOINT p2, FPOINT base, Fixed distance, double angle,
                     FPOINT *out) {
    if (!out)
        return;
    const double kHalfPi = CW_HALF_PI;
    const double kExactHalfPi = M_PI / 2;
    // Compared for equality on purpose: only the two spellings of a quarter turn take the Fixed
    // path, and an angle merely close to one is worked in doubles.
    bool quarterLeft = angle == kHalfPi || angle == kExactHalfPi;
    bool quarterRight = angle == -kHalfPi || angle == -kExactHalfPi;
    if (angle == 0.0 || quarterLeft || quarterRight) {
        Fixed vx, vy;
        // A quarter turn of (dx, dy) is (-dy, dx) one way and (dy, -dx) the other, so swapping and
        // negating differences replaces sine and cosine.
        if (quarterLeft) {
            vx = fsub(p2.y, p1.y);
            vy = fsub(p1.x, p2.x);
        } else if (quarterRight) {
            vx = fsub(p1.y, p2.y);
            vy = fsub(p2.x, p1.x);
        } else {
            vx = fsub(p1.x, p2.x);
            vy = fsub(p1.y, p2.y);
        }
        Fixed length = getLength(vx, vy);
        if (length == 0) {
            *out = base;
            return;
        }
        // Scales the direction to the wanted distance. With direction (3, 4) and distance 10, the
        // length is 5, k is 2 and the offset is (6, 8).
        Fixed k = fixdiv(distance, length);
        out->x = fadd(base.x, fixmul(vx, k));
        out->y = fadd(base.y, fixmul(vy, k));
        return;
    }
    double dx = fixedToDouble(p1.x) - fixedToDouble(p2.x);
    double dy = fixedToDouble(p1.y) - fixedToDouble(p2.y);
    if (std::fabs(dx) < 1e-8 && std::fabs(dy) < 1e-8) {
        *out = base;
        return;
    }
    double theta = std::atan2(dy, dx) + angle;
    double d = fixedToDouble(distance);
    // sin(pi/2 - theta) is the cosine of theta, so this pair is the x and y of a vector of length
    // d.
    out->x = fadd(base.x, doubleToFixed(d * std::sin(kHalfPi - theta)));
    out->y = fadd(base.y, doubleToFixed(d * std::sin(theta)));
}

int getIntersection(const Fixed *segment1, const Fixed *segment2, FPOINT *out) {
    if (!segment1 || !segment2)
        return 0;
    double x1 = fixedToDouble(segment1[0]), y1 = fixedToDouble(segment1[1]);
    double x2 = fixedToDouble(segment1[2]), y2 = fixedToDouble(segment1[3]);
    double x3 = fixedToDouble(segment2[0]), y3 = fixedToDouble(segment2[1]);
    double x4 = fixedToDouble(segment2[2]), y4 = fixedToDouble(segment2[3]);
    // The cross product of the two directions; it is near zero for parallel segments and for a
    // segment of no length. Overlapping segments on one line therefore also answer 0.
    double u = (y2 - y1) * (x4 - x3) - (y4 - y3) * (x2 - x1);
    if (std::fabs(u) < 1e-8)
        return 0;
    // s and t are the crossing's positions along the first and second segment, 0 at the start and
    // 1 at the end. For (0,0)-(4,4) and (0,4)-(4,0), u is 32 and both are 0.5, giving (2, 2).
    double s = ((y3 - y1) * (x4 - x3) - (x3 - x1) * (y4 - y3)) / u;
    double t = ((y3 - y1) * (x2 - x1) - (x3 - x1) * (y2 - y1)) / u;
    if (s < 0.0 || s > 1.0 || t < 0.0 || t > 1.0)
        return 0;
    if (out) {
        out->x = doubleToFixed(x1 + (x2 - x1) * s);
        out->y = doubleToFixed(y1 + (y2 - y1) * s);
    }
    return 1;
}

namespace {

// One bit per side, so codes combine: a zero OR of both ends means the segment is inside, and a
// non-zero AND means both ends lie beyond the same edge.
enum { CLIP_LEFT = 1, CLIP_RIGHT = 2, CLIP_BOTTOM = 4, CLIP_TOP = 8 };

struct ClipEdges {
    Fixed left, top, right, bottom;
};

// The comparisons are strict, so a point lying on an edge counts as inside; a point just moved
// onto an edge therefore loses that edge's bit.
int clipCode(Fixed x, Fixed y, const ClipEdges &e) {
    int code = 0;
    if (y < e.top)
        code |= CLIP_TOP;
    if (y > e.bottom)
        code |= CLIP_BOTTOM;
    if (x < e.left)
        code |= CLIP_LEFT;
    if (x > e.right)
        code |= CLIP_RIGHT;
    return code;
}

// Clamping comes before the shift because a larger pixel value would lose its high bits and change
// sign.
Fixed pixelToFixed(int v) {
    if (v < -32768)
        v = -32768;
    if (v > 32767)
        v = 32767;
    return (Fixed)((uint32_t)v << 16);
}

// from + (edge - from0) / (to0 - from0) * (to - from): where the segment
// crosses an edge. Differences of 16-bit pixels can pass the Fixed range
// (a line across a canvas zoomed past 32767 pixels); those are worked in
// doubles so that the crossing stays right.
Fixed crossing(Fixed edge, Fixed a0, Fixed a1, Fixed b0, Fixed b1) {
    // The a values run along the axis the edge cuts, the b values along the other. With edge 10, a
    // from 0 to 20 and b from 0 to 40, the crossing is at 20.
    int64_t num = (int64_t)edge - a0, den = (int64_t)a1 - a0, span = (int64_t)b1 - b0;
    auto fits = [](int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
    if (fits(num) && fits(den) && fits(span)) {
        int64_t r = (int64_t)b0 + fixmul(fixdiv((Fixed)num, (Fixed)den), (Fixed)span);
        if (fits(r))
            return (Fixed)r;
    }
    double r = (double)b0 + (den ? (double)num / (double)den * (double)span : 0.0);
    if (r > INT32_MAX)
        return INT32_MAX;
    if (r < INT32_MIN)
        return INT32_MIN;
    return (Fixed)std::llround(r);
}

}  // namespace

void clipLineToRect(int x1, int y1, int x2, int y2, RECT rect, POINT *out1, POINT *out2) {
    ClipEdges e = {pixelToFixed(rect.left), pixelToFixed(rect.top), pixelToFixed(rect.right),
                   pixelToFixed(rect.bottom)};
    Fixed ax = pixelToFixed(x1), ay = pixelToFixed(y1);
    Fixed bx = pixelToFixed(x2), by = pixelToFixed(y2);
    int codeA = clipCode(ax, ay, e), codeB = clipCode(bx, by, e);
    // Each step puts one end point on an edge, so a handful of steps end
    // the loop; the bound only guards against a rectangle given upside down.
    for (int step = 0; step < 16 && (codeA | codeB) && !(codeA & codeB); ++step) {
        // The first end is moved until it is inside, then the second. The loop condition ensures
        // the other end lacks the bit being handled, so the two ends differ on that axis and the
        // crossing has a non-zero divisor.
        bool first = codeA != 0;
        int code = first ? codeA : codeB;
        Fixed x, y;
        if (code & CLIP_TOP) {
            y = e.top;
            x = crossing(y, ay, by, ax, bx);
        } else if (code & CLIP_BOTTOM) {
            y = e.bottom;
            x = crossing(y, ay, by, ax, bx);
        } else if (code & CLIP_RIGHT) {
            x = e.right;
            y = crossing(x, ax, bx, ay, by);
        } else {
            x = e.left;
            y = crossing(x, ax, bx, ay, by);
        }
        if (first) {
            ax = x;
            ay = y;
            codeA = clipCode(ax, ay, e);
        } else {
            bx = x;
            by = y;
            codeB = clipCode(bx, by, e);
        }
    }
    if (out1) {
        out1->x = roundFixed(ax);
        out1->y = roundFixed(ay);
    }
    if (out2) {
        out2->x = roundFixed(bx);
        out2->y = roundFixed(by);
    }
}

void rotatePoint(FPOINT *point, Fixed sine, Fixed cosine) {
    if (!point)
        return;
    // Both old coordinates are kept because the new y needs the x from before the turn.
    Fixed x = point->x, y = point->y;
    point->x = fsub(fixmul(x, cosine), fixmul(y, sine));
    point->y = fadd(fixmul(x, sine), fixmul(y, cosine));
}

// Rewriting happens during the scan, so separators before an invalid character stay changed even
// when the answer is 0. With "," as separator a typed "." is invalid, and so a text that has
// already passed with decimals would fail a second check.
int checkValidNumber(HWND window, char *text, int allowDecimal, int allowMinus) {
    if (!text)
        return 1;
    long separatorAt = -1;
    long i = 0;
    for (; text[i]; ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9')
            continue;
        if (c == '-' && i == 0 && allowMinus)
            continue;
        if (allowDecimal && c == decimalDivider) {
            text[i] = '.';
            separatorAt = i;
            continue;
        }
        popMessage(window, MSG_INVALID_VALUE, nullptr, 0, MB_ICONEXCLAMATION);
        return 0;
    }
    // i is now the text length: "1.2345" gives 6 - 1 - 1 = 4 decimals, which brings up the notice.
    if (separatorAt >= 0 && i - separatorAt - 1 > 3)
        popMessage(window, MSG_THREE_DIGITS, nullptr, 0, MB_ICONINFORMATION);
    return 1;
}

// Unlike checkValidNumber, it validates nothing and shows no box.
void fixFloatingNumber(HWND window, char *text) {
    if (!text)
        return;
    for (char *p = text; *p; ++p)
        if (*p == decimalDivider)
            *p = '.';
}

namespace {

// The caption and each text piece are read with room for 78 characters.
enum { POP_LINE = 78, POP_MAX_LINES = 9 };

// text holds nine full pieces, the most a count of 10 allows after the caption, and shown holds
// that plus the longest argument. Raising the allowed count needs POP_MAX_LINES raised too, or the
// text is cut.
struct PopWork {
    char caption[POP_LINE + 1];
    char line[POP_LINE + 1];
    char text[POP_LINE * POP_MAX_LINES + 1];
    char argument[POP_ARGUMENT_MAX + 1];
    char shown[POP_LINE * POP_MAX_LINES + POP_ARGUMENT_MAX + 1];
};

// Copies src after out[at] within room bytes (terminator included); answers the new end.
size_t appendBounded(char *out, size_t at, size_t room, const char *src, size_t n) {
    // Leaves early when not even one character fits, which also keeps the unsigned subtraction
    // below from wrapping.
    if (at + 1 >= room)
        return at;
    size_t take = room - 1 - at;
    if (n < take)
        take = n;
    memcpy(out + at, src, take);
    out[at + take] = 0;
    return at + take;
}

}  // namespace

// A count string that cannot be loaded also answers POP_MALFORMED. With a count of "3", id + 1 is
// the caption and id + 2 and id + 3 are joined as the text.
int popMessage(HWND window, int id, const char *argument, int upcaseArgument, UINT style) {
    HINSTANCE inst = instanceOf(window);
    char countText[16];
    if (!LoadString(inst, (UINT)id, countText, (int)sizeof countText))
        return POP_MALFORMED;
    int count = 0;
    // Stopping once the count passes 10 keeps a long run of digits from overflowing it; text
    // without a leading digit leaves 0 and is rejected below.
    for (const char *p = countText; *p >= '0' && *p <= '9' && count <= 10; ++p)
        count = count * 10 + (*p - '0');
    if (count < 2 || count > 10)
        return POP_MALFORMED;

    // GHND zero-fills the block, so the text is an empty string even when none of its pieces load.
    HGLOBAL hWork = GlobalAlloc(GHND, sizeof(PopWork));
    if (!hWork)
        return IDCANCEL;
    PopWork *w = static_cast<PopWork *>(GlobalLock(hWork));
    if (!w) {
        GlobalFree(hWork);
        return IDCANCEL;
    }

    LoadString(inst, (UINT)id + 1, w->caption, (int)sizeof w->caption);
    size_t textLength = 0;
    for (int k = 2; k <= count; ++k) {
        int n = LoadString(inst, (UINT)(id + k), w->line, (int)sizeof w->line);
        if (n > 0)
            textLength = appendBounded(w->text, textLength, sizeof w->text, w->line, (size_t)n);
    }

    const char *shown = w->text;
    const char *hole = argument ? strstr(w->text, "%s") : nullptr;
    if (hole) {
        // The argument is copied before it is upper-cased, so the caller's string stays as it was.
        // Only a to z are changed.
        size_t n = strnlen(argument, POP_ARGUMENT_MAX);
        memcpy(w->argument, argument, n);
        w->argument[n] = 0;
        if (upcaseArgument)
            for (size_t i = 0; i < n; ++i)
                if (w->argument[i] >= 'a' && w->argument[i] <= 'z')
                    w->argument[i] = (char)(w->argument[i] - 'a' + 'A');
        // The result is joined from three parts, before the marker, argument, and after its two
        // characters, instead of being used as a printf format; this is why a "%" in a file name
        // is harmless.
        size_t at = appendBounded(w->shown, 0, sizeof w->shown, w->text, (size_t)(hole - w->text));
        at = appendBounded(w->shown, at, sizeof w->shown, w->argument, n);
        appendBounded(w->shown, at, sizeof w->shown, hole + 2, strlen(hole + 2));
        shown = w->shown;
    }

    // The box reads its text and caption from the work block, so the block must stay locked until
    // the box has closed.
    int answer = MessageBox(0, shown, w->caption, style | MB_SYSTEMMODAL);
    GlobalUnlock(hWork);
    GlobalFree(hWork);
    return answer;
}

int pleaseWait(HWND window) {
    MainEDLock ed(window);
    if (!ed)
        return 0;
    // Only the outermost call saves the cursor. A nested call would save the hourglass itself, and
    // goAhead would then restore that.
    if (ed->waitNesting++ == 0) {
        HCURSOR wait = LoadCursor(0, IDC_WAIT);
        ed->savedDrawCursor =
            ed->hwndDraw ? (HCURSOR)SetClassWord(ed->hwndDraw, GCW_HCURSOR, (uintptr_t)wait) : 0;
        SetCursor(wait);
    }
    return 1;
}

// The guard on waitNesting keeps an unmatched call from driving the count below zero, which would
// make the next pleaseWait skip showing the hourglass.
int goAhead(HWND window) {
    MainEDLock ed(window);
    if (!ed || ed->waitNesting <= 0)
        return 0;
    if (--ed->waitNesting == 0) {
        HCURSOR saved = ed->savedDrawCursor;
        if (ed->hwndDraw)
            SetClassWord(ed->hwndDraw, GCW_HCURSOR, (uintptr_t)saved);
        DWORD pos = GetMessagePos();
        // The position packs x and y into 16 bits each. The signed casts keep coordinates left of
        // or above the screen origin negative: 0xFFF6 is -10, not 65526.
        POINT at = {(int16_t)LOWORD(pos), (int16_t)HIWORD(pos)};
        bool overDraw = ed->hwndDraw && WindowFromPoint(at) == ed->hwndDraw;
        // Changing the class cursor does not redraw the pointer, so it is set here to be right
        // before the mouse next moves.
        SetCursor(overDraw ? saved : LoadCursor(0, IDC_ARROW));
    }
    return 1;
}

// The text is changed in place, and nothing is locked here. A negative size counts as 0, which
// normally leaves an empty text.
char *lockAndTerminateResource(char *text, long size, long bufferSize) {
    if (!text || bufferSize <= 0)
        return nullptr;
    if (size < 0)
        size = 0;
    long end = size < bufferSize ? size : bufferSize;
    // Only the tail is searched, so an "@" earlier in the text is kept: with size 100 the scan
    // covers bytes 68 to 99.
    long from = size - 32 > 0 ? size - 32 : 0;
    for (long i = from; i < end; ++i) {
        if (text[i] == '@') {
            text[i] = 0;
            return text;
        }
    }
    // When size reaches bufferSize, the terminator replaces the last byte of the buffer and that
    // character is lost.
    text[size < bufferSize ? size : bufferSize - 1] = 0;
    return text;
}

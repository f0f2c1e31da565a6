// Numbers, units, geometry helpers and the small common services: number
// text for the user, the measurement units, vector length and direction,
// segment intersection and clipping, rotation, checks of typed numbers, the
// numbered message boxes, the nested hourglass and the terminator of the
// PostScript text resources.
#pragma once

#include <cstddef>

#include "core/fixedat.h"
#include "core/geom.h"
#include "platform/wintypes.h"

// ---- decimal separator ----
// The separator of numbers shown to and typed by the user, set once at
// start-up from the system settings. A zero character keeps "." (what a
// missing setting means).
void setDecimalDivider(char c);
char getDecimalDivider(void);

// ---- conversions ----
// The exact value v / 65536.
double fixedToDouble(Fixed v);
// Truncates toward zero: the integer part of |x| modulo 65536 in the high
// word, the fraction's 16 bits in the low word, then the sign. NaN and the
// infinities give 0.
Fixed doubleToFixed(double x);
// Nearest integer, halves away from zero (2.5 -> 3, -2.5 -> -3, -1.3 -> -1).
// Used wherever page values become whole points, pixels or file coordinates.
int roundFixed(Fixed v);

// Room that always suffices for the texts below ("-2147483648.000" and NUL).
enum { CW_NUMBER_TEXT = 24 };

// x with exactly three decimals and the user's separator ("1.500",
// "-0.000" for -0.0004); the thousandths round half up and carry into the
// integer part. An integer part beyond 2147483647 is shown as that. out
// receives at most size bytes including the terminator.
void doubleToString(double x, char *out, size_t size = CW_NUMBER_TEXT);
// The same with "." whatever the user's separator (PostScript output).
void decimalDoubleToString(double x, char *out, size_t size = CW_NUMBER_TEXT);
// v with digits 3 (thousandths) or 2 (hundredths) decimals and the user's
// separator: 0x00018000 gives "1.500", 0x0000FFFF "1.000".
void fixedToString(Fixed v, char *out, int digits, size_t size = CW_NUMBER_TEXT);

// count page points to integer points (each coordinate by roundFixed).
void convertFixedToPoints(const FPOINT *src, POINT *dst, int count);
// count integer points to page points (the integer as a whole Fixed).
void convertPointsToFixed(const POINT *src, FPOINT *dst, int count);

// ---- units of measure (the value of MainED's rulerUnits) ----
enum { UNITS_INCHES = 1, UNITS_POINTS = 2, UNITS_PICAS = 3, UNITS_CENTIMETERS = 4 };
// Points in one unit as Fixed (72, 1, 12, 72 / 2.54 cut to 16 fraction bits);
// 0 for a number outside 1 to 4, so that a division by it saturates.
Fixed unitPointsPerUnit(int units);
// The unit's name ("Inches", strings 112-115) or short name ("in", strings
// 120-123) from the string table of the window's instance (0: the program's).
// Answers the length written to out (at most size - 1 characters); 0 and an
// empty text for an unknown unit.
int getUnitName(HWND window, int units, char *out, int size);
int getUnitShortName(HWND window, int units, char *out, int size);
// Divides count Fixed values in place by the unit's points per unit
// (fixdiv), turning point distances into that unit.
void convertRulerUnits(Fixed *values, int units, int count);

// ---- geometry (page points, Fixed) ----
// sqrt(1 + (i/64)^2) as Fract for i = 0..64; entry 65 repeats entry 64 so the
// interpolation at ratio 1 needs no special case.
extern const Fract secants[66];

// Length of the vector (dx, dy) by the secant table, without a square root;
// exact where the ratio of the components falls on a table entry (3, 4 -> 5).
// (0, 0) gives 0.
Fixed getLength(Fixed dx, Fixed dy);

// A quarter turn as the program writes it, for getPointOnSlope's exact cases.
constexpr double CW_HALF_PI = 1.570796327;

// The point distance away from base in the direction of p1 - p2 turned by
// angle (radians, positive turns x toward y). Angles 0 and +-CW_HALF_PI (and
// +-M_PI/2) are done exactly in Fixed; others in doubles. A zero direction
// gives base.
void getPointOnSlope(FPOINT p1, FPOINT p2, FPOINT base, Fixed distance, double angle,
                     FPOINT *out);

// Segments as four Fixed each (x1, y1, x2, y2). Answers 1 and the crossing
// point in out (may be null) when the segments meet, end points included;
// 0 when they are parallel or do not meet.
int getIntersection(const Fixed *segment1, const Fixed *segment2, FPOINT *out);

// Clips the segment (x1, y1)-(x2, y2) to rect (edges inside) by region codes
// and writes both end points, rounded, to out1 and out2 - also when the
// segment lies wholly outside (then they hold the points as far as clipping
// went); the caller decides visibility otherwise. Coordinates are 16-bit
// pixels; values outside -32768..32767 are clamped to that range.
void clipLineToRect(int x1, int y1, int x2, int y2, RECT rect, POINT *out1, POINT *out2);

// Rotates point in place about the origin: x' = x cos - y sin,
// y' = x sin + y cos (Fixed sine and cosine).
void rotatePoint(FPOINT *point, Fixed sine, Fixed cosine);

// ---- typed numbers ----
// 1 when text is a number the dialog accepts: digits, a leading "-" when
// allowMinus, the user's separator when allowDecimal. Each separator seen is
// rewritten to "." in text so the caller can read it as a C number. An
// invalid text shows message 496 and answers 0; more than three digits after
// the separator show message 608 and still answer 1. An empty text is valid.
int checkValidNumber(HWND window, char *text, int allowDecimal, int allowMinus);
// Rewrites every separator in text to ".".
void fixFloatingNumber(HWND window, char *text);

// ---- message boxes ----
enum { POP_MALFORMED = 970 };
// Longest argument popMessage shows; longer ones are cut.
enum { POP_ARGUMENT_MAX = 4095 };
// Shows message group id: string id holds the count N of strings that follow
// (2 to 10), id + 1 the caption, id + 2 .. id + N the text in pieces joined
// without separators. The first "%s" of the text is replaced by argument
// (upper-cased when upcaseArgument); the argument is taken literally, a "%"
// in it is shown as is. No argument: the text is shown as it stands. The box
// has no owner and is system-modal over style. Answers the box's answer,
// POP_MALFORMED when the count is outside 2..10 (nothing shown), IDCANCEL
// when no work memory can be had (nothing shown). window only names the
// instance whose strings are used (0: the program's).
int popMessage(HWND window, int id, const char *argument, int upcaseArgument, UINT style);

// ---- hourglass ----
// Nested wait cursor kept in MainED (found through any window of the
// program). The first pleaseWait puts the hourglass in the drawing window's
// class cursor and shows it; the others count. Answers 0 when no MainED.
int pleaseWait(HWND window);
// Counts down; at zero restores the drawing window's class cursor and shows
// it when the pointer (as of the last message) is over the drawing window,
// the arrow otherwise. Answers 1, or 0 when no wait was pending.
int goAhead(HWND window);

// ---- PostScript text resources ----
// The text ends with an "@" marker: the first "@" from 32 bytes before size
// on is replaced by a terminating zero; without one the terminator goes at
// size. text holds bufferSize bytes; nothing is read or written past them (a
// terminator that would land past the buffer goes on its last byte).
// Answers text, or 0 for no text or an empty buffer.
char *lockAndTerminateResource(char *text, long size, long bufferSize);

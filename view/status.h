// The status bar along the bottom of the main window ("CWstatusClass",
// child id 4): one row of short fields, the magnification first, then what
// the current action measures. Producers build a text block and hand it over
// with writeStatus.
//
// Status text: a moveable block holding a NUL-terminated string of fields
// separated by "\n"; each field is shown on the same row, five blanks apart.
// Every coordinate shown is measured from the rulers' zero point, in the
// current ruler unit (MainED rulerUnits), with two decimals.
#pragma once

#include "core/fixedat.h"
#include "core/geom.h"
#include "platform/wintypes.h"

struct cwChar;

// Window word 0 of the status bar: a zero-filled moveable block made on
// WM_CREATE and freed (with the text and the font) on WM_DESTROY.
struct StatusData {
    HWND hwndMain;  // parent (main) window
    HWND hwndSelf;  // the status bar
    HGLOBAL hText;  // current text block, owned by the status bar; 0 none
    HFONT hFont;    // "Helv", client height - 4, made at the first WM_SIZE
};

// Bytes of the text blocks the producers allocate.
enum { STATUS_TEXT_BYTES = 120, STATUS_CHAR_TEXT_BYTES = 160 };
// Blanks drawn between two fields.
enum { STATUS_FIELD_GAP = 5 };

LRESULT StatusWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Replaces the status text with hText (0: no text). hwndAnyChild is any
// window of the program; the status bar is MainED's hwndStatus. The status
// bar takes ownership of hText at once, also when there is no status bar
// (the block is then freed). A pending paint is finished with the old text
// first, then the window is repainted with the new one at once (a text the
// bar shows already repaints nothing).
void writeStatus(HWND hwndAnyChild, HGLOBAL hText);

// ---- producers: each allocates a block and calls writeStatus (with 0 when
// the block cannot be had). hwndDraw is the drawing window; points are
// Fixed page points. ----

// The magnification field alone: string 144 "Magnification: %s%%".
void statusMagnify(HWND hwndDraw);
// Magnification, "Start: x, y", "End: x, y" (strings 145, 146).
void statusStartEnd(HWND hwndDraw, FPOINT start, FPOINT end);
// Magnification, "Point 1: x, y", "Point 2: x, y" (strings 148, 155).
void statusTwoPoints(HWND hwndDraw, FPOINT p1, FPOINT p2);
// Magnification, "dx: d", "dy: d" with the distance to - from (strings 150,
// 151); a distance needs no zero point.
void statusDxDy(HWND hwndDraw, FPOINT from, FPOINT to);
// Magnification, "Font: face[ Bold][ Italic]", "Size: n point", "Kerning:
// k em" (strings 152-154, 156, 157): bold when weight is 700, kerning =
// kern / size with three decimals (0.000 for size 0). character is only read.
void statusChar(HWND hwndDraw, const cwChar *character);
// The rotate tool's fields: magnification, "Center: x, y" (string 147) and,
// when withAngle, "Angle: a" (string 149). angle is the turn in radians as
// the page sees it (y downward); shown in degrees with counter-clockwise on
// screen positive, brought into -180..180.
void statusRotation(HWND hwndDraw, FPOINT center, double angle, int withAngle);
// String 179 "Click inside window to take snapshot." alone.
void statusWaitSnapshot(HWND hwndDraw);

// ---- the numbers the producers show ----

// The rulers' zero point in page points: the page's top-left corner moved by
// the rulers' zero offsets. Answers 0 (and the canvas corner) without MainED.
int getStatusZeroPoint(HWND hwndDraw, FPOINT *zero);
// The current ruler unit (MainED rulerUnits, 1 to 4); inches without MainED.
int getStatusUnits(HWND hwndDraw);
// A page distance in the current ruler unit, two decimals and the user's
// decimal separator ("1.00", "-0.50"); out holds size bytes.
void formatStatusLength(HWND hwndDraw, Fixed points, char *out, int size);

// Glyph outlines on their way to the screen: the callbacks that record what
// the outline-font manager delivers into one program-wide segment buffer,
// the request of one character's outline, the four placements that bend the
// outline between an element's baseline and its top path, and the
// flattening of the placed segments into polygon points.
//
// Outline points arrive in Fixed points with the glyph origin at (0, 0), x
// along the text and y downward (above the baseline is negative). Placed
// points are relative to the character's reference point, the baseline
// point at its startLen.
#pragma once

#include <vector>

#include "core/fixedat.h"
#include "core/geom.h"
#include "glv/glv.h"
#include "model/element.h"
#include "model/node.h"
#include "platform/wintypes.h"
#include "type/charrec.h"

enum { MAX_OUTLINE_SEGMENTS = 550, OUTLINE_UNITS = 14, FLATTEN_STEPS = 16 };

enum { SEG_MOVE = 0, SEG_LINE = 1, SEG_CURVE = 2, SEG_CLOSE = 3 };

// One recorded segment. SEG_MOVE: p1 = p2 = p3 = the contour's first point.
// SEG_LINE: p1, p2 the points a quarter and three quarters of the way, p3 the
// end. SEG_CURVE: the cubic's two control points and its end. SEG_CLOSE:
// p1 = p2 = p3 = the midpoint of the closing line (never drawn).
struct cwSegment {
    int16_t type;
    FPOINT p1, p2, p3;
};

// ---- the segment buffer ----
// The buffer grows to hold every segment of an outline; a counter above
// MAX_OUTLINE_SEGMENTS after an outline means the glyph is too complex for
// the screen's cache (it shows blank there), while printing and export still
// write it whole. Both are program-wide: one outline is recorded, placed and
// flattened before the next is asked for.
cwSegment *outlineSegments(void);
// Segments delivered for the current outline.
int outlineSegmentCount(void);
// Segments held in the buffer: the count, or fewer when memory ran out while
// growing it (the outline is then incomplete).
int outlineStoredCount(void);
void clearOutlineSegments(void);
// Stores the segment (growing the buffer as needed); counts it always.
void recordSegment(int type, FPOINT p1, FPOINT p2, FPOINT p3);

// ---- the callbacks (GLVGetOutline) ----
// Each records into the buffer (data is ignored) and answers 1.
int CWMoveTo(GLVPoint p, void *data);
int CWLineTo(GLVPoint p, void *data);
int CWCurveTo(GLVPoint c1, GLVPoint c2, GLVPoint end, void *data);
int CWClosePath(void *data);

// Makes the four callbacks available to outline requests and records the
// subdivision variant (fast non-zero for 32-bit registers; both give the same
// points). Until it is called every outline request fails. removeCharRoutines
// withdraws them at exit.
void setupCharRoutines(HINSTANCE hInstance, int fast);
void removeCharRoutines(void);
// Non-zero between setupCharRoutines and removeCharRoutines.
int charRoutinesReady(void);

// ---- fonts and outline requests ----
// The face that fonts for ch are made with: its own name when faceAvailable
// is 1, else the backup face (its own name while no backup face is known).
const char *charFontFace(const cwChar *ch);
// The backup face of the font menu, copied (at most 31 characters); "" clears it.
void setCharBackupFace(const char *face);

// Results of getCharOutline.
enum {
    OUTLINE_USABLE = 1,    // delivered, at most MAX_OUTLINE_SEGMENTS segments
    OUTLINE_TOO_COMPLEX,   // delivered, but over the limit: shown as blank
    OUTLINE_NO_FONT,       // the font could not be made: shown as blank
    OUTLINE_FAILED         // the manager gave no outline: nothing is cached
};

// Asks for the outline of ch (never a space) into the segment buffer, in
// points at ch's size: a font of ch's face, weight and italic with height -1
// (-size for a draft box) is selected into hdc, a screen context, for the
// request and taken out again. With draft the box of the character's advance
// is recorded instead (draftBox). Answers one of the results above.
int getCharOutline(HDC hdc, const cwChar *ch, int draft);
// Non-zero when result (of getCharOutline) left a whole outline in the
// buffer, however many segments it has: what imaging, printing and export
// draw. A glyph too complex for the screen's cache counts.
int outlineWhole(int result);

// Records the draft box of ch from the text metrics of the font selected in
// hdc (em height size units): from x = 1 to the advance less 1 point, from the
// descent up to 2 points below the ascent.
void draftBox(HDC hdc, const cwChar *ch);

// ---- placement ----
// What the placements read of an element: its paths (locked by the caller),
// their lengths, its ascent and tailoring.
struct cwWarpPaths {
    const cwNode *base;
    const cwNode *top;
    int nodeCount;
    int pathKind;
    int ascent;        // whole points
    WORD elementFlags;
    Fixed baseLength;  // getBezierLength of each path
    Fixed topLength;
    // Cumulative segment lengths of each path (getCumulativeLengths), so that
    // the many positions a glyph asks for are found by binary search.
    std::vector<Fixed> baseCum, topCum;
};
// Fills paths from element with base and top locked by the caller.
void setupWarpPaths(const cwElement *element, const cwNode *base, const cwNode *top,
                    cwWarpPaths *paths);

// The placements: each moves every point of the buffer's segments from
// glyph space at baseline length s0 onto the page and stores it relative to
// ref, the baseline point at s0 (written to *ref).
void warpNormal(const cwWarpPaths *paths, Fixed s0, FPOINT *ref);
void warpSkew(const cwWarpPaths *paths, Fixed s0, FPOINT *ref);
void warpTop(const cwWarpPaths *paths, Fixed s0, FPOINT *ref);
void warpSides(const cwWarpPaths *paths, Fixed s0, FPOINT *ref);
// The placement the tailoring chooses: bits 0 and 1 normal, bit 0 alone
// skew, bit 2 without bit 0 sides, anything else top.
void placeOutline(const cwWarpPaths *paths, Fixed s0, FPOINT *ref);

// Multiplies every buffer point by mul and then shifts it left by shift
// (arithmetic right by -shift when negative): the screen's outline units at
// the drawing scale.
void scaleOutline(int mul, int shift);

// ---- flattening ----
// Non-zero when the tailoring bends straight strokes: bit 0 of elementFlags
// clear and a baseline other than a straight line.
int outlineLinesBend(WORD elementFlags, int pathKind);

// The buffer's segments as polygon points: a SEG_MOVE starts a contour, a
// SEG_LINE adds its end (or, with bend, the 16 chord ends of the cubic
// through its quarter points), a SEG_CURVE the 16 chord ends of its cubic, a
// SEG_CLOSE a copy of the contour's first point and ends the contour. points
// and counts are replaced.
// With tolerance > 0 (in the points' own units) a curve gets only as many
// of its 16 chords as keep it within tolerance of the true curve: 1, 2, 4 or
// 8 chords whose ends are among the 16 chords' ends. 0 keeps all 16.
void flattenOutline(int bend, std::vector<FPOINT> *points, std::vector<int> *counts,
                    Fixed tolerance = 0);

// A set of rounded polygon contours, as the cache and the immediate drawing
// keep them.
struct cwPolySet {
    std::vector<POINT> points;
    std::vector<int> counts;
    int touching;
};
// Rounds points (roundFixed, limited to -32767..32767), drops a point equal to
// the one kept before it in its contour and, unless draft, marks the set
// touching when a later contour shares a vertex with an earlier one.
void roundOutline(const std::vector<FPOINT> &points, const std::vector<int> &counts, int draft,
                  cwPolySet *set);

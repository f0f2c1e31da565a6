// The element record: one baseline path with its top and descender paths,
// the text set along it and the attributes that govern the setting.
#pragma once

#include "core/fixedat.h"
#include "platform/wintypes.h"

// Path kinds of the baseline.
enum { PATH_LINE = 0, PATH_OVAL = 1, PATH_OPEN = 2, PATH_CLOSED = 3 };
inline bool isClosedPath(int kind) { return kind == PATH_OVAL || kind == PATH_CLOSED; }

// Bits of cwElement::flags.
enum : WORD {
    ELEMENT_BOUNDS_STALE = 0x0001,  // bounds are out of date
    ELEMENT_OUTLINE_SHOWN = 0x0002  // the selection outline is drawn on the screen
};

struct cwElement {
    int16_t selStart;      // text selection anchor, a character index
    int16_t selEnd;        // other end; == selStart for a caret
    WORD flags;            // ELEMENT_ bits
    int16_t selected;      // 1 when selected
    HGLOBAL hChars;        // character records, 0 without text
    int16_t pathKind;      // PATH_ kind of the baseline
    int16_t ascent;        // whole points from the baseline to the top path
    int16_t descent;       // whole points used for the descender path
    HGLOBAL hBaseNodes;    // node arrays (cwNode), nodeCount each
    HGLOBAL hTopNodes;
    HGLOBAL hDescNodes;
    int16_t nodeCount;     // at least 2
    int16_t charCount;
    int16_t bounds[4];     // left, top, right, bottom in whole page points; valid while not stale
    int16_t justification;
    int16_t reservedWord;  // kept and written unchanged
    WORD elementFlags;     // tailoring and fitting bits; bit 3 also changes the descender path
    int32_t reservedLong[3];
};

// ---- element operations (model/element.cpp) ----
// Every operation takes the drawing window first and reaches MainED through
// it. An element is passed either by its index in MainED's element array
// (0 at the back) or as a pointer into that array locked by the caller; such a
// pointer is good only until the array is grown, shrunk or freed.
struct cwNode;
struct MainED;

// Locks MainED and its element array for one operation. Converts to false
// when there is no MainED; elements() is null while the document is empty.
// unlock() releases the array (before it is resized) but keeps MainED.
class ElementsLock {
public:
    explicit ElementsLock(HWND hwnd);
    ~ElementsLock();
    ElementsLock(const ElementsLock &) = delete;
    ElementsLock &operator=(const ElementsLock &) = delete;
    explicit operator bool() const { return ed_ != nullptr; }
    MainED *ed() const { return ed_; }
    cwElement *elements() const { return elements_; }
    int count() const;
    // The element at index, or null outside 0 .. count - 1.
    cwElement *at(int index) const;
    void unlock();

private:
    HGLOBAL mainHandle_ = 0;
    MainED *ed_ = nullptr;
    HGLOBAL arrayHandle_ = 0;
    cwElement *elements_ = nullptr;
};

// Appends a new element on the baseline hBaseNodes (nodeCount nodes of kind
// pathKind, caches built). Takes the undo snapshot first; on success the new
// element is selected, the toolbox switches to the text tool and the
// element's area is invalidated. The element owns hBaseNodes from then on;
// on failure (answer 0, out-of-memory box shown, document unchanged) the
// baseline array is freed. Ends the caller's wait cursor either way.
int createElement(HWND hwnd, HGLOBAL hBaseNodes, int nodeCount, int pathKind);

// Erases element index from the screen and frees its content (the caret is
// hidden first when the text tool is current and it is selected). With
// compact the gap is closed and the array shrinks by one (freed when it held
// one element). elementCount is left for the caller to change.
void deleteElement(HWND hwnd, int index, int compact);

// Draws the element's text on the paint context (the path itself is shown
// only by its selection outline).
void drawElement(HWND hwnd, cwElement *element, HDC hdc);
// Draws the element's text on another context (imageText) when it is
// selected or all is set.
void imageElement(HWND hwnd, cwElement *element, HDC hdc, POINT offset, int useColour,
                  int outlineOnly, int all);

// The element's bounds, refreshed first when stale, with where its glyphs
// are known to show, in buffer pixels.
RECT elementInkArea(HWND hwnd, cwElement *element);
// That area in window client pixels, grown by 4 pixels on every side.
RECT elementScreenArea(HWND hwnd, cwElement *element);
// Invalidates (without erasing) that area.
void eraseElement(HWND hwnd, cwElement *element);

// Moves all three paths by (dx, dy) window pixels (converted to points at
// the current zoom); sets boundsStale. The caller erases before and after.
void moveElement(HWND hwnd, cwElement *element, int dx, int dy);
// New type size: erases, moves the top path for newAscent, stores ascent and
// descent (whole points), rebuilds the descender path, lays the text out
// again and erases the new area.
void resizeElement(HWND hwnd, cwElement *element, int newAscent, int newDescent);
// Rebuilds the caches of the baseline and top path, then the descender path,
// after their nodes changed; marks the text for layout; sets boundsStale.
void reshapeElement(HWND hwnd, cwElement *element);
// "Extend Path" on one element: lengthens an open path so that its text fits
// and redraws it with its outline.
void extendElement(HWND hwnd, cwElement *element);
// Rotates the element about (cx, cy) (Fixed points) by the angle whose Fixed
// sine and cosine are given, then reshapes it.
void rotateElement(HWND hwnd, cwElement *element, Fixed cx, Fixed cy, Fixed sine, Fixed cosine);
// Sets selected to state (0 or 1); deselecting also clears the node
// selection of the baseline and top paths.
void selectElement(HWND hwnd, cwElement *element, int state);

// Appends a deep copy of element index, moved by (dx, dy) window pixels and
// selected, and deselects the source (removing its outline from the screen).
// Answers the copy's index, or -1 with the document unchanged.
int duplicateElement(HWND hwnd, int index, int dx, int dy);

// Appends deep copies of n loaded elements in order (the caller keeps and
// frees source), each reshaped, laid out and invalidated; with move, each is
// moved a quarter of the way into the visible area. Answers n, or -1 when
// the array cannot grow or a copy fails (the elements loaded before stay).
int loadElement(HWND hwnd, const cwElement *source, int n, int move);

// Click selection of element index (keys: mouse key flags, MK_SHIFT
// toggles): outlines are hidden, the selection changes, outlines are shown.
void choseElement(HWND hwnd, int index, UINT keys);

// Copies the record source into destination, then gives destination its own
// node arrays and characters. Answers 1, or 0 with nothing left allocated
// (destination then owns no blocks).
int copyElementContent(HWND hwnd, cwElement *destination, const cwElement *source);
// Frees the three node arrays and the characters; the handles become 0.
void deleteElementContent(HWND hwnd, cwElement *element);

// Non-zero when the element's bounds (refreshed first) meet the printable
// area of the page.
int isElementOnPage(HWND hwnd, cwElement *element);
// selected of element index; 0 for an index outside the document.
int getElementSelect(HWND hwnd, int index);

// A new region covering the element: the band around its path (when
// includePath) united with its text region; the whole canvas stands in when
// neither can be made. Whole page points when inPoints, else window pixels.
// The caller deletes it; 0 only when no region at all can be made.
HRGN getElementRegion(HWND hwnd, cwElement *element, int includePath, int inPoints);
// Refreshes bounds (whole page points: the band, every node point, the
// control points of adjusting nodes and the descender points, grown by 2)
// when boundsStale is set, and clears it. When no region can be made the
// bounds stay stale.
void getElementBoundingBox(HWND hwnd, cwElement *element);
// Drops what getElementBoundingBox keeps to measure the text whose
// characters block is hChars again quickly, and the layout kept for its next
// repaint; called before that block is freed.
void forgetTextBounds(HGLOBAL hChars);
// The characters of block hChars from index from on moved, or were inserted
// or removed there: what getElementBoundingBox kept of their places is
// compared again from there.
void noteTextPlaces(HGLOBAL hChars, int from);

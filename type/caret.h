// The text tool's caret and selection: the blinking caret line across the
// text band, the inverted character cells of a selection, the mapping from
// window points to caret positions, and the mouse and key handling of the
// text tool in the drawing window.
//
// A caret position is an index 0..charCount: position i lies before
// character i. An element's selStart and selEnd are caret positions; equal,
// they are a caret. One element is edited at a time, so the display state
// below is one program-wide record.
//
// Everything takes the drawing window first (any other window of the program
// stands for MainED's drawing window). Selected elements are those
// whose selected is 1. The caret and the highlight are drawn by inversion on
// the window's own context (NOT-XOR pen, InvertRgn), clipped to the canvas:
// drawing the same thing twice restores the pixels, so anything that redraws
// the window must hide the caret first and show it afterwards.
//
// How the drawing window routes its messages while the text tool is current:
//   WM_LBUTTONDOWN   startTextSelection(hwnd, keys, point), keep the capture
//   WM_MOUSEMOVE     continueTextSelection(hwnd, point) (button down)
//   WM_LBUTTONUP     endTextSelection(hwnd)
//   WM_LBUTTONDBLCLK doubleClickText(hwnd)
//   WM_KEYDOWN       handleTextCursor(hwnd, virtual key)
//   WM_CHAR          addText (type/text.h) for each selected element, codes >= 32
//   WM_TIMER         changeCaret(hwnd, 1)  (timer CARET_TIMER_ID)
//   WM_SETFOCUS      showCaret(hwnd, 1)
//   WM_KILLFOCUS     hideCaret(hwnd, 0, 1)
// Points are buffer pixels (client position plus the DC's window origin).
#pragma once

#include "core/fixedat.h"
#include "core/geom.h"
#include "model/element.h"
#include "platform/wintypes.h"
#include "type/charrec.h"

// The drawing window's timer that blinks the caret.
enum { CARET_TIMER_ID = 1 };

// The display state of the caret, one for the program.
struct CaretState {
    int16_t caretShown;       // > 0 while the edited element's caret or highlight is shown
    int16_t caretHoldHidden;  // a hide asked the caret to stay off until a forced show
    int16_t caretBlinking;    // timer CARET_TIMER_ID of the drawing window is running
    int16_t caretDrawn;       // the caret line is inverted on the screen now
    int16_t shownFrom;        // the caret, or the low end of the highlighted range,
    int16_t shownTo;          //   and its high end, as the screen shows them
    POINT caretLine[2];       // the ends of the caret line, logical pixels of the window DC
    int16_t selectingText;    // a mouse selection started on text and is in progress
};

// The state, for the routines that must know whether a caret is on screen
// (and for tests). Never null.
const CaretState *getCaretState(void);
// Forgets everything on the screen (timer flag included, without killing the
// timer). A new drawing window starts from this state by itself; tests use it.
void resetCaretState(void);

// Arc length (Fixed points along the baseline) of caret position i among
// count characters. middles 0 (caret, highlight): 0 is the first
// character's startLen, count the last one's endLen, any other i the
// midpoint of character i-1's endLen and character i's startLen. middles 1
// (hit test): i < 0 the first startLen, 0 <= i < count the middle of
// character i, i >= count the last endLen. 0 when count <= 0.
Fixed caretLength(const cwChar *characters, int count, int i, int middles);

// ---- showing and hiding ----
// Shows the caret or highlight of the first selected element (the one
// caret the screen state records), only while the text tool is current,
// nothing is shown yet and (force or no hold is set).
// Clears the hold.
void showCaret(HWND hwnd, int force);
// Acts only while exactly one show is in force (caretShown 1). Removes the
// caret line; the highlight comes off only with hideSelection (without it a
// selection stays on the screen and its show count is kept). hold keeps the
// caret off until showCaret(hwnd, 1).
void hideCaret(HWND hwnd, int hideSelection, int hold);
// Places the caret line of the first selected element (placeCaretLine).
void moveCaret(HWND hwnd);
// Takes the caret and highlight off (when active) for the life of the
// record, while a command moves characters, and puts them back at the new
// places when it ends: they are drawn by inversion.
struct CaretAside {
    HWND hwnd;
    bool active;
    CaretAside(HWND h, bool on) : hwnd(h), active(on) {
        if (active)
            hideCaret(hwnd, 1, 0);
    }
    ~CaretAside() {
        if (active) {
            moveCaret(hwnd);
            showCaret(hwnd, 0);
        }
    }
    CaretAside(const CaretAside &) = delete;
    CaretAside &operator=(const CaretAside &) = delete;
};
// Draws the caret line under NOT-XOR on the window's context clipped to the
// canvas. how > 0 (a timer tick): always, toggling caretDrawn. -1 (show):
// only when not drawn. 0 (remove): only when drawn. -2 (after a repaint
// wiped it): draws when caretDrawn says it should be there, flag kept.
void changeCaret(HWND hwnd, int how);

// Sets caretLine from element's caret: the band's top and descender points
// at caretLength(selStart, 0); without text at the baseline's start, end
// or middle by justification (left/justify, right, centre). The segment is
// clipped to the client rectangle.
void placeCaretLine(HWND hwnd, cwElement *element);
// Starts timer CARET_TIMER_ID at the system's caret blink time unless it
// runs, then draws the caret line when it is not drawn.
void startCaretBlink(HWND hwnd);
// Kills the timer when it runs, then removes the caret line when drawn.
void stopCaretBlink(HWND hwnd);
// Redraws the caret after a repaint when it blinks; else starts blinking.
void refreshCaret(HWND hwnd);
// Inverts the band cells of characters min(a, b) .. max(a, b) - 1.
void invertCharRange(HWND hwnd, cwElement *element, int a, int b);
// Brings the screen from shownFrom/shownTo to element's selStart/selEnd,
// inverting only the differences.
void updateSelectionDisplay(HWND hwnd, cwElement *element);

// ---- hit test ----
// The caret position at page point p (Fixed points): boundaries at the
// middles of characters; within twice the first character's width before
// the text 0, after it charCount. -1 for an element without text or a
// point off its text.
int hitTestText(HWND hwnd, cwElement *element, FPOINT p);

// ---- the text tool's input ----
// Mouse down (keys: MK_ flags, MK_SHIFT extends the selection; point in
// buffer pixels): on the selected element's text, or else on the front-most
// element whose text is hit (which then becomes the one selected), places
// the caret or extends the selection. Answers 1: the press keeps the capture.
int startTextSelection(HWND hwnd, UINT keys, POINT point);
// While a selection drag is in progress: selEnd follows the point.
void continueTextSelection(HWND hwnd, POINT point);
// Ends the drag: selStart <= selEnd again; current attributes refreshed.
void endTextSelection(HWND hwnd);
// Selects the word (run of characters other than space) around the
// selection of every selected element.
void doubleClickText(HWND hwnd);
// "Select All" with the text tool: the whole text of every selected element.
void selectAllText(HWND hwnd);
// Key down with the text tool (virtual key codes; Ctrl and Shift read from
// the keyboard state): Backspace, Delete, Home, End, Left, Right, and
// Ctrl+Left / Ctrl+Right kerning by 1 point (5 with Shift). Answers non-zero
// when it acted.
int handleTextCursor(HWND hwnd, int key);
// handleTextCursor with the modifiers given instead of read from the
// keyboard (ctrl, shift non-zero when held).
int handleTextKey(HWND hwnd, int key, int ctrl, int shift);

// setCurrentAttributes for the first selected element (the text tool was
// chosen, or undo swapped the document).
void initializeTextCursor(HWND hwnd);

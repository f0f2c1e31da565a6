// Test hooks, compiled in and off by default. Tests switch them on to record
// and script what a person would see or answer.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/wintypes.h"

struct CWRecordedBox {
    std::string text;
    std::string caption;
    UINT style;
    int answer;
};

// Message boxes: when recording, no box is shown; each call is recorded and
// answered with the next scripted answer (IDOK, or the default button when the
// script is empty).
void cwHookRecordMessageBoxes(bool on);
void cwHookScriptAnswers(const std::vector<int> &answers);
const std::vector<CWRecordedBox> &cwHookMessageBoxes(void);
void cwHookClearMessageBoxes(void);

// Beeps: always counted; recorded kinds kept in order.
const std::vector<UINT> &cwHookBeeps(void);
void cwHookClearBeeps(void);

// Memory: the nth allocation (GlobalAlloc / GlobalReAlloc) from now fails (1 = the next one),
// and every one after it until the hook is reset; 0 turns it off.
void cwHookFailAllocation(int nth);
// The same for a burst: count allocations from the nth on fail, then they
// succeed again (count -1: every one, as above).
void cwHookFailAllocations(int nth, int count);
// Allocations asked for since the start of the process, failed ones included.
unsigned long cwHookAllocationCount(void);

// Clock: GetTickCount and GetMessageTime answer this value while set (ms); -1 turns it off.
void cwHookSetClock(long ms);
// Screen size for GetSystemMetrics(SM_CXSCREEN / SM_CYSCREEN); 0, 0 turns it off.
void cwHookSetScreenSize(int w, int h);

// Keyboard: a key held down (or let go) as far as GetAsyncKeyState and the key
// state of later input are concerned.
void cwHookSetKeyDown(int vk, bool down);
// A key pressed (or let go) as the keyboard gives it to the toolkit: the
// event goes to the open pop-up menu if there is one, else to the window with
// the focus, and it comes with the modifiers then held. For the modifier
// keys, Insert, Delete, letters and digits; false for other keys.
bool cwHookKeyEvent(int vk, bool down);
// A click of the left button on the item of command id in the menu bar of
// owner, as the mouse gives it: a press on the bar's title opens its pop-up,
// then a press and release on the item, every event with the modifiers the
// live key state holds (Shift, Ctrl, Alt). For the items of the bar's own
// pop-ups; false when the item is not found or not shown.
bool cwHookClickMenuItem(HWND owner, UINT id);

// Runs the toolkit and the queue until no message is pending and no paint is due:
// every posted message is dispatched, every invalid window painted.
void cwHookPump(void);

// The backing image of a window as 0x00RRGGBB pixels, row by row; w and h receive its size.
std::vector<uint32_t> cwHookWindowPixels(HWND hwnd, int *w, int *h);
// Saves a window's backing image as PNG (for looking at it); non-zero on success.
int cwHookSaveWindowImage(HWND hwnd, const char *path);
// Saves pixels as cwHookWindowPixels gives them (w x h, 0x00RRGGBB) as PNG; non-zero on success.
int cwHookSavePixels(const std::vector<uint32_t> &pixels, int w, int h, const char *path);

// Dialogs: f(dialog) runs after each dialog's WM_INITDIALOG (0 turns it off).
void cwHookOnDialogInit(std::function<void(HWND)> f);
// Loops on the queue: when GetMessage (or a dialog's loop) finds nothing to do it
// calls f instead of waiting, and waits only when f answers false.
void cwHookWhenIdle(std::function<bool()> f);
// The innermost dialog that is shown, 0 for none.
HWND cwHookTopDialog(void);
// The name a dialog's template was found by (MAKEINTRESOURCE(n) or a name), 0 for
// a window that is no dialog.
const char *cwHookDialogTemplate(HWND dialog);
// Procedure instances made and not yet freed.
int cwHookLiveProcInstances(void);

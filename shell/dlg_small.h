// Font Size and Preferences: the routines the dialog driver runs for them.
#pragma once

#include "core/mained.h"
#include "platform/wintypes.h"

// Control ids of the Font Size dialog (template 2) and Preferences (template 5).
enum { ID_SIZE_EDIT = 102 };
enum { ID_PREF_UNITS = 103, ID_PREF_GRID = 105, ID_PREF_GRID_UNIT = 106, ID_PREF_MOVE = 107 };

// Font Size: the edit takes three characters and shows the current size; OK
// applies a whole number from 9 to 600 and ends the dialog, anything else
// (message 464 for a number out of range, 496 for a text that is none) puts
// the current size back, selected, and keeps the dialog open.
int bdInitSize(HWND dialog, WPARAM wParam, LPARAM lParam, MainED *ed);
int bdCmdSize(HWND dialog, int id, HWND control, UINT code, MainED *ed);

// Preferences: ruler unit, grid spacing in that unit, drag threshold in pixels.
// OK stores all three only when both numbers pass; a refused field gets the
// stored value back.
int bdInitPref(HWND dialog, WPARAM wParam, LPARAM lParam, MainED *ed);
int bdCmdPref(HWND dialog, int id, HWND control, UINT code, MainED *ed);
// After OK: the drawing window takes the new grid spacing (and is redrawn when
// the grid shows).
int bdActionPref(HWND owner, MainED *ed);

// The unit table: inches per unit, and the grid range in the unit (ends allowed).
// unit 1..4; any other gives the values of unit 1.
double unitInchesPer(int unit);
double unitPerInch(int unit);
void unitGridRange(int unit, double *lo, double *hi);

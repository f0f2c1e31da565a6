// The background snapshot: a black-and-white picture of the screen behind
// the main window, taken by the camera tool and painted in grey under the
// document, anchored at the page point and zoom step where it was taken, to
// trace over. MainED holds it: hbmSnapshot (monochrome, 0 when none), snapX,
// snapY (page point of its top-left pixel, whole points), snapScale (the
// drawScale it was taken at), snapWidth, snapHeight (pixels).
#pragma once

#include "platform/wintypes.h"

// Takes the picture behind the main window's client area (copyBkgdImage)
// and invalidates the drawing window hwndDraw.
void grabBackground(HWND hwndDraw);

// Takes the picture: the main window's client area cut to the screen, read
// from the screen under the hourglass with "Snapping -" in the status bar.
// Answers 1 when a new picture replaced the old one, 0 when the screen gave
// none or memory ran out (the old picture, if any, then stays).
int copyBkgdImage(HWND hwndMain);

// The storing half of copyBkgdImage, for a screen picture already read:
// screenPicture (a colour bitmap, only read; the caller still owns it) is
// reduced to black and white, pure white staying white and every other
// colour black, and stored with the current zoom step and, as its anchor,
// the page point the drawing window shows (or will show, once back) at
// screenCorner, the screen position of the picture's top-left pixel; so the
// picture lies where its pixels were. The older picture is deleted and the
// drawing window invalidated. Answers 1 when stored, 0 (and nothing
// changed) when there is no MainED, no picture or no memory.
int storeSnapshot(HWND hwndMain, HBITMAP screenPicture, POINT screenCorner);

// Paints the picture into hdc (the drawing window's buffer coordinates)
// under the document: its black pixels as the stock grey brush, its white
// ones leaving the canvas as it is; scaled by 2^(drawScale - snapScale).
// Does nothing without a picture or when it lies wholly above or left of the
// buffer's origin.
void paintBkgd(HWND hwndDraw, HDC hdc);

// Deletes the picture (hbmSnapshot = 0) and invalidates the drawing window;
// answers 1 when there was one. anyWindow is any window of the program.
int clearSnapshot(HWND anyWindow);

// Camera mode: cut (cut 1) the main window's client area out of the window,
// so that the user sees and frames what lies beneath, or make the window
// whole again (cut 0). Called again after the window changed size.
void cutOutClientArea(HWND hwndMain, int cut);

// Contracts between the window half and the drawing half of the layer.
// Only files of this folder include it.
#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>

#include "platform/wintypes.h"

// ---- provided by the window half (window.cpp) ----
// The window's pixels: its client area, device origin at the client's top-left.
QImage *cwWindowBackingImage(HWND hwnd);
// Called by the drawing half after it changed pixels of a window's image
// outside a paint, so that the change shows at once.
void cwWindowImageChanged(HWND hwnd, const QRect &deviceRect);
// Shows what was drawn since the last call: one box per window, handed to the
// toolkit at ReleaseDC, EndPaint and before the toolkit runs its events, so a
// repaint of a thousand fills costs one update instead of a thousand.
void cwFlushWindowImage(HWND hwnd);
void cwFlushWindowImages();
// CS_OWNDC: the DC a window keeps for its whole life (0 when it has none).
HDC cwWindowOwnDC(HWND hwnd);

// ---- provided by the drawing half (dc.cpp, region.cpp, bitmap.cpp) ----
// A DC drawing on img; owner (may be 0) is told of changes through
// cwWindowImageChanged. clip is in device coordinates; an empty region with
// clipAll false means "no clipping beyond the image".
HDC cwCreateImageDC(QImage *img, HWND owner);
// Sets the DC's base clip (what SelectClipRgn(dc, 0) returns to), device coordinates.
void cwSetDCBaseClip(HDC dc, const QRegion &clip);
// The DC's image is replaced (a window resized): keeps the DC's state.
void cwRetargetDC(HDC dc, QImage *img);
QRegion cwRegionOf(HRGN rgn);
HRGN cwCreateRegion(const QRegion &r);
void cwSetRegion(HRGN rgn, const QRegion &r);
// The pixels of a bitmap object (monochrome bitmaps hold only black and white).
QImage *cwBitmapImage(HBITMAP bm);
HBITMAP cwCreateBitmapFromImage(const QImage &img, bool monochrome);
// Solid colour of a brush (for erasing backgrounds); false for hollow / pattern brushes.
bool cwBrushColor(HBRUSH br, COLORREF *out);
// The picture of a bitmap or cursor resource as an image: '#' black, '.' white,
// 'o' transparent, 'x' inverted (kept as a mask in the alpha channel: 0 transparent,
// 128 inverted).
QImage cwPictureImage(const struct CWPictureResource *pic);

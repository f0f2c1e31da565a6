// The artwork as a Windows metafile: the placeable WMF export and the
// recording of the picture that the clipboard also carries.
#pragma once

#include <cstdint>

#include "platform/metafile.h"
#include "platform/wintypes.h"

// Writes every element to MainED's workPath as a placeable metafile in
// thousandths of an inch: pens, brushes and the filled polygons of the bent
// glyphs. Answers 1 when the file is in place; on failure the user has been
// told (272 the file cannot be made, 576 the area is over 1584 points, 896
// nothing to export, 432 recording or writing failed) and no file was left.
int SaveSelectionAs_WMF(HWND mainWindow);

// Thousandths of an inch (or, with per 2540, hundredths of a millimetre) of a
// length in whole points, through Fixed as the metafile box is computed.
int pointsToMetric(int points, int per);

// The 22-byte placeable header for a picture of width x height points.
void placeableHeader(int width, int height, unsigned char out[22]);

// Records the elements (selected ones only with selectedOnly) of area (whole
// points, its top-left at the origin) in memory: the window extent in
// thousandths of an inch, then each character in its colour, filled or as
// contours. before, when given, writes records ahead of the drawing (the
// clipboard's native records). 0 when recording failed.
HMETAFILE recordArtwork(HWND draw, const RECT &area, int selectedOnly, int outlineOnly,
                        int (*before)(HDC mf, const RECT &area, void *data) = nullptr,
                        void *data = nullptr);

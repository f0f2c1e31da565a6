// Elements on the clipboard: the Vectrix-format PostScript of the selection
// under "KORVO VX3" and a metafile picture of it that carries the native
// records beside the drawing (or, for Copy with Ctrl, the picture alone).
#pragma once

#include "platform/metafile.h"
#include "platform/wintypes.h"

// The selection as Vectrix-format PostScript in a new moveable block (text
// ending in a zero byte), written through a unique temporary file that is
// removed again. 0 with the user told (288 the file could not be made or read
// back, 320 no memory, or what the export said).
HGLOBAL doEpsf(HWND mainWindow);

// The selection as a clipboard picture in a new block holding a METAFILEPICT
// (the block owns the metafile): with pictureOnly 0 the native records go
// first. 0 with the user told (560 over 1584 points, 416 recording failed);
// 448 when the suggested size does not fit and is left out.
HGLOBAL doCopySave(HWND mainWindow, int pictureOnly);

// Puts both formats on the clipboard, building them before the clipboard is
// emptied so that a failure keeps what was there. 1 when both were set; the
// PostScript alone when only the picture failed (answer 0: Cut keeps the
// elements).
int doClipboard(HWND mainWindow, int pictureOnly);

// Paste of elements: the picture on the clipboard with native records
// rebuilt into the document, moved into view (400 when the clipboard holds no
// Curvewise objects). 1 when elements were added.
int pasteElements(HWND mainWindow);

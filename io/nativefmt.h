// The native document: the program's records carried as comments of a
// metafile, how they are written and how a metafile is recognised and read back.
//
// A native file, after the metafile header: the signature comment (the 19
// bytes "Korvo Systems, Inc."), the window extent (type 4), the document record
// (type 8), for every element back to front its element record (type 5), one
// node record (type 6) per baseline node and then per top-path node, one
// character record (type 7) per character, and the end record (type 3). The
// clipboard picture carries the same stream for the selection with its drawing
// recorded after the elements and before the end record.
#pragma once

#include "platform/metafile.h"
#include "platform/wintypes.h"

struct cwElement;
struct cwNode;
struct cwChar;

enum {
    CW_REC_END = 3,
    CW_REC_WINDOWEXT = 4,
    CW_REC_ELEMENT = 5,
    CW_REC_NODE = 6,
    CW_REC_CHAR = 7,
    CW_REC_DOC = 8
};
// Data bytes of each comment.
enum {
    CW_SIGNATURE_BYTES = 19,
    CW_END_BYTES = 8,
    CW_WINDOWEXT_BYTES = 6,
    CW_DOC_BYTES = 130,
    CW_ELEMENT_BYTES = 30,
    CW_NODE_BYTES = 26,
    CW_CHAR_BYTES = 56
};
extern const char cwSignatureText[CW_SIGNATURE_BYTES + 1];  // "Korvo Systems, Inc."

// The record writers share their names with the records they write, so they
// live in a namespace of their own. Each records one comment into the metafile
// being recorded on dc and answers 1, or 0 when the recorder refused it.
namespace cwrecord {
int cwSignature(HDC dc);
int cwsetwindowext(HDC dc, int width, int height);
int cwDoc(HDC dc);
int cwElement(HDC dc, const ::cwElement *element);
// left and top (whole points) are subtracted from the node's point.
int cwNode(HDC dc, const ::cwNode *node, int left, int top);
int cwChar(HDC dc, const ::cwChar *character);
int cwEnd(HDC dc);
}  // namespace cwrecord

// The document record and every element (selected ones only with selectedOnly)
// with node points relative to origin (whole points); stops at the first
// refused record. hwnd is the drawing window. Non-zero on success.
int saveDocument(HWND hwnd, HDC dc, POINT origin, POINT unused, int selectedOnly);
// One element: its record, its baseline nodes, its top-path nodes and its
// characters. An unselected element with selectedOnly writes nothing and succeeds.
int saveElement(HWND hwnd, const ::cwElement *element, HDC dc, POINT origin, POINT unused,
                int selectedOnly);

// The stream of a native file up to and including the last element's records:
// signature, window extent of area's size, document record, the elements with
// node points relative to area's top-left corner. The caller records what else
// it wants (the clipboard picture) and then cwrecord::cwEnd. Non-zero on success.
int writeNativeRecords(HWND drawWindow, HDC dc, const RECT *area, int selectedOnly);

// Saves the whole document natively to path: written beside path and renamed
// over it only when every record is on the disk. Tells the user 272 (no file
// can be made there) or 432 (writing failed); the previous file is then as it
// was and nothing else is left behind. mainWindow: the main window. 1 or 0.
int saveNativeDocument(HWND mainWindow, const char *path);

// Called for every record while a metafile is read; answers 0 to stop. data
// points to the reading state, whose first member is the flag that becomes 1
// once the signature was seen.
int enumplayback(HDC dc, HANDLETABLE *table, METARECORD *record, int objects, LPARAM data);

// Reads the native records of a metafile and adds the elements to the
// document (pasting 1: a Paste, with an undo snapshot first and the elements
// moved into view; 0: an Open, appended where they were). A metafile without
// the signature, with no element, or whose records break the format in any
// way adds nothing and tells the user 400 (pasting) or 224 (opening). 336
// names the backup face when some face is not installed. The metafile stays
// the caller's. mainWindow: the main window. 1 when elements were added.
int pasteToCurvewise(HWND mainWindow, HMETAFILE metafile, int pasting);

// The checks of pasteToCurvewise without touching any window: how many
// elements the metafile's native records hold, -1 when they are not a whole
// native stream. For tools and the fuzz target.
int cwCountNativeElements(HMETAFILE metafile);

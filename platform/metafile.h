// Metafiles: recording drawing calls into the standard disk metafile, and
// reading one back.
//
// Usage.
//   Recording:  HDC mf = CreateMetaFile(path);      // 0 records in memory
//               SetMapMode(mf, MM_ANISOTROPIC); SetWindowExt(mf, w, h);
//               HPEN pen = CreatePen(...); SelectObject(mf, pen); Polygon(mf, ...);
//               Escape(mf, MFCOMMENT, n, data, 0);  // > 0 when recorded
//               HMETAFILE h = CloseMetaFile(mf);    // 0: some record was refused or
//                                                   // the file could not be written
//               GetMetaFileBits(h) -> moveable block with the bytes (consumes h);
//               DeleteMetaFile(h) otherwise.
//   Into a file the caller opened (a file made beside the target, platform/file.h):
//               HDC mf = cwCreateMetaFileOn(fileHandle); ... CloseMetaFile(mf)
//               writes the header last and leaves the file open for the caller.
//   Reading:    HMETAFILE h = GetMetaFile(path) or cwLoadMetaFile(path, &why)
//               or SetMetaFileBits(block) or cwMetaFileFromBytes(bytes, n);
//               EnumMetaFile(dc, h, proc, data) calls proc for every record in
//               file order (a placeable header is skipped); each record handed
//               over is whole: rdSize >= 3 words and rdSize * 2 bytes readable.
//               Read parameters through cwMetaRecordBytes, not rdParm[i].
//               PlayMetaFile(dc, h) draws it; PlayMetaFileRecord plays one record.
//
// On a metafile DC every state call and primitive of platform/gdi.h that a
// metafile can hold is recorded: SaveDC, RestoreDC, SetROP2, SetPolyFillMode,
// SetBkMode, SetBkColor, SetTextColor, SetTextAlign, SetStretchBltMode,
// SetMapMode, Set{Window,Viewport}{Org,Ext}[Ex], IntersectClipRect,
// ExcludeClipRect, MoveTo[Ex], LineTo, Polyline, Polygon, PolyPolygon,
// Rectangle, Ellipse, SetPixel, TextOut, and SelectObject of pens, brushes and
// fonts (the first selection of an object records its creation into the
// lowest free slot of the object table; DeleteObject of a recorded object
// records its deletion). Coordinates are written as 16-bit values, as the
// format holds them. Nothing is drawn on a metafile DC.
//
// The file: an 18-byte header (type 1 memory or 2 disk, header size 9 words,
// version 0x0300, total size in words, most objects at once, largest record in
// words, 0), the records (size in words, function, parameters), and the end
// record (3 words, function 0).
#pragma once

#include "platform/file.h"
#include "platform/wintypes.h"

struct CWMetaFile;
typedef CWMetaFile *HMETAFILE;

struct METARECORD {
    DWORD rdSize;  // whole record in 16-bit words
    WORD rdFunction;
    WORD rdParm[1];
};
struct HANDLETABLE {
    HGDIOBJ objectHandle[1];
};
typedef int (*MFENUMPROC)(HDC dc, HANDLETABLE *table, METARECORD *record, int objects,
                          LPARAM data);

// Record functions.
enum : WORD {
    META_EOF = 0x0000,
    META_SAVEDC = 0x001E,
    META_SETBKMODE = 0x0102,
    META_SETMAPMODE = 0x0103,
    META_SETROP2 = 0x0104,
    META_SETPOLYFILLMODE = 0x0106,
    META_SETSTRETCHBLTMODE = 0x0107,
    META_RESTOREDC = 0x0127,
    META_SELECTOBJECT = 0x012D,
    META_SETTEXTALIGN = 0x012E,
    META_DELETEOBJECT = 0x01F0,
    META_SETBKCOLOR = 0x0201,
    META_SETTEXTCOLOR = 0x0209,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_SETVIEWPORTORG = 0x020D,
    META_SETVIEWPORTEXT = 0x020E,
    META_LINETO = 0x0213,
    META_MOVETO = 0x0214,
    META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEBRUSHINDIRECT = 0x02FC,
    META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325,
    META_EXCLUDECLIPRECT = 0x0415,
    META_INTERSECTCLIPRECT = 0x0416,
    META_ELLIPSE = 0x0418,
    META_RECTANGLE = 0x041B,
    META_SETPIXEL = 0x041F,
    META_TEXTOUT = 0x0521,
    META_POLYPOLYGON = 0x0538,
    META_ESCAPE = 0x0626
};

enum { MFCOMMENT = 15 };
// The key that starts a placeable metafile (a 22-byte header before the metafile).
enum : DWORD { CW_PLACEABLE_KEY = 0x9AC6CDD7u };
enum { CW_PLACEABLE_HEADER_SIZE = 22, CW_METAHEADER_SIZE = 18 };
// Largest metafile the reader takes, bytes.
enum : DWORD { CW_METAFILE_MAX = 64u * 1024 * 1024 };

// ---- recording ----
// path 0 records in memory; otherwise the file is created (truncated).
HDC CreateMetaFile(const char *path);
// Records into a file the caller opened for writing, from its current start;
// CloseMetaFile leaves the file open.
HDC cwCreateMetaFileOn(HFILE file);
// Ends the recording and frees the DC: the metafile, or 0 when a record was
// refused, a write failed or memory ran out (the file, if any, is then incomplete).
HMETAFILE CloseMetaFile(HDC dc);
// Escape on a metafile DC: MFCOMMENT records count bytes of in as a comment;
// answers > 0 when recorded, 0 when refused. Other DCs and escapes answer 0.
int Escape(HDC dc, int escape, int count, const void *in, void *out);
// Non-zero for a DC that records a metafile.
int cwIsMetaFileDC(HDC dc);

// ---- metafile handles ----
BOOL DeleteMetaFile(HMETAFILE mf);
// A moveable block holding the metafile's bytes; the handle is consumed (also on failure).
HGLOBAL GetMetaFileBits(HMETAFILE mf);
// A metafile from a moveable block of its bytes, which the metafile then owns; 0
// (block freed) when the bytes are not a metafile.
HMETAFILE SetMetaFileBits(HGLOBAL block);
// A metafile from bytes (copied): a plain metafile, or one behind a placeable header.
HMETAFILE cwMetaFileFromBytes(const void *bytes, DWORD size);
// The metafile's bytes from its header on (no placeable header) and their count.
const BYTE *cwMetaFileData(HMETAFILE mf, DWORD *size);
// Non-zero when the metafile came with a placeable header.
int cwMetaFileIsPlaceable(HMETAFILE mf);

// Why cwLoadMetaFile failed.
enum {
    CW_MF_OK = 0,
    CW_MF_NOT_FOUND = 1,   // nothing of that name
    CW_MF_UNREADABLE = 2,  // a folder, a device, no permission, a read error
    CW_MF_TOO_LARGE = 3,   // over CW_METAFILE_MAX
    CW_MF_NOT_METAFILE = 4,
    CW_MF_NO_MEMORY = 5
};
HMETAFILE cwLoadMetaFile(const char *path, int *why);
HMETAFILE GetMetaFile(const char *path);

// ---- reading ----
// Calls proc for every record up to the end record; stops when proc answers 0, at
// the end record, or at a record whose size is under 3 words or runs past the end
// of the data (the answer is then 0). The handle table has as many slots as the
// header's object count; objects left in it are deleted afterwards. dc may be 0
// when proc draws nothing.
BOOL EnumMetaFile(HDC dc, HMETAFILE mf, MFENUMPROC proc, LPARAM data);
BOOL PlayMetaFile(HDC dc, HMETAFILE mf);
// Plays one record on dc; object records use table (objects slots). Records it does
// not know, or whose parameters do not fit the record, are passed over.
void PlayMetaFileRecord(HDC dc, HANDLETABLE *table, const METARECORD *record, UINT objects);
// The record's bytes from its start (size, function, parameters) and their count,
// rdSize * 2.
const BYTE *cwMetaRecordBytes(const METARECORD *record, DWORD *size);

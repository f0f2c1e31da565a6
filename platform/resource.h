// The program's resources: strings, menus, accelerators, bitmaps and cursors,
// registered once at start-up by the program's resource tables and found by
// id or name through LoadString, LoadMenu, LoadAccelerators, LoadBitmap,
// LoadCursor.
#pragma once

#include "platform/wintypes.h"

struct CWStringResource {
    UINT id;
    const char *text;
};

// Menu templates: a flat list; depth 0 items are the top-level pop-ups.
// flags are MF_ flags (MF_POPUP opens a level, the next item at a lower depth closes it).
struct CWMenuItemResource {
    int depth;
    UINT flags;
    UINT id;
    const char *text;
};
struct CWMenuResource {
    const char *name;
    const CWMenuItemResource *items;
    int count;
};

// Accelerators: virtual key plus FSHIFT / FCONTROL / FALT.
enum : BYTE { FVIRTKEY = 0x01, FSHIFT = 0x04, FCONTROL = 0x08, FALT = 0x10 };
struct CWAccelResource {
    BYTE flags;
    WORD key;
    WORD cmd;
};
struct CWAccelTableResource {
    const char *name;
    const CWAccelResource *items;
    int count;
};

// Bitmaps and cursors as picture text: one string per row, '#' a set (black) pixel,
// '.' clear (white); cursors also use 'o' for transparent and 'x' for inverted.
struct CWPictureResource {
    const char *name;
    int width;
    int height;
    int hotX;
    int hotY;
    const char *const *rows;
};

struct CWResourceTables {
    const CWStringResource *strings;
    int stringCount;
    const CWMenuResource *menus;
    int menuCount;
    const CWAccelTableResource *accels;
    int accelCount;
    const CWPictureResource *bitmaps;
    int bitmapCount;
    const CWPictureResource *cursors;
    int cursorCount;
};

void cwRegisterResources(const CWResourceTables *tables);
const CWResourceTables *cwResources(void);
const CWPictureResource *cwFindBitmapResource(const char *name);
const CWPictureResource *cwFindCursorResource(const char *name);
const CWMenuResource *cwFindMenuResource(const char *name);
const CWAccelTableResource *cwFindAccelResource(const char *name);

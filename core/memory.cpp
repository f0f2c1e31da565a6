#include "core/memory.h"

#include <cstring>

#include "platform/user.h"

char memoryMessage[256];

namespace {

// Said once per operation: one whose snapshot, records and caches all fail
// tells the user once, not once per block. An operation ends with the message
// the program was handling, or as soon as memory is found again.
bool told = false;
DWORD toldAt = 0;  // the message being handled when the user was told

void tellOutOfMemory() {
    if (told && cwMessageSerial() == toldAt)
        return;
    memoryMessage[sizeof memoryMessage - 1] = 0;
    MessageBox(0, memoryMessage, "", MB_ICONHAND | MB_SYSTEMMODAL);
    // Taken after the box: its own loop handles messages of its own.
    told = true;
    toldAt = cwMessageSerial();
}

HGLOBAL allocateWithCompaction(UINT flags, DWORD size) {
    if (size == 0)
        return 0;
    HGLOBAL h = GlobalAlloc(flags, size);
    if (!h) {
        // Compacting for the request may free enough (discardable blocks go
        // first, down to what the budget leaves for the request); failing
        // that, the system itself is short, so every cache not in use goes
        // (each is made again when next needed) before the user is told.
        GlobalCompact(size);
        h = GlobalAlloc(flags, size);
        if (!h) {
            GlobalCompact((DWORD)-1);
            h = GlobalAlloc(flags, size);
        }
    }
    if (!h)
        tellOutOfMemory();
    else
        told = false;
    return h;
}

}  // namespace

HGLOBAL floatalloc(DWORD size) {
    return allocateWithCompaction(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
}

HGLOBAL floatdiscardalloc(DWORD size) {
    return allocateWithCompaction(
        GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DISCARDABLE | GMEM_NOTIFY, size);
}

HGLOBAL floatrealloc(HGLOBAL handle, DWORD size) {
    if (!handle)
        return 0;
    DWORD oldSize = GlobalSize(handle);
    // A moveable resize to 0 bytes would discard the block; an array that
    // shrinks to nothing must stay an (empty) block its owner can lock.
    UINT flags = size ? GMEM_MOVEABLE | GMEM_ZEROINIT : GMEM_ZEROINIT;
    GlobalCompact(size);
    HGLOBAL h = GlobalReAlloc(handle, size, flags);
    if (!h) {
        // As for a new block: the caches go before the user is told.
        GlobalCompact((DWORD)-1);
        h = GlobalReAlloc(handle, size, flags);
    }
    if (!h) {
        tellOutOfMemory();
        return 0;
    }
    told = false;
    // Growth must read zero whatever the heap did with the old tail.
    if (size > oldSize) {
        if (char *p = static_cast<char *>(GlobalLock(h))) {
            memset(p + oldSize, 0, size - oldSize);
            GlobalUnlock(h);
        }
    }
    return h;
}

int floatfree(HGLOBAL handle) {
    if (!handle)
        return 0;
    GlobalFree(handle);
    return 1;
}

HGLOBAL allocWindowRecord(HWND hwnd, DWORD size) {
    HGLOBAL h = floatalloc(size);
    if (h)
        SetWindowWord(hwnd, 0, h);
    return h;
}

void freeWindowRecord(HWND hwnd) {
    floatfree((HGLOBAL)GetWindowWord(hwnd, 0));
    SetWindowWord(hwnd, 0, 0);
}

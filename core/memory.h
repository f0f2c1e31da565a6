// Moveable memory blocks for the program's records. Blocks are zero-filled
// when made, identified by handles (0: none) and may move while unlocked: lock
// one for the length of one operation (BlockLock) and keep no pointer past it.
//
// A failed allocation tells the user memoryMessage ("Out of memory.") once,
// before the function answers 0; callers only decide what to abandon.
#pragma once

#include <cstddef>

#include "platform/kernel.h"
#include "platform/wintypes.h"

// The out-of-memory text, filled at start-up from the string table so that
// it can be shown when no memory is left to load it. Always terminated.
extern char memoryMessage[256];

// A moveable zero-filled block of size bytes. 0 for size 0, or after the
// out-of-memory box when the heap cannot supply it even after compaction.
HGLOBAL floatalloc(DWORD size);
// The same for a discardable block with discard notification (glyph caches):
// the memory manager may discard it while it is unlocked.
HGLOBAL floatdiscardalloc(DWORD size);
// Resizes a block, keeping it moveable; the contents stay and growth reads
// zero. Answers the (possibly new) handle; 0 for handle 0, or after the
// out-of-memory box, in which case the block and its contents are unchanged
// and still belong to the caller. Size 0 leaves an empty block, not a
// discarded one.
HGLOBAL floatrealloc(HGLOBAL handle, DWORD size);
// Frees a block: 1, or 0 for handle 0.
int floatfree(HGLOBAL handle);

// A window's own record: a zero-filled block of size bytes put in window
// word 0 (the class reserves 2 extra bytes). Answers its handle; 0, with the
// word untouched, after the out-of-memory box.
HGLOBAL allocWindowRecord(HWND hwnd, DWORD size);
// Frees the record in window word 0 (none is fine) and clears the word.
void freeWindowRecord(HWND hwnd);

// Locks a block for the guard's lifetime. Converts to false when the handle is
// 0 or the block cannot be locked (a discarded block); then nothing is
// unlocked at the end.
template <class T>
class BlockLock {
public:
    explicit BlockLock(HGLOBAL handle) : handle_(handle) {
        if (handle_)
            ptr_ = static_cast<T *>(GlobalLock(handle_));
        if (!ptr_)
            handle_ = 0;
    }
    ~BlockLock() { unlock(); }
    BlockLock(const BlockLock &) = delete;
    BlockLock &operator=(const BlockLock &) = delete;

    explicit operator bool() const { return ptr_ != nullptr; }
    T *get() const { return ptr_; }
    T *operator->() const { return ptr_; }
    T &operator*() const { return *ptr_; }
    T &operator[](size_t i) const { return ptr_[i]; }
    // Unlocks before the end of the scope (before the block is resized or freed).
    void unlock() {
        if (handle_)
            GlobalUnlock(handle_);
        handle_ = 0;
        ptr_ = nullptr;
    }

private:
    HGLOBAL handle_ = 0;
    T *ptr_ = nullptr;
};

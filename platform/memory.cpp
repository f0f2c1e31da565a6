// Moveable memory blocks: a table of handles, each naming one heap block with
// its lock count, flags and place in the least-recently-used order.
//
// A handle is the slot index in its low 24 bits and the slot's generation in
// the high 8, so a handle kept after GlobalFree does not silently name the
// block that later reuses the slot.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/hooks.h"
#include "platform/kernel.h"

namespace {

const uint32_t kIndexBits = 24;
const uint32_t kIndexMask = (1u << kIndexBits) - 1;
// Larger requests are refused: sizes travel as DWORD and some callers add to them.
const DWORD kLargestBlock = 0x7FFFFFF0u;
// The caches' share unless the program sets another: far more than the glyphs
// of a full page of text need (5000 characters at 12 points keep about 2 MB),
// small beside the memory of any machine the program runs on.
const DWORD kDefaultBudget = 64u << 20;

struct Block {
    unsigned char *data;
    DWORD size;
    UINT flags;        // GMEM_DISCARDABLE is the only flag kept after allocation
    unsigned locks;
    bool live;
    bool discarded;
    uint8_t generation;
    // Neighbours in the use order of discardable blocks that hold memory, oldest
    // first (slot indices, 0 for none).
    uint32_t older, newer;
    bool listed;
};

struct Heap {
    std::mutex lock;
    std::vector<Block> blocks{1};  // slot 0 stays unused: handle 0 means none
    std::vector<uint32_t> freeSlots;
    DWORD liveCount = 0;
    uint64_t discardableBytes = 0;  // bytes held by discardable blocks not discarded
    DWORD budget = kDefaultBudget;
    uint32_t oldest = 0, newest = 0;
    int failCountdown = 0;  // 0 off; n > 0: the nth allocation from now fails, and the ones after
    int failRun = -1;       // how many fail from the nth on; -1: every one until the hook is reset
    uint64_t attempts = 0;  // allocations asked for since the start, failed ones included
};

Heap &heap() {
    static Heap *h = new Heap;  // never destroyed: blocks may be freed from static destructors
    return *h;
}

Block *find(Heap &hp, HGLOBAL h) {
    uint32_t index = h & kIndexMask;
    if (index == 0 || index >= hp.blocks.size())
        return nullptr;
    Block &b = hp.blocks[index];
    if (!b.live || b.generation != (uint8_t)(h >> kIndexBits))
        return nullptr;
    return &b;
}

HGLOBAL handleOf(const Heap &hp, const Block &b) {
    return (HGLOBAL)(&b - hp.blocks.data()) | ((HGLOBAL)b.generation << kIndexBits);
}

// The fault-injection hook: answers true when this allocation is to fail.
bool failThisAllocation(Heap &hp) {
    hp.attempts++;
    if (hp.failCountdown <= 0)
        return false;
    if (hp.failCountdown > 1) {
        hp.failCountdown--;
        return false;
    }
    if (hp.failRun < 0)
        return true;  // stays at 1: every later allocation fails until the hook is reset
    if (--hp.failRun == 0)
        hp.failCountdown = 0;  // the burst is over: allocations succeed again
    return true;
}

uint32_t indexOf(const Heap &hp, const Block &b) { return (uint32_t)(&b - hp.blocks.data()); }

void unlist(Heap &hp, Block &b) {
    if (!b.listed)
        return;
    if (b.older)
        hp.blocks[b.older].newer = b.newer;
    else
        hp.oldest = b.newer;
    if (b.newer)
        hp.blocks[b.newer].older = b.older;
    else
        hp.newest = b.older;
    b.older = b.newer = 0;
    b.listed = false;
    hp.discardableBytes -= b.size;
}

// Puts a block at the newest end of the use order when it is discardable and
// holds memory; takes it out otherwise.
void touch(Heap &hp, Block &b) {
    unlist(hp, b);
    if (!(b.flags & GMEM_DISCARDABLE) || b.discarded)
        return;
    uint32_t i = indexOf(hp, b);
    b.older = hp.newest;
    b.newer = 0;
    if (hp.newest)
        hp.blocks[hp.newest].newer = i;
    else
        hp.oldest = i;
    hp.newest = i;
    b.listed = true;
    hp.discardableBytes += b.size;
}

void dropMemory(Heap &hp, Block &b) {
    unlist(hp, b);
    free(b.data);
    b.data = nullptr;
}

void discardBlock(Heap &hp, Block &b) {
    dropMemory(hp, b);
    b.size = 0;
    b.discarded = true;
}

// Discards unlocked discardable blocks, oldest use first, until `need` more bytes
// fit under the budget (or all of them when need is unlimited). `keep` is spared:
// it is the block being allocated.
void discardUntil(Heap &hp, uint64_t budget, uint64_t need, const Block *keep) {
    uint32_t i = hp.oldest;
    while (i) {
        if (budget && hp.discardableBytes + need <= budget)
            return;
        Block &b = hp.blocks[i];
        i = b.newer;
        if (!b.locks && &b != keep)
            discardBlock(hp, b);
    }
}

void enforceBudget(Heap &hp, const Block *keep) {
    if (hp.budget)
        discardUntil(hp, hp.budget, 0, keep);
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD size) {
    Heap &hp = heap();
    std::lock_guard<std::mutex> guard(hp.lock);
    if (size > kLargestBlock || failThisAllocation(hp))
        return 0;
    if (hp.freeSlots.empty() && hp.blocks.size() > kIndexMask)
        return 0;

    bool discardable = (flags & GMEM_DISCARDABLE) != 0;
    unsigned char *data = nullptr;
    // A discardable block of size 0 starts out discarded, as the classic call does;
    // any other block gets real memory, one byte at least so that GlobalLock has
    // something to answer.
    if (size || !discardable) {
        // Always zeroed: a reader of unwritten memory sees zeros, never old data.
        data = (unsigned char *)calloc(size ? size : 1, 1);
        if (!data)
            return 0;
    }

    uint32_t index;
    if (!hp.freeSlots.empty()) {
        index = hp.freeSlots.back();
        hp.freeSlots.pop_back();
    } else {
        index = (uint32_t)hp.blocks.size();
        hp.blocks.push_back(Block{});
    }
    Block &b = hp.blocks[index];
    b.data = data;
    b.size = size;
    b.flags = discardable ? (UINT)GMEM_DISCARDABLE : 0u;
    b.locks = 0;
    b.live = true;
    b.discarded = data == nullptr;
    b.older = b.newer = 0;
    b.listed = false;
    hp.liveCount++;
    touch(hp, b);
    if (b.listed)
        enforceBudget(hp, &b);
    return handleOf(hp, b);
}

HGLOBAL GlobalReAlloc(HGLOBAL h, DWORD size, UINT flags) {
    Heap &hp = heap();
    std::lock_guard<std::mutex> guard(hp.lock);
    Block *b = find(hp, h);
    if (!b)
        return 0;

    if (flags & GMEM_MODIFY) {
        bool discardable = (flags & GMEM_DISCARDABLE) != 0;
        b->flags = discardable ? (UINT)GMEM_DISCARDABLE : 0u;
        touch(hp, *b);
        if (b->listed)
            enforceBudget(hp, b);
        return h;
    }

    // Size 0 on a moveable block discards it; a locked block cannot be.
    if (size == 0 && (flags & GMEM_MOVEABLE)) {
        if (b->locks)
            return 0;
        discardBlock(hp, *b);
        return h;
    }

    if (size > kLargestBlock)
        return 0;
    // A locked block shrinks in place, so the pointer its holder keeps stays good;
    // it may grow (and move) only when the caller allows it with GMEM_MOVEABLE.
    if (b->locks && size <= b->size) {
        unlist(hp, *b);
        b->size = size;
        touch(hp, *b);
        return h;
    }
    if ((b->locks && !(flags & GMEM_MOVEABLE)) || failThisAllocation(hp))
        return 0;

    DWORD oldSize = b->discarded ? 0 : b->size;
    unsigned char *data = (unsigned char *)realloc(b->data, size ? size : 1);
    if (!data)
        return 0;  // the old block is untouched
    if (size > oldSize)
        memset(data + oldSize, 0, size - oldSize);
    unlist(hp, *b);
    b->data = data;
    b->size = size;
    b->discarded = false;
    touch(hp, *b);
    if (b->listed)
        enforceBudget(hp, b);
    return h;
}

HGLOBAL GlobalFree(HGLOBAL h) {
    Heap &hp = heap();
    std::lock_guard<std::mutex> guard(hp.lock);
    Block *b = find(hp, h);
    if (!b)
        return h;
    dropMemory(hp, *b);
    b->live = false;
    b->size = 0;
    b->locks = 0;
    b->discarded = false;
    b->generation++;
    hp.liveCount--;
    hp.freeSlots.push_back(h & kIndexMask);
    return 0;
}

void *GlobalLock(HGLOBAL h) {
    Heap &hp = heap();
    std::lock_guard<std::mutex> guard(hp.lock);
    Block *b = find(hp, h);
    if (!b || b->discarded || !b->data)
        return nullptr;
    if (b->locks < GMEM_LOCKCOUNT)
        b->locks++;
    if (b->listed)
        touch(hp, *b);
    return b->data;
}

BOOL GlobalUnlock(HGLOBAL h) {
    Heap &hp = heap();
    std::lock_guard<std::mutex> guard(hp.lock);
    Block *b = find(hp, h);
    if (!b)
        return FALSE;
    if (b->locks)
        b->locks--;
    return b->locks != 0;
}

DWORD GlobalSize(HGLOBAL h) {
    Heap &hp = heap();
    std::lock_guard<std::mutex> guard(hp.lock);
    Block *b = find(hp, h);
    return b && !b->discarded ? b->size : 0;
}

UINT GlobalFlags(HGLOBAL h) {
    Heap &hp = heap();
    std::lock_guard<std::mutex> guard(hp.lock);
    Block *b = find(hp, h);
    if (!b)
        return 0;
    UINT flags = b->locks & GMEM_LOCKCOUNT;
    if (b->flags & GMEM_DISCARDABLE)
        flags |= GMEM_DISCARDABLE;
    if (b->discarded)
        flags |= GMEM_DISCARDED;
    return flags;
}

HGLOBAL GlobalLRUOldest(HGLOBAL h) {
    Heap &hp = heap();
    std::lock_guard<std::mutex> guard(hp.lock);
    Block *b = find(hp, h);
    if (!b)
        return 0;
    if (!b->listed)
        return h;
    unlist(hp, *b);
    uint32_t i = indexOf(hp, *b);
    b->newer = hp.oldest;
    b->older = 0;
    if (hp.oldest)
        hp.blocks[hp.oldest].older = i;
    else
        hp.newest = i;
    hp.oldest = i;
    b->listed = true;
    hp.discardableBytes += b->size;
    return h;
}

HGLOBAL GlobalDiscard(HGLOBAL h) {
    return GlobalReAlloc(h, 0, GMEM_MOVEABLE);
}

DWORD GlobalCompact(DWORD wanted) {
    Heap &hp = heap();
    std::lock_guard<std::mutex> guard(hp.lock);
    if (wanted == (DWORD)-1) {
        discardUntil(hp, 0, 0, nullptr);  // the classic request to discard everything possible
    } else if (hp.budget) {
        discardUntil(hp, hp.budget, wanted, nullptr);
    }
    if (!hp.budget)
        return kLargestBlock;
    return hp.discardableBytes >= hp.budget ? 0 : (DWORD)(hp.budget - hp.discardableBytes);
}

void cwSetDiscardBudget(DWORD bytes) {
    Heap &hp = heap();
    std::lock_guard<std::mutex> guard(hp.lock);
    hp.budget = bytes;
    enforceBudget(hp, nullptr);
}

uint64_t cwDiscardableBytes(void) {
    Heap &hp = heap();
    std::lock_guard<std::mutex> guard(hp.lock);
    return hp.discardableBytes;
}

DWORD cwGlobalBlockCount(void) {
    Heap &hp = heap();
    std::lock_guard<std::mutex> guard(hp.lock);
    return hp.liveCount;
}

void cwHookFailAllocation(int nth) { cwHookFailAllocations(nth, -1); }

void cwHookFailAllocations(int nth, int count) {
    Heap &hp = heap();
    std::lock_guard<std::mutex> guard(hp.lock);
    hp.failCountdown = nth > 0 && count != 0 ? nth : 0;
    hp.failRun = count < 0 ? -1 : count;
}

unsigned long cwHookAllocationCount(void) {
    Heap &hp = heap();
    std::lock_guard<std::mutex> guard(hp.lock);
    return (unsigned long)hp.attempts;
}

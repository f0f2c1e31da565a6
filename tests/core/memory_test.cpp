// Moveable blocks: zero-filled allocation, the single out-of-memory box on
// failure, resizing that keeps the old block when it fails, and the lock guard.
#include <gtest/gtest.h>

#include <cstring>

#include "core/memory.h"
#include "platform/hooks.h"

namespace {

// Exercises the allocation wrappers and the BlockLock guard on real global blocks, with hooks that
// make chosen allocations fail and record message boxes instead of leaving them to the user. Each
// test starts with an empty box list and a block count; at the end the count must match, so a test
// has to free what it allocates. Failure tests arm the hook, make the call, disarm the hook and
// then look at the recorded boxes and at what became of the blocks.
class MemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The out-of-memory box takes its text from this buffer, and expectOneOutOfMemoryBox
        // compares against the same words.
        strcpy(memoryMessage, "Out of memory.");
        cwHookRecordMessageBoxes(true);
        cwHookClearMessageBoxes();
        blocksBefore_ = cwGlobalBlockCount();
    }
    void TearDown() override {
        cwHookFailAllocation(0);
        cwHookClearMessageBoxes();
        cwHookRecordMessageBoxes(false);
        EXPECT_EQ(cwGlobalBlockCount(), blocksBefore_) << "blocks leaked";
    }
    const std::vector<CWRecordedBox> &boxes() { return cwHookMessageBoxes(); }
    void expectOneOutOfMemoryBox() {
        // ASSERT leaves this helper when the list is empty, before boxes()[0] is read; the calling
        // test carries on.
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].text, "Out of memory.");
        EXPECT_EQ(boxes()[0].caption, "");
        EXPECT_EQ(boxes()[0].style, (UINT)(MB_ICONHAND | MB_SYSTEMMODAL));
    }

private:
    DWORD blocksBefore_ = 0;
};

bool allZero(const unsigned char *p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i])
            return false;
    return true;
}

TEST_F(MemoryTest, SizeZeroGivesNoBlockAndNoBox) {
    EXPECT_EQ(floatalloc(0), 0u);
    EXPECT_EQ(floatdiscardalloc(0), 0u);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(MemoryTest, NewBlocksAreZeroFilled) {
    // Both kinds of block are allocated while the list is built, before the first pass of the
    // loop.
    for (HGLOBAL h : {floatalloc(300), floatdiscardalloc(300)}) {
        ASSERT_NE(h, 0u);
        EXPECT_EQ(GlobalSize(h), 300u);
        {
            // The inner scope ends the lock before floatfree gets the handle.
            BlockLock<unsigned char> p(h);
            ASSERT_TRUE(p);
            EXPECT_TRUE(allZero(p.get(), 300));
        }
        EXPECT_EQ(floatfree(h), 1);
    }
}

TEST_F(MemoryTest, DiscardableBlocksAreMarkedSo) {
    HGLOBAL plain = floatalloc(16), discardable = floatdiscardalloc(16);
    EXPECT_FALSE(GlobalFlags(plain) & GMEM_DISCARDABLE);
    EXPECT_TRUE(GlobalFlags(discardable) & GMEM_DISCARDABLE);
    floatfree(plain);
    floatfree(discardable);
}

// Every attempt fails from the hook on, compaction included: one box per call.
TEST_F(MemoryTest, FailedAllocationTellsTheUserOnceAndAnswersZero) {
    struct {
        const char *name;
        // Both allocators share this signature, so one loop can put them through the same steps.
        HGLOBAL (*allocate)(DWORD);
    } allocators[] = {{"floatalloc", floatalloc}, {"floatdiscardalloc", floatdiscardalloc}};
    for (auto &a : allocators) {
        cwHookClearMessageBoxes();
        // From the first allocation on, each attempt fails until the hook is set back to 0, so
        // retries inside the allocator cannot succeed.
        cwHookFailAllocation(1);
        EXPECT_EQ(a.allocate(100), 0u) << a.name;
        // A second failure in the same operation is not told again.
        EXPECT_EQ(a.allocate(100), 0u) << a.name;
        cwHookFailAllocation(0);
        expectOneOutOfMemoryBox();
        // Memory found again ends the operation: the next failure is told.
        floatfree(a.allocate(1));
    }
}

TEST_F(MemoryTest, FailedReallocKeepsTheBlockAndItsContents) {
    HGLOBAL h = floatalloc(8);
    ASSERT_NE(h, 0u);
    {
        BlockLock<char> p(h);
        // Eight bytes take the seven letters and the terminating zero, which fills the block
        // exactly.
        memcpy(p.get(), "content", 8);
    }
    cwHookFailAllocation(1);
    // The result is not stored in h: a failed resize answers 0 while the old handle stays valid,
    // and overwriting h would lose the block.
    EXPECT_EQ(floatrealloc(h, 4096), 0u);
    cwHookFailAllocation(0);
    expectOneOutOfMemoryBox();
    EXPECT_EQ(GlobalSize(h), 8u);
    {
        BlockLock<char> p(h);
        ASSERT_TRUE(p);
        EXPECT_STREQ(p.get(), "content");
    }
    EXPECT_EQ(floatfree(h), 1);
}

// The system refuses every try but the last (a new block is tried again after
// making room under the budget, which the caches are well under, and a block
// that grows is tried twice): the caches not in use are dropped before that
// last try, the request is granted, and nobody is told. A cache in use stays.
TEST_F(MemoryTest, CachesGoBeforeTheUserIsTold) {
    struct {
        const char *name;
        bool grow;
        // One less than the number of tries: a new block gets through on its third try, a growing
        // one on its second.
        int refusals;
    } requests[] = {{"new block", false, 2}, {"growth", true, 1}};
    for (auto &r : requests) {
        SCOPED_TRACE(r.name);
        cwHookClearMessageBoxes();
        HGLOBAL idle = floatdiscardalloc(64), busy = floatdiscardalloc(64), grown = floatalloc(8);
        ASSERT_TRUE(idle && busy && grown);
        // This lock is what marks the block as in use and keeps it from being discarded.
        void *held = GlobalLock(busy);
        // Refuses the given number of attempts, starting with the next one, and then lets
        // allocations through again.
        cwHookFailAllocations(1, r.refusals);
        HGLOBAL got = r.grow ? floatrealloc(grown, 4096) : floatalloc(100);
        cwHookFailAllocation(0);
        EXPECT_NE(got, 0u);
        EXPECT_TRUE(boxes().empty());
        EXPECT_TRUE(GlobalFlags(idle) & GMEM_DISCARDED);
        EXPECT_FALSE(GlobalFlags(busy) & GMEM_DISCARDED);
        // Getting the same address shows that the block neither moved nor lost its memory. This
        // call adds a second lock, hence the two unlocks after it.
        EXPECT_EQ(GlobalLock(busy), held);
        GlobalUnlock(busy);
        GlobalUnlock(busy);
        // Growth keeps the handle, so grown is checked here and freed with the others below; a new
        // block has to be freed separately.
        if (r.grow)
            EXPECT_EQ(GlobalSize(grown), 4096u);
        else
            floatfree(got);
        // A discarded block has lost its memory but still has a handle, so idle is freed like the
        // rest.
        for (HGLOBAL h : {idle, busy, grown})
            floatfree(h);
    }
}

TEST_F(MemoryTest, GrowthReadsZeroEvenAfterShrinking) {
    HGLOBAL h = floatalloc(64);
    {
        BlockLock<unsigned char> p(h);
        // Fills the block with a nonzero pattern, so that old bytes 8 to 63 would be noticed if
        // they came back after shrinking to 8 and growing to 256.
        memset(p.get(), 0xAA, 64);
    }
    h = floatrealloc(h, 8);
    ASSERT_NE(h, 0u);
    h = floatrealloc(h, 256);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(GlobalSize(h), 256u);
    {
        BlockLock<unsigned char> p(h);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(p[i], 0xAA) << i;
        // The 248 bytes after the 8 kept ones make up the new size of 256.
        EXPECT_TRUE(allZero(p.get() + 8, 248));
    }
    EXPECT_TRUE(boxes().empty());
    floatfree(h);
}

TEST_F(MemoryTest, ReallocToZeroKeepsALockableBlock) {
    HGLOBAL h = floatalloc(32);
    h = floatrealloc(h, 0);
    ASSERT_NE(h, 0u);
    // Resizing a moveable block to zero bytes can discard it in the Windows call, so the flag is
    // checked before growing again.
    EXPECT_FALSE(GlobalFlags(h) & GMEM_DISCARDED);
    h = floatrealloc(h, 16);
    ASSERT_NE(h, 0u);
    {
        BlockLock<unsigned char> p(h);
        ASSERT_TRUE(p);
        EXPECT_TRUE(allZero(p.get(), 16));
    }
    floatfree(h);
}

// A zero handle is not a shortage of memory, so both calls answer 0 and no box appears.
TEST_F(MemoryTest, NoHandleMeansNothingToDo) {
    EXPECT_EQ(floatrealloc(0, 10), 0u);
    EXPECT_EQ(floatfree(0), 0);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(MemoryTest, FreeReleasesTheBlock) {
    DWORD before = cwGlobalBlockCount();
    HGLOBAL h = floatalloc(10);
    EXPECT_EQ(cwGlobalBlockCount(), before + 1);
    EXPECT_EQ(floatfree(h), 1);
    EXPECT_EQ(cwGlobalBlockCount(), before);
}

struct Record {
    int a;
    char name[12];
};

TEST_F(MemoryTest, BlockLockHoldsTheLockForItsScope) {
    HGLOBAL h = floatalloc(sizeof(Record));
    {
        BlockLock<Record> r(h);
        ASSERT_TRUE(r);
        EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 1u);
        // Written through -> here and through * on the next line, so both ways into the record are
        // covered.
        r->a = 42;
        strcpy((*r).name, "node");
        BlockLock<Record> again(h);
        EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
        // Ends the second lock early: the guard turns false at once, while r still holds its own
        // lock and the count returns to 1.
        again.unlock();
        EXPECT_FALSE(again);
        EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 1u);
    }
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);
    {
        // A fresh lock has to find the values written under the earlier one, since unlocking keeps
        // the contents.
        BlockLock<Record> r(h);
        EXPECT_EQ(r->a, 42);
        EXPECT_STREQ(r->name, "node");
    }
    floatfree(h);
}

TEST_F(MemoryTest, BlockLockOfNoneOrDiscardedIsFalse) {
    BlockLock<int> none(0);
    EXPECT_FALSE(none);
    EXPECT_EQ(none.get(), nullptr);

    HGLOBAL h = floatdiscardalloc(16);
    // Drops the contents but keeps the handle, which leaves a nonzero handle that has nothing to
    // lock.
    GlobalDiscard(h);
    ASSERT_TRUE(GlobalFlags(h) & GMEM_DISCARDED);
    {
        BlockLock<int> p(h);
        EXPECT_FALSE(p);
    }
    // A guard that got no pointer must leave the lock count at 0 when it goes out of scope.
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);
    floatfree(h);
}

}  // namespace

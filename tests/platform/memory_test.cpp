// Moveable blocks: contents, locking, discarding under the budget and the
// allocation-failure hook.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/hooks.h"
#include "platform/kernel.h"

namespace {

// Checks the Global memory calls by their handles, sizes, flags and block contents. The discard
// budget, the failure hook and the block count outlast a single test, so the fixture notes the
// count first and afterwards frees what make handed out, puts both settings back to 0 and expects
// the old count again. The tests go from plain blocks and locks to discarding, and then arm the
// hook to see that failed calls leave a block as it was.
class MemoryTest : public ::testing::Test {
protected:
    void SetUp() override { blocksBefore = cwGlobalBlockCount(); }
    void TearDown() override {
        for (HGLOBAL h : made)
            GlobalFree(h);
        cwSetDiscardBudget(0);
        cwHookFailAllocation(0);
        EXPECT_EQ(cwGlobalBlockCount(), blocksBefore);
    }
    HGLOBAL make(UINT flags, DWORD size) {
        HGLOBAL h = GlobalAlloc(flags, size);
        if (h)
            made.push_back(h);
        return h;
    }
    // Covers from up to but not including to. A block that cannot be locked, such as a discarded
    // one, answers false.
    bool allBytes(HGLOBAL h, DWORD from, DWORD to, unsigned char v) {
        unsigned char *p = (unsigned char *)GlobalLock(h);
        if (!p)
            return false;
        bool ok = true;
        for (DWORD i = from; i < to; i++)
            ok = ok && p[i] == v;
        GlobalUnlock(h);
        return ok;
    }
    void fill(HGLOBAL h, DWORD n, unsigned char v) {
        unsigned char *p = (unsigned char *)GlobalLock(h);
        ASSERT_NE(p, nullptr);
        memset(p, v, n);
        GlobalUnlock(h);
    }
    DWORD blocksBefore = 0;
    std::vector<HGLOBAL> made;
};

TEST_F(MemoryTest, NewBlockIsZeroedAndSized) {
    HGLOBAL h = make(GHND, 300);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(GlobalSize(h), 300u);
    EXPECT_TRUE(allBytes(h, 0, 300, 0));
    EXPECT_EQ(cwGlobalBlockCount(), blocksBefore + 1);
}

TEST_F(MemoryTest, ReallocKeepsContentsAndZeroesGrowth) {
    HGLOBAL h = make(GHND, 64);
    fill(h, 64, 0xAB);
    // Shrinking and growing again must not bring the old bytes back.
    ASSERT_EQ(GlobalReAlloc(h, 8, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    ASSERT_EQ(GlobalReAlloc(h, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    EXPECT_EQ(GlobalSize(h), 4096u);
    EXPECT_TRUE(allBytes(h, 0, 8, 0xAB));
    // Bytes 8 to 63 held 0xAB before the shrink, so zeroing just what lies past the block's
    // largest earlier size would fail here.
    EXPECT_TRUE(allBytes(h, 8, 4096, 0));
}

TEST_F(MemoryTest, LockCountsNest) {
    HGLOBAL h = make(GHND, 16);
    void *a = GlobalLock(h);
    void *b = GlobalLock(h);
    EXPECT_EQ(a, b);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
    EXPECT_TRUE(GlobalUnlock(h));
    // Unlock answers whether locks remain: 2 to 1 is true, 1 to 0 is false, which here means
    // released and not failed.
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);
}

TEST_F(MemoryTest, LockedBlockShrinksInPlaceButDoesNotMoveUnasked) {
    HGLOBAL h = make(GHND, 256);
    void *p = GlobalLock(h);
    EXPECT_EQ(GlobalReAlloc(h, 100, GMEM_ZEROINIT), h);
    // This extra lock is taken just to compare addresses and is given back at once, so one lock
    // still holds when growth is refused below.
    EXPECT_EQ(GlobalLock(h), p);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_ZEROINIT), 0u);
    EXPECT_EQ(GlobalSize(h), 100u);
    GlobalUnlock(h);
}

TEST_F(MemoryTest, FreedHandleIsDeadEvenWhenItsSlotIsReused) {
    HGLOBAL h = GlobalAlloc(GHND, 32);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(GlobalFree(h), 0u);
    EXPECT_EQ(cwGlobalBlockCount(), blocksBefore);
    HGLOBAL again = make(GHND, 32);
    ASSERT_NE(again, 0u);
    EXPECT_NE(again, h);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    // GlobalFree answers 0 for success and the handle itself for failure.
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_EQ(GlobalFree(0), 0u);
}

TEST_F(MemoryTest, BudgetDiscardsLeastRecentlyUsedUnlockedBlocks) {
    cwSetDiscardBudget(3000);
    HGLOBAL a = make(GHND | GMEM_DISCARDABLE, 1000);
    HGLOBAL b = make(GHND | GMEM_DISCARDABLE, 1000);
    HGLOBAL c = make(GHND | GMEM_DISCARDABLE, 1000);
    HGLOBAL plain = make(GHND, 100000);  // ordinary blocks do not count
    // a was used last, b is held locked: c is the one to go.
    GlobalLock(a);
    GlobalUnlock(a);
    void *held = GlobalLock(b);
    ASSERT_NE(held, nullptr);
    // The three earlier discardable blocks fill the budget exactly; a fourth would make 4000 of
    // 3000, so 1000 bytes have to go.
    HGLOBAL d = make(GHND | GMEM_DISCARDABLE, 1000);

    EXPECT_EQ(GlobalFlags(c) & GMEM_DISCARDED, (UINT)GMEM_DISCARDED);
    EXPECT_EQ(GlobalLock(c), nullptr);
    EXPECT_EQ(GlobalSize(c), 0u);
    for (HGLOBAL kept : {a, b, d, plain})
        EXPECT_EQ(GlobalFlags(kept) & GMEM_DISCARDED, 0u);
    EXPECT_EQ(GlobalLock(b), held);
    GlobalUnlock(b);
    GlobalUnlock(b);

    // A discarded block comes back, zeroed, through GlobalReAlloc.
    ASSERT_EQ(GlobalReAlloc(c, 1000, GMEM_MOVEABLE), c);
    EXPECT_EQ(GlobalFlags(c) & GMEM_DISCARDED, 0u);
    EXPECT_TRUE(allBytes(c, 0, 1000, 0));
    // The five are a, b, c, d and plain; c came back under its old handle and not as a new block.
    EXPECT_EQ(cwGlobalBlockCount(), blocksBefore + 5);
}

TEST_F(MemoryTest, LockedBlocksSurviveCompaction) {
    cwSetDiscardBudget(10000);
    HGLOBAL a = make(GHND | GMEM_DISCARDABLE, 1000);
    HGLOBAL b = make(GHND | GMEM_DISCARDABLE, 1000);
    GlobalLock(a);
    EXPECT_EQ(GlobalDiscard(a), 0u);
    // Asking for all there is discards b but not the locked a: 10000 - 1000 = 9000.
    EXPECT_EQ(GlobalCompact((DWORD)-1), 9000u);
    EXPECT_EQ(GlobalFlags(a) & GMEM_DISCARDED, 0u);
    EXPECT_EQ(GlobalFlags(b) & GMEM_DISCARDED, (UINT)GMEM_DISCARDED);
    GlobalUnlock(a);
    EXPECT_EQ(GlobalDiscard(a), a);
    EXPECT_EQ(GlobalCompact(0), 10000u);
}

TEST_F(MemoryTest, MakingABlockDiscardableCountsItAgainstTheBudget) {
    cwSetDiscardBudget(1500);
    HGLOBAL a = make(GHND | GMEM_DISCARDABLE, 1000);
    HGLOBAL b = make(GHND, 1000);
    // With GMEM_MODIFY the size of 0 is ignored and just the flags change. The 1000 bytes of b now
    // join those of a, 2000 against 1500, and the older a goes, not b itself.
    ASSERT_EQ(GlobalReAlloc(b, 0, GMEM_MODIFY | GMEM_DISCARDABLE), b);
    EXPECT_EQ(GlobalFlags(b) & GMEM_DISCARDABLE, (UINT)GMEM_DISCARDABLE);
    EXPECT_EQ(GlobalFlags(a) & GMEM_DISCARDED, (UINT)GMEM_DISCARDED);
    EXPECT_EQ(GlobalFlags(b) & GMEM_DISCARDED, 0u);
}

struct FailCase {
    const char *name;
    int nth;
    int succeedFirst;  // allocations that still work before the failing one
};

class FailHookTest : public MemoryTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(FailHookTest, NthAllocationAndLaterOnesFailUntilReset) {
    const FailCase &fc = GetParam();
    HGLOBAL keep = make(GHND, 16);
    fill(keep, 16, 0x77);
    // Armed after keep is made, so keep does not use up one of the counted allocations. With nth
    // 3, two succeed, the third fails and so does the resize after it.
    cwHookFailAllocation(fc.nth);
    for (int i = 0; i < fc.succeedFirst; i++)
        EXPECT_NE(make(GHND, 8), 0u) << "allocation " << i + 1;
    EXPECT_EQ(GlobalAlloc(GHND, 8), 0u);
    // A failed resize leaves the block and its contents as they were.
    EXPECT_EQ(GlobalReAlloc(keep, 64, GMEM_MOVEABLE | GMEM_ZEROINIT), 0u);
    EXPECT_EQ(GlobalSize(keep), 16u);
    EXPECT_TRUE(allBytes(keep, 0, 16, 0x77));
    cwHookFailAllocation(0);
    EXPECT_NE(make(GHND, 8), 0u);
}

INSTANTIATE_TEST_SUITE_P(Hook, FailHookTest,
                         ::testing::Values(FailCase{"next", 1, 0}, FailCase{"third", 3, 2}),
                         [](const ::testing::TestParamInfo<FailCase> &i) { return i.param.name; });

TEST_F(MemoryTest, ResizeCountsAsAnAllocationForTheHook) {
    HGLOBAL h = make(GHND, 16);
    cwHookFailAllocation(1);
    EXPECT_EQ(GlobalReAlloc(h, 32, GMEM_MOVEABLE), 0u);
    EXPECT_EQ(GlobalSize(h), 16u);
}

}  // namespace

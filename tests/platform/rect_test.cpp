// Rectangle helpers.
#include <gtest/gtest.h>

#include "platform/gdi.h"

namespace {

// Checks rectangle arithmetic through a table of pairs and then one rectangle changed step by
// step, with right and bottom edges counted as outside throughout.
struct PairCase {
    RECT a, b;
    BOOL meets;
    RECT inter;
    RECT uni;
};

TEST(Rects, IntersectAndUnion) {
    const PairCase cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, TRUE, {5, 5, 10, 10}, {0, 0, 15, 15}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, FALSE, {0, 0, 0, 0}, {0, 0, 20, 10}},  // touching only
        {{0, 0, 10, 10}, {30, 30, 40, 40}, FALSE, {0, 0, 0, 0}, {0, 0, 40, 40}},
        {{0, 0, 10, 10}, {3, 3, 3, 8}, FALSE, {0, 0, 0, 0}, {0, 0, 10, 10}},     // empty b adds nothing
    };
    for (const auto &c : cases) {
        // Starts with non-zero junk, so a disjoint pair passes only if the call really writes an
        // empty rectangle to the output.
        RECT out{1, 2, 3, 4};
        EXPECT_EQ(IntersectRect(&out, &c.a, &c.b), c.meets);
        EXPECT_TRUE(EqualRect(&out, &c.inter));
        UnionRect(&out, &c.a, &c.b);
        EXPECT_TRUE(EqualRect(&out, &c.uni));
    }
}

TEST(Rects, EmptinessAndPoints) {
    RECT r;
    SetRect(&r, 2, 2, 5, 4);
    EXPECT_FALSE(IsRectEmpty(&r));
    EXPECT_TRUE(PtInRect(&r, POINT{2, 2}));
    EXPECT_FALSE(PtInRect(&r, POINT{5, 3}));
    EXPECT_FALSE(PtInRect(&r, POINT{4, 4}));
    // Moves left from 2 to 4 and right from 5 to 3; the offset below then gives left 14 and top 3.
    InflateRect(&r, -2, 0);
    EXPECT_TRUE(IsRectEmpty(&r));  // right < left
    OffsetRect(&r, 10, 1);
    EXPECT_EQ(r.left, 14);
    EXPECT_EQ(r.top, 3);
    RECT c;
    CopyRect(&c, &r);
    EXPECT_TRUE(EqualRect(&c, &r));
    SetRectEmpty(&c);
    EXPECT_TRUE(IsRectEmpty(&c));
}

}  // namespace

// The growable array: growth sequence, swap-from-the-end removal, shrinking,
// the minimum capacity, aliases and clearing.
#include "support/report/growable_array.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Checks how the array manages its storage, with each fixture test starting from a fresh int
// array. Appends and removals go through the array, while reads mostly go through the alias, a
// pointer the array rewrites whenever its block moves; a stale alias would therefore show up as
// wrong contents. A full array grows to its new count / 0.8, and a removal that leaves it under
// 0.6 full shrinks it to count / 0.8, both truncated.
struct Array : ::testing::Test {
    growable_array a{};
    int* view = nullptr;  // follows the storage through the alias
    // The array keeps the address of view, not its value, so view must live as long as the array.
    void SetUp() override { array_init(&a, sizeof(int), reinterpret_cast<void**>(&view)); }
    void TearDown() override { std::free(a.data); }  // arrays are never released by the program
    void append(int v) { array_append(&a, &v); }
    std::vector<int> contents() const { return {view, view + a.count}; }
};

TEST_F(Array, InitStartsEmptyAtTheInitialCapacity) {
    EXPECT_EQ(a.count, 0u);
    EXPECT_EQ(a.capacity, 1u);
    EXPECT_EQ(a.minimum_capacity, 1u);
    EXPECT_EQ(a.element_size, sizeof(int));
    EXPECT_EQ(a.growth, 60.0f);
    EXPECT_EQ(view, a.data);
}

TEST_F(Array, AppendGrowsToEightyPercentFull) {
    // Only an append to a full array changes the capacity: the 6th element gives 6 / 0.8 = 7.5, so
    // 7, and the 7th then fits.
    struct {
        uint32_t count_after, capacity_after;
    } steps[] = {{1, 1}, {2, 2}, {3, 3}, {4, 5}, {5, 5}, {6, 7}, {7, 7}, {8, 10}, {10, 10}, {11, 13},
                 {13, 13}, {14, 17}, {17, 17}, {18, 22}, {23, 28}, {29, 36}, {37, 46}};
    int next = 0;
    for (const auto& s : steps) {
        while (a.count < s.count_after) append(next++ * 3);
        EXPECT_EQ(a.capacity, s.capacity_after) << "count " << s.count_after;
        EXPECT_EQ(view, a.data);
    }
    for (uint32_t i = 0; i < a.count; ++i) ASSERT_EQ(*array_at<int>(&a, i), static_cast<int>(i) * 3);
}

TEST_F(Array, RemoveMovesTheLastElementIntoTheGap) {
    for (int v : {10, 11, 12, 13, 14, 15, 16, 17}) append(v);  // capacity 10, 80 % full
    array_remove(&a, 1);
    EXPECT_EQ(contents(), (std::vector<int>{10, 17, 12, 13, 14, 15, 16}));
    EXPECT_EQ(a.capacity, 10u);  // 0.7 full: no shrink

    // Removing the last element copies nothing: every slot keeps its bytes.
    void* before = a.data;
    array_remove(&a, a.count - 1);
    EXPECT_EQ(contents(), (std::vector<int>{10, 17, 12, 13, 14, 15}));
    EXPECT_EQ(view[6], 16);
    // Six of ten is exactly 0.6, which does not shrink, so the block stays and view[6] above was
    // still inside it.
    EXPECT_EQ(a.data, before);

    // Out of range and empty arrays are left alone.
    array_remove(&a, 6);
    array_remove(&a, 1000);
    EXPECT_EQ(a.count, 6u);
}

TEST_F(Array, SparseArrayShrinksAndTheAliasFollows) {
    for (int v : {1, 2, 3}) append(v);
    ASSERT_EQ(a.capacity, 3u);
    // Grows to 5 slots and then gives one element back, which leaves 3 of 5 in use, still at the
    // limit.
    append(4);
    array_remove(&a, 3);
    ASSERT_EQ(a.count, 3u);
    ASSERT_EQ(a.capacity, 5u);
    void* before = a.data;
    array_remove(&a, 0);  // fill 2/5 = 0.4 < 0.6
    EXPECT_EQ(a.count, 2u);
    EXPECT_EQ(a.capacity, 2u);  // 2 / 0.8 = 2.5, truncated
    EXPECT_NE(a.data, before);
    EXPECT_EQ(view, a.data);
    EXPECT_EQ(contents(), (std::vector<int>{3, 2}));
}

TEST_F(Array, NeverShrinksBelowTheMinimum) {
    for (int v = 0; v < 5; ++v) append(v);
    while (a.count) array_remove(&a, 0);
    EXPECT_EQ(a.capacity, 1u);

    growable_array big{};
    initial_capacity = 4;
    array_init(&big, sizeof(int), nullptr);
    // The minimum is copied into the array by array_init, so the global can be put back at once
    // for the other tests while big keeps 4.
    initial_capacity = 1;
    for (int v = 0; v < 4; ++v) array_append(&big, &v);
    for (int n = 3; n >= 0; --n) {
        array_remove(&big, 0);
        EXPECT_EQ(big.capacity, 4u) << "count " << n;
    }
    EXPECT_EQ(big.count, 0u);
    array_remove(&big, 0);
    EXPECT_EQ(big.count, 0u);
    std::free(big.data);
}

TEST_F(Array, ClearGivesBackTheStorage) {
    for (int v = 0; v < 37; ++v) append(v);
    ASSERT_EQ(a.capacity, 46u);
    array_clear(&a);
    EXPECT_EQ(a.count, 0u);
    EXPECT_EQ(a.capacity, 1u);
    EXPECT_EQ(view, a.data);
    EXPECT_NE(a.data, nullptr);
    append(99);
    EXPECT_EQ(contents(), std::vector<int>{99});
}

TEST(GrowableArray, LargeElementsAreCopiedWhole) {
    struct record {
        double values[5];
        char tag;
    };
    growable_array a{};
    array_init(&a, sizeof(record), nullptr);
    for (int i = 0; i < 20; ++i) {
        record r{{i * 1.0, i * 2.0, i * 3.0, i * 4.0, i * 5.0}, static_cast<char>('a' + i)};
        array_append(&a, &r);
    }
    array_remove(&a, 0);
    const record* moved = array_at<record>(&a, 0);
    EXPECT_EQ(moved->tag, 'a' + 19);
    EXPECT_EQ(moved->values[4], 95.0);
    // Index 18 is now the last element and kept its own values: 18 x 3 = 54.
    EXPECT_EQ(array_at<record>(&a, 18)->values[2], 54.0);
    std::free(a.data);
}

}  // namespace

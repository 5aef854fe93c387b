#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "physics/DensePool.h"

namespace {

// Odd-sized, so that a slot rounded wrong would overlap its neighbour.
struct Record {
    explicit Record(int v) : value(v) {
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(v);
    }
    ~Record() { ++destroyed; }
    int value;
    unsigned char bytes[91];
    static inline int destroyed = 0;
};

using Pool = engine::DensePool<Record>;

// Objects made one after another stand whole and apart, each from a line
// of its own start (fresh ones side by side, in the order they were made,
// past a chunk's end too), are destroyed when freed, and a freed slot is
// taken again first.
TEST(DensePool, ObjectsStandWholeApartOnLinesOfTheirOwnAndFreedSlotsComeBackFirst) {
    std::vector<Record*> made;
    for (int i = 0; i < 2000; ++i) made.push_back(Pool::Make(i));
    size_t inOrder = 0;
    for (size_t i = 0; i < made.size(); ++i) {
        // Sanitized, each is a heap block of its own: apart and whole alone.
        if (engine::kAddressSanitized) continue;
        const auto at = reinterpret_cast<uintptr_t>(made[i]);
        EXPECT_EQ(at % 64, 0u) << i;
        if (i > 0 && at == reinterpret_cast<uintptr_t>(made[i - 1]) + 128) ++inOrder;
    }
    for (size_t i = 0; i < made.size(); ++i) {
        ASSERT_EQ(made[i]->value, static_cast<int>(i));
        for (unsigned char b : made[i]->bytes) ASSERT_EQ(b, static_cast<unsigned char>(i)) << i;
    }
    std::set<Record*> apart(made.begin(), made.end());
    EXPECT_EQ(apart.size(), made.size());
    if (!engine::kAddressSanitized) {
        EXPECT_GT(inOrder, made.size() * 9 / 10) << "fresh objects should follow one another, a slot apart";
    }

    const int before = Record::destroyed;
    Record* freed = made[700];
    Pool::Free(freed);
    EXPECT_EQ(Record::destroyed, before + 1);
    Pool::Free(nullptr);
    EXPECT_EQ(Record::destroyed, before + 1);
    Record* again = Pool::Make(-1);
    if (!engine::kAddressSanitized) {
        EXPECT_EQ(again, freed) << "a freed slot should be taken again first";
    }
    EXPECT_EQ(made[699]->value, 699);
    EXPECT_EQ(made[701]->value, 701);
    made[700] = again;
    for (Record* r : made) Pool::Free(r);
    EXPECT_EQ(Record::destroyed, before + 1 + static_cast<int>(made.size()));
}

}  // namespace

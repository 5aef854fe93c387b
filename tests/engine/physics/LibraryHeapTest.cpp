#include <gtest/gtest.h>

#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "physics/LibraryHeap.h"

namespace {

// Every size the library may ask for, small and large, comes back aligned as
// asked, whole (written end to end while the others live), and apart from
// every other live block; a small block given back is taken again first.
TEST(LibraryHeap, BlocksAreAlignedWholeApartAndTakenAgain) {
    const size_t sizes[] = {1, 15, 16, 17, 48, 64, 200, 255, 256, 257, 1000, 70000};
    for (int alignment : {16, 64}) {
        std::vector<void*> live;
        for (size_t size : sizes) {
            for (int copy = 0; copy < 3; ++copy) {
                void* p = btAlignedAlloc(size, alignment);
                ASSERT_NE(p, nullptr) << size;
                EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % static_cast<uintptr_t>(alignment), 0u)
                    << size << " at " << alignment;
                std::memset(p, static_cast<int>(size & 0xff), size);
                live.push_back(p);
            }
        }
        size_t k = 0;
        for (size_t size : sizes)
            for (int copy = 0; copy < 3; ++copy, ++k) {
                const auto* bytes = static_cast<const unsigned char*>(live[k]);
                for (size_t i = 0; i < size; ++i)
                    ASSERT_EQ(bytes[i], static_cast<unsigned char>(size & 0xff)) << size << " byte " << i;
            }
        for (void* p : live) btAlignedFree(p);
    }
    if (!engine::LibraryHeapInUse()) GTEST_SKIP() << "the C library's heap is in use (sanitized build)";
    std::set<void*> given;
    for (int i = 0; i < 4; ++i) {
        void* p = btAlignedAlloc(48, 16);
        given.insert(p);
        btAlignedFree(p);
    }
    EXPECT_EQ(given.size(), 1u) << "a node given back and taken again should be the same block";
}

}  // namespace

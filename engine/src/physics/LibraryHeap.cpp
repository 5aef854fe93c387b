#include "physics/LibraryHeap.h"

#include "physics/DensePool.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace engine {
namespace {

// Blocks of up to 256 bytes in steps of 16 (the library asks for 16-byte
// alignment), cut from 64 KiB slabs that each hold one size. Anything larger,
// or more strictly aligned, is the C library's.
constexpr size_t kStep = 16;
constexpr size_t kLargest = 256;
constexpr size_t kSizes = kLargest / kStep;
constexpr size_t kSlab = size_t{64} * 1024;

struct Block {
    Block* next;
};

struct Slab {
    uintptr_t base;
    size_t size;  // index into the free lists
};

class Heap {
public:
    void* Take(size_t size, int alignment) {
        if (size == 0) size = 1;
        if (size > kLargest || alignment > static_cast<int>(kStep)) return Large(size, alignment);
        const size_t k = (size - 1) / kStep;
        std::lock_guard<std::mutex> hold(lock_);
        if (!free_[k] && !Grow(k)) return nullptr;
        Block* b = free_[k];
        free_[k] = b->next;
        return b;
    }

    void Give(void* p) {
        if (!p) return;
        const uintptr_t base = reinterpret_cast<uintptr_t>(p) & ~(uintptr_t{kSlab} - 1);
        std::lock_guard<std::mutex> hold(lock_);
        auto at = std::lower_bound(slabs_.begin(), slabs_.end(), base,
                                   [](const Slab& s, uintptr_t b) { return s.base < b; });
        if (at == slabs_.end() || at->base != base) {
            std::free(p);  // a large block
            return;
        }
        Block* b = static_cast<Block*>(p);
        b->next = free_[at->size];
        free_[at->size] = b;
    }

private:
    static void* Large(size_t size, int alignment) {
        const size_t a = std::max(static_cast<size_t>(std::max(alignment, 1)), alignof(std::max_align_t));
        return std::aligned_alloc(a, (size + a - 1) / a * a);
    }

    bool Grow(size_t k) {
        void* memory = std::aligned_alloc(kSlab, kSlab);
        if (!memory) return false;
        const Slab slab{reinterpret_cast<uintptr_t>(memory), k};
        slabs_.insert(std::upper_bound(slabs_.begin(), slabs_.end(), slab.base,
                                       [](uintptr_t b, const Slab& s) { return b < s.base; }),
                      slab);
        const size_t size = (k + 1) * kStep;
        char* bytes = static_cast<char*>(memory);
        for (size_t offset = 0; offset + size <= kSlab; offset += size) {
            Block* b = reinterpret_cast<Block*>(bytes + offset);
            b->next = free_[k];
            free_[k] = b;
        }
        return true;
    }

    std::mutex lock_;
    Block* free_[kSizes] = {};
    std::vector<Slab> slabs_;  // by base
};

// Never destroyed: the library may free blocks from destructors that run
// after this file's statics are gone.
Heap& TheHeap() {
    static Heap* heap = new Heap;
    return *heap;
}

void* Allocate(size_t size, int alignment) { return TheHeap().Take(size, alignment); }
void Release(void* p) { TheHeap().Give(p); }

// Before main, so that no block the library frees came from elsewhere.
const bool g_installed = [] {
    if (kAddressSanitized) return false;
    btAlignedAllocSetCustomAligned(Allocate, Release);
    return true;
}();

}  // namespace

bool LibraryHeapInUse() { return g_installed; }

}  // namespace engine

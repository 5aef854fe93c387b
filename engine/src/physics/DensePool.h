#pragma once
// Objects of one type side by side, in the order they were made, each on a
// cache line of its own start: the physics library walks its bodies, and the
// engine their entries, every step, and a large level's thousands of them
// then sit on as few lines as they can, in the order the walks meet them,
// instead of scattered among every other allocation of their objects.
//
// Made and freed on the engine's thread, as every physics object is. A freed
// slot is taken again first. The chunks are kept for the process
// (a pool is never destroyed: a body may outlive the world that made it).
// Under the address sanitizer every object is a heap block of its own, so
// that a use of a freed one is still caught.
#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace engine {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitized = true;
#else
inline constexpr bool kAddressSanitized = false;
#endif
#else
inline constexpr bool kAddressSanitized = false;
#endif

template <class T>
class DensePool {
public:
    template <class... Args>
    static T* Make(Args&&... args) {
        if constexpr (kAddressSanitized) return new T(std::forward<Args>(args)...);
        return ::new (The().Take()) T(std::forward<Args>(args)...);
    }

    static void Free(T* p) {
        if (!p) return;
        if constexpr (kAddressSanitized) {
            delete p;
        } else {
            p->~T();
            The().free_.push_back(p);
        }
    }

private:
    static constexpr size_t kLine = 64;
    static constexpr size_t kSlot = (sizeof(T) + kLine - 1) / kLine * kLine;
    static constexpr size_t kChunk = size_t{64} * 1024 < 16 * kSlot ? 16 * kSlot : size_t{64} * 1024;
    static_assert(alignof(T) <= kLine, "a slot starts a cache line, no more strictly aligned");

    static DensePool& The() {
        static DensePool* pool = new DensePool;
        return *pool;
    }

    void* Take() {
        if (!free_.empty()) {
            void* p = free_.back();
            free_.pop_back();
            return p;
        }
        if (next_ == end_) {
            next_ = static_cast<char*>(std::aligned_alloc(kLine, kChunk));
            if (!next_) throw std::bad_alloc();
            end_ = next_ + kChunk / kSlot * kSlot;
        }
        void* p = next_;
        next_ += kSlot;
        return p;
    }

    char* next_ = nullptr;
    char* end_ = nullptr;
    std::vector<void*> free_;
};

}  // namespace engine

#pragma once
// The most recent entries of a record kept for tests and tools (log lines,
// analytics calls), at most `limit`, the oldest half dropped at a time. A
// dropped entry keeps its storage for an entry that follows: once the
// history has been full, keeping a new entry allocates nothing as long as
// its strings and lists fit in what an earlier one held.
#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

template <class T>
class RecycledHistory {
public:
    explicit RecycledHistory(size_t limit) : limit_(limit < 2 ? 2 : limit) {}

    // The new newest entry, to be filled in by the caller: a fresh one, or a
    // dropped one still holding its old contents.
    T& Next() {
        if (items_.size() >= limit_) {
            const size_t half = limit_ / 2;
            for (size_t i = 0; i < half; ++i) spare_.push_back(std::move(items_[i]));
            items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(half));
        }
        if (spare_.empty()) return items_.emplace_back();
        items_.push_back(std::move(spare_.back()));
        spare_.pop_back();
        return items_.back();
    }

    // Oldest first.
    const std::vector<T>& Items() const { return items_; }

    void Clear() {
        for (T& item : items_) spare_.push_back(std::move(item));
        items_.clear();
    }

private:
    size_t limit_;
    std::vector<T> items_;
    std::vector<T> spare_;
};

}  // namespace engine

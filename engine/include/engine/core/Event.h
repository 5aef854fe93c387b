#pragma once
// Multicast events with subscriptions that release themselves when the
// Subscription object goes away (a routine frame or a component member).
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> release) : release_(std::move(release)) {}
    Subscription(Subscription&& o) noexcept : release_(std::move(o.release_)) { o.release_ = nullptr; }
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            Release();
            release_ = std::move(o.release_);
            o.release_ = nullptr;
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Release(); }
    void Release() {
        if (release_) {
            auto r = std::move(release_);
            release_ = nullptr;
            r();
        }
    }
    bool Active() const { return static_cast<bool>(release_); }

private:
    std::function<void()> release_;
};

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() : state_(std::make_shared<State>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Scoped: the handler is removed when the returned subscription dies.
    [[nodiscard]] Subscription Subscribe(Handler handler) {
        uint64_t id = Add(std::move(handler));
        std::weak_ptr<State> weak = state_;
        return Subscription([weak, id] {
            if (auto s = weak.lock()) RemoveFrom(*s, id);
        });
    }
    // Unscoped: kept until Remove(id) or Clear().
    uint64_t Add(Handler handler) {
        uint64_t id = ++state_->nextId;
        state_->handlers.push_back({id, std::move(handler)});
        return id;
    }
    void Remove(uint64_t id) { RemoveFrom(*state_, id); }
    void Clear() { state_->handlers.clear(); }
    size_t Count() const {
        size_t n = 0;
        for (auto& h : state_->handlers) n += h.fn ? 1 : 0;
        return n;
    }

    // Handlers added during the call run from the next call on; handlers
    // removed during the call no longer run.
    void Invoke(Args... args) {
        auto keep = state_;
        size_t n = keep->handlers.size();
        ++keep->depth;
        for (size_t i = 0; i < n && i < keep->handlers.size(); ++i) {
            if (keep->handlers[i].fn) {
                auto fn = keep->handlers[i].fn;
                fn(args...);
            }
        }
        if (--keep->depth == 0) Compact(*keep);
    }

private:
    struct Entry {
        uint64_t id;
        Handler fn;
    };
    struct State {
        std::vector<Entry> handlers;
        uint64_t nextId = 0;
        int depth = 0;
    };
    static void RemoveFrom(State& s, uint64_t id) {
        for (auto& e : s.handlers)
            if (e.id == id) e.fn = nullptr;
        if (s.depth == 0) Compact(s);
    }
    static void Compact(State& s) {
        std::erase_if(s.handlers, [](const Entry& e) { return !e.fn; });
    }
    std::shared_ptr<State> state_;
};

}  // namespace engine

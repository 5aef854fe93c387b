#pragma once
// Routines: C++20 coroutines owned by a component, resumed by the engine's
// scheduler at fixed points of the frame.
//
//   Routine Blink() {
//       for (;;) { co_await Wait::For(0.5f); Toggle(); }
//   }
//   StartRoutine(Blink());
//
// A wait object only describes the wait (kind and seconds). The deadline of
// each waiting routine lives in the scheduler, so one cached wait object can
// be shared by any number of routines at once.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

enum class WaitKind : uint8_t {
    NextFrame,
    Seconds,      // scaled time
    RealSeconds,  // unscaled time
    EndOfFrame,
    PhysicsStep,
    Routine,      // another routine ends
    Condition,
};

// Immutable description of a wait.
class WaitInstruction {
public:
    constexpr WaitInstruction(WaitKind kind, float seconds = 0) : kind_(kind), seconds_(seconds) {}
    constexpr WaitKind Kind() const { return kind_; }
    constexpr float Seconds() const { return seconds_; }

private:
    WaitKind kind_;
    float seconds_;
};

inline constexpr WaitInstruction NextFrame() { return WaitInstruction(WaitKind::NextFrame); }
inline constexpr WaitInstruction WaitSeconds(float s) { return WaitInstruction(WaitKind::Seconds, s); }
inline constexpr WaitInstruction WaitRealSeconds(float s) { return WaitInstruction(WaitKind::RealSeconds, s); }
inline constexpr WaitInstruction WaitEndOfFrame() { return WaitInstruction(WaitKind::EndOfFrame); }
inline constexpr WaitInstruction WaitPhysicsStep() { return WaitInstruction(WaitKind::PhysicsStep); }

// Resumes once the condition holds, checked where the frame's waits resume.
struct WaitUntil {
    std::function<bool()> condition;
};
struct WaitWhile {
    std::function<bool()> condition;
};

class RoutineScheduler;

// A started routine, by value. Stopping through it after the routine ended
// is harmless.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(uint64_t id) : id_(id) {}
    uint64_t Id() const { return id_; }
    // It was started (it may have ended since).
    explicit operator bool() const { return id_ != 0; }
    bool Running() const;

private:
    uint64_t id_ = 0;
};

class Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        uint64_t id = 0;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        struct InstructionAwaiter {
            WaitInstruction wait;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type> h) const;
            void await_resume() const noexcept {}
        };
        struct ConditionAwaiter {
            std::function<bool()> condition;
            bool invert;
            bool await_ready() const { return invert ? !condition() : condition(); }
            void await_suspend(std::coroutine_handle<promise_type> h);
            void await_resume() const noexcept {}
        };
        struct RoutineAwaiter {
            uint64_t awaited;
            bool await_ready() const;
            void await_suspend(std::coroutine_handle<promise_type> h) const;
            void await_resume() const noexcept {}
        };

        InstructionAwaiter await_transform(const WaitInstruction& w) { return {w}; }
        // A null wait object waits for the next frame.
        InstructionAwaiter await_transform(const WaitInstruction* w) {
            return {w ? *w : WaitInstruction(WaitKind::NextFrame)};
        }
        ConditionAwaiter await_transform(WaitUntil w) { return {std::move(w.condition), false}; }
        ConditionAwaiter await_transform(WaitWhile w) { return {std::move(w.condition), true}; }
        RoutineAwaiter await_transform(RoutineHandle h) { return {h.Id()}; }
        // Starts the nested routine on the same owner and waits for its end.
        RoutineAwaiter await_transform(Routine&& nested);
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    explicit operator bool() const { return static_cast<bool>(handle_); }
    // The scheduler takes the frame over.
    std::coroutine_handle<promise_type> Release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    std::coroutine_handle<promise_type> handle_;
};

}  // namespace engine

#pragma once
// Keeps every running routine with its wait and deadline, and resumes them at
// their points of the frame, in the order they were started.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/routine/Routine.h"

namespace engine {

class Clock;

class RoutineScheduler {
public:
    using Handle = std::coroutine_handle<Routine::promise_type>;

    explicit RoutineScheduler(const Clock* clock) : clock_(clock) { entries_.reserve(256); }
    ~RoutineScheduler();

    // Runs the routine up to its first wait. `name` may be empty.
    uint64_t Start(Routine routine, SlotId owner, SlotId object, std::string_view name);
    void Stop(uint64_t id);
    void StopByName(SlotId owner, std::string_view name);
    void StopAllOf(SlotId owner);
    void StopAllOfObject(SlotId object);
    void StopAll();
    bool Running(uint64_t id) const;
    size_t Count() const;

    // The points of the frame.
    void ResumePhysicsStep();
    void ResumeFrame();  // next frame, seconds, real seconds, conditions, other routines
    void ResumeEndOfFrame();
    void Compact();

    // Called by the awaiters.
    void SetWait(uint64_t id, const WaitInstruction& wait);
    void SetCondition(uint64_t id, std::function<bool()> condition, bool invert);
    void SetAwait(uint64_t id, uint64_t awaited);
    uint64_t CurrentId() const { return current_; }
    SlotId OwnerOf(uint64_t id) const;
    SlotId ObjectOf(uint64_t id) const;

private:
    struct Entry {
        uint64_t id = 0;
        Handle handle;
        SlotId owner;
        SlotId object;
        std::string name;
        WaitKind kind = WaitKind::NextFrame;
        double deadline = 0;
        uint64_t setFrame = 0;
        uint64_t setStep = 0;
        uint64_t awaited = 0;
        std::function<bool()> condition;
        bool invert = false;
        bool running = false;
        bool stopRequested = false;
        bool done = false;
    };
    Entry* Find(uint64_t id);
    const Entry* Find(uint64_t id) const;
    void Resume(size_t index);
    void Finish(size_t index);
    bool Ready(const Entry& e) const;
    // Every change of an entry's wait goes through here, so that the counts
    // below stay true.
    void SetKind(Entry& e, WaitKind kind);
    static size_t Index(WaitKind kind) { return static_cast<size_t>(kind); }

    const Clock* clock_;
    std::vector<Entry> entries_;
    uint64_t nextId_ = 0;
    uint64_t current_ = 0;
    // Where the running routine's entry is; entries move only in Compact,
    // which never runs inside a routine.
    size_t currentIndex_ = 0;
    size_t doneCount_ = 0;
    // Routines not done, by the kind of wait they are in: a point of the
    // frame that no routine waits for skips the list, and so does a frame in
    // which every routine waits on game time that is not yet due.
    size_t waiting_[static_cast<size_t>(WaitKind::Condition) + 1] = {};
    // No wait on game time ends before this. It may be earlier than the
    // soonest one (a routine may have stopped or waited again since), which
    // only costs a look at the list.
    double secondsDue_ = 0;
};

}  // namespace engine

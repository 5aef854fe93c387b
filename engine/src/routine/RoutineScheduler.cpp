/*
 * Runs coroutines cooperatively, keeping one entry per routine with what it waits for. Start runs
 * a routine to its first wait; an awaiter records that wait by id, control falls back to Resume,
 * and the frame, physics step and end of frame passes later resume whatever is due. Finished
 * entries are marked done and stay in place until Compact, so indices hold while routines start,
 * stop and wake one another. Entries are in ascending id order, which the search relies on, and
 * waiting_ counts the unfinished ones by wait kind so that passes can return early.
 */
#include "engine/routine/RoutineScheduler.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <string>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"

namespace engine {

// ---- the coroutine's side --------------------------------------------------

void Routine::promise_type::unhandled_exception() {
    // Rethrowing is how the type of the current exception is recovered. The error goes no further
    // than the log: the coroutine counts as ended, and Resume finishes its entry.
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Routine ended by an error: ") + e.what());
    } catch (...) {
        Log::Error("Routine ended by an unknown error");
    }
}

void Routine::promise_type::InstructionAwaiter::await_suspend(std::coroutine_handle<promise_type> h) const {
    h.promise().scheduler->SetWait(h.promise().id, wait);
}

void Routine::promise_type::ConditionAwaiter::await_suspend(std::coroutine_handle<promise_type> h) {
    h.promise().scheduler->SetCondition(h.promise().id, std::move(condition), invert);
}

// No suspension when there is nothing to wait for, as when a nested routine ran to its end inside
// Start.
bool Routine::promise_type::RoutineAwaiter::await_ready() const {
    return awaited == 0 || !Engine::Get().Scheduler().Running(awaited);
}

void Routine::promise_type::RoutineAwaiter::await_suspend(std::coroutine_handle<promise_type> h) const {
    h.promise().scheduler->SetAwait(h.promise().id, awaited);
}

// The child takes its parent's owner and object, so stopping by either reaches both. It has no
// name, so StopByName passes it over. It has already run to its first wait when the parent
// suspends.
Routine::promise_type::RoutineAwaiter Routine::promise_type::await_transform(Routine&& nested) {
    RoutineScheduler& s = *scheduler;
    uint64_t child = s.Start(std::move(nested), s.OwnerOf(id), s.ObjectOf(id), {});
    return {child};
}

// The Exists check lets a handle outlive the engine and still answer false.
bool RoutineHandle::Running() const { return id_ != 0 && Engine::Exists() && Engine::Get().Scheduler().Running(id_); }

// ---- the scheduler ---------------------------------------------------------

RoutineScheduler::~RoutineScheduler() { StopAll(); }

RoutineScheduler::Entry* RoutineScheduler::Find(uint64_t id) {
    // Most look-ups are a routine setting its own next wait, from inside
    // Resume: the entry in hand, no search.
    if (id == current_ && currentIndex_ < entries_.size() && entries_[currentIndex_].id == id)
        return &entries_[currentIndex_];
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const Entry& e, uint64_t v) { return e.id < v; });
    return (it != entries_.end() && it->id == id) ? &*it : nullptr;
}

const RoutineScheduler::Entry* RoutineScheduler::Find(uint64_t id) const {
    return const_cast<RoutineScheduler*>(this)->Find(id);
}

// Returns 0 for an empty routine. The routine runs before this returns, so the id may belong to
// one that has already ended.
uint64_t RoutineScheduler::Start(Routine routine, SlotId owner, SlotId object, std::string_view name) {
    Handle h = routine.Release();
    if (!h) return 0;
    uint64_t id = ++nextId_;
    h.promise().scheduler = this;
    h.promise().id = id;
    Entry e;
    e.id = id;
    e.handle = h;
    e.owner = owner;
    e.object = object;
    e.name = std::string(name);
    // A starting kind is needed so that the count has something to give back when SetKind or
    // Finish takes the entry out of it.
    e.kind = WaitKind::NextFrame;
    e.setFrame = clock_->frameCount;
    ++waiting_[Index(e.kind)];
    entries_.push_back(std::move(e));
    Resume(entries_.size() - 1);
    return id;
}

void RoutineScheduler::Resume(size_t index) {
    Entry& e = entries_[index];
    if (e.done || e.running) return;
    uint64_t id = e.id;
    Handle h = e.handle;
    // Resumes nest: if routine 5 starts routine 6, current_ goes 5, 6 and back to 5, so that 5's
    // next wait still takes the short path in Find.
    uint64_t previous = current_;
    size_t previousIndex = currentIndex_;
    current_ = id;
    currentIndex_ = index;
    e.running = true;
    // Whatever the old condition captured is released before the routine goes on and perhaps sets
    // a new one.
    e.condition = nullptr;
    h.resume();
    current_ = previous;
    currentIndex_ = previousIndex;
    // Starting other routines inside may have moved the entries.
    Entry& after = entries_[index];
    after.running = false;
    if (after.stopRequested || h.done()) Finish(index);
}

void RoutineScheduler::Finish(size_t index) {
    Entry& e = entries_[index];
    if (e.done) return;
    // Marked before the frame is destroyed, because destructors in it may call back here: Running
    // then says false and a second Finish returns at once.
    e.done = true;
    ++doneCount_;
    --waiting_[Index(e.kind)];
    uint64_t id = e.id;
    Handle h = e.handle;
    e.handle = {};
    e.condition = nullptr;
    // Destroying the frame releases whatever the routine subscribed to.
    if (h) h.destroy();
    // A routine waiting for this one carries on at once.
    for (size_t i = 0; waiting_[Index(WaitKind::Routine)] > 0 && i < entries_.size(); ++i) {
        Entry& w = entries_[i];
        if (!w.done && !w.running && w.kind == WaitKind::Routine && w.awaited == id) Resume(i);
    }
}

// A routine may stop itself, directly or through code it calls. Its frame can't be destroyed while
// it executes, so that case leaves a request which Resume acts on when control returns. Unknown
// ids are ignored.
void RoutineScheduler::Stop(uint64_t id) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.id != id) continue;
        if (e.done) return;
        if (e.running) {
            // Ends at its next wait.
            e.stopRequested = true;
        } else {
            Finish(i);
        }
        return;
    }
}

void RoutineScheduler::StopByName(SlotId owner, std::string_view name) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (!e.done && e.owner == owner && !e.name.empty() && e.name == name) Stop(e.id);
    }
}

// A nested routine has a higher id than the parent awaiting it, so a suspended parent is stopped
// first and isn't woken by its child's end. The size is read again on each pass, so routines
// started meanwhile are reached too.
void RoutineScheduler::StopAllOf(SlotId owner) {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i].done && entries_[i].owner == owner) Stop(entries_[i].id);
}

void RoutineScheduler::StopAllOfObject(SlotId object) {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i].done && entries_[i].object == object) Stop(entries_[i].id);
}

void RoutineScheduler::StopAll() {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i].done) Stop(entries_[i].id);
}

bool RoutineScheduler::Running(uint64_t id) const {
    const Entry* e = Find(id);
    return e && !e->done;
}

size_t RoutineScheduler::Count() const { return entries_.size() - doneCount_; }

// Unknown ids give an empty SlotId; a finished routine still answers until Compact.
SlotId RoutineScheduler::OwnerOf(uint64_t id) const {
    const Entry* e = Find(id);
    return e ? e->owner : SlotId{};
}

SlotId RoutineScheduler::ObjectOf(uint64_t id) const {
    const Entry* e = Find(id);
    return e ? e->object : SlotId{};
}

// Stamps the frame and step so that the wait can't be met in the one that set it. At time 10.0 a
// wait of 0.5 seconds gives deadline 10.5, and secondsDue_ drops from 12 to 10.5, so ResumeFrame
// knows when to look. Real-time deadlines stay out of secondsDue_, which is compared with game
// time.
void RoutineScheduler::SetWait(uint64_t id, const WaitInstruction& wait) {
    Entry* e = Find(id);
    if (!e) return;
    SetKind(*e, wait.Kind());
    e->setFrame = clock_->frameCount;
    e->setStep = clock_->physicsStepCount;
    if (wait.Kind() == WaitKind::Seconds) {
        e->deadline = clock_->time + wait.Seconds();
        secondsDue_ = std::min(secondsDue_, e->deadline);
    } else if (wait.Kind() == WaitKind::RealSeconds)
        e->deadline = clock_->realTime + wait.Seconds();
}

void RoutineScheduler::SetCondition(uint64_t id, std::function<bool()> condition, bool invert) {
    Entry* e = Find(id);
    if (!e) return;
    SetKind(*e, WaitKind::Condition);
    e->setFrame = clock_->frameCount;
    e->condition = std::move(condition);
    e->invert = invert;
}

void RoutineScheduler::SetAwait(uint64_t id, uint64_t awaited) {
    Entry* e = Find(id);
    if (!e) return;
    SetKind(*e, WaitKind::Routine);
    e->awaited = awaited;
}

void RoutineScheduler::SetKind(Entry& e, WaitKind kind) {
    // Finish has already taken a done entry out of the counts.
    if (!e.done) {
        --waiting_[Index(e.kind)];
        ++waiting_[Index(kind)];
    }
    e.kind = kind;
}

bool RoutineScheduler::Ready(const Entry& e) const {
    if (e.done || e.running) return false;
    switch (e.kind) {
        // Strictly later: a wait set in frame 8 is due from frame 9, even one of zero seconds.
        case WaitKind::NextFrame: return clock_->frameCount > e.setFrame;
        case WaitKind::Seconds: return clock_->frameCount > e.setFrame && clock_->time >= e.deadline;
        case WaitKind::RealSeconds: return clock_->frameCount > e.setFrame && clock_->realTime >= e.deadline;
        case WaitKind::Condition: {
            if (clock_->frameCount <= e.setFrame || !e.condition) return false;
            bool v = e.condition();
            // With invert the routine waits for as long as the condition holds.
            return e.invert ? !v : v;
        }
        // Finish normally wakes the waiter directly; this also covers an awaited id that has
        // already left the list.
        case WaitKind::Routine: return !Running(e.awaited);
        // Physics step and end of frame waits belong to their own passes.
        default: return false;
    }
}

void RoutineScheduler::ResumePhysicsStep() {
    if (waiting_[Index(WaitKind::PhysicsStep)] == 0) return;
    // The count is fixed up front, so routines started during the pass are not visited; they have
    // just run to their first wait.
    size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = entries_[i];
        if (!e.done && !e.running && e.kind == WaitKind::PhysicsStep && clock_->physicsStepCount > e.setStep) Resume(i);
    }
}

void RoutineScheduler::ResumeFrame() {
    // With just game-time waits able to come due here, nothing can be ready before the earliest
    // deadline: at time 10.2 with 10.5 due, the scan is skipped.
    const bool onlyGameTime = waiting_[Index(WaitKind::NextFrame)] == 0 &&
                              waiting_[Index(WaitKind::RealSeconds)] == 0 &&
                              waiting_[Index(WaitKind::Routine)] == 0 && waiting_[Index(WaitKind::Condition)] == 0;
    if (onlyGameTime && clock_->time < secondsDue_) return;
    // Worked out again from the waits still pending after this look, and
    // from those set while it goes on (through SetWait).
    secondsDue_ = std::numeric_limits<double>::infinity();
    size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        if (Ready(entries_[i])) {
            Resume(i);
            continue;
        }
        const Entry& e = entries_[i];
        if (!e.done && e.kind == WaitKind::Seconds) secondsDue_ = std::min(secondsDue_, e.deadline);
    }
}

// There is no frame test, but the loop visits an index once, so a routine it resumes that waits
// for the end of frame again stays put until the next call.
void RoutineScheduler::ResumeEndOfFrame() {
    if (waiting_[Index(WaitKind::EndOfFrame)] == 0) return;
    size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = entries_[i];
        if (!e.done && !e.running && e.kind == WaitKind::EndOfFrame) Resume(i);
    }
}

// Erasing shifts indices that Resume, Finish and the passes hold, so this must not be called from
// inside a routine or a pass. The order of the remaining entries is kept, as Find requires.
void RoutineScheduler::Compact() {
    if (doneCount_ == 0) return;
    std::erase_if(entries_, [](const Entry& e) { return e.done; });
    doneCount_ = 0;
}

}  // namespace engine

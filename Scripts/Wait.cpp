#include "Scripts/Wait.h"

#include <array>
#include <cmath>
#include <cstddef>

using engine::WaitInstruction;
using engine::WaitKind;

Wait::Table& Wait::Seconds() {
    static Table table;
    return table;
}

Wait::Table& Wait::RealSeconds() {
    static Table table;
    return table;
}

const WaitInstruction* Wait::Make(WaitKind kind, float seconds) {
    // A deque never moves its elements when it grows.
    static std::deque<WaitInstruction> store;
    return &store.emplace_back(kind, seconds);
}

const WaitInstruction* Wait::Lookup(Table& table, WaitKind kind, float seconds) {
    // NaN never equals itself, so it would add an entry on every call.
    if (std::isnan(seconds)) {
        static const WaitInstruction* const nanSeconds = Make(WaitKind::Seconds, seconds);
        static const WaitInstruction* const nanReal = Make(WaitKind::RealSeconds, seconds);
        return kind == WaitKind::Seconds ? nanSeconds : nanReal;
    }
    auto it = table.find(seconds);
    if (it != table.end()) return it->second;
    if (table.size() < kMaxCached) return table.emplace(seconds, Make(kind, seconds)).first->second;
    return Passing(kind, seconds);
}

const WaitInstruction* Wait::Passing(WaitKind kind, float seconds) {
    // A routine copies the wait it awaits, so a slot need only outlive the
    // co_await it was made for; a few of them, handed out in turn, leave
    // room for a caller that takes two before it awaits either.
    constexpr WaitInstruction blank(WaitKind::Seconds);
    static std::array<WaitInstruction, 8> slots{blank, blank, blank, blank, blank, blank, blank, blank};
    static std::size_t next = 0;
    WaitInstruction& slot = slots[next++ % slots.size()];
    slot = WaitInstruction(kind, seconds);
    return &slot;
}

const WaitInstruction* Wait::For(float seconds) { return Lookup(Seconds(), WaitKind::Seconds, seconds); }

const WaitInstruction* Wait::Realtime(float seconds) {
    return Lookup(RealSeconds(), WaitKind::RealSeconds, seconds);
}

const WaitInstruction* Wait::EndOfFrame() {
    static const WaitInstruction eof(WaitKind::EndOfFrame);
    return &eof;
}

const WaitInstruction* Wait::FixedUpdate() {
    static const WaitInstruction step(WaitKind::PhysicsStep);
    return &step;
}

engine::Routine Wait::Frames(int count) {
    for (int i = 0; i < count; ++i) co_await engine::NextFrame();
}

void Wait::Warmup(const std::vector<float>* secondsList) {
    if (!secondsList) return;
    for (float s : *secondsList) {
        For(s);
        Realtime(s);
    }
}

void Wait::Clear() {
    Seconds().clear();
    RealSeconds().clear();
}

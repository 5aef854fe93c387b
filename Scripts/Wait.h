#pragma once
// Cached wait objects for routines that wait across frames: one object per
// exact number of seconds, so a routine waiting in a loop allocates nothing
// after its first wait. Each table keeps at most kMaxCached values, far more
// than the game's fixed waits: random waits (a bird's next flight) would
// otherwise add an entry per wait for as long as the game runs. Past the
// bound a value gets a passing object, good for the co_await it is made for
// (a routine copies what it awaits), but not one to keep.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "engine/routine/Routine.h"

class Wait {
public:
    // The shared wait of `seconds` on game (scaled) time.
    static const engine::WaitInstruction* For(float seconds);
    // The same on real time, from its own table.
    static const engine::WaitInstruction* Realtime(float seconds);
    static const engine::WaitInstruction* EndOfFrame();
    static const engine::WaitInstruction* FixedUpdate();
    // Yields `count` times; zero or less ends at once.
    static engine::Routine Frames(int count);
    // Makes the missing entries of both tables for each value; nothing for
    // an absent list.
    static void Warmup(const std::vector<float>* secondsList);
    // Empties both tables; the two shared objects stay.
    static void Clear();

    static constexpr std::size_t kMaxCached = 128;

private:
    // The library's hash of a float goes through its general byte hash;
    // the bits themselves do (both zeros are one key, as they compare equal).
    struct FloatKey {
        size_t operator()(float seconds) const {
            const uint32_t bits = seconds == 0 ? 0u : std::bit_cast<uint32_t>(seconds);
            return static_cast<size_t>(bits) * 0x9E3779B97F4A7C15ull;
        }
    };
    using Table = std::unordered_map<float, const engine::WaitInstruction*, FloatKey>;
    // Keys are exact float values: 0.5 and 0.50001 are two entries.
    static Table& Seconds();
    static Table& RealSeconds();
    // Every wait object ever handed out. Clear only empties the tables: a
    // caller may still hold a pointer it got before, and it must stay valid
    // (and never be mistaken for the object made after the Clear).
    static const engine::WaitInstruction* Make(engine::WaitKind kind, float seconds);
    static const engine::WaitInstruction* Passing(engine::WaitKind kind, float seconds);
    static const engine::WaitInstruction* Lookup(Table& table, engine::WaitKind kind, float seconds);
};

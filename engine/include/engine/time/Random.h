#pragma once
// The one seedable random source of the engine and the game.
#include <cstdint>

namespace engine {

struct Random {
    static void Seed(uint64_t seed);
    // [minInclusive, maxExclusive); answers min when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // [min, max], both ends included.
    static float Range(float min, float max);
    // [0, 1].
    static float Value();
};

}  // namespace engine

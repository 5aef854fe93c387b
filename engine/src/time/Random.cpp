/*
 * Draws random numbers from a single generator shared by the whole program, so a seed together
 * with the order of calls decides the results. Whole and fractional draws advance the same state.
 */
#include "engine/time/Random.h"

namespace engine {
namespace {
// xoshiro256** seeded through splitmix64: fast, small and the same on every
// platform, unlike the standard distributions.
struct Rng {
    // Not all zero: from such a state the generator would return zero forever.
    uint64_t s[4] = {1, 2, 3, 4};
    static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t Next() {
        uint64_t result = Rotl(s[1] * 5, 7) * 9;
        uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 45);
        return result;
    }
    void Seed(uint64_t seed) {
        for (auto& v : s) {
            seed += 0x9e3779b97f4a7c15ULL;
            uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
            v = z ^ (z >> 31);
        }
    }
};
Rng& R() {
    static Rng r;
    return r;
}
}  // namespace

void Random::Seed(uint64_t seed) { R().Seed(seed); }

int Random::Range(int minInclusive, int maxExclusive) {
    // Returns without a draw; a span of zero would break the remainder below.
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened to 64 bits, since -2000000000 to 2000000000 spans 4000000000, more than an int
    // holds.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(minInclusive + static_cast<int64_t>(R().Next() % span));
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 reach both 0 and 1.
    return static_cast<float>(R().Next() >> 40) / 16777215.0f;
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

}  // namespace engine

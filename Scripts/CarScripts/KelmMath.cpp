/*
 * Converts between road speed and motor speed, projects points onto segments and does wrap-around
 * arithmetic, keeping no state between calls.
 */
#include "Scripts/CarScripts/KelmMath.h"

#include <algorithm>
#include <cmath>

#include "engine/time/Random.h"

using engine::Vector3;

namespace {
constexpr float kPi = 3.14159265f;
}

float KelmMath::SpeedKPHToEngineRPM(float speedKPH, float gearRatio, float finalGearRatio, float wheelRadius) {
    // Metres per minute over the wheel's circumference give wheel turns, and the gears multiply
    // them: 36 km/h, ratios 1 and 8 and a 0.3 radius give about 2546 rpm.
    return speedKPH * gearRatio * finalGearRatio * 1000 / (wheelRadius * 2 * kPi * 60);
}

float KelmMath::EngineRPMToSpeedKPH(float engineRPM, float gearRatio, float finalGearRatio, float wheelRadius) {
    return 2 * engineRPM * kPi * wheelRadius * 60 / (gearRatio * finalGearRatio * 1000);
}

Vector3 KelmMath::GetClosestPointOnLineSegment(const Vector3& lineStart, const Vector3& lineEnd, const Vector3& point,
                                               float& t) {
    const Vector3 d = lineEnd - lineStart;
    const float dd = Vector3::Dot(d, d);
    // Both ends coincide, so the projection below would divide by zero.
    if (dd == 0) {
        t = 0;
        return lineStart;
    }
    t = std::clamp(Vector3::Dot(point - lineStart, d) / dd, 0.0f, 1.0f);
    return lineStart + d * t;
}

// A zero divisor has no remainder; answering 0 beats a division trap.
int KelmMath::Modulo(int x, int y) { return y == 0 ? 0 : ((x % y) + y) % y; }

float KelmMath::Modulo(float x, float y) { return std::fmod(std::fmod(x, y) + y, y); }

float KelmMath::CalcSignedDistance(float x, float y, float length) {
    // The shorter way round a loop: with length 10, from 9 to 1 is 2 and from 1 to 9 is 8, folded
    // to -2.
    const float d = (x - y) - std::floor((x - y) / length) * length;
    return d > length / 2 ? d - length : d;
}

float KelmMath::CalcDistance(float x, float y, float length) { return std::fabs(CalcSignedDistance(x, y, length)); }

bool KelmMath::RandomBool() { return engine::Random::Range(0, 2) == 0; }

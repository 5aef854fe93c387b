/*
 * Holds conversion factors fixed at compile time and static helpers that need no instance.
 */
#pragma once
// Unit constants and small car-math helpers.
#include <cstdint>

#include "engine/math/Vector3.h"

class KelmMath {
public:
    static constexpr float MPSToKPH = 3.6f;
    static constexpr float KPHToMPS = 0.2777778f;
    // RPS is radians per second here, not revolutions: 60 / (2 * pi) is 9.549296, so 10 rad/s is
    // about 95.5 rpm.
    static constexpr float RPSToRPM = 9.549296f;
    static constexpr float RPMToRPS = 0.10471976f;
    static constexpr float NmToFTLB = 0.737562f;
    static constexpr float WToPS = 0.00135962f;

    static float SpeedKPHToEngineRPM(float speedKPH, float gearRatio, float finalGearRatio, float wheelRadius);
    static float EngineRPMToSpeedKPH(float engineRPM, float gearRatio, float finalGearRatio, float wheelRadius);
    // Through t it also reports how far along the segment the point lies, from 0 at lineStart to 1
    // at lineEnd.
    static engine::Vector3 GetClosestPointOnLineSegment(const engine::Vector3& lineStart,
                                                        const engine::Vector3& lineEnd,
                                                        const engine::Vector3& point, float& t);
    // Remainders that follow the divisor's sign ((x mod y) + y) mod y.
    static int Modulo(int x, int y);
    static float Modulo(float x, float y);
    // Takes x - y round a loop of the given length; the result lies above -length / 2 and up to
    // length / 2.
    static float CalcSignedDistance(float x, float y, float length);
    static float CalcDistance(float x, float y, float length);
    static bool RandomBool();
};

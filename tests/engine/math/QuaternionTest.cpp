/*
 * Checks Quaternion's factories, interpolation and angle functions mostly by rotating vectors and
 * comparing where they land, so a test does not depend on which of the two signs a rotation is
 * stored with. Directions go through ExpectNear, whole rotations through AxisError. Exact equality
 * is kept for results that must be reproduced bit for bit or come from a defined fallback, such as
 * identity for a zero axis. Angles are in degrees throughout.
 */
#include <gtest/gtest.h>

#include "engine/math/Quaternion.h"

using engine::Quaternion;
using engine::Vector3;

namespace {
// Streams both vectors because EXPECT_TRUE alone would report only that the comparison was false.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tol = 1e-5f) {
    EXPECT_TRUE(Vector3::Approximately(actual, expected, tol))
        << "got (" << actual.x << ", " << actual.y << ", " << actual.z << ") want (" << expected.x << ", "
        << expected.y << ", " << expected.z << ")";
}

// Rotations compared by what they do to the axes, which is free of the q / -q
// ambiguity and of Angle's snapping of tiny differences.
float AxisError(const Quaternion& a, const Quaternion& b) {
    // The largest distance between matching rotated axes. These are unit vectors, so for a small
    // difference it is close to the angle in radians: 2e-4 is about 0.01 degrees.
    float e = 0;
    for (Vector3 axis : {Vector3::Right(), Vector3::Up(), Vector3::Forward()}) {
        e = std::fmax(e, Vector3::Distance(a * axis, b * axis));
    }
    return e;
}
}  // namespace

TEST(QuaternionEuler, AxesFollowTheLeftHandedConvention) {
    // Yaw turns forward to the right, pitch tilts it down, roll turns right to up.
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), Vector3::Right());
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::Forward(), Vector3::Down());
    ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::Right(), Vector3::Up());
}

TEST(QuaternionEuler, AppliesZThenXThenY) {
    // Pitch first keeps +X on the pitch axis, then the yaw carries it to -Z;
    // yaw first would send +X to -Z and the pitch would then lift it to +Y.
    ExpectNear(Quaternion::Euler(90, 90, 0) * Vector3::Right(), Vector3::Back());
    // Roll first moves +X to +Y, pitch then sends +Y to +Z, yaw sends +Z to +X.
    ExpectNear(Quaternion::Euler(90, 90, 90) * Vector3::Right(), Vector3::Right());
}

// Different angle triples can describe one rotation, so the angles that come back are turned into
// a quaternion again and the rotations are compared, not the triples. A pitch of 120 may return as
// another triple, and at a pitch of 90 or -90 yaw and roll turn about the same axis, so only their
// combination is determined.
TEST(QuaternionEuler, EulerAnglesRoundTripsTheRotation) {
    const Vector3 table[] = {
        {0, 0, 0},      {30, 45, 60},   {-30, 200, 10}, {10, -170, -80}, {89, 30, 20},    {89.9f, 30, 20},
        {90, 30, 0},    {90, 30, 40},   {-90, 10, 40},  {-89.5f, 300, 5}, {180, 0, 0},    {270, 0, 0},
        {0, 359.9f, 0}, {45, 0, 180},   {120, 60, -30}, {-45, -45, -45}, {0.001f, 0, 0}, {60, 90, 90},
    };
    for (const Vector3& e : table) {
        Quaternion q = Quaternion::Euler(e);
        Vector3 back = q.EulerAngles();
        SCOPED_TRACE(testing::Message() << "euler (" << e.x << ", " << e.y << ", " << e.z << ") -> (" << back.x
                                        << ", " << back.y << ", " << back.z << ")");
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            // The upper bound is strict: a full turn has to come back as 0, never as 360.
            EXPECT_LT(back[i], 360.0f);
        }
        EXPECT_LT(AxisError(Quaternion::Euler(back), q), 2e-4f);
    }
}

// With pitch strictly between -90 and 90 the triple is unique up to whole turns, so here the
// angles themselves can be compared. Negative ones come back wrapped by 360: -30 becomes 330. The
// tolerance is in degrees, and is wide because 89.5 lies close to the pole.
TEST(QuaternionEuler, EulerAnglesGivesBackCanonicalAnglesUnchanged) {
    const Vector3 table[][2] = {
        {{30, 45, 60}, {30, 45, 60}},
        {{-30, 200, 10}, {330, 200, 10}},
        {{0, -90, 0}, {0, 270, 0}},
        {{89.5f, 10, 20}, {89.5f, 10, 20}},
    };
    for (const auto& row : table) {
        ExpectNear(Quaternion::Euler(row[0]).EulerAngles(), row[1], 2e-2f);
    }
}

TEST(QuaternionAngleAxis, ZeroAxisIsIdentity) {
    EXPECT_EQ(Quaternion::AngleAxis(90, Vector3::Zero()), Quaternion::Identity());
}

TEST(QuaternionLookRotation, PointsForwardAndKeepsUpUp) {
    // None of these is unit length throughout the list, and none is vertical, which the cross
    // product below relies on.
    const Vector3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {-3, 0.5f, 2}, {0.2f, -4, 0.1f}};
    for (const Vector3& d : dirs) {
        Quaternion q = Quaternion::LookRotation(d);
        ExpectNear(q * Vector3::Forward(), d.Normalized());
        // The rotated up stays in the vertical plane through the forward, on the upper side.
        Vector3 up = q * Vector3::Up();
        // Up cross d is the horizontal normal of that plane, so a zero dot product means the view
        // has no roll.
        EXPECT_NEAR(Vector3::Dot(up, Vector3::Cross(Vector3::Up(), d).Normalized()), 0.0f, 1e-5f);
        EXPECT_GT(up.y, 0.0f);
    }
}

// When forward and up are parallel their cross product vanishes and gives no sideways axis to
// build from. The last direction is only nearly parallel, with a cross product about 1e-7 long, so
// a test for exact zero would not catch it.
TEST(QuaternionLookRotation, ForwardParallelToUpIsFinite) {
    const Vector3 dirs[] = {Vector3::Up(), Vector3::Down(), {0, 5, 0}, {0, 1, 1e-7f}};
    for (const Vector3& d : dirs) {
        Quaternion q = Quaternion::LookRotation(d);
        ASSERT_TRUE(q.IsFinite());
        ExpectNear(q * Vector3::Forward(), d.Normalized(), 1e-4f);
    }
    // A zero up and an up equal to a horizontal forward are degenerate too. Only finiteness is
    // asked of them.
    EXPECT_TRUE(Quaternion::LookRotation(Vector3::Forward(), Vector3::Zero()).IsFinite());
    EXPECT_TRUE(Quaternion::LookRotation(Vector3::Right(), Vector3::Right()).IsFinite());
}

TEST(QuaternionLookRotation, ZeroForwardIsIdentity) {
    EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
}

// Lengths must not matter, as in the pair of lengths 2 and 3. For opposite vectors the cross
// product is zero and any perpendicular axis gives a valid half turn, so the test checks where the
// vector lands and not which axis was chosen.
TEST(QuaternionFromToRotation, MapsFromOntoToIncludingOpposites) {
    const Vector3 pairs[][2] = {
        {{1, 0, 0}, {0, 0, 1}}, {{0, 2, 0}, {0, 0, 3}},   {{1, 0, 0}, {-1, 0, 0}},
        {{0, 1, 0}, {0, -1, 0}}, {{1, 2, 3}, {-1, -2, -3}}, {{1, 1, 0}, {1, 1, 0}},
    };
    for (const auto& p : pairs) {
        Quaternion q = Quaternion::FromToRotation(p[0], p[1]);
        ASSERT_TRUE(q.IsFinite());
        ExpectNear(q * p[0].Normalized(), p[1].Normalized(), 1e-5f);
    }
    EXPECT_EQ(Quaternion::FromToRotation(Vector3::Zero(), Vector3::Up()), Quaternion::Identity());
}

TEST(QuaternionSlerp, EndpointsMidpointAndShortestPath) {
    Quaternion a = Quaternion::Euler(10, 20, 30);
    Quaternion b = Quaternion::Euler(-40, 100, 5);
    EXPECT_EQ(Quaternion::Slerp(a, b, 0), a);
    // Compared by effect, since b and its negation are equally good results at the far end.
    EXPECT_LT(AxisError(Quaternion::Slerp(a, b, 1), b), 1e-6f);
    // t is clamped.
    EXPECT_EQ(Quaternion::Slerp(a, b, -1), a);
    EXPECT_LT(AxisError(Quaternion::Slerp(a, b, 2), b), 1e-6f);

    Quaternion yaw90 = Quaternion::Euler(0, 90, 0);
    Quaternion negated{-yaw90.x, -yaw90.y, -yaw90.z, -yaw90.w};
    // Both targets are the same rotation, but the negated one has a dot product of about -0.707
    // with identity. Blending towards it without flipping the sign would go the long way round and
    // give a yaw of -135 at the midpoint instead of 45.
    for (const Quaternion& target : {yaw90, negated}) {
        EXPECT_LT(AxisError(Quaternion::Slerp(Quaternion::Identity(), target, 0.5f), Quaternion::Euler(0, 45, 0)),
                  1e-5f);
        // Halfway, a normalized straight blend and a spherical one coincide by symmetry, so Lerp
        // can share Slerp's expected value. At other fractions inside the range the two differ.
        EXPECT_LT(AxisError(Quaternion::Lerp(Quaternion::Identity(), target, 0.5f), Quaternion::Euler(0, 45, 0)),
                  1e-5f);
    }
    // Unclamped goes on past the target at the same rate.
    EXPECT_LT(AxisError(Quaternion::SlerpUnclamped(Quaternion::Identity(), yaw90, 1.5f), Quaternion::Euler(0, 135, 0)),
              1e-5f);
}

// At 0.0001 degrees apart the dot product rounds to about 1, and the spherical weights would
// divide by a sine near zero. The squared length of the result shows whether it is still a unit
// quaternion.
TEST(QuaternionSlerp, NearlyEqualRotationsStayUnit) {
    Quaternion a = Quaternion::Euler(0, 30, 0);
    Quaternion b = Quaternion::Euler(0, 30.0001f, 0);
    Quaternion m = Quaternion::Slerp(a, b, 0.5f);
    ASSERT_TRUE(m.IsFinite());
    EXPECT_NEAR(Quaternion::Dot(m, m), 1.0f, 1e-6f);
}

TEST(QuaternionAngle, DegreesBetweenRotations) {
    struct Row {
        Quaternion a, b;
        float degrees;
    };
    Quaternion yaw90 = Quaternion::Euler(0, 90, 0);
    // A yaw of 270 is 90 the other way, so 90 is expected. The negated row must give 0, as both
    // signs are one rotation. The last row reaches yaw90 through products that leave rounding
    // behind: a float dot product one step below 1 would read as about 0.04 degrees through an arc
    // cosine, far outside the tolerance.
    const Row table[] = {
        {Quaternion::Identity(), yaw90, 90},
        {Quaternion::Identity(), Quaternion::Euler(0, 270, 0), 90},
        {Quaternion::Identity(), Quaternion::Euler(0, 180, 0), 180},
        {Quaternion::Euler(10, 0, 0), Quaternion::Euler(10.5f, 0, 0), 0.5f},
        {yaw90, Quaternion{-yaw90.x, -yaw90.y, -yaw90.z, -yaw90.w}, 0},
        {yaw90, Quaternion::Euler(90, 0, 0) * Quaternion::Euler(-90, 0, 0) * yaw90, 0},
    };
    for (const Row& r : table) {
        EXPECT_NEAR(Quaternion::Angle(r.a, r.b), r.degrees, 1e-3f);
        EXPECT_NEAR(Quaternion::Angle(r.b, r.a), r.degrees, 1e-3f);
    }
    EXPECT_EQ(Quaternion::Angle(yaw90, yaw90), 0.0f);
}

// The rotations are about 77.2 degrees apart, so a limit of 10 takes seven full steps and a
// shorter eighth.
TEST(QuaternionRotateTowards, StepsByMaxDegreesAndLandsExactly) {
    Quaternion from = Quaternion::Euler(0, 0, 0);
    Quaternion to = Quaternion::Euler(20, 75, 0);
    float total = Quaternion::Angle(from, to);
    Quaternion q = from;
    int steps = 0;
    // Only an exact landing on the target ends the loop early. The cap stops a version that merely
    // creeps closer from hanging the test.
    while (q != to && steps < 100) {
        Quaternion next = Quaternion::RotateTowards(q, to, 10);
        EXPECT_LE(Quaternion::Angle(q, next), 10.0f + 1e-3f);
        q = next;
        ++steps;
    }
    EXPECT_EQ(q, to);
    EXPECT_EQ(steps, static_cast<int>(std::ceil(total / 10)));
    // A limit beyond the remaining angle must stop at the target, not overshoot.
    EXPECT_EQ(Quaternion::RotateTowards(from, to, 1000), to);
}

/*
 * Checks vectors, scalar helpers, smoothing, rounding, bounds, rectangles and rays against worked
 * values, with no engine running. Results that must land on an exact value, such as a reached
 * target or a zero vector, are compared with EXPECT_EQ; results that carry rounding get a
 * tolerance. The stepping tests feed each result back in as the next input, together with the
 * velocity where there is one, and so check whole motions as well as single calls.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "engine/math/Bounds.h"
#include "engine/math/MathUtil.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

using engine::Bounds;
namespace math = engine::math;
using engine::Quaternion;
using engine::Ray;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;

namespace {
void ExpectNear(const Vector3& actual, const Vector3& expected, float tol = 1e-5f) {
    EXPECT_TRUE(Vector3::Approximately(actual, expected, tol))
        << "got (" << actual.x << ", " << actual.y << ", " << actual.z << ") want (" << expected.x << ", "
        << expected.y << ", " << expected.z << ")";
}
}  // namespace

TEST(Vector3Normalize, GivesZeroBelowOneHundredThousandth) {
    EXPECT_EQ(Vector3(9e-6f, 0, 0).Normalized(), Vector3::Zero());
    // The limit applies to the length and not to each part: 5e-6 times the root of 3 is about
    // 8.7e-6, still below 1e-5.
    EXPECT_EQ(Vector3(5e-6f, 5e-6f, 5e-6f).Normalized(), Vector3::Zero());
    ExpectNear(Vector3(2e-5f, 0, 0).Normalized(), Vector3::Right());
    ExpectNear(Vector3(0, -3, 4).Normalized(), Vector3(0, -0.6f, 0.8f));
    EXPECT_EQ(Vector2(0, 9e-6f).Normalized(), Vector2::Zero());
}

TEST(Vector3MoveTowards, StepsAndLandsExactly) {
    Vector3 current{0.1f, 0.2f, 0.3f};
    const Vector3 target{1.7f, -2.3f, 0.9f};
    int steps = 0;
    // The target must be hit exactly for the loop to end; the cap on steps turns a near miss into
    // a failed test instead of an endless loop.
    while (current != target && steps < 1000) {
        Vector3 next = Vector3::MoveTowards(current, target, 0.25f);
        EXPECT_LE(Vector3::Distance(current, next), 0.25f + 1e-6f);
        current = next;
        ++steps;
    }
    EXPECT_EQ(current, target);
    // The distance is about 3.03, or 12.1 steps of 0.25, so the thirteenth is a short one that
    // lands on the target.
    EXPECT_EQ(steps, static_cast<int>(std::ceil(Vector3::Distance({0.1f, 0.2f, 0.3f}, target) / 0.25f)));
}

TEST(Vector3RotateTowards, TurnsByMaxRadiansAndLandsExactly) {
    Vector3 current{2, 0, 0};
    const Vector3 target{0, 0, 3};
    Vector3 first = Vector3::RotateTowards(current, target, 0.1f, 0.06f);
    // The two limits work side by side: the direction turns by 0.1 radians while the length grows
    // from 2 by 0.06.
    EXPECT_NEAR(Vector3::Angle(current, first), 0.1f * math::Rad2Deg, 1e-3f);
    EXPECT_NEAR(first.Magnitude(), 2.06f, 1e-5f);
    int steps = 0;
    while (current != target && steps < 1000) {
        current = Vector3::RotateTowards(current, target, 0.1f, 0.06f);
        ++steps;
    }
    EXPECT_EQ(current, target);
    // The length needs 17 steps, the angle 16.
    EXPECT_EQ(steps, 17);
}

TEST(Vector3RotateTowards, OppositeAndZeroVectorsStayFinite) {
    // Between opposite directions there is no single plane to turn in, so the test asks only for
    // the right angle and length, not for a certain direction.
    Vector3 r = Vector3::RotateTowards(Vector3::Forward(), Vector3::Back(), 0.5f, 0);
    ASSERT_TRUE(r.IsFinite());
    EXPECT_NEAR(Vector3::Angle(Vector3::Forward(), r), 0.5f * math::Rad2Deg, 1e-3f);
    EXPECT_NEAR(r.Magnitude(), 1.0f, 1e-5f);
    // A zero vector has no direction to turn from, so the angle limit does not count; the length
    // limit of 5 covers the target's length of 1.
    EXPECT_EQ(Vector3::RotateTowards(Vector3::Zero(), Vector3::Up(), 0.1f, 5), Vector3::Up());
}

TEST(Vector3Angle, DegreesBetweenDirections) {
    struct Row {
        Vector3 a, b;
        float degrees;
    };
    const Row table[] = {
        {Vector3::Right(), Vector3::Forward(), 90},
        {Vector3::Right(), Vector3::Left(), 180},
        {Vector3::Right(), {5, 0, 0}, 0},
        {{1, 1, 0}, {0, 3, 0}, 45},
        {Vector3::Zero(), Vector3::Up(), 0},
        // acos would lose this one to rounding.
        {{1, 0, 0}, {1, 1e-4f, 0}, 1e-4f * 57.29578f},
    };
    for (const Row& r : table) {
        // The tolerance grows with the angle: about 0.09 at 90 degrees, but under 1e-5 for the
        // smallest row. There the cosine differs from 1 by only 5e-9, which a float can't hold, so
        // an answer taken from the cosine would be 0.
        EXPECT_NEAR(Vector3::Angle(r.a, r.b), r.degrees, r.degrees * 1e-3f + 1e-6f);
    }
}

TEST(Vector3SignedAngle, MatchesTheSignOfYaw) {
    // Fixes the sign: seen about the up axis, a positive angle is the same turn as a positive yaw.
    for (float yaw : {30.0f, 90.0f, -45.0f, 170.0f, -120.0f}) {
        Vector3 turned = Quaternion::Euler(0, yaw, 0) * Vector3::Forward();
        EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward(), turned, Vector3::Up()), yaw, 1e-3f);
    }
}

TEST(Vector3Projection, OnPlaneOnNormalAndReflect) {
    const Vector3 v{1, 2, 3};
    ExpectNear(Vector3::ProjectOnPlane(v, Vector3::Up()), {1, 0, 3});
    // The normal need not have length 1; a zero normal names no plane, so the vector comes back
    // unchanged.
    ExpectNear(Vector3::ProjectOnPlane(v, {0, 5, 0}), {1, 0, 3});
    Vector3 slope = Vector3(0, 1, 1).Normalized();
    EXPECT_NEAR(Vector3::Dot(Vector3::ProjectOnPlane(v, slope), slope), 0.0f, 1e-5f);
    EXPECT_EQ(Vector3::ProjectOnPlane(v, Vector3::Zero()), v);
    ExpectNear(Vector3::Project(v, {0, 0, 2}), {0, 0, 3});
    EXPECT_EQ(Vector3::Project(v, Vector3::Zero()), Vector3::Zero());
    ExpectNear(Vector3::Reflect({1, -1, 0}, Vector3::Up()), {1, 1, 0});
    ExpectNear(Vector3::ClampMagnitude({3, 4, 0}, 2.5f), {1.5f, 2, 0});
    EXPECT_EQ(Vector3::ClampMagnitude({3, 4, 0}, 6), Vector3(3, 4, 0));
}

TEST(Vector3Slerp, TurnsDirectionAndBlendsLength) {
    // The direction is halfway, at 45 degrees, and the length halfway between 1 and 3, so 2.
    ExpectNear(Vector3::Slerp(Vector3::Right(), Vector3::Forward() * 3, 0.5f),
               Vector3(std::sqrt(0.5f), 0, std::sqrt(0.5f)) * 2);
    EXPECT_EQ(Vector3::Slerp(Vector3::Right(), Vector3::Up(), 0), Vector3::Right());
    // A blend factor above 1 is held at 1.
    EXPECT_EQ(Vector3::Slerp(Vector3::Right(), Vector3::Up(), 7), Vector3::Up());
    EXPECT_TRUE(Vector3::Slerp(Vector3::Right(), Vector3::Left(), 0.5f).IsFinite());
}

TEST(SmoothDamp, ConvergesWithoutPassingTheTarget) {
    struct Row {
        float from, to, startVelocity, smoothTime;
    };
    const Row table[] = {
        {0, 10, 0, 0.3f}, {5, -3, 0, 1.0f}, {0, 1, 100, 0.2f}, {0, 1, -50, 0.5f}, {2, 2.001f, 0, 0.05f},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(testing::Message() << r.from << " -> " << r.to << " v0 " << r.startVelocity);
        float value = r.from, velocity = r.startVelocity;
        Vector3 v3{r.from, 0, 0}, v3Velocity{r.startVelocity, 0, 0};
        // Makes one check serve both directions: the remaining error times side stays at or below
        // zero as long as the target has not been passed. The row with a start velocity of 100
        // would shoot past 1 if the result were not held there.
        const float side = r.to > r.from ? 1.0f : -1.0f;
        for (int frame = 0; frame < 600; ++frame) {
            // The velocity is read and written on every call, so each motion needs its own
            // variable, kept from frame to frame.
            value = math::SmoothDamp(value, r.to, velocity, r.smoothTime, 1.0f / 60);
            v3 = Vector3::SmoothDamp(v3, {r.to, 0, 0}, v3Velocity, r.smoothTime, 1.0f / 60);
            ASSERT_LE((value - r.to) * side, 0.0f) << "frame " << frame;
            ASSERT_LE((v3.x - r.to) * side, 0.0f) << "frame " << frame;
        }
        EXPECT_NEAR(value, r.to, 1e-3f);
        EXPECT_NEAR(v3.x, r.to, 1e-3f);
    }
}

TEST(SmoothDamp, MaxSpeedLimitsEachStep) {
    float value = 0, velocity = 0;
    const float dt = 1.0f / 60;
    for (int frame = 0; frame < 120; ++frame) {
        float next = math::SmoothDamp(value, 100, velocity, 0.5f, dt, 4);
        ASSERT_LE((next - value) / dt, 4.0f * 1.001f);
        value = next;
    }
    // Two seconds at no more than 4 a second allow at most 8; passing 4 shows that the limit slows
    // the motion without stalling it.
    EXPECT_GT(value, 4.0f);
}

TEST(SmoothDamp, DegenerateTimesStayFinite) {
    float velocity = 0;
    // A zero smooth time is raised to 0.0001 s: one frame reaches the target.
    EXPECT_NEAR(math::SmoothDamp(0, 10, velocity, 0, 1.0f / 60), 10.0f, 1e-3f);
    EXPECT_TRUE(std::isfinite(velocity));
    velocity = 3;
    // With no time passed, neither the value nor the velocity may change; a speed worked out by
    // dividing by this step would not be finite.
    EXPECT_EQ(math::SmoothDamp(1, 10, velocity, 0.3f, 0), 1.0f);
    EXPECT_EQ(velocity, 3.0f);
    // Sitting on the target with leftover velocity stays put.
    EXPECT_EQ(math::SmoothDamp(10, 10, velocity, 0.3f, 1.0f / 60), 10.0f);
    EXPECT_EQ(velocity, 0.0f);
    Vector3 v3Velocity{0, 0, 0};
    EXPECT_TRUE(Vector3::SmoothDamp({0, 0, 0}, {1, 2, 3}, v3Velocity, 0, 1.0f / 60).IsFinite());
}

TEST(SmoothDampAngle, TakesTheShortWayRound) {
    float angle = 350, velocity = 0;
    for (int frame = 0; frame < 300; ++frame) {
        float next = math::SmoothDampAngle(angle, 10, velocity, 0.2f, 1.0f / 60);
        // The angle climbs from 350 through 360 towards 370 and is not wrapped, which is why the
        // end is compared through DeltaAngle and not with 10 itself.
        ASSERT_GE(next, angle);
        angle = next;
    }
    EXPECT_NEAR(math::DeltaAngle(angle, 10), 0.0f, 1e-3f);
}

TEST(MathRound, HalvesGoToEven) {
    const float table[][2] = {
        {0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {3.5f, 4}, {-0.5f, 0}, {-1.5f, -2}, {-2.5f, -2},
        {0.49f, 0}, {0.51f, 1}, {-0.51f, -1}, {2.4999998f, 2}, {7, 7}, {-7.7f, -8},
    };
    for (const auto& row : table) {
        // A half goes to the even neighbour, so 1.5 and 2.5 both give 2. For -0.5 the sign of the
        // zero is not tested, since -0 and 0 compare equal.
        EXPECT_EQ(math::Round(row[0]), row[1]) << row[0];
        EXPECT_EQ(math::RoundToInt(row[0]), static_cast<int>(row[1])) << row[0];
    }
}

TEST(MathRound, IntConversionsSaturate) {
    // Converting a float that is out of range, or NaN, straight to int is undefined in C++, so the
    // helpers must settle these cases first: the nearest int limit, and 0 for NaN.
    EXPECT_EQ(math::RoundToInt(1e20f), INT_MAX);
    EXPECT_EQ(math::FloorToInt(-1e20f), INT_MIN);
    EXPECT_EQ(math::CeilToInt(NAN), 0);
    EXPECT_EQ(math::RoundToInt(math::Infinity), INT_MAX);
    EXPECT_EQ(math::FloorToInt(-0.5f), -1);
    EXPECT_EQ(math::CeilToInt(-0.5f), 0);
    EXPECT_EQ(math::CeilToInt(1.01f), 2);
}

TEST(Math, ScalarHelpers) {
    EXPECT_EQ(math::Sign(0), 1.0f);
    EXPECT_EQ(math::Sign(-0.001f), -1.0f);
    EXPECT_EQ(math::Clamp01(1.5f), 1.0f);
    EXPECT_EQ(math::Clamp(-3, 0, 5), 0);
    EXPECT_EQ(math::Lerp(2, 4, 2), 4.0f);
    EXPECT_EQ(math::LerpUnclamped(2, 4, 2), 6.0f);
    EXPECT_EQ(math::InverseLerp(2, 4, 3), 0.5f);
    // Equal ends would mean dividing by zero; the result is 0 instead.
    EXPECT_EQ(math::InverseLerp(2, 2, 3), 0.0f);
    EXPECT_EQ(math::MoveTowards(0.1f, 0.35f, 0.3f), 0.35f);
    EXPECT_FLOAT_EQ(math::MoveTowards(1, -1, 0.5f), 0.5f);
    // A negative step moves away from the target, here from 1 down to 0.5.
    EXPECT_FLOAT_EQ(math::MoveTowards(1, 3, -0.5f), 0.5f);
    EXPECT_FLOAT_EQ(math::Repeat(-1, 3), 2.0f);
    EXPECT_FLOAT_EQ(math::Repeat(7.5f, 2.5f), 0.0f);
    // The value runs up to 3 and back down: 4 is one past the top, so 2.
    EXPECT_FLOAT_EQ(math::PingPong(4, 3), 2.0f);
    EXPECT_FLOAT_EQ(math::PingPong(1, 3), 1.0f);
    EXPECT_EQ(math::SmoothStep(0, 10, 0.5f), 5.0f);
    EXPECT_EQ(math::SmoothStep(0, 10, 2), 10.0f);
    EXPECT_TRUE(math::Approximately(1.0f, 1.0f + 1e-7f));
    // The allowed difference grows with the size of the numbers: 0.5 passes at a million, while
    // 0.001 is too much at 1.
    EXPECT_TRUE(math::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(math::Approximately(1.0f, 1.001f));
    EXPECT_GT(math::Epsilon, 0.0f);
}

TEST(Math, AngleHelpersWrapAt360) {
    const float delta[][3] = {{10, 350, -20}, {350, 10, 20}, {0, 180, 180}, {0, -180, 180}, {0, 540, 180},
                              {-720, 30, 30}};
    // The result lies above -180 and goes up to 180, so a half turn comes out as +180 whichever
    // way it was written.
    for (const auto& row : delta) EXPECT_FLOAT_EQ(math::DeltaAngle(row[0], row[1]), row[2]);
    EXPECT_FLOAT_EQ(math::MoveTowardsAngle(350, 10, 5), 355.0f);
    // Only 20 degrees are left and the step is 30, so the target is returned as it was given, 10
    // and not 370.
    EXPECT_EQ(math::MoveTowardsAngle(350, 10, 30), 10.0f);
    // Half of the 20 degrees added to 350; the result is not wrapped back to 0.
    EXPECT_FLOAT_EQ(math::LerpAngle(350, 10, 0.5f), 360.0f);
}

TEST(Bounds, MinMaxContainsAndOverlapIncludeFaces) {
    // Built from a centre and a full size; the extents are half of it.
    Bounds b({1, 2, 3}, {2, 4, 6});
    EXPECT_EQ(b.extents, Vector3(1, 2, 3));
    EXPECT_EQ(b.Min(), Vector3(0, 0, 0));
    EXPECT_EQ(b.Max(), Vector3(2, 4, 6));
    EXPECT_EQ(b.Size(), Vector3(2, 4, 6));
    EXPECT_TRUE(b.Contains({2, 4, 6}));
    EXPECT_FALSE(b.Contains({2.01f, 1, 1}));
    EXPECT_TRUE(b.Intersects(Bounds::FromMinMax({2, 0, 0}, {3, 1, 1})));
    EXPECT_FALSE(b.Intersects(Bounds::FromMinMax({2.5f, 0, 0}, {3, 1, 1})));

    EXPECT_EQ(b.ClosestPoint({1, 1, 1}), Vector3(1, 1, 1));
    // Each axis is clamped by itself: -5 to 0, 2 unchanged, 10 to 6.
    EXPECT_EQ(b.ClosestPoint({-5, 2, 10}), Vector3(0, 2, 6));
    EXPECT_FLOAT_EQ(b.SqrDistance({-3, 2, 3}), 9.0f);

    // Grows only where the point lies outside: x down to -1 and y up to 5, while z already holds
    // 3.
    b.Encapsulate(Vector3{-1, 5, 3});
    EXPECT_EQ(b.Min(), Vector3(-1, 0, 0));
    EXPECT_EQ(b.Max(), Vector3(2, 5, 6));
    b.Encapsulate(Bounds::FromMinMax({0, -2, 0}, {1, 1, 8}));
    EXPECT_EQ(b.Min(), Vector3(-1, -2, 0));
    EXPECT_EQ(b.Max(), Vector3(2, 5, 8));
}

TEST(Rect, ContainsTakesMinimumEdgesOnly) {
    Rect r(10, 20, 100, 50);
    EXPECT_TRUE(r.Contains({10, 20}));
    EXPECT_TRUE(r.Contains({109.9f, 69.9f}));
    // The right edge is at 10 + 100 = 110 and the far y edge at 20 + 50 = 70, and neither belongs
    // to the rectangle, so two that share an edge never both contain a point on it.
    EXPECT_FALSE(r.Contains({110, 30}));
    EXPECT_FALSE(r.Contains({50, 70}));
    // A negative size spans back from x, y.
    EXPECT_TRUE(Rect(10, 10, -5, -5).Contains({7, 7}));
    EXPECT_TRUE(r.Overlaps(Rect(100, 60, 20, 20)));
    // Starts exactly on the edge at x = 110: touching is no overlap here, unlike with Bounds.
    EXPECT_FALSE(r.Overlaps(Rect(110, 20, 5, 5)));
}

TEST(Ray, DirectionIsNormalised) {
    Ray ray({1, 0, 0}, {0, 0, 5});
    EXPECT_EQ(ray.direction, Vector3::Forward());
    // The distance is measured in world units because the direction was brought to length 1; with
    // (0,0,5) kept, the point would lie at z = 10.
    EXPECT_EQ(ray.GetPoint(2), Vector3(1, 0, 2));
    EXPECT_EQ(Ray({0, 0, 0}, Vector3::Zero()).direction, Vector3::Zero());
}

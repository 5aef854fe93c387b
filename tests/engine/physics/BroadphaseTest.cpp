#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "physics/PhysicsImpl.h"

using namespace engine;

namespace {

// The same leaves, moved alike, in the library's broadphase and the
// engine's: their pair lists must stay the same, in the same order, since
// the order of the pairs is the order in which the step meets contacts.
struct Twin {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase library;
    StepBroadphase engine;
    std::vector<btBroadphaseProxy*> libraryLeaves, engineLeaves;

    Twin() = default;
    Twin(const Twin&) = delete;
    Twin& operator=(const Twin&) = delete;
    // The broadphases leave their leaves to whoever made them.
    ~Twin() {
        for (btBroadphaseProxy* p : libraryLeaves) library.destroyProxy(p, &dispatcher);
        for (btBroadphaseProxy* p : engineLeaves) engine.destroyProxy(p, &dispatcher);
    }

    void Add(const btVector3& lo, const btVector3& hi) {
        libraryLeaves.push_back(library.createProxy(lo, hi, BOX_SHAPE_PROXYTYPE, nullptr, 1, -1, &dispatcher));
        engineLeaves.push_back(engine.createProxy(lo, hi, BOX_SHAPE_PROXYTYPE, nullptr, 1, -1, &dispatcher));
    }
    void Move(size_t i, const btVector3& lo, const btVector3& hi) {
        library.setAabb(libraryLeaves[i], lo, hi, &dispatcher);
        engine.setAabb(engineLeaves[i], lo, hi, &dispatcher);
    }
    void Step() {
        library.calculateOverlappingPairs(&dispatcher);
        engine.calculateOverlappingPairs(&dispatcher);
    }
    static std::vector<std::pair<int, int>> Pairs(btDbvtBroadphase& b) {
        std::vector<std::pair<int, int>> out;
        const btBroadphasePairArray& pairs = b.getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i)
            out.emplace_back(pairs[i].m_pProxy0->m_uniqueId, pairs[i].m_pProxy1->m_uniqueId);
        return out;
    }
    void ExpectSame(const char* when) {
        ASSERT_EQ(Pairs(library), Pairs(engine)) << when;
        EXPECT_EQ(library.m_newpairs, engine.m_newpairs) << when;
        EXPECT_EQ(library.m_needcleanup, engine.m_needcleanup) << when;
    }
};

TEST(StepBroadphase, KeepsTheLibrarysPairsInItsOrderThroughEveryKindOfMove) {
    Twin twin;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spot(-20, 20), size(0.2f, 3), nudge(-0.05f, 0.05f), stride(-2, 2);
    std::vector<btVector3> at;
    // A crowd dense enough for many pairs, and a deep fixed tree.
    for (int i = 0; i < 300; ++i) {
        btVector3 p(spot(random), spot(random) * 0.2f, spot(random)), h(size(random), size(random), size(random));
        twin.Add(p - h, p + h);
        at.push_back(p);
    }
    twin.Step();
    twin.ExpectSame("after joining");
    for (int step = 0; step < 40; ++step) {
        for (int m = 0; m < 60; ++m) {
            const size_t i = random() % at.size();
            // Small moves inside the tree's margin, strides, and jumps across
            // the level; a leaf left alone for a while moves to the fixed tree
            // and comes back when it moves again.
            const int kind = static_cast<int>(random() % 3);
            btVector3 d = kind == 0   ? btVector3(nudge(random), nudge(random), nudge(random))
                          : kind == 1 ? btVector3(stride(random), 0, stride(random))
                                      : btVector3(spot(random), 0, spot(random)) - at[i];
            at[i] += d;
            btVector3 h(1, 1, 1);
            twin.Move(i, at[i] - h, at[i] + h);
            twin.ExpectSame("after a move");
            if (::testing::Test::HasFatalFailure()) return;
        }
        twin.Step();
        twin.ExpectSame("after a step");
        if (::testing::Test::HasFatalFailure()) return;
    }
    EXPECT_GT(twin.library.getOverlappingPairCache()->getNumOverlappingPairs(), 50);
}

}  // namespace

// One-shot effects on the shipped level, played as a player: coin after coin
// shows its sparkle and sound, and each goes when its time is up, from one
// copy of the effect that the pool hands out again.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "FightRun.h"
#include "Scripts/AutoDestroy.h"
#include "Scripts/Collectible.h"
#include "Scripts/GameManager.h"
#include "engine/audio/Audio.h"
#include "engine/pool/ObjectPool.h"
#include "engine/render/Effects.h"

using engine::Object;
using engine::Vector3;

namespace {

std::vector<Object*> Named(const std::string& name) {
    std::vector<Object*> out;
    engine::detail::ForEachObject([&](Object* o) {
        if (!o->IsDestroyed() && o->Name().find(name) != std::string::npos) out.push_back(o);
    });
    return out;
}

Object* NearestCoin(const Vector3& from) {
    Object* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    engine::detail::ForEachObject([&](Object* o) {
        if (o->IsDestroyed() || !o->ActiveInHierarchy() || !o->CompareTag("Coin")) return;
        const float d = fight::FlatDistance(o->GetTransform().Position(), from);
        if (d < bestDistance) {
            bestDistance = d;
            best = o;
        }
    });
    return best;
}

}  // namespace

// The level's coins stand ten to a place, so ten are collected at once.
TEST(AutoDestroy, CoinAfterCoinShowsItsSparkleFromPooledCopiesThatGoWhenTheirTimeIsUp) {
    fight::Run run("level_1", 1, {{"intro_level_1", 1}, {"tutorial", 2}});
    ASSERT_TRUE(run.loaded);
    run.Seconds(1);
    for (int place = 0; place < 3; ++place) {
        // Every earlier effect is over and waits in the pool.
        const std::vector<Object*> waiting = Named("CoinFX");
        for (Object* fx : waiting) {
            EXPECT_FALSE(fx->ActiveInHierarchy()) << "place " << place;
            EXPECT_TRUE(engine::ObjectPool::IsPooled(fx));
        }
        const int before = GameManager::coinCount;
        Object* target = NearestCoin(run.BearAt());
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(run.GoTo(target->GetTransform().Position(), 0.4f)) << "place " << place;
        run.Stick({});
        // Their flight into the bear, then their effects where it ended; the
        // coins of a place can land a few frames apart.
        for (int i = 0; i < 100 && GameManager::coinCount == before; ++i) run.Frame();
        for (int still = 0, last = GameManager::coinCount; still < 5; ++still) {
            run.Frame();
            if (GameManager::coinCount != last) still = -1, last = GameManager::coinCount;
        }
        const size_t collected = static_cast<size_t>(GameManager::coinCount - before);
        ASSERT_GT(collected, 0u) << "place " << place;
        std::vector<Object*> shown;
        const std::vector<Object*> all = Named("CoinFX");
        for (Object* fx : all) {
            if (!fx->ActiveInHierarchy()) continue;
            shown.push_back(fx);
            EXPECT_TRUE(fx->GetComponent<engine::ParticleSystem>()->IsPlaying()) << "place " << place;
            EXPECT_TRUE(fx->GetComponent<engine::AudioSource>()->IsPlaying()) << "place " << place;
            EXPECT_LT(fight::FlatDistance(fx->GetTransform().Position(), run.BearAt()), 1.5f);
        }
        EXPECT_EQ(shown.size(), collected) << "one effect a coin, place " << place;
        EXPECT_EQ(all.size(), std::max(waiting.size(), collected)) << "the waiting copies are used first";
        const auto reused = std::count_if(shown.begin(), shown.end(), [&](Object* fx) {
            return std::find(waiting.begin(), waiting.end(), fx) != waiting.end();
        });
        EXPECT_EQ(static_cast<size_t>(reused), std::min(waiting.size(), collected)) << "place " << place;
        if (place > 0) {
            EXPECT_FALSE(waiting.empty()) << "an effect that is over is kept for the next coin";
        }
        run.Seconds(0.8f);
        for (Object* fx : shown) EXPECT_TRUE(fx->ActiveInHierarchy()) << "shown for its whole second";
        run.Seconds(0.7f);
    }
    EXPECT_GE(GameManager::coinCount, 30);
}

// A copy made straight from the template, not through the pool, still
// removes itself.
TEST(AutoDestroy, ACopyNotFromThePoolIsDestroyedWhenItsTimeIsUp) {
    fight::Run run("level_1", 1, {{"intro_level_1", 1}, {"tutorial", 2}});
    ASSERT_TRUE(run.loaded);
    Object* coin = NearestCoin(run.BearAt());
    ASSERT_NE(coin, nullptr);
    const engine::TemplateRef& effect = coin->GetComponent<Collectible>()->collectFX;
    ASSERT_EQ(effect.name, "CoinFX");
    Object* copy = Object::Instantiate(effect, Vector3(1, 1, 1), engine::Quaternion::Identity());
    ASSERT_NE(copy, nullptr);
    engine::ObjectRef ref(copy);
    run.Seconds(0.9f);
    EXPECT_NE(ref.Get(), nullptr);
    run.Seconds(0.2f);
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_FALSE(engine::Log::Contains("did not come from the pool"));
}

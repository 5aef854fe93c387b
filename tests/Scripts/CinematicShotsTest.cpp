// Every cinematic shot of the shipped scenes, the camera put where the shot
// puts it: what the shot is about (the bear at its start, the companion,
// the forest, the guardian's tomb, a boss waking) is on the screen and no
// wall stands in front of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FightRun.h"
#include "Scripts/CinematicTrigger.h"
#include "Scripts/GuardianBoss.h"
#include "Scripts/LevelIntro.h"
#include "Scripts/Lever.h"
#include "Scripts/TurtleBoss.h"
#include "Scripts/YetiBoss.h"
#include "engine/math/Quaternion.h"
#include "tests/app/CameraSight.h"

using engine::Object;

namespace {

// The shots a scene object holds before play, in world coordinates: a
// boss's start shots (its death shots frame wherever it falls: the road's
// fights look at those).
std::vector<Cinematic> ShotsOf(Object* o) {
    if (auto* intro = o->GetComponent<LevelIntro>()) return intro->introCinematic;
    if (auto* trigger = o->GetComponent<CinematicTrigger>()) return trigger->cinematics;
    if (auto* lever = o->GetComponent<Lever>()) return {lever->cinematic};
    if (auto* g = o->GetComponent<GuardianBoss>()) return g->startCinematics;
    if (auto* y = o->GetComponent<YetiBoss>()) return y->startCinematics;
    if (auto* t = o->GetComponent<TurtleBoss>()) return t->startCinematics;
    return {};
}

struct Shots {
    const char* scene;
    const char* holder;   // the object whose shots these are
    const char* subject;  // what they frame
    const char* worn;     // what the subject wears around it ("" for nothing)
};

const Shots kShots[] = {
    {"hub", "Companion Scene", "tutorial_dodora", ""},
    {"level_1", "Level Intro", "Player", ""},
    {"level_1", "Forest Cinematic", "Tree 0", ""},
    {"level_2", "Level Intro", "Player", ""},
    // The guardian sleeps in its tomb, which is what the lever shows.
    {"level_2", "Lever", "GuardianArena/Guardian", "GuardianArena/Tomb"},
    {"level_2", "GuardianArena/Guardian", "GuardianArena/Guardian", "GuardianArena/Tomb"},
    {"level_3", "Level Intro", "Player", ""},
    {"level_3", "YetiArena/Yeti", "YetiArena/Yeti", "YetiArena/Shield"},
    {"level_4", "Level Intro", "Player", ""},
    {"level_4", "TurtleArena/Turtle", "TurtleArena/Turtle", ""},
};


}  // namespace

TEST(CinematicShots, EveryShotOfTheShippedScenesShowsWhatItIsAbout) {
    for (const Shots& s : kShots) {
        SCOPED_TRACE(std::string(s.scene) + ": " + s.holder);
        const std::string scene = s.scene;
        fight::Run run(scene, 1, {{"tutorial", 2}, {"intro_" + scene, 1}});
        ASSERT_TRUE(run.loaded);
        Object* holder = fight::FindAny(s.holder);
        Object* subject = fight::FindAny(s.subject);
        ASSERT_TRUE(holder && subject);
        std::vector<Cinematic> shots = ShotsOf(holder);
        ASSERT_FALSE(shots.empty());
        engine::Camera* camera = engine::Camera::Main();
        ASSERT_NE(camera, nullptr);
        for (size_t i = 0; i < shots.size(); ++i) {
            camera->GetTransform().SetPositionAndRotation(shots[i].position,
                                                          engine::Quaternion::Euler(shots[i].rotation));
            const std::string why = sight::Unseen(camera, subject, {fight::FindAny(s.worn)});
            EXPECT_EQ(why, "") << "shot " << i << " '" << shots[i].text << "' of " << s.subject;
        }
    }
}

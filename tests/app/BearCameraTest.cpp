// The orbiting camera in the tight places of the runner's default road: the
// bear stays in sight there and is never looked at from so near that it
// fills the picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CameraSight.h"
#include "RunGame.h"
#include "Scripts/BearCage.h"
#include "Scripts/CameraController.h"
#include "Scripts/CinematicManager.h"
#include "engine/scene/SceneManager.h"

using engine::Object;
using engine::Vector3;

namespace {

// Nearer than this the bear fills much of the picture (the orbit keeps 4 or
// more where nothing stands behind it, and rises over the bear where a wall
// pulls it in).
constexpr float kTooClose = 2.5f;

struct Place {
    const char* scene;
    const char* object;  // what makes the place tight
    float radius;        // the bear's flat distance from it that counts as there
    int samples = 0;
    std::vector<std::string> faults{};
};

// The beaten turtle's shell stops only the camera: the bear walks through its
// side into it, and while it is in that side no camera place shows it.
bool InTheShellsSide(Object* bear) {
    Object* shell = Object::Find("TurtleArena/Dead Turtle");
    if (!shell) return false;
    const Vector3 middle = sight::Middle(bear);
    for (engine::Collider* c : shell->GetComponents<engine::Collider>())
        if (c->WorldBounds().SqrDistance(middle) < 0.5f * 0.5f) return true;
    return false;
}

// A cage's bars show what stands behind them.
std::vector<Object*> Cages() {
    std::vector<Object*> cages;
    for (BearCage* c : Object::FindAll<BearCage>()) cages.push_back(c->GetObject());
    return cages;
}

float FlatDistance(Vector3 a, Vector3 b) {
    a.y = b.y = 0;
    return Vector3::Distance(a, b);
}

}  // namespace

// Every tenth of a second of free play (no shot running, the camera behind
// the bear) while the bear is at one of these places: the bear is on the
// screen, nothing solid lies between it and the camera (a wall the bear has
// just passed, the beaten turtle's shell), and the camera keeps its distance
// (a cliff close behind the bear).
TEST(BearCamera, TheBearIsSeenInTheTightPlacesOfTheDefaultRoad) {
    std::vector<Place> places = {
        {.scene = "level_1", .object = "Cliff", .radius = 14},
        {.scene = "level_1", .object = "Tree House", .radius = 8},
        {.scene = "level_2", .object = "GuardianArena", .radius = 26},
        {.scene = "level_4", .object = "TurtleArena/Dead Turtle", .radius = 20},
    };
    double next = 0;
    auto look = [&](double now) {
        if (now < next) return;
        next = now + 0.1;
        CameraController* cam = CameraController::Instance();
        Object* bear = Object::Find("Player");
        if (!cam || !bear || CinematicManager::Running()) return;
        if (cam->mode != CameraController::CameraMode::Free || cam->FirstPerson()) return;
        const std::string& scene = engine::SceneManager::ActiveScene().name;
        for (Place& place : places) {
            Object* at = Object::Find(place.object);
            if (scene != place.scene || !at ||
                FlatDistance(at->GetTransform().Position(), bear->GetTransform().Position()) > place.radius)
                continue;
            if (InTheShellsSide(bear)) continue;
            ++place.samples;
            std::string why = sight::Unseen(engine::Camera::Main(), bear, Cages());
            const float away = Vector3::Distance(cam->GetTransform().Position(), sight::Middle(bear));
            if (why.empty() && away < kTooClose) why = "the camera only " + std::to_string(away) + " from it";
            if (!why.empty()) place.faults.push_back(std::to_string(now) + ": " + why);
        }
    };
    ASSERT_EQ(PlayTheDefaultRoad(look), 0);

    for (const Place& place : places) {
        // The road passes every place for a second or more.
        EXPECT_GE(place.samples, 10) << place.scene << " " << place.object;
        std::string list;
        for (const std::string& f : place.faults) list += "  " + f + "\n";
        EXPECT_TRUE(place.faults.empty()) << "by " << place.object << " in " << place.scene << " the bear was unseen in "
                                          << place.faults.size() << " of " << place.samples << " looks:\n"
                                          << list;
    }
}

// The orbiting camera in the tight places of the runner's default road: the
// bear stays in sight there, is never looked at from so near that it fills
// the picture, nor from straight above.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CameraSight.h"
#include "RunGame.h"
#include "Scripts/BearCage.h"
#include "Scripts/CameraController.h"
#include "Scripts/CinematicManager.h"
#include "Scripts/IEnemiesController.h"
#include "Scripts/IEnemy.h"
#include "Scripts/Teleport.h"
#include "engine/physics/Collider.h"
#include "engine/scene/SceneManager.h"

using engine::Object;
using engine::Vector3;

namespace {

// Nearer than this the bear fills much of the picture (the orbit keeps 4 or
// more where nothing stands behind it, and rises over the bear where a wall
// pulls it in).
constexpr float kTooClose = 2.5f;
// Steeper than this, a camera risen over the bear shows the top of its head
// and hardly anything of the way ahead (the orbit's own steepest is 70).
constexpr float kSteepest = 72;

struct Place {
    const char* scene;
    const char* object;  // what makes the place tight
    float radius;        // the bear's flat distance from it that counts as there
    int samples = 0;
    std::vector<std::string> faults{};
};

// A cage's bars show what stands behind them.
std::vector<Object*> Cages() {
    std::vector<Object*> cages;
    for (BearCage* c : Object::FindAll<BearCage>()) cages.push_back(c->GetObject());
    return cages;
}

// The cages and the roaming enemies: one that runs between the bear and the
// camera hides the bear for the moment it passes (the camera does not snap in
// over the bear for it).
std::vector<Object*> CagesAndEnemies() {
    std::vector<Object*> seenPast = Cages();
    for (IEnemy* e : Object::FindAll<IEnemy>()) seenPast.push_back(dynamic_cast<engine::Component*>(e)->GetObject());
    for (IEnemiesController* e : Object::FindAll<IEnemiesController>())
        seenPast.push_back(dynamic_cast<engine::Component*>(e)->GetObject());
    return seenPast;
}

float FlatDistance(Vector3 a, Vector3 b) {
    a.y = b.y = 0;
    return Vector3::Distance(a, b);
}

}  // namespace

// Every tenth of a second of free play (no shot running, the camera behind
// the bear) while the bear is at one of these places: the bear is on the
// screen, nothing solid lies between it and the camera (a wall the bear has
// just passed, the beaten turtle's shell), the camera keeps its distance
// (a cliff close behind the bear), and risen over the bear it still looks
// ahead rather than straight down.
TEST(BearCamera, TheBearIsSeenInTheTightPlacesOfTheDefaultRoad) {
    std::vector<Place> places = {
        {.scene = "level_1", .object = "Cliff", .radius = 14},
        {.scene = "level_1", .object = "Tree House", .radius = 8},
        {.scene = "level_2", .object = "GuardianArena", .radius = 26},
        {.scene = "level_4", .object = "TurtleArena/Dead Turtle", .radius = 20},
        // A ledge the bear passes close by, on its own layer apart from the walls.
        {.scene = "level_2", .object = "Ledge", .radius = 10},
        {.scene = "level_4", .object = "Ledge", .radius = 10},
        // The road passes close by the hub's barriers, and over level 2's mesa.
        {.scene = "hub", .object = "Barrier 2", .radius = 8},
        {.scene = "level_2", .object = "Mesa", .radius = 12},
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
            ++place.samples;
            std::string why = sight::Unseen(engine::Camera::Main(), bear, Cages());
            const float away = Vector3::Distance(cam->GetTransform().Position(), sight::Middle(bear));
            if (why.empty() && away < kTooClose) why = "the camera only " + std::to_string(away) + " from it";
            // Only where the bear lies ahead of the camera on the ground: a
            // camera pushed past the bear cannot tilt up to the way ahead
            // without losing the bear off the bottom of the picture.
            const Vector3 forward = cam->GetTransform().Forward();
            const Vector3 toBear = bear->GetTransform().Position() - cam->GetTransform().Position();
            const float down = std::asin(std::clamp(-forward.y, -1.0f, 1.0f)) * 180 / 3.14159265f;
            if (why.empty() && down > kSteepest && forward.x * toBear.x + forward.z * toBear.z >= 0)
                why = "the camera looks down at " + std::to_string(down) + " degrees";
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

namespace {

// How far below the bear the first solid thing lies, up to `reach`.
float Fall(Object* bear, float reach) {
    float nearest = reach;
    for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(bear->GetTransform().Position(), Vector3(0, -1, 0),
                                                                     reach, engine::kAllLayers,
                                                                     engine::QueryTriggers::Ignore))
        if (hit.object && !sight::IsWithin(hit.object, bear)) nearest = std::min(nearest, hit.distance);
    return nearest;
}

}  // namespace

// Off the tree house's floor the bear drops seven metres by its wall: while
// it falls and as it lands the camera looks on from as far as the orbit
// does, with the bear and the ground below it on the screen, not from over
// the top of its head (a wall pulls the orbit in; risen to the near clear
// view, the head filled the picture).
TEST(BearCamera, ADropShowsTheBearAndTheGroundItFallsTo) {
    int drops = 0, landed = 0;
    double lastDrop = -1, dropStart = -1, lastY = 0;
    std::vector<std::string> faults;
    ASSERT_EQ(PlayTheRunner({"--demo", "level_1", "--seconds", "86"},
                            [&](double now) {
                                CameraController* cam = CameraController::Instance();
                                Object* bear = Object::Find("Player");
                                if (!cam || !bear || CinematicManager::Running()) return;
                                const Vector3 bearPos = bear->GetTransform().Position();
                                const bool falling = bearPos.y < lastY - 0.05;
                                lastY = bearPos.y;
                                if (cam->mode != CameraController::CameraMode::Free || cam->FirstPerson()) return;
                                const engine::Camera* view = engine::Camera::Main();
                                const float away = Vector3::Distance(cam->GetTransform().Position(), bearPos);
                                const float below = Fall(bear, 5);
                                std::string why;
                                if (falling && below >= 5) {
                                    ++drops;
                                    if (now - lastDrop > 0.1) dropStart = now;
                                    lastDrop = now;
                                    const Vector3 ground = view->WorldToScreenPoint(bearPos - Vector3(0, 5, 0));
                                    if (away < 6) why = "dropping, the camera only " + std::to_string(away) + " from it";
                                    // The camera eases after the drop as it begins.
                                    else if (now - dropStart > 0.1 && (ground.z <= 0 || ground.y < 0 ||
                                                                       ground.y > engine::Platform::ScreenHeight()))
                                        why = "the ground below the bear is off the screen";
                                } else if (lastDrop >= 0 && now - lastDrop < 0.4) {
                                    ++landed;
                                    if (away < 5) why = "landed, the camera only " + std::to_string(away) + " from it";
                                }
                                if (why.empty()) why = sight::Unseen(view, bear, CagesAndEnemies());
                                if (!why.empty()) faults.push_back(std::to_string(now) + ": " + why);
                            }),
              0);
    EXPECT_GE(drops, 10);
    EXPECT_GE(landed, 10);
    std::string list;
    for (const std::string& f : faults) list += "  " + f + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << list;
}

namespace {

// The camera's heading on the ground, in degrees.
float Heading(const engine::Transform& t) {
    const Vector3 f = t.Forward();
    return std::atan2(f.x, f.z) * 180.0f / 3.14159265f;
}

float Turn(float from, float to) {
    const float d = std::fmod(std::fabs(to - from), 360.0f);
    return std::min(d, 360.0f - d);
}

}  // namespace

// A doorway sets down the bear and the camera elsewhere while the screen is
// black: as it clears, the camera stands where it will stay, looking the way
// the doorway turned it, with the bear in sight, and does not swing round
// after the bear's old heading nor look back across the level at where the
// bear was.
TEST(BearCamera, AfterEveryDoorwayTheCameraLooksOnFromWhereTheDoorwaySetIt) {
    struct Arrival {
        std::string where;
        double at;
        float heading;
        float widest = 0;
        std::string unseen{};
    };
    std::vector<Arrival> arrivals;
    Vector3 last;
    auto look = [&](double now) {
        CameraController* cam = CameraController::Instance();
        Object* bear = Object::Find("Player");
        if (!cam || !bear) return;
        const Vector3 at = bear->GetTransform().Position();
        const engine::Transform& view = cam->GetTransform();
        const bool jumped = FlatDistance(at, last) > 5;
        last = at;
        if (jumped && cam->mode == CameraController::CameraMode::Free)
            for (Teleport* door : Object::FindAll<Teleport>())
                if (FlatDistance(door->playerPos, at) < 0.5f) {
                    const Vector3 d = door->GetTransform().Position();
                    arrivals.push_back({engine::SceneManager::ActiveScene().name + " door at (" + std::to_string(d.x) +
                                            ", " + std::to_string(d.z) + ")",
                                        now, Heading(view)});
                }
        if (arrivals.empty() || now > arrivals.back().at + 1.0) return;
        Arrival& a = arrivals.back();
        a.widest = std::max(a.widest, Turn(a.heading, Heading(view)));
        // The bear's colliders follow it to its new place with the coming steps.
        if (a.unseen.empty() && now > a.at + 0.1) a.unseen = sight::Unseen(engine::Camera::Main(), bear, Cages());
    };
    ASSERT_EQ(PlayTheDefaultRoad(look), 0);

    // Into and out of the caves of levels 2 and 4.
    EXPECT_GE(arrivals.size(), 4u);
    for (const Arrival& a : arrivals) {
        EXPECT_LT(a.widest, 10.0f) << "after the " << a.where << " the camera swung round";
        EXPECT_EQ(a.unseen, "") << "after the " << a.where;
    }
}

// At the customising stand the camera shows the whole bear beside or above
// the items, on a wide screen and on a phone held upright, where the wide
// framing (the bear to the left of the items) cut it off at the edge. Upright,
// the bear stands clear above the stand's title and tabs, from its feet to
// the hat it tries on, not behind them.
TEST(BearCamera, TheCustomisingStandShowsTheBearOnWideAndTallScreens) {
    const std::string title = "GameManager/Canvas/Studio UI/Title";
    for (const char* size : {"1920x1080", "720x1560"}) {
        SCOPED_TRACE(size);
        std::string why = "never looked";
        float feet = 0, hat = 0;
        RunResult r = RunGame({"--set", "tutorial=2", "--size", size, "--seconds", "8.2", "--watch", title},
                              "1.6 ad close\n3.0 joystick -0.9 -0.35 for 4.5\n", {}, [&](double now) {
                                  Object* stand = Object::Find("GameManager/Canvas/Studio UI");
                                  if (now < 8 || !stand) return;
                                  Object* bear = Object::Find("Player");
                                  engine::Camera* camera = engine::Camera::Main();
                                  why = sight::Unseen(camera, bear);
                                  const auto* capsule = bear->GetComponent<engine::CapsuleCollider>();
                                  const Vector3 bottom = bear->GetTransform().Position() +
                                                         Vector3(0, capsule->center.y - capsule->height / 2, 0);
                                  feet = camera->WorldToScreenPoint(bottom).y;
                                  // The crown, the tallest hat, reaches 0.3 over the capsule.
                                  hat = camera->WorldToScreenPoint(bottom + Vector3(0, capsule->height + 0.3f, 0)).y;
                              });
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(why, "");
        if (std::string(size) != "720x1560") continue;
        const nlohmann::json& rect = r.report["watch"][title]["screenRect"];
        ASSERT_TRUE(rect.is_array()) << r.report["watch"][title];
        EXPECT_GT(feet, rect[3].get<float>()) << "the bear's feet over the title's top";
        EXPECT_LT(hat, 1560) << "the hat in the picture";
    }
}

// Level 1's demo brings the bear down off the cliff and back south to the
// cage below it, the camera facing north: the cage stands between the bear
// and the camera's place. Left as it is, the camera's line runs under the
// roof, through the bars, and the orbit keeps its distance. Dragged to look
// down a little more steeply, the line runs through the roof: the roof stops
// the wall probe and the camera comes in front of it with the bear in the
// picture (through it, the camera stood in or behind the roof, the picture
// filled by the roof and the bear hidden).
TEST(BearCamera, BehindACageTheCameraLooksThroughItsBarsButNotThroughItsRoof) {
    const Vector3 cage(-30, 0, 96);  // level 1's cage of bear 3
    double near = -1;
    ASSERT_EQ(PlayTheRunner({"--demo", "level_1", "--seconds", "70"},
                            [&](double now) {
                                Object* bear = Object::Find("Player");
                                if (near < 0 && bear && bear->GetTransform().Position().y < 1 &&
                                    FlatDistance(bear->GetTransform().Position(), cage) < 10)
                                    near = now;
                            }),
              0);
    ASSERT_GT(near, 0) << "the demo never brought the bear to the cage";

    // A drag up the screen's right side over the last half second before.
    std::string drag;
    char line[96];
    std::snprintf(line, sizeof line, "%.4f touch down 30 1400 500\n", near - 0.5);
    drag += line;
    for (int i = 1; i <= 6; ++i) {
        std::snprintf(line, sizeof line, "%.4f touch move 30 1400 %d\n", near - 0.5 + i * 0.05, 500 - 15 * i);
        drag += line;
    }
    std::snprintf(line, sizeof line, "%.4f touch up 30\n", near - 0.1);
    drag += line;

    for (const bool dragged : {false, true}) {
        for (double after : {0.5, 0.7, 0.9}) {
            SCOPED_TRACE(std::string(dragged ? "dragged, " : "") + std::to_string(after) + " s after");
            TempFolder pictures;
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%.4f", near + after);
            RunResult r = RunGame({"--scene", "level_1", "--set", "tutorial=2", "--seconds", seconds, "--size",
                                   "960x540", "--screenshot", pictures.File("cage.png"), "--watch", "Player", "--watch",
                                   "Main Camera"},
                                  LevelDemo(1) + (dragged ? drag : ""));
            ASSERT_EQ(r.status, 0) << r.log;
            // Under the roof the caged bear stands in front of part of it.
            EXPECT_GT(r.report["watch"]["Player"].value("pixels", 0), 2000);
            if (dragged) continue;
            const std::vector<float> bear = r.report["watch"]["Player"]["position"];
            const std::vector<float> camera = r.report["watch"]["Main Camera"]["position"];
            EXPECT_GT(std::hypot(camera[0] - bear[0], camera[1] - bear[1], camera[2] - bear[2]), 5.0f)
                << "the bars pulled the camera in";
        }
    }
}

#pragma once
// A shipped scene played through the player's own controls: the on-screen
// joystick held by a touch, the jump and attack buttons tapped, at 50 frames
// a second. What a test decides from is what a player sees: where the bear,
// the enemies and what flies at the bear are.
#include <cmath>
#include <initializer_list>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Scripts/CinematicManager.h"
#include "StickAim.h"
#include "Scripts/PlayerController.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/SettingsStore.h"
#include "engine/store/TempFolder.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"

namespace fight {

using engine::Object;
using engine::Vector2;
using engine::Vector3;

inline Vector3 Flat(const Vector3& v) { return {v.x, 0, v.z}; }
inline float FlatDistance(const Vector3& a, const Vector3& b) { return Flat(a - b).Magnitude(); }

class Run {
public:
    // `scene` is a shipped scene's name or a scene's text. `stored` is written to the settings first, as a player's earlier runs
    // would have left it ("intro_level_2" = 1: that level's intro was seen).
    explicit Run(const std::string& scene, uint64_t seed = 1,
                 const std::vector<std::pair<std::string, int>>& stored = {}) {
        engine::Settings::Open(folder.Path());
        for (const auto& [key, value] : stored) engine::Settings::SetInt(key, value);
        engine::Log::ClearLines();
        engine::EngineConfig cfg;
        cfg.frameTime = 0.02f;
        cfg.seed = seed;
        cfg.contentDir = BEARWORLD_CONTENT_DIR;
        cfg.dataDir = folder.Path();
        engine = std::make_unique<engine::Engine>(cfg);
        // A scene given as text rather than by name.
        std::string name = scene;
        if (!scene.empty() && scene.front() == '{') {
            name = "inline";
            engine::SceneManager::SetSceneData(name, scene);
        }
        loaded = engine::SceneManager::LoadFirstScene(name);
        engine->Frame();
    }
    ~Run() {
        engine.reset();
        engine::Settings::Close();
    }

    Object* Bear() const { return Object::Find("Player"); }
    PlayerController* Player() const {
        Object* b = Bear();
        return b ? b->GetComponent<PlayerController>() : nullptr;
    }
    Vector3 BearAt() const { return Bear()->GetTransform().Position(); }
    int Health() const { return Player()->GetPlayerHP(); }
    bool Grounded() const { return Player()->isGrounded; }
    double Seconds() const { return engine->GetClock().time; }
    double FrameLength() const { return 0.02; }

    // Where the bear starts: set before play, as a level's spawn point would.
    void StartAt(const Vector3& at) { Bear()->GetTransform().SetPosition(at); }

    // One frame; `watch` runs after it (counters a test keeps).
    void Frame() {
        engine->Frame();
        bool running = CinematicManager::Running();
        if (running && !cinematicWasRunning) ++cinematicsStarted;
        cinematicWasRunning = running;
        if (watch) watch();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Seconds(float s) { Frames(static_cast<int>(std::lround(s / 0.02f))); }

    // The stick held toward (x, y) in screen terms; zero lets it go.
    void Stick(Vector2 v) {
        Object* stick = Object::Find("Joystick");
        auto* rect = stick ? stick->GetComponent<engine::RectTransform>() : nullptr;
        if (!rect) {
            if (stickDown) engine::Input::EndTouch(kStickTouch);
            stickDown = false;
            return;
        }
        if (v.SqrMagnitude() < 1e-6f) {
            if (stickDown) engine::Input::EndTouch(kStickTouch);
            stickDown = false;
            return;
        }
        Vector2 centre = rect->Center();
        Vector2 half = rect->ScaledSize() * 0.5f;
        if (!stickDown) {
            engine::Input::BeginTouch(kStickTouch, centre);
            stickDown = true;
            lastStick = Vector2();
        }
        if ((v - lastStick).SqrMagnitude() > 1e-4f) {
            engine::Input::MoveTouch(kStickTouch, centre + Vector2(v.x * half.x, v.y * half.y));
            lastStick = v;
        }
    }
    // The stick pushed so that the bear runs toward a world point, as seen
    // from the camera; `gain` < 1 walks.
    void Toward(const Vector3& target, float gain = 1) { Stick(bearworld::StickToward(BearAt(), target, gain)); }
    // Runs toward a point until within `near`, round the circle of `radius`
    // about `avoid` when one is given; false when `seconds` pass first.
    bool GoTo(const Vector3& target, float near = 0.6f, float seconds = 15, const Object* avoid = nullptr,
              float radius = 0) {
        for (int i = 0; i < static_cast<int>(seconds / 0.02f); ++i) {
            if (FlatDistance(BearAt(), target) <= near) {
                Stick({});
                return true;
            }
            Vector3 aim = avoid ? bearworld::Around(BearAt(), target, avoid->GetTransform().Position(), radius) : target;
            Toward(aim, FlatDistance(BearAt(), target) < 1.5f ? 0.5f : 1.0f);
            Frame();
        }
        Stick({});
        return false;
    }
    // A tap on one of the on-screen buttons ("Attack", "Jump").
    void Tap(const std::string& button) {
        Object* o = Object::Find(button);
        auto* rect = o ? o->GetComponent<engine::RectTransform>() : nullptr;
        if (!rect) return;
        const int id = button == "Jump" ? kJumpTouch : kAttackTouch;
        engine::Input::BeginTouch(id, rect->Center());
        engine::Input::EndTouch(id);
    }

    static constexpr int kStickTouch = 8;
    static constexpr int kJumpTouch = 21;
    static constexpr int kAttackTouch = 22;

    TempFolder folder;
    std::unique_ptr<engine::Engine> engine;
    bool loaded = false;
    int cinematicsStarted = 0;
    // Runs after every frame, the frames the helpers below play included.
    std::function<void()> watch;

private:
    bool cinematicWasRunning = false;
    bool stickDown = false;
    Vector2 lastStick;
};

// An object by its path or name, hidden ones too (a closed panel, a boss's
// body not yet shown).
inline Object* FindAny(const std::string& path) {
    if (path.empty()) return nullptr;
    Object* found = Object::Find(path);
    engine::detail::ForEachObject([&](Object* o) {
        if (!found && !o->IsDestroyed() && (o->Path() == path || o->Name() == path)) found = o;
    });
    return found;
}

// Log lines at warning level or above that tell of something the content
// lacks: a clip, an object or template it names, a navigation mesh.
inline std::string Missing() {
    static const char* const kinds[] = {"clip", "no object", "template", "navigation mesh", "finds no"};
    std::string out;
    for (const auto& line : engine::Log::Lines()) {
        if (line.level < engine::LogLevel::Warning) continue;
        for (const char* kind : kinds)
            if (line.text.find(kind) != std::string::npos) {
                out += line.text + "\n";
                break;
            }
    }
    return out;
}

// Behind `thing` as seen from `from`, facing it, then one tap of attack.
inline void StrikeToward(Run& run, const Vector3& thing, const Vector3& from, float reach = 1.3f) {
    Vector3 away = Flat(thing - from);
    away = away.SqrMagnitude() > 1e-6f ? away.Normalized() : Vector3{0, 0, 1};
    run.GoTo(thing + away * reach, 0.4f, 6);
    for (int i = 0; i < 6; ++i) {
        run.Toward(thing, 0.3f);
        run.Frame();
    }
    run.Stick({});
    run.Tap("Attack");
    run.Seconds(0.7f);
}

// A shipped level, its intro seen and the tutorial done, as a player's
// earlier runs would have left them.
inline std::unique_ptr<Run> Level(int n, uint64_t seed = 1) {
    return std::make_unique<Run>("level_" + std::to_string(n), seed,
                                 std::vector<std::pair<std::string, int>>{{"intro_level_" + std::to_string(n), 1},
                                                                          {"tutorial", 2}});
}

// The opening of a level prop's test: a shipped level as Level() leaves it,
// and the objects the test looks at, each by its path or name; a failure
// names the first that is missing.
inline ::testing::AssertionResult LevelWith(int n, std::unique_ptr<Run>& run,
                                            std::initializer_list<std::pair<const char*, Object**>> objects) {
    run = Level(n);
    if (!run->loaded) return ::testing::AssertionFailure() << "level_" << n << " did not load";
    for (const auto& [path, out] : objects)
        if (!(*out = Object::Find(path))) return ::testing::AssertionFailure() << "no '" << path << "' in level_" << n;
    return ::testing::AssertionSuccess();
}

// A level's start lane as laid out: from the bear's spawn towards its coin
// door, whichever way the level's lane runs. At(u, v) is the ground point
// `v` along the lane from the spawn and `u` to its right.
struct Lane {
    Vector3 spawn, along, right;
    float door = 0;  // how far along the lane the door stands
    Vector3 At(float u, float v) const {
        Vector3 p = spawn + right * u + along * v;
        p.y = 0;
        return p;
    }
};
inline Lane LaneOf(const Run& run) {
    Lane lane;
    lane.spawn = run.BearAt();
    Object* door = Object::Find("Coin Door");
    Vector3 d = door ? door->GetTransform().Position() - lane.spawn : Vector3{0, 0, 19};
    d.y = 0;
    lane.door = d.Magnitude();
    lane.along = d.Normalized();
    lane.right = {lane.along.z, 0, -lane.along.x};
    return lane;
}

// Beyond the coin door and its cages, where the level demos go on after
// the coin lane; false when the bear never gets clear of them. Called
// while the bear still stands at its spawn.
inline bool PastTheDoor(Run& run) {
    const Lane lane = LaneOf(run);
    run.StartAt(lane.At(3, lane.door + 2) + Vector3{0, 0.46f, 0});
    return run.GoTo(lane.At(3, lane.door + 11), 0.5f, 10);
}

}  // namespace fight

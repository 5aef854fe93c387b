// Records the boss fight of the whole road as timeline lines. It plays the
// road as written without the fight, and once the road has freed level 4's
// bears, a bot plays the turtle's fight on the bear's own controls (the
// stick held by a touch, the attack and jump buttons tapped): along the
// navigation mesh to the arena's door, in, over the turtle when it slides at
// the bear, three hits while it is stunned, and on to its key. Every input
// the bot gives is written as a timeline line timed from level 4's start, so
// that the road replays the fight exactly.
//
//   python3 tools/whole_game.py --without-fights /tmp/road.txt   # the road up to the fight
//   cmake --build build --target record_fights
//   build/record_fights /tmp/road.txt content/demo/fights/turtle.txt
//   python3 tools/whole_game.py                                  # the road with the fight
// RECORD_LOG=FILE keeps the run's log; RECORD_DEBUG=1 prints every change of
// health in the fight.
#include <cmath>
#include <coroutine>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "InputTimeline.h"
#include "Runner.h"
#include "StickAim.h"
#include "Scripts/PlayerController.h"
#include "Scripts/TurtleBoss.h"
#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/math/Quaternion.h"
#include "engine/nav/NavSystem.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Controls.h"
#include "engine/ui/RectTransform.h"

using engine::Object;
using engine::Vector2;
using engine::Vector3;

namespace {

// A bot's steps, one frame a step.
struct Steps {
    struct promise_type {
        Steps get_return_object() { return Steps{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(int) noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    explicit Steps(std::coroutine_handle<promise_type> h) : handle(h) {}
    Steps(Steps&& o) noexcept : handle(o.handle) { o.handle = nullptr; }
    ~Steps() {
        if (handle) handle.destroy();
    }
    // Runs to the next frame; false once the steps are over.
    bool Step() {
        if (!handle.done()) handle.resume();
        return !handle.done();
    }
    std::coroutine_handle<promise_type> handle;
};

#define NEXT_FRAME co_yield 0
// Plays a sub-bot to its end, a frame a step.
#define PLAY(steps)                        \
    for (Steps sub = (steps); sub.Step();) \
    NEXT_FRAME

constexpr double kFrame = 1.0 / 60.0;
constexpr int kStickTouch = 8;
constexpr int kJumpTouch = 21;
constexpr int kAttackTouch = 22;

Vector3 Flat(const Vector3& v) { return {v.x, 0, v.z}; }
float FlatDistance(const Vector3& a, const Vector3& b) { return Flat(a - b).Magnitude(); }
int Frames(double seconds) { return static_cast<int>(std::lround(seconds / kFrame)); }

std::string Number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

class Bot {
public:
    double now = 0;
    double anchor = -1;  // level 4's start
    std::vector<std::string> lines;
    bool won = false;

    // Gives one input as the timeline would, and writes it down.
    void Do(const std::string& command) {
        double t = std::floor((now - anchor) * 1e4) / 1e4;
        char time[32];
        std::snprintf(time, sizeof time, "%.4f", t);
        lines.push_back(std::string(time) + " " + command);
        bearworld::InputTimeline one;
        std::string error;
        if (!one.Parse("0 " + command, error)) std::fprintf(stderr, "record_fights: %s\n", error.c_str());
        one.Apply(0);
    }

    Object* Bear() const { return Object::Find("Player"); }
    Vector3 BearAt() const { return Bear()->GetTransform().Position(); }
    PlayerController* Player() const { return Bear()->GetComponent<PlayerController>(); }

    void Stick(Vector2 v) {
        Object* stick = Object::Find("Joystick");
        auto* rect = stick ? stick->GetComponent<engine::RectTransform>() : nullptr;
        if (!rect || v.SqrMagnitude() < 1e-6f) {
            if (stickDown_) Do("touch up " + std::to_string(kStickTouch));
            stickDown_ = false;
            return;
        }
        Vector2 centre = rect->Center(), half = rect->ScaledSize() * 0.5f;
        if (!stickDown_) {
            Do("touch down " + std::to_string(kStickTouch) + " " + Number(centre.x) + " " + Number(centre.y));
            stickDown_ = true;
            lastStick_ = Vector2();
        }
        if ((v - lastStick_).SqrMagnitude() > 1e-4f) {
            Vector2 at = centre + Vector2(v.x * half.x, v.y * half.y);
            Do("touch move " + std::to_string(kStickTouch) + " " + Number(at.x) + " " + Number(at.y));
            lastStick_ = v;
        }
    }
    // The stick pushed so that the bear runs toward a world point, as seen
    // from the camera.
    void Toward(const Vector3& target, float gain = 1) { Stick(bearworld::StickToward(BearAt(), target, gain)); }
    void Tap(const std::string& button) {
        Object* o = Object::Find(button);
        auto* rect = o ? o->GetComponent<engine::RectTransform>() : nullptr;
        if (!rect) return;
        const std::string id = std::to_string(button == "Jump" ? kJumpTouch : kAttackTouch);
        Vector2 c = rect->Center();
        Do("touch down " + id + " " + Number(c.x) + " " + Number(c.y));
        Do("touch up " + id);
    }
    bool Grounded() const { return Player()->isGrounded; }

    static bool Active(const char* path) {
        Object* o = Object::Find(path);
        return o && o->ActiveInHierarchy();
    }
    // An ad break (after a cinematic) holds the game: its ad closed, then
    // its button once the countdown lets it be pressed.
    Steps ClearBreak() {
        Stick({});
        PLAY(Wait(0.5));
        Do("ad close");
        for (int i = 0; i < Frames(10) && Active(kBreakPanel); ++i) {
            Object* button = Object::Find(kBreakClose);
            auto* b = button ? button->GetComponent<engine::Button>() : nullptr;
            if (b && b->interactable) {
                Do(std::string("click ") + kBreakClose);
                break;
            }
            NEXT_FRAME;
        }
        PLAY(Wait(0.2));
    }
    static constexpr const char* kBreakPanel = "PanelLoadAds/Panel";
    static constexpr const char* kBreakClose = "PanelLoadAds/Panel/Countdown";

    Steps Wait(double seconds) {
        for (int i = 0; i < Frames(seconds); ++i) NEXT_FRAME;
    }
    Steps GoTo(Vector3 target, float near, double seconds) {
        for (int i = 0; i < Frames(seconds); ++i) {
            if (FlatDistance(BearAt(), target) <= near) break;
            Toward(target, FlatDistance(BearAt(), target) < 1.5f ? 0.5f : 1.0f);
            NEXT_FRAME;
        }
        Stick({});
    }
    // Along the navigation mesh's path to `target`.
    Steps Walk(Vector3 target) {
        std::vector<Vector3> path;
        if (!engine::Nav::CalculatePath(BearAt(), target, path)) path = {target};
        for (const Vector3& corner : path) PLAY(GoTo(corner, 0.8f, 20));
    }
    // Behind `thing` as seen from `from`, facing it, then one tap of attack.
    Steps StrikeToward(Vector3 thing, Vector3 from, float reach) {
        Vector3 away = Flat(thing - from);
        away = away.SqrMagnitude() > 1e-6f ? away.Normalized() : Vector3{0, 0, 1};
        PLAY(GoTo(thing + away * reach, 0.4f, 6));
        for (int i = 0; i < Frames(6 * 0.02); ++i) {
            Toward(thing, 0.3f);
            NEXT_FRAME;
        }
        Stick({});
        Tap("Attack");
        PLAY(Wait(0.7));
    }

    // The turtle: in through the arena's open side, over its slides, three
    // hits while it is stunned, then its key.
    Steps Turtle() {
        Object* arena = Object::Find("TurtleArena");
        Object* turtleObject = arena ? arena->FindChild("Turtle") : nullptr;
        auto* turtle = turtleObject ? turtleObject->GetComponent<TurtleBoss>() : nullptr;
        if (!turtle) {
            std::fprintf(stderr, "record_fights: no turtle in level 4\n");
            co_return;
        }
        engine::Animator* anim = turtleObject->Child(0)->GetComponent<engine::Animator>();
        engine::ObjectRef turtleRef = turtleObject;
        const Vector3 origin = arena->GetTransform().Position();
        PLAY(Walk(origin + Vector3{0, 0, -25}));
        for (int i = 0; i < Frames(8) && !turtle->isInCinmeratic; ++i) {
            Toward(origin + Vector3{0, 0, 10});
            NEXT_FRAME;
        }
        Stick({});
        for (int i = 0; i < Frames(20) && !turtle->activated; ++i) {
            if (Active(kBreakPanel)) PLAY(ClearBreak());
            NEXT_FRAME;
        }
        if (!turtle->activated) {
            std::fprintf(stderr, "record_fights: the turtle's fight never started\n");
            co_return;
        }
        Vector3 last = turtleObject->GetTransform().Position();
        int hp = Player()->GetPlayerHP(), th = turtle->health;
        std::fprintf(stderr, "fight starts at %.2f, bear hp %d\n", now - anchor, hp);
        for (int i = 0; i < Frames(240) && turtleRef && turtle->health > 0 && Player()->GetPlayerHP() > 0; ++i) {
            if (std::getenv("RECORD_DEBUG") && (hp != Player()->GetPlayerHP() || th != turtle->health)) {
                hp = Player()->GetPlayerHP();
                th = turtle->health;
                Object* by = Player()->lastEnemy.Get();
                std::fprintf(stderr, "%.2f bear hp %d (by %s) turtle %d bear at %.1f %.1f turtle at %.1f %.1f\n", now - anchor, hp,
                             by ? by->Name().c_str() : "-", th,
                             BearAt().x, BearAt().z, turtleObject->GetTransform().Position().x,
                             turtleObject->GetTransform().Position().z);
            }
            if (Active(kBreakPanel)) {
                PLAY(ClearBreak());
                last = turtleObject->GetTransform().Position();
                continue;
            }
            if (turtle->stun && anim->GetBool("stun")) {
                const int before = turtle->health;
                PLAY(StrikeToward(turtleObject->GetTransform().Position(), BearAt(), 2.3f));
                if (turtle->health != before) {
                    // Back to the middle before it wakes.
                    PLAY(GoTo(origin, 1.0f, retreat_));
                }
                last = turtleObject->GetTransform().Position();
                continue;
            }
            if (FlatDistance(BearAt(), origin) > 8)
                Toward(origin, 0.5f);
            else
                Stick({});
            // Over the turtle when it slides at the bear.
            Vector3 p = turtleObject->GetTransform().Position();
            Vector3 v = (p - last) / static_cast<float>(kFrame);
            last = p;
            Vector3 rel = Flat(BearAt() - p);
            float d = rel.Magnitude();
            if (d > 1e-3f) {
                float closing = Vector3::Dot(Flat(v), rel / d);
                if (closing > 3 && closing < 200 && (d - reach_) / closing < lead_ && Grounded()) Tap("Jump");
            }
            NEXT_FRAME;
        }
        if (!turtleRef || turtle->health > 0) {
            std::fprintf(stderr, "record_fights: the turtle was not beaten (bear health %d)\n", Player()->GetPlayerHP());
            co_return;
        }
        for (int i = 0; i < Frames(4.1); ++i) {
            if (Active(kBreakPanel)) PLAY(ClearBreak());
            NEXT_FRAME;
        }
        if (Object* key = Object::Find("TurtleKey")) PLAY(GoTo(key->GetTransform().Position(), 0.3f, 10));
        PLAY(Wait(1));
        won = Player()->gotKey;
        // The ad break after the death shot.
        for (int i = 0; i < Frames(8); ++i) {
            if (Active(kBreakPanel)) {
                PLAY(ClearBreak());
                break;
            }
            NEXT_FRAME;
        }
    }

    // The slide is jumped when it reaches the bear's edge within the lead;
    // after a hit the bear runs to the middle for this long.
    static constexpr float reach_ = 2.6f, lead_ = 0.2f, retreat_ = 1.5f;

private:
    bool stickDown_ = false;
    Vector2 lastStick_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: record_fights ROAD OUT\n");
        return 2;
    }
    // The road's level 4 segment frees its bears and closes the results by then.
    constexpr double kFightStart = 18.5;
    Bot bot;
    Steps steps = bot.Turtle();
    bool started = false, over = false;
    char folder[] = "/tmp/record_fights-XXXXXX";
    if (!mkdtemp(folder)) {
        std::fprintf(stderr, "record_fights: cannot make a data folder\n");
        return 2;
    }
    std::vector<std::string> args = {"record_fights", "--quiet", "--input", argv[1], "--data", folder,
                                      "--fresh", "--seconds", "900", "--log", std::getenv("RECORD_LOG") ? std::getenv("RECORD_LOG") : "/dev/null"};
    std::vector<char*> av;
    for (auto& a : args) av.push_back(a.data());
    int status = bearworld::RunMain(static_cast<int>(av.size()), av.data(), [&](double now) {
        bot.now = now;
        if (over) return;
        if (bot.anchor < 0) {
            if (engine::SceneManager::ActiveScene().name == "level_4") bot.anchor = now;
            return;
        }
        if (!started && now - bot.anchor < kFightStart) return;
        started = true;
        over = !steps.Step();
    });
    std::filesystem::remove_all(folder);
    if (status != 0 || !bot.won) {
        std::fprintf(stderr, "record_fights: the fight was not won; nothing written\n");
        return 1;
    }
    std::ofstream out(argv[2]);
    out << "# The turtle's fight in level 4, recorded by tools/record_fights.cpp: times\n"
           "# count from level 4's start.\n";
    for (const std::string& line : bot.lines) out << line << "\n";
    std::printf("record_fights: %zu inputs written to %s\n", bot.lines.size(), argv[2]);
    return 0;
}

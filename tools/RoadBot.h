#pragma once
// A bot that plays the game on the bear's own controls inside a runner run:
// the stick held by a touch, the jump and attack buttons tapped, UI paths
// tapped, and the boss fights played to their keys. Every input it gives is
// written down as a timeline line timed from a level's start, so that the
// run it recorded replays exactly from those lines. The route recorder
// (tools/record_route.cpp) drives it; its fights (the yeti's and the
// turtle's played by the bots of FightBots.h, which the fight tests share):
//   guardian (level 2): along the navigation mesh to the arena's door, in,
//     the light stone "block" knocked into the guardian from behind, always
//     out of the guardian's melee reach; up the bridge to key 7;
//   yeti (level 3): in, back and forth in front of the yeti over its
//     shockwaves until its shield drops, a hit each time, three times; the
//     key it leaves (and, when asked, its return pad back to the hub);
//   turtle (level 4): in, out of the line of each slide and from under its
//     rain of rocks, three hits while it is stunned, and on to its key.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "FightBots.h"
#include "InputTimeline.h"
#include "Runner.h"
#include "StickAim.h"
#include "Scripts/GuardianBoss.h"
#include "Scripts/PlayerController.h"
#include "Scripts/TurtleBoss.h"
#include "Scripts/YetiBoss.h"
#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/nav/NavSystem.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/JavaBridge.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Controls.h"
#include "engine/ui/RectTransform.h"

namespace roadbot {

using engine::Object;
using engine::Vector2;
using engine::Vector3;

using fightbot::Flat;
using fightbot::FlatDistance;
using fightbot::Steps;

#define NEXT_FRAME co_yield 0
// Plays a sub-bot to its end, a frame a step.
#define PLAY(steps)                        \
    for (Steps sub = (steps); sub.Step();) \
    NEXT_FRAME
// One frame of play; an ad break that holds the game is cleared first.
#define FRAME PLAY(Tick())

constexpr double kFrame = 1.0 / 60.0;
constexpr int kStickTouch = 8;
constexpr int kJumpTouch = 21;
constexpr int kAttackTouch = 22;
constexpr float kStickStep = 0.08f;

inline int Frames(double seconds) { return static_cast<int>(std::lround(seconds / kFrame)); }

inline std::string Number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

class Bot {
public:
    double now = 0;
    double anchor = -1;  // the fight's level's start
    std::vector<std::string> lines;
    bool won = false;
    // Off, a full-screen ad stays up for the bot's own "ad ..." inputs.
    bool closeAds = true;

    // Gives one input as the timeline would, and writes it down.
    void Do(const std::string& command) {
        double t = std::floor((now - anchor) * 1e4) / 1e4;
        char time[32];
        std::snprintf(time, sizeof time, "%.4f", t);
        lines.push_back(std::string(time) + " " + command);
        auto one = std::make_unique<bearworld::InputTimeline>();
        std::string error;
        if (!one->Parse("0 " + command, error)) std::fprintf(stderr, "road bot: %s\n", error.c_str());
        one->Apply(0);
        if (!one->Finished()) open_.push_back(std::move(one));
    }
    // Before the next frame, as the road's timeline does it: what an input
    // left to do then (a tap's finger lifted).
    void Settle() {
        for (auto& one : open_) one->Apply(1);
        std::erase_if(open_, [](const std::unique_ptr<bearworld::InputTimeline>& one) { return one->Finished(); });
    }

    double FrameLength() const { return kFrame; }
    Object* Bear() const { return Object::Find("Player"); }
    Vector3 BearAt() const { return Bear()->GetTransform().Position(); }
    PlayerController* Player() const { return Bear()->GetComponent<PlayerController>(); }
    int Health() const { return Player()->GetPlayerHP(); }
    bool Grounded() const { return Player()->isGrounded; }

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
        // Small turns are let go: each move is a line of the recording.
        if ((v - lastStick_).SqrMagnitude() > kStickStep * kStickStep) {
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
    void JumpIf(bool due) {
        if (due && Grounded()) Tap("Jump");
    }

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
                Do(std::string("tap ") + kBreakClose);
                break;
            }
            NEXT_FRAME;
        }
        PLAY(Wait(0.2));
    }
    static constexpr const char* kBreakPanel = "PanelLoadAds/Panel";
    static constexpr const char* kBreakClose = "PanelLoadAds/Panel/Countdown";

    // A full-screen ad of the network or of the native plugin.
    static bool AdOnScreen() {
        return engine::AdNetworkSim::HasShownAd() || engine::NativeAdPluginSim::OnScreenCount() > 0;
    }
    // A frame of play as a player plays it: an ad break cleared, and a
    // full-screen ad that comes up on its own (a scene change's
    // interstitial) closed once it has been up for half a second.
    Steps Tick() {
        if (Active(kBreakPanel)) PLAY(ClearBreak());
        adShown_ = closeAds && AdOnScreen() ? adShown_ + 1 : 0;
        if (adShown_ > Frames(0.5)) {
            Do("ad close");
            adShown_ = 0;
        }
        NEXT_FRAME;
    }
    Steps Wait(double seconds) {
        for (int i = 0; i < Frames(seconds); ++i) NEXT_FRAME;
    }
    // Plays on for `seconds`, clearing what ad break comes.
    Steps Idle(double seconds) {
        for (int i = 0; i < Frames(seconds); ++i) FRAME;
    }
    // Runs at `target` until within `near`, round the circle of `radius`
    // about `avoid` when one is given.
    Steps GoTo(Vector3 target, float near, double seconds, const Object* avoid = nullptr, float radius = 0) {
        for (int i = 0; i < Frames(seconds); ++i) {
            if (FlatDistance(BearAt(), target) <= near) break;
            Vector3 aim = avoid ? bearworld::Around(BearAt(), target, avoid->GetTransform().Position(), radius) : target;
            Toward(aim, FlatDistance(BearAt(), target) < 1.5f ? 0.5f : 1.0f);
            FRAME;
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
    Steps StrikeToward(Vector3 thing, Vector3 from, float reach, const Object* avoid = nullptr, float radius = 0) {
        Vector3 away = Flat(thing - from);
        away = away.SqrMagnitude() > 1e-6f ? away.Normalized() : Vector3{0, 0, 1};
        PLAY(GoTo(thing + away * reach, 0.4f, 6, avoid, radius));
        for (int i = 0; i < Frames(6 * 0.02); ++i) {
            Toward(thing, 0.3f);
            NEXT_FRAME;
        }
        Stick({});
        Tap("Attack");
        PLAY(Idle(0.7));
    }
    // The boss `name` of the arena `arenaName`, with its arena.
    template <class Boss>
    static Boss* BossIn(const char* arenaName, const char* name, Object*& arena) {
        arena = Object::Find(arenaName);
        Object* o = arena ? arena->FindChild(name) : nullptr;
        return o ? o->GetComponent<Boss>() : nullptr;
    }
    // To the arena's open -z side along the navigation mesh, in until the
    // boss's entry volume takes the bear (`entered`), then on through the
    // intro until the fight is `on`.
    Steps Enter(Object* arena, std::function<bool()> entered, std::function<bool()> on) {
        const Vector3 origin = arena->GetTransform().Position();
        PLAY(Walk(origin + Vector3{0, 0, -25}));
        for (int i = 0; i < Frames(8) && !entered(); ++i) {
            Toward(origin + Vector3{0, 0, 10});
            FRAME;
        }
        Stick({});
        for (int i = 0; i < Frames(20) && !on(); ++i) FRAME;
        if (on()) std::fprintf(stderr, "fight starts at %.2f, bear hp %d\n", now - anchor, Health());
    }
    // Up to a key and onto it.
    Steps TakeKey(Object* key, const Object* avoid = nullptr, float radius = 0) {
        if (key) PLAY(GoTo(key->GetTransform().Position(), 0.3f, 10, avoid, radius));
        PLAY(Idle(1));
    }
    void Trace(const char* what, int bossHealth) {
        if (!std::getenv("RECORD_DEBUG")) return;
        if (Health() == hpSeen_ && bossHealth == bossSeen_) return;
        hpSeen_ = Health();
        bossSeen_ = bossHealth;
        Object* by = Player()->lastEnemy.Get();
        std::fprintf(stderr, "%.2f bear hp %d (by %s) %s %d bear at %.1f %.1f\n", now - anchor, hpSeen_,
                     by ? by->Name().c_str() : "-", what, bossSeen_, BearAt().x, BearAt().z);
    }
    bool Fail(const char* why) {
        std::fprintf(stderr, "road bot: %s (bear health %d)\n", why, Player() ? Health() : -1);
        return false;
    }

    // The guardian: in, the block knocked into it; its bridge up to key 7.
    Steps Guardian() {
        Object* arena = nullptr;
        auto* guardian = BossIn<GuardianBoss>("GuardianArena", "Guardian", arena);
        if (!guardian) co_return (void)Fail("no guardian in level 2");
        Object* guardianObject = guardian->GetObject();
        PLAY(Enter(arena, [=] { return guardian->InIntro(); }, [=] { return guardian->activated; }));
        if (!guardian->activated) co_return (void)Fail("the guardian's fight never started");
        // Clear of its strike: the bear never comes within this of it.
        const float keepOff = guardian->meleeRange + 1.5f;
        for (int tries = 0; tries < 12 && guardian->Health() > 0 && Health() > 0; ++tries) {
            Object* block = arena->FindChild("block");
            Vector3 at = block->GetTransform().Position(), boss = guardianObject->GetTransform().Position();
            float reach = std::max(1.3f, keepOff - FlatDistance(at, boss));
            PLAY(StrikeToward(at, boss, reach, guardianObject, keepOff));
            Trace("guardian", guardian->Health());
        }
        if (guardian->Health() > 0) co_return (void)Fail("the block never reached the guardian");
        PLAY(Idle(3));
        // Up the bridge's steps to the key on its plinth.
        for (int step = 1; step <= 4; ++step) {
            Object* stone = arena->FindChild("Bridge/Step " + std::to_string(step));
            Vector3 top = stone->GetTransform().Position();
            PLAY(GoTo(top - Vector3{0, 0, 1.6f}, 0.4f, 8));
            Tap("Jump");
            for (int i = 0; i < Frames(40 * 0.02); ++i) {
                Toward(top + Vector3{0, 0, 0.2f}, 0.6f);
                FRAME;
            }
            Stick({});
            PLAY(Idle(0.4));
        }
        Object* key = arena->FindChild("Key Plinth/Key");
        Tap("Jump");
        for (int i = 0; key && i < Frames(60 * 0.02) && Player()->IDKey != 7; ++i) {
            Toward(key->GetTransform().Position(), 0.6f);
            FRAME;
        }
        Stick({});
        PLAY(Idle(1));
        won = Player()->gotKey && Player()->IDKey == 7;
    }

    // A fight bot played to its end, a frame a step; an ad break that comes
    // is cleared, and the frames it held are not the fight's to see.
    template <class Fight>
    Steps Fought(Fight& fight, double seconds) {
        for (Steps steps = fight.Fight(seconds);;) {
            if (Active(kBreakPanel)) {
                PLAY(ClearBreak());
                fight.Forget();
                continue;
            }
            if (!steps.Step()) break;
            NEXT_FRAME;
        }
        Stick({});
    }

    // The yeti, its key, and with `leave` its return pad back to the hub.
    Steps Yeti(bool leave = true) {
        Object* arena = nullptr;
        auto* yeti = BossIn<YetiBoss>("YetiArena", "Yeti", arena);
        if (!yeti) co_return (void)Fail("no yeti in level 3");
        PLAY(Enter(arena, [=] { return yeti->isInCinmeratic; }, [=] { return yeti->activated; }));
        if (!yeti->activated) co_return (void)Fail("the yeti's fight never started");
        fightbot::YetiBot<Bot> fight(*this, arena);
        PLAY(Fought(fight, 400));
        if (yeti->hp > 0) co_return (void)Fail("the yeti was not beaten");
        PLAY(Idle(2.2));
        PLAY(TakeKey(arena->FindChild("Key")));
        won = Player()->gotKey && Player()->IDKey == 7;
        if (!leave) co_return;
        Object* way = arena->FindChild("Return Pad");
        if (!way || !way->ActiveInHierarchy()) co_return (void)(won = Fail("no way back to the hub"));
        PLAY(GoTo(way->GetTransform().Position(), 0.5f, 10));
    }

    // The turtle, then its key.
    Steps Turtle() {
        Object* arena = nullptr;
        auto* turtle = BossIn<TurtleBoss>("TurtleArena", "Turtle", arena);
        if (!turtle) co_return (void)Fail("no turtle in level 4");
        PLAY(Enter(arena, [=] { return turtle->isInCinmeratic; }, [=] { return turtle->activated; }));
        if (!turtle->activated) co_return (void)Fail("the turtle's fight never started");
        fightbot::TurtleBot<Bot> fight(*this, arena);
        PLAY(Fought(fight, 240));
        if (!fight.Beaten()) co_return (void)Fail("the turtle was not beaten");
        PLAY(Idle(4.1));
        // Round the dead turtle's shell, which stands between the bear and
        // the key when the fight ended north of it.
        PLAY(TakeKey(Object::Find("TurtleKey"), arena->FindChild("Dead Turtle"), fightbot::kDeadShellRadius));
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

private:
    int adShown_ = 0;
    bool stickDown_ = false;
    std::vector<std::unique_ptr<bearworld::InputTimeline>> open_;
    Vector2 lastStick_;
    int hpSeen_ = -1, bossSeen_ = -1;
};

// Plays a runner run with `args` (options after the program's name) on a
// fresh data folder of its own; from `start` seconds after `scene` becomes
// active the bot's `steps` play a step a frame, and the run ends with them.
// The runner's status, or 2 when no data folder could be made.
inline int PlayBot(Bot& bot, Steps& steps, const std::string& scene, double start, std::vector<std::string> args) {
    bool started = false, over = false;
    char folder[] = "/tmp/road_bot-XXXXXX";
    if (!mkdtemp(folder)) {
        std::fprintf(stderr, "road bot: cannot make a data folder\n");
        return 2;
    }
    const char* log = std::getenv("RECORD_LOG");
    std::vector<std::string> all = {"road_bot", "--quiet", "--data", folder, "--fresh", "--log", log ? log : "/dev/null"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> av;
    for (auto& a : all) av.push_back(a.data());
    int status = bearworld::RunMain(static_cast<int>(av.size()), av.data(), [&](double now) {
        bot.now = now;
        if (over) return;
        if (bot.anchor < 0) {
            if (engine::SceneManager::ActiveScene().name == scene) bot.anchor = now;
            return;
        }
        if (!started && now - bot.anchor < start) return;
        started = true;
        bot.Settle();
        over = !steps.Step();
        // Nothing after the steps counts: the run is cut there.
        if (over) engine::Platform::QuitApplication();
    });
    std::filesystem::remove_all(folder);
    return status;
}

}  // namespace roadbot

// Records a level's demo from a route: a bot plays the level from its start
// on the bear's own controls, step by step as the route says, and every
// input it gives is written as a timeline line timed from the level's start,
// so that the demo replays the run exactly. A route follows the layout: when
// the layout changes, a few waypoints are edited and the route is recorded
// again, nothing is timed by hand.
//
//   cmake --build build --target record_route
//   build/record_route content/demo/routes/level_1.txt content/demo/level_1.txt
//   python3 tools/whole_game.py --record build   # every route, then the road's copies, then the road
//
// With ROAD and SCENE the bot plays the road's timeline up to SCENE and
// follows the route from that scene's start (the whole road's own copy of a
// level): build/record_route ROUTE OUT --road ROAD --scene level_1
//
// A route file, one step a line; `#` starts a comment:
//   #! --scene level_1 --set tutorial=2
//                       the runner's options the demo starts with, copied
//                       to the demo as they are (the first `#!` lines)
//   ## words            a line of the demo's own comment, copied to its head
//   go X Z [NEAR]       runs straight at the point until within NEAR of it
//                       (0.5 by default) on the ground, or until a doorway
//                       or a pad takes the bear elsewhere; stuck on the way
//                       (a wall's corner), it goes round by the navigation
//                       mesh's path, where the mesh has one; held at a bank
//                       while swimming, it jumps out of the water
//   go NAME             the same to an object's position (a path for
//                       Object::Find, e.g. "Bear Cage 2"; the rest of the line)
//   walk X Z | NAME     along the navigation mesh's path to the point, round
//                       the corners it turns
//   leap X Z [NEAR]     runs at the point with a double jump at once (over a
//                       gap, onto a step), steering at it while in the air
//                       until within NEAR, to the landing
//   hop X Z [NEAR]      the same with one jump (onto a plate as it rests)
//   hang X Z            a double jump at a ledge's face at the point, the
//                       stick on it, until the bear hangs from its top edge
//   climb X Z TOP       runs at a climbable face at the point, and on up it
//                       until the bear stands higher than TOP
//   ledge X Z TOP       up a ledge whose face is at the point: a running
//                       double jump at it catches its top edge, a jump from
//                       the hang with the stick at it takes the bear over the
//                       edge, higher than TOP (tried from a few run-ups)
//   jump [2]            taps jump (twice, a double jump, with `jump 2`)
//   attack              taps attack
//   stick X Y S         holds the stick at (X, Y) for S seconds, as seen on
//                       the screen (a raw push: onto a moving plate)
//   wait S              plays on for S seconds, the stick let go
//   rise Y [S]          waits (up to S seconds, 20 by default) until the bear
//                       is at least Y high: a lift carrying it up (a jump
//                       counts too; `await` on the lift itself is surer)
//   await NAME A OP V [S]
//                       waits (up to S seconds, 20 by default) until the
//                       object NAME stands with its A (x, y or z) OP (< or >)
//                       V: `await Up Plate y < 0.3` waits for a plate at its
//                       foot, `await Shuttle x > -17.2` for a shuttle across
//   until PATH          waits (up to 20 s) until the object at PATH is active
//   tap PATH | X Y      taps a UI element by its path, or a screen point
//   input COMMAND       gives any command of a timeline line as it is
//                       (`input ad reward`, `input button press PATH`)
//   free N [hub]        to the cage of bear N, an attack at it, its results
//                       panel waited for and closed (with `hub`: left by its
//                       Hub button, the route's end); a cage that stays shut
//                       is a failed recording
//   fight BOSS          the boss fight of guardian, yeti or turtle, played by
//                       the fight bot from the arena's door to the boss's key;
//                       a lost fight is recorded again from the start, the
//                       bot waiting a quarter second longer before each fight
//                       (up to 16 times), so the boss's random draws differ
//   beat NAME X Z [S]   the enemy NAME (a template's name) standing nearest
//                       the point, let come and struck until it falls
//                       (within S seconds, 20 by default); a bear that
//                       falls first fails the recording
//   expect key N [S]    the recording fails unless the bear holds key N
//                       within S seconds (1 by default)
//   ads keep | close    from here full-screen ads stay up for the route's
//                       own `input ad ...` steps (a rewarded ad), or are
//                       closed again: a full-screen ad that comes up is
//                       closed after half a second, as a player would, and
//                       an ad break's panel cleared
// A step the bot does not know is named with its line before any play.
// Any step that does not reach its end (a point not reached within 40 s, or
// the bear stuck for 3 s) stops the recording with the route's line and where
// the bear stands; nothing is written then. RECORD_DEBUG=1 prints where the
// bear is after each step (its health, its key, an ad on screen), 2 also
// every quarter second of a run or a jump (RECORD_EVERY=N: every N frames);
// RECORD_LOG=FILE keeps the run's log.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "RoadBot.h"
#include "Scripts/BearCage.h"
#include "engine/store/SettingsStore.h"

using namespace roadbot;

namespace {

constexpr const char* kResults = "GameManager/Canvas/End Game";
constexpr double kStepLimit = 40, kStuckLimit = 3;
constexpr int kFightAttempts = 16;
// More than this in a frame is no run: a doorway or a pad moved the bear.
constexpr float kCarried = 4;

struct RouteStep {
    int line = 0;
    std::string text, verb;
    std::vector<std::string> words;  // after the verb
    std::string rest;                // the line after the verb
};

struct Route {
    std::vector<std::string> options;  // the `#!` lines
    std::vector<std::string> notes;    // the `##` lines
    std::vector<RouteStep> steps;
};

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

std::optional<float> ToNumber(const std::string& word) {
    char* end = nullptr;
    float v = std::strtof(word.c_str(), &end);
    if (word.empty() || *end) return std::nullopt;
    return v;
}

bool ReadRoute(const std::string& path, Route& route) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "record_route: cannot read %s\n", path.c_str());
        return false;
    }
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.rfind("#!", 0) == 0) {
            route.options.push_back(Trim(line));
            continue;
        }
        if (line.rfind("##", 0) == 0) {
            route.notes.push_back(Trim(line.substr(2)));
            continue;
        }
        std::string text = Trim(line.substr(0, line.find('#')));
        if (text.empty()) continue;
        RouteStep step;
        step.line = number;
        step.text = text;
        std::istringstream words(text);
        words >> step.verb;
        for (std::string w; words >> w;) step.words.push_back(w);
        step.rest = Trim(text.substr(step.verb.size()));
        route.steps.push_back(step);
    }
    return true;
}

// Every step's verb is one the bot knows: a typo is told before the run.
bool KnownSteps(const std::string& path, const Route& route) {
    static const std::set<std::string> kVerbs = {"go",    "walk", "leap", "hop",   "climb", "ledge", "hang", "jump",
                                                 "attack", "stick", "wait", "rise", "await", "until", "tap",
                                                 "input", "ads",   "free", "fight", "beat", "expect"};
    bool ok = true;
    for (const RouteStep& step : route.steps)
        if (!kVerbs.count(step.verb)) {
            std::fprintf(stderr, "record_route: %s line %d: no step '%s'\n", path.c_str(), step.line, step.verb.c_str());
            ok = false;
        }
    return ok;
}

// The runner's options of the `#!` lines.
std::vector<std::string> Options(const Route& route) {
    std::vector<std::string> out;
    for (const std::string& line : route.options) {
        std::istringstream words(line.substr(2));
        for (std::string w; words >> w;) out.push_back(w);
    }
    return out;
}

class RouteBot : public Bot {
public:
    explicit RouteBot(const Route& route) : route_(route) {}
    bool failed = false;
    bool finished = false;
    // How long the bot waits before each fight, and whether it lost one.
    double fightDelay = 0;
    bool lostFight = false;

    Steps Play() {
        for (const RouteStep& step : route_.steps) {
            step_ = &step;
            PLAY(One(step));
            if (failed) co_return;
            if (std::getenv("RECORD_DEBUG"))
                std::fprintf(stderr, "%8.2f line %3d %-28s bear at %.2f %.2f %.2f hp %d%s%s\n", now - anchor,
                             step.line, step.text.c_str(), BearAt().x, BearAt().y, BearAt().z, Health(),
                             AdOnScreen() ? " ad up" : "",
                             Player()->gotKey ? (" key " + std::to_string(Player()->IDKey)).c_str() : "");
        }
        finished = true;
    }

private:
    const Route& route_;
    const RouteStep* step_ = nullptr;

    void Stop(const std::string& why) {
        if (failed) return;
        failed = true;
        std::fprintf(stderr, "record_route: line %d '%s': %s (bear at %.2f %.2f %.2f, %.2f s from the start)\n",
                     step_->line, step_->text.c_str(), why.c_str(), BearAt().x, BearAt().y, BearAt().z, now - anchor);
    }
    // On the ground, or carried by a plate that holds the bear as its child.
    bool Standing() const { return Grounded() || Bear()->Parent(); }
    // With RECORD_DEBUG=2, where the bear is every quarter second of a run.
    void Follow(int frame) {
        static const bool on = std::getenv("RECORD_DEBUG") && std::string(std::getenv("RECORD_DEBUG")) == "2";
        static const int every = std::getenv("RECORD_EVERY") ? std::atoi(std::getenv("RECORD_EVERY")) : 15;
        if (!on || frame % std::max(every, 1)) return;
        Object* parent = Bear()->Parent();
        std::fprintf(stderr, "        at %.2f %.2f %.2f state %d grounded %d%s\n", BearAt().x, BearAt().y, BearAt().z,
                     static_cast<int>(Player()->playerState), Grounded(),
                     parent ? (" on " + parent->Name()).c_str() : "");
    }
    // A point of the step's words from `at`: X Z, or an object's path.
    std::optional<Vector3> Point(const RouteStep& s, size_t at, bool wholeRest) {
        if (s.words.size() >= at + 2) {
            auto x = ToNumber(s.words[at]), z = ToNumber(s.words[at + 1]);
            if (x && z) return Vector3{*x, BearAt().y, *z};
        }
        if (wholeRest && at == 0 && !s.rest.empty()) {
            if (Object* o = Object::Find(s.rest)) return o->GetTransform().Position();
            Stop("no object '" + s.rest + "'");
            return std::nullopt;
        }
        Stop("expected X Z");
        return std::nullopt;
    }
    float NumberAt(const RouteStep& s, size_t at, float otherwise) {
        if (s.words.size() <= at) return otherwise;
        if (auto v = ToNumber(s.words[at])) return *v;
        Stop("'" + s.words[at] + "' is not a number");
        return otherwise;
    }

    // Runs at `target` until within `near` on the ground; stops the route
    // when the bear makes no headway for a while or the time is out.
    // When the bear is stuck on the way, it goes round by the navigation
    // mesh's path once (`detour`), where the mesh has one.
    Steps Run(Vector3 target, float near, bool airborneOk = false, bool detour = true) {
        Vector3 best = BearAt(), last = BearAt();
        int sinceHeadway = 0;
        for (int i = 0;; ++i) {
            // A doorway or a pad took the bear away: the run is over.
            if (FlatDistance(BearAt(), last) > kCarried) break;
            last = BearAt();
            const float d = FlatDistance(BearAt(), target);
            if (d <= near && (Standing() || airborneOk)) break;
            if (i >= Frames(kStepLimit)) co_return Stop("not there within " + std::to_string(int(kStepLimit)) + " s");
            if (d < FlatDistance(best, target) - 0.2f) {
                best = BearAt();
                sinceHeadway = 0;
            } else if (++sinceHeadway > Frames(kStuckLimit)) {
                std::vector<Vector3> path;
                if (!detour || !engine::Nav::CalculatePath(BearAt(), target, path) || path.size() < 2)
                    co_return Stop("stuck " + std::to_string(d) + " from the point");
                std::fprintf(stderr, "record_route: line %d: stuck, round by the navigation mesh\n", step_->line);
                PLAY(RunPath(target, near));
                co_return;
            }
            Toward(target, d < 1.5f ? 0.5f : 1.0f);
            // Held at a bank while swimming: a jump takes the bear out.
            if (Player()->playerState == PlayerController::PlayerState::Swimming && sinceHeadway > 0 &&
                sinceHeadway % Frames(0.5) == 0)
                Tap("Jump");
            Follow(i);
            FRAME;
        }
        Stick({});
    }
    Steps RunPath(Vector3 target, float near = 0.5f) {
        std::vector<Vector3> path;
        if (!engine::Nav::CalculatePath(BearAt(), target, path) || path.empty()) path = {target};
        for (size_t i = 0; i < path.size() && !failed; ++i) {
            const bool last = i + 1 == path.size();
            PLAY(Run(path[i], last ? near : 0.8f, !last, /*detour=*/false));
        }
    }
    // Up to the top of a jump, steering at `target` when there is one: a
    // second press there takes the bear highest.
    Steps Apex(const Vector3* target) {
        const float from = BearAt().y;
        float top = from;
        for (int i = 0; i < Frames(1.5); ++i) {
            if (target) Toward(*target);
            Follow(i);
            FRAME;
            // Falling again (frames without a physics step leave it where it was).
            if (top > from + 0.2f && BearAt().y < top - 0.01f) break;
            top = std::max(top, BearAt().y);
        }
    }
    Steps DoubleJump() {
        Tap("Jump");
        PLAY(Apex(nullptr));
        Tap("Jump");
    }
    // A running jump at the point, twice (a double jump) with `twice`.
    Steps Leap(Vector3 target, float near, bool twice) {
        Toward(target);
        NEXT_FRAME;
        Tap("Jump");
        PLAY(Apex(&target));
        if (twice) Tap("Jump");
        // Steering on in the air, and no further: what it lands on may be
        // moving off with it.
        for (int i = 0; i < Frames(0.2) || !Standing(); ++i) {
            if (i > Frames(5)) co_return Stop("never landed");
            Follow(i);
            if (FlatDistance(BearAt(), target) > near) Toward(target);
            else Stick({});
            FRAME;
        }
        Stick({});
    }
    // At a ledge's face with a double jump, the stick on it, until the bear
    // hangs from the top edge (a child of the ledge).
    Steps Hang(Vector3 face) {
        Toward(face);
        NEXT_FRAME;
        Tap("Jump");
        // The second press at the first jump's top: the highest double jump.
        for (int i = 0; i < Frames(0.1) || Player()->yVelocity > 0; ++i) {
            if (i > Frames(2)) co_return Stop("never left the ground");
            Toward(face);
            FRAME;
        }
        Tap("Jump");
        for (int i = 0; !Bear()->Parent(); ++i) {
            if (i > Frames(0.2) && Grounded()) co_return Stop("fell back without catching the edge");
            if (i > Frames(5)) co_return Stop("never caught the edge");
            Toward(face);
            FRAME;
        }
        Stick({});
        PLAY(Idle(0.3));
    }
    Steps Climb(Vector3 face, float top) {
        for (int i = 0; BearAt().y <= top || !Grounded(); ++i) {
            if (i > Frames(kStepLimit)) co_return Stop("not above " + std::to_string(top) + " in time");
            // Up the face: the stick keeps pushing into it; over its top, on.
            // On the face the stick's up climbs, whichever way the camera looks.
            if (Player()->playerState == PlayerController::PlayerState::Climbing) Stick({0, 1});
            else Toward(Vector3{face.x, 0, face.z + (BearAt().y > top ? 3.0f : 0.0f)} + Vector3{0, 0, 50});
            if (FlatDistance(BearAt(), face) > 1.5f && BearAt().y < 0.5f) Toward(face);
            FRAME;
        }
        PLAY(Idle(0.3));
    }
    // Up a ledge whose face is at `face`: a running double jump catches its
    // top edge and a jump from the hang takes the bear over it. How high
    // the bear hangs depends on where the jumps meet the face, so a miss
    // is tried again from another run-up.
    Steps Ledge(Vector3 face, float top) {
        Vector3 along = Flat(face - BearAt());
        along = along.SqrMagnitude() > 1e-6f ? along.Normalized() : Vector3{0, 0, 1};
        for (float runUp : {8.5f, 7.5f, 9.5f, 6.5f, 10.5f}) {
            PLAY(Run(face - along * runUp, 0.3f));
            if (failed) co_return;
            PLAY(Leap(face, 0.3f, true));
            if (failed) co_return;
            if (Bear()->Parent()) PLAY(Leap(face + along * 1.0f, 0.4f, false));
            if (failed || (Standing() && BearAt().y > top)) co_return;
            PLAY(Idle(0.5));
        }
        Stop("never up the ledge");
    }
    Steps Hold(Vector2 stick, double seconds) {
        for (int i = 0; i < Frames(seconds); ++i) {
            Stick(stick);
            Follow(i);
            FRAME;
        }
        Stick({});
    }
    Steps WaitFor(std::function<bool()> done, double seconds, std::string what) {
        for (int i = 0; !done(); ++i) {
            if (i > Frames(seconds)) co_return Stop(what + " not within " + std::to_string(int(seconds)) + " s");
            FRAME;
        }
    }
    Steps Await(const RouteStep& s) {
        const auto& w = s.words;
        size_t at = 0;
        while (at + 2 < w.size() && !((w[at] == "x" || w[at] == "y" || w[at] == "z") && (w[at + 1] == "<" || w[at + 1] == ">")))
            ++at;
        if (at == 0 || at + 2 >= w.size()) co_return Stop("expected await NAME x|y|z <|> VALUE [S]");
        std::string name = w[0];
        for (size_t i = 1; i < at; ++i) name += " " + w[i];
        Object* o = Object::Find(name);
        if (!o) co_return Stop("no object '" + name + "'");
        const int axis = w[at] == "x" ? 0 : w[at] == "y" ? 1 : 2;
        const bool below = w[at + 1] == "<";
        const float value = NumberAt(s, at + 2, 0), seconds = NumberAt(s, at + 3, 20);
        engine::ObjectRef ref = o;
        PLAY(WaitFor(
            [=] {
                const Object* seen = ref.Get();
                if (!seen) return false;
                const float v = seen->GetTransform().Position()[axis];
                return below ? v < value : v > value;
            },
            seconds, name + " " + w[at] + " " + w[at + 1] + " " + w[at + 2]));
    }
    // From the bear's side of the cage, just clear of its bars, facing it:
    // one tap of attack.
    Steps StrikeCage(Vector3 cage) {
        Vector3 side = Flat(BearAt() - cage);
        side = side.SqrMagnitude() > 1e-6f ? side.Normalized() : Vector3{0, 0, -1};
        PLAY(Run(cage + side * 1.7f, 0.4f));
        for (int i = 0; i < Frames(0.12) && !failed; ++i) {
            Toward(cage, 0.3f);
            NEXT_FRAME;
        }
        Stick({});
        Tap("Attack");
        PLAY(Idle(0.7));
    }
    Steps Beat(const RouteStep& s) {
        if (s.words.size() < 3) co_return Stop("expected beat NAME X Z [S]");
        const std::string name = s.words[0];
        auto p = Point(s, 1, false);
        if (!p) co_return;
        Object* enemy = nullptr;
        engine::detail::ForEachObject([&](Object* o) {
            if (o->IsDestroyed() || o->Name() != name || !o->ActiveInHierarchy()) return;
            if (!enemy || FlatDistance(o->GetTransform().Position(), *p) < FlatDistance(enemy->GetTransform().Position(), *p))
                enemy = o;
        });
        if (!enemy) co_return Stop("no " + name);
        fightbot::EnemyBot<Bot> fight(*this, enemy);
        PLAY(Fought(fight, NumberAt(s, 3, 20)));
        if (!fight.Beaten()) Stop(name + " still stands");
    }
    // The cage's results panel, once its attack has opened it.
    Steps Free(int bear, bool hub) {
        Object* cage = Object::Find("Bear Cage " + std::to_string(bear));
        auto* c = cage ? cage->GetComponent<BearCage>() : nullptr;
        if (!c) co_return Stop("no cage of bear " + std::to_string(bear));
        const std::string freed = c->FreedKey();
        for (int tries = 0; tries < 3 && engine::Settings::GetInt(freed, 0) != 1 && !failed; ++tries) {
            PLAY(StrikeCage(cage->GetTransform().Position()));
            for (int i = 0; i < Frames(1) && !Active(kResults); ++i) FRAME;
        }
        if (failed) co_return;
        if (engine::Settings::GetInt(freed, 0) != 1) co_return Stop("the cage stayed shut");
        PLAY(WaitFor([] { return Active(kResults); }, 5, "the results panel"));
        PLAY(Idle(0.5));
        Do(std::string("tap ") + kResults + (hub ? "/Buttons/Hub" : "/Buttons/Close"));
        PLAY(Idle(0.5));
    }

    Steps One(const RouteStep& s) {
        const std::string& v = s.verb;
        if (v == "go" || v == "walk") {
            auto p = Point(s, 0, true);
            if (!p) co_return;
            float near = s.words.size() >= 3 && ToNumber(s.words[0]) ? NumberAt(s, 2, 0.5f) : 0.5f;
            if (v == "go")
                PLAY(Run(*p, near));
            else
                PLAY(RunPath(*p));
        } else if (v == "leap" || v == "hop") {
            if (auto p = Point(s, 0, false)) PLAY(Leap(*p, NumberAt(s, 2, 0.5f), v == "leap"));
        } else if (v == "await") {
            PLAY(Await(s));
        } else if (v == "hang") {
            if (auto p = Point(s, 0, false)) PLAY(Hang(*p));
        } else if (v == "climb") {
            auto p = Point(s, 0, false);
            if (p && s.words.size() == 3) PLAY(Climb(*p, NumberAt(s, 2, 0)));
            else if (p) Stop("expected climb X Z TOP");
        } else if (v == "ledge") {
            auto p = Point(s, 0, false);
            if (p && s.words.size() == 3) PLAY(Ledge(*p, NumberAt(s, 2, 0)));
            else if (p) Stop("expected ledge X Z TOP");
        } else if (v == "jump") {
            if (NumberAt(s, 0, 1) >= 2) {
                PLAY(DoubleJump());
            } else {
                Tap("Jump");
            }
            PLAY(Idle(0.1));
        } else if (v == "attack") {
            Tap("Attack");
            PLAY(Idle(0.1));
        } else if (v == "stick") {
            if (s.words.size() != 3) co_return Stop("expected stick X Y S");
            PLAY(Hold({NumberAt(s, 0, 0), NumberAt(s, 1, 0)}, NumberAt(s, 2, 0)));
        } else if (v == "wait") {
            PLAY(Idle(NumberAt(s, 0, 0)));
        } else if (v == "rise") {
            const float y = NumberAt(s, 0, 0);
            PLAY(WaitFor([this, y] { return BearAt().y >= y; }, NumberAt(s, 1, 20), "up to " + s.words[0]));
        } else if (v == "until") {
            const std::string path = s.rest;
            PLAY(WaitFor([path] { return Active(path.c_str()); }, 20, "'" + path + "'"));
        } else if (v == "tap") {
            if (s.rest.empty()) co_return Stop("expected tap PATH or tap X Y");
            Do("tap " + s.rest);
            PLAY(Idle(0.1));
        } else if (v == "input") {
            if (s.rest.empty()) co_return Stop("expected input COMMAND");
            Do(s.rest);
            PLAY(Idle(0.1));
        } else if (v == "ads") {
            if (s.rest != "keep" && s.rest != "close") co_return Stop("expected ads keep|close");
            closeAds = s.rest == "close";
        } else if (v == "free") {
            PLAY(Free(static_cast<int>(NumberAt(s, 0, -1)), s.words.size() >= 2 && s.words[1] == "hub"));
        } else if (v == "fight") {
            const std::string boss = s.rest;
            PLAY(Idle(fightDelay));
            if (boss == "guardian") PLAY(Guardian());
            else if (boss == "yeti") PLAY(Yeti(/*leave=*/false));
            else if (boss == "turtle") PLAY(Turtle());
            else co_return Stop("no boss '" + boss + "'");
            if (!won) {
                lostFight = true;
                Stop("the fight was not won");
            }
        } else if (v == "beat") {
            PLAY(Beat(s));
        } else if (v == "expect") {
            if (s.words.size() < 2 || s.words[0] != "key") co_return Stop("expected expect key N [S]");
            const int id = static_cast<int>(NumberAt(s, 1, -1));
            PLAY(WaitFor([this, id] { return Player()->gotKey && Player()->IDKey == id; }, NumberAt(s, 2, 1), "key " + s.words[1]));
        } else {
            Stop("no step '" + v + "'");
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::string road, scene;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "--road" || a == "--scene") && i + 1 < argc)
            (a == "--road" ? road : scene) = argv[++i];
        else
            files.push_back(a);
    }
    if (files.size() != 2 || road.empty() != scene.empty()) {
        std::fprintf(stderr, "usage: record_route ROUTE OUT [--road ROAD --scene SCENE]\n");
        return 2;
    }
    Route route;
    if (!ReadRoute(files[0], route) || !KnownSteps(files[0], route)) return 2;
    std::vector<std::string> args = {"--seconds", "3000"};
    if (road.empty()) {
        std::vector<std::string> options = Options(route);
        args.insert(args.end(), options.begin(), options.end());
        for (size_t i = 0; i + 1 < options.size(); ++i)
            if (options[i] == "--scene") scene = options[i + 1];
        if (scene.empty()) {
            std::fprintf(stderr, "record_route: %s: no '#! --scene NAME' line\n", files[0].c_str());
            return 2;
        }
    } else {
        args.insert(args.end(), {"--input", road});
    }
    // A fight the bot loses is played again from the start, the bot a
    // little later into it: the boss's random draws then go another way.
    std::unique_ptr<RouteBot> bot;
    for (int attempt = 0; attempt < kFightAttempts; ++attempt) {
        bot = std::make_unique<RouteBot>(route);
        bot->fightDelay = 0.25 * attempt;
        Steps steps = bot->Play();
        int status = PlayBot(*bot, steps, scene, 0, args);
        if (status == 0 && bot->finished) break;
        if (status != 0 || !bot->lostFight || attempt + 1 == kFightAttempts) {
            std::fprintf(stderr, "record_route: %s was not played to its end; nothing written\n", files[0].c_str());
            return 1;
        }
        std::fprintf(stderr, "record_route: again, %.2f s later into the fights\n", 0.25 * (attempt + 1));
    }
    std::ofstream out(files[1]);
    const std::string from = "routes/" + std::filesystem::path(files[0]).filename().string();
    if (road.empty()) {
        for (const std::string& line : route.options) out << line << "\n";
        for (const std::string& line : route.notes) out << "# " << line << "\n";
        out << "# Recorded by tools/record_route.cpp from " << from << "; times count from " << scene << "'s start.\n";
    } else {
        out << "# " << scene << " on the whole road, recorded there by tools/record_route.cpp from " << from
            << "\n# (with the road's own steps after it); times count from " << scene << "'s start.\n";
    }
    for (const std::string& line : bot->lines) out << line << "\n";
    std::printf("record_route: %zu inputs written to %s\n", bot->lines.size(), files[1].c_str());
    return 0;
}

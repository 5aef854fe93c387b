#pragma once
// The yeti's and the turtle's fights, and a roaming enemy's, played as a
// careful player plays them, on the bear's own controls: out of the way of
// what the boss sends at the bear, a strike in each opening. The route recorder's bot (at 60 frames a
// second, its inputs written down) and the fight tests (at 50) play the
// same fights through these; each gives a `Pad` with
//   Vector3 BearAt(); int Health(); bool Grounded(); double FrameLength();
//   void Toward(Vector3 target, float gain); void Stick(Vector2);
//   void Tap(const std::string& button);   // "Jump", "Attack"
// The fights are steps, a frame each: the caller plays a frame between two.
#include <algorithm>
#include <cmath>
#include <coroutine>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "Scripts/PlayerController.h"
#include "Scripts/TurtleBoss.h"
#include "Scripts/YetiBoss.h"
#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace fightbot {

using engine::Object;
using engine::Vector2;
using engine::Vector3;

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
    Steps(const Steps&) = delete;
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

inline Vector3 Flat(const Vector3& v) { return {v.x, 0, v.z}; }
inline float FlatDistance(const Vector3& a, const Vector3& b) { return Flat(a - b).Magnitude(); }

// Active objects of one name, each with where it was a frame ago, so that
// what it does over a frame gives its velocity.
class Tracker {
public:
    struct Seen {
        Object* object;
        Vector3 at, velocity;
        bool moving;  // seen the frame before too
    };
    std::vector<Seen> Look(const std::string& name, double frame) {
        std::vector<Seen> out;
        std::map<Object*, Vector3> now;
        engine::detail::ForEachObject([&](Object* o) {
            if (o->IsDestroyed() || o->Name() != name || !o->ActiveInHierarchy()) return;
            const Vector3 p = o->GetTransform().Position();
            now[o] = p;
            auto it = last_.find(o);
            const bool moving = it != last_.end();
            out.push_back({o, p, moving ? (p - it->second) / static_cast<float>(frame) : Vector3(), moving});
        });
        last_ = std::move(now);
        return out;
    }
    // After frames the bot did not see (an ad break): no velocity from them.
    void Forget() { last_.clear(); }

private:
    std::map<Object*, Vector3> last_;
};

// The direction (or standing still) that keeps the bear furthest from harm
// over the next moments, given where each threat will be: `harm(at, t)` is
// how bad it is to stand at `at` `t` seconds from now (0: safe), `wish` the
// way the bear would go when several are safe.
template <class Harm>
Vector3 SafestWay(const Vector3& bear, float runSpeed, const Vector3& wish, Harm harm, float horizon = 0.8f) {
    constexpr int kWays = 16;
    constexpr float kStep = 0.05f;
    Vector3 best;
    float bestCost = 1e30f;
    for (int w = -1; w < kWays; ++w) {
        const float a = w * 6.2831853f / kWays;
        const Vector3 way = w < 0 ? Vector3() : Vector3{std::sin(a), 0, std::cos(a)};
        float cost = 0;
        for (float t = kStep; t <= horizon + 1e-4f; t += kStep)
            cost += harm(bear + way * (runSpeed * t), t) * (1.5f - t / horizon);
        // Among safe ways, the one nearest the wish.
        cost += 0.01f * FlatDistance(way, wish);
        if (cost < bestCost) {
            bestCost = cost;
            best = way;
        }
    }
    return best;
}

// Behind `thing` as seen from `from`, `reach` off it: where a strike at it
// starts.
inline Vector3 StrikeSpot(const Vector3& thing, const Vector3& from, float reach) {
    Vector3 away = Flat(thing - from);
    away = away.SqrMagnitude() > 1e-6f ? away.Normalized() : Vector3{0, 0, 1};
    return thing + away * reach;
}

template <class Pad>
int Frames(const Pad& pad, double seconds) {
    return static_cast<int>(std::lround(seconds / pad.FrameLength()));
}

// A strike at a boss lying open, a frame a call: up to it until within
// `reach` of its middle (or no nearer for a while: against its body), a
// moment to face it, one tap of attack, and a pause for the swing.
template <class Pad>
class Striker {
public:
    // False once the strike is over; `go` runs the bear toward a point.
    template <class Go>
    bool Frame(Pad& pad, const Vector3& boss, float reach, Go go) {
        const float d = FlatDistance(pad.BearAt(), boss);
        if (frame_ == 0) closest_ = d, stillFrames_ = 0;
        ++frame_;
        if (phase_ == 0) {
            if (d < closest_ - 0.05f) closest_ = d, stillFrames_ = 0;
            else ++stillFrames_;
            if (d > reach && stillFrames_ < Frames(pad, 0.3) && frame_ < Frames(pad, 4)) {
                go(boss);
                return true;
            }
            phase_ = 1, frame_ = 1;
        }
        if (phase_ == 1) {
            if (frame_ <= Frames(pad, 0.12)) {
                pad.Toward(boss, 0.3f);
                return true;
            }
            pad.Stick({});
            pad.Tap("Attack");
            phase_ = 2, frame_ = 1;
            return true;
        }
        if (frame_ <= Frames(pad, 0.7)) return true;
        *this = Striker();
        return false;
    }
    bool Striking() const { return phase_ > 0 || frame_ > 0; }

private:
    int phase_ = 0, frame_ = 0, stillFrames_ = 0;
    float closest_ = 0;
};

// A roaming enemy, let come and struck as it closes in: the attack's volume
// comes out a fifth of a second after the tap, so the tap goes out that
// much early. The pad also gives `PlayerController* Player()`. Over when
// the enemy's object is gone (a second after its death), the bear falls, or
// `seconds` pass.
template <class Pad>
class EnemyBot {
public:
    EnemyBot(Pad& pad, Object* enemy) : pad_(pad), enemy_(enemy) {
        if (enemy) last_ = enemy->GetTransform().Position();
    }
    bool Beaten() const { return !enemy_; }
    // Where the enemy was seen last.
    Vector3 Last() const { return last_; }
    void Forget() { previous_ = -1; }

    Steps Fight(double seconds) {
        for (int i = 0; i < Frames(pad_, seconds) && enemy_ && pad_.Health() > 0; ++i) {
            last_ = enemy_->GetTransform().Position();
            const float d = FlatDistance(pad_.BearAt(), last_);
            const float closing = previous_ < 0 ? 0 : (previous_ - d) / static_cast<float>(pad_.FrameLength());
            previous_ = d;
            if (d > 4)
                pad_.Toward(last_, 1);
            else if (closing < 1)
                pad_.Toward(last_, 0.3f);
            else
                pad_.Stick({});
            const auto* bear = pad_.Player();
            if (d - std::max(closing, 0.0f) * 0.22f < 1.5f && bear->canAttack && !bear->isAttacking) pad_.Tap("Attack");
            co_yield 0;
        }
        pad_.Stick({});
    }

private:
    Pad& pad_;
    engine::ObjectRef enemy_;
    Vector3 last_;
    float previous_ = -1;
};

// How far from the beaten turtle's shell the bear keeps, going round it:
// half the shell across its corners, and the bear's width.
constexpr float kDeadShellRadius = 4.3f;

// The turtle, from the end of its intro: out of the line of its slides and
// from under its rocks, to its side whenever it lies stunned, a strike, and
// away again before it wakes. Over when it is beaten, the bear is, or
// `seconds` pass.
template <class Pad>
class TurtleBot {
public:
    TurtleBot(Pad& pad, Object* arena) : pad_(pad), arena_(arena) {
        Object* o = arena->FindChild("Turtle");
        turtle_ = o ? o->GetComponent<TurtleBoss>() : nullptr;
        body_ = o;
        anim_ = o && o->ChildCount() > 0 ? o->Child(0)->GetComponent<engine::Animator>() : nullptr;
        origin_ = arena->GetTransform().Position();
    }
    bool Beaten() const { return !body_ || (turtle_ && turtle_->health == 0); }
    void Forget() { seenTurtle_ = false; }

    Steps Fight(double seconds) {
        if (!turtle_ || !anim_) co_return;
        for (int i = 0; i < Frames(pad_, seconds) && body_ && turtle_->health > 0 && pad_.Health() > 0; ++i) {
            Look();
            const bool open = turtle_->stun && anim_->GetBool("stun");
            if (open || strike_.Striking()) {
                // Stunned: up to it and a strike, round the rocks.
                strike_.Frame(pad_, body_->GetTransform().Position(), kReach, [this](const Vector3& at) { Go(at); });
            } else {
                // Far from the turtle, on the far side of the middle, where
                // its slide at the bear gives the most time to step aside.
                const Vector3 at = body_->GetTransform().Position();
                Vector3 off = Flat(origin_ - at);
                off = off.SqrMagnitude() > 1e-4f ? off.Normalized() : Vector3{0, 0, 1};
                Go(origin_ + off * 7);
            }
            co_yield 0;
        }
    }

private:
    static constexpr float kReach = 2.3f;
    // The shell hurts where it is drawn, 2.75 from its middle, the bear's
    // body beyond that, and a step's slide more.
    static constexpr float kShellReach = 3.15f;
    static constexpr float kSlideClear = 3.6f;
    static constexpr float kRockClear = 1.7f;
    static constexpr float kRockSpeed = 14;

    bool Inside(const Vector3& p, float margin) const {
        const Vector3 local = p - origin_;
        return std::abs(local.x) < 18 - margin && local.z > -16 + margin && local.z < 18 - margin;
    }
    void Look() {
        const Vector3 p = body_->GetTransform().Position();
        turtleVelocity_ = seenTurtle_ ? Flat(p - turtleLast_) / static_cast<float>(pad_.FrameLength()) : Vector3();
        turtleLast_ = p;
        seenTurtle_ = true;
        rocks_.clear();
        Object* holder = arena_->FindChild("Rocks");
        for (int i = 0; holder && i < holder->ChildCount(); ++i) {
            Object* rock = holder->Child(i);
            if (rock && !rock->IsDestroyed() && rock->ActiveInHierarchy()) rocks_.push_back(rock->GetTransform().Position());
        }
    }
    // Toward `target`, or what way keeps the bear clear of the slide and
    // the rocks.
    void Go(const Vector3& target) {
        const Vector3 bear = pad_.BearAt();
        const Vector3 turtle = turtleLast_;
        const bool sliding = !turtle_->stun && turtleVelocity_.Magnitude() > 3 && turtleVelocity_.Magnitude() < 200;
        const Vector3 slide = sliding ? turtleVelocity_ : Vector3();
        auto harm = [&](const Vector3& at, float t) {
            float h = 0;
            if (!Inside(at, 0.6f)) h += 0.5f;
            const float d = FlatDistance(at, turtle + slide * t);
            if (sliding && d < kSlideClear) h += 4 * (kSlideClear - d);
            for (const Vector3& rock : rocks_) {
                // When it comes down to the bear's head.
                const float when = (rock.y - (bear.y + 1.8f)) / kRockSpeed;
                if (std::abs(when - t) > 0.12f) continue;
                const float r = FlatDistance(at, rock);
                if (r < kRockClear) h += 3 * (kRockClear - r);
            }
            return h;
        };
        Vector3 wish = Flat(target - bear);
        const float far = wish.Magnitude();
        wish = far > 1e-4f ? wish / far : Vector3();
        const Vector3 way = SafestWay(bear, kRun, wish, harm);
        if (way.SqrMagnitude() < 1e-6f) {
            pad_.Stick({});
        } else {
            const bool wished = FlatDistance(way, wish) < 1e-3f;
            pad_.Toward(bear + way * 4, wished && far < 1.5f ? 0.5f : 1.0f);
        }
        // The last way out of a slide that has come too close: over it.
        if (sliding) {
            const Vector3 rel = Flat(bear - turtle);
            const float d = rel.Magnitude();
            const float closing = d > 1e-3f ? Vector3::Dot(slide, rel / d) : 0;
            if (closing > 3 && (d - kShellReach) / closing < 0.2f && pad_.Grounded()) pad_.Tap("Jump");
        }
    }
    static constexpr float kRun = 9;

    Pad& pad_;
    Object* arena_;
    TurtleBoss* turtle_ = nullptr;
    engine::ObjectRef body_;
    engine::Animator* anim_ = nullptr;
    Vector3 origin_, turtleLast_, turtleVelocity_;
    bool seenTurtle_ = false;
    std::vector<Vector3> rocks_;
    Striker<Pad> strike_;
};

// The yeti, from the end of its intro: back and forth in front of it, so
// that a snowball thrown at where the bear is flies past, over each
// shockwave as it sweeps at the bear, and a strike each time its shield
// drops. Over when it is beaten, the bear is, or `seconds` pass.
template <class Pad>
class YetiBot {
public:
    YetiBot(Pad& pad, Object* arena) : pad_(pad) {
        Object* o = arena->FindChild("Yeti");
        yeti_ = o ? o->GetComponent<YetiBoss>() : nullptr;
        body_ = o;
        anim_ = o && o->ChildCount() > 0 ? o->Child(0)->GetComponent<engine::Animator>() : nullptr;
        origin_ = arena->GetTransform().Position();
    }
    void Forget() {
        waves_.Forget();
        bearSeen_ = false;
    }

    Steps Fight(double seconds) {
        if (!yeti_ || !anim_) co_return;
        // No turn for a second after a throw, which would run the bear back
        // into the ball. The two crossing waves are met where they cross
        // (local x 1.5 of their paths from -17 and from 20), so that one
        // jump clears both.
        const Vector3 crossing = origin_ + Vector3{1.5f, 0, 8};
        float patrol = 1;
        int skill = 0, last = 0, noTurn = 0;
        for (int i = 0; i < Frames(pad_, seconds) && yeti_->hp > 0 && pad_.Health() > 0; ++i) {
            if (yeti_->stun || strike_.Striking()) {
                strike_.Frame(pad_, body_->GetTransform().Position(), kReach, [this](const Vector3& at) {
                    pad_.Toward(at, FlatDistance(pad_.BearAt(), at) < 1.5f ? 0.5f : 1.0f);
                });
                Forget();
                co_yield 0;
                continue;
            }
            const int attack = anim_->GetInt("attack");
            if (attack > 0) skill = attack;
            if (attack == -1 && last != -1 && skill == 1) noTurn = i + Frames(pad_, 1);
            last = attack;
            const Vector3 local = pad_.BearAt() - origin_;
            if (skill == 3 && attack != 0) {
                if (FlatDistance(pad_.BearAt(), crossing) > 0.3f)
                    pad_.Toward(crossing, FlatDistance(pad_.BearAt(), crossing) < 1.5f ? 0.5f : 1.0f);
                else
                    pad_.Stick({});
            } else {
                if (i >= noTurn && local.x > 8) patrol = -1;
                if (i >= noTurn && local.x < -8) patrol = 1;
                pad_.Toward(origin_ + Vector3{patrol * 12, 0, 8}, 1);
            }
            if (WaveDue() && pad_.Grounded()) pad_.Tap("Jump");
            co_yield 0;
        }
    }

private:
    // A shockwave line sweeping at the bear is jumped: the distance that
    // counts is along the line's own travel, closed by the line's speed and
    // the bear's own run at it.
    bool WaveDue(float reach = 1.25f, float lead = 0.18f) {
        bool due = false;
        const Vector3 bear = pad_.BearAt();
        const float frame = static_cast<float>(pad_.FrameLength());
        const Vector3 run = bearSeen_ ? Flat(bear - bearLast_) / frame : Vector3();
        for (const Tracker::Seen& w : waves_.Look("YetiShockwave", pad_.FrameLength())) {
            if (!w.moving) continue;
            const Vector3 v = Flat(w.velocity);
            const float speed = v.Magnitude();
            if (speed < 3) continue;
            const Vector3 along = v / speed;
            const float s = Vector3::Dot(Flat(bear - w.at), along);
            const float closing = speed - Vector3::Dot(run, along);
            if (s > -0.3f && closing > 1 && (s - reach) / closing < lead) due = true;
        }
        bearLast_ = bear;
        bearSeen_ = true;
        return due;
    }

    Pad& pad_;
    YetiBoss* yeti_ = nullptr;
    engine::ObjectRef body_;
    engine::Animator* anim_ = nullptr;
    Vector3 origin_, bearLast_;
    bool bearSeen_ = false;
    Tracker waves_;
    Striker<Pad> strike_;
    static constexpr float kReach = 2.1f;
};

}  // namespace fightbot

#pragma once
// Named clips played one at a time, advancing with scaled time times the
// speed; a clip that does not loop stops at its end.
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/anim/AnimatorStateMachine.h"
#include "engine/core/Component.h"

namespace engine {

// A method called by name on the components of the animation's object when
// the clip passes `time` (a fraction of its length, 0 to 1) playing forwards:
// `{"time": 0, "function": "PlayParticle"}`. An event at 0 fires on the first
// frame of a play and of each loop.
struct AnimationEventData {
    float time = 0;
    std::string function;

    void Fields(FieldVisitor& v);
};

// A clip keys the local position, rotation (Euler degrees, each angle linear,
// so [0, 0, 0] to [0, 0, 360] is a whole turn) and scale of objects at or
// below the animation's object over its time:
// `"rotations": [{"path": "Sails", "keys": [[0, [0,0,0]], [1, [0,0,360]]]}]`,
// likewise "positions" and "scales"; key times a fraction of the clip's
// length, linear between keys, held at the first and last. A clip run to its
// end leaves its last keys; a track with no such object or bad keys is logged
// once and left out.
//
// A clip that keys nothing and has no events in the scene moves as the clip
// of its name in the clip library (content/data/AnimationClips.json,
// `{"clips": [{"name": "cage_open", "positions": [...], ...}]}`): its tracks
// and events, with the scene's length, loop and speed. So every cage of every
// level opens alike, and a scene can still key a clip of its own.
struct AnimationClipInfo {
    std::string name;
    float length = 1;
    bool loop = false;
    std::vector<AnimatorMoveData> positions;
    std::vector<AnimatorMoveData> rotations;
    std::vector<AnimatorMoveData> scales;
    std::vector<AnimationEventData> events;

    void Fields(FieldVisitor& v);
    bool KeysNothing() const { return positions.empty() && rotations.empty() && scales.empty() && events.empty(); }
};

class LegacyAnimation : public Component {
public:
    std::vector<AnimationClipInfo> clips;
    float speed = 1;
    std::string defaultClip;
    bool playOnCreate = false;

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnUpdate() override;

    // False (logged) for an unknown clip; an empty name plays the default.
    bool Play(std::string_view name = {});
    void Stop();
    bool IsPlaying() const { return playing_; }
    bool IsPlaying(std::string_view name) const { return playing_ && current_ == name; }
    const std::string& Current() const { return current_; }
    float Time() const { return time_; }
    void SetTime(float seconds);
    const AnimationClipInfo* Find(std::string_view name) const;

    // The clip library's clip of that name (read once per content folder;
    // a missing library is no fault, a malformed one is logged), or null.
    static const AnimationClipInfo* LibraryClip(std::string_view name);

private:
    enum class Channel { Position, Rotation, Scale };
    void Apply(const AnimationClipInfo& clip, float fraction);
    void ApplyTracks(const AnimationClipInfo& clip, const std::vector<AnimatorMoveData>& tracks, Channel channel,
                     float fraction);
    // Fires the events in (from, to]; false when one of them stopped or
    // changed the clip.
    bool FireEvents(const AnimationClipInfo& clip, float from, float to);

    std::string current_;
    float time_ = 0;
    float fired_ = -1;  // the clip fraction events have fired up to
    bool playing_ = false;
    unsigned plays_ = 0;  // counts Play() and Stop(), to see one made by an event
    std::unordered_set<std::string> warned_;
};

}  // namespace engine

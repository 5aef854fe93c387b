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

// A clip can key the local scale of objects at or below the animation's
// object over its time (`"scales": [{"path": "", "keys": [[0, [0,0,0]],
// [0.1, [1,1,1]], ...]}]`, key times a fraction of the clip's length, linear
// between keys, held at the first and last): a popup grows and shrinks, a
// bubble shows and hides. A clip run to its end leaves its last keys.
struct AnimationClipInfo {
    std::string name;
    float length = 1;
    bool loop = false;
    std::vector<AnimatorMoveData> scales;

    void Fields(FieldVisitor& v);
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

private:
    void ApplyScales(const AnimationClipInfo& clip, float fraction);

    std::string current_;
    float time_ = 0;
    bool playing_ = false;
    std::unordered_set<std::string> warned_;
};

}  // namespace engine

#pragma once
// Named clips played one at a time, advancing with scaled time times the
// speed; a clip that does not loop stops at its end.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

struct AnimationClipInfo {
    std::string name;
    float length = 1;
    bool loop = false;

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
    std::string current_;
    float time_ = 0;
    bool playing_ = false;
};

}  // namespace engine

#include "engine/anim/LegacyAnimation.h"

#include <cmath>

#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/math/MathUtil.h"
#include "engine/time/Time.h"

namespace engine {

BW_REGISTER_COMPONENT(LegacyAnimation);

void AnimationClipInfo::Fields(FieldVisitor& v) {
    v.Field("name", name);
    v.Field("length", length, {0, 1e6});
    v.Field("loop", loop);
}

void LegacyAnimation::Fields(FieldVisitor& v) {
    v.Field("clips", clips);
    v.Field("speed", speed, {-100, 100});
    v.Field("defaultClip", defaultClip);
    v.Field("playOnCreate", playOnCreate);
}

void LegacyAnimation::OnEnable() {
    if (playOnCreate) Play();
}

const AnimationClipInfo* LegacyAnimation::Find(std::string_view name) const {
    for (const auto& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

bool LegacyAnimation::Play(std::string_view name) {
    std::string wanted(name.empty() ? std::string_view(defaultClip) : name);
    if (wanted.empty() && !clips.empty()) wanted = clips.front().name;
    if (!Find(wanted)) {
        Log::Warning("LegacyAnimation on '" + GetObject()->Path() + "' has no clip '" + wanted + "'");
        return false;
    }
    current_ = wanted;
    time_ = 0;
    playing_ = true;
    return true;
}

void LegacyAnimation::Stop() {
    playing_ = false;
    time_ = 0;
}

void LegacyAnimation::SetTime(float seconds) {
    if (math::IsFinite(seconds)) time_ = seconds < 0 ? 0 : seconds;
}

void LegacyAnimation::OnUpdate() {
    if (!playing_) return;
    const AnimationClipInfo* clip = Find(current_);
    if (!clip) {
        Stop();
        return;
    }
    time_ += Time::DeltaTime() * speed;
    if (time_ < clip->length && time_ >= 0) return;
    if (clip->loop && clip->length > 0) {
        time_ = std::fmod(time_, clip->length);
        if (time_ < 0) time_ += clip->length;
    } else {
        Stop();
    }
}

}  // namespace engine

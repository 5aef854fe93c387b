#include "engine/anim/LegacyAnimation.h"

#include <algorithm>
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
    v.Field("scales", scales);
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
    if (time_ < clip->length && time_ >= 0) {
        ApplyScales(*clip, clip->length > 0 ? time_ / clip->length : 1.0f);
        return;
    }
    if (clip->loop && clip->length > 0) {
        time_ = std::fmod(time_, clip->length);
        if (time_ < 0) time_ += clip->length;
        ApplyScales(*clip, time_ / clip->length);
    } else {
        ApplyScales(*clip, speed < 0 ? 0.0f : 1.0f);
        Stop();
    }
}

void LegacyAnimation::ApplyScales(const AnimationClipInfo& clip, float fraction) {
    for (const AnimatorMoveData& track : clip.scales) {
        Object* target = track.path.empty() ? GetObject() : GetObject()->FindChild(track.path);
        const auto& keys = track.keys;
        bool good = target && !keys.empty();
        for (size_t i = 0; good && i < keys.size(); ++i)
            good = keys[i].parts == 2 && keys[i].time >= 0 && keys[i].time <= 1 && (i == 0 || keys[i].time > keys[i - 1].time);
        if (!good) {
            if (warned_.insert(clip.name + "/" + track.path).second)
                Log::Warning("LegacyAnimation on '" + GetObject()->Path() + "', clip '" + clip.name + "': the scale keys of '" +
                             track.path + "' are unusable (no such object, no keys, or times not rising within 0..1)");
            continue;
        }
        auto next = std::find_if(keys.begin(), keys.end(), [&](const AnimatorPositionKey& k) { return k.time > fraction; });
        Vector3 value;
        if (next == keys.begin()) value = keys.front().position;
        else if (next == keys.end()) value = keys.back().position;
        else {
            const AnimatorPositionKey& a = *(next - 1);
            float t = (fraction - a.time) / (next->time - a.time);
            value = Vector3::LerpUnclamped(a.position, next->position, t);
        }
        if (target->GetTransform().LocalScale() != value) target->GetTransform().SetLocalScale(value);
    }
}

}  // namespace engine

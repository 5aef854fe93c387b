#include "Scripts/AnimationOffset.h"

#include "engine/anim/LegacyAnimation.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"

BW_REGISTER_COMPONENT(AnimationOffset);

void AnimationOffset::Fields(engine::FieldVisitor& v) {
    v.Field("startTime", startTime, {0, 1e5});
    v.Field("speed", speed, {-1000, 1000});
}

void AnimationOffset::OnStart() {
    auto* anim = GetObject()->GetComponent<engine::LegacyAnimation>();
    if (!anim) {
        engine::Log::Warning("AnimationOffset on '" + GetObject()->Path() + "': no animation to offset");
        return;
    }
    anim->speed = speed;
    // The time belongs to the clip being played; only the default one is
    // offset.
    const std::string& clip = anim->defaultClip.empty() && !anim->clips.empty() ? anim->clips.front().name
                                                                                 : anim->defaultClip;
    if (anim->IsPlaying(clip)) anim->SetTime(startTime);
}

#include "Scripts/AutoDestroy.h"

#include "engine/audio/Audio.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/time/Random.h"

BW_REGISTER_COMPONENT(AutoDestroy);

void AutoDestroy::Fields(engine::FieldVisitor& v) { v.Field("time", time, engine::FieldLimits{0, 1e6}); }

void AutoDestroy::OnStart() { engine::Object::Destroy(GetObject(), time); }

void AutoDestroy::SoundFX(uint8_t min, uint8_t max) {
    auto* source = GetObject()->GetComponent<engine::AudioSource>();
    if (!source) {
        engine::Log::Error("AutoDestroy: '" + GetObject()->Name() + "' has no audio source for its pitch");
        return;
    }
    source->pitch = static_cast<float>(engine::Random::Range(static_cast<int>(min), static_cast<int>(max))) / 100.0f;
}

engine::Object* AutoDestroy::PlayAt(const engine::TemplateRef& sound, const engine::Vector3& position, uint8_t min,
                                    uint8_t max) {
    if (!sound) return nullptr;
    engine::Object* copy = engine::Object::Instantiate(sound, position, engine::Quaternion::Identity());
    if (!copy) return nullptr;
    if (auto* fx = copy->GetComponent<AutoDestroy>())
        fx->SoundFX(min, max);
    else
        engine::Log::Error("AutoDestroy: sound template '" + sound.name + "' has no AutoDestroy");
    return copy;
}

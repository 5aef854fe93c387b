#include "Scripts/AutoDestroy.h"

#include "engine/audio/Audio.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/pool/ObjectPool.h"
#include "engine/time/Random.h"

BW_REGISTER_COMPONENT(AutoDestroy);

void AutoDestroy::Fields(engine::FieldVisitor& v) { v.Field("time", time, engine::FieldLimits{0, 1e6}); }

void AutoDestroy::OnCreate() { RegisterMethod("Recycle", [this] { Recycle(); }); }

// The pool marks its copy only once the copy is made, after its first
// enable: the first start looks, and later spawns come back through enable.
void AutoDestroy::OnStart() {
    pooled_ = engine::ObjectPool::MadeByPool(GetObject());
    if (pooled_) Invoke("Recycle", time);
    else engine::Object::Destroy(GetObject(), time);
}

void AutoDestroy::OnEnable() {
    if (pooled_) Invoke("Recycle", time);
}

// A pending return must not outlive this spawn and end the next one early.
void AutoDestroy::OnDisable() {
    if (pooled_) CancelInvoke("Recycle");
}

void AutoDestroy::Recycle() { engine::ObjectPool::Recycle(GetObject()); }

engine::Object* AutoDestroy::Spawn(const engine::TemplateRef& effect, const engine::Vector3& position) {
    return Spawn(effect, position, engine::Quaternion::Identity());
}

engine::Object* AutoDestroy::Spawn(const engine::TemplateRef& effect, const engine::Vector3& position,
                                   const engine::Quaternion& rotation) {
    if (!effect) return nullptr;
    return engine::ObjectPool::SpawnAt(effect, position, rotation);
}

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
    engine::Object* copy = Spawn(sound, position);
    if (!copy) return nullptr;
    if (auto* fx = copy->GetComponent<AutoDestroy>())
        fx->SoundFX(min, max);
    else
        engine::Log::Error("AutoDestroy: sound template '" + sound.name + "' has no AutoDestroy");
    return copy;
}

/*
 * Plays the listed particle systems when "PlayParticle" is called by name, which works once
 * OnCreate has registered it; empty references are skipped.
 */
#include "Scripts/TriggerParticle.h"

#include "engine/core/Object.h"
#include "engine/render/Effects.h"

BW_REGISTER_COMPONENT(TriggerParticle);

void TriggerParticle::Fields(engine::FieldVisitor& v) { v.Field("particle", particle); }

void TriggerParticle::OnCreate() { RegisterMethod("PlayParticle", [this] { PlayParticle(); }); }

void TriggerParticle::PlayParticle() {
    for (const auto& ref : particle)
        if (engine::ParticleSystem* p = ref.Get()) p->Play();
}

/*
 * Finds its two texts at creation, then at start fills them and compares the bears freed with
 * UnlockValue. The check runs once, in OnStart.
 */
#include "Scripts/LevelUnlock.h"

#include "Scripts/GameData.h"
#include "engine/core/Object.h"
#include "engine/ui/Graphics.h"

BW_REGISTER_COMPONENT(LevelUnlock);

namespace {
// The named child's own text is preferred to one further down.
engine::TextMesh* TextOf(engine::Object* self, const char* name) {
    engine::Object* o = self->FindChild(name);
    if (!o) return nullptr;
    if (auto* text = o->GetComponent<engine::TextMesh>()) return text;
    return o->GetComponentInChildren<engine::TextMesh>(true);
}
}  // namespace

void LevelUnlock::Fields(engine::FieldVisitor& v) { v.Field("UnlockValue", UnlockValue, engine::kCount); }

void LevelUnlock::OnCreate() {
    TargetText = TextOf(GetObject(), "Target Bears");
    CurrentText = TextOf(GetObject(), "Current Bears");
}

void LevelUnlock::OnStart() {
    const int32_t bears = GameData::Instance()->GetBear();
    if (auto* current = CurrentText.Get()) current->text = std::to_string(bears);
    if (auto* target = TargetText.Get()) target->text = std::to_string(UnlockValue);
    // With UnlockValue 10, nine bears keep the barrier and ten switch it off.
    GetObject()->SetActive(bears < UnlockValue);
}

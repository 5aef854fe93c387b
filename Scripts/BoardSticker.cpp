/*
 * Hides each child whose index is a freed bear's id, reading the flags that BearCage stores; child
 * order must therefore follow the ids.
 */
#include "Scripts/BoardSticker.h"

#include "engine/core/Object.h"
#include "engine/store/SettingsStore.h"

BW_REGISTER_COMPONENT(BoardSticker);

void BoardSticker::Fields(engine::FieldVisitor& v) { v.Field("key", key); }

void BoardSticker::OnStart() {
    engine::Object* self = GetObject();
    for (int i = 0; i < self->ChildCount(); ++i)
        if (engine::Settings::GetInt("bear" + std::to_string(i) + key, 0) == 1) self->Child(i)->SetActive(false);
}

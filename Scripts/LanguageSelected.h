#pragma once
// The first-run language list: tracks the picked language for the intro and
// shows the confirm button exactly while a language toggle is on.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class ToggleGroup;
}

class LanguageSelected : public engine::Component {
public:
    engine::Ref<engine::ToggleGroup> toggleGroup;
    engine::ObjectRef listItem;
    engine::ObjectRef tick;

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;

    // Bound to each language toggle with its index.
    void OnSelectLanguage(int id);
};

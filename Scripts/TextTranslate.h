#pragma once
// One on-screen text and the localisation key it shows, listed in a popup's
// scene data.
#include <string>

#include "engine/core/Fields.h"
#include "engine/core/Handle.h"
#include "engine/ui/Graphics.h"

struct TextTranslate {
    std::string Key;
    engine::Ref<engine::Text> Value;

    void Fields(engine::FieldVisitor& v);
};

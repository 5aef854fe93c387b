/*
 * Exposes both members to the field visitor under their own names.
 */
#include "Scripts/TextTranslate.h"

#include "engine/core/Object.h"

void TextTranslate::Fields(engine::FieldVisitor& v) {
    v.Field("Key", Key);
    v.Field("Value", Value);
}

/*
 * Hands a shot's fields to the visitor by name, with a range of 0 to 3600 for duration.
 */
#include "Scripts/Cinematic.h"

void Cinematic::Fields(engine::FieldVisitor& v) {
    v.Field("text", text);
    v.Field("position", position);
    v.Field("rotation", rotation);
    v.Field("cameraMode", cameraMode);
    v.Field("duration", duration, {0, 3600});
    v.Field("characterName", characterName);
    v.Field("usingLine", usingLine);
}

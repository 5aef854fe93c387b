#pragma once
// Reusable copies of templates. A spawned copy is placed (parent and pose)
// before it is activated, so its creation and enable steps see where it is.
// A recycled copy is deactivated and kept under a hidden, inactive pool
// object of the active scene until it is spawned again; its tweens end.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

class Object;

class ObjectPool {
public:
    static Object* Spawn(const TemplateRef& tpl, Object* parent, const Vector3& localPosition);
    static Object* Spawn(const TemplateRef& tpl, Object* parent, const Vector3& localPosition,
                         const Quaternion& localRotation);
    static Object* SpawnAt(const TemplateRef& tpl, const Vector3& worldPosition, const Quaternion& worldRotation);
    // Harmless when the copy is already back. An object that did not come
    // from the pool is destroyed instead, with a log line.
    static void Recycle(Object* copy);
    static bool IsPooled(const Object* copy);
    // Made by a spawn, whether out in the scene now or waiting: such a copy
    // goes back with Recycle rather than being destroyed.
    static bool MadeByPool(const Object* copy);
    // Copies waiting for reuse from this template.
    static int FreeCount(const TemplateRef& tpl);
};

// On a template's root: lets a copy send itself back, now, later, or by
// itself `lifetime` seconds (scaled) after every spawn when that is above 0.
class PooledObject : public Component {
public:
    float lifetime = 0;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    void Recycle();
    void RecycleAfter(float seconds);
};

}  // namespace engine

#pragma once
// Component fields as designers set them in scene data. A component lists its
// fields once, in Fields(FieldVisitor&); the scene reader, the template copy
// and the runner's report all walk that list.
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

class Template;
struct TemplateRef {
    std::shared_ptr<const Template> tpl;
    std::string name;
    explicit operator bool() const { return static_cast<bool>(tpl); }
};

// Limits checked on load; a value outside them is reported and the field
// keeps its default.
struct FieldLimits {
    double min = -1e9;
    double max = 1e9;
};
// Counts, indices and sizes: never negative, never absurd.
inline constexpr FieldLimits kCount{0, 100000};
// World coordinates.
inline constexpr double kMaxCoordinate = 100000.0;

class FieldVisitor;
template <class R>
concept HasFields = requires(R r, FieldVisitor& v) { r.Fields(v); };

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    virtual void Field(std::string_view name, bool& value) = 0;
    virtual void Field(std::string_view name, int& value, FieldLimits limits = {}) = 0;
    virtual void Field(std::string_view name, float& value, FieldLimits limits = {}) = 0;
    virtual void Field(std::string_view name, double& value, FieldLimits limits = {}) = 0;
    virtual void Field(std::string_view name, std::string& value) = 0;
    virtual void Field(std::string_view name, Vector2& value) = 0;
    virtual void Field(std::string_view name, Vector3& value) = 0;
    // Written as Euler degrees [x, y, z] or as a quaternion [x, y, z, w].
    virtual void Field(std::string_view name, Quaternion& value) = 0;
    virtual void Field(std::string_view name, Color& value) = 0;
    // A path from the scene root ("GameManager/Canvas/Transition").
    virtual void Field(std::string_view name, ObjectRef& value) = 0;
    // A template by name, from content/templates.
    virtual void Field(std::string_view name, TemplateRef& value) = 0;

    // A component on the object at a path; `resolve` picks the component.
    virtual void ComponentField(std::string_view name, std::function<void(Object*)> resolve) = 0;
    // A list: `resize` is told the count, then `element` reads each entry
    // through a visitor on which the entry's own field has the empty name.
    virtual void List(std::string_view name, const std::function<void(size_t)>& resize,
                      const std::function<void(size_t, FieldVisitor&)>& element) = 0;
    // A nested record.
    virtual void Record(std::string_view name, const std::function<void(FieldVisitor&)>& fields) = 0;

    template <class E>
        requires std::is_enum_v<E>
    void Field(std::string_view name, E& value) {
        int v = static_cast<int>(value);
        Field(name, v);
        value = static_cast<E>(v);
    }
    template <class T>
        requires std::derived_from<T, Component>
    void Field(std::string_view name, Ref<T>& value);
    template <class T>
    void Field(std::string_view name, std::vector<T>& list) {
        List(
            name, [&](size_t n) { list.resize(n); },
            [&](size_t i, FieldVisitor& v) {
                if constexpr (HasFields<T>) {
                    v.Record("", [&](FieldVisitor& r) { list[i].Fields(r); });
                } else if constexpr (std::is_same_v<T, bool>) {
                    bool b = list[i];
                    v.Field("", b);
                    list[i] = b;
                } else {
                    v.Field("", list[i]);
                }
            });
    }
    template <class R>
        requires HasFields<R>
    void Field(std::string_view name, R& record) {
        Record(name, [&](FieldVisitor& v) { record.Fields(v); });
    }
};

}  // namespace engine

#pragma once
// Materials are shared by name; a renderer can also hold its own copy, made
// the first time it is asked for one, so a tint on one renderer leaves the
// others alone while a change to the shared one reaches all of them.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

class Material {
public:
    std::string name;
    Color color = Color::White();
    Vector2 textureOffset;
    std::string texture;

    // The shared material of that name, made on first use (per engine).
    static std::shared_ptr<Material> Shared(const std::string& name);
};

class Renderer : public Component {
public:
    void Fields(FieldVisitor& v) override;

    std::shared_ptr<Material> SharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> m);
    void SetSharedMaterial(const std::string& name) { SetSharedMaterial(Material::Shared(name)); }
    // This renderer's own copy of its material, made from the shared one on
    // first use.
    std::shared_ptr<Material> GetMaterial();
    bool HasOwnMaterial() const { return static_cast<bool>(own_); }
    // The one in use: the own copy when there is one.
    std::shared_ptr<Material> ActiveMaterial() const { return own_ ? own_ : SharedMaterial(); }

private:
    std::string sharedName_;
    mutable std::shared_ptr<Material> shared_;
    std::shared_ptr<Material> own_;
};

// The model an object shows: a mesh of the content's mesh library by name,
// drawn in the object's frame, stretched by `size` about `center` (so a
// block of level geometry can match its collider).
class MeshHolder : public Component {
public:
    std::string mesh;
    Vector3 size{1, 1, 1};
    Vector3 center{0, 0, 0};
    void Fields(FieldVisitor& v) override;
};

class LineRenderer : public Component {
public:
    std::vector<Vector3> points;
    float width = 0.1f;
    bool useWorldSpace = true;
    Color color = Color::White();

    void Fields(FieldVisitor& v) override;
    void SetPositions(std::vector<Vector3> p) { points = std::move(p); }
    int PositionCount() const { return static_cast<int>(points.size()); }
};

}  // namespace engine

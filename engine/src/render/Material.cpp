/*
 * Lets renderers find materials by name, shared between them or copied for one alone. A Renderer
 * stores the shared material's name and looks the object up when first asked; GetMaterial then
 * makes a private copy that can be changed without touching the others.
 */
#include "engine/render/Material.h"

#include "RenderState.h"
#include "engine/core/Object.h"

namespace engine {

BW_REGISTER_COMPONENT(Renderer);
BW_REGISTER_COMPONENT(MeshHolder);
BW_REGISTER_COMPONENT(LineRenderer);

std::shared_ptr<Material> Material::Shared(const std::string& name) {
    auto& all = RenderState::Get().materials;
    // operator[] adds an empty entry for a new name, filled in just below, so later calls with
    // that name get the same object.
    auto& m = all[name];
    if (!m) {
        m = std::make_shared<Material>();
        m->name = name;
    }
    return m;
}

void Renderer::Fields(FieldVisitor& v) {
    std::string before = sharedName_;
    v.Field("material", sharedName_);
    // Only a changed name drops the cached pointer; the next SharedMaterial call looks the new one
    // up.
    if (sharedName_ != before) shared_.reset();
}

std::shared_ptr<Material> Renderer::SharedMaterial() const {
    if (!shared_ && !sharedName_.empty()) shared_ = Material::Shared(sharedName_);
    return shared_;
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    shared_ = std::move(m);
    sharedName_ = shared_ ? shared_->name : std::string();
    // The private copy was made from the old material, so the next GetMaterial has to copy afresh.
    own_.reset();
}

std::shared_ptr<Material> Renderer::GetMaterial() {
    if (!own_) {
        auto shared = SharedMaterial();
        own_ = std::make_shared<Material>(shared ? *shared : Material{});
        own_->name = (shared ? shared->name : std::string("Default")) + " (Instance)";
    }
    return own_;
}

void MeshHolder::Fields(FieldVisitor& v) {
    v.Field("mesh", mesh);
    v.Field("size", size);
    v.Field("center", center);
}

void LineRenderer::Fields(FieldVisitor& v) {
    v.Field("points", points);
    v.Field("width", width, {0, 1e4});
    v.Field("useWorldSpace", useWorldSpace);
    v.Field("color", color);
}

}  // namespace engine

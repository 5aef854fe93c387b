#pragma once
// One item button of the customisation room: shows the item's model and a
// lock badge while the item is locked.
//
// Left unset in the data, the badge is the child "Locker" and the model the
// child "Model" (its mesh holder and renderer), so a button template needs
// no references of its own.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class MeshHolder;
class Renderer;
}  // namespace engine

class CosmeticButton : public engine::Component {
public:
    // Optional: a button may show no model.
    engine::Ref<engine::MeshHolder> cosmeticMesh;
    engine::Ref<engine::Renderer> meshRenderer;
    engine::ObjectRef locker;

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void InitUI(const std::string& mesh, const std::string& material, bool isUnlock);
    void SetButton();

private:
    // The lists are built while the studio is hidden, before the buttons'
    // creation step has run, so InitUI finds the defaults itself too.
    void FindDefaults();
};

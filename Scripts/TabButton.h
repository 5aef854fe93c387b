#pragma once
// One tab of a tab strip: its image shows the selected or the default
// picture.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Image;
}

class TabButton : public engine::Component {
public:
    std::string selectImg;
    std::string defaultImg;
    engine::Ref<engine::Image> img;

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void ChangeSprite(bool flag);
};

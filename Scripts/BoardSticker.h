#pragma once
// A board of the hub with one child per bear id of a level: the children of
// the bears already freed there are hidden.
#include <string>

#include "engine/core/Component.h"

class BoardSticker : public engine::Component {
public:
    // The level number, as text.
    std::string key;

    void Fields(engine::FieldVisitor& v) override;
    void OnStart() override;
};

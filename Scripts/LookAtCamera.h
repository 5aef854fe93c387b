#pragma once
// A billboard: turned towards the main camera before every drawing.
#include "engine/core/Component.h"

class LookAtCamera : public engine::Component {
public:
    void OnPreRender() override;
};

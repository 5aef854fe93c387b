#pragma once
// A screen canvas with rectangles placed in pixels, and a pointer recorder.
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"

namespace uitest {

using namespace engine;

struct PointerLog : Component, PointerHandler {
    std::vector<std::string> events;
    std::vector<Vector2> positions;
    std::vector<Vector2> deltas;
    void OnPointerDown(const PointerEvent& e) override { Add("down", e); }
    void OnDrag(const PointerEvent& e) override { Add("drag", e); }
    void OnPointerUp(const PointerEvent& e) override { Add("up", e); }
    void Add(const char* what, const PointerEvent& e) {
        events.push_back(what);
        positions.push_back(e.position);
        deltas.push_back(e.delta);
    }
};

inline Object* MakeCanvas(int sortOrder = 0) {
    Object* c = Object::Create("Canvas");
    c->AddComponent<Canvas>()->sortOrder = sortOrder;
    return c;
}

// An image of the given size whose centre is at `centre` (screen pixels).
inline Object* MakeImage(const std::string& name, Object* parent, Vector2 centre, Vector2 size) {
    Object* o = Object::Create(name, parent);
    o->GetTransform().SetPosition({centre.x, centre.y, 0});
    o->AddComponent<RectTransform>()->size = size;
    o->AddComponent<Image>();
    return o;
}

}  // namespace uitest

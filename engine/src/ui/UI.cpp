#include "engine/ui/UI.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// Which object each live touch went down on, so its drags and its release
// reach that object and no other.
class PointerState : public EngineModule {
public:
    struct Press {
        int pointerId;
        ObjectRef receiver;
        ObjectRef pressed;
        Vector2 pressPosition;
        Vector2 lastPosition;
    };
    std::vector<Press> presses;

    Press* Find(int id) {
        for (Press& p : presses)
            if (p.pointerId == id) return &p;
        return nullptr;
    }
    void Erase(int id) {
        std::erase_if(presses, [id](const Press& p) { return p.pointerId == id; });
    }
};

// The handlers on `o` at the moment of asking, into `out`.
void HandlersOn(const Object* o, std::vector<PointerHandler*>& out) {
    out.clear();
    if (!o || o->IsDestroyed() || !o->ActiveInHierarchy()) return;
    for (auto& c : o->Components())
        if (c->Enabled())
            if (auto* h = dynamic_cast<PointerHandler*>(c.get())) out.push_back(h);
}

bool HasHandler(const Object* o) {
    if (!o || o->IsDestroyed() || !o->ActiveInHierarchy()) return false;
    for (auto& c : o->Components())
        if (c->Enabled() && dynamic_cast<PointerHandler*>(c.get())) return true;
    return false;
}

Object* Receiver(Object* element) {
    for (Object* o = element; o; o = o->Parent())
        if (HasHandler(o)) return o;
    return nullptr;
}

enum class Kind { Down, Drag, Up };

// Kept from one delivery to the next, so that a touch allocates nothing; a
// delivery started by a handler on the way takes a list of its own.
std::vector<PointerHandler*> g_handlers;

void Deliver(Object* receiver, Kind kind, const PointerEvent& e) {
    std::vector<PointerHandler*> handlers = std::move(g_handlers);
    HandlersOn(receiver, handlers);
    for (PointerHandler* h : handlers) {
        switch (kind) {
            case Kind::Down: h->OnPointerDown(e); break;
            case Kind::Drag: h->OnDrag(e); break;
            case Kind::Up: h->OnPointerUp(e); break;
        }
    }
    g_handlers = std::move(handlers);
}

// What a finger lands on: a graphic that takes touches, or an interactable
// slider, which the renderer draws from the slider itself (its track and
// knob are no graphics of their own), so it is touched where it is drawn.
// A touch tests every component of every object: the casts go through the
// engine's cache of which types are which.
bool TakesTouches(Component& c) {
    if (auto* g = detail::As<Graphic>(&c)) return g->raycastTarget;
    if (auto* s = detail::As<Slider>(&c)) return s->interactable;
    return false;
}

bool Hittable(Component& c, int& sortOrder) {
    if (!TakesTouches(c) || !c.IsActiveAndEnabled()) return false;
    const Object* o = c.GetObject();
    if (!o->GetComponent<RectTransform>()) return false;
    for (const Object* p = o; p; p = p->Parent())
        if (auto* group = p->GetComponent<CanvasGroup>(); group && group->Enabled() && !group->blocksRaycasts)
            return false;
    sortOrder = 0;
    if (const Canvas* canvas = o->GetComponentInParent<Canvas>()) {
        if (!canvas->Enabled() || canvas->renderMode == CanvasRenderMode::World) return false;
        sortOrder = canvas->sortOrder;
    }
    return true;
}

bool DeliverDirect(Object* element, Kind kind, Vector2 position, Vector2 delta, int pointerId) {
    if (!element || element->IsDestroyed() || !element->ActiveInHierarchy()) {
        Log::Warning(std::string("UI event for an inactive or missing element '") +
                     (element ? element->Path() : std::string("null")) + "'");
        return false;
    }
    Object* receiver = Receiver(element);
    if (!receiver) {
        Log::Warning("UI event on '" + element->Path() + "' reached no pointer handler");
        return false;
    }
    PointerEvent e{pointerId, position, delta, position, ObjectRef(element)};
    Deliver(receiver, kind, e);
    return true;
}

Vector2 CentreOf(Object* element) {
    if (auto* r = element->GetComponent<RectTransform>()) return r->Center();
    Vector3 p = element->GetTransform().Position();
    return {p.x, p.y};
}

}  // namespace

Object* UI::Raycast(Vector2 point) {
    // One reference captured: the visitor fits in the function's own
    // storage, so a touch allocates nothing.
    struct Search {
        Vector2 point;
        Object* best = nullptr;
        int bestOrder = 0;
    } s{point};
    // Later in the depth-first walk lies on top, within one sort order.
    detail::ForEachObject([&s](Object* o) {
        if (o->IsDestroyed() || !o->ActiveInHierarchy()) return;
        for (auto& c : o->Components()) {
            int order = 0;
            if (!Hittable(*c, order)) continue;
            if (!o->GetComponent<RectTransform>()->Contains(s.point)) continue;
            if (!s.best || order >= s.bestOrder) {
                s.best = o;
                s.bestOrder = order;
            }
            break;
        }
    });
    return s.best;
}

Vector2 UI::FromReferenceLayout(Vector2 referencePoint, float* scale) {
    const Vector2 plain = CanvasScaler::FromReference(referencePoint);
    struct Search {
        Vector2 reference, plain, at;
        float scale;
        int order = 0;
        bool found = false;
    } s{referencePoint, plain, plain, CanvasScaler().ScaleFactor()};
    // The topmost element, moved or in a canvas scaled apart from the plain
    // fit (one that matches a tall screen's height), whose rectangle, as laid
    // out, holds the point; later in the walk lies on top, as for a touch.
    detail::ForEachObject([&s](Object* o) {
        if (o->IsDestroyed() || !o->ActiveInHierarchy()) return;
        auto* rect = o->GetComponent<RectTransform>();
        // A stretched backdrop is no control, and covers every point.
        if (!rect || rect->stretch != Vector2{0, 0}) return;
        const Canvas* canvas = o->GetComponentInParent<Canvas>();
        if (!canvas || !canvas->Enabled() || canvas->renderMode == CanvasRenderMode::World) return;
        const auto* scaler = canvas->GetObject()->GetComponent<CanvasScaler>();
        const Vector2 laid = scaler ? scaler->ToScreen(s.reference) : s.plain;
        // An element inside a moved one (the stick's knob) moved with it:
        // its own move alone would put the point a fraction of a pixel off
        // the control on a screen a little taller than the reference, and
        // a finger put down there pushed the stick aslant.
        Vector2 shift{0, 0};
        for (const Object* e = o; e && e != canvas->GetObject(); e = e->Parent()) {
            const auto* r = e->GetComponent<RectTransform>();
            if (!r || r->FittedShift() == Vector2{0, 0}) continue;
            const Object* parent = e->Parent();
            const Vector3 scale = parent ? parent->GetTransform().LossyScale() : Vector3{1, 1, 1};
            shift = shift + Vector2{r->FittedShift().x * scale.x, r->FittedShift().y * scale.y};
        }
        if (shift == Vector2{0, 0} && laid == s.plain) return;
        const Vector2 at = laid + shift;
        if (!rect->Contains(at)) return;
        if (!s.found || canvas->sortOrder >= s.order) {
            s.at = at;
            if (scaler) s.scale = scaler->ScaleFactor();
            s.order = canvas->sortOrder;
            s.found = true;
        }
    });
    if (scale) *scale = s.scale;
    return s.at;
}

bool UI::Click(Object* element) {
    if (!element || element->IsDestroyed() || !element->ActiveInHierarchy()) {
        Log::Warning(std::string("UI click on an inactive or missing element '") +
                     (element ? element->Path() : std::string("null")) + "'");
        return false;
    }
    Vector2 at = CentreOf(element);
    if (!DeliverDirect(element, Kind::Down, at, {}, -1)) return false;
    // A control that acts on its press may close the panel it sits on; the
    // finger then lifts over nothing, which is no fault of the click.
    if (element->IsDestroyed() || !element->ActiveInHierarchy()) return true;
    return DeliverDirect(element, Kind::Up, at, {}, -1);
}

bool UI::PointerDown(Object* element, Vector2 position, int pointerId) {
    return DeliverDirect(element, Kind::Down, position, {}, pointerId);
}
bool UI::Drag(Object* element, Vector2 position, Vector2 delta, int pointerId) {
    return DeliverDirect(element, Kind::Drag, position, delta, pointerId);
}
bool UI::PointerUp(Object* element, Vector2 position, int pointerId) {
    return DeliverDirect(element, Kind::Up, position, {}, pointerId);
}

bool UI::GroupsInteractable(const Object* object) {
    for (const Object* p = object; p; p = p->Parent())
        if (auto* g = p->GetComponent<CanvasGroup>(); g && g->Enabled() && !g->interactable) return false;
    return true;
}

float UI::GroupAlpha(const Object* object) {
    float a = 1;
    for (const Object* p = object; p; p = p->Parent())
        if (auto* g = p->GetComponent<CanvasGroup>(); g && g->Enabled()) a *= g->alpha;
    return a;
}

void UI::HandleTouch(const Touch& touch) {
    PointerState& state = Engine::Get().Module<PointerState>();
    switch (touch.phase) {
        case TouchPhase::Began: {
            state.Erase(touch.id);
            Object* hit = Raycast(touch.position);
            Object* receiver = Receiver(hit);
            state.presses.push_back({touch.id, ObjectRef(receiver), ObjectRef(hit), touch.position, touch.position});
            if (receiver) Deliver(receiver, Kind::Down, {touch.id, touch.position, {}, touch.position, ObjectRef(hit)});
            break;
        }
        case TouchPhase::Moved: {
            PointerState::Press* p = state.Find(touch.id);
            if (!p) break;
            Vector2 delta = touch.position - p->lastPosition;
            p->lastPosition = touch.position;
            if (Object* r = p->receiver.Get())
                Deliver(r, Kind::Drag, {touch.id, touch.position, delta, p->pressPosition, p->pressed});
            break;
        }
        case TouchPhase::Ended: {
            PointerState::Press* p = state.Find(touch.id);
            if (!p) break;
            PointerState::Press press = *p;
            state.Erase(touch.id);
            if (Object* r = press.receiver.Get())
                Deliver(r, Kind::Up, {touch.id, touch.position, touch.position - press.lastPosition,
                                      press.pressPosition, press.pressed});
            break;
        }
        case TouchPhase::Stationary: break;
    }
}

void InvokeUiCalls(const std::vector<UiCall>& calls, const std::string& value, const Object* owner) {
    for (const UiCall& call : calls) {
        Object* target = call.target.Get();
        const std::string& arg = call.argument.empty() ? value : call.argument;
        bool called = false;
        if (target && !target->IsDestroyed()) {
            for (auto& c : target->Components()) {
                if (c->HasMethod(call.method)) {
                    c->CallMethod(call.method, arg);
                    called = true;
                    break;
                }
            }
        }
        if (!called)
            Log::Warning("UI call '" + call.method + "' of '" + (owner ? owner->Path() : std::string("?")) +
                         "' found no " + (target ? "such method on '" + target->Path() + "'" : std::string("target")));
    }
}

}  // namespace engine

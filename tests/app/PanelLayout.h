#pragma once
// What a player sees of an open panel, read from the live scene: the
// rectangles the UI hit test uses are the ones drawn, so a control that lies
// off the screen, under another, without a label, or a text too long for its
// box shows here as one line naming the object and what is wrong.
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Scripts/TouchButton.h"
#include "engine/core/Object.h"
#include "engine/math/Bounds.h"
#include "engine/math/TextUtil.h"
#include "engine/platform/Platform.h"
#include "engine/resource/Resources.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"

namespace panels {

using engine::Object;
using engine::Rect;
using engine::Vector2;

// Whether a text fits its box at a pixel size, by the renderer's own
// measure: the fonts, shaping and line breaks the text is drawn with.
inline bool TextFits(const std::string& utf8, float pixelSize, Vector2 box, bool wrap) {
    return engine::TextLayout::Fits(utf8, pixelSize, Rect(0, 0, box.x, box.y), wrap);
}

// The pixel size a text is drawn at.
inline float PixelSize(const engine::Text& t) {
    return static_cast<float>(t.fontSize) * t.GetTransform().LossyScale().y;
}

inline std::string Describe(const Rect& r) {
    auto n = [](float v) { return engine::TextUtil::FormatNumber(v); };
    return "[" + n(r.XMin()) + ", " + n(r.YMin()) + ", " + n(r.XMax()) + ", " + n(r.YMax()) + "]";
}

// A button, a toggle or a touch button; a drag area (a touch button that
// turns the camera) shows nothing by design.
inline bool IsControl(const Object* o) {
    if (auto* touch = o->GetComponent<TouchButton>())
        return touch->type != TouchButton::ButtonType::CameraDrag && touch->type != TouchButton::ButtonType::FPSCamera;
    return o->GetComponent<engine::Button>() || o->GetComponent<engine::Toggle>();
}

inline const engine::Text* ShownText(const Object* o) {
    auto* t = o->GetComponent<engine::Text>();
    return t && t->IsActiveAndEnabled() && !t->text.empty() ? t : nullptr;
}

// A control shows what it does: a text on it or under it, or a sprite.
inline bool ShowsLabelOrIcon(const Object* o) {
    if (ShownText(o)) return true;
    if (auto* image = o->GetComponent<engine::Image>(); image && image->IsActiveAndEnabled() && !image->sprite.empty())
        return true;
    for (const Object* child : o->Children())
        if (child->ActiveInHierarchy() && ShowsLabelOrIcon(child)) return true;
    return false;
}

// An element a touch can land on (the UI's own rule).
inline bool Hittable(const Object* o) {
    auto* rect = o->GetComponent<engine::RectTransform>();
    if (!rect) return false;
    for (auto& c : o->Components())
        if (auto* g = dynamic_cast<const engine::Graphic*>(c.get()); g && g->raycastTarget && g->IsActiveAndEnabled()) {
            for (const Object* p = o; p; p = p->Parent())
                if (auto* group = p->GetComponent<engine::CanvasGroup>(); group && group->Enabled() && !group->blocksRaycasts)
                    return false;
            return true;
        }
    return false;
}

inline bool Related(const Object* a, const Object* b) {
    for (const Object* p = a; p; p = p->Parent())
        if (p == b) return true;
    for (const Object* p = b; p; p = p->Parent())
        if (p == a) return true;
    return false;
}

inline void Look(const Object* o, const Rect& screen, std::vector<std::string>& problems) {
    const std::string path = o->Path();
    auto* rect = o->GetComponent<engine::RectTransform>();
    if (rect) {
        Rect r = rect->ScreenRect();
        const engine::Text* text = ShownText(o);
        const bool control = IsControl(o);
        constexpr float kSlack = 0.5f;
        if ((control || text) && (r.XMin() < screen.XMin() - kSlack || r.YMin() < screen.YMin() - kSlack ||
                                  r.XMax() > screen.XMax() + kSlack || r.YMax() > screen.YMax() + kSlack))
            problems.push_back(path + ": " + Describe(r) + " is not inside the screen " + Describe(screen));
        if (control && !ShowsLabelOrIcon(o)) problems.push_back(path + ": a button with neither a label nor an icon");
        // Smaller letters than this are hard to read on a phone (a tall
        // screen fitted to the layout's width drew its texts at 9 to 11).
        constexpr float kSmallestReadable = 13;
        if (text && PixelSize(*text) < kSmallestReadable)
            problems.push_back(path + ": '" + text->text + "' is drawn at " +
                               engine::TextUtil::FormatNumber(PixelSize(*text)) + " px, too small to read");
        if (text && !TextFits(text->text, PixelSize(*text), rect->ScaledSize(), text->wrap))
            problems.push_back(path + ": '" + text->text + "' at " + engine::TextUtil::FormatNumber(PixelSize(*text)) +
                               " px does not fit its box " + Describe(r));
        if (Hittable(o)) {
            Object* hit = engine::UI::Raycast(r.Center());
            if (hit != o && !(hit && Related(hit, o)))
                problems.push_back(path + ": its centre is covered by '" + (hit ? hit->Path() : std::string("nothing")) +
                                   "'");
        }
    }
    for (const Object* child : o->Children())
        if (child->ActiveInHierarchy()) Look(child, screen, problems);
}

inline bool Overlap(const Rect& a, const Rect& b) {
    return a.XMin() < b.XMax() && b.XMin() < a.XMax() && a.YMin() < b.YMax() && b.YMin() < a.YMax();
}

// Where each shown text's letters are drawn, with its object.
inline Rect InkOf(const engine::Text& text, const Rect& box) {
    engine::TextLines lines;
    engine::TextLayout::Layout(text.text, PixelSize(text), box, text.alignment, text.wrap, lines);
    return lines.bounds;
}

inline void Inks(const Object* o, std::vector<std::pair<const Object*, Rect>>& out) {
    if (const engine::Text* text = ShownText(o))
        if (auto* rect = o->GetComponent<engine::RectTransform>())
            if (const Rect ink = InkOf(*text, rect->ScreenRect()); ink.width > 0 && ink.height > 0)
                out.emplace_back(o, ink);
    for (const Object* child : o->Children())
        if (child->ActiveInHierarchy()) Inks(child, out);
}

using Placed = std::vector<std::pair<const Object*, Rect>>;

// Each pair of unrelated elements whose rectangles overlap, one line each:
// "<first>: <what links them> '<second>' <its rectangle>".
inline void LookForOverlaps(const Placed& placed, const std::string& link, std::vector<std::string>& problems) {
    for (size_t i = 0; i < placed.size(); ++i)
        for (size_t j = i + 1; j < placed.size(); ++j) {
            const Rect &a = placed[i].second, &b = placed[j].second;
            if (!Related(placed[i].first, placed[j].first) && Overlap(a, b))
                problems.push_back(placed[i].first->Path() + ": " + Describe(a) + " " + link + " '" +
                                   placed[j].first->Path() + "' " + Describe(b));
        }
}

// Two texts whose letters run into each other read as neither, though each
// may fit its own box (boxes wider than the room between their elements).
inline void LookForTextsRunningTogether(const Object* panel, std::vector<std::string>& problems) {
    Placed inks;
    Inks(panel, inks);
    LookForOverlaps(inks, "its text runs into that of", problems);
}

inline void Controls(const Object* o, Placed& out) {
    if (auto* rect = o->GetComponent<engine::RectTransform>(); rect && IsControl(o))
        out.emplace_back(o, rect->ScreenRect());
    for (const Object* child : o->Children())
        if (child->ActiveInHierarchy()) Controls(child, out);
}

// Two buttons that share a corner take each other's touches there: a finger
// aimed at the edge of one presses whichever lies on top.
inline void LookForControlsOverlapping(const Object* panel, std::vector<std::string>& problems) {
    Placed controls;
    Controls(panel, controls);
    LookForOverlaps(controls, "overlaps the control", problems);
}

// A bar's track as it is drawn (half the height of its box, across its
// width): a text drawn over it reads against the fill's colour, not the panel's.
inline void Bars(const Object* o, std::vector<std::pair<const Object*, Rect>>& out) {
    auto* rect = o->GetComponent<engine::RectTransform>();
    if (auto* bar = o->GetComponent<engine::Slider>(); bar && rect && bar->IsActiveAndEnabled()) {
        const Rect r = rect->ScreenRect();
        out.emplace_back(o, Rect(r.XMin(), r.Center().y - r.height * 0.25f, r.width, r.height * 0.5f));
    }
    for (const Object* child : o->Children())
        if (child->ActiveInHierarchy()) Bars(child, out);
}

inline void LookForTextsOverBars(const Object* panel, std::vector<std::string>& problems) {
    std::vector<std::pair<const Object*, Rect>> inks, bars;
    Inks(panel, inks);
    Bars(panel, bars);
    for (const auto& [text, ink] : inks)
        for (const auto& [bar, track] : bars)
            if (Overlap(ink, track))
                problems.push_back(text->Path() + ": its text " + Describe(ink) + " lies over the bar of '" +
                                   bar->Path() + "' " + Describe(track));
}

// The colour a sprite is drawn in: its colour in the sprite table (the
// renderer's own, content/data/Sprites.json), white for a name it lacks.
inline engine::Color SpriteColor(const std::string& sprite) {
    if (sprite.empty()) return engine::Color::White();
    auto table = engine::Resources::LoadJson("Sprites");
    if (!table || !table->contains("sprites") || !(*table)["sprites"].contains(sprite)) return engine::Color::White();
    const auto& c = (*table)["sprites"][sprite].value("color", nlohmann::json::array({1, 1, 1, 1}));
    return {c.at(0).get<float>(), c.at(1).get<float>(), c.at(2).get<float>(), c.size() > 3 ? c.at(3).get<float>() : 1};
}

// Relative luminance of a colour's sRGB channels.
inline float Luminance(const engine::Color& c) {
    auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

inline float Contrast(const engine::Color& a, const engine::Color& b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// A text drawn on a backdrop of its own or of the control it labels. Its
// letters keep clear of the backdrop's sides by the radius its corners are
// rounded with (the renderer's: a fifth of the short side, at most 24 px):
// closer, they run into the rounding, or read as spilling over the edge.
// On a solid backdrop they read only against one of another lightness: the
// game's white labels on its orange and green buttons (2.3:1) read, white on
// the stand's light grey tabs (1.8:1) or its yellow one (1.4:1) did not.
inline void LookForTextsOnTheirBackdrop(const Object* panel, std::vector<std::string>& problems) {
    std::vector<std::pair<const Object*, Rect>> inks;
    Inks(panel, inks);
    for (const auto& [o, ink] : inks) {
        const engine::Text* text = ShownText(o);
        for (const Object* under : {o, static_cast<const Object*>(o->Parent())}) {
            auto* image = under ? under->GetComponent<engine::Image>() : nullptr;
            auto* at = under ? under->GetComponent<engine::RectTransform>() : nullptr;
            // A label beside its icon, not on it, reads against what is behind both.
            if (!image || !at || !image->IsActiveAndEnabled() || !at->ScreenRect().Contains(ink.Center())) continue;
            const Rect back = at->ScreenRect();
            const float radius = std::min(0.2f * std::min(back.width, back.height), 24.0f);
            if (!image->sprite.empty() && (ink.XMin() < back.XMin() + radius || ink.XMax() > back.XMax() - radius))
                problems.push_back(o->Path() + ": its text " + Describe(ink) + " runs within " +
                                   engine::TextUtil::FormatNumber(radius) + " px of the sides of its backdrop " +
                                   Describe(back));
            const engine::Color c = SpriteColor(image->sprite);
            const engine::Color colour(image->color.r * c.r, image->color.g * c.g, image->color.b * c.b,
                                       image->color.a * c.a);
            // A see-through backdrop lets the picture behind it speak too.
            constexpr float kReadable = 2;
            if (const float k = Contrast(text->color, colour); colour.a >= 0.8f && k < kReadable)
                problems.push_back(o->Path() + ": '" + text->text + "' stands out from its backdrop by only " +
                                   engine::TextUtil::FormatNumber(k) + ":1");
            break;
        }
    }
}

inline const engine::Canvas* CanvasOf(const Object* o) {
    for (; o; o = o->Parent())
        if (auto* canvas = o->GetComponent<engine::Canvas>()) return canvas;
    return nullptr;
}

// A text of what lies under the panel (on the screen, on its canvas or one
// drawn before it), cut by the panel's edge, reads as half a word beside it:
// a panel covers such a text whole or leaves it whole.
inline void LookForTextsCutByTheEdge(const Object* panel, std::vector<std::string>& problems) {
    auto* rect = panel->GetComponent<engine::RectTransform>();
    const engine::Canvas* above = CanvasOf(panel);
    if (!rect || !above) return;
    const Rect cover = rect->ScreenRect();
    for (engine::Text* text : engine::Object::FindAll<engine::Text>()) {
        const Object* o = text->GetObject();
        auto* at = o->GetComponent<engine::RectTransform>();
        const engine::Canvas* under = CanvasOf(o);
        if (!at || !under || under->renderMode == engine::CanvasRenderMode::World ||
            under->sortOrder > above->sortOrder || !ShownText(o) || Related(o, panel))
            continue;
        const Rect ink = InkOf(*text, at->ScreenRect());
        const bool whole = ink.XMin() >= cover.XMin() && ink.XMax() <= cover.XMax() && ink.YMin() >= cover.YMin() &&
                           ink.YMax() <= cover.YMax();
        if (ink.width > 0 && Overlap(ink, cover) && !whole)
            problems.push_back(o->Path() + ": its text " + Describe(ink) + " is cut by the edge of '" + panel->Path() +
                               "' " + Describe(cover));
    }
}

// The shading images of a screen canvas in the order they are drawn, each
// before what lies in it and what comes after it among its siblings.
inline void Shades(const Object* o, std::vector<Rect>& out, const Object* upTo, bool& reached) {
    if (reached || !o->ActiveInHierarchy()) return;
    if (o == upTo) {
        reached = true;
        return;
    }
    auto* image = o->GetComponent<engine::Image>();
    auto* at = o->GetComponent<engine::RectTransform>();
    if (image && at && image->IsActiveAndEnabled() && image->color.a * SpriteColor(image->sprite).a >= 0.5f)
        out.push_back(at->ScreenRect());
    for (const Object* child : o->Children()) Shades(child, out, upTo, reached);
}

// A text drawn straight over the world reads only where the picture behind
// it happens to be dark: white letters over the sky all but vanish. An image
// drawn before it, on its own object, one it lies in or a canvas under its
// own, shades the picture there.
inline void LookForTextsOverTheWorld(const Object* panel, std::vector<std::string>& problems) {
    std::vector<std::pair<const Object*, Rect>> inks;
    Inks(panel, inks);
    for (const auto& [o, ink] : inks) {
        const engine::Canvas* canvas = CanvasOf(o);
        if (!canvas || canvas->renderMode == engine::CanvasRenderMode::World) continue;
        std::vector<Rect> shades;
        for (engine::Canvas* other : engine::Object::FindAll<engine::Canvas>()) {
            // At one sort order the later canvas lies on top: only its own counts.
            if (other->renderMode == engine::CanvasRenderMode::World ||
                (other != canvas && other->sortOrder >= canvas->sortOrder))
                continue;
            bool reached = false;
            Shades(other->GetObject(), shades, o, reached);
        }
        if (auto* own = o->GetComponent<engine::Image>(); own && own->IsActiveAndEnabled())
            shades.push_back(o->GetComponent<engine::RectTransform>()->ScreenRect());
        bool shaded = false;
        for (const Rect& r : shades) shaded = shaded || r.Contains(ink.Center());
        if (!shaded)
            problems.push_back(o->Path() + ": '" + ShownText(o)->text + "' stands over the world with nothing behind it");
    }
}

// Every fault of the open panel under `panel`; one line each. A panel still
// growing or shrinking (a scale other than 1 below its canvas) is one.
inline std::vector<std::string> Problems(const Object* panel) {
    Rect screen{0, 0, static_cast<float>(engine::Platform::ScreenWidth()),
                static_cast<float>(engine::Platform::ScreenHeight())};
    std::vector<std::string> problems;
    for (const Object* o = panel; o && !o->GetComponent<engine::Canvas>(); o = o->Parent())
        if (engine::Vector3 s = o->GetTransform().LocalScale(); s.x != 1 || s.y != 1)
            problems.push_back(o->Path() + ": scaled by " + engine::TextUtil::FormatNumber(s.x) + ", still opening");
    Look(panel, screen, problems);
    LookForTextsRunningTogether(panel, problems);
    LookForControlsOverlapping(panel, problems);
    LookForTextsOverBars(panel, problems);
    LookForTextsOnTheirBackdrop(panel, problems);
    LookForTextsCutByTheEdge(panel, problems);
    LookForTextsOverTheWorld(panel, problems);
    return problems;
}

}  // namespace panels

#include "DrawPass.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Effects.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Overlay.h"
#include "engine/resource/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"

namespace engine::render {

namespace {

Color Mul(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.XMin(), b.XMin()), y0 = std::max(a.YMin(), b.YMin());
    float x1 = std::min(a.XMax(), b.XMax()), y1 = std::min(a.YMax(), b.YMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

template <class T>
T* Enabled(const Object& o) {
    T* c = o.GetComponent<T>();
    return c && c->Enabled() ? c : nullptr;
}

// A model under a screen canvas lives in the canvas's pixels, not in the
// world: the UI draws it.
bool OnScreenCanvas(const Object& o) {
    for (const Object* up = o.Parent(); up; up = up->Parent())
        if (const Canvas* canvas = up->GetComponent<Canvas>()) return canvas->renderMode != CanvasRenderMode::World;
    return false;
}

// The UI's models turn a little, so that they read as solid things.
const Quaternion kUiModelTurn = Quaternion::Euler(18, 35, 0);

bool ParseShape(const std::string& s, UiShape& out) {
    static const std::pair<const char*, UiShape> kShapes[] = {
        {"solid", UiShape::Solid},       {"circle", UiShape::Circle}, {"rounded", UiShape::Rounded},
        {"cross", UiShape::Cross},       {"tick", UiShape::Tick},     {"arrow_left", UiShape::ArrowLeft},
        {"arrow_right", UiShape::ArrowRight}, {"lock", UiShape::Lock}, {"ring", UiShape::Ring},
        {"pause", UiShape::Pause}, {"plus", UiShape::Plus}, {"arrow_up", UiShape::ArrowUp},
        {"arrow_down", UiShape::ArrowDown}, {"stars", UiShape::Stars},
        {"landscape", UiShape::Landscape}};
    for (auto& [name, shape] : kShapes)
        if (s == name) {
            out = shape;
            return true;
        }
    return false;
}

Color ColorFrom(const nlohmann::json& j, Color fallback) {
    if (!j.is_array() || j.size() < 3 || j.size() > 4) return fallback;
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return fallback;
        c[i] = std::clamp(j[i].get<float>(), 0.0f, 1.0f);
    }
    return {c[0], c[1], c[2], c[3]};
}

// A mesh's bounding sphere where its model matrix puts it.
void BoundingSphere(const MeshItem& item, Vector3& center, float& radius) {
    const Bounds& b = item.mesh->bounds;
    const Mat4& m = item.model;
    center = m.TransformPoint(b.center);
    auto axis = [&](int col) {
        return std::sqrt(m.At(0, col) * m.At(0, col) + m.At(1, col) * m.At(1, col) + m.At(2, col) * m.At(2, col));
    };
    radius = b.extents.Magnitude() * std::max({axis(0), axis(1), axis(2)});
}

// Texels along a side of the sun's shadow map. A light that leaves it to
// the quality level follows the level's place in the usual table of six.
int ShadowMapSize(ShadowResolution resolution) {
    static constexpr int kSizes[] = {512, 1024, 2048, 4096};
    int step = static_cast<int>(resolution);
    if (resolution == ShadowResolution::FromQuality) {
        const int level = QualitySettings::Level();
        step = level <= 1 ? 0 : level == 2 ? 1 : level == 3 ? 2 : 3;
    }
    return kSizes[std::clamp(step, 0, 3)];
}

}  // namespace

DrawPass::DrawPass(const std::string& contentDir) {
    if (!meshes_.Load(contentDir + "/data/Meshes.json"))
        Log::Error("Renderer: cannot read the mesh library " + contentDir + "/data/Meshes.json");
    if (!materials_.Load(contentDir + "/data/Materials.json"))
        Log::Error("Renderer: cannot read the material table " + contentDir + "/data/Materials.json");
    if (auto j = Resources::LoadJson("Sprites"); j && j->contains("sprites") && (*j)["sprites"].is_object()) {
        for (auto& [name, entry] : (*j)["sprites"].items()) {
            SpriteLook look;
            if (!entry.is_object()) {
                Log::Warning("Sprites: '" + name + "' is not an object; left out");
                continue;
            }
            look.color = ColorFrom(entry.value("color", nlohmann::json()), Color::White());
            std::string shape = entry.value("shape", std::string("solid"));
            if (!ParseShape(shape, look.shape)) Log::Warning("Sprites: '" + name + "' has an unknown shape '" + shape + "'");
            sprites_[name] = look;
        }
    } else {
        Log::Error("Renderer: the sprite table (data/Sprites.json) is missing or has no \"sprites\" object");
    }
}

uint32_t DrawPass::IdOf(const Object* o) { return o ? engine::IdOf(o).index : 0; }

const SpriteLook& DrawPass::Sprite(const std::string& name) {
    static const SpriteLook kPlain;
    if (name.empty()) return kPlain;
    auto it = sprites_.find(name);
    if (it != sprites_.end()) return it->second;
    if (unknownSprites_.insert(name).second)
        Log::Warning("Sprite '" + name + "' is not in the sprite table; drawn in its image's colour");
    return kPlain;
}

void DrawPass::Build(int width, int height, FrameLists& out) {
    out.Clear();
    out.width = width;
    out.height = height;
    out.ambientSky = RenderSettings::AmbientSky();
    out.ambientEquator = RenderSettings::AmbientEquator();
    out.ambientGround = RenderSettings::AmbientGround();
    out.fog = RenderSettings::Fog();
    out.fogColor = RenderSettings::FogColor();
    out.fogStart = RenderSettings::FogStart();
    out.fogEnd = RenderSettings::FogEnd();
    if (Camera* cam = Camera::Seeing()) {
        const Transform& t = cam->GetTransform();
        out.hasCamera = true;
        out.cameraPosition = t.Position();
        out.view = ViewMatrix(out.cameraPosition, t.Rotation());
        float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
        float nearClip = std::max(cam->nearClip, 1e-3f);
        float farClip = std::max(cam->farClip, nearClip * 1.001f);
        out.projection = Perspective(cam->FieldOfViewFor(aspect), aspect, nearClip, farClip);
        out.clearColor = cam->backgroundColor;
        out.clearColor.a = 1;
        viewProjection_ = out.projection * out.view;
        viewMatrix_ = out.view;
        pixelsPerUnit_ = cam->FocalLength(static_cast<float>(width), static_cast<float>(height));
        BuildScene(out);
        if (out.shadow.light >= 0) FitShadow(*cam, aspect, out);
        else out.shadow.casters.clear();
    } else {
        out.clearColor = Color(0.05f, 0.05f, 0.08f, 1);
    }
    screen_ = UiContext{};
    screen_.clip = Rect(0, 0, static_cast<float>(width), static_cast<float>(height));
    lists_ = &out;
    // One pointer captured, so the visit needs no heap.
    detail::ForEachObject([this](Object* o) {
        if (!o->Parent()) WalkUi(*o, screen_, *lists_);
    });
    AddOverlay(out);
    for (size_t i = 0; i < out.ui.size(); ++i) out.ui[i].sequence = static_cast<uint32_t>(i);
    // In place: a later canvas order lies on top, and within one the walk's order holds.
    std::sort(out.ui.begin(), out.ui.end(), [](const UiQuad& a, const UiQuad& b) {
        return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
    });
    // A model goes in among the quads where the walk met it.
    for (UiMesh& m : out.uiMeshes)
        m.before = static_cast<size_t>(
            std::lower_bound(out.ui.begin(), out.ui.end(), m,
                             [](const UiQuad& q, const UiMesh& at) {
                                 return q.order != at.order ? q.order < at.order : q.sequence < at.sequence;
                             }) -
            out.ui.begin());
    std::stable_sort(out.uiMeshes.begin(), out.uiMeshes.end(),
                     [](const UiMesh& a, const UiMesh& b) { return a.before < b.before; });
    // Near things first, so that what they hide is never shaded.
    std::sort(out.opaque.begin(), out.opaque.end(), [](const MeshItem& a, const MeshItem& b) { return a.depth < b.depth; });
    std::sort(out.translucent.begin(), out.translucent.end(),
              [](const MeshItem& a, const MeshItem& b) { return a.depth > b.depth; });
}

void DrawPass::BuildScene(FrameLists& out) {
    lists_ = &out;
    detail::ForEachObject([this](Object* o) {
        FrameLists& out = *lists_;
        if (o->IsDestroyed() || !o->ActiveInHierarchy()) return;
        AddMesh(*o, out);
        AddLines(*o, out);
        AddParticles(*o, out);
        AddShadow(*o, out);
        AddWorldText(*o, out);
        if (Light* l = Enabled<Light>(*o)) {
            const Transform& t = o->GetTransform();
            LightItem li;
            li.kind = l->type == LightType::Directional ? LightKind::Directional
                      : l->type == LightType::Point     ? LightKind::Point
                                                        : LightKind::Spot;
            li.position = t.Position();
            li.direction = t.Forward();
            float k = std::max(0.0f, l->intensity);
            li.color = Color(l->color.r * k, l->color.g * k, l->color.b * k, 1);
            li.range = std::max(0.01f, l->range);
            if (out.lights.size() < 8) {
                if (out.shadow.light < 0 && l->type == LightType::Directional) TakeShadowLight(*l, out);
                out.lights.push_back(li);
            }
        }
    });
}

// Whether a mesh's bounding sphere, placed by its model matrix, reaches into
// the camera's view (the planes of the view-projection matrix).
bool DrawPass::InView(const MeshItem& item) const {
    Vector3 c;
    float radius = 0;
    BoundingSphere(item, c, radius);
    // Smaller than a pixel where it stands: nothing to see.
    float depth = (viewMatrix_ * item.model).At(2, 3);
    if (depth > radius && radius * pixelsPerUnit_ < 0.5f * depth) return false;
    const Mat4& vp = viewProjection_;
    for (int plane = 0; plane < 6; ++plane) {
        int row = plane / 2;
        float sign = plane % 2 ? -1.0f : 1.0f;
        float a = vp.At(3, 0) + sign * vp.At(row, 0), bb = vp.At(3, 1) + sign * vp.At(row, 1);
        float cc = vp.At(3, 2) + sign * vp.At(row, 2), d = vp.At(3, 3) + sign * vp.At(row, 3);
        float len = std::sqrt(a * a + bb * bb + cc * cc);
        if (len > 0 && (a * c.x + bb * c.y + cc * c.z + d) / len < -radius) return false;
    }
    return true;
}

// The first directional light that casts shadows gives the frame its shadow
// map; the quality settings can turn shadows off or keep them hard.
void DrawPass::TakeShadowLight(const Light& light, FrameLists& out) {
    const ShadowQuality allowed = QualitySettings::Shadows();
    if (light.shadows == LightShadows::None || allowed == ShadowQuality::Disable || QualitySettings::ShadowDistance() <= 0)
        return;
    out.shadow.light = static_cast<int>(out.lights.size());
    out.shadow.size = ShadowMapSize(light.shadowResolution);
    out.shadow.soft = light.shadows == LightShadows::Soft && allowed == ShadowQuality::All;
}

// One map over the near part of the view, up to the shadow distance: a
// square round the sphere that holds that slice of the frustum, seen along
// the light. The sphere's size does not depend on where the camera looks,
// and its centre moves across the map in whole texels, so the shadows stay
// still while the camera turns and moves.
void DrawPass::FitShadow(const Camera& camera, float aspect, FrameLists& out) {
    ShadowMap& map = out.shadow;
    const LightItem& light = out.lights[static_cast<size_t>(map.light)];
    const float nearClip = std::max(camera.nearClip, 1e-3f);
    const float farClip = std::max(nearClip * 1.001f, std::min(camera.farClip, QualitySettings::ShadowDistance()));
    const float ty = std::tan(camera.FieldOfViewFor(aspect) * 0.5f * kDeg2Rad), tx = ty * aspect;
    const float spread = tx * tx + ty * ty;
    // The centre on the view axis that is as far from the near corners as
    // from the far ones, kept within the slice.
    const float along = std::min(farClip, 0.5f * (farClip + nearClip) * (1 + spread));
    const float radius = std::sqrt(farClip * farClip * spread + (farClip - along) * (farClip - along));
    const Transform& eye = camera.GetTransform();
    const Vector3 center = eye.Position() + eye.Forward() * along;

    Vector3 d = light.direction.Normalized();
    if (d.SqrMagnitude() < 0.5f) d = {0, -1, 0};
    const Vector3 upward = std::fabs(d.y) < 0.99f ? Vector3{0, 1, 0} : Vector3{1, 0, 0};
    const Vector3 right = Vector3::Cross(upward, d).Normalized();
    const Vector3 up = Vector3::Cross(d, right);
    map.texelWorld = 2 * radius / static_cast<float>(map.size);
    const float cx = std::floor(Vector3::Dot(center, right) / map.texelWorld) * map.texelWorld;
    const float cy = std::floor(Vector3::Dot(center, up) / map.texelWorld) * map.texelWorld;
    const float cz = Vector3::Dot(center, d);
    const float farSide = cz + radius;
    float nearSide = cz - radius;

    // What stands in the square, up to its far side, casts; the map reaches
    // back towards the light to the farthest of them.
    size_t kept = 0;
    for (const MeshItem& item : map.casters) {
        Vector3 c;
        float r = 0;
        BoundingSphere(item, c, r);
        const float z = Vector3::Dot(c, d);
        if (std::fabs(Vector3::Dot(c, right) - cx) > radius + r || std::fabs(Vector3::Dot(c, up) - cy) > radius + r ||
            z - r > farSide)
            continue;
        nearSide = std::min(nearSide, z - r);
        map.casters[kept++] = item;
    }
    map.casters.resize(kept);
    map.depthRange = farSide - nearSide;

    Mat4& m = map.matrix;
    const Vector3 rows[3] = {right * (1 / radius), up * (1 / radius), d * (2 / map.depthRange)};
    for (int row = 0; row < 3; ++row) {
        m.At(row, 0) = rows[row].x;
        m.At(row, 1) = rows[row].y;
        m.At(row, 2) = rows[row].z;
    }
    m.At(0, 3) = -cx / radius;
    m.At(1, 3) = -cy / radius;
    m.At(2, 3) = -(farSide + nearSide) / map.depthRange;
}

void DrawPass::Push(FrameLists& out, const MeshItem& item) {
    if (item.color.a <= 0.001f || !InView(item)) return;
    MeshItem placed = item;
    placed.depth = (out.view * item.model).At(2, 3);
    if (item.color.a < 0.999f) out.translucent.push_back(placed);
    else out.opaque.push_back(placed);
}

Color DrawPass::ColorOf(const Renderer& renderer, const std::string& mesh) {
    std::shared_ptr<Material> shared = renderer.SharedMaterial();
    Color base =
        shared && !shared->name.empty() ? materials_.FindOrMissing(shared->name, mesh) : Color(0.8f, 0.8f, 0.8f, 1);
    std::shared_ptr<Material> active = renderer.ActiveMaterial();
    return active ? Mul(base, active->color) : base;
}

void DrawPass::AddMesh(const Object& o, FrameLists& out) {
    MeshHolder* holder = Enabled<MeshHolder>(o);
    Renderer* renderer = holder ? Enabled<Renderer>(o) : nullptr;
    if (!renderer || holder->mesh.empty() || OnScreenCanvas(o)) return;
    const Transform& t = o.GetTransform();
    MeshItem item;
    item.mesh = &meshes_.FindOrMissing(holder->mesh);
    item.model = TRS(t.Position(), t.Rotation(), t.LossyScale()) * TRS(holder->center, Quaternion::Identity(), holder->size);
    item.color = ColorOf(*renderer, holder->mesh);
    item.id = IdOf(&o);
    Push(out, item);
    // Whether a light casts shadows is known once the walk is over; what
    // could cast waits here until then, out of view or not.
    if (item.color.a >= 0.999f) out.shadow.casters.push_back(item);
}

// A model on a canvas fills most of its parent element's rectangle, whatever
// its size in the world, centred there.
void DrawPass::AddUiMesh(const Object& o, const UiContext& ctx, FrameLists& out) {
    MeshHolder* holder = Enabled<MeshHolder>(o);
    Renderer* renderer = holder ? Enabled<Renderer>(o) : nullptr;
    const Object* parent = o.Parent();
    RectTransform* frame = parent ? parent->GetComponent<RectTransform>() : nullptr;
    if (!renderer || holder->mesh.empty() || !frame) return;
    const Rect rect = frame->ScreenRect();
    if (rect.width == 0 || rect.height == 0 || !rect.Overlaps(ctx.clip)) return;
    UiMesh ui;
    ui.item.mesh = &meshes_.FindOrMissing(holder->mesh);
    const Bounds& b = ui.item.mesh->bounds;
    const Vector3 extents(b.extents.x * std::fabs(holder->size.x), b.extents.y * std::fabs(holder->size.y),
                          b.extents.z * std::fabs(holder->size.z));
    const float across = std::max(2 * extents.Magnitude(), 1e-4f);
    const float scale = 0.85f * std::min(std::fabs(rect.width), std::fabs(rect.height)) / across;
    const Vector3 middle(b.center.x * holder->size.x, b.center.y * holder->size.y, b.center.z * holder->size.z);
    ui.item.model = TRS(Vector3(rect.Center().x, rect.Center().y, 0), kUiModelTurn, Vector3(scale, scale, scale)) *
                    TRS(-middle, Quaternion::Identity(), holder->size);
    ui.item.color = ColorOf(*renderer, holder->mesh);
    ui.item.color.a *= ctx.alpha;
    if (ui.item.color.a <= 0.001f) return;
    ui.item.id = IdOf(&o);
    ui.clip = ctx.clip;
    ui.order = ctx.order;
    ui.sequence = static_cast<uint32_t>(out.ui.size());
    out.uiMeshes.push_back(ui);
}

void DrawPass::AddLines(const Object& o, FrameLists& out) {
    LineRenderer* line = Enabled<LineRenderer>(o);
    if (!line || line->points.size() < 2) return;
    const MeshData* box = meshes_.Find("box");
    if (!box) return;
    const Transform& t = o.GetTransform();
    Color color = line->color;
    if (Renderer* r = Enabled<Renderer>(o)) {
        std::shared_ptr<Material> shared = r->SharedMaterial();
        if (shared && !shared->name.empty()) color = Mul(color, materials_.FindOrMissing(shared->name));
    }
    for (size_t i = 0; i + 1 < line->points.size(); ++i) {
        Vector3 a = line->points[i], b = line->points[i + 1];
        if (!line->useWorldSpace) {
            a = t.TransformPoint(a);
            b = t.TransformPoint(b);
        }
        Vector3 d = b - a;
        float length = d.Magnitude();
        if (length < 1e-5f) continue;
        MeshItem item;
        item.mesh = box;
        item.model = TRS((a + b) * 0.5f, Quaternion::LookRotation(d), {line->width, line->width, length});
        item.color = color;
        item.id = IdOf(&o);
        Push(out, item);
    }
}

void DrawPass::AddParticles(const Object& o, FrameLists& out) {
    ParticleSystem* ps = Enabled<ParticleSystem>(o);
    if (!ps || !ps->IsPlaying()) return;
    const MeshData* sphere = meshes_.Find("sphere");
    if (!sphere) return;
    // A few puffs rising and spreading from the emitter, placed by the
    // system's own clock so that the same moment draws the same. Each
    // emitter turns its ring by its own amount: effects started together
    // at one spot (a stack of coins taken at once) would otherwise draw
    // the very same spheres on top of each other, which fight for the
    // same pixels.
    Vector3 origin = o.GetTransform().Position();
    const float twist = std::fmod(static_cast<float>(IdOf(&o) % 4096) * 0.9f, 6.2831853f);
    constexpr int kPuffs = 6;
    for (int i = 0; i < kPuffs; ++i) {
        float phase = std::fmod(ps->Time() * 0.8f + static_cast<float>(i) / kPuffs, 1.0f);
        float angle = static_cast<float>(i) * 2.39996f + twist;
        float spread = 0.2f + 0.4f * phase;
        MeshItem item;
        item.mesh = sphere;
        Vector3 p{origin.x + std::cos(angle) * spread, origin.y + 0.8f * phase, origin.z + std::sin(angle) * spread};
        float size = 0.15f * (1.0f - 0.5f * phase);
        item.model = TRS(p, Quaternion::Identity(), {size, size, size});
        item.color = Color(ps->color.r, ps->color.g, ps->color.b, ps->color.a * (1.0f - phase) * LensFade(p, out));
        item.id = IdOf(&o);
        Push(out, item);
    }
}

// A puff the camera passes through (the sparkles a run of coins leaves
// hanging over the bear's path) would cover the screen: it fades out as the
// camera comes near.
float DrawPass::LensFade(const Vector3& at, const FrameLists& out) {
    if (!out.hasCamera) return 1;
    constexpr float kGone = 0.5f, kWhole = 2.0f;
    return std::clamp((Vector3::Distance(at, out.cameraPosition) - kGone) / (kWhole - kGone), 0.0f, 1.0f);
}

void DrawPass::AddShadow(const Object& o, FrameLists& out) {
    Projector* p = Enabled<Projector>(o);
    if (!p) return;
    const MeshData* disc = meshes_.Find("cylinder");
    if (!disc) return;
    // Lying on its object's plane (a slope the object is turned to), a hair
    // above it.
    const Transform& t = o.GetTransform();
    float d = 2 * std::max(0.0f, p->orthographicSize);
    MeshItem item;
    item.mesh = disc;
    item.model = TRS(t.Position() + t.Up() * 0.03f, t.Rotation(), {d, 0.01f, d});
    item.color = Color(0, 0, 0, 0.35f);
    item.id = IdOf(&o);
    Push(out, item);
}

void DrawPass::AddWorldText(const Object& o, FrameLists& out) {
    TextMesh* tm = Enabled<TextMesh>(o);
    Camera* cam = tm && !tm->text.empty() ? Camera::Seeing() : nullptr;
    if (!cam) return;
    // A line one character size high in the world, facing the screen,
    // under every canvas.
    Vector3 p = cam->WorldToScreenPoint(o.GetTransform().Position());
    if (p.z <= cam->nearClip) return;
    float focal = cam->FocalLength(static_cast<float>(out.width), static_cast<float>(out.height));
    float px = std::max(0.0f, tm->characterSize) * focal / p.z;
    if (px < 2) return;
    UiContext world;
    world.clip = Rect(0, 0, static_cast<float>(out.width), static_cast<float>(out.height));
    world.order = -(1 << 30);
    Rect box(p.x - px * 4, p.y - px * 0.75f, px * 8, px * 1.5f);
    const size_t first = out.ui.size();
    AddText(tm->text, px, box, static_cast<int>(TextAnchor::MiddleCenter), false, tm->color, world, IdOf(&o), out);
    // A wall between the camera and the text hides it, as it hides the
    // thing the text stands on.
    const float depth = viewProjection_.ClipDepth(o.GetTransform().Position());
    for (size_t i = first; i < out.ui.size(); ++i) {
        out.ui[i].inWorld = true;
        out.ui[i].depth = depth;
    }
}

void DrawPass::AddText(std::string_view text, float pixelSize, const Rect& box, int anchor, bool wrap, Color color,
                       const UiContext& ctx, uint32_t id, FrameLists& out) {
    if (text.empty() || pixelSize <= 0.5f || color.a <= 0.001f) return;
    anchor = std::clamp(anchor, 0, 8);
    TextLayout::Layout(text, pixelSize, box, static_cast<TextAnchor>(anchor), wrap, text_);
    for (const GlyphQuad& g : text_.quads) {
        if (!g.rect.Overlaps(ctx.clip)) continue;
        UiQuad q;
        q.rect = g.rect;
        q.u0 = g.u0;
        q.v0 = g.v0;
        q.u1 = g.u1;
        q.v1 = g.v1;
        q.color = color;
        q.clip = ctx.clip;
        q.shape = g.missing ? UiShape::MissingGlyph : UiShape::Glyph;
        q.id = id;
        q.order = ctx.order;
        out.ui.push_back(q);
    }
}

void DrawPass::WalkUi(const Object& o, UiContext ctx, FrameLists& out) {
    if (o.IsDestroyed() || !o.ActiveInHierarchy()) return;
    if (Canvas* canvas = o.GetComponent<Canvas>()) {
        if (!canvas->Enabled() || canvas->renderMode == CanvasRenderMode::World) return;
        ctx.onCanvas = true;
        ctx.order = canvas->sortOrder;
    }
    if (CanvasGroup* group = Enabled<CanvasGroup>(o)) ctx.alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
    RectTransform* rt = ctx.onCanvas ? o.GetComponent<RectTransform>() : nullptr;
    if (rt && ctx.alpha > 0.001f) {
        const uint32_t id = IdOf(&o);
        const Rect rect = rt->ScreenRect();
        auto quad = [&](const Rect& r, Color c, UiShape shape) {
            c.a *= ctx.alpha;
            if (c.a <= 0.001f || r.width == 0 || r.height == 0 || !r.Overlaps(ctx.clip)) return;
            UiQuad q;
            q.rect = r;
            q.color = c;
            q.clip = ctx.clip;
            q.shape = shape;
            q.id = id;
            q.order = ctx.order;
            out.ui.push_back(q);
        };
        if (Image* image = Enabled<Image>(o)) {
            const SpriteLook& look = Sprite(image->sprite);
            Rect r = rect;
            r.width *= image->FillAmount();
            quad(r, Mul(image->color, look.color), look.shape);
        }
        if (Slider* slider = Enabled<Slider>(o)) {
            float t = std::clamp(slider->NormalizedValue(), 0.0f, 1.0f);
            Rect track(rect.XMin(), rect.Center().y - rect.height * 0.25f, rect.width, rect.height * 0.5f);
            quad(track, Color(0.15f, 0.15f, 0.2f, 0.85f), UiShape::Rounded);
            quad(Rect(track.x, track.y, track.width * t, track.height), Color(0.35f, 0.8f, 0.35f, 1), UiShape::Rounded);
            // A bar that only shows progress has no knob to invite a drag
            // that would do nothing.
            if (slider->interactable) {
                float knob = rect.height;
                quad(Rect(rect.XMin() + rect.width * t - knob * 0.5f, rect.Center().y - knob * 0.5f, knob, knob),
                     Color(0.95f, 0.95f, 0.95f, 1), UiShape::Circle);
            }
        }
        if (Enabled<Dropdown>(o)) {
            float s = rect.height * 0.5f;
            quad(Rect(rect.XMax() - s * 1.5f, rect.Center().y - s * 0.5f, s, s), Color(1, 1, 1, 0.9f),
                 UiShape::ArrowDown);
        }
        // A toggle that is on says so with a tick at its end: a row picked in
        // a list would otherwise look like the rows left unpicked.
        if (Toggle* toggle = Enabled<Toggle>(o); toggle && toggle->IsOn()) {
            float s = rect.height * 0.6f;
            quad(Rect(rect.XMax() - s * 1.4f, rect.Center().y - s * 0.5f, s, s), Color(0.45f, 0.9f, 0.45f, 1),
                 UiShape::Tick);
        }
        if (Text* text = Enabled<Text>(o)) {
            Color c = text->color;
            c.a *= ctx.alpha;
            float px = static_cast<float>(text->fontSize) * std::fabs(o.GetTransform().LossyScale().y);
            AddText(text->text, px, rect, static_cast<int>(text->alignment), text->wrap, c, ctx, id, out);
        }
        if (Enabled<ScrollRect>(o)) ctx.clip = Intersect(ctx.clip, rect);
    } else if (ctx.onCanvas && !rt && ctx.alpha > 0.001f) {
        AddUiMesh(o, ctx, out);
    }
    for (const Object* child : o.Children()) WalkUi(*child, ctx, out);
}

void DrawPass::AddOverlay(FrameLists& out) {
    UiContext top;
    top.clip = Rect(0, 0, static_cast<float>(out.width), static_cast<float>(out.height));
    top.order = 1 << 30;
    for (const OverlayLabel& label : Overlay::Labels()) {
        float px = label.fontSize > 0 ? static_cast<float>(label.fontSize) : 24.0f;
        // Immediate-mode rectangles count down from the top edge; the frame
        // counts up from the bottom.
        Rect rect(label.rect.x, static_cast<float>(out.height) - label.rect.y - label.rect.height, label.rect.width,
                  label.rect.height);
        AddText(label.text, px, rect, static_cast<int>(TextAnchor::MiddleCenter), false, Color(1, 1, 0.3f, 1), top, 0,
                out);
    }
}

}  // namespace engine::render

#include "Scripts/CameraController.h"

#include <algorithm>
#include <cmath>

#include "Scripts/BossCamera.h"
#include "Scripts/GameManager.h"
#include "Scripts/IEnemiesController.h"
#include "Scripts/IEnemy.h"
#include "Scripts/PlayerController.h"
#include "Scripts/TouchButton.h"
#include "engine/core/Object.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/time/Random.h"
#include "engine/time/Time.h"

BW_REGISTER_COMPONENT(CameraController);

namespace math = engine::math;
using engine::Object;
using engine::Quaternion;
using engine::Vector3;

namespace {
// Within this flat distance of its target the focus mode keeps its facing.
constexpr float kFocusHoldRadius = 4;
// How fast the focus mode's facing turns round the bear to see it past a
// target lying in the way, degrees a second.
constexpr float kTurnPastRate = 90;
// Nearer to the bear than this, the orbiting camera sits in the bear's body.
constexpr float kClearView = 3.5f;
// How far the middle of the bear's body stands above its pivot.
constexpr float kBodyMiddle = 0.55f;

// A roaming enemy: it walks through the view for a moment and hides little.
bool Roams(const Object& o) { return o.GetComponentInParent<IEnemiesController>() || o.GetComponentInParent<IEnemy>(); }

// The nearest thing a sphere swept from `origin` meets that hides what lies
// behind it. A cage's bars, which show the bear through them, stand on a
// layer of their own outside `wallCheckLayers` (a cage behind the bear would
// pull the camera right onto it and show nothing but the bear); its roof is
// solid to the sweep. An enemy crossing between the bear and the camera would
// snap the camera in over the bear's head for the moment it passes.
bool SightBlocked(const Vector3& origin, const Vector3& direction, float length, int layers,
                  engine::RaycastHit& hit) {
    bool any = false;
    // Kept from frame to frame: a cast into it allocates nothing.
    static std::vector<engine::RaycastHit> hits;
    engine::Physics::SphereCastAll(origin, 0.2f, direction, hits, length, static_cast<uint32_t>(layers),
                                   engine::QueryTriggers::Ignore);
    for (const engine::RaycastHit& h : hits) {
        if (h.object && Roams(*h.object)) continue;
        if (!any || h.distance < hit.distance) hit = h;
        any = true;
    }
    return any;
}
}  // namespace

void CameraController::Fields(engine::FieldVisitor& v) {
    v.Field("mode", mode);
    v.Field("player", player);
    v.Field("focusTarget", focusTarget);
    v.Field("wallCheckLayers", wallCheckLayers);
    v.Field("focusOffset", focusOffset);
}

void CameraController::OnStart() {
    // The orbit starts behind the bear as the scene places the camera: a
    // level whose lane runs west turns the camera to face west from the
    // first frame, not north until the player drags it round.
    yaw = GetTransform().EulerAngles().y;
    if (Object* p = player.Get())
        if (Object* model = p->Child(0)) playerHead = model->FindChild("head");
}

void CameraController::OnUpdate() {
    _updatedAs = mode;
    if (mode != CameraMode::Free) _followed = false;
    switch (mode) {
        case CameraMode::Free: HandleFreeCamera(); break;
        case CameraMode::Fixed: HandleFixedCamera(); break;
        case CameraMode::Focus: HandleFocusCamera(); break;
        case CameraMode::Wait: return;
        case CameraMode::FixedFocusPlayer: HandleFixedFocus(); break;
        case CameraMode::TopDown: HandleTopDown(); break;
    }
    ApplyShake();
    if (GameManager* gm = GameManager::instance.Get())
        gm->ShowWaterFilter(PlayerController::waterBounds.Contains(GetTransform().Position()));
}

// A shot that ends hands the camera back to the orbit after this frame's
// update has run (its end is a delayed call): the frame would be drawn with
// the shot's view on the camera put back where the fight's camera stood, and
// a fight that ended facing away from the shot's view left the bear behind
// the picture. The orbit takes the bear up from where the camera stands,
// looking at it from this frame on, and comes round behind it at its own
// ease.
void CameraController::OnLateUpdate() {
    if (mode != CameraMode::Free || _updatedAs == CameraMode::Free || firstPerson) return;
    _updatedAs = mode;
    Object* p = player.Get();
    if (!p) return;
    TakeUpView();
    SmoothLookAt(p->GetTransform().Position());
}

void CameraController::HandleFreeCamera() {
    HandleFirstPersonToggle();
    Object* p = player.Get();
    if (firstPerson || !p) return;
    const float dt = engine::Time::DeltaTime();
    if (TouchButton::cameraDrag_x != 0) yaw += TouchButton::cameraDrag_x * accel * dt;
    if (TouchButton::cameraDrag_y != 0) pitch -= TouchButton::cameraDrag_y * accel * dt;
    pitch = math::Clamp(pitch, pitchMin, pitchMax);
    distance = math::Clamp(distance, minDistance, maxDistance);

    const engine::Transform& bear = p->GetTransform();
    Vector3 bearPos = bear.Position();
    // Another mode (a fight's focus, a shot) left the aim where the bear was
    // when it began: the orbit takes up the bear where it stands now, or a
    // paused frame after a shot looks back at that old spot.
    if (!_followed) {
        _smoothedAim = bearPos;
        _aimVel = Vector3();
        _followed = true;
    }
    _smoothedAim = Vector3::SmoothDamp(_smoothedAim, bearPos, _aimVel, 0.05f, dt);
    Vector3 desired = _smoothedAim + (Quaternion::Euler(pitch, yaw, 0) * Vector3(0, 0, -1)) * distance;
    if (Vector3::Distance(desired, bearPos) < minDistance + 0.1f) {
        Vector3 fromBear = (desired - bearPos).Normalized();
        Vector3 blended = Vector3::Slerp(fromBear, bear.Forward(), 0.5f);
        desired = bearPos + blended * (minDistance + 0.5f);
    }
    // Over a drop the risen camera stands as far off as the orbit does: from
    // the clear view's nearness it showed the top of the bear's head and
    // nothing of the ground it falls to. Landed by a wall (the foot of a
    // cliff), it comes down to the nearer view over a second, not at once.
    const float farthest = std::max(distance, kClearView);
    if (Dropping(*p)) _clearView = farthest;
    else _clearView = math::MoveTowards(std::max(_clearView, kClearView), kClearView, (farthest - kClearView) * dt);
    const float clear = _clearView;
    Vector3 allowed = RiseOverTheBear(WallCheck(desired, _placeAtOnce), bearPos, clear);
    engine::Transform& t = GetTransform();
    float k = _placeAtOnce ? 1.0f : math::Clamp(1.0f - std::exp(-smoothSpeed * dt), 0.0f, 1.0f);
    _placeAtOnce = false;
    Vector3 eased = KeepInSight(Vector3::LerpUnclamped(t.Position(), allowed, k), bearPos);
    t.SetPosition(RiseOverTheBear(eased, bearPos, clear));
    // From the orbit's distance the bear's pivot, at its hips, frames the
    // whole bear; pulled in nearer (a doorway's wall behind it) the head
    // ran off the picture's top, so the aim climbs to the bear's middle.
    // Only the height of the aim changes: the heading stays.
    const float near = math::Clamp((minDistance - Vector3::Distance(t.Position(), bearPos)) / (minDistance - kClearView),
                                   0.0f, 1.0f);
    SmoothLookAt(LookAhead(_smoothedAim + Vector3(0, kBodyMiddle * near, 0)));
}

void CameraController::TakeUpPlacedView() {
    if (!player.Get()) return;
    TakeUpView();
    _placeAtOnce = true;
}

void CameraController::TakeUpView() {
    Object* p = player.Get();
    if (!p) return;
    Vector3 off = GetTransform().Position() - p->GetTransform().Position();
    off.y = 0;
    // The orbit's place lies along (0, 0, -1) turned by the yaw.
    if (off.SqrMagnitude() > 1e-6f) yaw = std::atan2(-off.x, -off.z) * math::Rad2Deg;
    // The bear was somewhere else a moment ago: the aim and the wall probe
    // start afresh instead of sweeping across from there.
    _followed = false;
}

void CameraController::HandleFixedCamera() {
    Object* p = player.Get();
    if (!firstPerson && p) {
        Vector3 bearPos = p->GetTransform().Position();
        Vector3 flat = GetTransform().Forward();
        flat.y = 0;
        flat = flat.Normalized();
        // Only the probe's smoothing state advances; the pose is held.
        WallCheck(bearPos - flat * maxDistance + Vector3(0, height, 0));
    }
    HandleFirstPersonToggle();
}

void CameraController::HandleFocusCamera() { FocusOn(false); }

void CameraController::PlaceAtFocus() { FocusOn(true); }

namespace {
bool Below(const Object* o, const Object* root) {
    for (; o; o = o->Parent())
        if (o == root) return true;
    return false;
}
}  // namespace

void CameraController::FocusOn(bool atOnce) {
    Object* p = player.Get();
    Object* target = focusTarget.Get();
    if (!p || !target) return;
    Vector3 bearPos = p->GetTransform().Position();
    Vector3 toTarget = target->GetTransform().Position() - bearPos;
    toTarget.y = 0;
    // Close to the target the direction to it swings round with every step
    // the bear takes, and the stick's meaning with it: the camera holds the
    // facing it had until the bear is clear of the target again.
    if (toTarget.SqrMagnitude() >= kFocusHoldRadius * kFocusHoldRadius || _focusFacing.SqrMagnitude() < 1e-6f)
        _focusFacing = toTarget;
    Quaternion facing = Quaternion::LookRotation(_focusFacing);
    // A wall close behind the bear (a fight begun at the arena's rim) pulls
    // the place into the bear's body: there, as in the orbit, the camera
    // rises over the bear (and still looks at the target, past the bear).
    Vector3 allowed = RiseOverTheBear(WallCheck(bearPos + facing * focusOffset, atOnce), bearPos, kClearView);
    engine::Transform& t = GetTransform();
    // The subject stays in sight: where a wall stands between it and the
    // camera's place (the bear at an arena's rim), the camera comes in front
    // of the wall, at once when it is already hidden.
    const Vector3 subject = target->GetTransform().Position() + Vector3(0, 1, 0);
    auto blocked = [&](const Vector3& from, engine::RaycastHit& hit) {
        Vector3 way = from - subject;
        float length = way.Magnitude();
        return length > 0.3f && engine::Physics::Raycast(subject, way / length, hit, length,
                                                         static_cast<uint32_t>(wallCheckLayers),
                                                         engine::QueryTriggers::Ignore) &&
               !Below(hit.object, target);
    };
    engine::RaycastHit hit;
    if (blocked(allowed, hit)) {
        allowed = subject + (allowed - subject).Normalized() * std::max(hit.distance - 0.3f, 0.3f);
        engine::RaycastHit now;
        if (blocked(t.Position(), now)) atOnce = true;
    }
    // Turned for the next frame: the turn is eased in with the place.
    const Vector3 targetAt = target->GetTransform().Position();
    const bool still = Vector3::Distance(targetAt, _focusTargetWas) < 1e-3f;
    _focusTargetWas = targetAt;
    if (still && !atOnce) TurnPastTheTarget(*target, bearPos, allowed);
    else _turnSign = 0;
    if (atOnce) {
        velocity = Vector3();
        t.SetPosition(allowed);
    } else {
        t.SetPosition(RiseOverTheBear(
            Vector3::SmoothDamp(t.Position(), allowed, velocity, 1.0f / smoothSpeed, engine::Time::DeltaTime()), bearPos,
            kClearView));
    }
    SmoothLookAt(target->GetTransform().Position());
}

// Held close to the target, the facing can leave the target itself between
// the camera and the bear: a stunned turtle lying a step from a bear it has
// just hit, its shell drawn far wider and higher than the solid box the wall
// probe passes over, filled the picture for the whole stun, the bear hidden
// behind it or beside it off the screen. While the target lies still and
// the bear would not be seen from the camera's place, the facing turns round
// the bear, at a walking pace and always the same way, until it would. A
// target sliding through the view moves on by itself: the camera does not
// chase it.
void CameraController::TurnPastTheTarget(const Object& target, const Vector3& bearPos, const Vector3& place) {
    const BossCamera* bulk = target.GetComponent<BossCamera>();
    if (!bulk || Sees(*bulk, place, bearPos + Vector3(0, kBodyMiddle, 0))) {
        _turnSign = 0;
        return;
    }
    const float step = kTurnPastRate * engine::Time::DeltaTime();
    auto turned = [&](float sign) { return Quaternion::AngleAxis(sign * step, Vector3::Up()) * _focusFacing; };
    // The way round that leaves the target behind sooner, kept until the
    // bear is seen: turning back and forth would show the shell for longer.
    if (_turnSign == 0) {
        auto flat = [](Vector3 v) { return Vector3(v.x, 0, v.z); };
        const Vector3 at = flat(target.GetTransform().Position());
        auto placed = [&](float sign) { return flat(bearPos + Quaternion::LookRotation(turned(sign)) * focusOffset); };
        _turnSign = Vector3::Distance(placed(1), at) >= Vector3::Distance(placed(-1), at) ? 1.0f : -1.0f;
    }
    _focusFacing = turned(_turnSign);
}

// Whether the bear's middle would be seen from `place` looking at the
// target: well inside the picture (the shake and the ease have room), and
// not behind the target's drawn body.
bool CameraController::Sees(const BossCamera& bulk, const Vector3& place, const Vector3& bearMiddle) const {
    if (bulk.Hides(place, bearMiddle, 0.2f)) return false;
    const Vector3 look = bulk.GetTransform().Position() - place;
    if (look.SqrMagnitude() < 1e-6f) return false;
    const Vector3 local = Quaternion::Inverse(Quaternion::LookRotation(look)) * (bearMiddle - place);
    if (local.z <= 0) return false;
    const engine::Camera* cam = GetObject()->GetComponent<engine::Camera>();
    const float w = static_cast<float>(std::max(engine::Platform::ScreenWidth(), 1));
    const float h = static_cast<float>(std::max(engine::Platform::ScreenHeight(), 1));
    const float fov = cam ? cam->FieldOfViewFor(w / h) : 60.0f;
    const float up = std::tan(fov * 0.5f * math::Deg2Rad) * 0.6f;
    return std::abs(local.y) <= up * local.z && std::abs(local.x) <= up * (w / h) * local.z;
}

void CameraController::HandleFixedFocus() {
    Object* p = player.Get();
    if (!firstPerson && p) {
        // A fight that names its boss keeps both on the screen: the camera
        // aims between them, not at the bear alone.
        Vector3 aim = p->GetTransform().Position();
        if (Object* target = focusTarget.Get()) aim = (aim + target->GetTransform().Position()) * 0.5f;
        SmoothLookAt(aim);
    }
    HandleFirstPersonToggle();
}

void CameraController::HandleTopDown() {
    Object* p = player.Get();
    if (!p) return;
    const engine::Transform& bear = p->GetTransform();
    engine::Transform& t = GetTransform();
    Vector3 goal = bear.Position() + Vector3(0, 15, 0) - bear.Forward();
    t.SetPosition(Vector3::SmoothDamp(t.Position(), goal, velocity, 1.0f / smoothSpeed, engine::Time::DeltaTime()));
    Vector3 look = bear.Position() - t.Position();
    if (look.SqrMagnitude() < 1e-12f) return;
    // The picture always turns the same way: the yaw is fixed.
    Vector3 e = Quaternion::LookRotation(look).EulerAngles();
    Quaternion wanted = Quaternion::Euler(e.x, 180.0f, e.z);
    t.SetRotation(Quaternion::Slerp(t.Rotation(), wanted, rotationSmoothSpeed * engine::Time::DeltaTime()));
}

void CameraController::HandleFirstPersonToggle() {
    Object* p = player.Get();
    Object* self = GetObject();
    GameManager* gm = GameManager::instance.Get();
    Object* dragArea = gm ? gm->fpsCameraDrag.Get() : nullptr;
    if (firstPerson) {
        if (TouchButton::_camera || PlayerController::isMoving) {
            firstPerson = false;
            self->SetParent(nullptr, true);
            GetTransform().SetPosition(lastCameraPos);
            if (Object* head = playerHead.Get()) head->SetActive(true);
            if (dragArea) dragArea->SetActive(false);
            return;
        }
    } else if (TouchButton::_camera && !PlayerController::isMoving && p) {
        firstPerson = true;
        lastCameraPos = GetTransform().Position();
        const engine::Transform& bear = p->GetTransform();
        lookRotation = engine::Vector2(bear.EulerAngles().y, 0);
        GetTransform().SetPosition(bear.Position() + bear.Rotation() * Vector3(0, 0.68f, 0.35f));
        self->SetParent(p, true);
        if (Object* head = playerHead.Get()) head->SetActive(false);
        if (dragArea) dragArea->SetActive(true);
    }
    if (firstPerson && p) {
        lookRotation.x -= TouchButton::fpsCameraDrag.x;
        lookRotation.y = math::Clamp(lookRotation.y + TouchButton::fpsCameraDrag.y, -70.0f, 70.0f);
        GetTransform().SetLocalRotation(Quaternion::Euler(lookRotation.y, 0, 0));
        p->GetTransform().SetRotation(Quaternion::Euler(0, lookRotation.x, 0));
    }
}

void CameraController::ApplyShake() {
    if (shake <= 0.01f) return;
    const float dt = engine::Time::DeltaTime();
    Vector3 r;
    // A point inside the unit sphere, by rejection.
    do {
        r = Vector3(engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(-1.0f, 1.0f),
                    engine::Random::Range(-1.0f, 1.0f));
    } while (r.SqrMagnitude() > 1.0f);
    GetTransform().SetPosition(GetTransform().Position() + r * shake * dt);
    shake -= shake * math::Clamp(2.0f * dt, 0.0f, 1.0f);
}

void CameraController::SmoothLookAt(const Vector3& target) { GetTransform().LookAt(target); }

// A wall close behind the bear pulls the orbit in so far that the camera
// would look out of the bear's own body and show nothing of it: pulled that
// near, it rises over the bear, as far as the room above allows, and looks
// down on it. Only the height changes, so the stick keeps its meaning.
Vector3 CameraController::RiseOverTheBear(Vector3 allowed, const Vector3& bearPos, float clear) const {
    const Vector3 off = allowed - bearPos;
    if (off.Magnitude() >= clear) return allowed;
    // The height that puts the camera `clear` from the bear: the root of
    // rise² + 2·rise·off.y + |off|² = clear².
    float rise = -off.y + std::sqrt(std::max(off.y * off.y - off.SqrMagnitude() + clear * clear, 0.0f));
    if (rise <= 0) return allowed;
    engine::RaycastHit hit;
    if (SightBlocked(allowed, Vector3(0, 1, 0), rise, wallCheckLayers, hit))
        rise = std::max(hit.distance - 0.15f, 0.0f);
    allowed.y += rise;
    return allowed;
}

// Falling in the air (not swimming or climbing) with nothing solid below
// for more than the orbit's nearest distance: off a cliff, not down from a
// hop.
bool CameraController::Dropping(const Object& bear) const {
    const PlayerController* pc = bear.GetComponent<PlayerController>();
    if (!pc || pc->isGrounded || pc->playerState != PlayerController::PlayerState::Normal || _aimVel.y >= 0)
        return false;
    engine::RaycastHit hit;
    return !engine::Physics::Raycast(bear.GetTransform().Position(), Vector3(0, -1, 0), hit, minDistance,
                                     static_cast<uint32_t>(wallCheckLayers), engine::QueryTriggers::Ignore);
}

// Risen over the bear, the camera would look straight down on its head and
// show nothing of the way ahead: the view tilts no steeper than the orbit's
// own steepest pitch, by aiming beyond the bear along the way the camera
// already looks over the ground (its heading, and so the stick's meaning,
// stays as it was). The bear's feet, at most straight below, then lie no
// more than 90 - pitchMax (20) degrees below the picture's middle, well
// inside its half height of 30.
Vector3 CameraController::LookAhead(const Vector3& aim) const {
    const Vector3 from = GetTransform().Position();
    Vector3 d = aim - from;
    d.y = 0;
    const float near = d.Magnitude();
    const float drop = from.y - aim.y;
    // Straight over the aim there is no way ahead to keep.
    if (drop <= 0 || near < 1e-3f || std::atan2(drop, near) * math::Rad2Deg <= pitchMax) return aim;
    // Seen at pitchMax, the point lies drop / tan(pitchMax) away on the ground.
    return aim + d * ((drop / std::tan(pitchMax * math::Deg2Rad) - near) / near);
}

// The eased place may still stand behind something the bear has just passed
// (the wall probe looks along the wanted place, not the one the camera is
// easing through): a wall between the bear and that place brings the camera
// in front of it this frame, along its own line, so the direction the camera
// looks from (and the stick's meaning) only changes by the ease.
Vector3 CameraController::KeepInSight(const Vector3& place, const Vector3& bearPos) const {
    Vector3 offset = place - bearPos;
    float length = offset.Magnitude();
    engine::RaycastHit hit;
    if (length < 1e-4f || !SightBlocked(bearPos, offset / length, length, wallCheckLayers, hit))
        return place;
    return bearPos + offset / length * std::max(hit.distance - 0.15f, 0.2f);
}

Vector3 CameraController::WallCheck(const Vector3& desiredPos, bool atOnce) {
    Object* p = player.Get();
    if (!p) return desiredPos;
    const float dt = engine::Time::DeltaTime();
    Vector3 bearPos = p->GetTransform().Position();
    Vector3 offset = desiredPos - bearPos;
    float full = offset.Magnitude();
    Vector3 direction = offset.Normalized();
    float wanted;
    engine::RaycastHit hit;
    if (full > 0 && SightBlocked(bearPos, direction, full, wallCheckLayers, hit)) {
        _unoccludeTimer = 0.15f;
        wanted = std::max(hit.distance - 0.15f, 0.2f);
        _tgtDist = wanted;
    } else {
        if (_unoccludeTimer > 0) _unoccludeTimer -= dt;
        if (_unoccludeTimer <= 0) {
            wanted = full;
            _tgtDist = wanted;
        } else {
            wanted = _tgtDist;
        }
    }
    // A wall that comes between is taken at once (eased in, the camera would
    // stand behind it for a moment); the way back out is eased.
    _currDist = atOnce || wanted < _currDist ? wanted : math::MoveTowards(_currDist, wanted, 5.0f * dt);
    Vector3 allowed = bearPos + direction * _currDist;
    if (allowed.y < bearPos.y) allowed.y = bearPos.y;
    return allowed;
}

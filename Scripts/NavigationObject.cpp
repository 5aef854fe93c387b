/*
 * Guides the player to one listed item at a time. ActivateDetect asks for a rewarded ad, whose
 * reward shows this object; after that each update places the arrow over the bear, keeps or
 * replaces the target, computes a way over the navigation mesh and lets BuildLine turn it into the
 * ground line and the arrow's heading. When the bear or the items are gone, the object hides
 * itself.
 */
#include "Scripts/NavigationObject.h"

#include <algorithm>
#include <cmath>

#include "PelliorSDK/AdManager.h"
#include "PelliorSDK/NoReward.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/nav/NavSystem.h"
#include "engine/time/Time.h"

BW_REGISTER_COMPONENT(NavigationObject);

using engine::Object;
using engine::Quaternion;
using engine::Vector3;

NavigationObject::NavigationObject() {
    // Registered at construction: the object is hidden until the reward, and
    // a hidden object's components have not run their creation step.
    RegisterMessage("ActivateDetect", [this](const std::string& buttonPath) {
        Object* btn = buttonPath.empty() ? nullptr : Object::Find(buttonPath);
        // A wrong path only warns; the ad is still offered, and no button is hidden afterwards.
        if (!buttonPath.empty() && !btn) engine::Log::Warning("NavigationObject: no button at '" + buttonPath + "'");
        ActivateDetect(btn);
    });
}

void NavigationObject::Fields(engine::FieldVisitor& v) { v.Field("mode", mode); }

void NavigationObject::OnCreate() { player = Object::Find("Player"); }

void NavigationObject::OnStart() {
    path.clear();
    lineRenderer = GetObject()->GetComponentInChildren<engine::LineRenderer>(true);
    // In the other mode listItem stays as it was, so an unset one makes the first update hide the
    // object.
    if (mode == Mode::Coin) listItem = Object::Find("Coins");
    target = FirstItem();
}

Object* NavigationObject::FirstItem() const {
    Object* list = listItem.Get();
    if (!list) return nullptr;
    // A collected coin stays listed until the end of the frame it went in.
    for (Object* child : list->Children())
        if (!child->IsDestroyed()) return child;
    return nullptr;
}

void NavigationObject::ActivateDetect(Object* btn) {
    AdManager* ads = AdManager::Instance();
    if (!ads || !ads->IsAdReady(AdManager::AdType::Rewarded)) {
        NoReward::Instance()->ShowPopup();
        return;
    }
    // Handles rather than raw pointers, because the reward can arrive after either object is gone.
    engine::ObjectRef self = GetObject();
    engine::ObjectRef button = btn;
    ads->ShowReward(
        [self, button] {
            if (Object* o = self.Get()) o->SetActive(true);
            if (Object* b = button.Get()) b->SetActive(false);
        },
        "CoinDetect");
}

void NavigationObject::OnUpdate() {
    Object* bear = player.Get();
    // Done before BuildLine, which measures the heading from the arrow's position.
    if (bear) GetTransform().SetPosition(bear->GetTransform().Position() + Vector3(0, 1.5f, 0));

    if (!listItem && !warnedNoList_) {
        // Only coins have a list to guide to; with none there is nothing to show.
        engine::Log::Warning("NavigationObject: no list of items to guide to in this mode");
        warnedNoList_ = true;
    }
    if (!bear || !FirstItem()) {
        GetObject()->SetActive(false);
        return;
    }
    Object* goal = target.Get();
    // The target is kept until it is gone, so the arrow does not switch between items. FirstItem
    // gave an item just above, so goal is not null after this.
    if (!goal || goal->IsDestroyed()) {
        target = FirstItem();
        goal = target.Get();
    }

    const Vector3 from = bear->GetTransform().Position();
    path.clear();
    engine::Nav::CalculatePath(from, goal->GetTransform().Position(), path);
    BuildLine(from);
}

void NavigationObject::BuildLine(const Vector3& bear) {
    std::vector<Vector3> points;
    points.reserve(path.size());
    for (const Vector3& corner : path) {
        vector2 = Vector3(corner.x, kLineHeight, corner.z);
        // Corners that differ only in height fall together once flattened, and points closer than
        // 0.00001 units are merged.
        if (!points.empty() && (points.back() - vector2).SqrMagnitude() < 1e-10f) continue;
        points.push_back(vector2);
    }
    num = static_cast<int32_t>(points.size());

    if (path.size() > 1 && points.size() > 1) {
        points.front() = Vector3(bear.x, kLineHeight, bear.z);
        // Aims past the next corner when there is one, so the arrow already points into the coming
        // turn.
        const Vector3 aim = points.size() >= 3 ? points[2] : points[1];
        const Vector3 d = aim - GetTransform().Position();
        // Heading only, in -180..180.
        const float yaw = std::atan2(d.x, d.z) * 57.29577951f;
        const Quaternion heading = Quaternion::Euler(0, yaw, 0);
        // The arrow swings from yaw 0 to the heading during the first second of guiding: at a
        // timeCount of 0.25 it has made a quarter of the turn, and from 1 on it follows the
        // heading directly.
        GetTransform().SetRotation(Quaternion::Slerp(Quaternion::Identity(), heading, std::min(timeCount, 1.0f)));
        timeCount += engine::Time::DeltaTime();
    }
    // Merging may have dropped the last corner in favour of the one before it, so the line's end
    // is set to the true end of the way.
    if (!path.empty() && !points.empty()) points.back() = Vector3(path.back().x, kLineHeight, path.back().z);

    if (auto* line = lineRenderer.Get()) line->SetPositions(std::move(points));
}

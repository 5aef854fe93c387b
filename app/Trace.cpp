/*
 * Looks up the watched objects by name and turns their poses into JSON. WatchedPoses builds the
 * part common to its callers and lets a callback add more; Trace::Frame uses it to write one line
 * for a frame, between Open and Close.
 */
#include "Trace.h"

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"
#include "engine/physics/Body.h"
#include "engine/scene/SceneManager.h"

namespace bearworld {

using nlohmann::json;

namespace {
json Vec(const engine::Vector3& v) { return json::array({v.x, v.y, v.z}); }
}  // namespace

engine::Object* FindWatched(const std::string& name) {
    if (engine::Object* o = engine::Object::Find(name)) return o;
    return engine::detail::FirstObject(
        [&](engine::Object* x) { return !x->IsDestroyed() && (x->Name() == name || x->Path() == name); });
}

// `more` runs only for objects that were found. A name listed twice gives one entry.
json WatchedPoses(const std::vector<std::string>& watch, const std::function<void(const engine::Object&, json&)>& more) {
    // An explicit object, so that an empty watch list gives {} and not null.
    json out = json::object();
    for (const std::string& name : watch) {
        engine::Object* o = FindWatched(name);
        if (!o) {
            out[name] = nullptr;
            continue;
        }
        const engine::Transform& t = o->GetTransform();
        json pose = {{"position", Vec(t.Position())}, {"rotation", Vec(t.EulerAngles())}, {"active", o->ActiveInHierarchy()}};
        more(*o, pose);
        out[name] = std::move(pose);
    }
    return out;
}

bool Trace::Open(const std::string& file) {
    out_ = std::make_unique<std::ofstream>(file, std::ios::trunc);
    if (*out_) return true;
    // Dropping the failed stream keeps IsOpen false and makes Frame do nothing.
    out_.reset();
    return false;
}

void Trace::Frame(long frame, double time, long every, const std::vector<std::string>& watch) {
    // `every` is tested before it divides. With 3, frames 0, 3 and 6 are written.
    if (!out_ || every <= 0 || frame % every != 0) return;
    json line = {{"frame", frame}, {"time", time}, {"scene", engine::SceneManager::ActiveScene().name}};
    json objects = WatchedPoses(watch, [](const engine::Object& o, json& pose) {
        pose["parent"] = o.Parent() ? json(o.Parent()->Path()) : json(nullptr);
        // Without a body the velocity key is left out, whereas a missing parent is written as
        // null.
        if (auto* body = o.GetComponent<engine::Body>()) pose["velocity"] = Vec(body->Velocity());
    });
    line["objects"] = std::move(objects);
    // Line by line, so that a live run (a window's) can be followed as it plays.
    *out_ << line.dump(-1, ' ', false, json::error_handler_t::replace) << '\n' << std::flush;
}

// Without an open file this does nothing, so a second call is harmless.
void Trace::Close() {
    if (out_) out_->flush();
    out_.reset();
}

}  // namespace bearworld

/*
 * Plays keyed clips on an object and the objects below it by turning elapsed time into a fraction
 * of the clip's length. Play chooses a clip and resets the clock. OnUpdate then moves the clock by
 * speed, has the tracks sampled at the new fraction and written to local transforms, and calls the
 * components' methods named by the events just passed. Those methods may themselves start or stop
 * a clip, so a counter raised by Play and Stop tells the running update to leave the new state
 * alone.
 */
#include "engine/anim/LegacyAnimation.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/math/MathUtil.h"
#include "engine/math/TextUtil.h"
#include "engine/resource/Resources.h"
#include "engine/time/Time.h"
#include "scene/SceneLoading.h"

namespace engine {

BW_REGISTER_COMPONENT(LegacyAnimation);

// An event's time is a fraction of the clip's length, not seconds: in a clip of length 4, time
// 0.25 comes due one second in at speed 1.
void AnimationEventData::Fields(FieldVisitor& v) {
    v.Field("time", time, {0, 1});
    v.Field("function", function);
}

void AnimationClipInfo::Fields(FieldVisitor& v) {
    v.Field("name", name);
    v.Field("length", length, {0, 1e6});
    v.Field("loop", loop);
    v.Field("positions", positions);
    v.Field("rotations", rotations);
    v.Field("scales", scales);
    v.Field("events", events);
}

void LegacyAnimation::Fields(FieldVisitor& v) {
    v.Field("clips", clips);
    v.Field("speed", speed, {-100, 100});
    v.Field("defaultClip", defaultClip);
    v.Field("playOnCreate", playOnCreate);
}

// Clips are read once per content folder and kept in a static map. A missing file leaves the map
// empty and is not looked for again until the folder changes. A reload clears the map, so a
// returned pointer must not be kept.
const AnimationClipInfo* LegacyAnimation::LibraryClip(std::string_view name) {
    static std::string folder;
    static bool read = false;
    static std::map<std::string, AnimationClipInfo, std::less<>> library;
    if (!read || folder != Resources::ContentFolder()) {
        read = true;
        folder = Resources::ContentFolder();
        library.clear();
        const std::string file = folder + "/data/AnimationClips.json";
        std::error_code error;
        if (std::filesystem::is_regular_file(file, error)) {
            std::vector<AnimationClipInfo> clips;
            if (auto data = Resources::LoadJson("AnimationClips"))
                ReadFields(*data, file, [&](FieldVisitor& v) { v.Field("clips", clips); });
            for (AnimationClipInfo& c : clips) {
                // The first clip of a name wins; nameless and repeated ones are reported and
                // dropped.
                if (c.name.empty() || library.count(c.name)) {
                    Log::Error(file + ": a clip with " + (c.name.empty() ? "no name" : "the name '" + c.name + "' again") +
                               " (ignored)");
                    continue;
                }
                library.emplace(c.name, std::move(c));
            }
        }
    }
    auto it = library.find(name);
    return it == library.end() ? nullptr : &it->second;
}

void LegacyAnimation::OnEnable() {
    if (playOnCreate) Play();
}

const AnimationClipInfo* LegacyAnimation::Find(std::string_view name) const {
    for (const auto& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

// An empty name means defaultClip, and if that is empty too, the first clip in the list. On
// failure nothing is changed, so a clip already playing goes on.
bool LegacyAnimation::Play(std::string_view name) {
    std::string wanted(name.empty() ? std::string_view(defaultClip) : name);
    if (wanted.empty() && !clips.empty()) wanted = clips.front().name;
    auto clip = std::find_if(clips.begin(), clips.end(), [&](const AnimationClipInfo& c) { return c.name == wanted; });
    if (clip == clips.end()) {
        Log::Warning("LegacyAnimation on '" + GetObject()->Path() + "' has no clip '" + wanted + "'");
        return false;
    }
    // A clip without keys borrows tracks and events from the library clip of the same name. They
    // are copied into this component's own clip, whose length and loop stay as they were.
    if (clip->KeysNothing())
        if (const AnimationClipInfo* shared = LibraryClip(wanted)) {
            clip->positions = shared->positions;
            clip->rotations = shared->rotations;
            clip->scales = shared->scales;
            clip->events = shared->events;
        }
    current_ = wanted;
    time_ = 0;
    // Events fire when later than fired_, so a value below 0 lets an event at time 0 fire.
    fired_ = -1;
    playing_ = true;
    ++plays_;
    return true;
}

// The pose stays as last applied. Raising plays_ even here is what lets FireEvents see that a
// handler stopped the clip.
void LegacyAnimation::Stop() {
    ++plays_;
    playing_ = false;
    time_ = 0;
}

void LegacyAnimation::SetTime(float seconds) {
    if (!math::IsFinite(seconds)) return;
    time_ = seconds < 0 ? 0 : seconds;
    // Events before the new time are passed, not due.
    const AnimationClipInfo* clip = playing_ ? Find(current_) : nullptr;
    // With length 2, a jump to 0.5 seconds sets fired_ to 0.25, so an event at exactly 0.25 does
    // not fire any more.
    if (clip && clip->length > 0) fired_ = std::fmod(time_, clip->length) / clip->length;
}

void LegacyAnimation::OnUpdate() {
    if (!playing_) return;
    // Looked up by name on each update, so a clip that has left the list ends playback.
    const AnimationClipInfo* found = Find(current_);
    if (!found) {
        Stop();
        return;
    }
    const AnimationClipInfo& clip = *found;
    // Events fire only while time runs forwards; at zero or negative speed just the pose is
    // applied.
    const bool forwards = speed > 0;
    time_ += Time::DeltaTime() * speed;
    if (time_ < clip.length && time_ >= 0) {
        const float at = clip.length > 0 ? time_ / clip.length : 1.0f;
        Apply(clip, at);
        // fired_ moves on only if no handler changed playback. Otherwise the -1 set by a handler's
        // Play would be overwritten and the new clip would lose its first events.
        if (forwards && FireEvents(clip, fired_, at)) fired_ = at;
        return;
    }
    if (clip.loop && clip.length > 0) {
        // The end of the lap is settled before the wrap. With length 2 and time going from 1.9 to
        // 2.2, events in (0.95, 1] fire first, then time wraps to 0.2 and those up to 0.1 fire,
        // time 0 included.
        if (forwards && !FireEvents(clip, fired_, 1)) return;
        time_ = std::fmod(time_, clip.length);
        // fmod keeps the sign, so playing backwards past the start needs a lap added: -0.3 in a
        // clip of length 2 becomes 1.7.
        if (time_ < 0) time_ += clip.length;
        const float at = time_ / clip.length;
        Apply(clip, at);
        if (forwards && FireEvents(clip, -1, at)) fired_ = at;
    } else {
        // A finished clip rests on its last pose, or on its first when played backwards. The pose
        // is set before the last events, and Stop is skipped if one of their handlers took over,
        // since it would end the new clip.
        Apply(clip, forwards || speed == 0 ? 1.0f : 0.0f);
        if (forwards && !FireEvents(clip, fired_, 1)) return;
        Stop();
    }
}

// Fires the events in (from, to], in list order, so neighbouring ranges never fire one twice.
// Returns false as soon as a handler has called Play or Stop; the caller must then leave time_ and
// fired_ alone.
bool LegacyAnimation::FireEvents(const AnimationClipInfo& clip, float from, float to) {
    const unsigned plays = plays_;
    for (const AnimationEventData& e : clip.events) {
        if (!(e.time > from && e.time <= to)) continue;
        bool handled = false;
        const auto& components = GetObject()->Components();
        // The call stands left of the || so that components after the first one to handle the
        // event are called as well.
        for (size_t i = 0; i < components.size(); ++i) handled = components[i]->CallMethod(e.function) || handled;
        if (!handled && warned_.insert(clip.name + "#" + e.function).second)
            Log::Warning("LegacyAnimation on '" + GetObject()->Path() + "', clip '" + clip.name + "': no component has a method '" +
                         e.function + "' for its event at " + TextUtil::FormatNumber(e.time));
        // A handler may have played another clip or stopped this one.
        if (plays_ != plays) return false;
    }
    return true;
}

void LegacyAnimation::Apply(const AnimationClipInfo& clip, float fraction) {
    ApplyTracks(clip, clip.positions, Channel::Position, fraction);
    ApplyTracks(clip, clip.rotations, Channel::Rotation, fraction);
    ApplyTracks(clip, clip.scales, Channel::Scale, fraction);
}

// A track that cannot be used is skipped without stopping the others, and is warned about once per
// clip, channel and index, not on every update.
void LegacyAnimation::ApplyTracks(const AnimationClipInfo& clip, const std::vector<AnimatorMoveData>& tracks,
                                  Channel channel, float fraction) {
    // Indexed by Channel, so the order must match the enum's values.
    static const char* const kNames[] = {"position", "rotation", "scale"};
    const char* what = kNames[static_cast<int>(channel)];
    for (size_t i = 0; i < tracks.size(); ++i) {
        const AnimatorMoveData& track = tracks[i];
        Object* target = track.path.empty() ? GetObject() : GetObject()->FindChild(track.path);
        const std::string problem = target ? KeysProblem(track.keys) : "names no object below the animation's";
        if (!problem.empty()) {
            if (warned_.insert(clip.name + "/" + what + "/" + std::to_string(i)).second)
                Log::Warning("LegacyAnimation on '" + GetObject()->Path() + "', clip '" + clip.name + "': the " + what +
                             " track of '" + track.path + "' " + problem + " (ignored)");
            continue;
        }
        const Vector3 value = SampleKeys(track.keys, fraction);
        Transform& t = target->GetTransform();
        // An unchanged pose is not written again, so nothing below it is
        // touched for nothing.
        switch (channel) {
            case Channel::Position:
                if (t.LocalPosition() != value) t.SetLocalPosition(value);
                break;
            case Channel::Rotation: {
                // Keys are interpolated as Euler angles; only the sampled result becomes a
                // quaternion.
                const Quaternion q = Quaternion::Euler(value).Normalized();
                if (t.LocalRotation() != q) t.SetLocalRotation(q);
                break;
            }
            case Channel::Scale:
                if (t.LocalScale() != value) t.SetLocalScale(value);
                break;
        }
    }
}

}  // namespace engine

/*
 * Keeps a table of named audio clips and tracks the playback of each source as a time and two
 * flags. A source holds a clip name and looks the clip up on first use, then its update moves the
 * time by the pitch until the clip's length is reached. Clips, mixer snapshot and listener
 * settings are shared by all sources through one engine module, while one-shots and playback state
 * belong to the source.
 */
#include "engine/audio/Audio.h"

#include <set>

#include <cmath>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/math/TextUtil.h"
#include "engine/math/MathUtil.h"
#include "engine/time/Time.h"

namespace engine {

BW_REGISTER_COMPONENT(AudioSource);
BW_REGISTER_COMPONENT(AudioListener);

namespace {

class AudioState : public EngineModule {
public:
    std::unordered_map<std::string, std::shared_ptr<const AudioClip>> clips;
    std::string snapshot;
    std::vector<SnapshotTransition> transitions;
    float listenerVolume = 1;
    bool listenerPaused = false;
};

AudioState& State() { return Engine::Get().Module<AudioState>(); }

}  // namespace

// Registering a name again replaces the table entry only. A source that already holds the old clip
// keeps it until its cached pointer is reset.
std::shared_ptr<const AudioClip> AudioClip::Register(std::string name, float length) {
    if (!math::IsFinite(length) || length < 0) {
        Log::Warning("Audio clip '" + name + "' has a bad length; taken as 0");
        length = 0;
    }
    auto clip = std::make_shared<AudioClip>(AudioClip{name, length});
    State().clips[std::move(name)] = clip;
    return clip;
}

std::shared_ptr<const AudioClip> AudioClip::Find(const std::string& name) {
    auto& clips = State().clips;
    auto it = clips.find(name);
    if (it != clips.end()) return it->second;
    Log::Warning("Unknown audio clip '" + name + "'");
    return nullptr;
}

// Returns the number of entries registered, not of distinct names: a list with 'a', 'a' and a
// malformed entry gives 2. A missing length counts as 0.
int AudioClip::RegisterList(const nlohmann::json& list, const std::string& source) {
    if (!list.is_array()) {
        Log::Error("Audio clip list in " + source + " is not a list");
        return 0;
    }
    int n = 0;
    std::set<std::string, std::less<>> listed;
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& e = list[i];
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string() ||
            (e.contains("length") && !e["length"].is_number())) {
            Log::Error("Audio clip " + std::to_string(i) + " in " + source + " is malformed; skipped");
            continue;
        }
        const std::string& name = e["name"].get_ref<const std::string&>();
        // Only repeats within this list are warned about; replacing a clip registered earlier is
        // silent.
        if (!listed.insert(name).second)
            Log::Warning("Audio clip " + std::to_string(i) + " in " + source + " lists '" + TextUtil::Escaped(name) +
                         "' again; this later one is the one played");
        Register(name, e.value("length", 0.0f));
        ++n;
    }
    return n;
}

void AudioSource::Fields(FieldVisitor& v) {
    v.Field("clip", clipName_);
    v.Field("volume", volume, {0, 1});
    v.Field("pitch", pitch, {-3, 3});
    v.Field("loop", loop);
    v.Field("playOnCreate", playOnCreate);
    // The visitor may have changed the name, so the cached clip is dropped and looked up again on
    // next use.
    clip_.reset();
}

// A failed lookup is not remembered, so a clip registered later is still found by the next call.
std::shared_ptr<const AudioClip> AudioSource::Clip() const {
    if (!clip_ && !clipName_.empty()) clip_ = AudioClip::Find(clipName_);
    return clip_;
}

void AudioSource::SetClip(const std::string& name) {
    clipName_ = name;
    clip_.reset();
}

// The clip is used as given and need not be in the table. Its name must be read before the pointer
// is moved away.
void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    clipName_ = clip ? clip->name : std::string();
    clip_ = std::move(clip);
}

void AudioSource::OnEnable() {
    if (playOnCreate) Play();
}

// Clearing paused_ too means Resume does nothing after a disable; it takes Play, which starts from
// 0.
void AudioSource::OnDisable() {
    playing_ = false;
    paused_ = false;
}

// State is reset before the clip is checked, so a failed Play also ends whatever was playing.
void AudioSource::Play() {
    time_ = 0;
    paused_ = false;
    playing_ = false;
    if (!Clip()) {
        Log::Warning("AudioSource on '" + GetObject()->Path() + "' has no clip to play");
        return;
    }
    playing_ = true;
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0;
}

// Works only on a playing source; otherwise Resume could start one that was never played.
void AudioSource::Pause() {
    if (!playing_) return;
    playing_ = false;
    paused_ = true;
}

void AudioSource::Resume() {
    if (!paused_) return;
    paused_ = false;
    playing_ = true;
}

// Kept within the clip: for length 3, 5 becomes 3 and -1 becomes 0. Without a clip the time is 0.
void AudioSource::SetTime(float seconds) {
    auto clip = Clip();
    float length = clip ? clip->length : 0;
    time_ = math::IsFinite(seconds) ? math::Clamp(seconds, 0.0f, length) : 0.0f;
}

void AudioSource::OnUpdate() {
    if (!playing_) return;
    auto clip = Clip();
    if (!clip) {
        Stop();
        return;
    }
    // A negative pitch moves time forwards as well. With length 2, time 1.9, pitch -2 and a step
    // of 0.1, time reaches 2.1, which wraps to 0.1 when looping and stops otherwise.
    time_ += Time::DeltaTime() * std::fabs(pitch);
    if (time_ < clip->length) return;
    // A clip of length 0 stops even when looping, since fmod by 0 gives no number.
    if (loop && clip->length > 0)
        time_ = std::fmod(time_, clip->length);
    else
        Stop();
}

// Does not touch the source's own clip, time or flags. The pitch is stored as it is now, so later
// changes do not alter the entry.
void AudioSource::PlayOneShot(const std::string& clip, float volumeScale) {
    if (!AudioClip::Find(clip)) return;
    oneShots_.push_back({clip, volumeScale, pitch});
}

// The snapshot becomes current at once; the duration is only recorded, with negative or non-finite
// values taken as 0.
void AudioMixer::TransitionTo(const std::string& snapshot, float seconds) {
    AudioState& s = State();
    s.snapshot = snapshot;
    s.transitions.push_back({snapshot, math::IsFinite(seconds) && seconds > 0 ? seconds : 0});
}

const std::string& AudioMixer::CurrentSnapshot() { return State().snapshot; }
const std::vector<SnapshotTransition>& AudioMixer::Transitions() { return State().transitions; }

float AudioListener::Volume() { return State().listenerVolume; }
void AudioListener::SetVolume(float volume) {
    State().listenerVolume = math::IsFinite(volume) ? math::Clamp01(volume) : 1.0f;
}
bool AudioListener::Paused() { return State().listenerPaused; }
void AudioListener::SetPaused(bool paused) { State().listenerPaused = paused; }

}  // namespace engine

#pragma once
// Sound state. Nothing is heard; playback positions advance with scaled time
// so that the game's music fades and one-shot sounds can be checked.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Component.h"

namespace engine {

// Clips are known by name, with their length in seconds. The catalogue is per
// engine; scene data and data assets name clips and the names are looked up
// when a source plays.
struct AudioClip {
    std::string name;
    float length = 0;

    static std::shared_ptr<const AudioClip> Register(std::string name, float length);
    // Null with a log line when no clip of that name is known.
    static std::shared_ptr<const AudioClip> Find(const std::string& name);
    // [{"name": "jump", "length": 0.4}, ...]; bad entries are logged and
    // skipped.
    static int RegisterList(const nlohmann::json& list, const std::string& source);
};

struct OneShot {
    std::string clip;
    float volume = 1;
    float pitch = 1;
};

class AudioSource : public Component {
public:
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnCreate = false;

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

    const std::string& ClipName() const { return clipName_; }
    std::shared_ptr<const AudioClip> Clip() const;
    void SetClip(const std::string& name);
    void SetClip(std::shared_ptr<const AudioClip> clip);

    // From the start. Without a known clip nothing plays (logged).
    void Play();
    void Stop();
    void Pause();
    void Resume();
    bool IsPlaying() const { return playing_; }
    // Seconds into the clip; advances by scaled time times the pitch.
    float Time() const { return time_; }
    void SetTime(float seconds);

    // Recorded, oldest first.
    void PlayOneShot(const std::string& clip, float volumeScale = 1);
    const std::vector<OneShot>& OneShots() const { return oneShots_; }

private:
    std::string clipName_;
    mutable std::shared_ptr<const AudioClip> clip_;
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0;
    std::vector<OneShot> oneShots_;
};

struct SnapshotTransition {
    std::string snapshot;
    float seconds = 0;
};

// Mixer snapshots by name: moving to one is recorded with its time.
class AudioMixer {
public:
    static void TransitionTo(const std::string& snapshot, float seconds);
    static const std::string& CurrentSnapshot();
    static const std::vector<SnapshotTransition>& Transitions();
};

class AudioListener : public Component {
public:
    // The master volume, 0..1.
    static float Volume();
    static void SetVolume(float volume);
    static bool Paused();
    static void SetPaused(bool paused);
};

}  // namespace engine

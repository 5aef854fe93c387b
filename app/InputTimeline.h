#pragma once
// The runner's input timeline: one input a line, at a time in real seconds
// from the start of the run.
//
//   # comment
//   0.5  key down Space          key down|up <KeyName>
//   1.0  joystick 0 1 for 2      the on-screen joystick pushed to (x, y) for s seconds
//   1.5  button press Jump       button press|release <object name or path>: a finger put
//                                down on the element's drawn centre and lifted (an error,
//                                as for a tap, when that point does not reach it)
//   2.0  tap 960 540             a touch at a screen point, lifted a frame later
//   2.2  tap Canvas/Menu/Play    the same at the centre of the element's screen rectangle,
//                                as a finger would; an error naming the element and why
//                                (inactive, zero size, off the screen, covered by another
//                                element, nothing there takes a touch) presses nothing
//   2.5  click GameManager/Canvas/Pause Button
//   2.7  choose 4 Options/DropBox     a dropdown's option (or a slider's value) picked
//   3.0  touch down 3 100 200    touch down|move <id> <x> <y>, touch up <id>
//                                (screen points, here and for `tap X Y`, are given on a
//                                1920x1080 screen and land where the scaled canvases put
//                                that point on the run's screen, moved with a control
//                                that keeps to a corner of a wide or tall screen, so a
//                                timeline plays the same at any --size)
//   4.0  network offline         network online|offline
//   4.5  focus off               focus on|off
//   5.0  background              background | foreground: the app leaves the screen as on a
//                                phone (focus lost, no frames, real time goes on) and returns
//   6.0  ad close                ad close|reward|fail: the ad on screen (a native
//                                full-screen ad: close and reward close it)
//   7.0  screenshot hub.png      draw this frame and write it as a PNG
//   scene level_1                from here on, times count from the moment that scene
//                                next becomes the active one (after the scene the
//                                previous such line waited for)
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math/Vector2.h"

namespace bearworld {

struct InputEvent {
    enum class Kind { KeyDown, KeyUp, Joystick, ButtonPress, ButtonRelease, Tap, TapElement, Click, TouchDown, TouchMove, TouchUp,
                      Network, Focus, Background, Foreground, AdClose, AdReward, AdFail, Choose, Screenshot };
    double time = 0;
    Kind kind = Kind::KeyDown;
    std::string target;  // key name, object path
    engine::Vector2 vector;
    float duration = 0;
    int id = 0;
    bool flag = false;
    int line = 0;
    // Index into the timeline's segments; 0 counts from the start of the run.
    size_t segment = 0;
};

// Where a tap on the element at `path` lands: empty with `at` its screen
// rectangle's centre when that point reaches it (the UI's hit test answers
// it or an object below it), else why it does not.
std::string TapPoint(const std::string& path, engine::Vector2& at);

class InputTimeline {
public:
    // False with `error` naming the line and what was wrong.
    bool Parse(const std::string& text, std::string& error);
    bool Load(const std::string& path, std::string& error);
    const std::vector<InputEvent>& Events() const { return events_; }
    // The text last parsed.
    const std::string& Text() const { return text_; }

    // Applies every event due by `now` (real seconds), before the frame runs.
    void Apply(double now);
    bool Finished() const { return next_ >= events_.size() && pendingEnds_.empty(); }
    // When the next input is due (an event or the end of a hold); infinity
    // when nothing is left or the next input waits for a scene.
    double NextTime() const;
    // Pictures asked for by the inputs applied so far, in order; the runner
    // draws the frame that follows and writes them, then clears the list.
    std::vector<std::string>& Screenshots() { return screenshots_; }
    // The runner tells which scene became the active one, and when.
    void SceneActivated(const std::string& name, double now);
    // When the last input is due; infinity while it waits for a scene.
    double LastTime() const;
    // The scene the next input waits for (and the line that asked for it);
    // null when nothing waits.
    const std::string* WaitingFor(int& line) const;

    // Inputs are at most a day into the run; files at most this large.
    static constexpr double kMaxTime = 86400;
    static constexpr size_t kMaxFileBytes = 16u << 20;

private:
    struct PendingEnd {
        double time;
        int touchId;
    };
    struct Segment {
        std::string scene;  // empty: the start of the run
        int line = 0;
        bool anchored = false;
        double anchor = 0;
    };
    struct Activation {
        std::string scene;
        double time;
    };
    void Run(const InputEvent& e, double now);
    // Where a finger's move to this reference point lands on this screen.
    engine::Vector2 TouchMovedTo(int id, engine::Vector2 reference) const;
    // Anchors the next input's segment on the first activation of its scene
    // after the one the segment before it took; false while none has come.
    bool Anchor();
    double Due(const InputEvent& e) const { return segments_[e.segment].anchor + e.time; }

    std::string text_;
    std::vector<InputEvent> events_;
    // Per finger down: where it went down (on the reference screen and on
    // this one), how far the layout moved the control there, and the scale
    // of that control's canvas, which its moves keep to.
    struct TouchOrigin {
        engine::Vector2 reference, at, shift;
        float scale;
        // A finger down on the on-screen stick: the stick's reach in pixels
        // here and on the reference screen (0 when not on the stick).
        float stickHere = 0, stickReference = 0;
    };
    std::unordered_map<int, TouchOrigin> touchOrigins_;
    std::vector<Segment> segments_{Segment{{}, 0, true, 0}};
    std::vector<Activation> activations_;
    size_t usedActivations_ = 0;
    size_t next_ = 0;
    std::vector<PendingEnd> pendingEnds_;
    std::vector<std::string> screenshots_;
    // Elements a `button press` holds, with the finger on each.
    std::map<std::string, int> held_;
};

}  // namespace bearworld

#include "InputTimeline.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <fstream>
#include <sstream>

#include "Scripts/Joystick.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Controls.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UI.h"
#include "engine/math/TextUtil.h"

namespace bearworld {

using engine::Vector2;

namespace {
constexpr int kTapTouchId = 9;
constexpr int kJoystickTouchId = 8;
// Fingers held on buttons: clear of the ids timelines and tools give their own.
constexpr int kHeldTouchBase = 100;
// How near the stick's centre a written touch lands when it was written on it.
constexpr float kOnTheCentre = 0.01f;
// The height of the screen timelines are written for.
constexpr float kReferenceHeight = 1080;

bool ReadFloat(std::istringstream& in, double& out) {
    std::string word;
    if (!(in >> word)) return false;
    char* end = nullptr;
    out = std::strtod(word.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

// A screen point: within a million pixels either way, so that every later
// sum stays finite.
bool ReadPoint(std::istringstream& in, double& x, double& y) {
    constexpr double kMaxCoordinate = 1e6;
    return ReadFloat(in, x) && ReadFloat(in, y) && std::abs(x) <= kMaxCoordinate && std::abs(y) <= kMaxCoordinate;
}

std::string Describe(Vector2 p) {
    return "(" + engine::TextUtil::FormatNumber(p.x) + ", " + engine::TextUtil::FormatNumber(p.y) + ")";
}

bool IsOrIsBelow(const engine::Object* o, const engine::Object* element) {
    for (; o; o = o->Parent())
        if (o == element) return true;
    return false;
}
}  // namespace

std::string TapPoint(const std::string& path, Vector2& at) {
    engine::Object* element = engine::Object::Find(path);
    if (!element) {
        const bool inactive = engine::detail::FirstObject(
            [&](engine::Object* x) { return !x->IsDestroyed() && x->Path() == path; });
        return inactive ? "it is inactive" : "there is no such object";
    }
    auto* rect = element->GetComponent<engine::RectTransform>();
    if (!rect) return "it has no screen rectangle";
    engine::Rect r = rect->ScreenRect();
    if (!(r.width > 0) || !(r.height > 0)) return "it has zero size";
    at = r.Center();
    const float w = static_cast<float>(engine::Platform::ScreenWidth());
    const float h = static_cast<float>(engine::Platform::ScreenHeight());
    if (!(at.x >= 0 && at.x < w && at.y >= 0 && at.y < h)) return "its centre " + Describe(at) + " is off the screen";
    engine::Object* hit = engine::UI::Raycast(at);
    if (!hit) return "nothing at its centre " + Describe(at) + " takes a touch";
    if (!IsOrIsBelow(hit, element)) return "its centre " + Describe(at) + " is covered by '" + hit->Path() + "'";
    return {};
}

namespace {
std::string Rest(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest);
    size_t a = rest.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    size_t b = rest.find_last_not_of(" \t\r");
    return rest.substr(a, b - a + 1);
}
}  // namespace

bool InputTimeline::Parse(const std::string& text, std::string& error) {
    text_ = text;
    events_.clear();
    next_ = 0;
    segments_.assign(1, Segment{{}, 0, true, 0});
    held_.clear();
    activations_.clear();
    usedActivations_ = 0;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(number) + ": " + what;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream in(line);
        double t;
        std::string first;
        {
            std::istringstream probe(line);
            if (!(probe >> first)) continue;  // blank
            if (first == "scene") {
                std::string name, extra;
                if (!(probe >> name)) return fail("expected 'scene NAME'");
                if (probe >> extra) return fail("unexpected '" + extra + "'");
                segments_.push_back(Segment{name, number, false, 0});
                continue;
            }
        }
        if (!ReadFloat(in, t) || t < 0) return fail("expected a time in seconds, got '" + first + "'");
        if (t > kMaxTime) return fail("time " + first + " is past a day (86400 s)");
        InputEvent e;
        e.time = t;
        e.line = number;
        e.segment = segments_.size() - 1;
        std::string cmd;
        if (!(in >> cmd)) return fail("missing command");
        if (cmd == "key") {
            std::string dir, name;
            if (!(in >> dir >> name) || (dir != "down" && dir != "up")) return fail("expected 'key down|up NAME'");
            if (engine::KeyCodeFromName(name) == engine::KeyCode::None) return fail("unknown key '" + name + "'");
            e.kind = dir == "down" ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
            e.target = name;
        } else if (cmd == "joystick") {
            double x, y;
            if (!ReadFloat(in, x) || !ReadFloat(in, y)) return fail("expected 'joystick X Y [for S]'");
            e.kind = InputEvent::Kind::Joystick;
            e.vector = Vector2(static_cast<float>(std::clamp(x, -1.0, 1.0)), static_cast<float>(std::clamp(y, -1.0, 1.0)));
            std::string word;
            if (in >> word) {
                double d;
                if (word != "for" || !ReadFloat(in, d) || d < 0 || d > kMaxTime)
                    return fail("expected 'for SECONDS' (0 to 86400)");
                e.duration = static_cast<float>(d);
            }
        } else if (cmd == "button") {
            std::string dir;
            if (!(in >> dir) || (dir != "press" && dir != "release")) return fail("expected 'button press|release NAME'");
            e.kind = dir == "press" ? InputEvent::Kind::ButtonPress : InputEvent::Kind::ButtonRelease;
            e.target = Rest(in);
            if (e.target.empty()) return fail("missing button name");
        } else if (cmd == "tap") {
            // A number first is a screen point; anything else names an element.
            std::streampos at = in.tellg();
            double x, y;
            if (ReadFloat(in, x)) {
                in.clear();
                in.seekg(at);
                if (!ReadPoint(in, x, y)) return fail("expected 'tap X Y' (within 1000000 pixels)");
                e.kind = InputEvent::Kind::Tap;
                e.vector = Vector2(static_cast<float>(x), static_cast<float>(y));
            } else {
                in.clear();
                in.seekg(at);
                e.kind = InputEvent::Kind::TapElement;
                e.target = Rest(in);
                if (e.target.empty()) return fail("expected 'tap X Y' or 'tap PATH'");
            }
        } else if (cmd == "click") {
            e.kind = InputEvent::Kind::Click;
            e.target = Rest(in);
            if (e.target.empty()) return fail("missing object path");
        } else if (cmd == "choose") {
            double v;
            if (!ReadFloat(in, v)) return fail("expected 'choose VALUE PATH'");
            e.kind = InputEvent::Kind::Choose;
            e.vector = Vector2(static_cast<float>(v), 0);
            e.target = Rest(in);
            if (e.target.empty()) return fail("missing object path");
        } else if (cmd == "touch") {
            std::string dir;
            double id;
            if (!(in >> dir) || !ReadFloat(in, id) || id < 0 || id > 64) return fail("expected 'touch down|move|up ID ...'");
            e.id = static_cast<int>(id);
            if (dir == "up") {
                e.kind = InputEvent::Kind::TouchUp;
            } else {
                double x, y;
                if ((dir != "down" && dir != "move") || !ReadPoint(in, x, y))
                    return fail("expected 'touch down|move ID X Y'");
                e.kind = dir == "down" ? InputEvent::Kind::TouchDown : InputEvent::Kind::TouchMove;
                e.vector = Vector2(static_cast<float>(x), static_cast<float>(y));
            }
        } else if (cmd == "network") {
            std::string v;
            if (!(in >> v) || (v != "online" && v != "offline")) return fail("expected 'network online|offline'");
            e.kind = InputEvent::Kind::Network;
            e.flag = v == "online";
        } else if (cmd == "focus") {
            std::string v;
            if (!(in >> v) || (v != "on" && v != "off")) return fail("expected 'focus on|off'");
            e.kind = InputEvent::Kind::Focus;
            e.flag = v == "on";
        } else if (cmd == "ad") {
            std::string v;
            if (!(in >> v) || (v != "close" && v != "reward" && v != "fail"))
                return fail("expected 'ad close|reward|fail'");
            e.kind = v == "close" ? InputEvent::Kind::AdClose
                     : v == "reward" ? InputEvent::Kind::AdReward
                                     : InputEvent::Kind::AdFail;
        } else if (cmd == "screenshot") {
            if (!(in >> e.target)) return fail("expected 'screenshot FILE'");
            e.kind = InputEvent::Kind::Screenshot;
        } else if (cmd == "background") {
            e.kind = InputEvent::Kind::Background;
        } else if (cmd == "foreground") {
            e.kind = InputEvent::Kind::Foreground;
        } else {
            return fail("unknown command '" + cmd + "'");
        }
        std::string extra;
        if (e.kind != InputEvent::Kind::ButtonPress && e.kind != InputEvent::Kind::ButtonRelease &&
            e.kind != InputEvent::Kind::Click && e.kind != InputEvent::Kind::Choose &&
            e.kind != InputEvent::Kind::TapElement && (in >> extra))
            return fail("unexpected '" + extra + "'");
        events_.push_back(std::move(e));
    }
    // Segments keep their file order, and same times within one too.
    std::stable_sort(events_.begin(), events_.end(), [](const InputEvent& a, const InputEvent& b) {
        return a.segment != b.segment ? a.segment < b.segment : a.time < b.time;
    });
    return true;
}

bool InputTimeline::Load(const std::string& path, std::string& error) {
    // A folder, a device or a pipe is never read: it may never end.
    std::error_code ec;
    std::filesystem::file_status st = std::filesystem::status(path, ec);
    if (!ec && std::filesystem::exists(st) && !std::filesystem::is_regular_file(st)) {
        error = "input file '" + path + "' is not a regular file";
        return false;
    }
    uintmax_t size = ec ? 0 : std::filesystem::file_size(path, ec);
    std::ifstream in(path);
    if (ec || !in) {
        error = "cannot read input file '" + path + "'";
        return false;
    }
    if (size > kMaxFileBytes) {
        error = "input file '" + path + "' is larger than 16 MB";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (!Parse(ss.str(), error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

double InputTimeline::NextTime() const {
    constexpr double kNever = std::numeric_limits<double>::infinity();
    double next = kNever;
    if (next_ < events_.size() && segments_[events_[next_].segment].anchored) next = Due(events_[next_]);
    for (const PendingEnd& p : pendingEnds_) next = std::min(next, p.time);
    return next;
}

double InputTimeline::LastTime() const {
    if (events_.empty()) return 0;
    const InputEvent& last = events_.back();
    return segments_[last.segment].anchored ? Due(last) : std::numeric_limits<double>::infinity();
}

const std::string* InputTimeline::WaitingFor(int& line) const {
    if (next_ >= events_.size()) return nullptr;
    const Segment& s = segments_[events_[next_].segment];
    if (s.anchored) return nullptr;
    line = s.line;
    return &s.scene;
}

void InputTimeline::SceneActivated(const std::string& name, double now) {
    activations_.push_back({name, now});
    if (next_ < events_.size()) Anchor();
}

bool InputTimeline::Anchor() {
    Segment& s = segments_[events_[next_].segment];
    if (s.anchored) return true;
    for (size_t i = usedActivations_; i < activations_.size(); ++i) {
        if (activations_[i].scene != s.scene) continue;
        s.anchored = true;
        s.anchor = activations_[i].time;
        usedActivations_ = i + 1;
        return true;
    }
    return false;
}

namespace {

// The on-screen stick's reach in pixels on this screen, as the stick
// measures it when a finger goes down on it.
float ReachHere(const engine::RectTransform& stick) {
    return Joystick::ReachOn(static_cast<float>(engine::Platform::ScreenHeight()), stick.ScaledSize().y * 0.5f);
}

// The stick under a screen point, if a finger put down there would press it.
engine::RectTransform* StickUnder(Vector2 at) {
    for (engine::Object* o = engine::UI::Raycast(at); o; o = o->Parent())
        if (o->GetComponent<Joystick>()) return o->GetComponent<engine::RectTransform>();
    return nullptr;
}

// A dropdown's option from a timeline's number: clamped while still a float,
// since a cast of one outside int's range is undefined.
int OptionIndex(float value) {
    if (!std::isfinite(value)) return 0;
    return static_cast<int>(std::clamp(value, -1e9f, 1e9f));
}

}  // namespace

void InputTimeline::Apply(double now) {
    // One pass, in order: a million taps due at one instant end in linear time.
    std::erase_if(pendingEnds_, [&](const PendingEnd& p) {
        if (p.time > now) return false;
        engine::Input::EndTouch(p.touchId);
        return true;
    });
    while (next_ < events_.size() && Anchor() && Due(events_[next_]) <= now + 1e-9) Run(events_[next_++], now);
}

Vector2 InputTimeline::TouchMovedTo(int id, Vector2 reference) const {
    auto it = touchOrigins_.find(id);
    if (it == touchOrigins_.end()) return engine::CanvasScaler::FromReference(reference);
    const TouchOrigin& o = it->second;
    // A finger on the stick keeps to the stick's own measure: its reach on
    // the reference screen is its reach here, so the push it gives is the
    // one it gave where it was written, whatever the rounding of the reach
    // to whole pixels makes of the scale (a screen 541 pixels high reaches
    // 96 pixels where the plain fit's scale would give 96.18).
    if (o.stickReference > 0 && o.stickHere != o.stickReference * o.scale)
        return o.at + (reference - o.reference) * o.stickHere / o.stickReference;
    // Went down where the plain fit lays things out, the move is the plain
    // fit's own point, moved as its control was: the same sums as ever, so a
    // recorded road replays to the last bit.
    if (o.scale == engine::CanvasScaler().ScaleFactor()) return engine::CanvasScaler::FromReference(reference) + o.shift;
    // On a canvas that matches a tall screen's height in part, a reference
    // unit spans more pixels than the plain fit gives it: the stick's radius
    // written on the reference is the stick's radius here.
    return o.at + (reference - o.reference) * o.scale;
}

void InputTimeline::Run(const InputEvent& e, double now) {
    using K = InputEvent::Kind;
    using engine::Log;
    switch (e.kind) {
        case K::KeyDown:
        case K::KeyUp:
            engine::Input::SetKey(engine::KeyCodeFromName(e.target), e.kind == K::KeyDown);
            break;
        case K::Tap:
            engine::Input::BeginTouch(kTapTouchId, engine::UI::FromReferenceLayout(e.vector));
            pendingEnds_.push_back({now + 1e-6, kTapTouchId});
            break;
        case K::TapElement: {
            Vector2 at;
            std::string problem = TapPoint(e.target, at);
            if (!problem.empty()) {
                Log::Error("input line " + std::to_string(e.line) + ": tap '" + e.target + "' reaches nothing: " +
                           problem);
                break;
            }
            engine::Input::BeginTouch(kTapTouchId, at);
            pendingEnds_.push_back({now + 1e-6, kTapTouchId});
            break;
        }
        // A finger put down on a control that keeps to a corner of this
        // screen moves with that control until it lifts.
        case K::TouchDown: {
            float scale = 0;
            Vector2 at = engine::UI::FromReferenceLayout(e.vector, &scale);
            const engine::RectTransform* stick = StickUnder(at);
            // Written on the stick's centre, the finger lands on it: the
            // layout's sums and the stick's own may part in the last bits,
            // and the stick reads the least offset as a push that way.
            if (stick && (at - stick->Position()).Magnitude() < kOnTheCentre) at = stick->Position();
            TouchOrigin origin{e.vector, at, at - engine::CanvasScaler::FromReference(e.vector), scale};
            if (stick && scale > 0) {
                origin.stickHere = ReachHere(*stick);
                origin.stickReference = Joystick::ReachOn(kReferenceHeight, stick->ScaledSize().y * 0.5f / scale);
            }
            touchOrigins_[e.id] = origin;
            engine::Input::BeginTouch(e.id, at);
            break;
        }
        case K::TouchMove:
            engine::Input::MoveTouch(e.id, TouchMovedTo(e.id, e.vector));
            break;
        case K::TouchUp:
            touchOrigins_.erase(e.id);
            engine::Input::EndTouch(e.id);
            break;
        case K::Click: {
            engine::Object* target = engine::Object::Find(e.target);
            if (!target) {
                Log::Warning("input line " + std::to_string(e.line) + ": no active object '" + e.target + "'");
                break;
            }
            engine::UI::Click(target);
            break;
        }
        case K::ButtonPress: {
            // A finger held on the element's drawn centre, one finger per
            // element, until its release.
            if (held_.count(e.target)) {
                Log::Warning("input line " + std::to_string(e.line) + ": '" + e.target + "' is already pressed");
                break;
            }
            Vector2 at;
            std::string problem = TapPoint(e.target, at);
            if (!problem.empty()) {
                Log::Error("input line " + std::to_string(e.line) + ": button press '" + e.target +
                           "' reaches nothing: " + problem);
                break;
            }
            int id = kHeldTouchBase;
            while (std::any_of(held_.begin(), held_.end(), [id](const auto& h) { return h.second == id; })) ++id;
            held_[e.target] = id;
            engine::Input::BeginTouch(id, at);
            break;
        }
        case K::ButtonRelease: {
            auto held = held_.find(e.target);
            if (held == held_.end()) {
                Log::Warning("input line " + std::to_string(e.line) + ": '" + e.target + "' is not pressed");
                break;
            }
            engine::Input::EndTouch(held->second);
            held_.erase(held);
            break;
        }
        case K::Choose: {
            engine::Object* target = engine::Object::Find(e.target);
            auto* dropdown = target ? target->GetComponent<engine::Dropdown>() : nullptr;
            auto* slider = target ? target->GetComponent<engine::Slider>() : nullptr;
            if (dropdown && dropdown->interactable)
                dropdown->SetValue(OptionIndex(e.vector.x));
            else if (slider && slider->interactable)
                slider->SetValue(e.vector.x);
            else
                Log::Warning("input line " + std::to_string(e.line) + ": no active dropdown or slider '" + e.target + "'");
            break;
        }
        case K::Joystick: {
            // A real drag: from the joystick's centre towards the vector.
            engine::Object* stick = engine::Object::Find("Joystick");
            if (!stick) {
                Log::Warning("input line " + std::to_string(e.line) + ": no active object 'Joystick'");
                break;
            }
            auto* rect = stick->GetComponent<engine::RectTransform>();
            if (!rect) {
                Log::Warning("input line " + std::to_string(e.line) + ": 'Joystick' has no screen rectangle");
                break;
            }
            // A push begun on whatever lies over the stick (the scene's first
            // frame, before its popups hide themselves) would keep to that.
            Vector2 at;
            if (std::string problem = TapPoint(stick->Path(), at); !problem.empty()) {
                Log::Error("input line " + std::to_string(e.line) + ": joystick '" + stick->Path() +
                           "' reaches nothing: " + problem);
                break;
            }
            // A push of 1 reaches the stick's rim, as the stick measures it.
            Vector2 center = rect->Center();
            const float reach = ReachHere(*rect);
            engine::Input::BeginTouch(kJoystickTouchId, center);
            engine::Input::MoveTouch(kJoystickTouchId, center + e.vector * reach);
            pendingEnds_.push_back({now + e.duration, kJoystickTouchId});
            break;
        }
        case K::Network:
            engine::Platform::SetReachability(e.flag ? engine::NetworkReachability::ViaLocalArea
                                                     : engine::NetworkReachability::NotReachable);
            break;
        case K::Focus: engine::Platform::SetFocused(e.flag); break;
        case K::Screenshot: screenshots_.push_back(e.target); break;
        // As a phone does it: focus goes before the pause, and comes back
        // after the resume.
        case K::Background:
            engine::Platform::SetFocused(false);
            engine::Platform::SetInForeground(false);
            break;
        case K::Foreground:
            engine::Platform::SetInForeground(true);
            engine::Platform::SetFocused(true);
            break;
        case K::AdClose:
        case K::AdReward:
        case K::AdFail: {
            std::shared_ptr<engine::Ad> shown = engine::AdNetworkSim::ShownAd();
            const std::string what = shown ? engine::ToString(shown->Format()) : std::string("native full-screen ad");
            bool acted = e.kind == K::AdClose    ? engine::AdNetworkSim::CloseShownAd()
                         : e.kind == K::AdReward ? engine::AdNetworkSim::RewardShownAd()
                                                 : engine::AdNetworkSim::FailShownAd();
            // A native full-screen ad has no reward or failure of its own:
            // its close is what ends it (and grants a pending reward).
            if (!acted && e.kind != K::AdFail) acted = engine::NativeAdPluginSim::CloseShownAd();
            if (!acted) Log::Warning("input line " + std::to_string(e.line) + ": no ad on screen");
            else if (e.kind != K::AdFail) Log::Info("Ad closed: " + what + (e.kind == K::AdReward ? ", rewarded" : ""));
            break;
        }
    }
}

}  // namespace bearworld

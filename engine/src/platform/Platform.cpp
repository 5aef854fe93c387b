/*
 * Keeps a simulated device in one process-wide state object, which the static getters read and the
 * setters write. The clock is a stored calendar date plus the engine's real time that has passed
 * since it was set, converted through Unix seconds. Focus and foreground setters act just on a
 * change: they store the new value, call the active components, then invoke the event. The other
 * setters store silently.
 */
#include "engine/platform/Platform.h"

#include <ctime>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/time/Time.h"

namespace engine {
namespace {
struct PlatformState {
    DateTime now;
    // Real-clock reading taken when `now` was stored. The two belong together: changing one
    // without the other shifts the reported time.
    double nowSetAtReal = 0;
    float battery = 1;
    int64_t memory = 256LL * 1024 * 1024;
    std::string version = "1.0.0";
    bool focused = true;
    bool foreground = true;
    NetworkReachability reach = NetworkReachability::ViaLocalArea;
    int width = 1920, height = 1080;
    Rect safe{0, 0, 1920, 1080};
    Event<bool> focusChanged;
    Event<bool> pauseChanged;
};
PlatformState& S() {
    static PlatformState s;
    return s;
}
double RealNow() { return Engine::Exists() ? Engine::Get().GetClock().realTime : 0.0; }

// Counts days from 1970-01-01, which gives 0. Years are taken to start in March so that the leap
// day falls at the year's end. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe
// 135080, and 584388 + 135080 - 719468 = 0.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to round down: y = -1
    // gives era -1 and yoe 399, which keeps yoe within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

DateTime FromUnix(int64_t t) {
    int64_t days = t / 86400;
    int64_t rem = t % 86400;
    // Times before 1970 leave a negative remainder, so one day is borrowed. For t = -1, days goes
    // from 0 to -1 and rem becomes 86399, which is 23:59:59 on 1969-12-31.
    if (rem < 0) {
        rem += 86400;
        --days;
    }
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    // Takes the leap days out of the day count before dividing by 365, so the last day of a leap
    // year doesn't spill into the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month counted from March as 0. A doy of 306 gives mp 10, which the next two lines turn into
    // day 1 of month 1.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp + (mp < 10 ? 3 : -9);
    DateTime out;
    // January and February belong to the March-based year before, hence the added 1.
    out.year = static_cast<int>(y + (m <= 2));
    out.month = static_cast<int>(m);
    out.day = static_cast<int>(d);
    out.hour = static_cast<int>(rem / 3600);
    out.minute = static_cast<int>((rem % 3600) / 60);
    out.second = static_cast<int>(rem % 60);
    return out;
}

int64_t ToUnix(const DateTime& t) {
    return DaysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) * 86400 +
           t.hour * 3600 + t.minute * 60 + t.second;
}
}  // namespace

DateTime Platform::Now() { return FromUnix(NowUnixSeconds()); }
void Platform::SetNow(const DateTime& t) {
    S().now = t;
    S().nowSetAtReal = RealNow();
}
// The cast drops the fraction, so seconds tick in step with the moment of SetNow: set at real time
// 10.0 and read at 12.7, the clock has moved by 2.
int64_t Platform::NowUnixSeconds() {
    return ToUnix(S().now) + static_cast<int64_t>(RealNow() - S().nowSetAtReal);
}

float Platform::BatteryLevel() { return S().battery; }
void Platform::SetBatteryLevel(float level) { S().battery = level; }
int64_t Platform::MemoryInUseBytes() { return S().memory; }
void Platform::SetMemoryInUseBytes(int64_t bytes) { S().memory = bytes; }
const std::string& Platform::AppVersion() { return S().version; }
void Platform::SetAppVersion(std::string version) { S().version = std::move(version); }

bool Platform::Focused() { return S().focused; }
// The flag is stored before anyone is called, so a handler that asks Focused() already gets the
// new value.
void Platform::SetFocused(bool focused) {
    if (S().focused == focused) return;
    S().focused = focused;
    if (Engine::Exists())
        for (Component* c : Object::FindAll<Component>())
            if (c->IsActiveAndEnabled()) c->OnFocus(focused);
    S().focusChanged.Invoke(focused);
}
bool Platform::InForeground() { return S().foreground; }
void Platform::SetInForeground(bool foreground) {
    if (S().foreground == foreground) return;
    S().foreground = foreground;
    if (Engine::Exists())
        for (Component* c : Object::FindAll<Component>())
            if (c->IsActiveAndEnabled()) c->OnPause(!foreground);
    // Handlers get "paused", the reverse of the foreground flag, just as OnPause does above.
    S().pauseChanged.Invoke(!foreground);
}

NetworkReachability Platform::Reachability() { return S().reach; }
void Platform::SetReachability(NetworkReachability r) { S().reach = r; }

int Platform::ScreenWidth() { return S().width; }
int Platform::ScreenHeight() { return S().height; }
// Also resets the safe area to the full screen, so a custom safe area has to be set after the
// size.
void Platform::SetScreenSize(int width, int height) {
    S().width = width;
    S().height = height;
    S().safe = Rect{0, 0, static_cast<float>(width), static_cast<float>(height)};
}
Rect Platform::SafeArea() { return S().safe; }
void Platform::SetSafeArea(const Rect& area) { S().safe = area; }

Event<bool>& Platform::FocusChanged() { return S().focusChanged; }
Event<bool>& Platform::PauseChanged() { return S().pauseChanged; }

void Platform::QuitApplication() {
    if (Engine::Exists()) Engine::Get().RequestQuit();
}

// Writes the flags directly, so no focus or pause handler runs. Event listeners stay attached;
// AppStateNotifier relies on that, since it adds its pause listener just once.
void Platform::Reset() {
    PlatformState& s = S();
    s.now = DateTime{};
    s.nowSetAtReal = RealNow();
    s.battery = 1;
    s.memory = 256LL * 1024 * 1024;
    s.version = "1.0.0";
    s.focused = true;
    s.foreground = true;
    s.reach = NetworkReachability::ViaLocalArea;
    SetScreenSize(1920, 1080);
}

}  // namespace engine

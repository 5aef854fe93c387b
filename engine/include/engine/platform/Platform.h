#pragma once
// Platform readings that tests and the command line set: nothing here is read
// from the machine during play.
#include <cstdint>
#include <string>

#include "engine/core/Event.h"
#include "engine/math/Bounds.h"
#include "engine/math/Vector2.h"

namespace engine {

enum class NetworkReachability : uint8_t { NotReachable, ViaCarrier, ViaLocalArea };

struct DateTime {
    int year = 2026, month = 1, day = 1, hour = 12, minute = 0, second = 0;
};

class Platform {
public:
    // The local date and time as set, advanced by real time since it was set.
    static DateTime Now();
    static void SetNow(const DateTime& t);
    // Seconds since 1970 of Now() (local time treated as UTC).
    static int64_t NowUnixSeconds();

    static float BatteryLevel();
    static void SetBatteryLevel(float level);
    static int64_t MemoryInUseBytes();
    static void SetMemoryInUseBytes(int64_t bytes);
    static const std::string& AppVersion();
    static void SetAppVersion(std::string version);

    static bool Focused();
    static void SetFocused(bool focused);
    static bool InForeground();
    static void SetInForeground(bool foreground);

    static NetworkReachability Reachability();
    static void SetReachability(NetworkReachability r);

    static int ScreenWidth();
    static int ScreenHeight();
    static void SetScreenSize(int width, int height);
    static Rect SafeArea();
    static void SetSafeArea(const Rect& area);

    // Raised on the main thread when tests or the runner change them.
    static Event<bool>& FocusChanged();
    static Event<bool>& PauseChanged();  // true: went to the background

    // Quits the application (the runner ends after the frame).
    static void QuitApplication();

    static void Reset();
};

}  // namespace engine

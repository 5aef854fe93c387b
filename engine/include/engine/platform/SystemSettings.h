#pragma once
// Screens of the device's own settings that the game can open (the Wi-Fi
// settings). Nothing opens in a headless run; every request is recorded.
#include <string>
#include <vector>

namespace engine {

class SystemSettings {
public:
    static constexpr const char* kWifiSettings = "android.settings.WIFI_SETTINGS";
    // Starts the settings screen named by the action from the current
    // activity.
    static void Open(const std::string& action);
    static const std::vector<std::string>& Opened();
    static void Reset();
};

}  // namespace engine

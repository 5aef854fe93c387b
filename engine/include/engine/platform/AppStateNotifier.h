#pragma once
// The application-state notifier of the ad network: foreground and
// background changes of the platform, delivered through the main-thread
// queue in the frame after the change.
#include "engine/core/Event.h"

namespace engine {

enum class AppState : uint8_t { Background, Foreground };
const char* ToString(AppState state);

class AppStateNotifier {
public:
    // Listens to the platform from the first call on.
    static Event<AppState>& StateChanged();
    static int ChangesDelivered();
};

}  // namespace engine

#include "Scripts/EngineLifetime.h"

#include <unordered_map>

#include "engine/core/Engine.h"

namespace {

class ShutdownResets : public engine::EngineModule {
public:
    std::unordered_map<const void*, std::function<void()>> resets;

    void Shutdown() override {
        // A reset may register again (it should not), so work on a copy.
        auto pending = std::move(resets);
        resets.clear();
        for (auto& [key, reset] : pending)
            if (reset) reset();
    }
};

}  // namespace

void EngineLifetime::AtShutdown(const void* key, std::function<void()> reset) {
    if (!engine::Engine::Exists()) return;
    engine::Engine::Get().Module<ShutdownResets>().resets[key] = std::move(reset);
}

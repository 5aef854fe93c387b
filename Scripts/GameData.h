#pragma once
// The game's progress store: typed properties over the stored key-value
// settings, plus the bear's maximum health, which lives in memory only.
//
// Every getter reads the store (and refreshes its cached copy); every setter
// that changes the stored value writes it and saves the store at once, so
// progress survives a crash right after it was made.
//
// Instance() always answers. The first active GameData of the loaded scenes
// is kept; when that component goes away with its scene, a process-wide
// GameData takes over with the kept one's values, so the maximum health
// carries over scene loads. When no GameData is loaded at the first call,
// the process-wide one answers from the start. Scene objects are not marked
// to survive loads for this: a GameData shares its object with other scene
// components, which must not leave their scene.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class GameData : public engine::Component {
public:
    static GameData* Instance();
    // A level holds eight cages (its bar shows "n/8"), and there are four.
    static constexpr int32_t kBearsPerLevel = 8;
    static constexpr int32_t kBears = 4 * kBearsPerLevel;

    int32_t GetTicket();
    void SetTicket(int32_t value);
    int32_t GetBearlevel1();
    void SetBearlevel1(int32_t value);
    int32_t GetBearlevel2();
    void SetBearlevel2(int32_t value);
    int32_t GetBearlevel3();
    void SetBearlevel3(int32_t value);
    int32_t GetBearlevel4();
    void SetBearlevel4(int32_t value);
    int32_t GetBestCoin();
    void SetBestCoin(int32_t value);
    // 0: the first-run intro is due; 1: the hub tutorial runs; 2: done.
    int32_t GetTutorial();
    void SetTutorial(int32_t value);
    // "english", "vietnamese", "chinese", "japanese" or "germany".
    std::string GetLang();
    void SetLang(const std::string& value);
    // Bears freed in all levels together.
    int32_t GetBear();
    void SetBear(int32_t value);

    // Memory only: 3 in every new process, raised by health upgrades.
    int32_t GetMaxHealth() const { return _maxHealth; }
    void SetMaxHealth(int32_t value);

    void OnDestroy() override;

private:
    int32_t ReadInt(const char* key, int32_t& cache);
    // A count read back within 0..max; a stored value outside it (a
    // hand-edited store) is said once, read as the nearest end, and the
    // store keeps it as it is.
    int32_t ReadCount(const char* key, int32_t& cache, int32_t max);
    // The stored values found outside what the game reads, each said once.
    std::set<std::string> said_;
    void WriteInt(const char* key, int32_t& cache, int32_t value);

    int32_t ticket = 0;
    int32_t bear_level1 = 0;
    int32_t bear_level2 = 0;
    int32_t bear_level3 = 0;
    int32_t bear_level4 = 0;
    int32_t _bestCoin = 0;
    int32_t _tutorial = 0;
    std::string _lang = "english";
    int32_t _bear = 0;
    int32_t _maxHealth = 3;

    // The scene component handed out while it lives.
    static engine::Ref<GameData> _instance;
    // Answers once no scene component is kept; never attached to an object.
    static std::unique_ptr<GameData> processWide;
};

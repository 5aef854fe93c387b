/*
 * Binds progress values to string keys in the settings store: a one-line accessor passes its key
 * and member to ReadInt, ReadCount or WriteInt, and the language pair does the same for text.
 * Those members mirror the last value read or written, while the maximum health has no key and
 * lives in the object alone. Instance() therefore has to keep one object's memory going across
 * scenes: it prefers the process-wide object, then the kept scene component, and OnDestroy passes
 * the values from the second to the first.
 */
#include "Scripts/GameData.h"

#include "Scripts/EngineLifetime.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/store/SettingsStore.h"

#include <algorithm>
#include <set>
#include <string>

using engine::Settings;

BW_REGISTER_COMPONENT(GameData);

engine::Ref<GameData> GameData::_instance;
std::unique_ptr<GameData> GameData::processWide;

GameData* GameData::Instance() {
    // Once made, this object answers until shutdown, even when a later scene brings its own
    // GameData. Asking the scene first would swap a raised maximum health for that component's
    // own.
    if (processWide) return processWide.get();
    if (GameData* kept = _instance.Get()) return kept;
    GameData* found = engine::Engine::Exists() ? engine::Object::FindFirst<GameData>() : nullptr;
    if (found) {
        _instance = found;
    } else {
        processWide = std::make_unique<GameData>();
    }
    // Both statics end with the engine run, as they would with the process.
    EngineLifetime::AtShutdown(&_instance, [] {
        _instance.Reset();
        processWide.reset();
    });
    return found ? found : processWide.get();
}

void GameData::OnDestroy() {
    // With several GameData components loaded, only the kept one hands its values on, and an
    // existing process-wide object is not overwritten.
    if (_instance.Get() != this || processWide) return;
    // The kept instance outlives its scene: its values move on.
    _instance.Reset();
    if (engine::Engine::Exists() && engine::Engine::Get().Quitting()) return;
    processWide = std::make_unique<GameData>();
    processWide->ticket = ticket;
    processWide->bear_level1 = bear_level1;
    processWide->bear_level2 = bear_level2;
    processWide->bear_level3 = bear_level3;
    processWide->bear_level4 = bear_level4;
    processWide->_bestCoin = _bestCoin;
    processWide->_tutorial = _tutorial;
    processWide->_lang = _lang;
    processWide->_bear = _bear;
    // The one value here that cannot be read back from the store; the getters refresh the others
    // on their next call.
    processWide->_maxHealth = _maxHealth;
}

int32_t GameData::ReadInt(const char* key, int32_t& cache) {
    cache = Settings::GetInt(key, 0);
    return cache;
}

int32_t GameData::ReadCount(const char* key, int32_t& cache, int32_t max) {
    const int32_t stored = Settings::GetInt(key, 0);
    // With max 8, a stored 11 reads as 8 and a stored -2 as 0. The store still holds 11, so a
    // later write of 8 differs from it and goes through.
    cache = std::clamp(stored, 0, max);
    if (cache != stored) {
        // The key and the value form the entry, such as Bear_lv1=11, so a different bad value
        // under the same key is reported again.
        if (said_.insert(std::string(key) + "=" + std::to_string(stored)).second)
            engine::Log::Warning("GameData: stored '" + std::string(key) + "' is " + std::to_string(stored) +
                                 ", outside 0.." + std::to_string(max) + "; read as " + std::to_string(cache));
    }
    return cache;
}

// The comparison is with the stored value, not the cached copy: the cache
// may be stale (never read in this process, or written under the same key by
// another path since), and skipping on it would lose the write.
void GameData::WriteInt(const char* key, int32_t& cache, int32_t value) {
    // A missing key counts as 0, so writing 0 to it stores nothing, and reading it gives 0 all the
    // same.
    int32_t stored = Settings::GetInt(key, 0);
    cache = value;
    if (stored == value) return;
    Settings::SetInt(key, value);
    Settings::Save();
}

int32_t GameData::GetTicket() { return ReadInt("Ticket", ticket); }
void GameData::SetTicket(int32_t value) { WriteInt("Ticket", ticket, value); }
int32_t GameData::GetBearlevel1() { return ReadCount("Bear_lv1", bear_level1, kBearsPerLevel); }
void GameData::SetBearlevel1(int32_t value) { WriteInt("Bear_lv1", bear_level1, value); }
int32_t GameData::GetBearlevel2() { return ReadCount("Bear_lv2", bear_level2, kBearsPerLevel); }
void GameData::SetBearlevel2(int32_t value) { WriteInt("Bear_lv2", bear_level2, value); }
int32_t GameData::GetBearlevel3() { return ReadCount("Bear_lv3", bear_level3, kBearsPerLevel); }
void GameData::SetBearlevel3(int32_t value) { WriteInt("Bear_lv3", bear_level3, value); }
int32_t GameData::GetBearlevel4() { return ReadCount("Bear_lv4", bear_level4, kBearsPerLevel); }
void GameData::SetBearlevel4(int32_t value) { WriteInt("Bear_lv4", bear_level4, value); }
int32_t GameData::GetBestCoin() { return ReadInt("bestCoins", _bestCoin); }
void GameData::SetBestCoin(int32_t value) { WriteInt("bestCoins", _bestCoin, value); }
int32_t GameData::GetTutorial() { return ReadInt("tutorial", _tutorial); }
void GameData::SetTutorial(int32_t value) { WriteInt("tutorial", _tutorial, value); }
int32_t GameData::GetBear() { return ReadCount("bear", _bear, kBears); }
void GameData::SetBear(int32_t value) { WriteInt("bear", _bear, value); }

std::string GameData::GetLang() {
    // No text the store holds is this (it refuses text that is not UTF-8):
    // a stored value of another type answers it.
    static const std::string kNotText = "\xff";
    _lang = Settings::GetString("lang", kNotText);
    if (_lang == kNotText) {
        _lang = "english";
        // A missing key is the normal first run and falls back silently; only a key that exists
        // with a value of another type is reported.
        if (Settings::HasKey("lang") && said_.insert("lang").second)
            engine::Log::Warning("GameData: stored 'lang' is not text; read as english");
    }
    return _lang;
}

void GameData::SetLang(const std::string& value) {
    // English is also the fallback for a missing key, so choosing it before any language was
    // stored writes nothing.
    bool same = Settings::GetString("lang", "english") == value;
    _lang = value;
    if (same) return;
    Settings::SetString("lang", value);
    Settings::Save();
}

void GameData::SetMaxHealth(int32_t value) {
    if (value != _maxHealth) _maxHealth = value;
}

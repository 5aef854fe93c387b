#pragma once
// One level session per loaded scene: when its load was asked for, when it
// started, and how long full-screen ads of each kind were open during play.
// Times are the engine's real time, unaffected by the time scale.
//
// Lives on its own object "[LevelSessionTracker]", which survives scene
// loads; a second tracker created while one is kept destroys its own object.
#include <array>
#include <optional>
#include <string>

#include "PelliorSDK/Monet/AdStats.h"
#include "PelliorSDK/Monet/LevelSessionResult.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"

class LevelSessionTracker : public engine::Component {
public:
    enum class AdType { Interstitial = 0, Rewarded = 1, RewardedInterstitial = 2, AppOpen = 3, NativeOverlay = 4 };
    static constexpr int kAdTypeCount = 5;
    static const char* ToString(AdType type);

    // The kept tracker, else Ensure(). Answers nullptr only while the engine
    // quits: nothing is made during teardown.
    static LevelSessionTracker* Instance();
    static LevelSessionTracker* Ensure();

    bool logToConsole = true;
    bool dontDestroyOnLoad = true;
    engine::Event<const LevelSessionResult&> OnLevelEnded;

    void LoadLevel(const std::string& levelId);
    void StartLevel();
    // Closes the session, reports it and starts an empty one.
    LevelSessionResult EndLevel();
    void OnAdOpened(AdType type);
    void OnAdClosed(AdType type);

    const std::string& LevelId() const { return _levelId; }
    bool Started() const { return _startCalledAt.has_value(); }
    bool AdShowing() const { return _adShowing; }
    const AdStats& Stats(AdType type) const { return _adStats[static_cast<size_t>(type)]; }
    double AdTimeDuringPlay() const { return _adTimeDuringPlay; }

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnDestroy() override;

private:
    static double Now();
    void CloseAd(AdType type, double closedAt);
    void ResetSession();

    static inline engine::Ref<LevelSessionTracker> _instance;

    std::string _levelId;
    std::optional<double> _loadCalledAt;
    std::optional<double> _startCalledAt;
    bool _adShowing = false;
    double _adOpenedAt = 0;
    AdType _adShowingType = AdType::Interstitial;
    std::array<AdStats, kAdTypeCount> _adStats{};
    double _adTimeDuringPlay = 0;
};

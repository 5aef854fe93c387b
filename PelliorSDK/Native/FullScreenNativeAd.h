#pragma once
// The screen frame around the ad network's native-overlay ad. The ad manager
// opens it just before it shows an overlay; it covers the screen, hides the
// banner, offers its close button once the panel's countdown is over, and
// closes itself 15 s of real time after each open.
//
//   if (FullScreenNativeAd* f = FullScreenNativeAd::Instance()) f->OpenPanelOnly();
//
// The panel counts as up while `panel` is active; other overlays read that.
// `panel` is a child of this object, holding the CountdownTimer whose
// `btnClose` is the close button's object: the auto-close runs on this
// object, so it outlives the panel being hidden.
#include <cstdint>
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/routine/Routine.h"

namespace engine {
class Button;
}  // namespace engine

class FullScreenNativeAd : public engine::Component {
public:
    static constexpr float kAutoCloseSeconds = 15;

    // The panel in use, or null.
    static FullScreenNativeAd* Instance();

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    void OpenPanelOnly();
    void ShowFullScreenAd();
    void CloseAd();
    bool IsAdShowing() const;

    engine::Ref<engine::Button> closeButton;
    engine::ObjectRef panel;
    bool _opened = false;

private:
    void ShowFrame();
    // The timer of one opening: a later opening, or an overlay loaded after
    // the player closed this one, is not its business.
    engine::Routine AutoCloseAds(uint64_t opening);
    uint64_t openings_ = 0;

    static inline engine::Ref<FullScreenNativeAd> instance_;
    bool duplicate_ = false;
    engine::Subscription closeClicked_;
};

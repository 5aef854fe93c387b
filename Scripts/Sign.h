#pragma once
// A readable sign: pressing attack inside its volume shows its caption for
// six seconds with the camera held where it is, then may open a shop popup.
#include <string>

#include "engine/core/Component.h"

class Sign : public engine::Component {
public:
    enum class TypeUI : int { ADS = 0, CASH = 1 };

    TypeUI UI = TypeUI::ADS;
    bool playerIn = false;
    // Localisation keys of the caption and of the speaker.
    std::string text = "[Default Text]";
    std::string name = "Sign";
    // Open the popup of `UI` after the caption.
    bool active_UI = false;

    void Fields(engine::FieldVisitor& v) override;
    void OnPhysicsStep() override;
    void OnUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // Shows the popup at a scene path and pops its first child in; nothing
    // for an empty path or one where no object is found.
    void OpenPopUp(const std::string& key);

private:
    void CaptionDone();

    // The player consumes the attack press in its physics step, which runs
    // before the frame update: a press seen in this frame's steps counts.
    bool pressSeen_ = false;
};

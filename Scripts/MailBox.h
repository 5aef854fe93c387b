#pragma once
// The hub's mailbox: the bear's attack opens a popup of translated texts,
// translated again at every opening so that it follows a language change.
#include "Scripts/UIManager.h"
#include "engine/core/Handle.h"

class MailBox : public UIManager {
public:
    engine::ObjectRef popup;
    engine::ObjectRef btn_close;

    void OnCreate() override;
    // Takes the place of the base's start: nothing is translated until opened.
    void OnStart() override;
    void OnTriggerEnter(engine::Collider& other) override;

    void CloseMain();
};

/*
 * Opens a popup when a "PlayerAttack" collider enters and closes it by its close button, with the
 * opening, closing and translating done by UIManager. OnCreate finds the popup and the button, and
 * OnStart then needs that button to attach CloseMain.
 */
#include "Scripts/MailBox.h"

#include "Scripts/TouchButton.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Tween.h"

BW_REGISTER_COMPONENT(MailBox);

using engine::Object;

void MailBox::OnCreate() {
    Object* gm = Object::Find("GameManager");
    popup = gm ? gm->FindChild("Canvas/MailBox") : nullptr;
    if (Object* p = popup.Get())
        btn_close = p->FindChild("BG/Header/Close");
    else
        engine::Log::Error("MailBox: no 'GameManager/Canvas/MailBox'");
}

void MailBox::OnStart() {
    Object* close = btn_close.Get();
    TouchButton* touch = close ? close->GetComponent<TouchButton>() : nullptr;
    if (touch)
        touch->onClick = [this] { CloseMain(); };
    else
        engine::Log::Warning("MailBox: no close button");
}

void MailBox::OnTriggerEnter(engine::Collider& other) {
    if (!other.GetObject()->CompareTag("PlayerAttack")) return;
    Object* p = popup.Get();
    // Without a popup, already logged in OnCreate, a hit does nothing.
    if (!p) return;
    Object* bg = p->FindChild("BG");
    // A second hit while open starts the grow again; the earlier tween
    // would otherwise keep writing the scale alongside the new one.
    engine::Tween::KillAll(p);
    if (bg) engine::Tween::KillAll(bg);
    OpenPopup(p);
    OpenPopup(bg);
    TranslateTexts();
}

void MailBox::CloseMain() {
    Object* p = popup.Get();
    if (!p) return;
    engine::ObjectRef panel = p;
    // The popup is switched off in the callback, not here, so that the closing of "BG" can be
    // seen. The callback holds a reference, as the popup may be gone by then.
    ClosePopup(p->FindChild("BG"), [panel] {
        if (Object* o = panel.Get()) o->SetActive(false);
    });
}

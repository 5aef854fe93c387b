#pragma once
// The long-lived panels and services of the first scene keep the first live
// instance of their type: a copy that arrives with a later scene (the first
// scene loaded again, or a scene that holds its own copy) removes its whole
// object, and the kept one survives scene loads.
//
//   void PanelLoadAds::OnCreate() {
//       if (!KeepFirstInstance(instance_, this)) return;  // a copy: going away
//       ...
//   }
#include "Scripts/EngineLifetime.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"

// True when `self` is (or becomes) the kept instance in `slot`; its object
// then survives scene loads and the slot is emptied when the engine shuts
// down. False for a copy: its object is destroyed and it must do nothing more.
template <class T>
bool KeepFirstInstance(engine::Ref<T>& slot, T* self) {
    if (T* kept = slot.Get(); kept && kept != self) {
        engine::Object::Destroy(self->GetObject());
        return false;
    }
    slot = self;
    EngineLifetime::AtShutdown(&slot, [&slot] { slot.Reset(); });
    self->GetObject()->KeepAcrossScenes();
    return true;
}

#pragma once
// The hub's rating prompt: either answer stores "Rate_Us" and reports the
// rating; the five-star answer also starts the store's in-app review flow.
#include "engine/core/Component.h"

class PanelRate : public engine::Component {
public:
    void OnCreate() override;

    void Rate14();
    void Rate5();

private:
    static void StoreAnswer();
    void Close();
};

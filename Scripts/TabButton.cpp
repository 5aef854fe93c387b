/*
 * Looks up the image on its own object at creation, then swaps that image's sprite whenever
 * TabSystem selects or deselects the tab.
 */
#include "Scripts/TabButton.h"

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/ui/Graphics.h"

BW_REGISTER_COMPONENT(TabButton);

void TabButton::Fields(engine::FieldVisitor& v) {
    v.Field("selectImg", selectImg);
    v.Field("defaultImg", defaultImg);
}

void TabButton::OnCreate() {
    img = GetObject()->GetComponent<engine::Image>();
    if (!img) engine::Log::Warning("TabButton on '" + GetObject()->Name() + "': no image");
}

// Without an image this does nothing.
void TabButton::ChangeSprite(bool flag) {
    if (engine::Image* image = img.Get()) image->sprite = flag ? selectImg : defaultImg;
}

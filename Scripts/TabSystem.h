#pragma once
// A tab strip: one content object per tab, only the selected one shown, in
// the scroll view.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class ScrollRect;
}

class TabSystem : public engine::Component {
public:
    std::vector<engine::ObjectRef> tabs;
    std::vector<engine::ObjectRef> tabsContent;
    engine::Ref<engine::ScrollRect> scrollRect;
    int startIndex = 0;

    void Fields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;
    // An index with no content is logged and changes nothing.
    void SwithToTab(int id);
};

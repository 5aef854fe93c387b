#pragma once
// A torch on its stand in a dark cave. The bear walking into it takes its
// light (a point light that follows the bear) and the cave goes dark around
// it; a teleport out puts the remembered torch back on its stand.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class Torch : public engine::Component {
public:
    // The bear carries this torch's light.
    bool isLight = false;

    void Fields(engine::FieldVisitor& v) override;
    void OnTriggerEnter(engine::Collider& other) override;

    // The remembered torch. Until one is remembered, each use looks for the
    // first active torch of the loaded scenes; once found it is kept for the
    // rest of the run, even after its scene has gone (then this answers null).
    static Torch* Instance();

    // Sky, equator and ground while the torch lights the cave.
    static void ApplyCaveLight();

private:
    static inline engine::Ref<Torch> _instance;
    static inline bool remembered_ = false;
};

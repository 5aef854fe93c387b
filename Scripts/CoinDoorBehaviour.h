#pragma once
// What every coin door does: it blocks a passage until the bear comes with
// enough coins of the run, then sinks into the ground and stays open for the
// rest of the run. Child 0 is the door body, child 2 carries the counter, a
// `Display` component. Each door class keeps its own opened-in-this-run flag.
#include <cstdint>
#include <string>

#include "PelliorSDK/FirebaseManager.h"
#include "Scripts/EngineLifetime.h"
#include "Scripts/GameManager.h"
#include "Scripts/Wait.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/time/Time.h"

template <class Display>
class CoinDoorBehaviour : public engine::Component {
public:
    uint8_t doorCondition = 80;
    engine::Ref<Display> doorDisplay;
    engine::ObjectRef door;
    bool doorIsOpening = false;
    // A door of this class opened during this run.
    static inline bool doorAlreadyOpened = false;

    void Fields(engine::FieldVisitor& v) override {
        int condition = doorCondition;
        v.Field("doorCondition", condition, {0, 255});
        doorCondition = static_cast<uint8_t>(condition);
    }

    void OnCreate() override {
        RegisterRoutine("OpenDoor", [this] { return OpenDoor(); });
    }

    void OnStart() override {
        engine::Object* self = GetObject();
        engine::Object* display = self->Child(2);
        displayObject_ = display;
        doorDisplay = display ? display->GetComponent<Display>() : nullptr;
        door = self->Child(0);
        if (!door) engine::Log::Warning(TypeName() + " " + self->Path() + ": no door body (child 0)");
        if (doorAlreadyOpened) {
            opening_ = true;
            StartRoutine("OpenDoor");
        }
    }

    void OnUpdate() override {
        if (!doorIsOpening) return;
        if (engine::Object* body = door.Get())
            body->GetTransform().Translate({0, -2 * engine::Time::DeltaTime(), 0}, engine::Space::World);
    }

    void OnTriggerEnter(engine::Collider& other) override {
        if (!other.GetObject()->CompareTag("Player") || GameManager::coinCount < doorCondition) return;
        if (!opening_) {
            opening_ = true;
            StartRoutine("OpenDoor");
        }
        if (FirebaseManager* analytics = FirebaseManager::Instance())
            analytics->LogEvent("object_hit", {{"object_name", "door"}});
    }

private:
    engine::Routine OpenDoor() {
        doorIsOpening = true;
        doorAlreadyOpened = true;
        EngineLifetime::AtShutdown(&doorAlreadyOpened, [] { doorAlreadyOpened = false; });
        engine::Log::Info("Coin door " + GetObject()->Name() + " opens");
        if (engine::Object* display = displayObject_.Get()) engine::Object::Destroy(display);
        co_await Wait::For(3);
        doorIsOpening = false;
        if (engine::Object* body = door.Get()) engine::Object::Destroy(body);
        engine::Object::Destroy(this);
    }

    // The opening started: it never starts twice.
    bool opening_ = false;
    engine::ObjectRef displayObject_;
};

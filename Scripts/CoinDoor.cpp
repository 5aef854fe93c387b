#include "Scripts/CoinDoor.h"

#include "PelliorSDK/FirebaseManager.h"
#include "Scripts/EngineLifetime.h"
#include "Scripts/GameManager.h"
#include "Scripts/Wait.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/time/Time.h"
#include "engine/ui/Graphics.h"

BW_REGISTER_COMPONENT(CoinDoor);

using engine::Object;

void CoinDoor::Fields(engine::FieldVisitor& v) {
    int condition = doorCondition;
    v.Field("doorCondition", condition, {0, 255});
    doorCondition = static_cast<uint8_t>(condition);
}

void CoinDoor::OnCreate() { RegisterRoutine("OpenDoor", [this] { return OpenDoor(); }); }

void CoinDoor::OnStart() {
    Object* self = GetObject();
    Object* display = self->Child(2);
    displayObject_ = display;
    doorDisplay = display ? display->GetComponent<engine::Text>() : nullptr;
    door = self->Child(0);
    if (!door) engine::Log::Warning("CoinDoor " + self->Path() + ": no door body (child 0)");
    if (doorAlreadyOpened) {
        opening_ = true;
        StartRoutine("OpenDoor");
    }
}

void CoinDoor::OnUpdate() {
    if (!doorIsOpening) return;
    if (Object* body = door.Get()) body->GetTransform().Translate({0, -2 * engine::Time::DeltaTime(), 0}, engine::Space::World);
}

void CoinDoor::OnTriggerEnter(engine::Collider& other) {
    if (!other.GetObject()->CompareTag("Player") || GameManager::coinCount < doorCondition) return;
    if (!opening_) {
        opening_ = true;
        StartRoutine("OpenDoor");
    }
    if (FirebaseManager* analytics = FirebaseManager::Instance())
        analytics->LogEvent("object_hit", {{"object_name", "door"}});
}

engine::Routine CoinDoor::OpenDoor() {
    doorIsOpening = true;
    doorAlreadyOpened = true;
    EngineLifetime::AtShutdown(&doorAlreadyOpened, [] { doorAlreadyOpened = false; });
    engine::Log::Info("Coin door " + GetObject()->Name() + " opens");
    if (Object* display = displayObject_.Get()) Object::Destroy(display);
    co_await Wait::For(3);
    doorIsOpening = false;
    if (Object* body = door.Get()) Object::Destroy(body);
    Object::Destroy(this);
}

void CoinDoor::ShowCoins(int coins) {
    if (doorAlreadyOpened) return;
    Object* found = Object::Find("Coin Door");
    CoinDoor* coinDoor = found ? found->GetComponent<CoinDoor>() : nullptr;
    if (!coinDoor) return;
    if (engine::Text* display = coinDoor->doorDisplay.Get())
        display->text = std::to_string(coins) + "/" + std::to_string(coinDoor->doorCondition);
}

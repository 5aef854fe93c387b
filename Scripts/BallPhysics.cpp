#include "Scripts/BallPhysics.h"

#include "Scripts/PropPush.h"
#include "engine/time/Time.h"

BW_REGISTER_COMPONENT(BallPhysics);

void BallPhysics::OnTriggerEnter(engine::Collider& other) {
    if (!proppush::IsAttack(other)) return;
    proppush::Push(GetObject(), other, kPush);
    knockedAt_ = engine::Time::NowPrecise();
}

bool BallPhysics::KnockedWithin(float seconds) const {
    return knockedAt_ >= 0 && engine::Time::NowPrecise() - knockedAt_ <= seconds;
}

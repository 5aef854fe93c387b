#include "Scripts/BallPhysics.h"

#include "Scripts/PropPush.h"

BW_REGISTER_COMPONENT(BallPhysics);

void BallPhysics::OnTriggerEnter(engine::Collider& other) {
    if (proppush::IsAttack(other)) proppush::Push(GetObject(), other, kPush);
}

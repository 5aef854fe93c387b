#pragma once
// What the bear's contacts call on an enemy that stands outside the
// state-machine family: a stomp on its head, a fall into water.
class IEnemy {
public:
    virtual ~IEnemy() = default;
    virtual void HitByPlayer() = 0;
};

#pragma once

// A domino: a free body that topples when struck. Toppling is left to the physics; the first contact with
// anything but the track in an attempt plays a knock.

#include "entities/track_object_entities.h"

namespace Vantorra
{

class DominoEntity : public PhysicalTrackObjectEntity
{
public:
    static const char* const kEntityType;

    DominoEntity(const Moravel::Math::Matrix4& transform, const Moravel::Math::Vector3& offsetCom);

    void OnCollide(Ostrel::Game::Entity& other) override;
    void OnReset() override;

    bool IsKnockPlayed() const { return mKnockPlayed; }

private:
    bool mKnockPlayed;
};

} // namespace Vantorra

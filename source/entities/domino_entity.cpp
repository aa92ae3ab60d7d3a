#include "entities/domino_entity.h"

#include "renderer/racecar_audio.h"

namespace Vantorra
{

const char* const DominoEntity::kEntityType = "DominoEntity";

DominoEntity::DominoEntity(const Moravel::Math::Matrix4& transform, const Moravel::Math::Vector3& offsetCom)
    : PhysicalTrackObjectEntity(kEntityType, transform, offsetCom), mKnockPlayed(false)
{
}

void DominoEntity::OnCollide(Ostrel::Game::Entity& other)
{
    PhysicalTrackObjectEntity::OnCollide(other);
    // A row of dominoes keeps bumping into itself: one knock per attempt is enough.
    if (!other.IsEntityOfType("RacetrackEntity") && !mKnockPlayed)
    {
        RacecarAudio::PlayOneOff("contact_domino");
        mKnockPlayed = true;
    }
}

void DominoEntity::OnReset()
{
    PhysicalTrackObjectEntity::OnReset();
    mKnockPlayed = false;
}

} // namespace Vantorra

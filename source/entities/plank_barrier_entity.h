#pragma once

// A wooden barrier across the road that bursts into planks and footings (flying debris) the moment
// anything but the track touches it or it is pushed faster than 0.5 units per second. A single barrier
// breaks into three pieces, a double one into four. The pieces stay until the racecar's restart removes
// every piece of debris; the barrier itself comes back intact at its reset.

#include "entities/flying_debris_entity.h"
#include "entities/track_object_entities.h"

#include <vector>

namespace Vantorra
{

class PlankBarrierEntity : public PhysicalTrackObjectEntity
{
public:
    static const char* const kEntityType;
    static constexpr int kSingle = 0;
    static constexpr int kDouble = 1;
    // Pushed faster than this, the barrier breaks.
    static constexpr float kBreakingSpeed = 0.5f;

    // One piece of a broken barrier, unrotated at its local position.
    struct Piece
    {
        const char* meshFile;
        Moravel::Math::Vector3 position;
        Moravel::Math::Vector3 centerOffset;
        Moravel::Math::Vector3 size;
    };

    PlankBarrierEntity(const Moravel::Math::Matrix4& transform, const Moravel::Math::Vector3& offsetCom,
                       int kind);

    // The pieces of a kind in the order they fly off; any kind but double is single.
    static const std::vector<Piece>& GetPieces(int kind);

    void OnSimulate() override;
    void OnCollide(Ostrel::Game::Entity& other) override;
    void OnReset() override;

    // Once per attempt: the pieces fly off, the barrier disappears and lets go of its body.
    void BreakApart();

    int GetKind() const { return mKind; }
    bool IsBroken() const { return mBroken; }

private:
    void LaunchPiece(const Piece& piece);

    int mKind;
    bool mBroken;
};

} // namespace Vantorra

#pragma once

// The root of every object a track file places: it carries the catalogue's contact sound, penalty and
// throttle cut and handles contacts with the racecar. Trigger objects (track_object_entities.h) only sense
// the car; physical objects have a body the car can push around. Families of hazards derive from those two.

#include "entities/track_catalogues.h"
#include "gvn/graphics/gvn_graphic.h"
#include "moravel/game/mv_game_timer.h"
#include "physics/physical_entity.h"
#include "physics/physical_world_interface.h"

#include <string>

namespace Vantorra
{

class RacecarEntity;

class BaseTrackObjectEntity : public Physics::PhysicalEntity
{
public:
    // A contact sound plays at most this often for one object.
    static constexpr Moravel::Core::uint32 kContactSoundIntervalMs = 500;

    explicit BaseTrackObjectEntity(const std::string& entityType);
    ~BaseTrackObjectEntity() override = 0;

    // Builds and adds the body or trigger of the catalogue entry's physics, then places it by OnReset.
    virtual void CreatePhysics(Physics::PhysicalWorldInterface& world, PhysicsDefinition& definition) = 0;
    // Puts the body or trigger back at its spawn placement.
    virtual void OnReset() {}

    // For a restart: the penalty may apply again, and the object returns to its placement.
    void Reset();
    // The penalty step of a contact with the racecar: "apply_penalty" once per reset for a penalising
    // object, and on every contact step the throttle cut (and the end of a perfect run) for that car.
    void ApplyPenalty(RacecarEntity& racecar);

    // The catalogue values the track loader hands over; the penalty may apply again afterwards.
    void SetCatalogueValues(const std::string& contactEvent, Moravel::Core::int32 penalty,
                            Moravel::Core::int32 throttleCut);
    const std::string& GetContactEvent() const { return mContactEvent; }
    Moravel::Core::int32 GetPenalty() const { return mPenalty; }
    Moravel::Core::int32 GetThrottleCut() const { return mThrottleCut; }
    bool IsPenaltyApplied() const { return mPenaltyApplied; }
    const Moravel::Game::GameTimer& GetContactSoundTimer() const { return mContactSoundTimer; }

    Galvanor::Graphics::Graphic& GetGraphic() { return mGraphic; }
    const Galvanor::Graphics::Graphic& GetGraphic() const { return mGraphic; }

    void OnSimulate() override;
    // A racecar that touches the object hears its contact sound (at most every 500 ms, while it races with
    // shells left) and takes its penalty.
    void OnCollide(Ostrel::Game::Entity& other) override;

protected:
    void ClearPenaltyApplied() { mPenaltyApplied = false; }

private:
    Galvanor::Graphics::Graphic mGraphic;
    std::string mContactEvent;
    Moravel::Core::int32 mPenalty;
    Moravel::Core::int32 mThrottleCut;
    bool mPenaltyApplied;
    Moravel::Game::GameTimer mContactSoundTimer;
};

} // namespace Vantorra

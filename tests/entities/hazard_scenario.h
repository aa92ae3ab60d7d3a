#pragma once

// A race with hazards, headless: the racecar scenario (real Bullet world with a flat floor, the real car,
// the sound desk on OpenAL's loopback device, the game's event table and particle sheet) plus the
// racetrack entity with the game's own catalogues. Hazards are placed through the racetrack as the track
// loader places them, so its restart puts them back; sounds are told apart by the sound each event plays.

#include "entities/armed_track_objects.h"
#include "entities/racecar_scenario.h"
#include "entities/racetrack_entity.h"
#include "moravel/audio/mv_audio_manager.h"
#include "physics/physical_racecar_interface.h"
#include "physics/physical_world.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace VantorraTest
{

// Sets the contact values the world hands to the entities it dispatches a contact to.
class ContactDispatch : public Physics::BulletPhysicalWorld
{
public:
    static void SetImpulse(float impulse)
    {
        SetDispatchValues(Moravel::Math::Vector3(), Moravel::Math::Vector3(), impulse);
    }
};

class HazardScenarioTest : public RacecarScenarioTest
{
protected:
    void SetUp() override
    {
        RacecarScenarioTest::SetUp();
        mTrack.reset(new Vantorra::RacetrackEntity());
        mRace->manager->AddUnownedEntity(mTrack.get());
        StartAt(Moravel::Math::CreateTranslationMatrix(0.0f, 0.5f, 0.0f), 20);
    }

    void TearDown() override
    {
        // The track goes first and takes its objects out of the manager; the race then removes the rest.
        mRace->manager->RemoveEntity(mTrack.get());
        mTrack.reset();
        RacecarScenarioTest::TearDown();
    }

    // A hazard of the catalogue type placed as the track loader places it.
    template <typename Hazard> Hazard& Place(const std::string& type, const Moravel::Math::Matrix4& transform)
    {
        const Vantorra::TrackObjectDefinition* definition = nullptr;
        for (const Vantorra::TrackObjectDefinition& entry : mTrack->GetObjectCatalogue())
        {
            definition = type == entry.type ? &entry : definition;
        }
        EXPECT_NE(nullptr, definition) << type;
        const std::shared_ptr<Vantorra::BaseTrackObjectEntity> object =
            Vantorra::MakeArmedTrackObject(type, transform, definition->offsetCom);
        EXPECT_NE(nullptr, dynamic_cast<Hazard*>(object.get())) << type;
        mTrack->AddTrackObject(mRace->world, object, transform, *definition);
        return static_cast<Hazard&>(*object);
    }

    // Puts the car's chassis exactly at the position, at rest and upright, with its entity following.
    void PutCarAt(const Moravel::Math::Vector3& position)
    {
        mRace->Racecar().SetTransform(
            Moravel::Math::CreateTranslationMatrix(position.x, position.y, position.z));
        mRace->Racecar().SetLinearVelocity(Moravel::Math::Vector3());
        mRace->Racecar().SetAngularVelocity(Moravel::Math::Vector3());
        Car().SyncGraphics();
    }

    size_t Count(const std::string& entityType) const
    {
        return mRace->manager->GetEntitiesByType(entityType).size();
    }

    template <typename Type> Type* First(const std::string& entityType) const
    {
        const auto entities = mRace->manager->GetEntitiesByType(entityType);
        return entities.empty() ? nullptr : dynamic_cast<Type*>(entities.front());
    }

    size_t OneOffCount() const { return mRace->audio->GetOneOffs().size(); }

    std::unique_ptr<Vantorra::RacetrackEntity> mTrack;
};

} // namespace VantorraTest

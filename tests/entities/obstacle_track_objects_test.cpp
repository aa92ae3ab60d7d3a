// The catalogue types of the blocking, toppling, breaking and spiked track objects, and the classes the
// track loader makes of them.

#include "entities/domino_entity.h"
#include "entities/floor_hazard_entities.h"
#include "entities/moving_blocker_entity.h"
#include "entities/obstacle_track_objects.h"
#include "entities/plank_barrier_entity.h"

#include <gtest/gtest.h>

namespace
{

using Moravel::Math::CreateTranslationMatrix;
using Moravel::Math::Vector3;

// The loop checks what the type names have in common: class, entity type list and stored offset.
// Variants that share a class can't be told apart that way, so the checks after it look at the
// timed flag and the plank kind.
TEST(ObstacleTrackObjects, EachCatalogueTypeMakesItsOwnClass)
{
    const Moravel::Math::Matrix4 placement = CreateTranslationMatrix(3.0f, 1.0f, -7.0f);
    const Vector3 offset(0.0f, 0.45f, 0.0f);
    // The same offset of 0.45 up is passed for each row, so the table's offset is the one the
    // object must end up with. The oil spill drops it and reports zero; the other rows keep it.
    const struct
    {
        const char* type;
        const char* entityType;
        Vector3 offset;
    } cases[] = {
        {"oil_spill", "OilSpillEntity", Vector3(0.0f, 0.0f, 0.0f)},
        {"spike_strip", "SpikeStripEntity", offset},
        {"timed_spike_strip", "SpikeStripEntity", offset},
        {"domino", "DominoEntity", offset},
        {"blocker", "MovingBlockerEntity", offset},
        {"plank_barrier_single", "PlankBarrierEntity", offset},
        {"plank_barrier_double", "PlankBarrierEntity", offset},
    };
    for (const auto& entry : cases)
    {
        const auto object = Vantorra::MakeObstacleTrackObject(entry.type, placement, offset);
        ASSERT_NE(nullptr, object) << entry.type;
        // Comparing whole lists means an object that also reported a second type name would fail
        // here.
        EXPECT_EQ(std::list<std::string>{entry.entityType}, object->GetEntityTypes()) << entry.type;
        // The placement is compared only for triggers. An object that is neither kind makes the
        // reference cast in the other branch throw, which fails the test instead of skipping the
        // check.
        if (const auto* trigger = dynamic_cast<const Vantorra::TriggerTrackObjectEntity*>(object.get()))
        {
            EXPECT_EQ(entry.offset, trigger->GetOffsetCom()) << entry.type;
            EXPECT_EQ(placement, trigger->GetSpawnTransform()) << entry.type;
        }
        else
        {
            const auto& physical = dynamic_cast<const Vantorra::PhysicalTrackObjectEntity&>(*object);
            EXPECT_EQ(entry.offset, physical.GetOffsetCom()) << entry.type;
        }
    }
    const auto timed = Vantorra::MakeObstacleTrackObject("timed_spike_strip", placement, offset);
    EXPECT_TRUE(dynamic_cast<const Vantorra::SpikeStripEntity&>(*timed).IsTimed());
    EXPECT_FALSE(timed->IsCollidable()) << "lowered until its first raise";
    const auto plain = Vantorra::MakeObstacleTrackObject("spike_strip", placement, offset);
    EXPECT_FALSE(dynamic_cast<const Vantorra::SpikeStripEntity&>(*plain).IsTimed());
    // Unlike the timed strip, a plain one can be hit from the moment it is made.
    EXPECT_TRUE(plain->IsCollidable());
    const auto twoPlanks = Vantorra::MakeObstacleTrackObject("plank_barrier_double", placement, offset);
    EXPECT_EQ(Vantorra::PlankBarrierEntity::kDouble,
              dynamic_cast<const Vantorra::PlankBarrierEntity&>(*twoPlanks).GetKind());
    const auto onePlank = Vantorra::MakeObstacleTrackObject("plank_barrier_single", placement, offset);
    EXPECT_EQ(Vantorra::PlankBarrierEntity::kSingle,
              dynamic_cast<const Vantorra::PlankBarrierEntity&>(*onePlank).GetKind());

    // Lookup is by exact name: an empty string, a capital letter or a trailing space gives null,
    // as do names that belong to none of the types above.
    for (const char* other : {"", "Domino", "domino ", "tire_stack_triple", "exploding_barrel"})
    {
        EXPECT_EQ(nullptr, Vantorra::MakeObstacleTrackObject(other, placement, offset))
            << "'" << other << "'";
    }
}

} // namespace

// The racecar entity as built: its parts, the panel table, the graphics that follow the physical car, and
// the game's tuning record.

#include "entities/racecar_entity.h"
#include "entities/racecar_game_tuning.h"
#include "entities/racecar_scenario.h"
#include "gvn/graphics/gvn_material.h"
#include "physics/physical_racecar_interface.h"

#include <gtest/gtest.h>
#include <set>

namespace
{

using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;
using Vantorra::RacecarGameTuning;
using VantorraTest::RacecarScenarioTest;

// Multiplies in row-vector order: the first matrix acts on a point first, then the second, so a
// chain of products reads from the mesh outwards to the world.
Matrix4 Product(const Matrix4& first, const Matrix4& second)
{
    Matrix4 product;
    Moravel::Math::MultiplyMatrices(&product, &first, &second);
    return product;
}

// Compares the sixteen elements one by one with an absolute tolerance of 1e-5, since the expected
// product and the entity's own may round differently. EXPECT lets the loop go on after a mismatch,
// so a failure shows the whole pattern of wrong elements.
void ExpectMatrixNear(const Matrix4& expected, const Matrix4& actual, const std::string& what)
{
    for (int index = 0; index < 16; ++index)
    {
        EXPECT_NEAR(expected.m[index], actual.m[index], 1e-5f) << what << ", element " << index;
    }
}

TEST(RacecarPanels, SixteenPanelsWithTheHeadlightsOnBothSides)
{
    const std::vector<Vantorra::DebrisPanel>& panels = Vantorra::GetDebrisPanelTable();
    // Stops the test on a shorter table, because the checks below index panels up to 15.
    ASSERT_EQ(16u, panels.size());
    EXPECT_EQ("debris_hood", panels.front().name);
    EXPECT_EQ("data/meshes/racecar/debris_hood.msh", Vantorra::GetPanelMeshFile(panels.front()));
    std::multiset<std::string> names;
    for (const Vantorra::DebrisPanel& panel : panels)
    {
        names.insert(panel.name);
    }
    // The multiset keeps duplicates. Sixteen rows, two of them headlights, and fifteen distinct
    // names together prove that no other name repeats.
    EXPECT_EQ(2u, names.count("debris_headlights"));
    EXPECT_EQ(15u, std::set<std::string>(names.begin(), names.end()).size());
    // The two headlights and the two doors mirror each other.
    EXPECT_FLOAT_EQ(-panels[14].offset.x, panels[15].offset.x);
    EXPECT_FLOAT_EQ(-panels[6].centerOffset.x, panels[9].centerOffset.x);
    EXPECT_FLOAT_EQ(0.15f, panels[4].centerOffset.y) << "the rear bumper's centre sits above its origin";
}

TEST(RacecarGameTuning, PhysicsDefaultsFollowedByTheGameValues)
{
    const RacecarGameTuning tuning;
    const Physics::RacecarTuning physics;
    // Both records are default-built, so exact equality holds: the game record starts with the
    // physics values, unchanged and in the same order.
    for (size_t field = 0; field < Physics::RacecarTuning::kValueCount; ++field)
    {
        EXPECT_EQ(physics[field], tuning[field]) << field;
    }
    // Field 53 pairs with game[0], 15, and field 68 with game[15], 2.0. A field added to the
    // record needs a value added here too, or the loop below reads past the end of the table.
    const float game[] = {15,    60,     80,   900,  7600,  6000, 40, 0.3f,
                          0.05f, 6.995f, 1.2f, 0.5f, 0.25f, 5,    5,  2.0f};
    for (size_t field = 53; field < RacecarGameTuning::kTotalValueCount; ++field)
    {
        EXPECT_FLOAT_EQ(game[field - 53], tuning[field]) << field;
    }
    EXPECT_FALSE(tuning.flag);
}

using RacecarEntityParts = RacecarScenarioTest;

TEST_F(RacecarEntityParts, BuiltWithBodyWheelsAndPanelMeshes)
{
    Vantorra::RacecarEntity& car = Car();
    EXPECT_TRUE(car.IsEntityOfType("RacecarEntity"));
    EXPECT_TRUE(car.IsCollidable());
    EXPECT_TRUE(car.GetBodyGraphic().IsVisible());
    // The frame starts hidden, yet its mesh must already be loaded, as checked below.
    EXPECT_FALSE(car.GetFrameGraphic().IsVisible());
    EXPECT_TRUE(car.GetBodyGraphic().GetMesh().IsValid());
    EXPECT_TRUE(car.GetFrameGraphic().GetMesh().IsValid());
    for (size_t wheel = 0; wheel < 4; ++wheel)
    {
        // Wheels 0 and 1 are the front pair, 2 and 3 the rear pair.
        EXPECT_EQ(wheel >= 2, car.GetWheel(wheel).isRear) << wheel;
        EXPECT_TRUE(car.GetWheel(wheel).graphic.GetMesh().IsValid());
        EXPECT_FLOAT_EQ(0.1f, car.GetWheel(wheel).driftMarks.GetWidth());
    }
    EXPECT_EQ(car.GetWheel(0).graphic.GetMesh(), car.GetWheel(3).graphic.GetMesh()) << "one wheel mesh";
    ASSERT_EQ(16u, car.GetPanelMeshes().size());
    for (const Galvanor::Core::MeshHandle& mesh : car.GetPanelMeshes())
    {
        EXPECT_TRUE(mesh.IsValid());
    }
    EXPECT_EQ(car.GetPanelMeshes()[14], car.GetPanelMeshes()[15]) << "both headlights share their mesh";
    EXPECT_EQ(3, car.mShells);
    EXPECT_FLOAT_EQ(1.0f, car.GetScale());
    EXPECT_FALSE(car.mIsStarted || car.mIsFinished || car.mIsPerfectRun || car.mIsResetRequested);
}

// The first car of the run registers the two wheel materials; later cars find them and add nothing.
TEST_F(RacecarEntityParts, TheFirstCarRegistersTheWheelMaterialsOnce)
{
    struct Case
    {
        const char* name;
        Moravel::Core::uint32 tint;
    };
    // The tints carry alpha in the top byte: 0xFFFF0000 is opaque red, 0xFF808080 opaque mid grey.
    const Case cases[] = {{"WheelDrift", 0xFFFF0000u}, {"WheelGrip", 0xFF808080u}};
    for (const Case& wheel : cases)
    {
        const Galvanor::Graphics::MaterialHandle handle = Galvanor::Graphics::GetMaterialHandle(wheel.name);
        ASSERT_NE(Galvanor::Graphics::InvalidMaterialHandle(), handle) << wheel.name;
        const Galvanor::Graphics::Material& material = Galvanor::Graphics::GetMaterial(handle);
        EXPECT_EQ(wheel.tint, material.GetTintColor().GetColorARGB()) << wheel.name;
        EXPECT_FALSE(material.GetAlbedoTexture().IsValid()) << wheel.name;
    }

    const Moravel::Core::uint32 count = Galvanor::Graphics::GetMaterialCount();
    // Ends the old race before the next one is built. Passing the new Race straight to reset would
    // construct it while the old world, car and audio were still alive.
    mRace.reset();
    mRace.reset(new VantorraTest::Race());
    EXPECT_EQ(count, Galvanor::Graphics::GetMaterialCount());
    EXPECT_EQ(0xFFFF0000u, Galvanor::Graphics::GetMaterial("WheelDrift").GetTintColor().GetColorARGB());
}

// The body sits 0.2 x scale below the chassis and both car graphics and the wheels carry the scale.
TEST_F(RacecarEntityParts, GraphicsFollowThePhysicalCar)
{
    // The 0.4 radian turn about y puts values off the diagonal, so a graphic that ignored the
    // car's rotation would fail.
    StartAt(Moravel::Math::CreateRotationMatrix(Vector3(0, 1, 0), 0.4f), 50);
    // Both passes use the same car, so the order matters: full size first, then 0.8 after one hit.
    for (float scale : {1.0f, 0.8f})
    {
        if (scale < 1.0f)
        {
            Car().TakeDamage();
            // Runs the manager's updates, so that the graphics carry the new scale before they are
            // compared.
            mRace->Step(20);
        }
        const Physics::PhysicalRacecarInterface& racecar = mRace->Racecar();
        const Matrix4 chassis = racecar.GetTransform();
        const Matrix4 scaled = Moravel::Math::CreateScaleMatrix(scale, scale, scale);
        ExpectMatrixNear(chassis, Car().GetTransform(), "entity");
        // Scale acts first, then the drop, then the chassis. The scale matrix doesn't reach a
        // translation applied after it, so the drop is multiplied by hand: at 0.8 the body sits
        // 0.16 lower.
        ExpectMatrixNear(
            Product(Product(scaled, Moravel::Math::CreateTranslationMatrix(0, -0.2f * scale, 0)), chassis),
            Car().GetBodyGraphic().GetTransform(), "body");
        ExpectMatrixNear(Product(scaled, chassis), Car().GetFrameGraphic().GetTransform(), "frame");
        for (size_t wheel = 0; wheel < 4; ++wheel)
        {
            ExpectMatrixNear(Product(scaled, racecar.GetWheelTransform(wheel)),
                             Car().GetWheel(wheel).graphic.GetTransform(), "wheel " + std::to_string(wheel));
        }
    }
}

} // namespace

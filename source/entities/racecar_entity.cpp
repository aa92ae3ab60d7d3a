/*
 * Builds the racecar entity around a physics chassis it is handed and keeps meshes, emitters, skid
 * marks and size in step with it. The constructor loads the meshes and ties the chassis to the
 * entity; placing the car and giving it its physical size are left to ResetRacecar. ApplyScale
 * turns the shell count and the scale into a visible mesh, fills the shared tuning table and has
 * the world rebuild the car, so both members must be set before the call. The pose flows one way:
 * SyncGraphics reads the chassis and moves the graphics after it.
 */
#include "entities/racecar_entity.h"

#include "entities/entity_math.h"
#include "entities/racecar_game_tuning.h"
#include "gvn/graphics/gvn_material.h"
#include "physics/physical_racecar.h"
#include "physics/physical_racecar_interface.h"
#include "physics/physical_world_interface.h"

namespace Vantorra
{

using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;

namespace
{

const char* const kBodyMesh = "data/meshes/racecar/racecar.msh";
const char* const kFrameMesh = "data/meshes/racecar/racecar_frame.msh";
const char* const kWheelMesh = "data/meshes/racecar/wheel.msh";
const float kSkidmarkWidth = 0.1f;
const char* const kParticleSheet = "particles";

// Plain tints by which a wheel can show whether it slides (red) or grips (grey) while the handling is tuned.
// The material table only grows, so they are registered once per run, by the first car built; a name
// already in the table keeps its record rather than making a report that would end the game.
void RegisterWheelMaterials()
{
    static bool registered = false;
    if (registered)
    {
        return;
    }
    registered = true;
    const Moravel::Graphics::TextureHandle noAlbedo = Moravel::Graphics::TextureHandle::InvalidHandle();
    Galvanor::Graphics::Material drift(Moravel::Graphics::Color(0xFFFFFFFFu), noAlbedo);
    drift.SetTintColor(Moravel::Graphics::Color(0xFFFF0000u));
    Galvanor::Graphics::FindOrAddMaterial("WheelDrift", drift);
    Galvanor::Graphics::Material grip(Moravel::Graphics::Color(0xFFFFFFFFu), noAlbedo);
    grip.SetTintColor(Moravel::Graphics::Color(0xFF808080u));
    Galvanor::Graphics::FindOrAddMaterial("WheelGrip", grip);
}

} // namespace

const char* const RacecarEntity::kEntityType = "RacecarEntity";

// The table is built on the first call and lives until the program ends. Positions are in the
// car's own space at full size, with the front at negative z; EjectPanel multiplies them by the
// car's scale, so an x of 0.401879 becomes about 0.3215 at scale 0.8. The headlights have two
// rows, left and right, with one mesh.
const std::vector<DebrisPanel>& GetDebrisPanelTable()
{
    static const std::vector<DebrisPanel> kPanels = {
        {"debris_hood", {0.0f, 0.424245f, -0.532537f}, {0.6f, 0.15f, 0.35f}, {0.0f, 0.0f, 0.0f}},
        {"debris_roof", {0.0f, 0.68088f, -0.023185f}, {0.6f, 0.2f, 0.3f}, {0.0f, 0.0f, 0.0f}},
        {"debris_trunk", {0.0f, 0.446519f, 0.630635f}, {0.55f, 0.2f, 0.3f}, {0.0f, 0.0f, 0.0f}},
        {"debris_front_bumper", {0.0f, 0.138876f, -0.765735f}, {0.6f, 0.2f, 0.2f}, {0.0f, 0.0f, 0.0f}},
        {"debris_rear_bumper", {0.0f, 0.264582f, 0.721801f}, {0.55f, 0.4f, 0.3f}, {0.0f, 0.15f, 0.0f}},
        {"debris_skirt_left", {-0.401879f, 0.20301f, -0.011536f}, {0.15f, 0.2f, 1.3f}, {0.0f, 0.0f, 0.0f}},
        {"debris_door_left",
         {-0.337493f, 0.443646f, -0.134623f},
         {0.2f, 0.5f, 0.5f},
         {-0.337493f, 0.45f, -0.2f}},
        {"debris_rear_quarter_left",
         {-0.33805f, 0.474314f, 0.182959f},
         {0.3f, 0.2f, 0.3f},
         {0.0f, 0.0f, 0.0f}},
        {"debris_skirt_right", {0.401879f, 0.20301f, -0.011536f}, {0.15f, 0.2f, 1.3f}, {0.0f, 0.0f, 0.0f}},
        {"debris_door_right",
         {0.337493f, 0.443646f, -0.134623f},
         {0.2f, 0.5f, 0.5f},
         {0.337493f, 0.45f, -0.2f}},
        {"debris_rear_quarter_right",
         {0.33805f, 0.474314f, 0.182959f},
         {0.3f, 0.2f, 0.3f},
         {0.0f, 0.0f, 0.0f}},
        {"debris_diffuser", {0.36011f, 0.12731f, 0.672806f}, {0.6f, 0.2f, 0.3f}, {0.0f, 0.0f, 0.0f}},
        {"debris_grill", {0.36011f, 0.278262f, -0.727548f}, {0.5f, 0.2f, 0.3f}, {0.0f, 0.0f, 0.0f}},
        {"debris_wing", {0.36011f, 0.63112f, 0.625871f}, {0.6f, 0.2f, 0.3f}, {0.0f, 0.0f, 0.0f}},
        {"debris_headlights", {-0.113617f, 0.289248f, -0.78409f}, {0.3f, 0.2f, 0.3f}, {0.0f, 0.0f, 0.0f}},
        {"debris_headlights", {0.113617f, 0.289248f, -0.78409f}, {0.3f, 0.2f, 0.3f}, {0.0f, 0.0f, 0.0f}},
    };
    return kPanels;
}

// The constructor's preloading and EjectPanel both take the path from here, so a panel that flies
// off asks for a mesh that is already loaded. The name debris_hood gives
// data/meshes/racecar/debris_hood.msh.
std::string GetPanelMeshFile(const DebrisPanel& panel)
{
    return "data/meshes/racecar/" + panel.name + ".msh";
}

RacecarWheel::RacecarWheel()
    : driftMarks(kSkidmarkWidth), oilMarks(kSkidmarkWidth), driftEmitter(kParticleSheet, "tire_drift"),
      isRear(false), driftMarkActive(false), oilMarkActive(false), wasOnGround(false)
{
}

RacecarEntity::RacecarEntity(Physics::PhysicalWorldInterface* world,
                             Physics::PhysicalRacecarInterface* racecar)
    : PhysicalEntity(kEntityType), mShells(kShellCount), mIsStarted(false), mIsFinished(false),
      mIsPerfectRun(false), mIsResetRequested(false), mWorld(world), mRacecar(racecar),
      mSplashEmitter(kParticleSheet, "water_splash"), mPanels(GetDebrisPanelTable()), mScale(1.0f),
      mIsReversing(false), mHasSplashed(false), mIsDrifting(false)
{
    mRacecar->SetEntity(this);
    SetCollidable(true);
    mBodyGraphic.SetMesh(kBodyMesh);
    mFrameGraphic.SetMesh(kFrameMesh);
    mFrameGraphic.SetVisible(false);
    for (size_t wheel = 0; wheel < kWheelCount; ++wheel)
    {
        mWheels[wheel].reset(new RacecarWheel());
        mWheels[wheel]->graphic.SetMesh(kWheelMesh);
        // Wheels 0 and 1 are front, 2 and 3 rear. The same index goes to the physics in
        // GetWheelTransform and IsWheelOnGround, so the order must match there; otherwise smoke
        // and drift marks would come from the wrong axle.
        mWheels[wheel]->isRear = wheel >= 2;
    }
    RegisterWheelMaterials();
    // Kept loaded so that sixteen panels flying off in one step read no file.
    mPanelMeshes.reserve(mPanels.size());
    for (const DebrisPanel& panel : mPanels)
    {
        // One handle per table row, so a mesh listed twice is held twice; the destructor gives
        // back each valid one.
        mPanelMeshes.push_back(Galvanor::Core::theMeshManager.CreateMeshFromFile(GetPanelMeshFile(panel)));
    }
}

RacecarEntity::~RacecarEntity()
{
    for (const Galvanor::Core::MeshHandle& mesh : mPanelMeshes)
    {
        if (mesh.IsValid())
        {
            Galvanor::Core::theMeshManager.DestroyMeshReference(mesh);
        }
    }
    // The world may outlive the entity: its contacts must not reach a deleted entity. A world that was
    // destroyed first has no chassis left to untag.
    const Physics::BulletPhysicalRacecar* bulletCar = dynamic_cast<Physics::BulletPhysicalRacecar*>(mRacecar);
    // The cast gives null for a car of another implementation, which is then untagged in any case.
    // A Bullet car is untagged only while it still has a chassis body.
    if (nullptr == bulletCar || nullptr != bulletCar->GetChassisBody())
    {
        mRacecar->SetEntity(nullptr);
    }
}

void RacecarEntity::OnAdd()
{
    PhysicalEntity::OnAdd();
}

void RacecarEntity::OnRemove()
{
    PhysicalEntity::OnRemove();
}

// The sizes are worked out from the full-size car, not from the current table entries, so repeated
// calls do not shrink it further. With scale 0.8 the wheel radius is 0.15805 * 0.8 = 0.12644;
// after a second hit, at 0.64, it is about 0.1012.
void RacecarEntity::ApplyScale()
{
    mBodyGraphic.SetVisible(mShells > 0);
    mFrameGraphic.SetVisible(0 == mShells);

    const float s = mScale;
    RacecarGameTuning& tuning = GetRacecarGameTuning();
    tuning[RacecarGameTuning::OffsetScale] = s;
    tuning[RacecarGameTuning::FrontWheelRadius] = 0.15805f * s;
    tuning[RacecarGameTuning::RearWheelRadius] = 0.15805f * s;
    tuning[RacecarGameTuning::BodyOffsetX] = 0.0f;
    tuning[RacecarGameTuning::BodyOffsetX + 1] = 0.11f * s;
    tuning[RacecarGameTuning::BodyOffsetX + 2] = 0.0f;
    tuning[RacecarGameTuning::BodyWidth] = 0.725f * s;
    tuning[RacecarGameTuning::BodyHeight] = 0.3f * s;
    tuning[RacecarGameTuning::BodyLength] = 1.355f * s;
    tuning[RacecarGameTuning::FrontRestLength] = 0.2f;
    tuning[RacecarGameTuning::RearRestLength] = 0.2f;
    tuning[RacecarGameTuning::TrackWidth] = 0.73246f * s;
    tuning[RacecarGameTuning::Wheelbase] = 0.9f * s;
    tuning[RacecarGameTuning::ConnectionHeight] = 0.0f;
    // Maximum suspension travel in centimetres, front and rear.
    tuning[RacecarGameTuning::FrontVehicleTuning + 3] = 31.915f * s;
    tuning[RacecarGameTuning::RearVehicleTuning + 3] = 31.915f * s;

    // The order matters: the rebuild must find the new values, and the tag is set again afterwards
    // so that contacts of the rebuilt car still lead to this entity.
    Physics::SetRacecarTuning(tuning);
    mWorld->RebuildRacecar();
    mRacecar->SetEntity(this);

    for (const std::unique_ptr<RacecarWheel>& wheel : mWheels)
    {
        wheel->driftMarks.SetWidth(kSkidmarkWidth * s);
        wheel->oilMarks.SetWidth(kSkidmarkWidth * s);
    }
}

void RacecarEntity::SyncGraphics()
{
    const float s = mScale;
    const Matrix4 chassis = mRacecar->GetTransform();
    SetTransform(chassis);
    // Products apply from left to right: the mesh is scaled, lowered by 0.2 times the scale and
    // then carried along by the chassis. At 0.8 the body sits 0.16 lower, while the frame is not
    // lowered.
    const Matrix4 lowered =
        Product(UniformScale(s), Moravel::Math::CreateTranslationMatrix(0.0f, -0.2f * s, 0.0f));
    mBodyGraphic.SetTransform(Product(lowered, chassis));
    mFrameGraphic.SetTransform(Product(UniformScale(s), chassis));
    for (size_t wheel = 0; wheel < kWheelCount; ++wheel)
    {
        const Matrix4 placement = mRacecar->GetWheelTransform(wheel);
        mWheels[wheel]->graphic.SetTransform(Product(UniformScale(s), placement));
        mWheels[wheel]->driftEmitter.transform = placement;
    }
}

void RacecarEntity::OnUpdate(float deltaTime)
{
    PhysicalEntity::OnUpdate(deltaTime);
    // Comes first, so that the wheel emitters below work at the wheels' present places.
    SyncGraphics();
    for (const std::unique_ptr<RacecarWheel>& wheel : mWheels)
    {
        wheel->driftEmitter.Update(deltaTime);
    }
    mSplashEmitter.transform = mRacecar->GetTransform();
    mSplashEmitter.Update(deltaTime);
}

void RacecarEntity::OnRender()
{
    PhysicalEntity::OnRender();
    for (const std::unique_ptr<RacecarWheel>& wheel : mWheels)
    {
        // Drawn whether or not a wheel touches the road, so old marks stay in view until
        // ResetRacecar clears them.
        wheel->driftMarks.Render();
        wheel->oilMarks.Render();
    }
}

} // namespace Vantorra

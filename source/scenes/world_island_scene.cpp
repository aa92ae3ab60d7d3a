/*
 * Runs the 3D island behind the level menus, along with the helpers those menus share. A child
 * scene is named through SetChildScene, taken over in OnOpen, and from then on gets the island's
 * open, simulate, update, render and close calls through GetChild. OnOpen builds the physics
 * world, track and water, and OnClose takes them down, keeping the world until the track and
 * entities have let go. File-level state tells a child whether the island is open and holds the
 * colour table, which outlasts single openings.
 */
#include "scenes/world_island_scene.h"

#include "physics/collision_mesh.h"
#include "game/user_settings.h"
#include "gvn/graphics/gvn_particle_manager.h"
#include "moravel/application/mv_screen_size.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/graphics/mv_basic_shapes.h"
#include "renderer/blur_post_process.h"
#include "scenes/scene_manager.h"
#include "scenes/world_shaders.h"

#include <cmath>

namespace Vantorra
{

namespace
{

// The requested child is kept apart from the current one, so that a request made while the island
// is open cannot redirect OnClose to a scene that OnOpen never opened.
SceneIdentifier sRequestedChild = kLevelSelectScene;
SceneIdentifier sCurrentChild = kLevelSelectScene;
bool sIsOpen = false;
Moravel::Graphics::TextureHandle sColorTable;

// Simulated seconds per radian of the orbit.
const float kOrbitSecondsPerRadian = 50.0f;
// Added once per OnSimulate: a full circle of 2 pi radians takes about 314 simulated seconds, or
// some 31,400 steps.
const float kStepSeconds = 0.01f;

using Galvanor::Graphics::theShaderManager;

} // namespace

const char* const WorldIslandScene::kIslandTrackFile = "data/tracks/just_an_island.trk";
const char* const WorldIslandScene::kColorTableFile = "data/textures/color_table.png";

// Child scenes

WorldIslandChildScene::WorldIslandChildScene(Moravel::Graphics::PixelSpace width, Moravel::Graphics::PixelSpace height,
                                             InterfaceAlignment alignment)
    : BaseInterfaceScene(width, height, alignment)
{
}

WorldIslandChildScene::~WorldIslandChildScene() {}

bool WorldIslandChildScene::RequireOpenWorldIsland(const char* file, int line, SceneIdentifier self)
{
    if (WorldIslandScene::IsOpen())
    {
        return true;
    }
    Moravel::Core::Error::ReportError(file, line, "You must choose kWorldIslandScene with ChildScene set.");
    if (WorldIslandScene::IsOpen())
    {
        return true;
    }
    // The request comes before the scene change, because OnOpen reads it to learn which child to
    // drive.
    WorldIslandScene::SetChildScene(self);
    SceneManager::ChangeToScene(kWorldIslandScene);
    return false;
}

void WorldIslandChildScene::StepFadeIn(Moravel::Game::GameTimer& timer, const Moravel::Game::GameTimer& fadeTime)
{
    if (timer.IsZero())
    {
        return;
    }
    const Moravel::Graphics::Color opaque(0xFFFFFFFFu);
    mInterfaceColor = Moravel::Graphics::Color::Lerp(opaque, Moravel::Graphics::Color(Moravel::Graphics::Transparent),
                                                     timer.GetPercentageOf(fadeTime));
    // The blend above used the time left before this step, so the last one falls short of opaque.
    // The exact colour is set here, as later calls return early on a zero timer.
    if (timer.DecrementStep())
    {
        mInterfaceColor = opaque;
    }
}

Moravel::Graphics::BoxShape* WorldIslandChildScene::CreateBackdrop()
{
    Moravel::Graphics::BoxShape* backdrop = new Moravel::Graphics::BoxShape(
        Moravel::Graphics::Color(0x15000000u), Moravel::Math::Vector2{960.0f, 540.0f}, 1920.0f, 1080.0f);
    backdrop->SetOrigin(Moravel::Graphics::Center, Moravel::Math::Vector2{0.0f, 0.0f});
    backdrop->SetPosition(960.0f, 540.0f);
    return backdrop;
}

void WorldIslandChildScene::AddBackdrop()
{
    Moravel::Graphics::BoxShape* backdrop = CreateBackdrop();
    AddManagedGraphic(backdrop);
    SetWindowBackdrop(backdrop);
}

// The island

WorldIslandScene::WorldIslandScene()
    : Galvanor::Game::GameScene(GetIslandFieldOfView(kWorldVerticalFieldOfView), true, 0.5f, 500.0f),
      mWater(theWaterEffectShader), mOrbitTime(0.0f)
{
    // Loaded once and kept for the run; the texture cache brings it back with every new graphics context.
    if (!sColorTable.IsValid())
    {
        sColorTable = Moravel::Graphics::theTextureManager.CreateTextureFromFile(kColorTableFile, true);
    }
    SetHighDetailShader(theHighDetailShader);
    SetLowDetailShader(theLowDetailShader);
    mWater.SetVisible(false);
}

WorldIslandScene::~WorldIslandScene()
{
    // The one island of the program goes at shut-down; a later one starts afresh.
    sIsOpen = false;
    sRequestedChild = kLevelSelectScene;
    sCurrentChild = kLevelSelectScene;
    // Track and entity list let go before the world does. mEntityManager is declared before
    // mRacetrack and mWater and so outlives them; emptying it here keeps it from holding destroyed
    // entities. The world is tested first, since OnClose may already have destroyed it.
    mRacetrack.ClearTrack();
    mEntityManager.RemoveAllEntities();
    if (mPhysicalWorld.IsWorldCreated())
    {
        mPhysicalWorld.DestroyWorld();
    }
}

void WorldIslandScene::SetChildScene(const SceneIdentifier& identifier)
{
    sRequestedChild = identifier;
}

bool WorldIslandScene::IsOpen()
{
    return sIsOpen;
}

const Moravel::Graphics::TextureHandle& WorldIslandScene::GetColorTable()
{
    return sColorTable;
}

// Target and position share one angle around x 0, z 1000, so the camera stays 14 units farther out
// and 9 higher than its target and looks inwards. At time 0 the target is (0, 3, 1005) and the
// position (0, 12, 1019); a quarter circle later, at about 78.5 seconds, they are (5, 3, 1000) and
// (19, 12, 1000).
Moravel::Math::Vector3 WorldIslandScene::GetOrbitTarget(float orbitTime)
{
    const float angle = orbitTime / kOrbitSecondsPerRadian;
    return Moravel::Math::Vector3{5.0f * std::sin(angle), 3.0f, 1000.0f + 5.0f * std::cos(angle)};
}

Moravel::Math::Vector3 WorldIslandScene::GetOrbitPosition(float orbitTime)
{
    const float angle = orbitTime / kOrbitSecondsPerRadian;
    return Moravel::Math::Vector3{19.0f * std::sin(angle), 12.0f, 1000.0f + 19.0f * std::cos(angle)};
}

WorldIslandChildScene* WorldIslandScene::GetChild() const
{
    return SceneManager::GetScene<WorldIslandChildScene>(sCurrentChild);
}

void WorldIslandScene::OnOpen()
{
    sCurrentChild = sRequestedChild;
    // Set before the child opens, so that RequireOpenWorldIsland, called from a child's OnOpen,
    // finds the island open and does not ask for another scene change.
    sIsOpen = true;
    Galvanor::Game::GameScene::OnOpen();
    if (WorldIslandChildScene* child = GetChild())
    {
        child->OnOpen();
    }
    DisableAmbientOcclusion();
    mEntityManager.RemoveAllEntities();
    RemoveAllEntities();
    mPhysicalWorld.CreateWorld(Physics::CollisionMesh());
    Galvanor::Graphics::theParticleManager.ClearParticles();
    mEntityManager.AddUnownedEntity(&mRacetrack);
    mRacetrack.LoadTrack(kIslandTrackFile, mPhysicalWorld);
    // A starting view that lasts until the first OnSimulate puts the camera on its orbit.
    // mOrbitTime is not reset here, so a reopened island carries on where the orbit stopped.
    GetCamera().LookAt(Moravel::Math::Vector3{0.0f, 0.0f, 0.0f}, Moravel::Math::Vector3{20.0f, 20.0f, 20.0f},
                       Moravel::Math::Vector3{0.0f, 1.0f, 0.0f});
    GetLighting().Apply();
    mWater.SetVisible(true);
    mEntityManager.AddUnownedEntity(&mWater);
    Galvanor::Graphics::EnvironmentMapSettings environment;
    environment.size = 256;
    environment.updateEveryFrame = false;
    SetEnvironmentMap(0, environment);
    ApplyShadowSettings();
}

// Called from OnOpen alone, so a shadow setting changed while the island is open counts from its
// next opening.
void WorldIslandScene::ApplyShadowSettings()
{
    if (!GetUserSettings().show_shadows)
    {
        DisableShadows();
        return;
    }
    // The engine's defaults, with shadows reaching twice as far over the open island.
    Galvanor::Graphics::ShadowSettings shadows;
    shadows.shadowDistance = 1000.0f;
    shadows.singlePass = GetUserSettings().single_pass_shadows;
    EnableShadows(shadows);
}

// Track and entities go before the physics world the track was loaded into. The child closes while
// sIsOpen is still true, and GetChild still looks up the scene that OnOpen opened, whatever
// SetChildScene has named since.
void WorldIslandScene::OnClose()
{
    mRacetrack.ClearTrack();
    mEntityManager.RemoveAllEntities();
    mPhysicalWorld.DestroyWorld();
    mWater.SetVisible(false);
    if (WorldIslandChildScene* child = GetChild())
    {
        child->OnClose();
    }
    Galvanor::Game::GameScene::OnClose();
    sIsOpen = false;
}

void WorldIslandScene::OnSimulate()
{
    Galvanor::Game::GameScene::OnSimulate();
    mOrbitTime += kStepSeconds;
    GetCamera().LookAt(GetOrbitTarget(mOrbitTime), GetOrbitPosition(mOrbitTime),
                       Moravel::Math::Vector3{0.0f, 1.0f, 0.0f});
    if (WorldIslandChildScene* child = GetChild())
    {
        child->OnSimulate();
    }
    mEntityManager.Simulate();
}

void WorldIslandScene::OnUpdate(float deltaTime)
{
    // The window may have been resized since the scene was built: the view keeps the shape of the window, as
    // in a window of that size from the start.
    GetCamera().SetFieldOfView(GetIslandFieldOfView(kWorldVerticalFieldOfView));
    Galvanor::Game::GameScene::OnUpdate(deltaTime);
    if (WorldIslandChildScene* child = GetChild())
    {
        child->OnUpdate(deltaTime);
    }
    mEntityManager.Update(deltaTime);
    mWater.SetVisible(true);
    mWater.FollowCamera(GetCamera());
    SetFrameUniforms();
}

void WorldIslandScene::SetFrameUniforms()
{
    Moravel::Graphics::theTextureManager.BindTexture(sColorTable, kColorTableUnit);
    const Galvanor::Graphics::Camera& camera = GetCamera();
    for (const Galvanor::Graphics::ShaderHandle* shader : {&theHighDetailShader, &theLowDetailShader})
    {
        if (!shader->IsValid())
        {
            continue;
        }
        theShaderManager.SetShaderUniform(*shader, "sColorTableTexture", static_cast<int>(kColorTableUnit));
        // Tells the lit programs whether the table loaded; without it the colours stay ungraded.
        theShaderManager.SetShaderUniform(*shader, "uColorTableBound", sColorTable.IsValid() ? 1 : 0);
        theShaderManager.SetShaderUniform(*shader, "uFrameCounterBeat", 0);
        theShaderManager.SetShaderUniformFloat(*shader, "uNearPlane", camera.GetNearPlane());
        theShaderManager.SetShaderUniformFloat(*shader, "uFarPlane", camera.GetFarPlane());
        theShaderManager.SetShaderUniformVector3(*shader, "uPlayerPositionWS", 0.0f, 0.0f, 0.0f);
    }
}

void WorldIslandScene::OnRenderPerspective()
{
    GetLighting().Apply();
    RenderSceneGraphics();
    mEntityManager.Render();
}

bool WorldIslandScene::IsFinalTargetRead() const
{
    return GetUserSettings().blur_effect;
}

void WorldIslandScene::OnRenderFinal()
{
    // The blur comes before the base class finishes the frame, and the child renders after both,
    // so the menu stays sharp over a blurred picture. Without a target the blur is skipped.
    if (IsFinalTargetRead())
    {
        if (Moravel::Graphics::RenderTarget* picture = GetPerspectiveSceneTarget())
        {
            BlurRenderTarget(*picture);
        }
    }
    Galvanor::Game::GameScene::OnRenderFinal();
    if (WorldIslandChildScene* child = GetChild())
    {
        child->Render();
    }
}

// The angle itself is multiplied by the aspect ratio: a 16:9 window turns 0.925 radians into about
// 1.644, or 94 degrees.
float GetIslandFieldOfView(float verticalAngle)
{
    return Moravel::Graphics::ScreenAspectRatio() * verticalAngle;
}

void DrawDebugGrid(Galvanor::Graphics::Visualization& visualization, float size, float spacing)
{
    visualization.ClearVisuals(false);
    const float half = size / 2.0f;
    // Lines on each side of the centre, rounded down: size 100 and spacing 10 give 5, drawn from
    // 10 to 50 both ways, while spacing 30 gives 1. Spacing must be above zero, since it divides.
    const int lines = static_cast<int>(size / spacing / 2.0f);
    const Moravel::Core::uint32 gridColor = 0xff004000u;
    using Moravel::Math::Vector3;
    for (int i = 1; i <= lines; ++i)
    {
        const float d = static_cast<float>(i) * spacing;
        visualization.AddLine(Vector3{-half, 0.0f, d}, Vector3{half, 0.0f, d}, gridColor);
        visualization.AddLine(Vector3{-half, 0.0f, -d}, Vector3{half, 0.0f, -d}, gridColor);
        visualization.AddLine(Vector3{d, 0.0f, -half}, Vector3{d, 0.0f, half}, gridColor);
        visualization.AddLine(Vector3{-d, 0.0f, -half}, Vector3{-d, 0.0f, half}, gridColor);
    }
    const Vector3 origin{0.0f, 0.0f, 0.0f};
    // The loop starts at 1 and leaves the two centre lines to the axes: x red, y green, z blue,
    // with the negative halves darker.
    visualization.AddLine(origin, Vector3{half, 0.0f, 0.0f}, 0xffff0000u);
    visualization.AddLine(origin, Vector3{-half, 0.0f, 0.0f}, 0xff880000u);
    visualization.AddLine(origin, Vector3{0.0f, half, 0.0f}, 0xff00ff00u);
    visualization.AddLine(origin, Vector3{0.0f, -half, 0.0f}, 0xff008800u);
    visualization.AddLine(origin, Vector3{0.0f, 0.0f, half}, 0xff0000ffu);
    visualization.AddLine(origin, Vector3{0.0f, 0.0f, -half}, 0xff000088u);
}

} // namespace Vantorra

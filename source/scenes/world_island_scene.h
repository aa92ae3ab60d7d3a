#pragma once

// The level menus shown over the island: WorldIslandChildScene is the interface scene type the island drives
// as its child (the level select and the level information scenes), WorldIslandScene the island itself. The
// child is chosen before the island opens with SetChildScene and taken at its next opening. The island is an
// engine 3D scene: while open it holds the island track in a physics world of its own, its camera circles the
// island once every 100 pi seconds of simulated time, and it draws its child's interface over the
// (optionally blurred) 3D picture.

#include "entities/racetrack_entity.h"
#include "entities/water_entity.h"
#include "gvn/game/gvn_game_scene.h"
#include "gvn/graphics/gvn_visualization.h"
#include "moravel/game/mv_game_timer.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "ostrel/ot_entity_manager.h"
#include "physics/physical_world.h"
#include "scenes/base_interface_scene.h"
#include "scenes/scene_identifiers.h"

namespace Moravel
{
namespace Graphics
{
class BoxShape;
}
} // namespace Moravel

namespace Vantorra
{

// The vertical field of view of the island's and the race's cameras: 53 degrees, widened by the window's
// aspect ratio as the engine camera takes it.
const float kWorldVerticalFieldOfView = 0.9250245f;

class WorldIslandChildScene : public BaseInterfaceScene
{
public:
    WorldIslandChildScene(Moravel::Graphics::PixelSpace width, Moravel::Graphics::PixelSpace height,
                          InterfaceAlignment alignment);
    ~WorldIslandChildScene() override;

protected:
    // A child opened without the island reports it and, should the report return, reopens itself through
    // the island; false then, and the caller's opening stops.
    bool RequireOpenWorldIsland(const char* file, int line, SceneIdentifier self);
    // One step of the menu's fade-in from transparent to opaque white.
    void StepFadeIn(Moravel::Game::GameTimer& timer, const Moravel::Game::GameTimer& fadeTime);
    // The faint shade over the island behind a menu; the caller owns it.
    static Moravel::Graphics::BoxShape* CreateBackdrop();
    // The shade added to the scene's graphics (owned), reaching the window's sides in a wide window.
    void AddBackdrop();
};

class WorldIslandScene : public Galvanor::Game::GameScene
{
public:
    static const char* const kIslandTrackFile;
    static const char* const kColorTableFile;
    // The colour table's texture unit; unit 8 holds the environment cube.
    static constexpr Moravel::Core::uint8 kColorTableUnit = 9;

    WorldIslandScene();
    ~WorldIslandScene() override;

    // Takes effect at the island's next opening.
    static void SetChildScene(const SceneIdentifier& identifier);
    // True from the island's OnOpen to its OnClose.
    static bool IsOpen();
    // The colour table shared by the world's programs; invalid until the island is built.
    static const Moravel::Graphics::TextureHandle& GetColorTable();

    // The camera's target and position after the given simulated time.
    static Moravel::Math::Vector3 GetOrbitTarget(float orbitTime);
    static Moravel::Math::Vector3 GetOrbitPosition(float orbitTime);

    void OnUpdate(float deltaTime) override;
    void OnSimulate() override;
    void OnOpen() override;
    void OnClose() override;
    void OnRenderPerspective() override;
    void OnRenderFinal() override;
    // The island's picture is read after the resolve only to be blurred behind its menus.
    bool IsFinalTargetRead() const override;

    float GetOrbitTime() const { return mOrbitTime; }
    const RacetrackEntity& GetRacetrack() const { return mRacetrack; }
    const Physics::BulletPhysicalWorld& GetPhysicalWorld() const { return mPhysicalWorld; }
    const Ostrel::Game::EntityManager& GetEntityManager() const { return mEntityManager; }
    const WaterEntity& GetWater() const { return mWater; }

private:
    WorldIslandChildScene* GetChild() const;
    void ApplyShadowSettings();
    void SetFrameUniforms();

    Galvanor::Graphics::Visualization mVisualization;
    Physics::BulletPhysicalWorld mPhysicalWorld;
    Ostrel::Game::EntityManager mEntityManager;
    RacetrackEntity mRacetrack;
    WaterEntity mWater;
    float mOrbitTime;
};

// The horizontal field of view the island's camera takes for a vertical angle, in the current window.
float GetIslandFieldOfView(float verticalAngle);
// A ground grid of lines every spacing units, size units across, with the coloured axes, for debugging.
void DrawDebugGrid(Galvanor::Graphics::Visualization& visualization, float size, float spacing);

} // namespace Vantorra

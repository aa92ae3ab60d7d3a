#pragma once

// One screen of a game: an entity manager with its own 2D camera, driven by the frame. The
// static side switches scenes at the start of a frame (ChangeToScene, RunFrame) and PerformFrame
// runs one frame: fixed 10 ms simulation steps fed by an accumulator (at most 5 a frame), the
// network update, the update, the camera shake and the 2D render with the diagnostics hooks.
// The game owns its scenes and keeps each alive while it is current or pending. Main thread only.

#include "moravel/core/mv_node.h"
#include "moravel/game/mv_entity_manager.h"
#include "moravel/graphics/mv_camera.h"

#include <vector>

namespace Moravel
{
namespace Game
{

class GameScene : public EntityManager
{
public:
    GameScene();
    ~GameScene() override = 0;

    // Takes effect at the start of the next frame; a later call in the same frame wins.
    static void ChangeToScene(GameScene& scene);
    static void RunFrame(float deltaTime);
    // The open scene, null while the framework's default scene runs.
    static GameScene* GetCurrentScene();

    void PerformFrame(float deltaTime);

    void OnUpdate(float deltaTime) override;
    void OnRender() override;
    void OnSimulate() override;
    virtual void OnOpen();
    virtual void OnClose();
    virtual void ReloadModifiedResources();
    // A question, asked once as each frame starts on a software rasteriser: true when the frame's drawing
    // will write every pixel of the window's colour without blending, so the frame clears only the window's
    // depth and stencil. The default: false.
    virtual bool CoversWindow() const;

    Graphics::Camera& GetCamera() { return mCamera; }

protected:
    // True while a frame is drawn whose start left the window's colour uncleared for the scene to cover
    // (see CoversWindow); false outside the frame's drawing.
    bool IsWindowColorLeft() const { return mWindowColorLeft; }

private:
    void RunFixedSteps(float deltaTime);
    void RenderFrame(float deltaTime);

    Graphics::Camera mCamera;
    float mStepAccumulator;
    bool mWindowColorLeft;
    // The node tree of the current pass; kept so that collecting it each step allocates nothing.
    std::vector<Core::Node*> mNodes;
};

} // namespace Game
} // namespace Moravel

namespace mvImplementation
{

// The period of ReloadModifiedResources; below 1 second resources are never reloaded.
void SetResourceReloadInterval(float seconds);

} // namespace mvImplementation

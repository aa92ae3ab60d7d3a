/*
 * Renders the credits cutscene at a fixed size into an off-screen target during OnUpdate, and
 * OnRender scales that picture into the window. OnOpen must start the cutscene before the first
 * OnSimulate, which takes a cutscene that is not playing as the end and changes to the title
 * scene. Without a graphics context the drawing is skipped, but the cutscene still advances and
 * ends.
 */
#include "scenes/credits_scene.h"

#include "game/menu_navigation.h"
#include "moravel/application/mv_screen_size.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_sprite.h"
#include "scenes/scene_manager.h"

#include <GL/glew.h>

namespace Vantorra
{

namespace
{

const float kCreditsWidth = 1920.0f;
const float kCreditsHeight = 1080.0f;
const float kCreditsAspectRatio = 1.7777778f;

// Row-vector orthographic projection over a viewport, origin at the top-left corner, y down, depth -1..1.
Moravel::Math::Matrix4 TopLeftOrthographic(float width, float height)
{
    Moravel::Math::Matrix4 projection;
    // x runs from -1 at 0 to 1 at the full width. The negative y scale with the offset of 1 maps 0
    // to 1 and the full height to -1, which puts the origin at the top.
    projection.m[0] = 2.0f / width;
    projection.m[5] = -2.0f / height;
    projection.m[10] = -1.0f;
    projection.m[12] = -1.0f;
    projection.m[13] = 1.0f;
    return projection;
}

} // namespace

// The tighter dimension sets the scale and the other is centred. A 2560 x 1080 window is wider
// than the design: scale 1, with bars of 320 left and right. In 1280 x 1024 the scale is 2/3, the
// picture 720 high, and the bars 152 above and below. An empty window keeps the default placement.
CreditsPlacement ComputeCreditsPlacement(float windowWidth, float windowHeight)
{
    CreditsPlacement placement;
    if (windowWidth <= 0.0f || windowHeight <= 0.0f)
    {
        return placement;
    }
    if (windowWidth / windowHeight > kCreditsAspectRatio)
    {
        placement.scale = windowHeight / kCreditsHeight;
        placement.position = Moravel::Math::Vector2{(windowWidth - kCreditsWidth * placement.scale) * 0.5f, 0.0f};
    }
    else
    {
        placement.scale = windowWidth / kCreditsWidth;
        placement.position = Moravel::Math::Vector2{0.0f, (windowHeight - kCreditsHeight * placement.scale) * 0.5f};
    }
    return placement;
}

CreditsScene::CreditsScene()
    : mCutscene(new MoravelExpress::Entities::Unstable::CutsceneEntity("data/credits/credits.json", {})),
      mCreditsTarget(1920, 1080, Moravel::Graphics::ColorARGB8, Moravel::Graphics::Unknown)
{
    mExitAction.AddKeyBinding(Moravel::Application::Escape);
    AddMenuBackButtons(mExitAction);
    AddMenuPadButton(mExitAction, Moravel::System::Unstable::PadStart, kNoRawButton);
    AddUnownedEntity(mCutscene);
}

CreditsScene::~CreditsScene()
{
    // The cutscene was added as unowned, so this class deletes it, and takes it out of the scene
    // first so that the base class keeps no dangling pointer.
    RemoveEntity(*mCutscene);
    delete mCutscene;
}

void CreditsScene::OnUpdate(float deltaTime)
{
    if (mvImplementation::Renderer::HasGraphicsContext())
    {
        mCreditsTarget.BindRenderTarget(0);
        GLint viewport[4] = {0, 0, 0, 0};
        // Read after the bind, so the projection matches the viewport in force while the target is
        // drawn to.
        glGetIntegerv(GL_VIEWPORT, viewport);
        mvImplementation::Renderer::SetViewToProjection(
            TopLeftOrthographic(static_cast<float>(viewport[2]), static_cast<float>(viewport[3])));
        mvImplementation::Renderer::SetWorldToView(Moravel::Math::Matrix4());
        mvImplementation::Renderer::SetObjectToWorld(Moravel::Math::Matrix4());
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Moravel::Game::GameScene::OnRender();
        mCreditsTarget.UnbindRenderTarget();
    }
    // The cutscene advances after it was drawn.
    Moravel::Game::GameScene::OnUpdate(deltaTime);
}

void CreditsScene::OnRender()
{
    const CreditsPlacement placement = ComputeCreditsPlacement(static_cast<float>(Moravel::Graphics::ScreenWidth()),
                                                               static_cast<float>(Moravel::Graphics::ScreenHeight()));
    Moravel::Graphics::Sprite credits(mCreditsTarget.GetColorTexture(0), 0, 0, mCreditsTarget.GetWidth(),
                                      mCreditsTarget.GetHeight());
    credits.SetOrigin(Moravel::Graphics::TopLeft, Moravel::Math::Vector2{0.0f, 0.0f});
    credits.SetPosition(placement.position);
    credits.SetScale(placement.scale);
    credits.SetFlippedVertically(true);
    credits.Render();
}

void CreditsScene::OnSimulate()
{
    Moravel::Game::GameScene::OnSimulate();
    if (!mCutscene->IsPlaying() || mExitAction.IsPressed())
    {
        SceneManager::ChangeToScene(kTitleScene);
    }
}

void CreditsScene::OnOpen()
{
    Moravel::Game::GameScene::OnOpen();
    // OnClose does not stop the cutscene, so a visit ended by the exit action can leave it
    // mid-run; it is stopped before it is played again.
    mCutscene->Stop();
    mCutscene->Play(false);
}

void CreditsScene::OnClose()
{
    Moravel::Game::GameScene::OnClose();
}

} // namespace Vantorra

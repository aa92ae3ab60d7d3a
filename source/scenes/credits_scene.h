#pragma once

// Plays the credits script "data/credits/credits.json" at the 1920 x 1080 design size, fitted into the window
// with bars where the shapes differ, and returns to the title when the script ends or Escape is pressed.

#include "moravel/express/entities/mvx_cutscene_entity.h"
#include "moravel/game/mv_game_scene.h"
#include "moravel/game/mv_input_action.h"
#include "moravel/graphics/mv_render_target.h"
#include "moravel/math/mv_vector.h"

namespace Vantorra
{

// Where the 1920 x 1080 credits lie in a window of this size: the uniform scale and the top-left corner.
struct CreditsPlacement
{
    float scale = 1.0f;
    Moravel::Math::Vector2 position;
};
CreditsPlacement ComputeCreditsPlacement(float windowWidth, float windowHeight);

class CreditsScene : public Moravel::Game::GameScene
{
public:
    CreditsScene();
    ~CreditsScene() override;

    void OnUpdate(float deltaTime) override;
    void OnRender() override;
    void OnSimulate() override;
    void OnOpen() override;
    void OnClose() override;

    const MoravelExpress::Entities::Unstable::CutsceneEntity& GetCutscene() const { return *mCutscene; }

private:
    MoravelExpress::Entities::Unstable::CutsceneEntity* mCutscene;
    Moravel::Graphics::RenderTarget mCreditsTarget;
    Moravel::Game::InputAction mExitAction;
};

} // namespace Vantorra

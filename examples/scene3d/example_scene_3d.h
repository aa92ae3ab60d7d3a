#pragma once

// A small 3D scene shown through the engine's frame pipeline: a ground, a few lit boxes with their shadows,
// a smoking emitter, the sky, and a line of 2D text over it in the interface. The 3D example runs it in a
// window; the frame-time benchmark and the pipeline tests use it too. It also tells where on the window
// chosen parts of the picture should show (sky, a lit face, shadowed and lit ground, the text), so a
// screenshot can be checked.

#include "gvn/game/gvn_game_scene.h"
#include "gvn/graphics/gvn_graphic.h"
#include "moravel/graphics/mv_text.h"

#include <memory>
#include <string>
#include <vector>

namespace VantorraExample
{

struct ScreenProbe
{
    std::string name;
    int x;
    int y;
};

class ExampleScene3D : public Galvanor::Game::GameScene
{
public:
    // Needs the window (for the aspect ratio) and the engine's internal shaders.
    ExampleScene3D();
    ~ExampleScene3D() override;

    void OnOpen() override;
    void OnRenderPerspective() override;

    // Window pixels of: "sky", "lit face" (top of the tall box), "shadowed ground" (in the tall box's
    // shadow), "lit ground" (in the open), "text" (inside a letter of the interface line).
    std::vector<ScreenProbe> GetProbes();
    // The interface text's box on the window: left, top, right, bottom.
    void GetTextBox(int box[4]) const;

private:
    void BuildWorld();

    std::vector<std::unique_ptr<Galvanor::Graphics::Graphic>> mGraphics;
    Galvanor::Core::MeshHandle mBoxMesh;
    Galvanor::Core::MeshHandle mGroundMesh;
    Moravel::Graphics::Text* mText;
};

} // namespace VantorraExample

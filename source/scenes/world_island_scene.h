#pragma once

// The level menus shown over the island: WorldIslandChildScene is the interface scene type the island drives
// as its child (the level select and the level information scenes), WorldIslandScene the island itself. The
// child is chosen before the island opens with SetChildScene and taken at its next opening. The island is an
// engine 3D scene that draws its child's interface over the (optionally blurred) 3D picture; its track,
// water and orbiting camera are still to come.

#include "gvn/game/gvn_game_scene.h"
#include "scenes/base_interface_scene.h"
#include "scenes/scene_identifiers.h"

namespace Vantorra
{

class WorldIslandChildScene : public BaseInterfaceScene
{
public:
    WorldIslandChildScene(Moravel::Graphics::PixelSpace width, Moravel::Graphics::PixelSpace height,
                          InterfaceAlignment alignment);
    ~WorldIslandChildScene() override;
};

class WorldIslandScene : public Galvanor::Game::GameScene
{
public:
    WorldIslandScene();
    ~WorldIslandScene() override;

    // Takes effect at the island's next opening.
    static void SetChildScene(const SceneIdentifier& identifier);
    // True from the island's OnOpen to its OnClose.
    static bool IsOpen();

    void OnUpdate(float deltaTime) override;
    void OnSimulate() override;
    void OnOpen() override;
    void OnClose() override;
    void OnRenderPerspective() override;
    void OnRenderFinal() override;

private:
    WorldIslandChildScene* GetChild() const;
};

} // namespace Vantorra

#pragma once

// The level menus shown over the island: WorldIslandChildScene is the interface scene type the island drives
// as its child (the level select and the level information scenes), WorldIslandScene the island itself. The
// child is chosen before the island opens with SetChildScene and taken at its next opening. The island's
// 3D world is still to come; for now the island opens and closes its child.

#include "moravel/game/mv_game_scene.h"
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

class WorldIslandScene : public Moravel::Game::GameScene
{
public:
    WorldIslandScene();
    ~WorldIslandScene() override;

    // Takes effect at the island's next opening.
    static void SetChildScene(const SceneIdentifier& identifier);
    // True from the island's OnOpen to its OnClose.
    static bool IsOpen();

    void OnUpdate(float deltaTime) override;
    void OnRender() override;
    void OnSimulate() override;
    void OnOpen() override;
    void OnClose() override;

private:
    WorldIslandChildScene* GetChild() const;
};

} // namespace Vantorra

#pragma once

// The level select menu shown over the island; its pages of track buttons are still to come.

#include "scenes/world_island_scene.h"

namespace Vantorra
{

class LevelSelectScene : public WorldIslandChildScene
{
public:
    LevelSelectScene();
    ~LevelSelectScene() override;
};

} // namespace Vantorra

#pragma once

// The level information menu shown over the island; its track panel, leaderboards and race button are still to come.

#include "scenes/world_island_scene.h"

namespace Vantorra
{

class LevelInformationScene : public WorldIslandChildScene
{
public:
    LevelInformationScene();
    ~LevelInformationScene() override;
};

} // namespace Vantorra

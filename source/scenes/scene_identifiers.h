#pragma once

// The game's ten scenes by number: the number is the scene's index in the scene manager.

namespace Vantorra
{

enum SceneIdentifier : int
{
    kSplashScene = 0,
    kTitleScene = 1,
    kPlayerNameScene = 2,
    kSettingsScene = 3,
    kLevelSelectScene = 4,
    kLevelInformationScene = 5,
    kGameplayScene = 6,
    kGameVictoryScene = 7,
    kWorldIslandScene = 8,
    kCreditsScene = 9,
};

const int kNumberOfScenes = 10;

} // namespace Vantorra

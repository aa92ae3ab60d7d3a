#include "scenes/level_information_scene.h"

namespace Vantorra
{

LevelInformationScene::LevelInformationScene() : WorldIslandChildScene(1920, 1080, kAlignCenter) {}

LevelInformationScene::~LevelInformationScene() {}

} // namespace Vantorra

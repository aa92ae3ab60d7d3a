#include "scenes/level_select_scene.h"

namespace Vantorra
{

LevelSelectScene::LevelSelectScene() : WorldIslandChildScene(1920, 1080, kAlignCenter) {}

LevelSelectScene::~LevelSelectScene() {}

} // namespace Vantorra

#include "scenes/gameplay_scene.h"

namespace Vantorra
{

GameplayScene::GameplayScene() {}

GameplayScene::~GameplayScene() {}

} // namespace Vantorra

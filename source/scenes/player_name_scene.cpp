#include "scenes/player_name_scene.h"

namespace Vantorra
{

PlayerNameScene::PlayerNameScene() : BaseInterfaceScene(1920, 1080, kAlignRight) {}

PlayerNameScene::~PlayerNameScene() {}

} // namespace Vantorra

#include "scenes/settings_scene.h"

namespace Vantorra
{

SettingsScene::SettingsScene() : BaseInterfaceScene(1920, 1080, kAlignCenter) {}

SettingsScene::~SettingsScene() {}

} // namespace Vantorra

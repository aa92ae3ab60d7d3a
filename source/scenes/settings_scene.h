#pragma once

// The settings screen opened from the title; centred interface. Its settings screen entity is still to come.

#include "scenes/base_interface_scene.h"

namespace Vantorra
{

class SettingsScene : public BaseInterfaceScene
{
public:
    SettingsScene();
    ~SettingsScene() override;
};

} // namespace Vantorra

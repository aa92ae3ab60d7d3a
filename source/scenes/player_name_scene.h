#pragma once

// The screen on which a new player enters a name before the first race; right-aligned interface. Its prompt and textbox are still to come.

#include "scenes/base_interface_scene.h"

namespace Vantorra
{

class PlayerNameScene : public BaseInterfaceScene
{
public:
    PlayerNameScene();
    ~PlayerNameScene() override;
};

} // namespace Vantorra

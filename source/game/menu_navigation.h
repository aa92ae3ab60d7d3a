#pragma once

// The game's one interface input, which every menu scene reads, and the menu navigation actions that
// start-up installs in it. Every pad with the standard layout moves the focus with its D-pad and its left
// stick (pushed past half way), chooses with A and backs out with B; a pad the mapping database does not
// know keeps the fixed button numbers the menus always had; the keyboard works beside them.

#include "moravel/express/interface/mvx_interface_input.h"
#include "moravel/system/unstable/mvu_gamepad_layout.h"

namespace Vantorra
{

// The same object on every call, from before the program's entry runs until it exits.
MoravelExpress::Interface::Unstable::InterfaceInput& GetInterfaceInput();

// Up: D-pad up, left stick up, button 0 of unknown pads, Up, W. Down: D-pad down, left stick down,
// button 1, Down, S. Left: D-pad left, left stick left, button 2, Left, A. Right: D-pad right, left stick
// right, button 3, Right, D. Activate: A, button 10, Space, Enter, Numpad Enter. Cancel: B, button 11,
// Escape.
void SetupMenuNavigationActions(MoravelExpress::Interface::Unstable::InterfaceInput& interfaceInput);

const int kNoRawButton = -1;

// Binds a menu action to a named button of every pad with the standard layout and, unless raw is
// kNoRawButton, to that raw button number on every pad without it.
void AddMenuPadButton(Moravel::Game::InputAction& action, Moravel::System::Unstable::PadButton button,
                      int raw);
// A stick half or a trigger as a menu button: down past one half of its travel, up again below a third,
// so a stick held near the threshold does not flicker between presses. One per action (it keeps the
// state), living as long as the action; the action's analog value is unused.
class MenuAxisConverter : public Moravel::Game::InputSignalConverterInterface
{
public:
    float DigitalToAnalog(bool isDown, float deltaTime) override;
    bool AnalogToDigital(float value, float deltaTime) override;
    float ConvertAnalog(float value, float deltaTime) override;
    float InvertAnalog(float value) override;

private:
    bool mDown = false;
};

// A stick's half (-1 or 1) or a trigger (0) of every pad with the standard layout as a button of the
// action, through the converter.
void AddMenuPadAxis(Moravel::Game::InputAction& action, Moravel::System::Unstable::PadAxis axis, int half,
                    MenuAxisConverter& converter);

} // namespace Vantorra

#pragma once

// The game's one interface input, which every menu scene reads, and the menu navigation actions that
// start-up installs in it. Every pad with the standard layout moves the focus with its D-pad and its left
// stick (pushed past half way), chooses with A and backs out with B. A pad the mapping database does not
// know moves the focus with its first hat and its first stick (axes 0 and 1); its first two buttons choose
// (button 0) and back out (button 1), so any pad with two buttons does both, and where it has them buttons
// 10 and 7 choose and 11 and 6 back out as well. The keyboard works beside them.

#include "moravel/express/interface/mvx_interface_input.h"
#include "moravel/system/unstable/mvu_gamepad_layout.h"

namespace Vantorra
{

// The same object on every call, from before the program's entry runs until it exits.
MoravelExpress::Interface::Unstable::InterfaceInput& GetInterfaceInput();

// Up: D-pad up, left stick up, Up, W. Down: D-pad down, left stick down, Down, S. Left: D-pad left, left
// stick left, Left, A. Right: D-pad right, left stick right, Right, D. Activate: A, buttons 0, 10 and 7 of
// unknown pads, Space, Enter, Numpad Enter. Cancel: B, buttons 1, 11 and 6, Escape. Unknown pads' hats and
// sticks through the input's direction reader.
void SetupMenuNavigationActions(MoravelExpress::Interface::Unstable::InterfaceInput& interfaceInput);

const int kNoRawButton = -1;
// The raw buttons of unknown pads that choose and back out: the first two, which every pad with two
// buttons has, and the numbers menus always had (on most pads with that many Start and Select, or Menu
// and View).
const int kRawChoose = 0;
const int kRawBack = 1;
const int kRawLargePadChoose = 10;
const int kRawLargePadBack = 11;
const int kRawMediumPadChoose = 7;
const int kRawMediumPadBack = 6;
// The raw buttons of unknown pads that go to the previous and next page or tab: 8 and 9 (the shoulders
// of most large pads), and 2 and 3 where a pad has fewer.
const int kRawPrevious = 8;
const int kRawNext = 9;
const int kRawSmallPadPrevious = 2;
const int kRawSmallPadNext = 3;

// The raw buttons of unknown pads that turn a board's ghost on or off: 13 (where most large pads have
// their fourth face button) and 2, which every pad with three buttons has.
const int kRawGhost = 13;
const int kRawSmallPadGhost = 2;

// A menu stick past half its travel counts as pushed and stays pushed until it is back below a third.
const float kMenuAxisPress = 0.5f;
const float kMenuAxisRelease = 1.0f / 3.0f;

// Choose and back out: A or B of every pad with the standard layout and the raw numbers of unknown pads.
void AddMenuChooseButtons(Moravel::Game::InputAction& action);
void AddMenuBackButtons(Moravel::Game::InputAction& action);
// The back buttons of unknown pads alone.
void AddUnknownPadBackButtons(Moravel::Game::InputAction& action);
// The previous and next page or tab: LB or RB and the raw numbers of unknown pads.
void AddMenuPreviousButtons(Moravel::Game::InputAction& action);
void AddMenuNextButtons(Moravel::Game::InputAction& action);

// For each of up, down, left and right whether an unknown pad holds it with its first stick (under the
// same half-travel rules as a standard stick) or its first hat.
void ReadUnknownPadDirections(bool held[4]);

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

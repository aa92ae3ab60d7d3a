#pragma once

// The player's driver: steering, throttle, brake and two auxiliary inputs read from input actions through
// the racing kit's signal converters, and 32 buttons. Keys ramp in and out; axes get a dead range at each
// end and a square-root response once the player's bindings are set.

#include "corsaline/corsaline_core.h"
#include "corsaline/racecar_controller_interface.h"
#include "moravel/core/mv_noncopyable.h"
#include "moravel/game/mv_input_action.h"

#include <array>

namespace Corsaline
{

// The analog actions in their fixed order, then one action per button bit.
struct RacecarControllerBindings
{
    enum AnalogAction
    {
        SteerLeft = 0,
        SteerRight = 1,
        Throttle = 2,
        Brake = 3,
        Auxiliary1 = 4,
        Auxiliary2 = 5,
    };
    static const size_t kAnalogCount = 6;
    static const size_t kButtonCount = 32;

    std::array<Moravel::Game::InputAction, kAnalogCount> analog;
    std::array<Moravel::Game::InputAction, kButtonCount> buttons;
};

class PlayerRacecarController : public RacecarControllerInterface, private Moravel::Core::Noncopyable
{
public:
    // Arrows and letter keys as the default bindings (see the constructor), linear converters over 0..1.
    PlayerRacecarController();
    ~PlayerRacecarController() override;

    // Copies the bindings and sets each converter's range from the kind of input the action used last.
    // With singleAxisThrottleBrake the throttle action alone gives throttle above its centre and brake below.
    // A deadzone above 0.4 is reported and kept.
    void SetBindings(const RacecarControllerBindings& bindings, bool singleAxisThrottleBrake,
                     float steeringDeadzone);

    // A digital binding gets the range (0.02, 0.98), an analog one the given range.
    static void ConfigureConverterRange(bool analogBinding, Core::SignalConverter& converter, float lower,
                                        float upper);

    const RacecarControllerBindings& GetBindings() const { return mBindings; }
    const Core::SignalConverter& GetConverter(size_t analogAction) const;
    float GetSteeringDeadzone() const { return mSteeringDeadzone; }
    bool IsSingleAxisThrottleBrake() const { return mSingleAxisThrottleBrake; }

protected:
    // Held keys ramp up again from 0.
    void OnReset(bool clearButtons) override;
    void OnUpdate() override;

private:
    void InstallConverters();

    // Declared before the actions that point at them.
    Core::SteeringSignalConverter mSteerLeftConverter;
    Core::SteeringSignalConverter mSteerRightConverter;
    Core::SignalConverter mThrottleConverter;
    Core::SignalConverter mBrakeConverter;
    RacecarControllerBindings mBindings;
    float mSteeringDeadzone;
    bool mSingleAxisThrottleBrake;
};

} // namespace Corsaline

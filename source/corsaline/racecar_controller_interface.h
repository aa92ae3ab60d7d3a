#pragma once

// The driver of a car: once per fixed step it fills a small input state (buttons, steering, throttle, brake
// and two auxiliary values) that the car reads. The state is kept in integers, as ghosts and recordings
// store it: steering in 16 bits (0 full left, 65535 full right, 32767 centred), the pedals in bytes.

#include "moravel/core/mv_types.h"

namespace Corsaline
{

class RacecarControllerInterface
{
public:
    static const Moravel::Core::uint16 kNeutralSteering = 32767;

    RacecarControllerInterface();
    virtual ~RacecarControllerInterface();

    // Neutral pedals and steering; the buttons (and the previous buttons) too when asked. Then OnReset.
    void Reset(bool clearButtons);
    // Keeps the buttons as the previous buttons, then OnUpdate; a button's edges are the difference.
    void Update();

    // -1 full left to 1 full right; 32767 reads as -0.0000153.
    float GetSteering() const;
    // 0 to 1.
    float GetThrottle() const;
    float GetBrake() const;
    float GetAuxiliary1() const;
    float GetAuxiliary2() const;

    // Clamped, then truncated into the stored integer.
    void SetSteering(float steering);
    void SetThrottle(float throttle);
    void SetBrake(float brake);
    void SetAuxiliary1(float value);
    void SetAuxiliary2(float value);

    Moravel::Core::uint32 GetButtons() const { return mButtons; }
    Moravel::Core::uint32 GetPreviousButtons() const { return mPreviousButtons; }
    Moravel::Core::uint16 GetSteeringValue() const { return mSteering; }
    Moravel::Core::uint8 GetThrottleValue() const { return mThrottle; }
    Moravel::Core::uint8 GetBrakeValue() const { return mBrake; }
    Moravel::Core::uint8 GetAuxiliary1Value() const { return mAuxiliary1; }
    Moravel::Core::uint8 GetAuxiliary2Value() const { return mAuxiliary2; }

    static float SteeringToFloat(Moravel::Core::uint16 steering);
    static Moravel::Core::uint16 FloatToSteering(float steering);
    static float ByteToFloat(Moravel::Core::uint8 value);
    static Moravel::Core::uint8 FloatToByte(float value);

protected:
    virtual void OnReset(bool clearButtons);
    virtual void OnUpdate() = 0;

    // For controllers that fill the state directly.
    void SetButtons(Moravel::Core::uint32 buttons) { mButtons = buttons; }
    void SetSteeringValue(Moravel::Core::uint16 steering) { mSteering = steering; }
    void SetThrottleValue(Moravel::Core::uint8 throttle) { mThrottle = throttle; }
    void SetBrakeValue(Moravel::Core::uint8 brake) { mBrake = brake; }
    void SetAuxiliary1Value(Moravel::Core::uint8 value) { mAuxiliary1 = value; }
    void SetAuxiliary2Value(Moravel::Core::uint8 value) { mAuxiliary2 = value; }

private:
    Moravel::Core::uint32 mButtons;
    Moravel::Core::uint32 mPreviousButtons;
    Moravel::Core::uint16 mSteering;
    Moravel::Core::uint8 mThrottle;
    Moravel::Core::uint8 mBrake;
    Moravel::Core::uint8 mAuxiliary1;
    Moravel::Core::uint8 mAuxiliary2;
};

// The driver of a car without one: its state stays neutral unless somebody writes to it.
class NullRacecarController : public RacecarControllerInterface
{
public:
    NullRacecarController();
    ~NullRacecarController() override;

protected:
    void OnReset(bool clearButtons) override;
    void OnUpdate() override;
};

} // namespace Corsaline

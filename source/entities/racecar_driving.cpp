// The racecar's fixed step: the driving model (the game sets the chassis velocity itself; the wheels only
// carry the car), the race clock and its start, the launch boost, oil and throttle cuts, sliding and skid
// marks, the upside-down rule, and the restart of an attempt.

#include "corsaline/racecar_controller_interface.h"
#include "entities/entity_math.h"
#include "entities/racecar_entity.h"
#include "entities/racecar_game_tuning.h"
#include "moravel/core/mv_random_numbers.h"
#include "ostrel/ot_entity_manager.h"
#include "physics/physical_racecar_interface.h"
#include "renderer/racecar_audio.h"

#include <algorithm>
#include <cmath>

namespace Vantorra
{

using Corsaline::RacecarControllerInterface;
using Moravel::Game::GameTimer;
using Moravel::Math::DotProduct;
using Moravel::Math::Length;
using Moravel::Math::Matrix4;
using Moravel::Math::Normalized;
using Moravel::Math::Row;
using Moravel::Math::Vector3;

namespace
{

const float kPi = 3.1415927f;
const float kStep = 0.01f;
const Moravel::Core::uint32 kResetButton = 0x4;
const Moravel::Core::uint32 kLaunchMilliseconds = 1000;
const Moravel::Core::uint32 kUpsideDownMilliseconds = 5000;
const Moravel::Core::uint32 kReverseHoldMilliseconds = 50;
// 75 degrees of tilt.
const float kUpsideDownAngle = 1.308997f;
// Speed gained per second from each wheel on the ground at full throttle. Four wheels give 2.5 * 4
// * 0.01 = 0.1 in a step, and a car in the air gets nothing.
const float kThrottlePush = 2.5f;
const float kBrakePush = 3.25f;
// Braking pushes along the back axis, so a held brake ends in rolling backwards; this factor then
// cuts the push of four wheels from 0.13 to 0.0234 a step.
const float kReverseBrakeFactor = 0.18f;
// Below this forward dot the car moves backwards.
const float kBackwards = -0.7f;
const float kDriftThreshold = 0.15f;
const float kLateralGrip = 0.3f;
const float kDriftingLateralGrip = 0.05f;
const float kAirborneAngularDamping = 5.75f;
const float kSplashHeight = -0.5f;

// The rotation by angle about the up axis, applied in the car's own space.
Matrix4 Yaw(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Matrix4(c, 0.0f, -s, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, s, 0.0f, c, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
}

// Starts, extends or ends one wheel's mark of one kind.
void UpdateMark(Corsaline::Graphics::SkidmarkGraphic& marks, bool& active, bool condition, bool onGround,
                const Vector3& position, const Vector3& direction)
{
    const Vector3 up(0.0f, 1.0f, 0.0f);
    // A wheel that lifts off ends its strip even while the slide goes on. The next contact then
    // starts a new one instead of drawing a line across the gap.
    if (!condition || !onGround)
    {
        active = false;
        return;
    }
    if (active)
    {
        marks.AddSkidPoint(position, direction, up);
    }
    else
    {
        marks.StartSkidmark(position, direction, up);
    }
    active = true;
}

} // namespace

void RacecarEntity::UpdateController()
{
    RacecarControllerInterface& controller = mRacecar->GetRacecarController();
    controller.Update();
    if ((controller.GetButtons() & kResetButton) && !(controller.GetPreviousButtons() & kResetButton))
    {
        mIsResetRequested = true;
    }
}

void RacecarEntity::SetFinished()
{
    mIsFinished = true;
}

// The driving runs before the start test, so in the step that starts the race the input is still
// ignored and the launch boost first acts in the next one. The clock does count the starting step.
void RacecarEntity::OnSimulate()
{
    UpdateController();
    PhysicalEntity::OnSimulate();
    mDamageGuard.DecrementStep();
    ApplyDriving();
    if (!mIsStarted)
    {
        TestRaceStart();
    }
    if (mIsStarted && !mIsFinished)
    {
        mRaceTime.IncrementStep(GameTimer::Infinity());
        mSubStepTime = GameTimer(static_cast<Moravel::Core::uint32>(Moravel::Math::RandomInt(0, 9)));
    }
    ApplyUpsideDownRule();
    const float steeringLock = GetRacecarGameTuning()[RacecarGameTuning::SteeringLockDegrees];
    mRacecar->SetSteeringAngle(mRacecar->GetRacecarController().GetSteering() * steeringLock * kPi / 180.0f);
}

void RacecarEntity::TestRaceStart()
{
    const RacecarControllerInterface& controller = mRacecar->GetRacecarController();
    // The brake byte must be 0: the brake is not touched at all.
    const bool throttleOnly = controller.GetThrottle() > 0.25f && controller.GetBrakeValue() < 0.25f;
    const bool moving = Length(mRacecar->GetLinearVelocity()) > 1.0f;
    const bool moved = Length(mRacecar->GetPosition() - mStartPosition) > 1.0f;
    if (throttleOnly || moving || moved)
    {
        mIsStarted = true;
        mIsPerfectRun = true;
        mLaunchTime = GameTimer(kLaunchMilliseconds);
    }
}

// Counts the time the car lies tilted with fewer than two wheels down. A step that breaks either
// condition clears the count, so separate tumbles do not add up.
void RacecarEntity::ApplyUpsideDownRule()
{
    const Vector3 worldUp(0.0f, 1.0f, 0.0f);
    const Vector3 carUp = Row(GetTransform(), 1);
    const float tilt = Moravel::Math::AngleBetween(&worldUp, &carUp);
    if (tilt > kUpsideDownAngle && mRacecar->GetWheelsOnGroundCount() < 2)
    {
        if (mUpsideDownTime.IncrementStep(GameTimer(kUpsideDownMilliseconds)))
        {
            // TakeDamage may ignore this hit because of the damage guard, and then does not turn
            // the car upright either. The count is cleared in both cases, so the next try comes a
            // full five seconds later.
            TakeDamage(true);
            mUpsideDownTime = GameTimer::Zero();
        }
    }
    else
    {
        mUpsideDownTime = GameTimer::Zero();
    }
}

void RacecarEntity::ApplyDriving()
{
    const RacecarGameTuning& tuning = GetRacecarGameTuning();
    const RacecarControllerInterface& controller = mRacecar->GetRacecarController();
    float steering = controller.GetSteering();
    float throttle = controller.GetThrottle();
    float brake = controller.GetBrake();
    Vector3 velocity = mRacecar->GetLinearVelocity();
    const Matrix4 chassis = mRacecar->GetTransform();
    // Taken before the turn below, so the pushes and the sideways grip of this step still use the
    // old heading. The nose points along the negative of this row.
    const Vector3 back = Row(chassis, 2);
    const float mph = Length(velocity) * kMph;

    if (!mLaunchTime.IsZero())
    {
        mLaunchTime.DecrementStep();
        // During the boost a throttle of 0.2 or more counts as full, so 0.3 drives like 1. Letting
        // go below 0.2 forfeits the rest of the boost.
        if (throttle < 0.2f)
        {
            mLaunchTime = GameTimer::Zero();
        }
        else
        {
            throttle = 1.0f;
        }
    }

    mOilTime.DecrementStep();
    // The oil time runs down at any speed, but a car below the minimum speed keeps its full grip.
    // On oil the grip factor scales throttle, brake and damping alike.
    const bool oiled = !mOilTime.IsZero() && mph >= tuning[RacecarGameTuning::EffectMinimumMph];
    const float grip = oiled ? tuning[RacecarGameTuning::OilGrip] : 1.0f;

    if (!mIsStarted || mIsFinished || 0 == mShells)
    {
        steering = 0.0f;
        throttle = 0.0f;
        brake = 0.0f;
    }
    const float forwardDot = DotProduct(Normalized(velocity), back * -1.0f);

    mThrottleCutTime.DecrementStep();
    if (!mThrottleCutTime.IsZero() && mph >= tuning[RacecarGameTuning::EffectMinimumMph])
    {
        throttle = 0.0f;
        velocity = velocity - velocity * (tuning[RacecarGameTuning::ThrottleCutSlowdownPercent] * 0.01f);
    }

    if (std::fabs(controller.GetSteering()) > 0.01f && mRacecar->IsOnGround() &&
        HorizontalLength(velocity) > 0.1f)
    {
        // Turning fades in up to 5 mph, so the car cannot spin on the spot: 2.5 mph gives half the
        // rate. Steering of 1 turns at most 1.5707964 * 0.01 = 0.0157 radians a step, and the sign
        // flips when the car rolls backwards.
        const float speedFactor = mph < 0.0f ? 0.0f : (mph > 5.0f ? 1.0f : mph / 5.0f);
        const float sign = forwardDot < kBackwards ? 1.0f : -1.0f;
        const float angle = sign * steering * 1.5707964f * speedFactor * kStep;
        // The yaw stands on the left, so it acts in the car's own space before the chassis
        // transform and leaves the position as it is.
        mRacecar->SetTransform(Product(Yaw(angle), chassis));
    }

    const float brakeFactor = forwardDot < kBackwards ? kReverseBrakeFactor : 1.0f;
    const float wheelsDown = static_cast<float>(mRacecar->GetWheelsOnGroundCount());
    velocity = velocity + back * (-kThrottlePush * wheelsDown * grip * throttle * kStep) +
               back * (kBrakePush * wheelsDown * grip * brake * brakeFactor * kStep);
    if (mIsFinished)
    {
        velocity = velocity - velocity * (tuning[RacecarGameTuning::FinishedSlowdownPercent] * 0.01f);
    }

    if (throttle < 0.01f)
    {
        // Without throttle the drift flag is dropped before the limit is chosen, so the full grip
        // of 0.3 applies. The test below may raise the flag again in the same step.
        mIsDrifting = false;
    }
    const Vector3 side = Normalized(Vector3(back.z, 0.0f, -back.x));
    const float lateralLimit = mIsDrifting ? kDriftingLateralGrip : kLateralGrip;
    // On oil the sideways velocity is left alone.
    if (!oiled)
    {
        // The flag changes the limit only from the next step on. With the throttle held, a
        // gripping car at 0.5 sideways drops to 0.2 and starts to drift; the next step then
        // removes only 0.05. At 0.1 a gripping car loses all of it.
        const float lateral = DotProduct(side, velocity);
        if (std::fabs(lateral) > kDriftThreshold)
        {
            mIsDrifting = true;
        }
        else if (std::fabs(lateral) < kDriftThreshold)
        {
            mIsDrifting = false;
        }
        velocity = velocity - side * std::clamp(lateral, -lateralLimit, lateralLimit);
    }

    UpdateSkidmarks(Normalized(velocity), mIsDrifting, oiled);
    // HitWall compares this speed with the one after the contact, so it must be the velocity
    // handed to the physics in this step.
    mLastVelocity = velocity;
    mRacecar->SetLinearVelocity(velocity);
    // The velocity set above already holds the whole driving model; tire friction from the physics
    // would act on top of it.
    mRacecar->SetWheelFriction(0.0f, 0.0f);
    const float linearDamping = tuning[RacecarGameTuning::LinearDamping] * grip;
    mRacecar->SetDamping(linearDamping, wheelsDown > 0.0f ? tuning[RacecarGameTuning::AngularDamping] * grip
                                                          : kAirborneAngularDamping);

    UpdateWaterAndSmoke();
}

void RacecarEntity::UpdateWaterAndSmoke()
{
    const Vector3 position = mRacecar->GetPosition();
    if (position.y < kSplashHeight && !mHasSplashed)
    {
        mSplashEmitter.transform = mRacecar->GetTransform();
        mSplashEmitter.StartEmitter();
        RacecarAudio::PlayOneOff("contact_water", position);
        mHasSplashed = true;
    }
    for (const std::unique_ptr<RacecarWheel>& wheel : mWheels)
    {
        if (!wheel->isRear)
        {
            continue;
        }
        Galvanor::Graphics::ParticleEmitter& smoke = wheel->driftEmitter;
        // UpdateSkidmarks has already stored this step's ground contact. The emitter is started
        // and stopped only on a change, not restarted in each step of a slide.
        if (mIsDrifting && wheel->wasOnGround)
        {
            if (!smoke.IsEmitting())
            {
                smoke.StartEmitter();
            }
        }
        else if (smoke.IsEmitting())
        {
            smoke.StopEmitter();
        }
    }
}

void RacecarEntity::UpdateSkidmarks(const Vector3& direction, bool drifting, bool oiled)
{
    for (size_t index = 0; index < kWheelCount; ++index)
    {
        RacecarWheel& wheel = *mWheels[index];
        const bool onGround = mRacecar->IsWheelOnGround(index);
        const Vector3 position = Row(mRacecar->GetWheelTransform(index), 3);
        UpdateMark(wheel.driftMarks, wheel.driftMarkActive, wheel.isRear && drifting, onGround, position,
                   direction);
        UpdateMark(wheel.oilMarks, wheel.oilMarkActive, oiled, onGround, position, direction);
        wheel.wasOnGround = onGround;
    }
}

// Gives 0 to 1 from the angle between nose and travel, seen from above: nothing below 1 degree, a
// straight rise up to 45 and full beyond. At 23 degrees it is 22 / 44 = 0.5. With no wheel on the
// ground at the last UpdateSkidmarks the result is 0.
float RacecarEntity::ComputeDriftAmount() const
{
    const bool anyOnGround =
        std::any_of(mWheels.begin(), mWheels.end(),
                    [](const std::unique_ptr<RacecarWheel>& wheel) { return wheel->wasOnGround; });
    const float amount = anyOnGround ? 1.0f : 0.0f;
    if (!mIsDrifting)
    {
        return 0.0f;
    }
    const Vector3 back = Row(mRacecar->GetTransform(), 2);
    const Vector3& velocity = mRacecar->GetLinearVelocity();
    const Vector3 heading = Normalized(Vector3(-back.x, 0.0f, -back.z));
    const Vector3 travel = Normalized(Vector3(velocity.x, 0.0f, velocity.z));
    const float angle = std::fabs(Moravel::Math::AngleBetween(&heading, &travel) * 180.0f / kPi);
    if (angle < 1.0f)
    {
        return 0.0f;
    }
    if (angle > 45.0f)
    {
        return amount;
    }
    return amount * (angle - 1.0f) / 44.0f;
}

void RacecarEntity::ResetRacecar(const Matrix4& startTransform)
{
    for (GameTimer* timer : {&mRaceTime, &mPenaltyTime, &mSubStepTime, &mReverseHold, &mDamageGuard,
                             &mOilTime, &mThrottleCutTime, &mLaunchTime, &mUpsideDownTime})
    {
        *timer = GameTimer::Zero();
    }
    const RacecarGameTuning& tuning = GetRacecarGameTuning();
    const float lift =
        tuning[RacecarGameTuning::FrontWheelRadius] + tuning[RacecarGameTuning::FrontRestLength];
    mIsDrifting = false;
    mIsStarted = false;
    mIsFinished = false;
    mIsPerfectRun = false;
    mIsResetRequested = false;
    mHasSplashed = false;

    mRacecar->SetTransform(Product(Moravel::Math::CreateTranslationMatrix(0.0f, lift, 0.0f), startTransform));
    SyncGraphics();
    // Leftover speed above 1 would make TestRaceStart begin the new attempt by itself.
    mRacecar->SetLinearVelocity(Vector3());
    mRacecar->SetAngularVelocity(Vector3());
    mRacecar->SetAddedToWorld(true);
    mLastVelocity = Vector3();
    mStartPosition = Row(startTransform, 3);
    mSplashEmitter.StopEmitter();

    if (Ostrel::Game::EntityManager* manager = GetEntityManager())
    {
        manager->RemoveEntitiesOfType(FlyingDebrisEntity::kEntityType);
    }
    mShells = kShellCount;
    mScale = 1.0f;
    ApplyScale();
    for (const std::unique_ptr<RacecarWheel>& wheel : mWheels)
    {
        // Must fall together with the clearing, or the next point would extend a strip that no
        // longer exists.
        wheel->driftMarkActive = false;
        wheel->driftMarks.ClearSkidmarks();
        wheel->oilMarkActive = false;
        wheel->oilMarks.ClearSkidmarks();
    }
    RacecarAudio::PlayOneOff("race_start");
}

// Returns true when the gear changed in this call. Reverse needs more than half brake at a speed
// under 0.5, held without a break; the forward gear comes back at once when the throttle is over
// half and the speed at most 0.5.
bool RacecarEntity::UpdateReverseGear(const RacecarControllerInterface& controller, float speed)
{
    const bool wasReversing = mIsReversing;
    if (mIsReversing)
    {
        if (controller.GetThrottle() <= 0.5f)
        {
            mReverseHold = GameTimer::Zero();
        }
        else if (speed <= 0.5f)
        {
            mIsReversing = false;
            mReverseHold = GameTimer::Zero();
        }
    }
    else if (controller.GetBrake() > 0.5f && speed < 0.5f)
    {
        mReverseHold.IncrementStep(GameTimer::Infinity());
        // Strictly more than 50 ms: with steps of 10 ms the sixth step in a row engages reverse.
        if (mReverseHold.GetMilliseconds() > kReverseHoldMilliseconds)
        {
            mIsReversing = true;
            mReverseHold = GameTimer::Zero();
        }
    }
    else
    {
        mReverseHold = GameTimer::Zero();
    }
    return wasReversing != mIsReversing;
}

} // namespace Vantorra

/*
 * Three cameras that turn controller, keyboard and pointer input into a new position and view
 * direction on each Update. DomeCamera keeps an angle, height and distance and derives its pose
 * from them through LookAt; DroneCamera carries a velocity and turn rates from one update to the
 * next; FlyingCamera moves and turns directly from the current input. The controller has to be
 * updated once between camera updates, because a button press stays true until then and would
 * toggle a setting twice.
 */
#include "gvn/express/gvn_express_cameras.h"

#include "moravel/application/mv_input.h"
#include "moravel/application/mv_screen_size.h"
#include "moravel/math/mv_matrix.h"

#include <algorithm>
#include <cmath>

namespace Galvanor
{
namespace Express
{

using Moravel::Application::Key;
using Moravel::Math::Length;
using Moravel::Math::Matrix4;
using Moravel::Math::Normalized;
using Moravel::Math::Vector3;
namespace Input = Moravel::Application::Input;

namespace
{

const float kQuarterTurn = 1.5707964f;
const float kFullTurn = 6.2831855f;
const float kHalfTurn = 3.14159265f;
const float kCameraDegreesToRadians = kHalfTurn / 180.0f;
const Vector3 kUp(0.0f, 1.0f, 0.0f);

// The direction turned about the axis (right-handed), as a row vector times the rotation.
Vector3 Rotated(const Vector3& direction, const Vector3& axis, float radians)
{
    const Matrix4 rotation = Moravel::Math::CreateRotationMatrix(axis, radians);
    Vector3 result;
    Moravel::Math::TransformDirection(&result, &direction, &rotation);
    return result;
}

// The horizontal direction to the right of a forward direction.
Vector3 RightOf(const Vector3& forward) { return Vector3(-forward.z, 0.0f, forward.x); }

float Clamped(float value, float low, float high) { return std::min(std::max(value, low), high); }

} // namespace

// The constructor fills this by position, so a changed field order would silently mix up the
// floats. Height is measured from the target, and angle is in radians with 0 on the +z side.
struct DomeCamera::State
{
    Vector3 target;
    float minHeight;
    float maxHeight;
    float minDistance;
    float maxDistance;
    float angle;
    float height;
    float distance;
};

DomeCamera::DomeCamera(float minHeight, float maxHeight, float minDistance, float maxDistance)
    : Camera(kDefaultFieldOfView, kDefaultNearPlane, kDefaultFarPlane),
      mState(new State{Vector3(), minHeight, maxHeight, minDistance, maxDistance, 0.0f,
                       (minHeight + maxHeight) * 0.5f, (minDistance + maxDistance) * 0.5f})
{
}

// Defined here, where State is complete, because unique_ptr needs the full type to delete it; the
// other two cameras do the same.
DomeCamera::~DomeCamera() {}

void DomeCamera::SetTargetPosition(const Vector3& target) { mState->target = target; }

// The next Update adds the stick motion and then clamps height and distance into their ranges.
void DomeCamera::SetOrbitValues(float angle, float height, float distance)
{
    mState->angle = angle;
    mState->height = height;
    mState->distance = distance;
}

void DomeCamera::Update(const GamepadControllerInterface& controller, float deltaTime)
{
    State& state = *mState;
    // A dead zone of -1 switches the dead zone off, since no absolute value is below it. Full
    // stick turns a quarter turn per second.
    state.angle += controller.GetAxis(0, -1.0f) * kQuarterTurn * deltaTime;
    // Dropping a whole turn leaves the direction unchanged and keeps the angle small enough for
    // float precision. Just one turn goes per update, so a far larger angle set from outside comes
    // down over several.
    if (state.angle > kFullTurn)
    {
        state.angle -= kFullTurn;
    }
    else if (state.angle < -kFullTurn)
    {
        state.angle += kFullTurn;
    }
    const float climb = controller.GetAxis(5, -1.0f) - controller.GetAxis(4, -1.0f);
    state.height = Clamped(state.height + climb * 10.0f * deltaTime, state.minHeight, state.maxHeight);
    state.distance = Clamped(state.distance + controller.GetAxis(3, -1.0f) * 10.0f * deltaTime, state.minDistance,
                             state.maxDistance);
    // Distance is horizontal: with angle 0, height 5 and distance 10 the camera sits at the target
    // plus (0, 5, 10), about 11.2 units away.
    const Vector3 position(state.target.x + state.distance * std::sin(state.angle), state.target.y + state.height,
                           state.target.z + state.distance * std::cos(state.angle));
    LookAt(state.target, position, kUp);
}

struct DroneCamera::State
{
    Vector3 target;
    Vector3 velocity;
    float yawRate = 0.0f;
    float pitchRate = 0.0f;
    float maximumSpeed = 250.0f;
    float turnRate = 7.853982f;
    float damping = 0.2f;
    float boostFactor = 5.0f;
    bool lockOn = false;
    bool boostOn = true;
};

DroneCamera::DroneCamera() : Camera(kDefaultFieldOfView, kDefaultNearPlane, kDefaultFarPlane), mState(new State)
{
    LookAt(Vector3(0.0f, 0.0f, 0.0f), Vector3(10.0f, 15.0f, 10.0f), kUp);
}

DroneCamera::~DroneCamera() {}

void DroneCamera::SetTargetPosition(const Vector3& target) { mState->target = target; }

void DroneCamera::SetFlightSettings(float maximumSpeed, float turnRate, float damping, float boostFactor)
{
    mState->maximumSpeed = maximumSpeed;
    mState->turnRate = turnRate;
    mState->damping = damping;
    mState->boostFactor = boostFactor;
}

const Vector3& DroneCamera::GetVelocity() const { return mState->velocity; }

bool DroneCamera::IsBoostOn() const { return mState->boostOn; }

bool DroneCamera::IsLockedOn() const { return mState->lockOn; }

void DroneCamera::Update(const GamepadControllerInterface& controller, float deltaTime)
{
    State& state = *mState;
    const Vector3 forward = mForward;
    if (controller.IsButtonPressed(3))
    {
        state.boostOn = !state.boostOn;
    }
    if (controller.IsButtonPressed(2))
    {
        state.lockOn = !state.lockOn;
    }
    // Serves both as acceleration and as top speed: the default 250 becomes 1250 with the boost.
    const float speed = state.maximumSpeed * (state.boostOn ? state.boostFactor : 1.0f);

    // Damping is taken once per update, whatever its length.
    const float keep = 1.0f - state.damping;
    state.velocity *= keep;
    state.yawRate *= keep;
    state.pitchRate *= keep;

    const float a0 = controller.GetAxis(0, 0.25f);
    const float a1 = controller.GetAxis(1, 0.25f);
    const float a2 = controller.GetAxis(2, 0.25f);
    const float a3 = controller.GetAxis(3, 0.25f);
    const float climb = controller.GetAxis(5, 0.25f) - controller.GetAxis(4, 0.25f);
    const Vector3 right = Normalized(RightOf(forward));
    // Value times absolute value squares the stick but keeps its sign, so 0.5 gives 0.25 and -0.5
    // gives -0.25, for finer control near the centre. The triggers act linearly.
    state.velocity += right * (speed * a0 * std::fabs(a0) * deltaTime) + kUp * (speed * climb * deltaTime);
    // The flattened forward is not normalized, so thrust fades as the view tilts: at 60 degrees up
    // it is half.
    state.velocity += Vector3(forward.x, 0.0f, forward.z) * (speed * a1 * std::fabs(a1) * deltaTime);
    const float velocityLength = Length(state.velocity);
    // Turning the boost off cuts a higher speed to the new limit in the same update, with the
    // direction kept.
    if (velocityLength > speed)
    {
        state.velocity *= speed / velocityLength;
    }

    // Only the upper limit applies: the damping bounds the negative side.
    state.yawRate = std::min(state.turnRate, state.yawRate + state.turnRate * a2 * std::fabs(a2));
    state.pitchRate = std::min(state.turnRate, state.pitchRate + state.turnRate * a3 * std::fabs(a3));
    Vector3 turned = Rotated(forward, kUp, deltaTime * state.yawRate);
    turned = Normalized(Rotated(turned, right, deltaTime * state.pitchRate));

    // The move comes first so that a locked view aims from the new position. While locked, the
    // turn rates still build up and decay but do not steer.
    mPosition += state.velocity * deltaTime;
    mForward = state.lockOn ? Normalized(state.target - mPosition) : turned;
}

struct FlyingCamera::State
{
    float lastPointerX = 0.0f;
    float lastPointerY = 0.0f;
    float movementSpeed = 50.0f;
    float wheelSpeed = 50.0f;
    bool recenterPointer = true;
    bool lookWithoutButton = false;
};

FlyingCamera::FlyingCamera() : Camera(kDefaultFieldOfView, kDefaultNearPlane, kDefaultFarPlane), mState(new State)
{
}

FlyingCamera::~FlyingCamera() {}

void FlyingCamera::SetMovementSpeed(float speed) { mState->movementSpeed = speed; }

void FlyingCamera::SetWheelSpeed(float speed) { mState->wheelSpeed = speed; }

void FlyingCamera::SetRecenterPointer(bool recenter) { mState->recenterPointer = recenter; }

void FlyingCamera::SetLookWithoutButton(bool look) { mState->lookWithoutButton = look; }

// Sets the point from which the next pointer movement is measured. With look-without-button on,
// set it before the first Update: from the default (0, 0), a pointer at x 400 would turn the view
// by 60 degrees at once.
void FlyingCamera::SetLastPointerPosition(float x, float y)
{
    mState->lastPointerX = x;
    mState->lastPointerY = y;
}

namespace
{

// Gives keys the same scale as a stick axis, so the two can be summed and opposite keys cancel.
float KeyValue(Key key) { return Input::IsKeyDown(key) ? 1.0f : 0.0f; }

} // namespace

void FlyingCamera::Update(const GamepadControllerInterface& controller, float deltaTime)
{
    State& state = *mState;
    Vector3 forward = Normalized(mForward);
    Vector3 position = mPosition;
    const bool moving = Input::IsKeyDown(Key::Space) || Input::IsKeyDown(Key::Mouse3);
    const bool startedMoving = Input::IsKeyPressed(Key::Space) || Input::IsKeyPressed(Key::Mouse3);

    if (moving)
    {
        // Clamped after adding, so stick and key together are no faster than either at full. At
        // the default speed of 50, 0.02 seconds moves 1 unit.
        const float sideways =
            Clamped(controller.GetAxis(0, -1.0f) - KeyValue(Key::A) + KeyValue(Key::D), -1.0f, 1.0f) * deltaTime;
        const float ahead =
            Clamped(controller.GetAxis(1, -1.0f) + KeyValue(Key::W) - KeyValue(Key::S), -1.0f, 1.0f) * deltaTime;
        position += RightOf(forward) * (sideways * state.movementSpeed) + forward * (ahead * state.movementSpeed);
    }
    if (Input::GetMouseWheelSteps() != 0)
    {
        position += forward * (Input::GetMouseWheelDelta() * state.wheelSpeed * deltaTime);
    }
    if (moving)
    {
        const float yaw = Clamped(controller.GetAxis(2, -1.0f) - KeyValue(Key::J) + KeyValue(Key::L), -1.0f, 1.0f);
        const float pitch = Clamped(controller.GetAxis(3, -1.0f) + KeyValue(Key::I) - KeyValue(Key::K), -1.0f, 1.0f);
        // Full deflection gives half a turn per second. The pitch axis is taken from the direction
        // before the yaw, so it is still square to it.
        forward = Normalized(Rotated(forward, RightOf(forward), -pitch * deltaTime * kHalfTurn));
        forward = Normalized(Rotated(forward, kUp, yaw * deltaTime * kHalfTurn));
    }
    // Replaces the turns made above, though pointer look below can still move the view off +z in
    // the same update.
    if ((Input::IsKeyDown(Key::Alt) && Input::IsKeyDown(Key::R)) || controller.IsButtonPressed(7))
    {
        forward = Vector3(0.0f, 0.0f, 1.0f);
    }

    int pointerX = 0;
    int pointerY = 0;
    Input::GetMousePosition(pointerX, pointerY);
    bool looked = false;
    // The update that starts the movement skips the pointer, as the recorded position may be stale
    // after a time with nothing held.
    if ((moving || state.lookWithoutButton) && !startedMoving)
    {
        const float dx = static_cast<float>(pointerX) - state.lastPointerX;
        const float dy = static_cast<float>(pointerY) - state.lastPointerY;
        if (dx != 0.0f || dy != 0.0f)
        {
            const Vector3 pitchAxis(forward.z, forward.y, -forward.x);
            // Each pixel is 0.15 degrees, so 100 pixels turn 15. There is no deltaTime, because
            // the pointer movement since the last update already grows with its length.
            forward = Rotated(forward, kUp, -dx * 0.15f * kCameraDegreesToRadians);
            forward = Normalized(Rotated(forward, pitchAxis, -dy * 0.15f * kCameraDegreesToRadians));
            looked = true;
        }
    }
    if ((looked || (startedMoving && (moving || state.lookWithoutButton))) && state.recenterPointer)
    {
        const Moravel::Math::Vector2 centre = Moravel::Graphics::ScreenCenter();
        const int centreX = static_cast<int>(centre.x);
        const int centreY = static_cast<int>(centre.y);
        Input::SetMousePosition(centreX, centreY);
        // The recorded position is the very point the pointer was sent to, so that the jump to the
        // centre is not taken for a movement next time.
        state.lastPointerX = static_cast<float>(centreX);
        state.lastPointerY = static_cast<float>(centreY);
    }
    else if (!state.recenterPointer)
    {
        // Without recentring, the position is recorded even when not looking, so a later look
        // starts without a jump.
        state.lastPointerX = static_cast<float>(pointerX);
        state.lastPointerY = static_cast<float>(pointerY);
    }

    mPosition = position;
    mForward = forward;
}

} // namespace Express
} // namespace Galvanor

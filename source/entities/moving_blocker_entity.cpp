/*
 * Slides a block along a sine path by writing its body's position in each simulation step. The
 * constructor fixes two things for the block's lifetime: the random turn, which goes into the
 * spawn transform, and the slide axis, which comes from the placement before that turn. OnSimulate
 * advances the phase and derives the position from it, and OnReset puts the phase back to the
 * start.
 */
#include "entities/moving_blocker_entity.h"

#include "entities/entity_math.h"
#include "moravel/core/mv_random_numbers.h"

#include <cmath>

namespace Vantorra
{

using Moravel::Math::Matrix4;
using Moravel::Math::Row;
using Moravel::Math::Vector3;

namespace
{

const float kQuarterTurn = 1.5707964f;

// Writes the upper 3x3 part only; the fourth row and column stay as the default Matrix4 has them.
Matrix4 Rows(const Vector3& x, const Vector3& y, const Vector3& z)
{
    Matrix4 matrix;
    const Vector3 rows[] = {x, y, z};
    for (int row = 0; row < 3; ++row)
    {
        matrix(row, 0) = rows[row].x;
        matrix(row, 1) = rows[row].y;
        matrix(row, 2) = rows[row].z;
    }
    return matrix;
}

// The turn applied in the block's own frame, its position kept.
Matrix4 RandomlyTurnedPlacement(const Matrix4& placement)
{
    return Product(MovingBlockerEntity::CreateRandomRightAngleRotation(), placement);
}

} // namespace

const char* const MovingBlockerEntity::kEntityType = "MovingBlockerEntity";

// The axis is read from the parameter, not from the turned placement, so the random turn never
// changes the direction of travel.
MovingBlockerEntity::MovingBlockerEntity(const Matrix4& transform, const Vector3& offsetCom)
    : PhysicalTrackObjectEntity(kEntityType, RandomlyTurnedPlacement(transform), offsetCom),
      mAxis(Row(transform, 0)), mPhase(0.0f)
{
    SetTransform(GetSpawnTransform());
}

Matrix4 MovingBlockerEntity::CreateRandomRightAngleRotation()
{
    // Drawn one by one: the order of the draws is part of what a seed reproduces.
    const float a = static_cast<float>(Moravel::Math::RandomInt(0, 3)) * kQuarterTurn;
    const float b = static_cast<float>(Moravel::Math::RandomInt(0, 3)) * kQuarterTurn;
    const float c = static_cast<float>(Moravel::Math::RandomInt(0, 3)) * kQuarterTurn;
    // Each row is the image of one local axis: with a at a quarter turn the first row is (0, 1,
    // 0), so local x points along y.
    const Matrix4 rz = Rows(Vector3(std::cos(a), std::sin(a), 0.0f), Vector3(-std::sin(a), std::cos(a), 0.0f),
                            Vector3(0.0f, 0.0f, 1.0f));
    const Matrix4 rx = Rows(Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, std::cos(b), std::sin(b)),
                            Vector3(0.0f, -std::sin(b), std::cos(b)));
    const Matrix4 ry = Rows(Vector3(std::cos(c), 0.0f, -std::sin(c)), Vector3(0.0f, 1.0f, 0.0f),
                            Vector3(std::sin(c), 0.0f, std::cos(c)));
    return Product(Product(ry, rx), rz);
}

void MovingBlockerEntity::OnSimulate()
{
    PhysicalTrackObjectEntity::OnSimulate();
    // Advances even without a body. At 0.01 per step a full cycle takes about 628 steps.
    mPhase += kPhasePerStep;
    Physics::PhysicalObject* body = GetBody();
    if (nullptr == body)
    {
        return;
    }
    // The offset goes along the world axes here, whatever the turn: the block stays upright on its rest
    // point.
    const Vector3 rest = Row(GetSpawnTransform(), 3) + GetOffsetCom();
    // Computed afresh from the rest point, so no error builds up and a push from a collision does
    // not shift the path. After 157 steps the phase is 1.57 and the block is 5 units out for an
    // axis of length 1.
    const Vector3 position = rest + mAxis * (kTravel * std::sin(mPhase));
    Matrix4 transform = body->GetTransform();
    // Only the translation row is replaced; the body's rotation is kept.
    transform(3, 0) = position.x;
    transform(3, 1) = position.y;
    transform(3, 2) = position.z;
    body->SetTransform(transform);
}

void MovingBlockerEntity::OnReset()
{
    PhysicalTrackObjectEntity::OnReset();
    mPhase = 0.0f;
}

} // namespace Vantorra

/*
 * Breaks a barrier into flying debris and restores it at reset. Excess speed seen in OnSimulate
 * and contact seen in OnCollide both lead to BreakApart, which launches a debris entity per piece
 * and then hides the graphic, takes the body out of the world and ends collisions. The broken flag
 * lets this happen once until OnReset undoes each of these changes. The body itself is kept
 * throughout, so the reset can put the same one back.
 */
#include "entities/plank_barrier_entity.h"

#include "entities/entity_math.h"
#include "moravel/core/mv_random_numbers.h"
#include "ostrel/ot_entity_manager.h"
#include "renderer/racecar_audio.h"

namespace Vantorra
{

using Moravel::Math::Length;
using Moravel::Math::Matrix4;
using Moravel::Math::Normalized;
using Moravel::Math::Vector3;

namespace
{

const float kLaunchSpeed = 4.0f;
const float kLaunchLift = 2.0f;
const float kSpin = 15.0f;

const char* const kWidePlank = "data/meshes/debris/plank_wide.msh";
const char* const kPlank = "data/meshes/debris/plank.msh";
const char* const kFooting = "data/meshes/debris/plank_footing.msh";

const Vector3 kNoPieceOffset(0.0f, 0.0f, 0.0f);
const Vector3 kFootingOffset(0.0f, 0.295605f, 0.0f);

} // namespace

const char* const PlankBarrierEntity::kEntityType = "PlankBarrierEntity";

const std::vector<PlankBarrierEntity::Piece>& PlankBarrierEntity::GetPieces(int kind)
{
    // Built on the first call and shared by all barriers, so the returned reference stays valid.
    static const std::vector<Piece> single = {
        {kWidePlank, Vector3(0.0f, 0.780742f, -0.125f), kNoPieceOffset, Vector3(2.0f, 0.23f, 0.11f)},
        {kFooting, Vector3(0.710622f, 0.0f, 0.0f), kFootingOffset, Vector3(0.09f, 1.0f, 0.8f)},
        {kFooting, Vector3(-0.710622f, 0.0f, 0.0f), kFootingOffset, Vector3(0.09f, 1.0f, 0.8f)}};
    static const std::vector<Piece> twoPlanks = {
        {kPlank, Vector3(0.0f, 0.780742f, -0.125f), kNoPieceOffset, Vector3(2.0f, 0.23f, 0.15f)},
        {kPlank, Vector3(0.0f, 0.422556f, -0.125f), kNoPieceOffset, Vector3(2.0f, 0.23f, 0.15f)},
        {kFooting, Vector3(0.710622f, 0.0f, 0.0f), kFootingOffset, Vector3(0.15f, 1.0f, 0.8f)},
        {kFooting, Vector3(-0.710622f, 0.0f, 0.0f), kFootingOffset, Vector3(0.15f, 1.0f, 0.8f)}};
    return kDouble == kind ? twoPlanks : single;
}

PlankBarrierEntity::PlankBarrierEntity(const Matrix4& transform, const Vector3& offsetCom, int kind)
    : PhysicalTrackObjectEntity(kEntityType, transform, offsetCom), mKind(kind), mBroken(false)
{
}

void PlankBarrierEntity::OnSimulate()
{
    PhysicalTrackObjectEntity::OnSimulate();
    // This can hold again after the break if the body still reports its speed; the flag in
    // BreakApart makes such calls do nothing.
    if (nullptr != GetBody() && Length(GetBody()->GetLinearVelocity()) > kBreakingSpeed)
    {
        BreakApart();
    }
}

void PlankBarrierEntity::OnCollide(Ostrel::Game::Entity& other)
{
    PhysicalTrackObjectEntity::OnCollide(other);
    // The barrier rests on the track, so that contact must not break it.
    if (!other.IsEntityOfType("RacetrackEntity"))
    {
        BreakApart();
    }
}

void PlankBarrierEntity::BreakApart()
{
    // Several contacts, or a contact and excess speed, can ask for the same break; without this
    // test each would launch another set of pieces.
    if (mBroken)
    {
        return;
    }
    for (const Piece& piece : GetPieces(mKind))
    {
        LaunchPiece(piece);
    }
    RacecarAudio::PlayOneOff("contact_barrier", GetPosition());
    GetGraphic().SetVisible(false);
    if (nullptr != GetBody())
    {
        GetBody()->SetAddedToWorld(false);
    }
    SetCollidable(false);
    mBroken = true;
}

void PlankBarrierEntity::LaunchPiece(const Piece& piece)
{
    // Pieces need a world to fly in and a manager to live in; a barrier without either only disappears.
    if (nullptr == GetWorld() || nullptr == GetEntityManager())
    {
        return;
    }
    FlyingDebrisDefinition definition;
    definition.meshFile = piece.meshFile;
    // The piece's local position is applied before the barrier's transform, so the debris starts
    // where the piece stood, with the barrier's turn.
    definition.transform = Product(Translation(piece.position), GetTransform());
    definition.centerOffset = piece.centerOffset;
    definition.size = piece.size;
    definition.scale = 1.0f;
    FlyingDebrisEntity* debris = new FlyingDebrisEntity(*GetWorld(), definition);
    // The manager owns the debris from here on; the pointer is only used further to set the
    // velocities.
    GetEntityManager()->AddEntity(debris);
    // Outwards from the barrier's centre in world axes (the barrier's turn is not applied), and up.
    const Vector3 outwards = Length(piece.position) < 0.00001f ? kNoPieceOffset : Normalized(piece.position);
    // A footing at (0.710622, 0, 0) has the direction (1, 0, 0) and leaves at (4, 2, 0).
    debris->SetLinearVelocity(outwards * kLaunchSpeed + Vector3(0.0f, kLaunchLift, 0.0f));
    const float r1 = Moravel::Math::RandomFloat(-1.0f, 1.0f);
    const float r2 = Moravel::Math::RandomFloat(-1.0f, 1.0f);
    const float r3 = Moravel::Math::RandomFloat(-1.0f, 1.0f);
    // Each component lies within 15 either way. The draws are made in separate statements because
    // C++ leaves the order of evaluating arguments open; the third draw goes to x.
    debris->SetAngularVelocity(Vector3(kSpin * r3, kSpin * r2, kSpin * r1));
}

void PlankBarrierEntity::OnReset()
{
    PhysicalTrackObjectEntity::OnReset();
    mBroken = false;
    GetGraphic().SetVisible(true);
    if (Physics::PhysicalObject* body = GetBody())
    {
        body->SetSleeping(true);
        body->SetAddedToWorld(true);
        // Speed left over from the last attempt could exceed kBreakingSpeed and break the barrier
        // again in its next step.
        body->SetAngularVelocity(Vector3(0.0f, 0.0f, 0.0f));
        body->SetLinearVelocity(Vector3(0.0f, 0.0f, 0.0f));
    }
    SetCollidable(true);
}

} // namespace Vantorra

/*
 * Turns the entity a little in each simulation step and passes the resulting transform to the
 * graphic in each update.
 */
#include "entities/template_entity.h"

#include "entities/entity_math.h"

namespace Vantorra
{

using Moravel::Math::Matrix4;

namespace
{

// A hundredth of a half turn about y per step.
Matrix4 StepTurn()
{
    Matrix4 turn;
    turn.m[0] = 0.99950653f;
    turn.m[2] = -0.031410757f;
    turn.m[8] = 0.031410757f;
    turn.m[10] = 0.99950653f;
    return turn;
}

} // namespace

const char* const TemplateEntity::kEntityType = "TemplateEntity";

TemplateEntity::TemplateEntity() : Entity(kEntityType) {}

void TemplateEntity::OnSimulate()
{
    Entity::OnSimulate();
    // The step turn is the left factor, so the entity spins about its own y axis and keeps its
    // position.
    SetTransform(Product(StepTurn(), GetTransform()));
}

void TemplateEntity::OnUpdate(float deltaTime)
{
    Entity::OnUpdate(deltaTime);
    mGraphic.SetTransform(GetTransform());
}

} // namespace Vantorra

#pragma once

// A pattern to start a new kind of entity from: it spins about its y axis, a full turn every two seconds,
// and draws its graphic where it stands. Nothing in the game creates one.

#include "gvn/graphics/gvn_graphic.h"
#include "ostrel/ot_entity.h"

namespace Vantorra
{

class TemplateEntity : public Ostrel::Game::Entity
{
public:
    static const char* const kEntityType;

    TemplateEntity();

    void OnSimulate() override;
    void OnUpdate(float deltaTime) override;

    const Galvanor::Graphics::Graphic& GetGraphic() const { return mGraphic; }

private:
    Galvanor::Graphics::Graphic mGraphic;
};

} // namespace Vantorra

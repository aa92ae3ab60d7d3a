#pragma once

// The 2D entity that draws an interface screen: a menu scene puts it into its graphics (never into an entity
// manager), so the screen's widgets draw in the scene's order and are tinted with the scene's colour.

#include "moravel/express/interface/mvx_interface_element.h"
#include "moravel/game/mv_entity.h"

namespace Vantorra
{
namespace Interface
{

class InterfaceRendererEntity : public Moravel::Game::Entity
{
public:
    InterfaceRendererEntity();
    ~InterfaceRendererEntity() override;

    // Borrowed; null draws nothing.
    void SetRoot(MoravelExpress::Interface::Unstable::Element* root) { mRoot = root; }
    MoravelExpress::Interface::Unstable::Element* GetRoot() const { return mRoot; }

    void OnRender() override;

private:
    MoravelExpress::Interface::Unstable::Element* mRoot;
};

} // namespace Interface
} // namespace Vantorra

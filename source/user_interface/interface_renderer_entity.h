#pragma once

// Brings an interface element tree into a scene's 2D graphics: an entity whose render draws the root element
// it borrows. Scenes build it in place and add it to a graphic list; it is never given to an entity manager.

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

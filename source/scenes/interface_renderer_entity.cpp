/*
 * Passes the scene's render call on to the root element of an interface screen, and draws nothing
 * while no root is set.
 */
#include "scenes/interface_renderer_entity.h"

namespace Vantorra
{
namespace Interface
{

InterfaceRendererEntity::InterfaceRendererEntity() : Moravel::Game::Entity("InterfaceRendererEntity"), mRoot(nullptr) {}

InterfaceRendererEntity::~InterfaceRendererEntity() {}

void InterfaceRendererEntity::OnRender()
{
    if (nullptr != mRoot)
    {
        mRoot->Render();
    }
}

} // namespace Interface
} // namespace Vantorra

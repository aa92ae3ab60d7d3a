/*
 * Forwards the entity's render call to the borrowed root element, and does nothing while no root
 * has been set.
 */
#include "user_interface/interface_renderer_entity.h"

Vantorra::Interface::InterfaceRendererEntity::InterfaceRendererEntity()
    : Moravel::Game::Entity("InterfaceRendererEntity"), mRoot(nullptr)
{
}

Vantorra::Interface::InterfaceRendererEntity::~InterfaceRendererEntity() = default;

void Vantorra::Interface::InterfaceRendererEntity::OnRender()
{
    if (nullptr != mRoot)
    {
        mRoot->Render();
    }
}

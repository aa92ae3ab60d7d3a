/*
 * Forwards window, focus, update and context events to one optional attached handler, and wraps
 * the two context events around the engine's own GPU resources. On creation the engine goes first
 * and the attached handler second; on destruction the order is turned round, so the attached
 * handler's code runs while the engine's resources exist. The two free functions do the engine's
 * share and mirror each other step by step. Without an attached handler the engine's contexts are
 * still created and destroyed, and the other events have no effect.
 */
#include "gvn/game/implementation/gvy_game_application_handler.h"

#include "gvn/graphics/gvn_billboard.h"
#include "gvn/graphics/gvn_bloom_effects.h"
#include "gvn/graphics/gvn_cube_render_target.h"
#include "gvn/graphics/gvn_mesh.h"
#include "gvn/graphics/gvn_particle_manager.h"
#include "gvn/graphics/gvn_quad_ring.h"
#include "gvn/graphics/gvn_render_queue.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "gvn/graphics/implementation/gvy_uniform_buffer.h"

namespace gvnImplementation
{

namespace Graphics = Galvanor::Graphics;

GameApplicationHandler::GameApplicationHandler() : mAttachedHandler(nullptr) {}

// The attached handler is not deleted, so whoever attached it keeps ownership and must keep it
// alive while it is attached.
GameApplicationHandler::~GameApplicationHandler() {}

void GameApplicationHandler::OnWindowOpen()
{
    if (nullptr != mAttachedHandler)
    {
        mAttachedHandler->OnWindowOpen();
    }
}

void GameApplicationHandler::OnWindowClose()
{
    if (nullptr != mAttachedHandler)
    {
        mAttachedHandler->OnWindowClose();
    }
}

bool GameApplicationHandler::OnCloseRequested()
{
    // The null test comes first and short-circuits, so the call on the right is not made without a
    // handler.
    return nullptr == mAttachedHandler || mAttachedHandler->OnCloseRequested();
}

void GameApplicationHandler::OnFocusGained()
{
    if (nullptr != mAttachedHandler)
    {
        mAttachedHandler->OnFocusGained();
    }
}

void GameApplicationHandler::OnFocusLost()
{
    if (nullptr != mAttachedHandler)
    {
        mAttachedHandler->OnFocusLost();
    }
}

void GameApplicationHandler::OnWindowHidden()
{
    if (nullptr != mAttachedHandler)
    {
        mAttachedHandler->OnWindowHidden();
    }
}

void GameApplicationHandler::OnWindowShown()
{
    if (nullptr != mAttachedHandler)
    {
        mAttachedHandler->OnWindowShown();
    }
}

void GameApplicationHandler::OnRealtimeUpdate()
{
    if (nullptr != mAttachedHandler)
    {
        mAttachedHandler->OnRealtimeUpdate();
    }
}

void GameApplicationHandler::ReservedHook10()
{
    if (nullptr != mAttachedHandler)
    {
        mAttachedHandler->ReservedHook10();
    }
}

void GameApplicationHandler::ReservedHook11()
{
    if (nullptr != mAttachedHandler)
    {
        mAttachedHandler->ReservedHook11();
    }
}

void GameApplicationHandler::ReservedHook12()
{
    if (nullptr != mAttachedHandler)
    {
        mAttachedHandler->ReservedHook12();
    }
}

void GameApplicationHandler::OnCreateGraphicsContext()
{
    // The engine's contexts must exist before the attached handler is called, since its own setup
    // may already use meshes, shaders or the render queue.
    CreateEngineGraphicsContexts();
    if (nullptr != mAttachedHandler)
    {
        mAttachedHandler->OnCreateGraphicsContext();
    }
}

void GameApplicationHandler::OnDestroyGraphicsContext()
{
    if (nullptr != mAttachedHandler)
    {
        mAttachedHandler->OnDestroyGraphicsContext();
    }
    // This comes last so that the attached handler can still release what it built on the engine's
    // resources.
    DestroyEngineGraphicsContexts();
}

void GameApplicationHandler::SetApplication(Moravel::Application::RealtimeApplication* application)
{
    // The application is passed on but not kept here, so a handler attached after this call does
    // not receive it from this class.
    if (nullptr != mAttachedHandler)
    {
        mAttachedHandler->SetApplication(application);
    }
}

void CreateEngineGraphicsContexts()
{
    Graphics::CreateMeshGraphicsContext();
    Graphics::CreateQuadRingGraphicsContext();
    Graphics::theShaderManager.CreateGraphicsContext();
    // The uniform buffers (animation transforms) belong with the programs that read them.
    Graphics::UniformBuffer::CreateGraphicsContext();
    Graphics::theParticleManager.CreateGraphicsContext();
    Graphics::CreateBillboardGraphicsContext();
    Graphics::GetRenderQueue().CreateGraphicsContext();
    Graphics::CubeRenderTarget::CreateGraphicsContext();
    Graphics::BloomEffects::CreateGraphicsContext();
}

// Exact reverse of CreateEngineGraphicsContexts. A context added there needs its counterpart at
// the mirrored place here, so that it is gone before the ones it was created after.
void DestroyEngineGraphicsContexts()
{
    Graphics::BloomEffects::DestroyGraphicsContext();
    Graphics::CubeRenderTarget::DestroyGraphicsContext();
    Graphics::GetRenderQueue().DestroyGraphicsContext();
    Graphics::DestroyBillboardGraphicsContext();
    Graphics::theParticleManager.DestroyGraphicsContext();
    Graphics::UniformBuffer::DestroyGraphicsContext();
    Graphics::theShaderManager.DestroyGraphicsContext();
    Graphics::DestroyQuadRingGraphicsContext();
    Graphics::DestroyMeshGraphicsContext();
}

GameApplicationHandler& GetEngineApplicationHandler()
{
    // Built on the first call and shared by later ones; C++ makes this initialisation happen once
    // even if threads race to it.
    static GameApplicationHandler handler;
    return handler;
}

} // namespace gvnImplementation

/*
 * Carries the platform's hooks into the framework: opening the window resets the clocks and starts
 * the audio thread and input devices, closing it stops those two, and a realtime update drives one
 * scene frame. An attached handler, when there is one, is called after the framework has set up
 * and before it tears down, so its code can count on the services at both ends. mApplication has
 * to be set before the window opens. A close request only raises a flag, which the realtime update
 * acts on once its scene frame has run.
 */
#include "moravel/game/implementation/mvi_game_application_handler.h"

#include "moravel/audio/mv_audio_manager.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/game/diagnostics/mv_game_diagnostics.h"
#include "moravel/game/mv_game_application.h"
#include "moravel/game/mv_game_scene.h"
#include "moravel/game/mv_input_action.h"
#include "moravel/graphics/mv_render_target.h"
#include "moravel/graphics/mv_text.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "moravel/system/unstable/mvu_input_device_manager.h"

#include <algorithm>

namespace mvImplementation
{

using Moravel::System::Unstable::InputDeviceManager;

namespace
{

// Longest step a scene frame is given. After a stall of 0.5 s the scene advances by 0.1 s, while
// the frame counter still adds the full 0.5 s.
const float kMaximumFrameSeconds = 0.1f;

} // namespace

GameApplicationHandler::GameApplicationHandler()
    : mApplication(nullptr), mAttachedHandler(nullptr), mResizable(false), mFramesPerSecond(0),
      mFrameCount(0), mSecondAccumulator(0.0f), mWindowFocused(false), mWindowShown(true), mWindowLeaves(0),
      mMarkedForClose(false)
{
}

GameApplicationHandler::~GameApplicationHandler() {}

void GameApplicationHandler::OnWindowOpen()
{
    if (nullptr == mApplication)
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                          "mvInternalError: Game Application has not been set before OnWindowOpen().");
    }
    // Both clocks are reset before anything else starts, so the time spent before the window
    // opened does not land in the first frame's delta.
    Moravel::System::ResetClock();
    mFrameClock.Restart();
    StartAudioThread();
    InputDeviceManager::OpenDevices();
    if (nullptr != mAttachedHandler)
    {
        mAttachedHandler->OnWindowOpen();
    }
    mWindowFocused = true;
}

void GameApplicationHandler::OnWindowClose()
{
    // The mirror of OnWindowOpen: the attached handler goes first, while the input devices are
    // still open and the audio thread has not been joined.
    if (nullptr != mAttachedHandler)
    {
        mAttachedHandler->OnWindowClose();
    }
    InputDeviceManager::CloseDevices();
    JoinAudioThread();
}

// The attached handler can refuse by returning false, and the flag then stays as it was. With no
// handler attached the request is accepted.
bool GameApplicationHandler::OnCloseRequested()
{
    if (nullptr == mAttachedHandler || mAttachedHandler->OnCloseRequested())
    {
        mMarkedForClose = true;
    }
    // The frame closes the window, never the platform by itself.
    return false;
}

void GameApplicationHandler::OnFocusGained()
{
    mWindowFocused = true;
    if (nullptr != mAttachedHandler)
    {
        mAttachedHandler->OnFocusGained();
    }
}

void GameApplicationHandler::OnFocusLost()
{
    mWindowFocused = false;
    ++mWindowLeaves;
    if (nullptr != mAttachedHandler)
    {
        mAttachedHandler->OnFocusLost();
    }
}

void GameApplicationHandler::OnRealtimeUpdate()
{
    if (nullptr == mApplication)
    {
        Moravel::Core::Error::ReportError(
            __FILE__, __LINE__, "mvInternalError: Game Application has not been set before OnRealtimeUpdate().");
    }
    if (nullptr != mAttachedHandler)
    {
        // Runs ahead of the clock update and the scene frame, so what the attached handler changes
        // here is in place for this pass's frame.
        mAttachedHandler->OnRealtimeUpdate();
    }
    mFrameClock.Update();
    const float deltaTime = static_cast<float>(mFrameClock.GetDeltaTime());

    // The count uses the real time; only the scene's frame sees the clamped one.
    ++mFrameCount;
    mSecondAccumulator += deltaTime;
    if (mSecondAccumulator >= 1.0f)
    {
        mFramesPerSecond = mFrameCount;
        mFrameCount = 0;
        // Subtracting one second instead of zeroing carries the excess over: 0.98 s plus a frame
        // of 0.05 s gives 1.03 s, the count is published and 0.03 s starts the next second.
        mSecondAccumulator -= 1.0f;
    }

    // Devices are refreshed before the scene frame, so the scene works with this pass's input.
    InputDeviceManager::UpdateDevices();
    Moravel::Game::GameScene::RunFrame(std::min(deltaTime, kMaximumFrameSeconds));

    // Tested after the frame, so a request raised during RunFrame closes the window in the same
    // pass.
    if (mMarkedForClose)
    {
        Moravel::Core::LogInternal(3, "mvInfo: GameApplication marked for close, closing application window.\n");
        if (nullptr != mApplication)
        {
            mApplication->Close();
        }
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

void GameApplicationHandler::GetWindowProperties(Moravel::Application::WindowProperties& properties)
{
    // Hands out the stored properties; the attached handler is not asked for its own.
    properties = mProperties;
}

void GameApplicationHandler::OnCreateGraphicsContext()
{
    // The framework's textures, render targets and text come first, so the attached handler can
    // create graphics objects of its own on top of them.
    Moravel::Graphics::theTextureManager.CreateGraphicsContext();
    Moravel::Graphics::RenderTarget::CreateGraphicsContext();
    Moravel::Graphics::Text::CreateGraphicsContext();
    if (nullptr != mAttachedHandler)
    {
        mAttachedHandler->OnCreateGraphicsContext();
    }
}

void GameApplicationHandler::OnDestroyGraphicsContext()
{
    // Teardown runs in the reverse order of creation: the attached handler lets go of its objects
    // while the framework's are still there.
    if (nullptr != mAttachedHandler)
    {
        mAttachedHandler->OnDestroyGraphicsContext();
    }
    // The diagnostics renderer's program and buffers die with the context; it rebuilds them on use.
    Moravel::Game::Diagnostics::DestroyImGuiGraphicsObjects();
    Moravel::Graphics::Text::DestroyGraphicsContext();
    Moravel::Graphics::RenderTarget::DestroyGraphicsContext();
    Moravel::Graphics::theTextureManager.DestroyGraphicsContext();
}

void GameApplicationHandler::SetApplication(Moravel::Application::RealtimeApplication* application)
{
    // The attached handler hears of the change, a null application included, before the pointer to
    // it is dropped below.
    if (nullptr != mAttachedHandler)
    {
        mAttachedHandler->SetApplication(application);
    }
    // The application is gone: its attached handler may go too, so nothing keeps pointing at it.
    if (nullptr == application)
    {
        mAttachedHandler = nullptr;
    }
}

void GameApplicationHandler::OnWindowHidden()
{
    mWindowShown = false;
    ++mWindowLeaves;
    if (nullptr != mAttachedHandler)
    {
        mAttachedHandler->OnWindowHidden();
    }
}

void GameApplicationHandler::OnWindowShown()
{
    mWindowShown = true;
    if (nullptr != mAttachedHandler)
    {
        mAttachedHandler->OnWindowShown();
    }
}

GameApplicationHandler& GetGameApplicationHandler()
{
    // Built at the first call and shared by every caller afterwards, so the state read here is the
    // state the platform hooks write.
    static GameApplicationHandler handler;
    return handler;
}

bool IsGameApplicationMarkedForClose() { return GetGameApplicationHandler().mMarkedForClose; }

} // namespace mvImplementation

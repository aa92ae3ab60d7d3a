#include "moravel/game/implementation/mvi_default_scene.h"

#include "moravel/application/mv_screen_size.h"
#include "moravel/audio/implementation/mvi_audio_state.h"
#include "moravel/audio/mv_audio_manager.h"
#include "moravel/graphics/mv_sprite.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "moravel/math/mv_casts.h"

namespace mvImplementation
{

using Moravel::Game::GameScene;
using Moravel::Game::GameTimer;
using Moravel::Graphics::Color;

namespace
{

const Moravel::Core::uint32 kDisplayMilliseconds = 2500;
const Moravel::Core::uint32 kSoundMilliseconds = 250;
const float kFadeMilliseconds = 350.0f;

// The jingle exists once the audio thread has opened a device. Without one (no sound card) the
// logo stays silent: playing the invalid handle would be reported, which ends the program.
bool HasJingle() { return !(theJingleHandle == Moravel::Audio::AudioHandle::InvalidHandle()); }

// The one instance while it exists; scenes destroyed before it is made or after it is gone at exit
// have nothing to undo there.
DefaultScene* sInstance = nullptr;

} // namespace

DefaultScene::DefaultScene() : mNextScene(nullptr), mDisplayTimer(0), mSoundTimer(0), mColor(Moravel::Graphics::White)
{
    sInstance = this;
}

DefaultScene::~DefaultScene() { sInstance = nullptr; }

void DefaultScene::SetNextScene(GameScene& scene)
{
    mNextScene = &scene;
    mDisplayTimer = GameTimer(kDisplayMilliseconds);
    mSoundTimer = GameTimer(kSoundMilliseconds);
    // A logo that faded out for an earlier hand-over shows again.
    mColor = Color(Moravel::Graphics::White);
}

void DefaultScene::OnUpdate(float deltaTime) { (void)deltaTime; }

void DefaultScene::OnOpen() {}

void DefaultScene::OnSimulate()
{
    if (nullptr != mNextScene && !mDisplayTimer.IsZero())
    {
        if (mDisplayTimer.DecrementStep())
        {
            mColor.SetColor(0x00FFFFFFu);
            GameScene::ChangeToScene(*mNextScene);
            mNextScene = nullptr;
        }
        const float remaining = static_cast<float>(mDisplayTimer.GetMilliseconds());
        if (remaining < kFadeMilliseconds)
        {
            mColor = Color::Lerp(Color(0xFFFFFFFFu), Color(0x00FFFFFFu), 1.0f - remaining / kFadeMilliseconds);
        }
    }
    if (!mSoundTimer.IsZero() && mSoundTimer.DecrementStep() && HasJingle())
    {
        Moravel::Audio::theAudioManager.PlaySound(theJingleHandle, false, false);
    }
}

void DefaultScene::OnRender()
{
    // Made at the first render and kept for the whole run.
    static const Moravel::Graphics::TextureHandle logo = Moravel::Graphics::theTextureManager.CreateTextureFromFileData(
        theLogoImage, Moravel::Core::RangedCast<int>(theLogoImageSize), true);

    Moravel::Graphics::Sprite sprite(logo, 0, 0, 0, 0);
    sprite.SetOrigin(Moravel::Graphics::Center, Moravel::Math::Vector2{0.0f, 0.0f});
    sprite.SetPosition(Moravel::Graphics::ScreenCenter());
    sprite.SetColor(mColor);
    sprite.Render();
}

DefaultScene& GetDefaultScene()
{
    static DefaultScene scene;
    return scene;
}

void ForgetNextScene(const GameScene& scene)
{
    if (nullptr != sInstance && sInstance->mNextScene == &scene)
    {
        sInstance->mNextScene = nullptr;
    }
}

} // namespace mvImplementation

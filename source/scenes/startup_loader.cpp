#include "scenes/startup_loader.h"

#include "gvn/game/implementation/gvy_game_application_handler.h"
#include "gvn/graphics/gvn_particle_manager.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "moravel/audio/mv_audio_manager.h"
#include "moravel/graphics/extensions/mv_texture_packer_loader.h"
#include "moravel/graphics/implementation/mvi_image_prefetch.h"
#include "moravel/graphics/mv_sprite_manager.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "scenes/scene_manager.h"
#include "scenes/splash_scene.h"
#include "scenes/title_scene.h"
#include "scenes/world_shaders.h"

#include <chrono>

namespace Vantorra
{

namespace
{

// The steps in order; those before Title are the title's part. Loaders report their own failures; start-up
// goes on without what did not load.
enum Step : std::size_t
{
    SoundEvents,
    InterfaceSheet,
    TitlePicture,
    Title,
    WorldShaders,
    EngineShaders,
    LevelSelectSheet,
    GameIconsSheet,
    ControlsSheet,
    ParticleSheet,
    StepCount
};

// The loading a frame may take before the next step waits for the next frame. The logos' frames themselves
// take a few milliseconds, so with it the clamp of a frame's time (0.1 s) is not reached.
const std::chrono::duration<double> kStepTimePerFrame(0.03);

// The images of the splash's logo, the title and the shared sheets, in the order they are needed. A name here
// that no longer matches what a scene or a sheet loads costs only its decoding: the texture manager decodes
// what it was not given.
const char* const kPictures[] = {SplashScene::kLogoFile,
                                 "data/interface/interface_sheet.png",
                                 kTitlePictureFile,
                                 "data/interface/level_select_sheet.png",
                                 "data/interface/game_icons_sheet.png",
                                 "data/interface/controls_sheet.png"};

// The loader whose preparation the scene manager runs.
StartupLoader* theActiveLoader = nullptr;

// The title's picture, loaded a step before the title, which then finds it in the texture cache: each of the
// two steps alone stays short. Held until the title holds it.
Moravel::Graphics::TextureHandle theTitlePicture;

void PrepareScene(SceneIdentifier identifier)
{
    if (nullptr == theActiveLoader)
    {
        return;
    }
    if (kTitleScene == identifier)
    {
        theActiveLoader->FinishTitleContent();
    }
    else
    {
        theActiveLoader->FinishContent();
    }
}

void ReleaseTitlePicture()
{
    if (theTitlePicture.IsValid())
    {
        Moravel::Graphics::theTextureManager.DestroyTexture(theTitlePicture);
        theTitlePicture = Moravel::Graphics::TextureHandle();
    }
}

// The engine's shaders come after the world shaders, so the defaults they end with reach those too. Built
// one program a call when the graphics context left them to start-up; else the context built them already
// and start-up builds them again at once, which is what gives the world shaders their defaults.
bool BuildEngineShaders()
{
    if (!Galvanor::Graphics::AreInternalShadersLeftToCaller())
    {
        Galvanor::Graphics::LoadInternalShaders();
        return true;
    }
    if (!Galvanor::Graphics::BuildNextInternalShader())
    {
        return false;
    }
    Galvanor::Graphics::LeaveInternalShadersToCaller(false);
    return true;
}

// One call of a step; true once the step is done. The title's picture is loaded ahead and the title built
// only by the frames' steps: a finish runs while a scene is being built, and the title loads its picture
// itself.
bool RunStepOnce(std::size_t step, bool inFrame)
{
    using Moravel::Graphics::SpriteManager;
    switch (step)
    {
    case SoundEvents:
        Moravel::Audio::theAudioManager.LoadEventTable("audio_events", "data/audio/audio_events.json");
        return true;
    case InterfaceSheet:
        SpriteManager::LoadSpriteSheet("interface_sheet", "data/interface/interface_sheet.json");
        return true;
    case TitlePicture:
        if (inFrame && !theTitlePicture.IsValid())
        {
            theTitlePicture =
                Moravel::Graphics::theTextureManager.CreateTextureFromFile(kTitlePictureFile, true);
        }
        return true;
    case Title:
        if (inFrame && SceneManager::IsCreated())
        {
            SceneManager::GetScene(kTitleScene);
        }
        ReleaseTitlePicture();
        return true;
    case WorldShaders:
        CreateWorldShaders();
        return true;
    case EngineShaders:
        return BuildEngineShaders();
    case LevelSelectSheet:
        SpriteManager::LoadSpriteSheet("level_select_sheet", "data/interface/level_select_sheet.json");
        return true;
    case GameIconsSheet:
        SpriteManager::LoadSpriteSheet("game_icons_sheet", "data/interface/game_icons_sheet.json");
        return true;
    case ControlsSheet:
        Moravel::Graphics::LoadTexturePackerSpriteSheet("controls_sheet",
                                                        "data/interface/controls_sheet.json");
        return true;
    case ParticleSheet:
        Galvanor::Graphics::theParticleManager.LoadParticleSheet("particles", "data/particles.json");
        return true;
    default:
        return true;
    }
}

} // namespace

StartupLoader::StartupLoader() : mNextStep(0), mFramesSeen(0) {}

void StartupLoader::PrefetchPictures()
{
    for (const char* picture : kPictures)
    {
        mvImplementation::PrefetchImageFile(picture);
    }
}

StartupLoader::~StartupLoader()
{
    Stop();
}

void StartupLoader::Start()
{
    mNextStep = 0;
    mFramesSeen = 0;
    theActiveLoader = this;
    SceneManager::SetPreparation(&PrepareScene);
    gvnImplementation::GetEngineApplicationHandler().AttachHandler(this);
}

void StartupLoader::Stop()
{
    if (theActiveLoader == this)
    {
        theActiveLoader = nullptr;
        SceneManager::SetPreparation(nullptr);
    }
    if (IsAttached())
    {
        gvnImplementation::GetEngineApplicationHandler().AttachHandler(nullptr);
    }
    mvImplementation::StopImagePrefetch();
}

void StartupLoader::OnRealtimeUpdate()
{
    ++mFramesSeen;
    if (mFramesSeen < 2)
    {
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    do
    {
        if (mNextStep >= StepCount)
        {
            gvnImplementation::GetEngineApplicationHandler().AttachHandler(nullptr);
            return;
        }
        if (RunStepOnce(mNextStep, true))
        {
            ++mNextStep;
        }
    } while (std::chrono::steady_clock::now() - start < kStepTimePerFrame);
}

void StartupLoader::FinishContent()
{
    while (mNextStep < StepCount)
    {
        if (RunStepOnce(mNextStep, false))
        {
            ++mNextStep;
        }
    }
}

void StartupLoader::FinishTitleContent()
{
    while (mNextStep < Title)
    {
        RunStepOnce(mNextStep++, false);
    }
}

bool StartupLoader::IsContentLoaded() const
{
    return mNextStep >= StepCount;
}

bool StartupLoader::IsTitleContentLoaded() const
{
    return mNextStep >= Title;
}

bool StartupLoader::IsAttached() const
{
    return gvnImplementation::GetEngineApplicationHandler().GetAttachedHandler() == this;
}

} // namespace Vantorra

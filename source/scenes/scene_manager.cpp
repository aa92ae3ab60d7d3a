/*
 * Builds scenes on demand and routes every scene change through one lookup. A request enters
 * GetScene, which checks the manager and the range and calls Build for an empty slot; Build runs
 * the preparation, then the constructor, and stores the result. ChangeToScene takes the same path
 * before it hands the scene to the framework. Create must come first, since the static methods
 * share the single manager it makes.
 */
#include "scenes/scene_manager.h"

#include "game/development_tools.h"
#include "game/user_settings.h"
#include "moravel/game/mv_game_application.h"
#include "scenes/credits_scene.h"
#include "scenes/game_victory_scene.h"
#include "scenes/gameplay_scene.h"
#include "scenes/level_information_scene.h"
#include "scenes/level_select_scene.h"
#include "scenes/player_name_scene.h"
#include "scenes/settings_scene.h"
#include "scenes/splash_scene.h"
#include "scenes/title_scene.h"
#include "scenes/world_island_scene.h"

namespace Vantorra
{

namespace
{

SceneManager* theSceneManager = nullptr;
// Kept outside the manager object, so it can be set before Create and outlasts Destroy.
void (*thePreparation)(SceneIdentifier) = nullptr;

// In identifier order.
Moravel::Game::GameScene* ConstructScene(int identifier)
{
    switch (identifier)
    {
    case kSplashScene:
        return new SplashScene();
    case kTitleScene:
        return new TitleScene();
    case kPlayerNameScene:
        return new PlayerNameScene();
    case kSettingsScene:
        return new SettingsScene();
    case kLevelSelectScene:
        return new LevelSelectScene();
    case kLevelInformationScene:
        return new LevelInformationScene();
    case kGameplayScene:
        return new GameplayScene();
    case kGameVictoryScene:
        return new GameVictoryScene();
    case kWorldIslandScene:
        return new WorldIslandScene();
    case kCreditsScene:
        return new CreditsScene();
    default:
        // A null result would leave the slot empty, so a new identifier needs its own case here as
        // well as a larger kNumberOfScenes.
        return nullptr;
    }
}

} // namespace

void SceneManager::Create()
{
    if (nullptr != theSceneManager)
    {
        Moravel::Core::Error::ReportError(
            __FILE__, __LINE__,
            "Expected theSceneManager to be null when calling create, seems create has been called twice.");
        return;
    }
    SceneManager* manager = new SceneManager();
    // Null marks a scene not built yet. The size set here is also the upper bound that GetScene
    // checks against.
    manager->mScenes.resize(kNumberOfScenes, nullptr);
    theSceneManager = manager;
    // Every scene's frame looks at the tools key, so it is named once here, with the settings as loaded.
    ApplyDeveloperSwitch(GetUserSettings());
}

void SceneManager::Destroy()
{
    if (nullptr == theSceneManager)
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                          "Expected theSceneManager to be a valid pointer when calling destroy, seems "
                                          "destroy has been called twice, or without create.");
        return;
    }
    // Last identifier first; scenes never asked for were never built.
    std::vector<Moravel::Game::GameScene*>& scenes = theSceneManager->mScenes;
    while (!scenes.empty())
    {
        // Deleting a null slot does nothing, so unbuilt scenes need no test. The manager pointer
        // is still set in this loop, so IsCreated answers true inside scene destructors.
        delete scenes.back();
        scenes.pop_back();
    }
    scenes.shrink_to_fit();
    delete theSceneManager;
    theSceneManager = nullptr;
}

bool SceneManager::IsCreated()
{
    return nullptr != theSceneManager;
}

Moravel::Game::GameScene* SceneManager::GetScene(const SceneIdentifier& identifier)
{
    if (nullptr == theSceneManager)
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                          "Expected theSceneManager to be created and valid before GetScene() is called.");
        return nullptr;
    }
    // Tested before the cast: as size_t, -1 would become a huge index and be reported as too large
    // instead.
    if (identifier < 0)
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                          "Expected a valid sceneIdentifier, below zero is out of range.");
        return nullptr;
    }
    const size_t index = static_cast<size_t>(identifier);
    if (index >= theSceneManager->mScenes.size())
    {
        Moravel::Core::Error::ReportError(
            __FILE__, __LINE__,
            "Expected a valid sceneIdentifier, out of range.  Was the scene added to manager?");
        return nullptr;
    }
    if (nullptr == theSceneManager->mScenes[index])
    {
        theSceneManager->Build(identifier);
    }
    // Read again after Build, and still null when Build refused a scene that asked for itself.
    return theSceneManager->mScenes[index];
}

Moravel::Game::GameScene* SceneManager::FindBuiltScene(const SceneIdentifier& identifier)
{
    // A scene under construction gets its slot only when its constructor has returned.
    if (nullptr == theSceneManager || identifier < 0 || identifier >= kNumberOfScenes)
    {
        return nullptr;
    }
    return theSceneManager->mScenes[static_cast<size_t>(identifier)];
}

void SceneManager::SetPreparation(void (*prepare)(SceneIdentifier))
{
    thePreparation = prepare;
}

void SceneManager::Build(const SceneIdentifier& identifier)
{
    // GetScene has already limited the identifier to 0 through 9, so the shift fits: scene 6 gives
    // 64.
    const unsigned bit = 1u << identifier;
    // The slot stays empty until the constructor returns, so without this test a scene asking for
    // itself would recurse without end. Longer circles, where one scene asks for another that asks
    // for the first, are caught too, as each scene under way keeps its bit.
    if (0 != (mBuilding & bit))
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                          "Expected a scene not to ask for itself while it is being built.");
        return;
    }
    // Cleared also when a report throws (test mode).
    struct BuildingMark
    {
        unsigned& building;
        unsigned bit;
        ~BuildingMark() { building &= ~bit; }
    } mark{mBuilding, bit};
    // Set ahead of the preparation, so a preparation that asks for this same scene is also
    // reported. The mark clears the bit on leaving, after the slot has been filled.
    mBuilding |= bit;
    if (kSplashScene != identifier && nullptr != thePreparation)
    {
        thePreparation(identifier);
    }
    // A nested Build fills another slot and never resizes the vector. If the constructor throws,
    // the slot stays null and the next request tries again.
    mScenes[static_cast<size_t>(identifier)] = ConstructScene(identifier);
}

void SceneManager::ChangeToScene(const SceneIdentifier& identifier)
{
    // An unbuilt scene is constructed inside this call, so its loading time falls on the caller.
    // On null, already reported by the lookup, the current scene stays.
    Moravel::Game::GameScene* scene = GetScene(identifier);
    if (nullptr != scene)
    {
        Moravel::Game::GameScene::ChangeToScene(*scene);
    }
}

void SceneManager::QuitGame()
{
    if (nullptr == theSceneManager)
    {
        Moravel::Core::Error::ReportError(
            __FILE__, __LINE__, "Expected theSceneManager to be created and valid before ChangeToScene is called.");
    }
    // Reached without a manager too, if the report returns.
    Moravel::Game::GameApplication::MarkForClose();
}

} // namespace Vantorra

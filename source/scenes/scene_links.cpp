/*
 * Passes requests from the menu entities on to the scenes held by SceneManager. InstallSceneLinks
 * registers one shared object, through which the calls arrive. No scene pointer is kept here: each
 * request looks its scene up again, which builds the scene on first use. The null tests cover
 * lookups that failed and were already reported.
 */
#include "scenes/scene_links.h"

#include "scenes/gameplay_scene.h"
#include "scenes/level_information_scene.h"
#include "scenes/level_select_scene.h"
#include "scenes/scene_manager.h"
#include "scenes/world_island_scene.h"

namespace Vantorra
{

namespace
{

// Has static lifetime, so the registered pointer stays valid until RemoveSceneLinks withdraws it.
SceneManagerLinks theSceneManagerLinks;

LevelSelectScene* LevelSelect()
{
    return SceneManager::GetScene<LevelSelectScene>(kLevelSelectScene);
}

LevelInformationScene* LevelInformation()
{
    return SceneManager::GetScene<LevelInformationScene>(kLevelInformationScene);
}

} // namespace

// A number outside the table is reported by the scene manager's lookup.
void SceneManagerLinks::ChangeToScene(int sceneNumber)
{
    SceneManager::ChangeToScene(static_cast<SceneIdentifier>(sceneNumber));
}

void SceneManagerLinks::ShowOverWorldIsland(int childSceneNumber)
{
    // Set before the change through a static call, so it works even while the island scene is
    // still unbuilt.
    WorldIslandScene::SetChildScene(static_cast<SceneIdentifier>(childSceneNumber));
    SceneManager::ChangeToScene(kWorldIslandScene);
}

int SceneManagerLinks::GetSelectedTrack()
{
    LevelSelectScene* scene = LevelSelect();
    // 0 is the answer when the lookup gave no scene.
    return nullptr != scene ? scene->GetSelectedTrack() : 0;
}

void SceneManagerLinks::SelectTrack(int trackNumber, bool force)
{
    if (LevelSelectScene* scene = LevelSelect())
    {
        scene->SelectTrack(trackNumber, force);
    }
}

void SceneManagerLinks::NextPage()
{
    if (LevelSelectScene* scene = LevelSelect())
    {
        scene->NextPage();
    }
}

void SceneManagerLinks::PreviousPage()
{
    if (LevelSelectScene* scene = LevelSelect())
    {
        scene->PreviousPage();
    }
}

void SceneManagerLinks::SetRaceTrack(int trackNumber)
{
    if (GameplayScene* scene = SceneManager::GetScene<GameplayScene>(kGameplayScene))
    {
        scene->SetTrackNumber(trackNumber);
    }
}

void SceneManagerLinks::SetInformationTrack(int trackNumber, bool force)
{
    if (LevelInformationScene* scene = LevelInformation())
    {
        scene->SetTrackNumber(trackNumber, force);
    }
}

void SceneManagerLinks::SelectModeTab(const LevelInformationModeTabEntity& tab)
{
    if (LevelInformationScene* scene = LevelInformation())
    {
        scene->SelectModeTab(tab);
    }
}

void InstallSceneLinks()
{
    SetInterfaceSceneLinks(&theSceneManagerLinks);
}

void RemoveSceneLinks()
{
    // Withdraws only this object: links installed by someone else stay, and a second call does
    // nothing.
    if (GetInterfaceSceneLinks() == &theSceneManagerLinks)
    {
        SetInterfaceSceneLinks(nullptr);
    }
}

} // namespace Vantorra

#pragma once

// The answers the menu entities get from the scene manager's scenes: scene changes, the level select
// scene's selection and pages, the gameplay scene's track and the level information scene's track and mode.
// Start-up installs them once the scenes exist and removes them before the scenes go. Main thread only.

#include "entities_2d/interface_scene_links.h"

namespace Vantorra
{

class SceneManagerLinks : public InterfaceSceneLinksInterface
{
public:
    void ChangeToScene(int sceneNumber) override;
    void ShowOverWorldIsland(int childSceneNumber) override;

    int GetSelectedTrack() override;
    void SelectTrack(int trackNumber, bool force) override;
    void NextPage() override;
    void PreviousPage() override;

    void SetRaceTrack(int trackNumber) override;

    void SetInformationTrack(int trackNumber, bool force) override;
    void SelectModeTab(const LevelInformationModeTabEntity& tab) override;
};

// Installs the links of the scene manager's scenes; RemoveSceneLinks takes them away again.
void InstallSceneLinks();
void RemoveSceneLinks();

} // namespace Vantorra

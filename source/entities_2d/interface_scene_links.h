#pragma once

// What the menu entities ask of the scenes around them: scene changes, the level select scene's
// selection and pages, the gameplay scene's track and the level information scene's track and mode.
// The scene manager installs one object that answers for its scenes; while none is installed the
// entities skip whatever needs a scene for that frame.

namespace Vantorra
{

class LevelInformationModeTabEntity;

// The scene numbers the entities use.
namespace SceneNumber
{
const int kTitle = 1;
const int kSettings = 3;
const int kLevelSelect = 4;
const int kLevelInformation = 5;
const int kGameplay = 6;
const int kWorldIsland = 8;
const int kCredits = 9;
} // namespace SceneNumber

class InterfaceSceneLinksInterface
{
public:
    virtual ~InterfaceSceneLinksInterface() = default;

    // Changes to the scene at the start of the next frame.
    virtual void ChangeToScene(int sceneNumber) = 0;
    // Gives the world island the scene as its child and changes to the world island.
    virtual void ShowOverWorldIsland(int childSceneNumber) = 0;

    // The level select scene.
    virtual int GetSelectedTrack() = 0;
    virtual void SelectTrack(int trackNumber, bool force) = 0;
    virtual void NextPage() = 0;
    virtual void PreviousPage() = 0;

    // The gameplay scene's current track.
    virtual void SetRaceTrack(int trackNumber) = 0;

    // The level information scene.
    virtual void SetInformationTrack(int trackNumber, bool force) = 0;
    virtual void SelectModeTab(const LevelInformationModeTabEntity& tab) = 0;
};

// Null removes the links.
void SetInterfaceSceneLinks(InterfaceSceneLinksInterface* links);
InterfaceSceneLinksInterface* GetInterfaceSceneLinks();

} // namespace Vantorra

/*
 * Turns each request into a short text appended to one list, so a test can compare both the
 * requests and their order. The selected track is also kept as state, which a later query reads
 * back.
 */
#pragma once

// Scene links that write down what the menu entities ask of the scenes, for tests of entities
// whose scenes are not in the test.

#include "entities_2d/interface_scene_links.h"

#include <string>
#include <vector>

namespace VantorraTest
{

class RecordingSceneLinks : public Vantorra::InterfaceSceneLinksInterface
{
public:
    void ChangeToScene(int sceneNumber) override { calls.push_back("change " + std::to_string(sceneNumber)); }
    void ShowOverWorldIsland(int child) override { calls.push_back("island " + std::to_string(child)); }
    // Leaves no entry in calls, so reading the selection does not disturb the expected list.
    int GetSelectedTrack() override { return selectedTrack; }
    void SelectTrack(int trackNumber, bool force) override
    {
        // Stored whether or not force is set; force only changes the text, so track 3 gives
        // "select 3" or "select 3 force".
        selectedTrack = trackNumber;
        calls.push_back("select " + std::to_string(trackNumber) + (force ? " force" : ""));
    }
    void NextPage() override { calls.push_back("next page"); }
    void PreviousPage() override { calls.push_back("previous page"); }
    void SetRaceTrack(int trackNumber) override { calls.push_back("race " + std::to_string(trackNumber)); }
    void SetInformationTrack(int trackNumber, bool force) override
    {
        calls.push_back("information " + std::to_string(trackNumber) + (force ? " force" : ""));
    }
    void SelectModeTab(const Vantorra::LevelInformationModeTabEntity& tab) override
    {
        // Only the address is kept, so the tab must still exist when a test looks through the
        // pointer; the text does not tell which tab it was.
        lastModeTab = &tab;
        calls.push_back("mode tab");
    }

    std::vector<std::string> calls;
    int selectedTrack = 1;
    const Vantorra::LevelInformationModeTabEntity* lastModeTab = nullptr;
};

} // namespace VantorraTest

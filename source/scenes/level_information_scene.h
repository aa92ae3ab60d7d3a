#pragma once

// The level information menu shown over the island before a race: the track panel, the "Perfect Run" and
// "Best Ever" tabs that choose the leaderboard mode, up to ten leaderboard rows, the "Toggle Ghost" hint, a
// back button to the level select and "Go Race!". A row's ghost can be chosen to race against instead of
// the player's own best. The selected mode is game-wide: the gameplay scene and the level select ask it
// through IsPerfectRunSelected. While no entries arrive a spinner turns; after 10 seconds it gives way to a
// message that the leaderboards cannot be reached. "Go Race!" shows at once that the race is loading, and the
// race opens once that has been drawn. Built once by the scene manager; the track and the mode survive
// between visits.

#include "entities_2d/back_button_entity.h"
#include "entities_2d/interface_control_label.h"
#include "entities_2d/level_information_entities.h"
#include "entities_2d/level_select_entity.h"
#include "fennick/leaderboards.h"
#include "moravel/express/graphics/mvx_nine_slice.h"
#include "moravel/game/mv_game_timer.h"
#include "moravel/game/mv_input_action.h"
#include "moravel/graphics/mv_sprite.h"
#include "moravel/graphics/mv_text.h"
#include "scenes/world_island_scene.h"
#include "user_interface/loading_notice.h"

#include <array>
#include <memory>

namespace Vantorra
{

class LevelInformationScene : public WorldIslandChildScene, public Fennick::Leaderboards::LeaderboardListenerInterface
{
public:
    static const int kRankRowCount = 10;
    // Seconds the spinner waits for leaderboard entries.
    static constexpr float kLeaderboardTimeout = 10.0f;

    LevelInformationScene();
    ~LevelInformationScene() override;

    // Shows the track; nothing happens when it is shown already and force is false.
    void SetTrackNumber(int trackNumber, bool force);
    int GetTrackNumber() const { return mTrackNumber; }

    void SelectModeTab(const LevelInformationModeTabEntity& tab);
    void SelectPerfectRunTab();
    void SelectBestEverTab();
    // The mode of the scene under kLevelInformationScene.
    static bool IsPerfectRunSelected();

    void UpdateRowHighlight();
    void ToggleGhost();

    void OnLeaderboardEvent(const Fennick::Leaderboards::LeaderboardInterface& leaderboard,
                            const int& event) override;
    void OnUpdate(float deltaTime) override;
    void OnSimulate() override;
    void OnOpen() override;

    // -1 is the player's own row, 0 to 9 the rank rows.
    int GetSelectedRow() const { return mSelectedRow; }
    bool IsPerfectRunMode() const { return mPerfectRunSelected; }
    float GetTimeout() const { return mTimeout; }
    // The rank rows from row 0 up to the first hidden one.
    int CountVisibleRows() const;
    const LevelInformationRankEntity& GetRankRow(int row) const { return mRankRows[static_cast<size_t>(row)]; }
    const LevelInformationRankEntity& GetPlayerRow() const { return mPlayerRow; }
    const LevelInformationModeTabEntity& GetPerfectRunTab() const { return *mPerfectRunTab; }
    const LevelInformationModeTabEntity& GetBestEverTab() const { return *mBestEverTab; }
    const LevelInformationRaceButtonEntity& GetRaceButton() const { return mRaceButton; }
    const LevelSelectTrackEntity& GetTrackPanel() const { return mTrackPanel; }
    const Moravel::Graphics::Sprite& GetSpinner() const { return mSpinner; }
    const Moravel::Graphics::Text& GetMessageLine(int line) const { return 0 == line ? mMessageLine1 : mMessageLine2; }
    const Moravel::Graphics::Color& GetInterfaceColor() const { return mInterfaceColor; }
    const Interface::LoadingNotice& GetLoadingNotice() const { return mLoadingNotice; }

private:
    void Layout();
    void BindInputs();
    void RebuildForMode(bool perfect);
    void UpdateSpinner(float deltaTime);
    void MoveRowSelection(bool down);
    void HandlePointer();
    void HandleInterfaceEvents();
    void GoRacing();
    // The change to the race, once the loading notice has been drawn.
    void RaceWhenShown();
    void HandModeToRace();
    void GoBack();
    void ChooseLeaderboardGhost(const Fennick::Leaderboards::LeaderboardInterface& leaderboard);
    std::string ShownLeaderboardName() const;

    int mTrackNumber;
    bool mPerfectRunSelected;
    MoravelExpress::Graphics::NineSlice mPanel;
    Moravel::Graphics::Text mMessageLine1;
    Moravel::Graphics::Text mMessageLine2;
    Moravel::Graphics::Sprite mSpinner;
    BackButtonEntity mBackButton;
    std::unique_ptr<LevelInformationModeTabEntity> mPerfectRunTab;
    std::unique_ptr<LevelInformationModeTabEntity> mBestEverTab;
    LevelInformationRaceButtonEntity mRaceButton;
    LevelSelectTrackEntity mTrackPanel;
    InterfaceControlLabel mGhostHint;
    std::array<LevelInformationRankEntity, kRankRowCount> mRankRows;
    LevelInformationRankEntity mPlayerRow;
    int mSelectedRow;
    float mTimeout;
    Moravel::Game::GameTimer mFadeInTimer;
    Moravel::Game::InputAction mBackAction;
    Moravel::Game::InputAction mToggleGhostAction;
    Moravel::Game::InputAction mBestEverAction;
    Moravel::Game::InputAction mPerfectRunAction;
    // Set when the scene's own ghost toggle or back action fired; the activate and cancel events of the
    // same key press are then not taken as a second action. Cleared after each update's events.
    bool mOwnActionFired;
    Interface::LoadingNotice mLoadingNotice;
    // "Go Race!" was chosen: the menu takes no more input until the race opens.
    bool mRaceChosen = false;
};

} // namespace Vantorra

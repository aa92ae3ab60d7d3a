#pragma once

// The level select menu shown over the island: numbered level buttons, fifteen to a page in three rows of
// five, the panel of the selected track above them and a back button to the title. The navigation input
// or the pointer moves the selection over unlocked tracks; activating opens the track's level information.
// Built once by the scene manager; the selection and the page survive between visits.

#include "entities_2d/back_button_entity.h"
#include "entities_2d/level_select_entity.h"
#include "fennick/leaderboards.h"
#include "game/menu_navigation.h"
#include "moravel/game/mv_game_timer.h"
#include "scenes/world_island_scene.h"

namespace Vantorra
{

class LevelSelectScene : public WorldIslandChildScene, public Fennick::Leaderboards::LeaderboardListenerInterface
{
public:
    static const int kTracksPerPage = 15;

    LevelSelectScene();
    ~LevelSelectScene() override;

    // Moves the marker, and unless the track is already selected (and force is false) selects it, fills the
    // panel and shows its page.
    void SelectTrack(int trackNumber, bool force);
    int GetSelectedTrack() const { return mSelectedTrack; }
    int GetFirstTrack() const { return mFirstTrack; }
    void NextPage();
    void PreviousPage();
    Moravel::Math::Vector2 GetLevelButtonPosition(int slot) const;
    // Replaces the page's level buttons.
    void RebuildPage();

    void OnLeaderboardEvent(const Fennick::Leaderboards::LeaderboardInterface& leaderboard,
                            const int& event) override;
    void OnUpdate(float deltaTime) override;
    void OnSimulate() override;
    void OnOpen() override;
    void OnClose() override;

    const LevelSelectTrackEntity& GetTrackPanel() const { return mTrackPanel; }
    const LevelSelectTargetEntity& GetTarget() const { return mTarget; }
    const Moravel::Graphics::Color& GetInterfaceColor() const { return mInterfaceColor; }

private:
    void HandleInterfaceEvents();
    void MoveSelection(int trackNumber);
    void OpenSelectedTrack();

    int mFirstTrack;
    int mSelectedTrack;
    BackButtonEntity mBackButton;
    LevelSelectTargetEntity mTarget;
    LevelSelectTrackEntity mTrackPanel;
    LevelSelectPageDisplayEntity mPageDisplay;
    Moravel::Game::GameTimer mFadeInTimer;
    bool mNeedsRebuild;
    bool mIsOpen;
    // The pages: the triggers (as the pager's pictures show) and the bumpers; buttons 8 and 9 of pads the
    // mapping database does not know.
    Moravel::Game::InputAction mPreviousPageAction;
    Moravel::Game::InputAction mNextPageAction;
    MenuAxisConverter mPreviousPageTrigger;
    MenuAxisConverter mNextPageTrigger;
};

} // namespace Vantorra

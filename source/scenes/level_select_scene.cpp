/*
 * Runs a paged menu of track buttons with a marker and a panel for the selected track. SelectTrack
 * is the central step: paging, navigation and opening the scene go through it, and it moves the
 * marker, fills the panel and, while the scene is open, requests the leaderboard whose update
 * comes back through OnLeaderboardEvent. A page change reached that way only sets a flag, and the
 * next OnUpdate that sees it replaces the buttons. Activating hands the selected track to the
 * gameplay and level information scenes before the change of scene.
 */
#include "scenes/level_select_scene.h"

#include "corsaline/corsaline_core.h"
#include "game/menu_navigation.h"
#include "game/track_manager.h"
#include "moravel/graphics/mv_basic_shapes.h"
#include "scenes/gameplay_scene.h"
#include "scenes/level_information_scene.h"
#include "scenes/scene_manager.h"
#include "user_interface/interface_look.h"

namespace Vantorra
{

namespace
{

namespace Ui = MoravelExpress::Interface::Unstable;

// The menu appears within one simulation step of opening.
const Moravel::Game::GameTimer kLevelSelectFadeInTime(10);

} // namespace

LevelSelectScene::LevelSelectScene()
    : WorldIslandChildScene(1920, 1080, kAlignCenter), mFirstTrack(1), mSelectedTrack(1),
      mBackButton(kTitleScene), mTarget(Moravel::Math::Vector2{0.0f, 0.0f}, 1),
      mFadeInTimer(kLevelSelectFadeInTime), mNeedsRebuild(false), mIsOpen(false)
{
    mInterfaceColor = Moravel::Graphics::Color(Moravel::Graphics::Transparent);
    AddBackdrop();

    mTrackPanel.SetPosition(960.0f - static_cast<float>(mTrackPanel.GetPixelWidth()) * 0.5f - 90.0f, -20.0f);
    AddUnownedEntity(&mTrackPanel);
    mPageDisplay.SetPosition(960.0f, static_cast<float>(mTrackPanel.GetPixelHeight()) * mTrackPanel.GetScale().y +
                                         20.0f + 32.0f +
                                         static_cast<float>(mPageDisplay.GetPixelHeight()) * 0.5f);
    AddUnownedEntity(&mPageDisplay);
    mBackButton.SetPosition(486.0f, 1080.0f - static_cast<float>(mBackButton.GetPixelHeight()) - 50.0f);
    AddUnownedEntity(&mBackButton);

    AddMenuPadAxis(mPreviousPageAction, Moravel::System::Unstable::PadLeftTrigger, 0, mPreviousPageTrigger);
    AddMenuPreviousButtons(mPreviousPageAction);
    AddMenuPadAxis(mNextPageAction, Moravel::System::Unstable::PadRightTrigger, 0, mNextPageTrigger);
    AddMenuNextButtons(mNextPageAction);

    mFirstTrack = 1;
    // The selection already starts at 1, so without force this would return before the panel is
    // filled.
    SelectTrack(1, true);
}

LevelSelectScene::~LevelSelectScene()
{
    // The entities added as unowned are members, destroyed before the base class is, so they are
    // taken out of the scene while they still exist.
    RemoveAllEntities();
}

Moravel::Math::Vector2 LevelSelectScene::GetLevelButtonPosition(int slot) const
{
    // The namespace is needed: inside the class the bare name finds this one-argument member,
    // which hides the free function.
    return Vantorra::GetLevelButtonPosition(slot, static_cast<float>(mTrackPanel.GetPixelHeight()));
}

void LevelSelectScene::SelectTrack(int trackNumber, bool force)
{
    // Track numbers start at 1 and slots at 0: track 17 gives 16 % 15, slot 1 of its page.
    const int slot = (trackNumber - 1) % kTracksPerPage;
    mTarget.SetPosition(GetLevelButtonPosition(slot));
    mTarget.mTrackNumber = trackNumber;
    if (trackNumber == mSelectedTrack && !force)
    {
        return;
    }
    // A race scene not built yet has no ghost to clear.
    if (GameplayScene* gameplay = SceneManager::FindBuiltScene<GameplayScene>(kGameplayScene))
    {
        // Opening the scene forces a selection, so a ghost chosen earlier is dropped then too,
        // even if the track stays the same.
        gameplay->ClearRaceGhost();
    }
    mSelectedTrack = trackNumber;
    mTrackPanel.SetTrack(trackNumber, false);

    // Integer division finds the page's first track: 15 gives 14 / 15 = 0 and so 1, while 17 gives
    // 16 / 15 = 1 and so 16.
    const int pageFirst = ((trackNumber - 1) / kTracksPerPage) * kTracksPerPage + 1;
    if (pageFirst != mFirstTrack)
    {
        mFirstTrack = pageFirst;
        mNeedsRebuild = true;
    }

    // Only an open scene asks the level information scene for the mode: during construction the scene
    // manager does not exist yet.
    const bool perfect = mIsOpen && LevelInformationScene::IsPerfectRunSelected();
    const Moravel::Core::uint32 time =
        perfect ? TrackManager::GetBestPerfectTime(trackNumber) : TrackManager::GetBestTime(trackNumber);
    mTrackPanel.SetCaption("Best Time: " + Corsaline::Core::TimeToString(time));
    if (mIsOpen)
    {
        Fennick::Leaderboards::FindLeaderboard(TrackManager::GetLeaderboardName(trackNumber, perfect))
            .FetchLeaderboardInformation();
    }
}

void LevelSelectScene::NextPage()
{
    // The next page must hold at least one track: with 20 tracks, 1 + 15 = 16 is allowed, but 16 +
    // 15 = 31 is not.
    if (mFirstTrack + kTracksPerPage <= TrackManager::GetNumberOfTracks())
    {
        mFirstTrack += kTracksPerPage;
        SelectTrack(mFirstTrack, true);
        // SelectTrack sees no page change here, because the first track was moved before the call,
        // so the rebuild has to be requested separately.
        mNeedsRebuild = true;
    }
}

void LevelSelectScene::PreviousPage()
{
    if (mFirstTrack > 1)
    {
        mFirstTrack -= kTracksPerPage;
        SelectTrack(mFirstTrack, true);
        mNeedsRebuild = true;
    }
}

void LevelSelectScene::RebuildPage()
{
    RemoveAllEntities();
    AddUnownedEntity(&mTarget);
    AddUnownedEntity(&mTrackPanel);
    AddUnownedEntity(&mBackButton);
    const int trackCount = TrackManager::GetNumberOfTracks();
    for (int slot = 0; slot < kTracksPerPage; ++slot)
    {
        const int track = mFirstTrack + slot;
        if (track > trackCount)
        {
            // The last page may be only partly filled.
            break;
        }
        AddEntity(new LevelSelectEntity(GetLevelButtonPosition(slot), track));
    }
    mPageDisplay.SetCurrentPage((mFirstTrack - 1) / kTracksPerPage);
}

void LevelSelectScene::OnLeaderboardEvent(const Fennick::Leaderboards::LeaderboardInterface& leaderboard,
                                          const int& event)
{
    if (Fennick::Leaderboards::kLeaderboardUpdatedEvent != event)
    {
        return;
    }
    const bool perfect = LevelInformationScene::IsPerfectRunSelected();
    // An update for a track or mode that is no longer selected is ignored, so a late reply can't
    // overwrite the panel.
    if (leaderboard.GetName() == TrackManager::GetLeaderboardName(mSelectedTrack, perfect))
    {
        mTrackPanel.SetTrack(mSelectedTrack, perfect);
    }
}

void LevelSelectScene::OnOpen()
{
    if (!RequireOpenWorldIsland(__FILE__, __LINE__, kLevelSelectScene))
    {
        return;
    }
    BaseInterfaceScene::OnOpen();
    // Set before SelectTrack, which otherwise would neither ask for the selected mode nor fetch
    // the leaderboard.
    mIsOpen = true;
    mFadeInTimer = kLevelSelectFadeInTime;
    mInterfaceColor = Moravel::Graphics::Color(Moravel::Graphics::Transparent);
    // Forced because the best time or the mode may have changed since the last visit, though the
    // track is the same.
    SelectTrack(mSelectedTrack, true);
    RebuildPage();
}

void LevelSelectScene::OnClose()
{
    mIsOpen = false;
    BaseInterfaceScene::OnClose();
}

void LevelSelectScene::OnSimulate()
{
    StepFadeIn(mFadeInTimer, kLevelSelectFadeInTime);
    BaseInterfaceScene::OnSimulate();
}

void LevelSelectScene::OnUpdate(float deltaTime)
{
    BaseInterfaceScene::OnUpdate(deltaTime);
    // This comes before the page actions are read, so a page turned below gets its buttons in the
    // next update.
    if (mNeedsRebuild)
    {
        RebuildPage();
        mNeedsRebuild = false;
    }
    if (mPreviousPageAction.IsPressed())
    {
        PreviousPage();
    }
    if (mNextPageAction.IsPressed())
    {
        NextPage();
    }
    HandleInterfaceEvents();
}

void LevelSelectScene::MoveSelection(int trackNumber)
{
    PlayInterfaceFocusSound();
    SelectTrack(trackNumber, false);
}

void LevelSelectScene::OpenSelectedTrack()
{
    PlayInterfaceSelectSound();
    if (GameplayScene* gameplay = SceneManager::GetScene<GameplayScene>(kGameplayScene))
    {
        gameplay->SetTrackNumber(mSelectedTrack);
    }
    if (LevelInformationScene* information =
            SceneManager::GetScene<LevelInformationScene>(kLevelInformationScene))
    {
        information->SetTrackNumber(mSelectedTrack, true);
    }
    // The child is chosen first, since the change goes to the island scene that shows it.
    WorldIslandScene::SetChildScene(kLevelInformationScene);
    SceneManager::ChangeToScene(kWorldIslandScene);
}

void LevelSelectScene::HandleInterfaceEvents()
{
    Ui::InterfaceInput& input = GetInterfaceInput();
    input.Update();
    const int trackCount = TrackManager::GetNumberOfTracks();
    Ui::InterfaceEvent event;
    while (input.PopEvent(event))
    {
        switch (event.type)
        {
        case Ui::NavigateUp:
        case Ui::NavigateDown:
        case Ui::NavigateLeft:
        case Ui::NavigateRight:
            // A target of 0 means there is nowhere to move, which is unambiguous as track numbers
            // start at 1.
            if (const int target = GetLevelNavigationTarget(mSelectedTrack, event.type, trackCount,
                                                            TrackManager::IsTrackUnlocked))
            {
                MoveSelection(target);
            }
            break;
        case Ui::ActivatePressed:
            OpenSelectedTrack();
            break;
        case Ui::CancelReleased:
            PlayInterfaceBackSound();
            SceneManager::ChangeToScene(kTitleScene);
            break;
        default:
            break;
        }
    }
}

} // namespace Vantorra

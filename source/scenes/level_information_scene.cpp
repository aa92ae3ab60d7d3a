/*
 * Runs the menu screen before a race: it fetches a track's leaderboard for one of two modes and
 * lets the player pick the ghost to race. Opening, a new track and a new mode all go through
 * SetTrackNumber, which empties the rows and starts a fetch; the answers return as events that
 * fill them. Track and mode together name the board, and events of other boards are dropped. Keys,
 * pads and pointer share mSelectedRow, where -1 means the player's own entry. Choosing to race
 * only raises a flag; a later fixed step changes the scene once the loading notice is drawn.
 */
#include "scenes/level_information_scene.h"

#include "corsaline/corsaline_core.h"
#include "game/gameplay_log.h"
#include "game/leaderboard_ghosts.h"
#include "game/menu_navigation.h"
#include "game/track_manager.h"
#include "moravel/audio/mv_audio_manager.h"
#include "moravel/game/mv_game_input.h"
#include "moravel/graphics/mv_basic_shapes.h"
#include "moravel/graphics/mv_text_font.h"
#include "moravel/system/unstable/mvu_input_device_manager.h"
#include "scenes/gameplay_scene.h"
#include "scenes/scene_manager.h"
#include "user_interface/interface_look.h"

namespace Vantorra
{

namespace
{

namespace Ui = MoravelExpress::Interface::Unstable;
using Moravel::Application::Key;
using Moravel::Math::Vector2;

// The full length of the fade, never run down itself: OnOpen copies it into mFadeInTimer, and
// StepFadeIn gets both the running copy and this.
const Moravel::Game::GameTimer kInformationFadeInTime(10);
const float kCentreX = 960.0f;
const float kMessageSize = 30.0f;
// Drawn after the entities and graphics of depth 0 (the depth also lifts it; 1 stays in the view).
const float kLoadingNoticeDepth = 1.0f;
// Rows appear one after another, this far apart; the player's own entry a little later.
const Moravel::Core::uint32 kRowDelayMs = 70;
const Moravel::Core::uint32 kPlayerRowDelayMs = 200;

// The result may be null, so callers test it. ClearGameplayRaceGhost looks the scene up with
// FindBuiltScene instead.
GameplayScene* Gameplay()
{
    return SceneManager::GetScene<GameplayScene>(kGameplayScene);
}

void ClearGameplayRaceGhost()
{
    // A race scene not built yet has no ghost to clear.
    if (GameplayScene* gameplay = SceneManager::FindBuiltScene<GameplayScene>(kGameplayScene))
    {
        gameplay->ClearRaceGhost();
    }
}

float Width(const Moravel::Graphics::Graphic& graphic)
{
    return static_cast<float>(graphic.GetPixelWidth());
}

float Height(const Moravel::Graphics::Graphic& graphic)
{
    return static_cast<float>(graphic.GetPixelHeight());
}

} // namespace

// The panel's height comes from a temporary rank entity, so it follows the height of a row plus a
// fixed 510 pixels. The messages start hidden and the interface colour transparent, so nothing of
// the menu shows before the fade-in and no failure text before the wait runs out.
LevelInformationScene::LevelInformationScene()
    : WorldIslandChildScene(1920, 1080, kAlignCenter), mTrackNumber(1), mPerfectRunSelected(true),
      mPanel("interface_sheet", "transparent_nine", static_cast<Moravel::Graphics::PixelSpace>(kPanelSize.x),
             static_cast<Moravel::Graphics::PixelSpace>(LevelInformationRankEntity().GetPixelHeight() + 510)),
      mMessageLine1("It looks like the leaderboards are inaccessible", Moravel::Graphics::BuiltInFontName,
                    kMessageSize),
      mMessageLine2("at this time, please try again later.", Moravel::Graphics::BuiltInFontName, kMessageSize),
      mSpinner("interface_sheet", "spinner"), mBackButton(kLevelSelectScene),
      mPerfectRunTab(std::make_unique<LevelInformationModeTabEntity>("Perfect Run", true)),
      mBestEverTab(std::make_unique<LevelInformationModeTabEntity>("Best Ever", false)),
      mGhostHint("Toggle Ghost", "space", "360_y"), mSelectedRow(0), mTimeout(kLeaderboardTimeout),
      mFadeInTimer(kInformationFadeInTime), mOwnActionFired(false)
{
    mMessageLine1.SetVisible(false);
    mMessageLine2.SetVisible(false);
    BindInputs();
    mInterfaceColor = Moravel::Graphics::Color(Moravel::Graphics::Transparent);
    Layout();
}

LevelInformationScene::~LevelInformationScene()
{
    // The entities are members of this class and were added unowned. Members are destroyed before
    // the base class is, so they are taken out here while they still exist.
    RemoveAllEntities();
}

void LevelInformationScene::BindInputs()
{
    // The rows move with the menus' up and down and the boards with their left and right
    // (HandleInterfaceEvents): the keys, the D-pad, the sticks and unknown pads' hats, so every pad reaches
    // both boards. Buttons 2 and 3 of unknown pads change no board here: 2 is the ghost's on a small pad.
    mBackAction.AddKeyBinding(Key::Escape);
    mToggleGhostAction.AddKeyBinding(Key::Space);
    AddMenuPadButton(mToggleGhostAction, Moravel::System::Unstable::PadY, kRawGhost);
    // Unknown pads get a second ghost button here, besides the one AddMenuPadButton binds on the
    // line before.
    mToggleGhostAction.AddButtonBinding(Moravel::System::Unstable::InputDeviceManager::AnyUnmappedDevice(),
                                        kRawSmallPadGhost);
    // Left and right can reach a board twice in one frame, through these actions and through the
    // navigation events. The second call finds the mode already set and only marks the tabs again,
    // so the board is not fetched twice.
    mPerfectRunAction.AddKeyBinding(Key::LeftArrow);
    mPerfectRunAction.AddKeyBinding(Key::A);
    AddMenuPadButton(mPerfectRunAction, Moravel::System::Unstable::PadLeftShoulder, kRawPrevious);
    mBestEverAction.AddKeyBinding(Key::RightArrow);
    mBestEverAction.AddKeyBinding(Key::D);
    AddMenuPadButton(mBestEverAction, Moravel::System::Unstable::PadRightShoulder, kRawNext);
}

void LevelInformationScene::Layout()
{
    AddBackdrop();

    // The fixed parts add up to 1434, so x is 1434 minus the button's width: a button 200 wide
    // goes to 1234.
    mRaceButton.SetPosition(1920.0f - 396.0f - 64.0f - 26.0f - Width(mRaceButton),
                            1080.0f - Height(mRaceButton) - 50.0f);
    AddUnownedEntity(&mRaceButton);

    const float tabWidth = Width(*mPerfectRunTab);
    const float tabHeight = Height(*mPerfectRunTab);
    // The tabs hang from the track panel's height: a panel 200 high and tabs 60 high give 200 + 30
    // + 20 = 250. The tabs then sit half a tab width to either side of the centre line, and the
    // rank panel starts half a tab height further down, at 280.
    const float tabY = Height(mTrackPanel) + tabHeight * 0.5f + 20.0f;
    mPerfectRunTab->SetPosition(kCentreX - tabWidth * 0.5f, tabY);
    mBestEverTab->SetPosition(kCentreX + tabWidth * 0.5f, tabY);
    mPerfectRunTab->SetSelected(true);
    AddUnownedEntity(mPerfectRunTab.get());
    AddUnownedEntity(mBestEverTab.get());

    mPanel.SetOrigin(Moravel::Graphics::TopCenter, kNoOffset);
    mPanel.SetPosition(kCentreX, tabY + tabHeight * 0.5f);
    AddGraphic(mPanel);

    mTrackPanel.SetPosition(kCentreX - kPanelSize.x * 0.5f - 90.0f, -20.0f);
    AddUnownedEntity(&mTrackPanel);
    mBackButton.SetPosition(486.0f, 1080.0f - Height(mBackButton) - 50.0f);
    AddUnownedEntity(&mBackButton);
    mGhostHint.SetPosition(kCentreX - Width(mGhostHint) * 0.5f, 1080.0f - 200.0f);
    AddUnownedEntity(&mGhostHint);

    mSpinner.SetOrigin(Moravel::Graphics::Center, kNoOffset);
    mSpinner.SetPosition(kCentreX, kPanelSize.y * 0.5f + 140.0f);
    mSpinner.SetScale(4.0f);
    AddGraphic(mSpinner);
    const float messageX = kCentreX - kPanelSize.x * 0.5f + 20.0f;
    for (Moravel::Graphics::Text* line : {&mMessageLine1, &mMessageLine2})
    {
        line->SetOrigin(Moravel::Graphics::CenterLeft, kNoOffset);
        line->SetColor(kPanelTextColor);
        AddGraphic(*line);
    }
    mMessageLine1.SetPosition(messageX, mSpinner.GetPosition().y - 15.0f);
    mMessageLine2.SetPosition(messageX, mSpinner.GetPosition().y + 15.0f);

    // The first row's place is built from the same heights as the tabs. With a track panel 200
    // high at scale 1, tabs 60 high and rows 80 high, base is 200 + 40 + 30 + 40 = 310, and the
    // first row goes to 330.
    const float base = Height(mTrackPanel) * mTrackPanel.GetScale().y + 40.0f + tabHeight * 0.5f +
                       Height(mRankRows[0]) * 0.5f;
    float offset = 0.0f;
    for (LevelInformationRankEntity& row : mRankRows)
    {
        row.Clear();
        row.SetPosition(kCentreX, base + 20.0f + offset);
        row.SetHighlighted(false);
        AddUnownedEntity(&row);
        // The offset grows by each row's own height plus a gap of 10, so rows 80 high lie 90
        // apart. After the loop it stands one step past the last row, and the player's row is
        // placed from there.
        offset += Height(row) + 10.0f;
    }
    mPlayerRow.Clear();
    mPlayerRow.SetPosition(kCentreX, base + offset + 70.0f);
    mPlayerRow.SetPlayerEntry(true);
    mPlayerRow.SetHighlighted(true);
    mPlayerRow.SetGhostSelected(true);

    // Over every other graphic and entity of the menu.
    mLoadingNotice.SetDepth(kLoadingNoticeDepth);
    AddGraphic(mLoadingNotice);
}

// Without a scene to ask, the answer is true, the same mode the constructor starts with.
bool LevelInformationScene::IsPerfectRunSelected()
{
    const LevelInformationScene* scene = SceneManager::GetScene<LevelInformationScene>(kLevelInformationScene);
    return nullptr == scene || scene->mPerfectRunSelected;
}

// Both the fetch and the filter in OnLeaderboardEvent use this name, so they agree on which board
// is shown. It changes with mTrackNumber and mPerfectRunSelected, which must be set before a
// fetch.
std::string LevelInformationScene::ShownLeaderboardName() const
{
    return TrackManager::GetLeaderboardName(mTrackNumber, mPerfectRunSelected);
}

// Without force, setting the track already shown does nothing. OnOpen and the mode changes pass
// force because the track can be the same while the board has to be fetched again. The race ghost
// is cleared first, since it was picked from the board being left.
void LevelInformationScene::SetTrackNumber(int trackNumber, bool force)
{
    if (trackNumber == mTrackNumber && !force)
    {
        return;
    }
    ClearGameplayRaceGhost();
    mTrackNumber = trackNumber;
    mTrackPanel.SetCaption("--. " + Corsaline::Core::TimeToString(TrackManager::GetBestTime(trackNumber)) + " - " +
                           TrackManager::GetPlayerName());
    mTrackPanel.SetTrack(trackNumber, false);
    mPlayerRow.Clear();
    for (LevelInformationRankEntity& row : mRankRows)
    {
        row.Clear();
    }
    mSelectedRow = 0;
    UpdateRowHighlight();
    // The spinner and the message keep their visibility: once the wait has given up it stays given up.
    mTimeout = kLeaderboardTimeout;
    // The fetch comes last: the name is already that of the new board, and the rows are already
    // empty, so clearing them cannot wipe out an answer.
    Fennick::Leaderboards::FindLeaderboard(ShownLeaderboardName()).FetchLeaderboardInformation();
}

// The tab is recognised by its address. Called from RebuildForMode, the mode is already stored and
// only the tab marks change; a call that itself changes the mode also reloads the board and leaves
// the selection at -1.
void LevelInformationScene::SelectModeTab(const LevelInformationModeTabEntity& tab)
{
    const bool perfect = &tab == mPerfectRunTab.get();
    if (perfect != mPerfectRunSelected)
    {
        mPerfectRunSelected = perfect;
        HandModeToRace();
        SetTrackNumber(mTrackNumber, true);
        mSelectedRow = -1;
        UpdateRowHighlight();
    }
    mPerfectRunTab->SetSelected(&tab == mPerfectRunTab.get());
    mBestEverTab->SetSelected(&tab == mBestEverTab.get());
}

void LevelInformationScene::RebuildForMode(bool perfect)
{
    // Compared before the mode is overwritten. Asking for the mode already shown then neither
    // fetches the board again nor drops the chosen ghost or the selected row.
    const bool changed = perfect != mPerfectRunSelected;
    mPerfectRunSelected = perfect;
    if (changed)
    {
        HandModeToRace();
        SetTrackNumber(mTrackNumber, true);
    }
    SelectModeTab(perfect ? *mPerfectRunTab : *mBestEverTab);
    if (changed)
    {
        mSelectedRow = 0;
        UpdateRowHighlight();
    }
}

void LevelInformationScene::SelectPerfectRunTab()
{
    RebuildForMode(true);
}

void LevelInformationScene::SelectBestEverTab()
{
    RebuildForMode(false);
}

// Counts from the top and stops at the first hidden row: visible, visible, hidden, visible gives
// 2. The result is thus also the index just past the last row of the unbroken run.
int LevelInformationScene::CountVisibleRows() const
{
    int count = 0;
    while (count < kRankRowCount && mRankRows[static_cast<size_t>(count)].IsVisible())
    {
        ++count;
    }
    return count;
}

// Takes every highlight off and sets it again from mSelectedRow: -1 lights the player's row, 0 the
// first rank row. Code that changes mSelectedRow calls this, or sets the highlights itself as
// HandlePointer does.
void LevelInformationScene::UpdateRowHighlight()
{
    for (LevelInformationRankEntity& row : mRankRows)
    {
        row.SetHighlighted(false);
    }
    mPlayerRow.SetHighlighted(-1 == mSelectedRow);
    if (mSelectedRow >= 0 && mSelectedRow < kRankRowCount)
    {
        mRankRows[static_cast<size_t>(mSelectedRow)].SetHighlighted(true);
    }
}

// Clears the race ghost first, so each path below starts from the player's own ghost. With no rank
// row selected it stays that way; a row already chosen is switched off again; another row becomes
// the only one marked and its download is requested. The race receives that ghost only when
// ChooseLeaderboardGhost handles the event.
void LevelInformationScene::ToggleGhost()
{
    ClearGameplayRaceGhost();
    if (mSelectedRow < 0 || mSelectedRow >= kRankRowCount)
    {
        mPlayerRow.SetGhostSelected(true);
        mPlayerRow.ShowGhostIcon();
        for (LevelInformationRankEntity& row : mRankRows)
        {
            row.SetGhostSelected(false);
        }
        return;
    }
    LevelInformationRankEntity& chosen = mRankRows[static_cast<size_t>(mSelectedRow)];
    if (chosen.IsGhostSelected())
    {
        chosen.SetGhostSelected(false);
        mPlayerRow.SetGhostSelected(true);
        mPlayerRow.ShowGhostIcon();
        return;
    }
    mPlayerRow.SetGhostSelected(false);
    for (LevelInformationRankEntity& row : mRankRows)
    {
        row.SetGhostSelected(false);
    }
    chosen.SetGhostSelected(true);
    // The ghost arrives, if ever, as a leaderboard event.
    Fennick::Leaderboards::RequestGhostDownload(ShownLeaderboardName(), chosen.GetEntry());
}

void LevelInformationScene::OnLeaderboardEvent(const Fennick::Leaderboards::LeaderboardInterface& leaderboard,
                                               const int& event)
{
    // Answers arrive later than the request, when the player may have moved to another track or
    // mode. Those of a board no longer shown must not fill its rows.
    if (leaderboard.GetName() != ShownLeaderboardName())
    {
        return;
    }
    switch (event)
    {
    case Fennick::Leaderboards::kLeaderboardUpdatedEvent:
        mPlayerRow.SetEntry(leaderboard.GetEntrySlot(0), Moravel::Game::GameTimer(kPlayerRowDelayMs));
        mPlayerRow.SetHighlighted(true);
        mPlayerRow.SetGhostSelected(true);
        mTrackPanel.SetTrack(mTrackNumber, mPerfectRunSelected);
        break;
    case Fennick::Leaderboards::kEntriesUpdatedEvent:
    {
        const std::vector<Fennick::Leaderboards::LeaderboardEntry>& entries = leaderboard.GetEntries();
        // Bounded by both sizes: surplus entries are left out, and with fewer entries the
        // remaining rows stay as SetTrackNumber cleared them.
        for (size_t i = 0; i < entries.size() && i < mRankRows.size(); ++i)
        {
            // The delay grows with the index: the first row gets 0 ms, the second 70 ms, the
            // fourth 210 ms.
            mRankRows[i].SetEntry(entries[i],
                                  Moravel::Game::GameTimer(kRowDelayMs * static_cast<Moravel::Core::uint32>(i)));
        }
        // The messages are hidden as well as the spinner, because an answer can still come after
        // the wait has given up.
        mSpinner.SetVisible(false);
        mMessageLine1.SetVisible(false);
        mMessageLine2.SetVisible(false);
        break;
    }
    case Fennick::Leaderboards::kSlotThreeGhostEvent:
        ChooseLeaderboardGhost(leaderboard);
        break;
    default:
        break;
    }
}

// The entry names its downloaded ghost, and that name comes from outside the game: only a plain file name is
// taken, from the ghosts folder. Anything else leaves the player's own ghost chosen.
void LevelInformationScene::ChooseLeaderboardGhost(const Fennick::Leaderboards::LeaderboardInterface& leaderboard)
{
    const Fennick::Leaderboards::LeaderboardEntry& entry = leaderboard.GetEntrySlot(3);
    // Ranks count from 1 and rows from 0, so rank 3 is mRankRows[2]. A rank of 0 or one past the
    // last row has no row here, and the check keeps it from becoming an index.
    if (entry.rank < 1 || entry.rank > kRankRowCount)
    {
        return;
    }
    LevelInformationRankEntity& row = mRankRows[static_cast<size_t>(entry.rank - 1)];
    const std::string ghostPath = GetLeaderboardGhostPath(entry.ghostFile);
    if (ghostPath.empty())
    {
        LogGameplay("The leaderboard ghost \"" + entry.ghostFile +
                    "\" is not a file of the ghosts folder; racing against the player's own ghost.");
        // ToggleGhost marked the row when it asked for the download, so the mark has to go back.
        // It also cleared the race ghost, so nothing needs undoing in the race scene.
        row.SetGhostSelected(false);
        mPlayerRow.SetGhostSelected(true);
        mPlayerRow.ShowGhostIcon();
        return;
    }
    row.SetGhostSelected(true);
    if (GameplayScene* gameplay = Gameplay())
    {
        // The track goes along because the ghost counts for that track only. HasRaceGhost tells a
        // ghost by its non-zero time, so the time matters as much as the path.
        gameplay->SetRaceGhost(ghostPath, static_cast<Moravel::Core::uint32>(row.GetEntry().time), mTrackNumber);
    }
    row.ShowGhostIcon();
}

// The scene object outlives a visit, so the flags, the notice and the fade of the last one are
// reset here. If the world island check fails, nothing is touched.
void LevelInformationScene::OnOpen()
{
    if (!RequireOpenWorldIsland(__FILE__, __LINE__, kLevelInformationScene))
    {
        return;
    }
    BaseInterfaceScene::OnOpen();
    mFadeInTimer = kInformationFadeInTime;
    mInterfaceColor = Moravel::Graphics::Color(Moravel::Graphics::Transparent);
    mOwnActionFired = false;
    mRaceChosen = false;
    mLoadingNotice.Hide();
    HandModeToRace();
    SetTrackNumber(mTrackNumber, true);
}

void LevelInformationScene::OnSimulate()
{
    // Once a race is chosen, the fade and the back action no longer run; the steps only wait for
    // the notice.
    if (mRaceChosen)
    {
        RaceWhenShown();
        BaseInterfaceScene::OnSimulate();
        return;
    }
    StepFadeIn(mFadeInTimer, kInformationFadeInTime);
    if (mBackAction.IsReleased())
    {
        GoBack();
        // The flag stays up until the next OnUpdate has emptied the event queue, so the same
        // release does not go back a second time as a cancel event.
        mOwnActionFired = true;
    }
    BaseInterfaceScene::OnSimulate();
}

void LevelInformationScene::OnUpdate(float deltaTime)
{
    BaseInterfaceScene::OnUpdate(deltaTime);
    // The base class still updates, but input is no longer read, so mode, track and ghost stay as
    // they were chosen.
    if (mRaceChosen)
    {
        return;
    }
    UpdateSpinner(deltaTime);
    // With both actions pressed in one frame, the Perfect Run tab is handled second and wins.
    if (mBestEverAction.IsPressed())
    {
        SelectBestEverTab();
    }
    if (mPerfectRunAction.IsPressed())
    {
        SelectPerfectRunTab();
    }
    if (mToggleGhostAction.IsPressed())
    {
        ToggleGhost();
        mOwnActionFired = true;
    }
    HandlePointer();
    HandleInterfaceEvents();
    // Lowered only after the events are handled, so it covers a ghost toggle from this frame and a
    // back action from the fixed steps before it.
    mOwnActionFired = false;
}

// Turns the spinner once a second, 90 degrees in a frame of 0.25 s. The wait counts down only
// while the spinner is visible, so the change to the messages happens once and a hidden spinner
// cannot bring them up.
void LevelInformationScene::UpdateSpinner(float deltaTime)
{
    if (!mSpinner.IsVisible())
    {
        return;
    }
    mSpinner.SetRotation(mSpinner.GetRotation() - 360.0f * deltaTime);
    mTimeout -= deltaTime;
    if (mTimeout <= 0.0f)
    {
        mSpinner.SetVisible(false);
        mMessageLine1.SetVisible(true);
        mMessageLine2.SetVisible(true);
    }
}

// The rows are counted at each move, because the number visible changes when entries arrive or the
// board is cleared.
void LevelInformationScene::MoveRowSelection(bool down)
{
    mSelectedRow = down ? GetNextLeaderboardRow(mSelectedRow, CountVisibleRows())
                        : GetPreviousLeaderboardRow(mSelectedRow, CountVisibleRows());
    UpdateRowHighlight();
}

void LevelInformationScene::HandlePointer()
{
    int dx = 0;
    int dy = 0;
    const bool moved = Moravel::Game::Input::GetMouseMovement(dx, dy);
    const bool clicked = Moravel::Game::Input::IsKeyPressed(Key::LeftMouse);
    // A resting mouse must not take the highlight back from a row chosen with the keys or a pad.
    if (!moved && !clicked)
    {
        return;
    }
    const Vector2 pointer = GetMousePosition();
    if (mRaceButton.ContainsPoint(pointer))
    {
        if (clicked)
        {
            GoRacing();
        }
        return;
    }
    mPlayerRow.SetHighlighted(false);
    int pointed = -1;
    for (int i = 0; i < kRankRowCount; ++i)
    {
        LevelInformationRankEntity& row = mRankRows[static_cast<size_t>(i)];
        const bool over = row.IsVisible() && row.ContainsPoint(pointer);
        row.SetHighlighted(over);
        // Only the first row under the pointer becomes the selected one, even if two were to
        // overlap.
        if (over && pointed < 0)
        {
            pointed = i;
            mSelectedRow = i;
        }
    }
    // Off the rows, the selection is kept and its highlight restored: with mSelectedRow 1 and
    // three visible rows, the second row lights up again. A selection past the visible rows falls
    // back to the player's row. A click here toggles nothing.
    if (pointed < 0)
    {
        if (mSelectedRow >= 0 && mSelectedRow < CountVisibleRows())
        {
            mRankRows[static_cast<size_t>(mSelectedRow)].SetHighlighted(true);
        }
        else
        {
            mPlayerRow.SetHighlighted(true);
        }
    }
    else if (clicked)
    {
        // The loop has just set mSelectedRow to the row under the pointer, so this toggles the
        // ghost of the row that was clicked.
        ToggleGhost();
    }
}

void LevelInformationScene::HandleInterfaceEvents()
{
    Ui::InterfaceInput& input = GetInterfaceInput();
    input.Update();
    Ui::InterfaceEvent event;
    // The queue is emptied even when the events are ignored; otherwise they would wait there and
    // act in the next frame.
    while (input.PopEvent(event))
    {
        // The key press that toggled the ghost or went back is not also taken as activate or cancel.
        if (mOwnActionFired)
        {
            continue;
        }
        if (Ui::NavigateDown == event.type || Ui::NavigateUp == event.type)
        {
            MoveRowSelection(Ui::NavigateDown == event.type);
        }
        else if (Ui::NavigateLeft == event.type)
        {
            SelectPerfectRunTab();
        }
        else if (Ui::NavigateRight == event.type)
        {
            SelectBestEverTab();
        }
        else if (Ui::ActivatePressed == event.type)
        {
            GoRacing();
        }
        else if (Ui::CancelReleased == event.type)
        {
            GoBack();
        }
    }
}

// The race reads the mode when it opens.
void LevelInformationScene::HandModeToRace()
{
    // Without a scene manager there is no race scene to tell, and the mode simply stays stored
    // here.
    if (!SceneManager::IsCreated())
    {
        return;
    }
    if (GameplayScene* gameplay = Gameplay())
    {
        gameplay->SetPerfectRunSelected(mPerfectRunSelected);
    }
}

void LevelInformationScene::GoRacing()
{
    // A second click or key press while the notice waits to be drawn neither repeats the sound nor
    // starts anything again.
    if (mRaceChosen)
    {
        return;
    }
    Moravel::Audio::theAudioManager.PlayEvent("audio_events", "interface_race");
    // Building and opening the race blocks the loop for as long as the load takes: the window shows the notice
    // meanwhile, at full strength also when the menu was still fading in.
    mLoadingNotice.Show(TrackManager::GetTrackTitle(mTrackNumber));
    // OnSimulate stops stepping the fade once mRaceChosen is set, so the fade has to be finished
    // here; otherwise the menu and its notice would stay at the strength they had reached.
    mFadeInTimer = Moravel::Game::GameTimer(0);
    mInterfaceColor = Moravel::Graphics::Color(Moravel::Graphics::White);
    mRaceChosen = true;
}

void LevelInformationScene::RaceWhenShown()
{
    // Asked again in each step until the change is made: a repeated ask changes nothing.
    if (mLoadingNotice.IsDrawn())
    {
        HandModeToRace();
        SceneManager::ChangeToScene(kGameplayScene);
    }
}

// The level select scene is a child of the world island, so it is named as the child first, and
// the change then goes to the world island scene itself.
void LevelInformationScene::GoBack()
{
    PlayInterfaceBackSound();
    WorldIslandScene::SetChildScene(kLevelSelectScene);
    SceneManager::ChangeToScene(kWorldIslandScene);
}

} // namespace Vantorra

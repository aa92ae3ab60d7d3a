/*
 * Builds the mode tabs, the race button and the leaderboard rows of the level information screen,
 * and works out which row comes next when moving through them. A tab tests the pointer in its own
 * update and reports a click through the scene links, while the button and the rows only answer
 * ContainsPoint and leave the reaction to the caller. A row is built once with fixed columns and
 * then refilled: SetEntry fits the texts into the columns and starts the row's appearance, and
 * Clear hides it. Whether it is the player's row and whether it is highlighted together decide its
 * background.
 */
#include "entities_2d/level_information_entities.h"

#include "corsaline/corsaline_core.h"
#include "entities_2d/interface_scene_links.h"
#include "moravel/application/mv_key.h"
#include "moravel/express/behaviors/mvx_basic_behaviors.h"
#include "moravel/express/behaviors/mvx_tweening_behaviors.h"
#include "moravel/game/mv_game_input.h"
#include "moravel/graphics/mv_sprite_manager.h"
#include "moravel/graphics/mv_text_font.h"
#include "user_interface/interface_look.h"
#include "user_interface/text_fitting.h"

namespace
{

const Moravel::Graphics::PixelSpace kRaceButtonWidth = 264;
const Moravel::Graphics::PixelSpace kRaceButtonHeight = 88;
const float kRowHeight = 40.0f;
// Half of kRowHeight: the background hangs down from the row's position, so texts and icons sit 20
// pixels below it.
const float kRowMiddle = 20.0f;
// A row's x = 0 is the middle of the panel, so its columns are measured from -kHalfPanel on the
// left and kHalfPanel on the right.
const float kHalfPanel = Vantorra::kPanelSize.x * 0.5f;
// The least room between a row's texts and the icons or texts next to them.
const float kRowGap = 10.0f;
// The ghost icon is drawn this many pixels high (and, square, wide).
const float kGhostIconSize = 48.0f;
// A name shrinks this far to fit its column, and is then cut short.
const float kSmallestNameScale = 0.8f;

} // namespace

const Moravel::Graphics::Color Vantorra::kRankRowColor(0x40000000u);
const Moravel::Graphics::Color Vantorra::kRankRowHighlightColor(0xCC2E9FFFu);
const Moravel::Graphics::Color Vantorra::kPlayerRowColor(0xBCFF9F2Eu);
const Moravel::Graphics::Color Vantorra::kPlayerRowHighlightColor(0xF0FF9F2Eu);

// Mode tab

Vantorra::LevelInformationModeTabEntity::LevelInformationModeTabEntity(const std::string& caption, bool left)
    : Moravel::Game::Entity("LevelInformationModeTabEntity"),
      mSelectedSprite(kLevelSelectSheet, "leader_tab_selected"),
      mUnselectedSprite(kLevelSelectSheet, "leader_tab_unselected"),
      mCaption(caption, Moravel::Graphics::BuiltInFontName, 30.0f),
      mControlIcon(left ? "arrow_left" : "arrow_right", left ? "360_left_button" : "360_right_button"),
      mSelected(false), mLeft(left)
{
    mSelectedSprite.SetOrigin(Moravel::Graphics::Center, kNoOffset);
    // Matches mSelected starting as false: just the unselected picture shows until SetSelected is
    // called.
    mSelectedSprite.SetVisible(false);
    mUnselectedSprite.SetOrigin(Moravel::Graphics::Center, kNoOffset);
    mCaption.SetColor(Moravel::Graphics::Color(Moravel::Graphics::Black));
    mCaption.SetOrigin(Moravel::Graphics::Center, kNoOffset);
    mControlIcon.SetAnchor(Moravel::Graphics::Center);
    mControlIcon.SetScale(0.4f);
    // The hint sits 65% of the way from the tab's centre to its outer edge: on a tab 200 wide that
    // is 65 pixels, to the left on the left tab and to the right on the other.
    const float iconX = static_cast<float>(mSelectedSprite.GetPixelWidth()) * 0.5f * 0.65f;
    mControlIcon.SetPosition(left ? -iconX : iconX, 0.0f);
    AddGraphic(mSelectedSprite);
    AddGraphic(mUnselectedSprite);
    AddGraphic(mCaption);
    AddGraphic(mControlIcon);
}

Vantorra::LevelInformationModeTabEntity::~LevelInformationModeTabEntity() = default;

// Shows exactly one of the two pictures. It changes this tab alone, so the other tab has to be
// deselected by its own call.
void Vantorra::LevelInformationModeTabEntity::SetSelected(bool selected)
{
    mSelected = selected;
    mSelectedSprite.SetVisible(selected);
    mUnselectedSprite.SetVisible(!selected);
}

Moravel::Graphics::PixelSpace Vantorra::LevelInformationModeTabEntity::GetPixelWidth() const
{
    // The selected picture gives the size in both states, so the clickable area stays the same
    // when the selection changes.
    return mSelectedSprite.GetPixelWidth();
}

Moravel::Graphics::PixelSpace Vantorra::LevelInformationModeTabEntity::GetPixelHeight() const
{
    return mSelectedSprite.GetPixelHeight();
}

void Vantorra::LevelInformationModeTabEntity::OnUpdate(float deltaTime)
{
    Moravel::Game::Entity::OnUpdate(deltaTime);
    InterfaceSceneLinksInterface* links = GetInterfaceSceneLinks();
    if (nullptr == links)
    {
        return;
    }
    // The pictures are centred on the position, so the area reaches half the scaled size each way:
    // 200 wide at scale 0.5 gives 50 pixels to either side.
    const float halfWidth = static_cast<float>(GetPixelWidth()) * GetScale().x * 0.5f;
    const float halfHeight = static_cast<float>(GetPixelHeight()) * GetScale().y * 0.5f;
    const Moravel::Math::Vector2 pointer = GetInterfaceMousePosition();
    const Moravel::Math::Vector2& at = GetPosition();
    const bool over = at.x - halfWidth < pointer.x && pointer.x < at.x + halfWidth &&
                      at.y - halfHeight < pointer.y && pointer.y < at.y + halfHeight;
    if (over && Moravel::Game::Input::IsKeyPressed(Moravel::Application::LeftMouse))
    {
        // The tab does not select itself; it passes itself along so that the receiver can tell
        // which tab was clicked.
        links->SelectModeTab(*this);
    }
}

// Race button

Vantorra::LevelInformationRaceButtonEntity::LevelInformationRaceButtonEntity()
    : Moravel::Game::Entity("LevelInformationRaceButtonEntity"),
      mBody(kLevelSelectSheet, "tab_nine_flat", kRaceButtonWidth, kRaceButtonHeight),
      mRaceIcon(kLevelSelectSheet, "icon_go_race"), mControlIcon("enter", "360_a"),
      mLabel("Go Race!", Moravel::Graphics::BuiltInFontName, 45.0f)
{
    const float middle = static_cast<float>(kRaceButtonHeight) * 0.5f;
    mBody.SetColor(kRaceButtonColor);
    mRaceIcon.SetOrigin(Moravel::Graphics::CenterRight, kNoOffset);
    mRaceIcon.SetPosition(static_cast<float>(kRaceButtonWidth) - 20.0f, middle);
    mRaceIcon.SetScale(0.5f);
    mControlIcon.SetAnchor(Moravel::Graphics::CenterLeft);
    mControlIcon.SetPosition(20.0f, middle);
    mControlIcon.SetScale(0.5f);
    AddGraphic(mBody);
    AddGraphic(mRaceIcon);
    AddGraphic(mControlIcon);
}

Vantorra::LevelInformationRaceButtonEntity::~LevelInformationRaceButtonEntity() = default;

// Also recolours the button to match the answer, so the highlight is only as fresh as the last
// call. Asking about a point other than the pointer would change the look too. The position is the
// top left corner, and points on the edges are outside.
bool Vantorra::LevelInformationRaceButtonEntity::ContainsPoint(const Moravel::Math::Vector2& point)
{
    const Moravel::Math::Vector2& at = GetPosition();
    const bool inside = at.x < point.x && point.x < at.x + static_cast<float>(GetPixelWidth()) &&
                        at.y < point.y && point.y < at.y + static_cast<float>(GetPixelHeight());
    mBody.SetColor(inside ? kRaceButtonHighlightColor : kRaceButtonColor);
    mLabel.SetColor(inside ? kLabelFocusedColor : kLabelColor);
    return inside;
}

Moravel::Graphics::PixelSpace Vantorra::LevelInformationRaceButtonEntity::GetPixelWidth() const
{
    return mBody.GetPixelWidth();
}

Moravel::Graphics::PixelSpace Vantorra::LevelInformationRaceButtonEntity::GetPixelHeight() const
{
    return mBody.GetPixelHeight();
}

// Rank row

Vantorra::LevelInformationRankEntity::LevelInformationRankEntity()
    : Moravel::Game::Entity("LevelInformationRankEntity"),
      mBackground(kRankRowColor, kNoOffset, kPanelSize.x - 10.0f, kRowHeight), mRankText("--."),
      mTimeText("--:--"), mNameText("_____"), mSpinner(kLevelSelectSheet, "small_spinner"),
      mGhostIcon(kLevelSelectSheet, "icon_ghost_unselected"), mTimerIcon("game_icons_sheet", "icon_timer"),
      mGhostSelected(false), mHighlighted(false), mPlayersRow(false)
{
    // Makes the row's position the middle of its top edge, which ContainsPoint relies on.
    mBackground.SetOrigin(Moravel::Graphics::TopCenter, kNoOffset);
    mBackground.SetPosition(1.0f, 0.0f);
    mRankText.SetOrigin(Moravel::Graphics::CenterLeft, kNoOffset);
    mRankText.SetPosition(30.0f - kHalfPanel, kRowMiddle);
    mTimeText.SetOrigin(Moravel::Graphics::CenterRight, kNoOffset);
    mTimeText.SetPosition(kHalfPanel - 20.0f, kRowMiddle);
    // The name column is fixed by the placeholder's width; filling a row never moves it.
    mNameText.SetOrigin(Moravel::Graphics::CenterLeft, kNoOffset);
    // With a placeholder 40 pixels wide, names start 30 + 40 + 20 = 90 pixels from the panel's
    // left edge.
    mNameText.SetPosition(30.0f - kHalfPanel + static_cast<float>(mRankText.GetPixelWidth()) + 20.0f,
                          kRowMiddle);
    for (Interface::MediumMonospacedText* text : {&mRankText, &mTimeText, &mNameText})
    {
        text->SetColor(kPanelTextColor);
    }
    mSpinner.SetOrigin(Moravel::Graphics::Center, kNoOffset);
    mSpinner.SetPosition(0.0f, kRowMiddle);
    mSpinner.SetScale(0.5f);
    mSpinner.SetVisible(false);
    mGhostIcon.SetOrigin(Moravel::Graphics::Center, kNoOffset);
    mGhostIcon.SetPosition(0.0f, kRowMiddle);
    mGhostIcon.SetScale(0.375f);
    mTimerIcon.SetScale(0.125f);
    mTimerIcon.SetOrigin(Moravel::Graphics::Center, kNoOffset);
    // Reserves 170 pixels for the time, left of its right edge at kHalfPanel - 20. The icon is
    // centred on its position, so half its scaled width is taken off too and its right edge lands
    // exactly at kHalfPanel - 190. The 0.125 must match the scale set above.
    mTimerIcon.SetPosition(kHalfPanel - 20.0f - 170.0f - mTimerIcon.GetPixelWidth() * 0.125f * 0.5f,
                           kRowMiddle);
    AddGraphic(mBackground);
    AddGraphic(mRankText);
    AddGraphic(mTimeText);
    AddGraphic(mNameText);
    AddGraphic(mSpinner);
    AddGraphic(mGhostIcon);
    AddGraphic(mTimerIcon);
}

Vantorra::LevelInformationRankEntity::~LevelInformationRankEntity() = default;

void Vantorra::LevelInformationRankEntity::SetEntry(const Fennick::Leaderboards::LeaderboardEntry& entry,
                                                    const Moravel::Game::GameTimer& delay)
{
    mEntry = entry;
    // The columns stay where they are; a text too wide for its column shrinks (a name is cut short after
    // that), so ranks of many digits, long names and times of an hour keep clear of each other and of the
    // ghost and timer icons.
    const float nameX = mNameText.GetPosition().x;
    mRankText.SetText(std::to_string(entry.rank) + ".");
    // The new text may have another width, so the anchor is applied again.
    mRankText.SetOrigin(Moravel::Graphics::CenterLeft, kNoOffset);
    // The column ends 10 pixels before the names, which leaves a rank the placeholder's width plus
    // 10.
    Interface::FitTextWidth(mRankText, nameX - mRankText.GetPosition().x - kRowGap, 1.0f);
    mTimeText.SetText(Corsaline::Core::TimeToString(static_cast<Moravel::Core::uint32>(entry.time)));
    mTimeText.SetOrigin(Moravel::Graphics::CenterRight, kNoOffset);
    const float timerRight =
        mTimerIcon.GetPosition().x + mTimerIcon.GetPixelWidth() * mTimerIcon.GetScale().x * 0.5f;
    // The time's right edge is at kHalfPanel - 20 and the icon's at kHalfPanel - 190, so the time
    // gets 170 - 10 = 160 pixels.
    Interface::FitTextWidth(mTimeText, mTimeText.GetPosition().x - timerRight - kRowGap, 1.0f);
    const float ghostLeft = mGhostIcon.GetPosition().x - kGhostIconSize * 0.5f;
    Interface::TextFit nameFit;
    // The ghost icon is centred on x = 0 and 48 wide, so its left edge is at -24 and names must
    // end by -34. A name column starting at -200 is therefore 166 wide.
    nameFit.maxWidth = ghostLeft - kRowGap - nameX;
    nameFit.smallestScale = kSmallestNameScale;
    Interface::ShowFittedText(mNameText, entry.name, Moravel::Graphics::CenterLeft, nameFit);
    // A refilled row must not keep the selected ghost or the spinner of the entry it showed
    // before.
    SetGhostSelected(false);
    SetVisible(true);
    // Invisible at scale 0 for the delay, then grown to full size.
    ClearBehaviors();
    PushBehavior(new MoravelExpress::Behaviors::ScaleTweenBehavior(
        *this, 1.0f, Moravel::Game::GameTimer(300), Moravel::Math::InterpolationMode::InCubic));
    // Pushed after the tween because the behavior pushed last runs first; the other way round the
    // row would grow before waiting.
    PushBehavior(new MoravelExpress::Behaviors::DelayBehavior(*this, delay));
    SetScale(0.0f);
}

// Resets the ghost and hides the row, but leaves mEntry and the player and highlight marks as they
// were. SetEntry makes the row visible again.
void Vantorra::LevelInformationRankEntity::Clear()
{
    SetGhostSelected(false);
    SetVisible(false);
}

void Vantorra::LevelInformationRankEntity::SetPlayerEntry(bool isPlayer)
{
    // SetGhostSelected reads this mark to choose between icon and spinner, so set it before
    // selecting the row's ghost.
    mPlayersRow = isPlayer;
    mBackground.SetColor(isPlayer ? kPlayerRowColor : kRankRowColor);
}

void Vantorra::LevelInformationRankEntity::SetHighlighted(bool highlighted)
{
    mHighlighted = highlighted;
    UpdateBackground();
}

void Vantorra::LevelInformationRankEntity::UpdateBackground()
{
    if (mPlayersRow)
    {
        mBackground.SetColor(mHighlighted ? kPlayerRowHighlightColor : kPlayerRowColor);
    }
    else
    {
        mBackground.SetColor(mHighlighted ? kRankRowHighlightColor : kRankRowColor);
    }
}

void Vantorra::LevelInformationRankEntity::SetGhostSelected(bool selected)
{
    // Kept and put back below, so that changing the picture and its origin leaves the icon in its
    // column.
    const Moravel::Math::Vector2 at = mGhostIcon.GetPosition();
    mGhostIcon.SetSpriteFrame(Moravel::Graphics::SpriteManager::GetSpriteFrame(
        kLevelSelectSheet, selected ? "icon_ghost_selected" : "icon_ghost_unselected"));
    mGhostIcon.SetOrigin(Moravel::Graphics::Center, kNoOffset);
    mGhostIcon.SetPosition(at);
    // Worked out from the new picture's height, so both pictures appear equally large: one 96
    // pixels high gets 0.5, one 128 high gets 0.375.
    mGhostIcon.SetScale(kGhostIconSize / static_cast<float>(mGhostIcon.GetPixelHeight()));
    // Another player's ghost is fetched first; the player's own is on disk.
    const bool fetching = selected && !mPlayersRow;
    // Icon and spinner share one place, so one is hidden whenever the other shows. The spinner
    // stays until ShowGhostIcon is called or the ghost is deselected.
    mGhostIcon.SetVisible(!fetching);
    mSpinner.SetVisible(fetching);
    mGhostSelected = selected;
}

// Ends the waiting look once the ghost no longer has to be waited for. mGhostSelected and the
// picture stay as they are.
void Vantorra::LevelInformationRankEntity::ShowGhostIcon()
{
    mGhostIcon.SetVisible(true);
    mSpinner.SetVisible(false);
}

bool Vantorra::LevelInformationRankEntity::ContainsPoint(const Moravel::Math::Vector2& point) const
{
    // The position is the middle of the top edge: the row reaches half its width to either side,
    // but its full height downwards.
    const Moravel::Math::Vector2& at = GetPosition();
    const float halfWidth = static_cast<float>(GetPixelWidth()) * 0.5f;
    return at.x - halfWidth < point.x && point.x < at.x + halfWidth && at.y < point.y &&
           point.y < at.y + static_cast<float>(GetPixelHeight());
}

// Ignores the colour on purpose of the row's own rules: the background follows the player and
// highlight marks alone.
void Vantorra::LevelInformationRankEntity::SetColor(const Moravel::Graphics::Color& /*color*/) {}

Moravel::Graphics::PixelSpace Vantorra::LevelInformationRankEntity::GetPixelWidth() const
{
    return mBackground.GetPixelWidth();
}

Moravel::Graphics::PixelSpace Vantorra::LevelInformationRankEntity::GetPixelHeight() const
{
    return mBackground.GetPixelHeight();
}

void Vantorra::LevelInformationRankEntity::OnUpdate(float deltaTime)
{
    Moravel::Game::Entity::OnUpdate(deltaTime);
    // Scaled by the elapsed time, so the speed does not depend on the frame rate: a deltaTime of
    // 0.25 takes 90 off the angle. It also turns while hidden.
    mSpinner.SetRotation(mSpinner.GetRotation() - 360.0f * deltaTime);
}

// Wraps from the last row to the first: with 5 visible rows, 3 gives 4 and 4 gives 0. A selection
// of -1 moves to row 0.
int Vantorra::GetNextLeaderboardRow(int selected, int visibleCount)
{
    const int next = selected + 1;
    return next < visibleCount ? next : 0;
}

// Wraps from the first row to the last: with 5 visible rows, 0 gives 4. A selection of -1 goes to
// the last row as well, and with no visible rows that case gives -1.
int Vantorra::GetPreviousLeaderboardRow(int selected, int visibleCount)
{
    if (selected <= 0)
    {
        return visibleCount > 0 ? visibleCount - 1 : -1;
    }
    return selected - 1;
}

/*
 * Shows the level select page and turns the pointer's moves and clicks on it into calls on the
 * scene links. Track states, times, ranks and names are read from TrackManager and not changed
 * here. Level buttons and page buttons poll the mouse in OnUpdate and do nothing while no scene
 * links are set. The track panel takes no input: SetTrack fills it in a fixed order, because the
 * name is fitted beside the target times and the records beside the name. The free functions at
 * the end work out button positions and navigation moves without touching any entity.
 */
#include "entities_2d/level_select_entity.h"

#include "corsaline/corsaline_core.h"
#include "entities_2d/interface_scene_links.h"
#include "game/track_manager.h"
#include "moravel/application/mv_key.h"
#include "moravel/game/mv_game_input.h"
#include "moravel/graphics/mv_text_font.h"
#include "moravel/system/mv_file_utilities.h"
#include "user_interface/interface_look.h"
#include "user_interface/text_fitting.h"

#include <algorithm>

namespace
{

using Moravel::Graphics::Sprite;
using Vantorra::TrackState;

// The panel box and the picture over it, in the panel entity's pixels.
const Moravel::Math::Vector2 kPanelAt{90.0f, 20.0f};
const float kTrackPanelWidth = 948.0f;
const float kTrackPanelHeight = 210.0f;
const char* const kFirstPicture = "data/tracks/images/easy_does_it.png";
// The level buttons' scale, and the number's room on them: the plate inside the button's rim, 160 of the
// sprite's 192 pixels, less a little air at each side.
const float kLevelButtonScale = 0.67f;
// Comes to 99.2 pixels: 160 * 0.67 is 107.2, less 4 at each side.
const float kNumberRoom = 160.0f * kLevelButtonScale - 8.0f;
// The plates under the rows: white, a little of the picture showing through, this much larger than what
// they hold (enough for their rounded corners to pass outside the texts' corners).
const Moravel::Graphics::Color kPlateColor(0xE0FFFFFFu);
// The padding also enters the room worked out for the track's name and for the records, so a
// change here moves those texts as well as the plates.
const float kPlatePaddingX = 8.0f;
const float kPlatePaddingY = 8.0f;
// The room between the track's name and the blocks of rows beside it.
const float kNameGap = 12.0f;
// A player's name may take this much of the record block before it shrinks, and shrinks this far before
// it is cut short.
const float kWidestRecord = 300.0f;
const float kSmallestRecordScale = 0.8f;

// The constructor and SetTrack both make the picture here, so each one gets the same 948 by 210
// size. SetRecordRows relies on that when it measures the picture before SetTrack has replaced it.
Sprite TrackPicture(const std::string& file)
{
    return Sprite(file, 38, 23, static_cast<Moravel::Graphics::PixelSpace>(kTrackPanelWidth),
                  static_cast<Moravel::Graphics::PixelSpace>(kTrackPanelHeight));
}

// A state the table does not know counts as locked: the button shows a lock and takes no clicks.
bool IsKnownUnlockedState(TrackState state)
{
    // A range test, so it holds only while the enum keeps its earned states in one run from
    // Unlocked to Perfect.
    return state >= TrackState::Unlocked && state <= TrackState::Perfect;
}

bool IsLeftMousePressed()
{
    return Moravel::Game::Input::IsKeyPressed(Moravel::Application::LeftMouse);
}

// The box lies around its centre, which suits entities whose graphics have a centred origin.
// Points on the edge are outside: with the centre at x 560 and a width of 128, x must lie above
// 496 and below 624.
bool IsStrictlyInside(const Moravel::Math::Vector2& point, const Moravel::Math::Vector2& centre, float width,
                      float height)
{
    return centre.x - width * 0.5f < point.x && point.x < centre.x + width * 0.5f &&
           centre.y - height * 0.5f < point.y && point.y < centre.y + height * 0.5f;
}

} // namespace

// Level button

Vantorra::LevelSelectEntity::LevelSelectEntity(const Moravel::Math::Vector2& position, int trackNumber)
    : Moravel::Game::Entity("LevelSelectEntity"), mTrackNumber(trackNumber),
      mNumberText(std::to_string(trackNumber), Interface::kMonospacedFontFile, 105.0f),
      mActive(kLevelSelectSheet, "level_button_active"), mNormal(kLevelSelectSheet, "level_button_normal"),
      mLocked(kLevelSelectSheet, "level_button_locked"), mIcon("game_icons_sheet", "score_finished"),
      mPerfect(kLevelSelectSheet, "icon_trophy_perfect")
{
    mNumberText.SetColor(kDarkTextColor);
    mNumberText.SetOrigin(Moravel::Graphics::Center, kNoOffset);
    mNumberText.SetPosition(0.0f, 30.0f);
    // Two digits of the font are wider than the button.
    Interface::FitTextWidth(mNumberText, kNumberRoom, 1.0f);
    // The number is placed relative to the button, so 30 puts it in the lower half, while the icon
    // sits above it at -64.
    SetPosition(position);
    for (Sprite* sprite : {&mActive, &mNormal, &mLocked})
    {
        sprite->SetScale(kLevelButtonScale);
        sprite->SetOrigin(Moravel::Graphics::Center, kNoOffset);
        AddGraphic(*sprite);
    }
    // The number, the icon and the perfect trophy are added after the three plates so that they
    // draw over them.
    AddGraphic(mNumberText);
    // Also gives mPerfect its origin, scale, position and visibility, which nothing else in the
    // constructor sets.
    RefreshIcon();
    AddGraphic(mIcon);
    AddGraphic(mPerfect);
}

Vantorra::LevelSelectEntity::~LevelSelectEntity() = default;

// The assignment replaces the whole sprite, so origin, position and scale are set afresh each
// time. A caller that wants other values has to set them after this call, as RefreshIcon does for
// the lock and the finish trophy.
void Vantorra::LevelSelectEntity::SetIcon(const std::string& sheetName, const std::string& spriteName)
{
    mIcon = Sprite(sheetName, spriteName);
    mIcon.SetOrigin(Moravel::Graphics::Center, kNoOffset);
    mIcon.SetPosition(0.0f, -64.0f);
    mIcon.SetScale(0.5f);
    // The perfect trophy copies the icon's placement as it is now, at scale 0.5. Later changes to
    // mIcon do not reach it, which does no harm because RefreshIcon makes none for the Perfect
    // state, the one state that shows it.
    mPerfect.SetOrigin(Moravel::Graphics::Center, kNoOffset);
    mPerfect.SetScale(mIcon.GetScale());
    mPerfect.SetPosition(mIcon.GetPosition());
    mPerfect.SetVisible(TrackManager::GetTrackState(mTrackNumber) == TrackState::Perfect);
}

void Vantorra::LevelSelectEntity::RefreshIcon()
{
    // Undoes the hiding done for a locked track, so a track unlocked since the last refresh gets
    // its number back.
    mNumberText.SetVisible(true);
    TrackState state = TrackManager::GetTrackState(mTrackNumber);
    // A state past Perfect has no icon of its own: without this the button would keep whatever icon an
    // earlier refresh left on it. The profile reader already turns an unknown stored state into Locked, so
    // this is the last guard, and the lock is the one icon that claims no progress: it shows no trophy the
    // player has not earned, and the number is hidden as on any other locked button.
    if (state > TrackState::Perfect)
    {
        state = TrackState::Locked;
    }
    switch (state)
    {
    case TrackState::Locked:
        SetIcon(kLevelSelectSheet, "icon_lock");
        // The lock stands in the middle of the button, where it takes the place of the hidden
        // number.
        mIcon.SetPosition(0.0f, 0.0f);
        mIcon.SetScale(0.75f);
        mNumberText.SetVisible(false);
        break;
    case TrackState::Unlocked:
        SetIcon("game_icons_sheet", "score_unlocked");
        // Nothing has been earned yet, so the number stands alone.
        mIcon.SetVisible(false);
        break;
    case TrackState::Finished:
        SetIcon(kLevelSelectSheet, "icon_trophy_finish");
        mIcon.SetScale(0.65f);
        break;
    case TrackState::Bronze:
        SetIcon(kLevelSelectSheet, "icon_trophy_bronze");
        break;
    case TrackState::Silver:
        SetIcon(kLevelSelectSheet, "icon_trophy_silver");
        break;
    // Both use the golden trophy. For Perfect, SetIcon has also made mPerfect visible, and it
    // draws over the golden one at the same place and size because it was added later.
    case TrackState::Gold:
    case TrackState::Perfect:
        SetIcon(kLevelSelectSheet, "icon_trophy_golden");
        break;
    }
}

// This and ShowLocked each set all three plates, so exactly one shows afterwards whichever of them
// ran before.
void Vantorra::LevelSelectEntity::ShowSelected(bool selected)
{
    mLocked.SetVisible(false);
    mActive.SetVisible(selected);
    mNormal.SetVisible(!selected);
}

void Vantorra::LevelSelectEntity::ShowLocked()
{
    mLocked.SetVisible(true);
    mActive.SetVisible(false);
    mNormal.SetVisible(false);
}

// The state may have changed between construction and the moment the button enters the scene.
// OnUpdate checks the state for the plate but does not redraw the icon, so a change after this
// point needs its own RefreshIcon call.
void Vantorra::LevelSelectEntity::OnAdd()
{
    Moravel::Game::Entity::OnAdd();
    RefreshIcon();
}

void Vantorra::LevelSelectEntity::OnUpdate(float deltaTime)
{
    Moravel::Game::Entity::OnUpdate(deltaTime);
    InterfaceSceneLinksInterface* links = GetInterfaceSceneLinks();
    if (nullptr == links)
    {
        return;
    }
    // Returns before the pointer is looked at, so a locked track can be neither selected nor
    // clicked here.
    if (!IsKnownUnlockedState(TrackManager::GetTrackState(mTrackNumber)))
    {
        ShowLocked();
        return;
    }
    const Moravel::Math::Vector2 pointer = GetInterfaceMousePosition();
    // The box nearly matches the drawn plate, 192 * 0.67 or about 128.6 pixels. With buttons 200
    // pixels apart, the pointer is inside at most one of them.
    if (IsStrictlyInside(pointer, GetPosition(), 128.0f, 128.0f))
    {
        int dx = 0;
        int dy = 0;
        // A pointer that merely rests on a button must not select it, or it would take the
        // selection back on each update after the player has moved it by other means.
        const bool moved = Moravel::Game::Input::GetMouseMovement(dx, dy);
        const bool clicked = IsLeftMousePressed();
        // Pointing at a button selects its track.
        if (clicked || moved)
        {
            links->SelectTrack(mTrackNumber, false);
        }
        if (clicked)
        {
            // Both tracks are set before the information scene is asked for, so they already name
            // this track when it opens.
            PlayInterfaceSelectSound();
            links->SetRaceTrack(mTrackNumber);
            links->SetInformationTrack(mTrackNumber, false);
            links->ShowOverWorldIsland(SceneNumber::kLevelInformation);
        }
    }
    // Asked after the pointer has been handled, so a selection made above can show in this same
    // update.
    ShowSelected(links->GetSelectedTrack() == mTrackNumber);
}

// Track panel

Vantorra::LevelSelectTrackEntity::IconTextRow::IconTextRow()
    : icon(kLevelSelectSheet, "icon_trophy_golden"), text("--:--")
{
}

// Graphics draw in the order they are added: black box, picture, light overlay, the two plates,
// the name, then the rows. The plate lists are added while still empty, which fixes their layer;
// PlacePlate can then swap their contents without changing the order.
Vantorra::LevelSelectTrackEntity::LevelSelectTrackEntity()
    : Moravel::Game::Entity("LevelSelectTrackEntity"),
      mPanelBox(Moravel::Graphics::Color(0xFF000000u), kNoOffset, kTrackPanelWidth, kTrackPanelHeight),
      mImage(TrackPicture(kFirstPicture)),
      mNameText(std::string(), Moravel::Graphics::BuiltInFontName, 48.0f), mCaption(std::string())
{
    mPanelBox.SetOrigin(Moravel::Graphics::TopLeft, kNoOffset);
    mPanelBox.SetPosition(kPanelAt);
    AddGraphic(mPanelBox);
    mImage.SetOrigin(Moravel::Graphics::TopLeft, kNoOffset);
    mImage.SetPosition(kPanelAt);
    AddGraphic(mImage);
    // A white veil over the whole picture, with alpha 0x60 or about 38 percent, which lightens it
    // behind the dark texts. It is not kept in a member but handed over through AddManagedGraphic,
    // and it stays when SetTrack hides the picture.
    Moravel::Graphics::BoxShape* overlay = new Moravel::Graphics::BoxShape(
        Moravel::Graphics::Color(0x60FFFFFFu), kNoOffset, mImage.GetPixelWidth() * mImage.GetScale().x,
        mImage.GetPixelHeight() * mImage.GetScale().y);
    overlay->SetOrigin(Moravel::Graphics::BottomCenter, kNoOffset);
    overlay->SetPosition(kPanelAt.x + kTrackPanelWidth * 0.5f,
                         mImage.GetPosition().y + mImage.GetPixelHeight() * mImage.GetScale().y);
    AddManagedGraphic(overlay);
    AddGraphic(mTargetPlate);
    AddGraphic(mRecordPlate);
    AddGraphic(mNameText);
    // The caption is kept for the scenes but not drawn.
    mCaption.SetText(std::string(), Moravel::Graphics::BuiltInFontName, 28.0f);
    mCaption.SetColor(Moravel::Graphics::Color(0xFF0D1526u));
    mCaption.SetOrigin(Moravel::Graphics::Center, kNoOffset);
    mCaption.SetPosition(kPanelAt.x + kTrackPanelWidth * 0.5f, mImage.GetPosition().y + 25.0f);

    const char* const trophies[] = {"icon_trophy_golden", "icon_trophy_silver", "icon_trophy_bronze"};
    // The icons' lower edges fall on y 160, 190 and 220. For the first row that is 20 + 210 - 60 -
    // 10 = 160, and half the scaled icon height is taken off because the origin is at the icon's
    // middle. SetRecordRows uses the same lines.
    for (size_t k = 0; k < mTargetRows.size(); ++k)
    {
        IconTextRow& row = mTargetRows[k];
        row.icon = Sprite(kLevelSelectSheet, trophies[k]);
        row.icon.SetScale(0.15f);
        row.icon.SetOrigin(Moravel::Graphics::CenterLeft, kNoOffset);
        row.icon.SetPosition(mImage.GetPosition().x + 10.0f,
                             mImage.GetPosition().y + kTrackPanelHeight -
                                 (60.0f - 30.0f * static_cast<float>(k)) - 10.0f -
                                 row.icon.GetPixelHeight() * 0.15f * 0.5f);
        row.text.SetColor(Moravel::Graphics::Color(0xFF0D1526u));
        // Reads the icon's position, width and scale, so it has to follow the lines that set them.
        PlaceTargetText(row);
        AddGraphic(row.icon);
        AddGraphic(row.text);
    }
    // The record rows have neither text nor place until SetRecordRows fills them, so they start
    // hidden.
    for (IconTextRow& row : mRecordRows)
    {
        row.icon.SetVisible(false);
        row.text.SetVisible(false);
        AddGraphic(row.icon);
        AddGraphic(row.text);
    }
    // The target plate exists from here on, sized around the placeholder texts. The record plate's
    // list stays empty until SetRecordRows runs.
    PlacePlate(mTargetRows, mTargetPlate);
}

Vantorra::LevelSelectTrackEntity::~LevelSelectTrackEntity() = default;

Moravel::Graphics::PixelSpace Vantorra::LevelSelectTrackEntity::GetPixelWidth() const
{
    return 948;
}

Moravel::Graphics::PixelSpace Vantorra::LevelSelectTrackEntity::GetPixelHeight() const
{
    return mPanelBox.GetPixelHeight();
}

// Puts the text 10 pixels right of the scaled icon, on the same middle line. SetTrack calls it
// again after each text change so that origin and position are set for the new text.
void Vantorra::LevelSelectTrackEntity::PlaceTargetText(IconTextRow& row)
{
    row.text.SetOrigin(Moravel::Graphics::CenterLeft, kNoOffset);
    row.text.SetPosition(row.icon.GetPosition().x + row.icon.GetPixelWidth() * row.icon.GetScale().x + 10.0f,
                         row.icon.GetPosition().y);
}

void Vantorra::LevelSelectTrackEntity::SetTrack(int trackNumber, bool perfect)
{
    // The order has to match the icons the constructor gave the target rows: golden, silver,
    // bronze.
    const TrackState trophies[] = {TrackState::Gold, TrackState::Silver, TrackState::Bronze};
    for (size_t k = 0; k < mTargetRows.size(); ++k)
    {
        mTargetRows[k].text.SetText(
            Corsaline::Core::TimeToString(TrackManager::GetTrophyTime(trackNumber, trophies[k])));
        PlaceTargetText(mTargetRows[k]);
    }
    // The name stands centred between the block of target times and its mirror image.
    float targetsRight = 0.0f;
    for (const IconTextRow& row : mTargetRows)
    {
        targetsRight = std::max(targetsRight, Interface::GetInkBox(row.text).right + kPlatePaddingX);
    }
    // Takes the same strip off both sides so that the name can stay centred on x 564. If the
    // target block ends at x 250, the room is 948 - 2 * (250 - 90 + 12) = 604, and the widest name
    // starts at 564 - 302 = 262, the 12 pixel gap past the block.
    const float nameRoom = kTrackPanelWidth - 2.0f * (targetsRight - kPanelAt.x + kNameGap);
    mNameText.SetText(TrackManager::GetTrackName(trackNumber));
    mNameText.SetOrigin(Moravel::Graphics::Center, kNoOffset);
    mNameText.SetPosition(kPanelAt.x + kTrackPanelWidth * 0.5f, kPanelAt.y + kTrackPanelHeight * 0.5f);
    mNameText.SetColor(Moravel::Graphics::Color(Moravel::Graphics::Black));
    Interface::FitTextWidth(mNameText, nameRoom, 1.0f);
    PlacePlate(mTargetRows, mTargetPlate);
    // Must come after the name is set, placed and fitted, since the records' room is measured from
    // the name's right edge.
    SetRecordRows(trackNumber, perfect);
    const std::string picture = TrackManager::GetTrackImagePath(trackNumber);
    if (Moravel::System::DoesFileExist(picture))
    {
        // A new sprite has to be anchored and placed again, and made visible in case the previous
        // track had no picture file.
        mImage = TrackPicture(picture);
        mImage.SetOrigin(Moravel::Graphics::TopLeft, kNoOffset);
        mImage.SetPosition(kPanelAt);
        mImage.SetVisible(true);
    }
    else
    {
        // Without a file the black panel box shows through under the overlay, rather than the
        // previous track's picture.
        mImage.SetVisible(false);
    }
}

void Vantorra::LevelSelectTrackEntity::SetRecordRows(int trackNumber, bool perfect)
{
    // The first row holds the player's name and never shows its icon, but that icon still sets the
    // width of the icon column for all three rows.
    mRecordRows[0].icon = Sprite(kLevelSelectSheet, "icon_timer");
    mRecordRows[1].icon = Sprite(kLevelSelectSheet, "icon_timer");
    mRecordRows[2].icon = Sprite(kLevelSelectSheet, "icon_leaderboards");
    const Moravel::Core::uint32 best =
        perfect ? TrackManager::GetBestPerfectTime(trackNumber) : TrackManager::GetBestTime(trackNumber);
    const Moravel::Core::uint32 rank = TrackManager::GetLeaderboardRank(trackNumber, perfect);
    // Both 0 and 0xFFFFFFFF count as having no rank, and the rank row is then hidden further down.
    const bool hasRank = rank != 0 && rank != 0xFFFFFFFFu;
    const float iconScale = 0.2325f;
    const float iconWidth = mRecordRows[0].icon.GetPixelWidth() * iconScale;
    // The block stands right of the track's name: its texts get the room left there, the player's name
    // shrinking and then losing its end when it is longer, the times and the rank shrinking.
    const float imageRight = mImage.GetPosition().x + mImage.GetPixelWidth() * mImage.GetScale().x;
    // A short or empty name counts as reaching the panel's centre, so the records never spread
    // into the left half.
    const float nameRight =
        std::max(Interface::GetInkBox(mNameText).right, kPanelAt.x + kTrackPanelWidth * 0.5f);
    // With a picture ending at x 1038 this is 988 less the icon width and nameRight, at most 300.
    // For an icon 20 pixels wide, a name ending at 600 leaves 368, cut to 300, while one ending at
    // 800 leaves 168.
    const float room = std::min(kWidestRecord, imageRight - 20.0f - iconWidth - 10.0f - kPlatePaddingX -
                                                   kNameGap - nameRight);
    Interface::TextFit nameFit;
    nameFit.maxWidth = room;
    nameFit.smallestScale = kSmallestRecordScale;
    Interface::ShowFittedText(mRecordRows[0].text, TrackManager::GetPlayerName(),
                              Moravel::Graphics::CenterLeft, nameFit);
    mRecordRows[1].text.SetText(Corsaline::Core::TimeToString(best));
    mRecordRows[2].text.SetText(hasRank ? "#" + std::to_string(rank) : std::string("---"));
    float widest = 0.0f;
    // Starts at 1 because the player's name was fitted above, by the call that may also cut it
    // short.
    for (size_t k = 1; k < mRecordRows.size(); ++k)
    {
        Interface::FitTextWidth(mRecordRows[k].text, room, 1.0f);
    }
    for (const IconTextRow& row : mRecordRows)
    {
        // Fitting changes the scale, so the drawn width is measured and not the plain pixel width.
        // A hidden rank text still counts here.
        widest = std::max(widest, row.text.GetPixelWidth() * row.text.GetScale().x);
    }
    // Right-aligned on the widest text, on the target rows' three lines.
    for (size_t k = 0; k < mRecordRows.size(); ++k)
    {
        IconTextRow& row = mRecordRows[k];
        row.icon.SetScale(iconScale);
        row.icon.SetOrigin(Moravel::Graphics::CenterLeft, kNoOffset);
        // The widest text ends 10 pixels short of the picture's right edge: 20 are taken off here
        // and 10 come back as the gap between icon and text. The plate's padding of 8 then leaves
        // 2 pixels.
        row.icon.SetPosition(imageRight - iconWidth - widest - 20.0f,
                             mImage.GetPosition().y + kTrackPanelHeight -
                                 (60.0f - 30.0f * static_cast<float>(k)) - 10.0f -
                                 row.icon.GetPixelHeight() * row.icon.GetScale().y * 0.5f);
        row.text.SetOrigin(Moravel::Graphics::CenterLeft, kNoOffset);
        row.text.SetColor(Moravel::Graphics::Color(0xFF0D1526u));
        row.text.SetPosition(row.icon.GetPosition().x + iconWidth + 10.0f, row.icon.GetPosition().y);
        row.text.SetVisible(true);
        row.icon.SetVisible(k != 0);
    }
    // Has to follow the loop, which makes all three rows' texts visible.
    mRecordRows[2].icon.SetVisible(hasRank);
    mRecordRows[2].text.SetVisible(hasRank);
    // Comes last because PlacePlate reads the final positions, scales and visibility of the rows.
    PlacePlate(mRecordRows, mRecordPlate);
}

// Builds a new plate around the rows as they stand, so it has to run again whenever a text, a
// scale or a visibility changes. If nothing in the rows shows, the list is left empty and GetPlate
// returns null.
void Vantorra::LevelSelectTrackEntity::PlacePlate(const std::array<IconTextRow, 3>& rows,
                                                  Moravel::Graphics::GraphicList& list)
{
    list.ClearGraphics();
    Interface::TextBox around;
    bool any = false;
    auto take = [&](const Interface::TextBox& box)
    {
        // The first box is taken as it is. Merging it with the default values of the empty TextBox
        // could stretch the plate to a place where nothing is drawn.
        around.left = any ? std::min(around.left, box.left) : box.left;
        around.top = any ? std::min(around.top, box.top) : box.top;
        around.right = any ? std::max(around.right, box.right) : box.right;
        around.bottom = any ? std::max(around.bottom, box.bottom) : box.bottom;
        any = true;
    };
    for (const IconTextRow& row : rows)
    {
        if (row.text.IsVisible() && !Interface::GetInkBox(row.text).IsEmpty())
        {
            take(Interface::GetInkBox(row.text));
        }
        // Every row's icon column counts, shown or not, so the block keeps its left edge.
        const float iconWidth = row.icon.GetPixelWidth() * row.icon.GetScale().x;
        const float iconHeight = row.icon.GetPixelHeight() * row.icon.GetScale().y;
        Interface::TextBox icon;
        icon.left = row.icon.GetPosition().x;
        icon.right = icon.left + iconWidth;
        // The icon's y is its middle because the rows use a left-centred origin, so the top lies
        // half a height above it.
        icon.top = row.icon.GetPosition().y - iconHeight * 0.5f;
        icon.bottom = icon.top + iconHeight;
        if (row.icon.IsVisible())
        {
            take(icon);
        }
        else if (any)
        {
            // A hidden icon moves only the left edge. Taking its whole box would make the plate
            // taller for a rank row that is not shown. The text is taken first, so the name row's
            // hidden icon already has a box to widen.
            around.left = std::min(around.left, icon.left);
        }
    }
    if (!any)
    {
        return;
    }
    // For the lowest icon, which ends at y 220, the padding gives 228, exactly the limit of 20 +
    // 210 - 2 applied to the bottom edge below.
    const float left = around.left - kPlatePaddingX;
    const float top = around.top - kPlatePaddingY;
    // Never below the picture; at least as large as the plate's corners.
    const float bottom = std::min(around.bottom + kPlatePaddingY, kPanelAt.y + kTrackPanelHeight - 2.0f);
    auto* plate = new MoravelExpress::Graphics::NineSlice(
        kLevelSelectSheet, "tab_nine_flat",
        static_cast<Moravel::Graphics::PixelSpace>(std::max(56.0f, around.right + kPlatePaddingX - left)),
        static_cast<Moravel::Graphics::PixelSpace>(std::max(56.0f, bottom - top)));
    plate->SetColor(kPlateColor);
    plate->SetPosition(left, top);
    list.AddManagedGraphic(plate);
}

// Index 0 is the target plate and any other index the record plate. PlacePlate clears the list and
// makes a new plate, so ask again after SetTrack or SetRecordRows instead of keeping the pointer.
const MoravelExpress::Graphics::NineSlice* Vantorra::LevelSelectTrackEntity::GetPlate(size_t index) const
{
    const std::vector<Moravel::Graphics::Graphic*>& plates =
        (0 == index ? mTargetPlate : mRecordPlate).GetGraphics();
    return plates.empty() ? nullptr
                          : dynamic_cast<const MoravelExpress::Graphics::NineSlice*>(plates.front());
}

void Vantorra::LevelSelectTrackEntity::SetCaption(const std::string& text)
{
    mCaption.SetText(text);
    mCaption.SetOrigin(Moravel::Graphics::Center, kNoOffset);
}

// Marker, page display and page button

Vantorra::LevelSelectTargetEntity::LevelSelectTargetEntity(const Moravel::Math::Vector2& position,
                                                           int trackNumber)
    : Moravel::Game::Entity("LevelSelectTargetEntity"), mTrackNumber(trackNumber),
      mBox(kSkyBlueColor, kNoOffset, 150.0f, 150.0f)
{
    mBox.SetOrigin(Moravel::Graphics::Center, kNoOffset);
    SetPosition(position);
}

Vantorra::LevelSelectTargetEntity::~LevelSelectTargetEntity() = default;

// Pages count from 0, so until the setters are called the strip shows 1 to 4 with the 2
// highlighted.
Vantorra::LevelSelectPageDisplayEntity::LevelSelectPageDisplayEntity()
    : Moravel::Game::Entity("LevelSelectPageDisplayEntity"),
      mStrip(Moravel::Graphics::Color(0x80000000u), kNoOffset, 900.0f, 62.0f), mPageCount(4), mCurrentPage(1)
{
    mStrip.SetOrigin(Moravel::Graphics::Center, kNoOffset);
    AddGraphic(mStrip);
}

Vantorra::LevelSelectPageDisplayEntity::~LevelSelectPageDisplayEntity() = default;

// The numbers are built on each render from the current count and page, so the setters need no
// refresh. They are drawn after the base class has rendered, which puts them over the strip.
void Vantorra::LevelSelectPageDisplayEntity::OnRender()
{
    Moravel::Game::Entity::OnRender();
    if (mPageCount <= 0)
    {
        return;
    }
    // Centres the numbers around 0 at 100 pixel steps: four pages stand at -150, -50, 50 and 150,
    // a single page at 0.
    float x = static_cast<float>(mPageCount - 1) * 0.5f * -100.0f;
    for (int page = 0; page < mPageCount; ++page)
    {
        Interface::LargeMonospacedText number(std::to_string(page + 1));
        if (page == mCurrentPage)
        {
            number.SetColor(Moravel::Graphics::Color(Moravel::Graphics::PelkoOrange));
        }
        number.SetOrigin(Moravel::Graphics::Center, kNoOffset);
        number.SetPosition(x, 0.0f);
        number.Render();
        x += 100.0f;
    }
}

Vantorra::LevelSelectPageEntity::LevelSelectPageEntity(const Moravel::Math::Vector2& position, bool previous)
    : Moravel::Game::Entity("LevelSelectPageEntity"),
      mButton(kLevelSelectSheet, previous ? "button_previous_page" : "button_next_page"),
      mArrow(kLevelSelectSheet, "icon_previous_arrow"),
      mControlIcon(previous ? "arrow_left" : "arrow_right",
                   previous ? "360_left_trigger" : "360_right_trigger"),
      mPrevious(previous), mEnabled(true)
{
    mButton.SetOrigin(Moravel::Graphics::Center, kNoOffset);
    mArrow.SetOrigin(Moravel::Graphics::Center, kNoOffset);
    mArrow.SetScale(0.4f);
    // The one arrow image serves both directions and is mirrored for the next page.
    mArrow.SetFlippedHorizontally(!previous);
    SetPosition(position);
    mButton.SetColor(Moravel::Graphics::Color(0xFFFF9F2Eu));
    AddGraphic(mButton);
    AddGraphic(mArrow);
}

Vantorra::LevelSelectPageEntity::~LevelSelectPageEntity() = default;

// The dark colours last because OnUpdate returns before it touches the button's colour while the
// button is disabled. That same return keeps it from taking clicks.
void Vantorra::LevelSelectPageEntity::SetEnabled(bool enabled)
{
    mEnabled = enabled;
    mButton.SetColor(Moravel::Graphics::Color(enabled ? 0xFFFF9F2Eu : 0xFF1E2432u));
    mArrow.SetColor(Moravel::Graphics::Color(enabled ? 0xFFFFFFFFu : 0xFF959595u));
}

Moravel::Graphics::PixelSpace Vantorra::LevelSelectPageEntity::GetPixelWidth() const
{
    return mButton.GetPixelWidth();
}

Moravel::Graphics::PixelSpace Vantorra::LevelSelectPageEntity::GetPixelHeight() const
{
    return mButton.GetPixelHeight();
}

void Vantorra::LevelSelectPageEntity::OnUpdate(float deltaTime)
{
    Moravel::Game::Entity::OnUpdate(deltaTime);
    InterfaceSceneLinksInterface* links = GetInterfaceSceneLinks();
    if (!mEnabled || nullptr == links)
    {
        return;
    }
    if (!IsStrictlyInside(GetInterfaceMousePosition(), GetPosition(),
                          static_cast<float>(mButton.GetPixelWidth()),
                          static_cast<float>(mButton.GetPixelHeight())))
    {
        // Set on each update outside the button, which takes the highlight away once the pointer
        // has left.
        mButton.SetColor(Moravel::Graphics::Color(0xFFFF9F2Eu));
        return;
    }
    mButton.SetColor(Moravel::Graphics::Color(0xFF2E9FFFu));
    if (IsLeftMousePressed())
    {
        mPrevious ? links->PreviousPage() : links->NextPage();
    }
}

void Vantorra::ScaleGraphicToSize(Moravel::Graphics::Graphic& graphic, float width, float height)
{
    graphic.SetScale(width / static_cast<float>(graphic.GetPixelWidth()),
                     height / static_cast<float>(graphic.GetPixelHeight()));
}

// Gives the button's centre. With a panel height of 210, slot 0 lies at 560, 414 and slot 7, third
// in the second row, at 960, 614.
Moravel::Math::Vector2 Vantorra::GetLevelButtonPosition(int slot, float trackPanelHeight)
{
    return Moravel::Math::Vector2{560.0f + static_cast<float>(slot % 5) * 200.0f,
                                  trackPanelHeight + 64.0f + 40.0f + 100.0f +
                                      static_cast<float>(slot / 5) * 200.0f};
}

int Vantorra::GetLevelNavigationTarget(int selected,
                                       MoravelExpress::Interface::Unstable::InterfaceEventType event,
                                       int trackCount, const std::function<bool(int)>& isUnlocked)
{
    namespace Ui = MoravelExpress::Interface::Unstable;
    // The range is checked first, so isUnlocked is only asked about tracks from 1 to trackCount.
    auto reachable = [&](int track) { return track >= 1 && track <= trackCount && isUnlocked(track); };
    switch (event)
    {
    // From 7 this goes to 2. In the first row, or when the track above is locked, the answer is 0,
    // as up has no fallback.
    case Ui::NavigateUp:
        return selected > 5 && reachable(selected - 5) ? selected - 5 : 0;
    // Tracks are numbered on through the rows, so left from 6 reaches 5 at the end of the row
    // above.
    case Ui::NavigateLeft:
        return selected > 1 && reachable(selected - 1) ? selected - 1 : 0;
    case Ui::NavigateRight:
        return selected < trackCount && reachable(selected + 1) ? selected + 1 : 0;
    case Ui::NavigateDown:
    {
        if (reachable(selected + 5))
        {
            return selected + 5;
        }
        // Tries the tracks before the one straight below, closest first, and accepts only those in
        // a later row. From 5 with 8 tracks, 10 and 9 do not exist and 8 is taken. From 1, steps 4
        // to 1 give 5 to 2, all in its own row, so the first column has no fallback.
        const int row = (selected - 1) / 5;
        for (int step = 4; step >= 1; --step)
        {
            const int track = selected + step;
            if (reachable(track) && (track - 1) / 5 > row)
            {
                return track;
            }
        }
        return 0;
    }
    default:
        // Tracks start at 1, so 0 cannot be mistaken for one and tells the caller to leave the
        // selection alone.
        return 0;
    }
}

/*
 * Slides two displays, the track title and the three target times, in and out of the window and
 * lays them out again on each update from the current window width. Hide and Show flip a flag and,
 * when it changes, hand the move to Slide, which replaces the running tween. Layout sets the
 * graphics' positions while the slide sets the entity's, so neither disturbs the other. Both flags
 * start as hidden, so a Hide before the first Show does nothing.
 */
#include "entities_2d/race_display_entities.h"

#include "moravel/application/mv_screen_size.h"
#include "moravel/express/behaviors/mvx_tweening_behaviors.h"
#include "moravel/graphics/mv_text_font.h"
#include "user_interface/interface_look.h"
#include "user_interface/monospaced_text.h"
#include "user_interface/text_fitting.h"

#include <algorithm>

namespace
{

const Moravel::Graphics::Color kShadow(0xFF202020u);
const Moravel::Math::Vector2 kInPlace{0.0f, 0.0f};
// The least room between the title and the window's edges or the trophy rows.
const float kTitleMargin = 20.0f;

// Stops whatever slide runs and slides towards target. A running slide-out snaps to its target when
// it is removed; keepPosition puts the display back where it was instead, so a slide-in that is cut
// short continues from there.
void Slide(Moravel::Game::Entity& entity, const Moravel::Math::Vector2& target,
           Moravel::Math::InterpolationMode mode, bool keepPosition)
{
    // Read before the behaviors are cleared, because clearing them can already move the entity.
    const Moravel::Math::Vector2 position = entity.GetPosition();
    entity.ClearBehaviors();
    if (keepPosition)
    {
        entity.SetPosition(position);
    }
    entity.PushBehavior(new MoravelExpress::Behaviors::TranslateTweenBehavior(
        entity, target, Moravel::Game::GameTimer(Vantorra::kRaceDisplaySlideMilliseconds), mode));
}

float ScreenWidth()
{
    return static_cast<float>(Moravel::Graphics::ScreenWidth());
}

} // namespace

Vantorra::RaceDisplayTrackEntity::RaceDisplayTrackEntity()
    : Moravel::Game::Entity("RaceDisplayTrackEntity"),
      mTitle("45. Squiggles for Giggles", Moravel::Graphics::BuiltInFontName, kShadow, 50.0f), mHidden(true),
      mRightLimit(1.0e9f)
{
    AddGraphic(mTitle);
}

Vantorra::RaceDisplayTrackEntity::~RaceDisplayTrackEntity() = default;

void Vantorra::RaceDisplayTrackEntity::Hide()
{
    // A repeated Hide must not restart the slide, which would begin its 500 milliseconds again
    // from wherever the display is.
    if (mHidden)
    {
        return;
    }
    mHidden = true;
    Slide(*this, kTrackDisplayHiddenOffset, Moravel::Math::InterpolationMode::InExponential, true);
}

void Vantorra::RaceDisplayTrackEntity::Show()
{
    if (!mHidden)
    {
        return;
    }
    mHidden = false;
    // With keepPosition false, a slide-out cut short first jumps to its end at y -500, so the
    // slide-in runs the whole way.
    Slide(*this, kInPlace, Moravel::Math::InterpolationMode::OutExponential, false);
}

void Vantorra::RaceDisplayTrackEntity::OnUpdate(float deltaTime)
{
    Moravel::Game::Entity::OnUpdate(deltaTime);
    // Set again on each update because the title is public and its text, and with it the size
    // behind the origin, may have changed.
    mTitle.SetOrigin(Moravel::Graphics::TopCenter, kNoOffset);
    mTitle.SetPosition(ScreenWidth() * 0.5f, 80.0f);
    const float right = std::min(ScreenWidth(), mRightLimit) - kTitleMargin;
    // The title is centred, so the room right of the centre counts twice. In a window 1280 wide
    // with a limit of 1000, right is 980 and the title may be 2 * (980 - 640) = 680 wide.
    Interface::FitTextWidth(mTitle, 2.0f * (right - ScreenWidth() * 0.5f), 1.0f);
}

Vantorra::RaceDisplayTrophiesEntity::RaceDisplayTrophiesEntity()
    : Moravel::Game::Entity("RaceDisplayTrophiesEntity"),
      mGoldIcon("level_select_sheet", "icon_trophy_golden"),
      mSilverIcon("level_select_sheet", "icon_trophy_silver"),
      mBronzeIcon("level_select_sheet", "icon_trophy_bronze"),
      mGoldTime("30000", Interface::kMonospacedFontFile, kShadow, 30.0f),
      mSilverTime("30000", Interface::kMonospacedFontFile, kShadow, 30.0f),
      mBronzeTime("30000", Interface::kMonospacedFontFile, kShadow, 30.0f), mHidden(true)
{
    for (Moravel::Graphics::Sprite* icon : {&mGoldIcon, &mSilverIcon, &mBronzeIcon})
    {
        icon->SetScale(0.25f);
    }
    AddGraphic(mGoldIcon);
    AddGraphic(mGoldTime);
    AddGraphic(mSilverIcon);
    AddGraphic(mSilverTime);
    AddGraphic(mBronzeIcon);
    AddGraphic(mBronzeTime);
}

Vantorra::RaceDisplayTrophiesEntity::~RaceDisplayTrophiesEntity() = default;

// The three texts should be equally long: GetRowsX measures the bronze time alone, so a longer
// gold time would reach farther right than planned.
void Vantorra::RaceDisplayTrophiesEntity::SetTimes(const std::string& gold, const std::string& silver,
                                                   const std::string& bronze)
{
    mGoldTime.SetText(gold);
    mSilverTime.SetText(silver);
    mBronzeTime.SetText(bronze);
}

void Vantorra::RaceDisplayTrophiesEntity::Hide()
{
    if (mHidden)
    {
        return;
    }
    mHidden = true;
    Slide(*this, kTrophiesDisplayHiddenOffset, Moravel::Math::InterpolationMode::InExponential, true);
}

void Vantorra::RaceDisplayTrophiesEntity::Show()
{
    if (!mHidden)
    {
        return;
    }
    mHidden = false;
    Slide(*this, kInPlace, Moravel::Math::InterpolationMode::OutExponential, false);
}

void Vantorra::RaceDisplayTrophiesEntity::OnUpdate(float deltaTime)
{
    Moravel::Game::Entity::OnUpdate(deltaTime);
    for (Moravel::Graphics::Graphic* icon : {&mGoldIcon, &mSilverIcon, &mBronzeIcon})
    {
        icon->SetOrigin(Moravel::Graphics::CenterRight, kNoOffset);
    }
    for (Moravel::Graphics::Graphic* time : {&mGoldTime, &mSilverTime, &mBronzeTime})
    {
        time->SetOrigin(Moravel::Graphics::CenterLeft, kNoOffset);
    }
    const float x = GetRowsX();
    // With a bronze icon 128 pixels high at scale 0.25 the first row lies at 16 + 120 = 136, the
    // others at 171 and 206.
    const float y =
        static_cast<float>(mBronzeIcon.GetPixelHeight()) * mBronzeIcon.GetScale().y * 0.5f + 20.0f + 100.0f;
    const std::pair<Moravel::Graphics::Graphic*, Moravel::Graphics::Graphic*> rows[] = {
        {&mGoldIcon, &mGoldTime}, {&mSilverIcon, &mSilverTime}, {&mBronzeIcon, &mBronzeTime}};
    float rowY = y;
    for (const auto& row : rows)
    {
        row.first->SetPosition(x - 10.0f, rowY);
        row.second->SetPosition(x + 10.0f, rowY);
        rowY += 35.0f;
    }
}

// In a window 1280 wide with times 90 wide this gives 1130. The times then run from 1140 to 1230,
// which leaves 50 pixels to the window's edge.
float Vantorra::RaceDisplayTrophiesEntity::GetRowsX() const
{
    // Right-aligned on the bronze row: the monospaced times of equal length are equally wide.
    return ScreenWidth() - static_cast<float>(mBronzeTime.GetPixelWidth()) * mBronzeTime.GetScale().x -
           20.0f - 40.0f;
}

// Leaves out the entity's own position, so the result holds still during a slide. The icons end on
// one line, so the widest one sets the edge: 1130 - 10 - 32 = 1088 for icons drawn 32 wide.
float Vantorra::RaceDisplayTrophiesEntity::GetLeftEdge() const
{
    float widest = 0.0f;
    for (const Moravel::Graphics::Sprite* icon : {&mGoldIcon, &mSilverIcon, &mBronzeIcon})
    {
        widest = std::max(widest, static_cast<float>(icon->GetPixelWidth()) * icon->GetScale().x);
    }
    return GetRowsX() - 10.0f - widest;
}

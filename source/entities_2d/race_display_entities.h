#pragma once

// The race's head-up displays, in window pixels: the track's number and name at the top centre and
// the gold, silver and bronze target times at the top right. Both slide out of the screen while the
// car is racing (Hide) and back when the race is over or restarted (Show); the gameplay scene
// decides when.

#include "moravel/express/graphics/mvx_shadowed_text.h"
#include "moravel/game/mv_entity.h"
#include "moravel/graphics/mv_sprite.h"
#include "moravel/math/mv_vector.h"

#include <string>

namespace Vantorra
{

// Slide times and the positions the displays slide out to.
const Moravel::Core::uint32 kRaceDisplaySlideMilliseconds = 500;
const Moravel::Math::Vector2 kTrackDisplayHiddenOffset = Moravel::Math::Vector2{0.0f, -500.0f};
const Moravel::Math::Vector2 kTrophiesDisplayHiddenOffset = Moravel::Math::Vector2{500.0f, 0.0f};

class RaceDisplayTrackEntity : public Moravel::Game::Entity
{
public:
    RaceDisplayTrackEntity();
    ~RaceDisplayTrackEntity() override;

    void Show();
    void Hide();
    bool IsHidden() const { return mHidden; }
    // The title, centred on the window, stays left of this window x (the trophy rows beside it): a long
    // track name in a narrow window shrinks. The window's right edge until set.
    void KeepLeftOf(float x) { mRightLimit = x; }
    void OnUpdate(float deltaTime) override;

    // The gameplay scene writes the track's number and name here.
    MoravelExpress::Graphics::ShadowedText mTitle;

private:
    bool mHidden;
    float mRightLimit;
};

class RaceDisplayTrophiesEntity : public Moravel::Game::Entity
{
public:
    RaceDisplayTrophiesEntity();
    ~RaceDisplayTrophiesEntity() override;

    void SetTimes(const std::string& gold, const std::string& silver, const std::string& bronze);
    void Show();
    void Hide();
    bool IsHidden() const { return mHidden; }
    void OnUpdate(float deltaTime) override;
    // The window x where the rows start (the trophies' left edge) when the display is in place.
    float GetLeftEdge() const;

    const MoravelExpress::Graphics::ShadowedText& GetGoldTime() const { return mGoldTime; }
    const MoravelExpress::Graphics::ShadowedText& GetSilverTime() const { return mSilverTime; }
    const MoravelExpress::Graphics::ShadowedText& GetBronzeTime() const { return mBronzeTime; }
    const Moravel::Graphics::Sprite& GetGoldIcon() const { return mGoldIcon; }

private:
    // The x the rows are aligned on: the icons end 10 pixels left of it, the times start 10 right of it.
    float GetRowsX() const;

    Moravel::Graphics::Sprite mGoldIcon;
    Moravel::Graphics::Sprite mSilverIcon;
    Moravel::Graphics::Sprite mBronzeIcon;
    MoravelExpress::Graphics::ShadowedText mGoldTime;
    MoravelExpress::Graphics::ShadowedText mSilverTime;
    MoravelExpress::Graphics::ShadowedText mBronzeTime;
    bool mHidden;
};

} // namespace Vantorra

#pragma once

// The level information screen's entities: the "Perfect Run" and "Best Ever" tabs, the green
// "Go Race!" button and the leaderboard rows that grow in one after another, with a ghost icon that
// tells whether the row's ghost is chosen to race against and a spinner while it is fetched.

#include "entities_2d/control_icon.h"
#include "fennick/leaderboards.h"
#include "user_interface/monospaced_text.h"

#include "moravel/express/graphics/mvx_nine_slice.h"
#include "moravel/game/mv_entity.h"
#include "moravel/game/mv_game_timer.h"
#include "moravel/graphics/mv_basic_shapes.h"
#include "moravel/graphics/mv_sprite.h"
#include "moravel/graphics/mv_text.h"

#include <string>

namespace Vantorra
{

class LevelInformationModeTabEntity : public Moravel::Game::Entity
{
public:
    LevelInformationModeTabEntity(const std::string& caption, bool left);
    ~LevelInformationModeTabEntity() override;

    void SetSelected(bool selected);
    bool IsSelected() const { return mSelected; }
    bool IsLeft() const { return mLeft; }

    Moravel::Graphics::PixelSpace GetPixelWidth() const override;
    Moravel::Graphics::PixelSpace GetPixelHeight() const override;
    void OnUpdate(float deltaTime) override;

    const Moravel::Graphics::Sprite& GetSelectedSprite() const { return mSelectedSprite; }
    const ControlIcon& GetControlIcon() const { return mControlIcon; }

private:
    Moravel::Graphics::Sprite mSelectedSprite;
    Moravel::Graphics::Sprite mUnselectedSprite;
    Moravel::Graphics::Text mCaption;
    ControlIcon mControlIcon;
    bool mSelected;
    bool mLeft;
};

class LevelInformationRaceButtonEntity : public Moravel::Game::Entity
{
public:
    LevelInformationRaceButtonEntity();
    ~LevelInformationRaceButtonEntity() override;

    // Strictly inside the 264 x 88 box from the entity's position; lights the button while it is.
    bool ContainsPoint(const Moravel::Math::Vector2& point);

    Moravel::Graphics::PixelSpace GetPixelWidth() const override;
    Moravel::Graphics::PixelSpace GetPixelHeight() const override;

    const MoravelExpress::Graphics::NineSlice& GetBody() const { return mBody; }
    const Moravel::Graphics::Text& GetLabel() const { return mLabel; }

private:
    MoravelExpress::Graphics::NineSlice mBody;
    Moravel::Graphics::Sprite mRaceIcon;
    ControlIcon mControlIcon;
    Moravel::Graphics::Text mLabel;
};

// Row backgrounds: ordinary, ordinary under the pointer, the player's own, the player's own under it.
extern const Moravel::Graphics::Color kRankRowColor;
extern const Moravel::Graphics::Color kRankRowHighlightColor;
extern const Moravel::Graphics::Color kPlayerRowColor;
extern const Moravel::Graphics::Color kPlayerRowHighlightColor;

class LevelInformationRankEntity : public Moravel::Game::Entity
{
public:
    LevelInformationRankEntity();
    ~LevelInformationRankEntity() override;

    // Shows the entry, unselects its ghost and grows the row in after the delay.
    void SetEntry(const Fennick::Leaderboards::LeaderboardEntry& entry, const Moravel::Game::GameTimer& delay);
    void Clear();
    void SetPlayerEntry(bool isPlayer);
    void SetHighlighted(bool highlighted);
    void SetGhostSelected(bool selected);
    bool IsGhostSelected() const { return mGhostSelected; }
    bool IsHighlighted() const { return mHighlighted; }
    void ShowGhostIcon();
    bool ContainsPoint(const Moravel::Math::Vector2& point) const;
    const Fennick::Leaderboards::LeaderboardEntry& GetEntry() const { return mEntry; }

    void SetColor(const Moravel::Graphics::Color& color) override;
    Moravel::Graphics::PixelSpace GetPixelWidth() const override;
    Moravel::Graphics::PixelSpace GetPixelHeight() const override;
    void OnUpdate(float deltaTime) override;

    const Moravel::Graphics::BoxShape& GetBackground() const { return mBackground; }
    const Interface::MediumMonospacedText& GetRankText() const { return mRankText; }
    const Interface::MediumMonospacedText& GetTimeText() const { return mTimeText; }
    const Interface::MediumMonospacedText& GetNameText() const { return mNameText; }
    const Moravel::Graphics::Sprite& GetSpinner() const { return mSpinner; }
    const Moravel::Graphics::Sprite& GetGhostIcon() const { return mGhostIcon; }

private:
    void UpdateBackground();

    Moravel::Graphics::BoxShape mBackground;
    Interface::MediumMonospacedText mRankText;
    Interface::MediumMonospacedText mTimeText;
    Interface::MediumMonospacedText mNameText;
    Moravel::Graphics::Sprite mSpinner;
    Moravel::Graphics::Sprite mGhostIcon;
    Moravel::Graphics::Sprite mTimerIcon;
    Fennick::Leaderboards::LeaderboardEntry mEntry;
    bool mGhostSelected;
    bool mHighlighted;
    bool mPlayersRow;
};

// Moving the selection through the leaderboard list: -1 is the player's own row, 0 to 9 the rank
// rows, of which the first visibleCount show. Down wraps from the last visible row to row 0; up wraps
// from row 0, and from the player's row, to the last visible row, or stays on the player's row when
// no row shows. The result never lies below -1.
int GetNextLeaderboardRow(int selected, int visibleCount);
int GetPreviousLeaderboardRow(int selected, int visibleCount);

} // namespace Vantorra

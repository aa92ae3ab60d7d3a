#pragma once

// The level select page's entities: a numbered button per track with its lock or trophy, the panel
// of the selected track (picture, name, target times, the player's records), the marker the scene
// moves onto the selected button, the page-number strip and the page buttons.

#include "entities_2d/control_icon.h"
#include "moravel/express/graphics/mvx_nine_slice.h"
#include "moravel/express/interface/mvx_interface_types.h"
#include "moravel/game/mv_entity.h"
#include "moravel/graphics/mv_basic_shapes.h"
#include "moravel/graphics/mv_graphic_list.h"
#include "moravel/graphics/mv_sprite.h"
#include "moravel/graphics/mv_text.h"
#include "moravel/math/mv_vector.h"
#include "user_interface/monospaced_text.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace Vantorra
{

class LevelSelectEntity : public Moravel::Game::Entity
{
public:
    LevelSelectEntity(const Moravel::Math::Vector2& position, int trackNumber);
    ~LevelSelectEntity() override;

    void SetIcon(const std::string& sheetName, const std::string& spriteName);
    // Shows the lock, the trophy or nothing, from the track table.
    void RefreshIcon();
    void ShowSelected(bool selected);
    void ShowLocked();

    void OnUpdate(float deltaTime) override;
    void OnAdd() override;

    int GetTrackNumber() const { return mTrackNumber; }
    const Moravel::Graphics::Text& GetNumberText() const { return mNumberText; }
    const Moravel::Graphics::Sprite& GetIcon() const { return mIcon; }
    const Moravel::Graphics::Sprite& GetPerfectSprite() const { return mPerfect; }
    const Moravel::Graphics::Sprite& GetActiveSprite() const { return mActive; }
    const Moravel::Graphics::Sprite& GetNormalSprite() const { return mNormal; }
    const Moravel::Graphics::Sprite& GetLockedSprite() const { return mLocked; }

private:
    int mTrackNumber;
    Moravel::Graphics::Text mNumberText;
    Moravel::Graphics::Sprite mActive;
    Moravel::Graphics::Sprite mNormal;
    Moravel::Graphics::Sprite mLocked;
    // Replaced by SetIcon in place, so it keeps its place among the children.
    Moravel::Graphics::Sprite mIcon;
    Moravel::Graphics::Sprite mPerfect;
};

class LevelSelectTrackEntity : public Moravel::Game::Entity
{
public:
    // A trophy or record icon with its text.
    struct IconTextRow
    {
        IconTextRow();
        Moravel::Graphics::Sprite icon;
        Interface::SmallMonospacedText text;
    };

    LevelSelectTrackEntity();
    ~LevelSelectTrackEntity() override;

    void SetTrack(int trackNumber, bool perfect);
    void SetRecordRows(int trackNumber, bool perfect);
    void SetCaption(const std::string& text);

    Moravel::Graphics::PixelSpace GetPixelWidth() const override;
    Moravel::Graphics::PixelSpace GetPixelHeight() const override;

    const Moravel::Graphics::Text& GetNameText() const { return mNameText; }
    const Interface::MediumMonospacedText& GetCaption() const { return mCaption; }
    const IconTextRow& GetTargetRow(size_t index) const { return mTargetRows[index]; }
    const IconTextRow& GetRecordRow(size_t index) const { return mRecordRows[index]; }
    const Moravel::Graphics::Sprite& GetImage() const { return mImage; }
    // The light plates under the target times and under the records: 0 targets, 1 records; none before
    // the first SetTrack.
    const MoravelExpress::Graphics::NineSlice* GetPlate(size_t index) const;

private:
    void PlaceTargetText(IconTextRow& row);
    // Puts a plate into the list under the shown icons and texts of the rows.
    void PlacePlate(const std::array<IconTextRow, 3>& rows, Moravel::Graphics::GraphicList& plate);

    Moravel::Graphics::BoxShape mPanelBox;
    Moravel::Graphics::Sprite mImage;
    // Drawn over the picture and under the rows, so the small dark times stay readable whatever the
    // picture shows behind them; each holds its plate, rebuilt to size with the rows.
    Moravel::Graphics::GraphicList mTargetPlate;
    Moravel::Graphics::GraphicList mRecordPlate;
    Moravel::Graphics::Text mNameText;
    Interface::MediumMonospacedText mCaption;
    std::array<IconTextRow, 3> mTargetRows;
    std::array<IconTextRow, 3> mRecordRows;
};

// An invisible marker on the selected track's button.
class LevelSelectTargetEntity : public Moravel::Game::Entity
{
public:
    LevelSelectTargetEntity(const Moravel::Math::Vector2& position, int trackNumber);
    ~LevelSelectTargetEntity() override;

    int mTrackNumber;

private:
    Moravel::Graphics::BoxShape mBox;
};

class LevelSelectPageDisplayEntity : public Moravel::Game::Entity
{
public:
    LevelSelectPageDisplayEntity();
    ~LevelSelectPageDisplayEntity() override;

    void SetPageCount(int count) { mPageCount = count; }
    void SetCurrentPage(int page) { mCurrentPage = page; }
    int GetPageCount() const { return mPageCount; }
    int GetCurrentPage() const { return mCurrentPage; }
    void OnRender() override;

private:
    Moravel::Graphics::BoxShape mStrip;
    int mPageCount;
    int mCurrentPage;
};

class LevelSelectPageEntity : public Moravel::Game::Entity
{
public:
    LevelSelectPageEntity(const Moravel::Math::Vector2& position, bool previous);
    ~LevelSelectPageEntity() override;

    void SetEnabled(bool enabled);
    Moravel::Graphics::PixelSpace GetPixelWidth() const override;
    Moravel::Graphics::PixelSpace GetPixelHeight() const override;
    void OnUpdate(float deltaTime) override;

    const Moravel::Graphics::Sprite& GetButton() const { return mButton; }
    const Moravel::Graphics::Sprite& GetArrow() const { return mArrow; }

private:
    Moravel::Graphics::Sprite mButton;
    Moravel::Graphics::Sprite mArrow;
    ControlIcon mControlIcon;
    bool mPrevious;
    bool mEnabled;
};

// The level buttons of a page: slot 0 to 14, five to a row, 200 pixels apart, below the track panel.
Moravel::Math::Vector2 GetLevelButtonPosition(int slot, float trackPanelHeight);

// Where a navigation event moves the level select from the selected track: up and down keep the
// column, left and right cross row ends, and only unlocked tracks are reached. Down falls back to
// the nearest unlocked track of a later row. 0 when nothing moves.
int GetLevelNavigationTarget(int selectedTrack, MoravelExpress::Interface::Unstable::InterfaceEventType event,
                             int trackCount, const std::function<bool(int)>& isUnlocked);

// Scales the graphic to the size in pixels.
void ScaleGraphicToSize(Moravel::Graphics::Graphic& graphic, float width, float height);

} // namespace Vantorra

// The game's 2D interface pieces on a plain background in a 1280 x 720 window, one page per run:
//   widgets  every skinned widget in each state (columns Normal, Focused, Active, Disabled); the
//            Focused column is a navigation ring driven by the arrow keys
//   hud      the race's track title and trophy times; H slides them out, S slides them back
//   icons    the control icons, the back button and a control label; they show key caps until a
//            gamepad button goes down and again after a menu key
//   settings the settings screen; Q and E switch its tabs, Escape leaves it
//   levels   the level select page: ten level buttons in every progress state and the track panel;
//            the arrow keys move the selection over the unlocked tracks
//   information  the level information entities: mode tabs, leaderboard rows, race button, hints
// Menu pages are laid out on the 1920 x 1080 design screen and scaled to the window height; the HUD
// is drawn in window pixels. "--joysticks PREFIX" reads the gamepads from PREFIX0 .. PREFIX7
// (named pipes a check script writes joystick events into). The example tells on standard output
// when it is ready and what happened, so scripts/checks/game-interface.sh can drive it with X events
// and check screenshots. Run it from the repository's root: it reads the data folder.

#include "corsaline/corsaline_core.h"
#include "entities_2d/back_button_entity.h"
#include "entities_2d/control_icon.h"
#include "entities_2d/interface_control_label.h"
#include "entities_2d/interface_scene_links.h"
#include "entities_2d/level_information_entities.h"
#include "entities_2d/level_select_entity.h"
#include "entities_2d/race_display_entities.h"
#include "entities_2d/settings_screen_entity.h"
#include "game/menu_navigation.h"
#include "game/track_manager.h"
#include "game/user_settings.h"
#include "moravel/application/mv_input.h"
#include "moravel/application/mv_screen_size.h"
#include "moravel/audio/mv_audio_manager.h"
#include "moravel/express/interface/mvx_interface_input.h"
#include "moravel/express/interface/mvx_interface_screen.h"
#include "moravel/game/mv_game_application.h"
#include "moravel/game/mv_game_scene.h"
#include "moravel/graphics/extensions/mv_texture_packer_loader.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_basic_shapes.h"
#include "moravel/graphics/mv_sprite_manager.h"
#include "moravel/system/unstable/implementation/linux/mvi_input_device_linux.h"
#include "moravel/system/unstable/mvu_input_device_manager.h"
#include "user_interface/interface_look.h"
#include "user_interface/interface_widgets.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

namespace Ui = MoravelExpress::Interface::Unstable;
using Moravel::Math::Vector2;

// The tenth update prints "ready", so a script that waits for that line finds a page that has
// already been through several updates.
const int kFramesBeforeReady = 10;
// Each update ends with this sleep, which holds the loop to about 100 updates a second at the
// most. The ten updates before "ready" therefore take at least 100 ms.
const std::chrono::milliseconds kFrameRest(10);
const Moravel::Graphics::Color kBackground(0xFF34495Eu);

// The flush after each line matters when standard output is a pipe: the C library then buffers in
// blocks, and a script waiting for "ready" would see nothing until the buffer filled or the
// program ended.
void Say(const std::string& line)
{
    std::printf("game_interface_example: %s\n", line.c_str());
    std::fflush(stdout);
}

void LoadInterfaceData()
{
    // The name serves twice, as the key the sheet is registered under and as the file name:
    // "interface_sheet" is read from data/interface/interface_sheet.json. A sheet whose file is
    // named otherwise cannot join this list.
    for (const char* sheet : {"interface_sheet", "level_select_sheet", "game_icons_sheet"})
    {
        Moravel::Graphics::SpriteManager::LoadSpriteSheet(sheet,
                                                          std::string("data/interface/") + sheet + ".json");
    }
    // This sheet goes through the TexturePacker loader, so it stays out of the loop above.
    Moravel::Graphics::LoadTexturePackerSpriteSheet("controls_sheet", "data/interface/controls_sheet.json");
    Moravel::Audio::theAudioManager.LoadEventTable("audio_events", "data/audio/audio_events.json");
}

// A page: what one run shows.
class Page
{
public:
    // ExampleScene deletes its page through a pointer to this base. Without the virtual
    // destructor, WidgetsPage and LevelsPage would not get to clear the global pointers they set.
    virtual ~Page() = default;
    // Design-screen pages are scaled to the window; the HUD uses window pixels.
    virtual bool UsesDesignScreen() const { return true; }
    // Update runs after the scene has updated its entities, and Render after the scene has drawn
    // them, under the same matrix. A page that hands all its pieces to the scene can leave Render
    // empty.
    virtual void Update(float /*deltaTime*/) {}
    virtual void Render() {}
};

// The four state columns of every skinned widget.
class WidgetsPage : public Page
{
public:
    // The columns have to be filled before the links and states are set, because both work through
    // the pointers AddColumn stores in mColumns.
    WidgetsPage(Moravel::Game::GameScene& scene)
    {
        const char* headers[] = {"Normal", "Focused", "Active", "Disabled"};
        for (int column = 0; column < 4; ++column)
        {
            // Each label sits in its own allocation, so its address stays the same when the vector
            // grows; the screen is given a reference to it.
            mLabels.push_back(std::make_unique<Vantorra::Interface::Label>(headers[column]));
            mRoot.AddElement(*mLabels.back(), Ui::PixelPoint(ColumnX(column), 30));
            AddColumn(column);
        }
        mRoot.AddElement(mTitle, Ui::PixelPoint(60, 960));
        (void)scene;
        // The Focused column is a ring; its first widget holds the focus.
        for (size_t row = 0; row + 1 < mColumns[1].size(); ++row)
        {
            // Each row links down to the next, and the line after the loop links the last row to
            // the first. With five widgets the ring runs 0, 1, 2, 3, 4 and back to 0. Writing the
            // bound as row + 1 < size() also avoids the wrap-around that size() - 1 has on an
            // empty vector.
            mColumns[1][row]->LinkNeighbor(Ui::Down, mColumns[1][row + 1]);
        }
        mColumns[1].back()->LinkNeighbor(Ui::Down, mColumns[1].front());
        mColumns[1].front()->SetState(Ui::Focused);
        for (Ui::Element* element : mColumns[2])
        {
            element->SetState(Ui::Active);
        }
        for (Ui::Element* element : mColumns[3])
        {
            element->SetState(Ui::Disabled);
        }
        // This page has an input object of its own, so the menu actions are registered there and
        // not in the shared one from GetInterfaceInput().
        Vantorra::SetupMenuNavigationActions(mInput);
        // This is the inverse of the scale ExampleScene::OnRender draws with. It takes pointer
        // positions from window pixels to design pixels: at a height of 720 the page is drawn at
        // 720 / 1080, so the pointer is multiplied by 1.5.
        mInput.pointerScale = Vantorra::GetInterfacePointerScale(Moravel::Graphics::ScreenHeight());
    }

    // The focused element is kept globally as a plain pointer. It is cleared here because the
    // widget it points to is destroyed together with mRing.
    ~WidgetsPage() override { Ui::SetFocusedElement(nullptr); }

    void Update(float) override
    {
        // Only the Focused column hears the input: the pointer would move the other columns' states.
        Ui::UpdateInterface(mRing, mInput);
        // Only a change of focus is reported. mReportedFocus starts as null, so the first focused
        // widget counts as a change too. If the focus goes away, the null is remembered but
        // matches no row and nothing is printed.
        Ui::Element* focused = Ui::FindFocusedElement();
        if (focused != mReportedFocus)
        {
            mReportedFocus = focused;
            for (size_t row = 0; row < mColumns[1].size(); ++row)
            {
                if (mColumns[1][row] == focused)
                {
                    Say("focused row " + std::to_string(row));
                }
            }
        }
    }

    // These widgets live in the page's own screens and not in the scene, so the page has to draw
    // them itself.
    void Render() override
    {
        mRoot.Render();
        mRing.Render();
    }

private:
    // Four columns as wide as the text box.
    static Ui::PixelSpace ColumnX(int column) { return static_cast<Ui::PixelSpace>(12 + column * 476); }

    void AddColumn(int column)
    {
        auto button = std::make_unique<Vantorra::Interface::Button>("Okay");
        auto checkbox = std::make_unique<Vantorra::Interface::Checkbox>("Invert");
        auto slider = std::make_unique<Vantorra::Interface::Slider>();
        slider->SetValue(0.6f);
        auto textbox = std::make_unique<Vantorra::Interface::Textbox>();
        textbox->SetText("Vantorra");
        auto dropdown = std::make_unique<Vantorra::Interface::Dropdown>(
            std::vector<std::string>{"1920x1080 ", "1280x720 ", "1024x768 "}, 1);
        const Ui::PixelSpace x = ColumnX(column);
        const std::pair<Ui::Element*, Ui::PixelSpace> rows[] = {
            {button.get(), 120},  {checkbox.get(), 230}, {slider.get(), 350},
            {textbox.get(), 440}, {dropdown.get(), 560},
        };
        for (const auto& row : rows)
        {
            // The plain pointers are taken before the std::move calls below, which leave the
            // unique_ptrs empty. The order of this list is also the row number Update prints: 0 is
            // the button and 4 the dropdown.
            mColumns[column].push_back(row.first);
        }
        // Column 1 is the Focused column. Putting it in a screen of its own is what lets Update
        // pass input to it alone, while the other three keep the states the constructor gave them.
        Ui::Screen& screen = column == 1 ? mRing : mRoot;
        // From here on the screen owns the widget. The pointers in mColumns stay valid just as
        // long as mRoot and mRing live.
        screen.AddManagedElement(std::unique_ptr<Ui::Element>(std::move(button)), Ui::PixelPoint(x, 120));
        screen.AddManagedElement(std::unique_ptr<Ui::Element>(std::move(checkbox)), Ui::PixelPoint(x, 230));
        screen.AddManagedElement(std::unique_ptr<Ui::Element>(std::move(slider)), Ui::PixelPoint(x, 350));
        screen.AddManagedElement(std::unique_ptr<Ui::Element>(std::move(textbox)), Ui::PixelPoint(x, 440));
        screen.AddManagedElement(std::unique_ptr<Ui::Element>(std::move(dropdown)), Ui::PixelPoint(x, 560));
    }

    Ui::Screen mRoot;
    Ui::Screen mRing;
    std::vector<std::unique_ptr<Vantorra::Interface::Label>> mLabels;
    Vantorra::Interface::Label mTitle{"Skinned widgets: arrows move the focus"};
    // Indexed by column, then by row. These pointers do not own the widgets.
    std::vector<Ui::Element*> mColumns[4];
    Ui::InterfaceInput mInput;
    Ui::Element* mReportedFocus = nullptr;
};

// The race displays of track 1 over a plain background.
class HudPage : public Page
{
public:
    // The two displays are members of the page, so the scene gets them unowned. It has to let go
    // of them before the page dies, which the destructor of ExampleScene sees to.
    explicit HudPage(Moravel::Game::GameScene& scene)
    {
        mTrack.mTitle.SetText("1. Steady State Driving");
        mTrophies.SetTimes(Corsaline::Core::TimeToString(16000), Corsaline::Core::TimeToString(19250),
                           Corsaline::Core::TimeToString(25000));
        scene.AddUnownedEntity(&mTrack);
        scene.AddUnownedEntity(&mTrophies);
        mTrack.Show();
        mTrophies.Show();
    }

    // With false, OnRender leaves out the scaling and centring, so the positions printed below are
    // window pixels.
    bool UsesDesignScreen() const override { return false; }

    void Update(float) override
    {
        using Moravel::Application::Input::IsKeyPressed;
        if (IsKeyPressed(Moravel::Application::H))
        {
            mTrack.Hide();
            mTrophies.Hide();
            Say("hud hiding");
        }
        if (IsKeyPressed(Moravel::Application::S))
        {
            mTrack.Show();
            mTrophies.Show();
            Say("hud showing");
        }
        // Each move is remembered, but a line is printed only when x is exactly 0 or 500. A step
        // at x = 250 stays silent; the step that lands on 500 prints once, and standing still
        // there prints nothing more. The exact comparison relies on the slide ending on those very
        // values.
        const Vector2 at = mTrophies.GetPosition();
        if (at.x != mReported.x || at.y != mReported.y)
        {
            mReported = at;
            if (at.x == 0.0f || at.x == 500.0f)
            {
                const Vector2 title = mTrack.GetPosition();
                Say("trophies at " + std::to_string(static_cast<int>(at.x)) + "," +
                    std::to_string(static_cast<int>(at.y)) + " title at " +
                    std::to_string(static_cast<int>(title.x)) + "," +
                    std::to_string(static_cast<int>(title.y)));
            }
        }
        // The text has no width until it has been laid out, so the line waits for a width above
        // zero. The flag keeps it to one line per run.
        if (!mToldLayout && mTrophies.GetGoldTime().GetPixelWidth() > 0)
        {
            mToldLayout = true;
            const auto& gold = mTrophies.GetGoldTime();
            Say("gold time \"" + gold.GetText() + "\" width " + std::to_string(gold.GetPixelWidth()) +
                " at " + std::to_string(static_cast<int>(gold.GetPosition().x)) + "," +
                std::to_string(static_cast<int>(gold.GetPosition().y)));
        }
    }

private:
    Vantorra::RaceDisplayTrackEntity mTrack;
    Vantorra::RaceDisplayTrophiesEntity mTrophies;
    // The start value differs from a display at 0,0, so a first position there still counts as a
    // move and is reported.
    Vector2 mReported{-1.0f, -1.0f};
    bool mToldLayout = false;
};

// Every key cap with its gamepad button, the back button and the ghost hint.
class IconsPage : public Page
{
public:
    explicit IconsPage(Moravel::Game::GameScene& scene) : mBack(1), mHint("Toggle Ghost", "space", "360_y")
    {
        const std::pair<const char*, const char*> icons[] = {
            {"esc", "360_b"},
            {"q", "360_left_button"},
            {"e", "360_right_button"},
            {"arrow_left", "360_left_trigger"},
            {"arrow_right", "360_right_trigger"},
            {"enter", "360_a"},
            {"space", "360_y"},
        };
        // Seven icons, 250 apart, stand at x = 200, 450 and so on up to 1700, inside the 1920 wide
        // design screen.
        float x = 200.0f;
        for (const auto& icon : icons)
        {
            // The graphic list is given a reference to the icon, so each icon has its own
            // allocation and does not move when the vector grows.
            mIcons.push_back(std::make_unique<Vantorra::ControlIcon>(icon.first, icon.second));
            mIcons.back()->SetPosition(x, 300.0f);
            mIconList.AddGraphic(*mIcons.back());
            x += 250.0f;
        }
        scene.AddGraphic(mIconList);
        mBack.SetPosition(486.0f, 1080.0f - mBack.GetPixelHeight() - 50.0f);
        mBack.SetCallback([] { Say("back clicked"); });
        scene.AddUnownedEntity(&mBack);
        // Half the width is taken off the middle of the design screen: a hint 300 wide starts at x
        // = 810 and ends at 1110.
        mHint.SetPosition(960.0f - mHint.GetPixelWidth() * 0.5f, 1080.0f - 200.0f);
        scene.AddUnownedEntity(&mHint);
    }

    void Update(float) override
    {
        // The device state is static and shared by all control icons. It is refreshed first, so
        // the query on the next line sees this frame's input.
        Vantorra::ControlIcon::UpdateInputDevice();
        const bool keyboard = Vantorra::ControlIcon::IsKeyboardInUse();
        if (keyboard != mReportedKeyboard)
        {
            mReportedKeyboard = keyboard;
            Say(keyboard ? "device keyboard" : "device gamepad");
        }
    }

private:
    Moravel::Graphics::GraphicList mIconList;
    std::vector<std::unique_ptr<Vantorra::ControlIcon>> mIcons;
    Vantorra::BackButtonEntity mBack;
    Vantorra::InterfaceControlLabel mHint;
    // Starts as true, so a run that begins with the keyboard prints nothing until a gamepad takes
    // over.
    bool mReportedKeyboard = true;
};

// The scenes the menu entities talk to, as far as a page needs them.
class ExampleLinks : public Vantorra::InterfaceSceneLinksInterface
{
public:
    // Scene changes are only written to the output, so a script can check that one was asked for
    // while the page stays open.
    void ChangeToScene(int scene) override { Say("change to scene " + std::to_string(scene)); }
    void ShowOverWorldIsland(int child) override { Say("island with child " + std::to_string(child)); }
    int GetSelectedTrack() override { return selected; }
    // Selecting the current track again does nothing, so the output has one line per real change.
    // The new number is stored before the callback runs, so code called from there already reads
    // it from GetSelectedTrack().
    void SelectTrack(int track, bool) override
    {
        if (track != selected)
        {
            selected = track;
            Say("selected track " + std::to_string(track));
            if (onSelect)
            {
                onSelect(track);
            }
        }
    }
    // The calls from here down have no effect in this example; LevelsPage, for one, shows a single
    // page.
    void NextPage() override {}
    void PreviousPage() override {}
    void SetRaceTrack(int) override {}
    void SetInformationTrack(int, bool) override {}
    void SelectModeTab(const Vantorra::LevelInformationModeTabEntity&) override {}

    int selected = 1;
    // May be empty, which SelectTrack checks. LevelsPage stores a lambda here that captures the
    // page, so this object must not outlive it; being a member of the page ensures that.
    std::function<void(int)> onSelect;
};

// The screen entity does its own work inside the scene. The page registers the menu actions in the
// shared input and then just watches the entity from outside.
class SettingsPage : public Page
{
public:
    explicit SettingsPage(Moravel::Game::GameScene& scene)
    {
        Vantorra::SetupMenuNavigationActions(Vantorra::GetInterfaceInput());
        mScreen.SetForPauseScreen(false);
        scene.AddUnownedEntity(&mScreen);
    }

    void Update(float) override
    {
        if (mScreen.GetCurrentTab() != mReportedTab)
        {
            mReportedTab = mScreen.GetCurrentTab();
            Say("settings tab " + std::to_string(mReportedTab));
        }
        // An entity without a manager is no longer in a scene, which is how leaving the screen is
        // noticed. The entity can still be asked afterwards because the page owns it.
        if (mScreen.GetEntityManager() == nullptr && !mToldClosed)
        {
            mToldClosed = true;
            Say("settings closed");
        }
    }

private:
    Vantorra::SettingsScreenEntity mScreen;
    // 99 is meant to match no tab, so the first update reports the tab the screen opens on.
    size_t mReportedTab = 99;
    bool mToldClosed = false;
};

class LevelsPage : public Page
{
public:
    explicit LevelsPage(Moravel::Game::GameScene& scene) : mBack(1), mTarget(Vector2{0.0f, 0.0f}, 1)
    {
        using Vantorra::TrackState;
        const TrackState states[] = {TrackState::Perfect, TrackState::Gold,     TrackState::Silver,
                                     TrackState::Bronze,  TrackState::Finished, TrackState::Unlocked};
        // The reference matters: the states are written into the track manager's own records.
        // Records 0 to 5 take the six states in order and the rest are locked. This comes before
        // the level buttons are created and before the first track is selected.
        auto& records = Vantorra::TrackManager::GetTrackRecords();
        for (size_t track = 0; track < records.size(); ++track)
        {
            records[track].state = track < 6 ? states[track] : TrackState::Locked;
        }
        // This gives x = 960 - 474 - 90 = 396.
        mPanel.SetPosition(960.0f - 948.0f * 0.5f - 90.0f, -20.0f);
        scene.AddUnownedEntity(&mPanel);
        mPages.SetPosition(960.0f, mPanel.GetPixelHeight() + 20.0f + 32.0f + mPages.GetPixelHeight() * 0.5f);
        mPages.SetCurrentPage(0);
        mPages.SetPageCount(1);
        scene.AddUnownedEntity(&mPages);
        mBack.SetPosition(486.0f, 1080.0f - mBack.GetPixelHeight() - 50.0f);
        scene.AddUnownedEntity(&mBack);
        scene.AddUnownedEntity(&mTarget);
        for (int track = 1; track <= Vantorra::TrackManager::GetNumberOfTracks(); ++track)
        {
            // Track numbers start at 1 and button positions at 0, so track 1 takes position 0.
            // These buttons are handed to the scene, unlike the page's members, which are added
            // unowned.
            scene.AddEntity(new Vantorra::LevelSelectEntity(
                Vantorra::GetLevelButtonPosition(track - 1, mPanel.GetPixelHeight()), track));
        }
        // The callback is in place before the links are published, so a selection made by any
        // entity reaches the panel.
        mLinks.onSelect = [this](int track) { Select(track); };
        Vantorra::SetInterfaceSceneLinks(&mLinks);
        Vantorra::SetupMenuNavigationActions(Vantorra::GetInterfaceInput());
        // Calls Select directly: the links already start at track 1, so SelectTrack(1) would
        // return without filling the panel.
        Select(1);
    }

    // The global link pointer refers to mLinks, which is destroyed with the page.
    ~LevelsPage() override { Vantorra::SetInterfaceSceneLinks(nullptr); }

    void Update(float) override
    {
        Ui::InterfaceInput& input = Vantorra::GetInterfaceInput();
        // Update gathers the events and the loop takes them until none is left. Each event starts
        // from mLinks.selected, so two arrow presses in one frame can move the selection by two
        // steps.
        input.Update();
        Ui::InterfaceEvent event;
        while (input.PopEvent(event))
        {
            const int target = Vantorra::GetLevelNavigationTarget(
                mLinks.selected, event.type, Vantorra::TrackManager::GetNumberOfTracks(),
                [](int track) { return Vantorra::TrackManager::IsTrackUnlocked(track); });
            // Tracks are numbered from 1, which leaves 0 free to mean that the event leads
            // nowhere.
            if (target != 0)
            {
                Vantorra::PlayInterfaceFocusSound();
                // Goes through the links so that the change is printed; their callback then calls
                // Select.
                mLinks.SelectTrack(target, false);
            }
        }
    }

private:
    // Brings the links, the target marker and the panel to the same track. It sets mLinks.selected
    // itself and never calls SelectTrack, so it can run from the callback without looping.
    void Select(int track)
    {
        mLinks.selected = track;
        mTarget.SetPosition(Vantorra::GetLevelButtonPosition(track - 1, mPanel.GetPixelHeight()));
        mTarget.mTrackNumber = track;
        mPanel.SetTrack(track, false);
        mPanel.SetCaption("Best Time: 0:00.000");
    }

    ExampleLinks mLinks;
    Vantorra::LevelSelectTrackEntity mPanel;
    Vantorra::LevelSelectPageDisplayEntity mPages;
    Vantorra::BackButtonEntity mBack;
    Vantorra::LevelSelectTargetEntity mTarget;
};

class InformationPage : public Page
{
public:
    explicit InformationPage(Moravel::Game::GameScene& scene)
        : mPanelFrame(Vantorra::Interface::kInterfaceSheet, "transparent_nine", 948, 550), mBack(4),
          mPerfect("Perfect Run", true), mBest("Best Ever", false), mHint("Toggle Ghost", "space", "360_y")
    {
        mTrack.SetPosition(960.0f - 948.0f * 0.5f - 90.0f, -20.0f);
        mTrack.SetTrack(1, false);
        scene.AddUnownedEntity(&mTrack);
        // The layout is built downwards from the height of the track panel. With a panel 300 high
        // and tabs 60 high, tabY is 350, the frame's top edge is at 380 and the first leaderboard
        // row is placed at 410.
        const float tabY = mTrack.GetPixelHeight() + mPerfect.GetPixelHeight() * 0.5f + 20.0f;
        // The tabs are placed half a tab width to either side of the middle: for a width of 200,
        // at 860 and 1060. Both use the width of the first tab.
        mPerfect.SetPosition(960.0f - mPerfect.GetPixelWidth() * 0.5f, tabY);
        mBest.SetPosition(960.0f + mPerfect.GetPixelWidth() * 0.5f, tabY);
        mPerfect.SetSelected(true);
        scene.AddUnownedEntity(&mPerfect);
        scene.AddUnownedEntity(&mBest);
        // With the top centre as origin, x = 960 centres the frame and y is its top edge. At 948
        // wide it spans x from 486 to 1434.
        mPanelFrame.SetOrigin(Moravel::Graphics::TopCenter, Vector2{0.0f, 0.0f});
        mPanelFrame.SetPosition(960.0f, tabY + mPerfect.GetPixelHeight() * 0.5f);
        scene.AddGraphic(mPanelFrame);
        // The constants come to 1434, the right edge of the frame, less the button's width. The
        // back button below uses 486, the frame's left edge.
        mRace.SetPosition(1920.0f - 396.0f - 64.0f - 26.0f - mRace.GetPixelWidth(),
                          1080.0f - mRace.GetPixelHeight() - 50.0f);
        scene.AddUnownedEntity(&mRace);
        mBack.SetPosition(486.0f, 1080.0f - mBack.GetPixelHeight() - 50.0f);
        scene.AddUnownedEntity(&mBack);
        mHint.SetPosition(960.0f - mHint.GetPixelWidth() * 0.5f, 1080.0f - 200.0f);
        scene.AddUnownedEntity(&mHint);
        const char* names[] = {"Ann", "Bartholomew", "Cyd", "Dora"};
        const float base = mTrack.GetPixelHeight() + 40.0f + mPerfect.GetPixelHeight() * 0.5f + 20.0f;
        float offset = 0.0f;
        for (int row = 0; row < 4; ++row)
        {
            Fennick::Leaderboards::LeaderboardEntry entry;
            entry.rank = row + 1;
            entry.name = names[row];
            // The times are 16250, 17625, 19000 and 20375, so they rise with the rank.
            entry.time = 16250 + row * 1375;
            mRows[row].SetPosition(960.0f, base + 20.0f + offset);
            // The timers get 0, 70, 140 and 210, which staggers the rows as they grow in.
            mRows[row].SetEntry(entry,
                                Moravel::Game::GameTimer(static_cast<Moravel::Core::uint32>(70 * row)));
            // Adds the row's own height and a gap of 10: rows 60 high are placed 70 apart.
            offset += mRows[row].GetPixelHeight() + 10.0f;
            scene.AddUnownedEntity(&mRows[row]);
        }
        // Each of the last three rows shows one special look, and the first stays plain for
        // comparison.
        mRows[1].SetHighlighted(true);
        mRows[2].SetPlayerEntry(true);
        mRows[3].SetGhostSelected(true);
    }

    void Update(float) override
    {
        using Moravel::Application::Input::IsKeyPressed;
        if (IsKeyPressed(Moravel::Application::RightArrow) || IsKeyPressed(Moravel::Application::LeftArrow))
        {
            // If both arrows are pressed in the same frame, the left one decides and "Perfect Run"
            // is selected.
            const bool perfect = IsKeyPressed(Moravel::Application::LeftArrow);
            mPerfect.SetSelected(perfect);
            mBest.SetSelected(!perfect);
            mTrack.SetTrack(1, perfect);
            Say(perfect ? "mode perfect run" : "mode best ever");
        }
        mRace.ContainsPoint(Vantorra::GetInterfaceMousePosition());
        // The rows grow in one after the other.
        const auto grown = [](const Vantorra::LevelInformationRankEntity& row)
        { return row.GetScale().x >= 1.0f; };
        // Waits until all four rows have reached full scale, then prints once, so a script knows
        // when the list has stopped growing.
        if (!mToldRowsGrown && std::all_of(std::begin(mRows), std::end(mRows), grown))
        {
            mToldRowsGrown = true;
            Say("leaderboard rows grown");
        }
    }

private:
    Vantorra::LevelSelectTrackEntity mTrack;
    MoravelExpress::Graphics::NineSlice mPanelFrame;
    Vantorra::BackButtonEntity mBack;
    Vantorra::LevelInformationModeTabEntity mPerfect;
    Vantorra::LevelInformationModeTabEntity mBest;
    Vantorra::LevelInformationRaceButtonEntity mRace;
    Vantorra::InterfaceControlLabel mHint;
    Vantorra::LevelInformationRankEntity mRows[4];
    bool mToldRowsGrown = false;
};

class ExampleScene : public Moravel::Game::GameScene
{
public:
    // The page adds its entities to this scene while the constructor is still running. That works
    // because the GameScene base is already complete. A name that matches none of the others opens
    // the widgets page.
    explicit ExampleScene(const std::string& pageName)
        : mBackground(kBackground, Vector2{0.0f, 0.0f}, 1920.0f, 1080.0f)
    {
        if (pageName == "hud")
        {
            mPage = std::make_unique<HudPage>(*this);
        }
        else if (pageName == "icons")
        {
            mPage = std::make_unique<IconsPage>(*this);
        }
        else if (pageName == "settings")
        {
            mPage = std::make_unique<SettingsPage>(*this);
        }
        else if (pageName == "levels")
        {
            mPage = std::make_unique<LevelsPage>(*this);
        }
        else if (pageName == "information")
        {
            mPage = std::make_unique<InformationPage>(*this);
        }
        else
        {
            mPage = std::make_unique<WidgetsPage>(*this);
        }
    }

    // The order matters. The scene holds entities and graphics that are members of the page, so it
    // lets go of them while they still exist. Left to the default order, the page would be
    // destroyed first and the base class would keep pointers to dead objects. The focus goes last,
    // since a widget of any page may have held it.
    ~ExampleScene() override
    {
        RemoveAllEntities();
        ClearGraphics();
        mPage.reset();
        Ui::SetFocusedElement(nullptr);
    }

    void OnUpdate(float deltaTime) override
    {
        // The entities move first, so the page reads and reports the positions of this frame.
        GameScene::OnUpdate(deltaTime);
        mPage->Update(deltaTime);
        if (++mFrames == kFramesBeforeReady)
        {
            Say("ready");
        }
        std::this_thread::sleep_for(kFrameRest);
    }

    void OnRender() override
    {
        namespace Renderer = mvImplementation::Renderer;
        // Drawn before the matrix changes, so its 1920 x 1080 box is in window pixels and covers
        // the whole 1280 x 720 window.
        mBackground.Render();
        // The push and the pop at the end keep the scale and shift of one frame from adding to the
        // next.
        Renderer::PushMatrix();
        if (mPage->UsesDesignScreen())
        {
            // The design screen scaled to the window height and centred.
            const Moravel::Graphics::PixelSpace width = Moravel::Graphics::ScreenWidth();
            const Moravel::Graphics::PixelSpace height = Moravel::Graphics::ScreenHeight();
            // In a 1280 x 720 window the scale is 2/3, and 1280 / (2/3) = 1920, so the design
            // screen fills the width exactly and centring has nothing to shift.
            const float scale = 1.0f / Vantorra::GetInterfacePointerScale(height);
            Renderer::Scale(scale, scale, 1.0f);
            Renderer::Translate(
                -static_cast<float>(Vantorra::GetInterfaceOffsetX(width, height, Vantorra::kAlignCenter)),
                0.0f, 0.0f);
        }
        GameScene::OnRender();
        mPage->Render();
        Renderer::PopMatrix();
    }

private:
    Moravel::Graphics::BoxShape mBackground;
    std::unique_ptr<Page> mPage;
    int mFrames = 0;
};

} // namespace

int main(int argc, char** argv)
{
    std::string page = argc > 1 ? argv[1] : "widgets";
    // The page name must come first, as options are looked for from the second argument on. The
    // bound i + 1 < argc guarantees that the prefix exists; "--joysticks" as the last argument is
    // ignored.
    for (int i = 2; i + 1 < argc; ++i)
    {
        if (std::strcmp(argv[i], "--joysticks") == 0)
        {
            // Pipes cannot answer the count queries: they stand for a pad of 12 buttons and no axes, read
            // by the joystick node backend.
            mvImplementation::SetInputDevicePathPrefix(argv[i + 1]);
            mvImplementation::SetUnansweredInputDeviceCounts(12, 0);
            Moravel::System::Unstable::InputDeviceManager::SetBackend(
                Moravel::System::Unstable::InputDeviceBackend::JoystickNodes);
        }
    }
    Moravel::Game::GameApplication application(0, 1280, 720, 0, false, nullptr);
    // The prefix, the counts and the backend are set above, before the devices are opened with
    // them.
    Moravel::System::Unstable::InputDeviceManager::OpenDevices();
    LoadInterfaceData();
    // Has to come before the scene, since LevelsPage writes into the track records while it is
    // being built.
    Vantorra::TrackManager::CreateTracks();
    Vantorra::LoadUserSettings();
    {
        // The inner block ends the scene's life before the tracks are destroyed and while the
        // application still exists.
        ExampleScene scene(page);
        application.RunGame(scene);
    }
    Vantorra::TrackManager::DestroyTracks();
    // Printed after the scene and the tracks have been taken down, so a script that sees it knows
    // that this part of the shutdown went through.
    Say("closed");
    return 0;
}

// One of each interface widget in its plain skin, in a column on a 1280 x 720 window: two buttons,
// a checkbox, a slider, a textbox and a dropdown under a label. The arrow keys, Enter and Escape
// navigate, activate and cancel; the mouse hovers, clicks and drags. The window closes through
// the window manager's close message.
//
// It tells on standard output when it is ready for input and what the widgets report, so that
// scripts/checks/interface-example.sh can drive it with X events and check a screenshot.

#include "moravel/express/interface/mvx_interface_column_screen.h"
#include "moravel/express/interface/mvx_interface_input.h"
#include "moravel/express/interface/mvx_interface_label.h"
#include "moravel/express/interface/mvx_interface_simple_dropdown.h"
#include "moravel/express/interface/mvx_interface_simple_skins.h"
#include "moravel/game/mv_game_application.h"
#include "moravel/game/mv_game_scene.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace
{

using namespace MoravelExpress::Interface::Unstable;

const PixelSpace kColumnCentre = 640;
const PixelSpace kColumnTop = 110;
const PixelSpace kSpacing = 16;
const PixelSpace kWidth = 300;
// Frames after the scene opened before the example calls itself ready.
const int kFramesBeforeReady = 10;
// The window has no vertical sync on Linux: a short rest each frame keeps the example from
// taking every core of the machine.
const std::chrono::milliseconds kFrameRest(10);

void Say(const std::string& line)
{
    std::printf("interface_example: %s\n", line.c_str());
    std::fflush(stdout);
}

class InterfaceScene : public Moravel::Game::GameScene
{
public:
    InterfaceScene()
        : mColumn(kSpacing, PixelPoint(kColumnCentre, kColumnTop)), mTitle("Express widgets"),
          mStart("Start", kWidth, 60), mOptions("Options", kWidth, 60), mSound("Sound", kWidth, 50),
          mVolume(kWidth, 50), mName(kWidth, 60), mDifficulty({"Easy", "Normal", "Hard"}, 1, kWidth, 50)
    {
        // The label stays out of the column: a label there would break the navigation ring.
        mColumn.AddElement(mTitle, PixelPoint(kColumnCentre - kWidth / 2, kColumnTop - 50));
        for (Element* element : {static_cast<Element*>(&mStart), static_cast<Element*>(&mOptions),
                                 static_cast<Element*>(&mSound), static_cast<Element*>(&mVolume),
                                 static_cast<Element*>(&mName), static_cast<Element*>(&mDifficulty)})
        {
            mColumn.AddElement(*element);
        }
        mName.SetMaximumLength(16);
        mStart.SetFunctionCallback([] { Say("Start activated"); });
        mOptions.SetFunctionCallback([] { Say("Options activated"); });
        mSound.SetFunctionCallback([this] { Say(mSound.IsChecked() ? "Sound checked" : "Sound unchecked"); });
        mDifficulty.SetFunctionCallback([] { Say("Difficulty opened"); });
    }

    ~InterfaceScene() override { SetFocusedElement(nullptr); }

    void OnOpen() override
    {
        GameScene::OnOpen();
        mColumn.SetState(Focused);
    }

    void OnUpdate(float deltaTime) override
    {
        UpdateInterface(mColumn, mInput);
        GameScene::OnUpdate(deltaTime);
        if (++mFrames == kFramesBeforeReady)
        {
            Say("ready");
        }
        ReportChanges();
        std::this_thread::sleep_for(kFrameRest);
    }

    void OnRender() override
    {
        GameScene::OnRender();
        mColumn.Render();
    }

private:
    void ReportChanges()
    {
        if (mDifficulty.GetSelectedIndex() != mReportedDifficulty)
        {
            mReportedDifficulty = mDifficulty.GetSelectedIndex();
            Say("Difficulty " + mDifficulty.GetItems()[mReportedDifficulty]);
        }
        if (mName.GetText() != mReportedName)
        {
            mReportedName = mName.GetText();
            Say("Name \"" + mReportedName + "\"");
        }
    }

    SingleColumnScreen mColumn;
    Label mTitle;
    SimpleButton mStart;
    SimpleButton mOptions;
    SimpleCheckbox mSound;
    SimpleSlider mVolume;
    SimpleTextbox mName;
    SimpleDropdown mDifficulty;
    InterfaceInput mInput;
    int mFrames = 0;
    size_t mReportedDifficulty = 1;
    std::string mReportedName;
};

} // namespace

int main()
{
    // The window and its graphics context come first: texts are rasterised as the widgets are built.
    Moravel::Game::GameApplication application(0, 1280, 720, 0, false, nullptr);
    InterfaceScene scene;
    application.RunGame(scene);
    Say("closed");
    return 0;
}

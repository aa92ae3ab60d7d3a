#include "moravel/core/mv_node.h"
#include "moravel/game/implementation/mvi_default_scene.h"
#include "moravel/game/implementation/mvi_game_application_handler.h"
#include "moravel/game/mv_game_scene.h"
#include "moravel/game/mv_game_timer.h"
#include "moravel/game/mv_input_action.h"
#include "moravel/graphics/mv_camera.h"
#include "moravel/network/mv_network_updatable.h"
#include "support/report_recorder.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// The audio step hook does nothing on this platform, so the scene tests see its calls through
// a linker wrap (tests/CMakeLists.txt) that notes each one before running the real hook.
namespace
{
std::vector<std::string>* sAudioHookJournal = nullptr;
}

extern "C" void __real__ZN16mvImplementation11UpdateAudioEv();
extern "C" void __wrap__ZN16mvImplementation11UpdateAudioEv()
{
    if (nullptr != sAudioHookJournal)
    {
        sAudioHookJournal->push_back("audio");
    }
    __real__ZN16mvImplementation11UpdateAudioEv();
}

using Moravel::Game::GameScene;
using VantorraTest::ReportRecorder;

namespace
{

using Calls = std::vector<std::string>;

// Counts its fixed steps and journals opening, closing, update and reloads.
class JournalScene : public GameScene
{
public:
    JournalScene(const std::string& name, Calls& journal) : mName(name), mJournal(journal) {}
    ~JournalScene() override { RemoveAllEntities(); }

    void OnSimulate() override
    {
        GameScene::OnSimulate();
        ++steps;
        if (onSimulate)
        {
            onSimulate();
        }
    }
    void OnUpdate(float deltaTime) override
    {
        GameScene::OnUpdate(deltaTime);
        mJournal.push_back(mName + ".OnUpdate");
    }
    void OnOpen() override
    {
        GameScene::OnOpen();
        mJournal.push_back(mName + ".OnOpen");
        if (nullptr != next)
        {
            ChangeToScene(*next);
        }
    }
    void OnClose() override
    {
        GameScene::OnClose();
        mJournal.push_back(mName + ".OnClose");
    }
    void ReloadModifiedResources() override { mJournal.push_back(mName + ".Reload"); }

    int steps = 0;
    GameScene* next = nullptr;
    std::function<void()> onSimulate;

private:
    std::string mName;
    Calls& mJournal;
};

// Leaves no current scene and no close mark behind for the next test.
class SceneTest : public testing::Test
{
protected:
    ~SceneTest() override
    {
        mvImplementation::GetGameApplicationHandler().mMarkedForClose = false;
        mvImplementation::SetResourceReloadInterval(0.0f);
    }
};

std::vector<int> StepsPerFrame(float frameSeconds, int frames)
{
    Calls journal;
    JournalScene scene("S", journal);
    std::vector<int> result;
    for (int frame = 0; frame < frames; ++frame)
    {
        const int before = scene.steps;
        scene.PerformFrame(frameSeconds);
        result.push_back(scene.steps - before);
    }
    return result;
}

TEST_F(SceneTest, FixedStepsPerFrameTime)
{
    struct Row
    {
        float frameSeconds;
        std::vector<int> steps;
    };
    // A step runs only while more than one step's time (10 ms) is gathered, at most 5 a frame;
    // what is left waits for later frames.
    const Row rows[] = {
        {0.005f, {0, 0, 1, 0, 1, 0}},
        {0.010f, {0, 1, 1, 1, 1, 1}},
        {0.025f, {2, 2, 3, 2, 3, 2}},
        {0.100f, {5, 5, 5, 5, 5, 5}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.frameSeconds);
        EXPECT_EQ(row.steps, StepsPerFrame(row.frameSeconds, static_cast<int>(row.steps.size())));
    }
}

TEST_F(SceneTest, LeftOverTimeIsNeverDropped)
{
    Calls journal;
    JournalScene scene("S", journal);
    scene.PerformFrame(0.1f);
    EXPECT_EQ(5, scene.steps);
    // 0.05 s stayed behind, so even a short frame runs the maximum again.
    scene.PerformFrame(0.01f);
    EXPECT_EQ(10, scene.steps);

    // Opening a scene starts it without stale time.
    scene.OnOpen();
    scene.PerformFrame(0.01f);
    EXPECT_EQ(10, scene.steps);
    scene.OnClose();
}

// Names a time delta by what it should be: the fixed step or the frame time of the test.
const float kFrameSeconds = 0.035f;

std::string Timing(float deltaTime)
{
    if (deltaTime == Moravel::Game::GameTimer::GetSecondsPerStep())
    {
        return "(step)";
    }
    return deltaTime == kFrameSeconds ? "(frame)" : "(" + std::to_string(deltaTime) + ")";
}

// Notes every poll of the input action it converts for, with the poll's time delta.
class JournalConverter : public mvImplementation::StoopidDefaultConverter
{
public:
    explicit JournalConverter(Calls& journal) : mJournal(journal) {}
    float DigitalToAnalog(bool isDown, float deltaTime) override
    {
        mJournal.push_back("input" + Timing(deltaTime));
        return StoopidDefaultConverter::DigitalToAnalog(isDown, deltaTime);
    }

private:
    Calls& mJournal;
};

class JournalNetworkUpdatable : public mvImplementation::NetworkUpdatable
{
public:
    explicit JournalNetworkUpdatable(Calls& journal) : mJournal(journal) {}
    void Update(float deltaTime) override { mJournal.push_back("network" + Timing(deltaTime)); }

private:
    Calls& mJournal;
};

class JournalNode : public Moravel::Core::Node
{
public:
    JournalNode(const std::string& name, Calls& journal) : mJournal(journal) { SetName(name); }

protected:
    void OnSimulate() override { mJournal.push_back(GetName() + ".simulate"); }
    void OnUpdate(float deltaTime) override { mJournal.push_back(GetName() + ".update" + Timing(deltaTime)); }

private:
    Calls& mJournal;
};

// Everything a frame drives, noting into one journal: an input action, a network updatable,
// the audio step hook and a root node tree (root with children a and b, a with child a1).
class FrameOrderTest : public SceneTest
{
protected:
    FrameOrderTest() : mConverter(mJournal), mNetwork(mJournal)
    {
        mAction.AddKeyBinding(Moravel::Application::Key::F9);
        mAction.SetSignalConverter(&mConverter);
        auto root = std::make_unique<JournalNode>("root", mJournal);
        auto a = std::make_unique<JournalNode>("a", mJournal);
        a->AddChild(std::make_unique<JournalNode>("a1", mJournal));
        root->AddChild(std::move(a));
        root->AddChild(std::make_unique<JournalNode>("b", mJournal));
        Moravel::Core::SetRootNode(std::move(root));
        sAudioHookJournal = &mJournal;
    }
    ~FrameOrderTest() override
    {
        sAudioHookJournal = nullptr;
        Moravel::Core::SetRootNode(nullptr);
    }

    Calls mJournal;
    JournalConverter mConverter;
    Moravel::Game::InputAction mAction;
    JournalNetworkUpdatable mNetwork;
};

// Notes its own simulate and update before the base scene's, which run the node tree.
class OrderScene : public GameScene
{
public:
    explicit OrderScene(Calls& journal) : mJournal(journal) {}
    void OnSimulate() override
    {
        mJournal.push_back("scene.simulate");
        GameScene::OnSimulate();
    }
    void OnUpdate(float deltaTime) override
    {
        mJournal.push_back("scene.update" + Timing(deltaTime));
        GameScene::OnUpdate(deltaTime);
    }

private:
    Calls& mJournal;
};

TEST_F(FrameOrderTest, StepsPollInputSimulateAndStepAudioThenTheFramePollsNetworkInputAndUpdates)
{
    OrderScene scene(mJournal);
    GameScene::ChangeToScene(scene);
    GameScene::RunFrame(0.0f);
    mJournal.clear();

    // 35 ms: three fixed steps, 5 ms left over.
    GameScene::RunFrame(kFrameSeconds);
    const Calls step = {"input(step)", "scene.simulate", "root.simulate", "a.simulate",
                        "a1.simulate", "b.simulate",     "audio"};
    Calls expected;
    for (int i = 0; i < 3; ++i)
    {
        expected.insert(expected.end(), step.begin(), step.end());
    }
    const Calls frame = {"network(frame)",  "input(frame)",     "scene.update(frame)", "root.update(frame)",
                         "a.update(frame)", "a1.update(frame)", "b.update(frame)"};
    expected.insert(expected.end(), frame.begin(), frame.end());
    EXPECT_EQ(expected, mJournal);
}

TEST_F(FrameOrderTest, TheLogoSceneLeavesTheNodeTreeAlone)
{
    ASSERT_EQ(nullptr, GameScene::GetCurrentScene());
    GameScene::RunFrame(kFrameSeconds);
    // The logo's frame ran its steps (at least three; it may hold time from earlier frames) and
    // its polls, but no node was simulated or updated.
    const auto steps = std::count(mJournal.begin(), mJournal.end(), "input(step)");
    EXPECT_GE(steps, 3);
    Calls expected;
    for (int i = 0; i < steps; ++i)
    {
        expected.insert(expected.end(), {"input(step)", "audio"});
    }
    expected.insert(expected.end(), {"network(frame)", "input(frame)"});
    EXPECT_EQ(expected, mJournal);
}

TEST_F(SceneTest, ChangesHappenAtTheStartOfTheNextFrameAndChainThroughOnOpen)
{
    Calls journal;
    JournalScene first("A", journal);
    JournalScene second("B", journal);
    JournalScene third("C", journal);
    GameScene::ChangeToScene(first);
    EXPECT_EQ(nullptr, GameScene::GetCurrentScene());
    GameScene::RunFrame(0.0f);
    EXPECT_EQ(&first, GameScene::GetCurrentScene());
    EXPECT_EQ((Calls{"A.OnOpen", "A.OnUpdate"}), journal);

    journal.clear();
    second.next = &third;
    GameScene::ChangeToScene(second);
    GameScene::RunFrame(0.0f);
    EXPECT_EQ((Calls{"A.OnClose", "B.OnOpen", "B.OnClose", "C.OnOpen", "C.OnUpdate"}), journal);
    EXPECT_EQ(&third, GameScene::GetCurrentScene());
    EXPECT_EQ(&third.GetCamera(), &Moravel::Graphics::GetActiveCamera());
}

TEST_F(SceneTest, TheTenthChangeInOneFrameIsMadeAndThenReported)
{
    Calls journal;
    JournalScene first("A", journal);
    JournalScene second("B", journal);
    first.next = &second;
    second.next = &first;
    ReportRecorder reports;
    GameScene::ChangeToScene(first);
    GameScene::RunFrame(0.0f);
    EXPECT_EQ((Calls{"mvError: Too many scenes trying to change instantly in OnOpen(), or infinite loop detected."}),
              reports.Messages());
    EXPECT_EQ(5, std::count(journal.begin(), journal.end(), "A.OnOpen"));
    EXPECT_EQ(5, std::count(journal.begin(), journal.end(), "B.OnOpen"));
    // The tenth scene opened is current and performs the frame; the one it asked for waits.
    EXPECT_EQ(&second, GameScene::GetCurrentScene());
    EXPECT_EQ("B.OnUpdate", journal.back());

    // Nine changes pass silently.
    reports.Clear();
    first.next = nullptr;
    second.next = nullptr;
    journal.clear();
    GameScene::RunFrame(0.0f);
    EXPECT_EQ((Calls{"B.OnClose", "A.OnOpen", "A.OnUpdate"}), journal);
    EXPECT_TRUE(reports.Messages().empty());
}

TEST_F(SceneTest, WithoutAnySceneTheDefaultSceneRunsTheFrames)
{
    mvImplementation::DefaultScene& logo = mvImplementation::GetDefaultScene();
    ASSERT_EQ(nullptr, GameScene::GetCurrentScene());
    ASSERT_EQ(nullptr, logo.GetNextScene());
    const Moravel::Game::GameTimer before = logo.GetDisplayTimer();
    const Moravel::Core::uint32 colour = logo.GetLogoColor().GetColorARGB();
    GameScene::RunFrame(0.1f);
    // Without a next scene the logo neither counts down nor changes colour.
    EXPECT_EQ(before.GetMilliseconds(), logo.GetDisplayTimer().GetMilliseconds());
    EXPECT_EQ(colour, logo.GetLogoColor().GetColorARGB());
    EXPECT_EQ(nullptr, GameScene::GetCurrentScene());
}

TEST_F(SceneTest, DestroyingAPendingSceneCancelsTheChange)
{
    Calls journal;
    JournalScene current("A", journal);
    GameScene::ChangeToScene(current);
    GameScene::RunFrame(0.0f);
    auto doomed = std::make_unique<JournalScene>("B", journal);
    GameScene::ChangeToScene(*doomed);
    doomed.reset();
    journal.clear();
    GameScene::RunFrame(0.0f);
    EXPECT_EQ(&current, GameScene::GetCurrentScene());
    EXPECT_EQ((Calls{"A.OnUpdate"}), journal);
}

TEST_F(SceneTest, DestroyingTheOpenSceneLeavesNoCurrentSceneAndRestoresTheDefaultCamera)
{
    Calls journal;
    auto doomed = std::make_unique<JournalScene>("A", journal);
    GameScene::ChangeToScene(*doomed);
    GameScene::RunFrame(0.0f);
    const Moravel::Graphics::Camera* own = &doomed->GetCamera();
    ASSERT_EQ(own, &Moravel::Graphics::GetActiveCamera());
    doomed.reset();
    EXPECT_EQ(nullptr, GameScene::GetCurrentScene());
    EXPECT_NE(own, &Moravel::Graphics::GetActiveCamera());
    // The frame's camera shake reaches the active camera: it must be alive.
    GameScene::RunFrame(0.05f);
}

TEST_F(SceneTest, AHandedOverSceneThatIsDestroyedIsForgottenByTheLogo)
{
    Calls journal;
    mvImplementation::DefaultScene& logo = mvImplementation::GetDefaultScene();
    auto doomed = std::make_unique<JournalScene>("A", journal);
    logo.SetNextScene(*doomed);
    doomed.reset();
    EXPECT_EQ(nullptr, logo.GetNextScene());
    for (int frame = 0; frame < 60; ++frame)
    {
        GameScene::RunFrame(0.1f);
    }
    EXPECT_EQ(nullptr, GameScene::GetCurrentScene());
}

TEST_F(SceneTest, MarkedForCloseTheFrameCompletesAndThenClosesTheScene)
{
    Calls journal;
    JournalScene scene("A", journal);
    GameScene::ChangeToScene(scene);
    GameScene::RunFrame(0.0f);
    scene.onSimulate = [] { mvImplementation::GetGameApplicationHandler().mMarkedForClose = true; };
    journal.clear();
    GameScene::RunFrame(0.02f);
    EXPECT_EQ((Calls{"A.OnUpdate", "A.OnClose"}), journal);
    EXPECT_EQ(nullptr, GameScene::GetCurrentScene());
}

TEST_F(SceneTest, ResourcesReloadWhenTheTimerExceedsTheInterval)
{
    Calls journal;
    JournalScene scene("A", journal);
    auto reloadFrames = [&](float interval)
    {
        mvImplementation::SetResourceReloadInterval(interval);
        std::vector<int> frames;
        for (int frame = 1; frame <= 13; ++frame)
        {
            journal.clear();
            scene.PerformFrame(0.25f);
            if (std::count(journal.begin(), journal.end(), "A.Reload") == 1)
            {
                frames.push_back(frame);
            }
        }
        return frames;
    };
    EXPECT_EQ((std::vector<int>{5, 9, 13}), reloadFrames(1.0f));
    EXPECT_TRUE(reloadFrames(0.5f).empty()) << "intervals below one second never reload";
}

} // namespace

#pragma once

// A race as the gameplay scene runs it, headless: a real Bullet world with a flat floor, an entity
// manager, the racecar entity on the world's racecar with a controller the test steers, and the racecar
// audio over OpenAL's loopback device with the game's own event table. The working folder is the source
// tree, the game's working folder, so the car loads the game's meshes and sounds; every error report is
// recorded, and a test fails when one was made that it did not expect.

#include "physics/collision_mesh.h"
#include "corsaline/racecar_controller_interface.h"
#include "entities/racecar_entity.h"
#include "entities/racecar_game_tuning.h"
#include "gvn/core/gvn_mesh_file.h"
#include "gvn/graphics/gvn_particle_manager.h"
#include "moravel/audio/mv_audio_manager.h"
#include "ostrel/ot_entity_manager.h"
#include "physics/physical_world.h"
#include "renderer/racecar_audio.h"
#include "support/audio_loopback.h"
#include "support/log_capture.h"
#include "support/report_recorder.h"
#include "support/test_paths.h"
#include "support/working_folder_scope.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace VantorraTest
{

// A driver whose pedals, steering and buttons the test sets; each poll reports what is set.
class TestDriver : public Corsaline::RacecarControllerInterface
{
public:
    float throttle = 0.0f;
    float brake = 0.0f;
    float steering = 0.0f;
    Moravel::Core::uint32 buttons = 0;

protected:
    void OnUpdate() override
    {
        SetThrottle(throttle);
        SetBrake(brake);
        SetSteering(steering);
        SetButtons(buttons);
    }
};

inline Physics::CollisionMesh FlatFloor(float half)
{
    Physics::CollisionMesh mesh;
    mesh.vertices = {{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}};
    mesh.indices = {0, 2, 1, 0, 3, 2};
    return mesh;
}

// A unit cube as a binary mesh file.
inline void WriteCubeMesh(const std::string& path)
{
    std::vector<Galvanor::Core::MeshVertex> vertices;
    for (int corner = 0; corner < 8; ++corner)
    {
        Galvanor::Core::MeshVertex vertex{};
        vertex.x = (corner & 1) ? 0.5f : -0.5f;
        vertex.y = (corner & 2) ? 0.5f : -0.5f;
        vertex.z = (corner & 4) ? 0.5f : -0.5f;
        vertex.color = 0xFFFFFFFFu;
        vertices.push_back(vertex);
    }
    const std::vector<Galvanor::Core::uint32> indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6,
                                                         0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7,
                                                         0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    const std::unique_ptr<Galvanor::Core::MeshData> mesh = Galvanor::Core::MeshData::CreateFromVertexData(
        vertices, indices, Galvanor::Core::MeshPositions, nullptr);
    ASSERT_NE(nullptr, mesh);
    ASSERT_TRUE(Galvanor::Core::SaveMeshFile(*mesh, path, Galvanor::Core::kBinaryMeshFormat));
}

// The audio device, the event table and the particle sheet, for one or more races.
class RaceAudioScope
{
public:
    RaceAudioScope()
    {
        Moravel::Audio::theAudioManager.SetMusicVolume(1.0f);
        Moravel::Audio::theAudioManager.SetEffectVolume(1.0f);
        loaded =
            Moravel::Audio::theAudioManager.LoadEventTable("audio_events", "data/audio/audio_events.json");
        // The sheet stays loaded for the rest of the process, as in the game.
        if (nullptr == Galvanor::Graphics::theParticleManager.FindSheet("particles"))
        {
            loaded = Galvanor::Graphics::theParticleManager.LoadParticleSheet("particles",
                                                                              "data/particles.json") &&
                     loaded;
        }
    }
    ~RaceAudioScope()
    {
        Moravel::Audio::theAudioManager.UnloadEventTable("audio_events");
        Galvanor::Graphics::theParticleManager.ClearParticles();
    }
    RaceAudioScope(const RaceAudioScope&) = delete;
    RaceAudioScope& operator=(const RaceAudioScope&) = delete;

    LoopbackAudio device;
    bool loaded = false;
};

// One race: world, manager, car and sound desk, torn down as a scene must: the entities go before the world.
class Race
{
public:
    Race()
    {
        // A race before may have left the car small: every race builds it from the default tuning.
        Vantorra::GetRacecarGameTuning() = Vantorra::RacecarGameTuning();
        Physics::SetRacecarTuning(Vantorra::GetRacecarGameTuning());
        world.CreateWorld(FlatFloor(500.0f));
        std::unique_ptr<Corsaline::RacecarControllerInterface> controller(driver = new TestDriver());
        world.GetRacecar(0).SwapRacecarController(controller);
        audio.reset(new Vantorra::RacecarAudio());
        audio->mOneOffsEnabled = true;
        manager.reset(new Ostrel::Game::EntityManager());
        car.reset(new Vantorra::RacecarEntity(&world, &world.GetRacecar(0)));
        manager->AddUnownedEntity(car.get());
    }
    ~Race()
    {
        manager->RemoveAllEntities();
        car.reset();
        manager.reset();
        world.DestroyWorld();
        audio.reset();
    }
    Race(const Race&) = delete;
    Race& operator=(const Race&) = delete;

    // One fixed step as the gameplay scene takes it, then one frame of the same length.
    void Step(int steps = 1)
    {
        for (int step = 0; step < steps; ++step)
        {
            manager->Simulate();
            world.Simulate();
            manager->Update(0.01f);
        }
    }

    Physics::PhysicalRacecarInterface& Racecar() { return world.GetRacecar(0); }
    size_t DebrisCount() const { return manager->GetEntitiesByType("FlyingDebrisEntity").size(); }

    Physics::BulletPhysicalWorld world;
    TestDriver* driver = nullptr;
    std::unique_ptr<Vantorra::RacecarAudio> audio;
    std::unique_ptr<Ostrel::Game::EntityManager> manager;
    std::unique_ptr<Vantorra::RacecarEntity> car;
};

class RacecarScenarioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mWorkingFolder.reset(new WorkingFolderScope(SourceDirectory()));
        ASSERT_TRUE(mWorkingFolder->Entered());
        mAudio.reset(new RaceAudioScope());
        ASSERT_TRUE(mAudio->loaded);
        mRace.reset(new Race());
    }

    void TearDown() override
    {
        mRace.reset();
        mAudio.reset();
        mWorkingFolder.reset();
        EXPECT_EQ(std::vector<std::string>(), mReports.Messages()) << "unexpected error reports";
    }

    // Places the car at the start with a reset and lets it settle on its wheels.
    void StartAt(const Moravel::Math::Matrix4& start = Moravel::Math::Matrix4(), int settleSteps = 0)
    {
        mRace->car->ResetRacecar(start);
        mRace->Step(settleSteps);
    }

    Vantorra::RacecarEntity& Car() { return *mRace->car; }
    TestDriver& Driver() { return *mRace->driver; }

    // How many of the sound desk's one-offs from index `since` on play the file of data/audio.
    size_t Played(const std::string& soundFile, size_t since = 0) const
    {
        const std::string path = "data/audio/" + soundFile;
        const Moravel::Audio::AudioHandle sound =
            Moravel::Audio::theAudioManager.CreateSoundFromFile(path, false);
        size_t count = 0;
        const auto& oneOffs = mRace->audio->GetOneOffs();
        for (size_t index = since; index < oneOffs.size(); ++index)
        {
            count += oneOffs[index].GetHandle() == sound ? 1 : 0;
        }
        Moravel::Audio::theAudioManager.DestroySound(sound);
        return count;
    }

    ReportRecorder mReports;
    std::unique_ptr<WorkingFolderScope> mWorkingFolder;
    std::unique_ptr<RaceAudioScope> mAudio;
    std::unique_ptr<Race> mRace;
};

} // namespace VantorraTest

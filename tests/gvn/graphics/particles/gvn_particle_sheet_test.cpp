/*
 * Writes particle sheets to disk, loads them into a ParticleManager and checks what it keeps,
 * reports and logs. A sheet has particles, emitters that refer to them by name, and optionally
 * named meshes. Structural mistakes make the load fail and leave nothing behind, whereas values
 * out of range are reported or logged and the load succeeds. Further tests cover mesh lookup,
 * duplicate and unknown names, reloading a changed file and the game's own sheet. Reports are
 * gathered by a recorder and log lines by capturing standard output, so the two channels can be
 * told apart.
 */
#include "gvn/graphics/gvn_particle_manager.h"
#include "support/graphics_context_scope.h"
#include "support/particle_fixtures.h"
#include "support/report_recorder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using Galvanor::Graphics::EmitterDefinition;
using Galvanor::Graphics::kEndlessEmitTime;
using Galvanor::Graphics::ParticleDefinition;
using Galvanor::Graphics::ParticleManager;
using Galvanor::Graphics::ParticleSheet;
using VantorraTest::ReportRecorder;
using VantorraTest::StandardOutputCapture;

bool Contains(const std::string& text, const std::string& part)
{
    return std::string::npos != text.find(part);
}

// Stops at the first hit; an empty list gives false, so a missing report fails the check that
// asked for it.
bool AnyContains(const std::vector<std::string>& messages, const std::string& part)
{
    for (const std::string& message : messages)
    {
        if (Contains(message, part))
        {
            return true;
        }
    }
    return false;
}

// Each test loads into a manager of its own.
class ParticleSheetTest : public ::testing::Test
{
protected:
    // Gives the particle "p", the name used by the simple sheets. The reference points into the
    // sheet held by the manager, so it is fetched again after a reload.
    const ParticleDefinition& OnlyParticle(const std::string& sheetName)
    {
        const ParticleSheet* sheet = mManager.FindSheet(sheetName);
        EXPECT_NE(nullptr, sheet);
        return sheet->particles.at("p");
    }

    // At the repository's root first: a new graphics context reloads the particle texture from there.
    VantorraTest::ParticleSheetFiles mFiles;
    // Sheets load once the game's window has its graphics context; reports throw meanwhile.
    VantorraTest::GraphicsContextScope mScope;
    // Declared last and therefore destroyed first, while the graphics context and the sheet files
    // still exist.
    ParticleManager mManager;
};

TEST_F(ParticleSheetTest, BrokenSheetsFailWithTheirReportAndKeepNothing)
{
    // These fragments are valid on their own, so each case below breaks just the part it is about.
    const std::string square = mFiles.SquareMesh();
    const std::string p = "{\"name\": \"p\", \"mesh\": \"" + square + "\", \"life_time\": 100}";
    const std::string e = "{\"name\": \"e\", \"particles\": [\"p\"], \"life_time\": 100, \"spawn_rate\": 10}";
    struct Case
    {
        std::string text;
        std::string report; // the file's path follows each message
    };
    // Beyond missing members the cases cover wrong types, text that ends too early, duplicate
    // names, mesh files that don't exist and an emitter naming a particle the sheet lacks. Text
    // that can't be parsed gives the same report as a sheet that isn't an object.
    const std::vector<Case> cases = {
        {"[1, 2]", "gvnDataError: Expected particle sheet data to be a structure of information.  Sheet: "},
        {"{\"particles\": [",
         "gvnDataError: Expected particle sheet data to be a structure of information.  Sheet: "},
        {"{\"particle_meshes\": 5, \"particles\": [" + p + "], \"emitters\": [" + e + "]}",
         "particle_meshes"},
        {"{\"emitters\": [" + e + "]}",
         "gvnDataError: Expected particle sheet to have an array named: particles. Sheet: \""},
        {"{\"particles\": [" + p + "]}",
         "gvnDataError: Expected particle sheet to have an array named: emitters. Sheet: \""},
        {"{\"particle_meshes\": [{\"source\": \"" + square + "\"}], \"particles\": [" + p +
             "], \"emitters\": [" + e + "]}",
         "gvnDataError: Expected particle_mesh to have a member: \"name\". Sheet: \""},
        {"{\"particle_meshes\": [{\"name\": \"m\"}], \"particles\": [" + p + "], \"emitters\": [" + e + "]}",
         "gvnDataError: Expected particle_mesh to have a member: \"source\". Sheet: \""},
        {"{\"particle_meshes\": [{\"name\": \"m\", \"source\": \"absent.msh\"}], \"particles\": [" + p +
             "], \"emitters\": [" + e + "]}",
         "gvnDataError: Expected to load particle_mesh from file \"absent.msh\". Sheet: \""},
        {"{\"particles\": [{\"mesh\": \"" + square + "\"}], \"emitters\": [" + e + "]}",
         "gvnDataError: Expected particle to have a string member: \"name\". Sheet: \""},
        {"{\"particles\": [" + p + ", " + p + "], \"emitters\": [" + e + "]}",
         "gvnError: Expected not to find a particle with name \"p\" already loaded on the sheet: \""},
        {"{\"particles\": [{\"name\": \"p\", \"mesh\": 3}], \"emitters\": [" + e + "]}",
         "gvnDataError: Expected particle \"p\" to have a string or structure member: \"mesh\". Sheet: \""},
        {"{\"particles\": [{\"name\": \"p\", \"mesh\": \"none.msh\"}], \"emitters\": [" + e + "]}",
         "gvnDataError: Expected to load particle_mesh from file or find mesh named: \"none.msh\". Sheet: "
         "\""},
        {"{\"particles\": [" + p + "], \"emitters\": [{\"particles\": [\"p\"]}]}",
         "gvnDataError: Expected emitter to have a member: \"name\". Sheet: \""},
        {"{\"particles\": [" + p + "], \"emitters\": [" + e + ", " + e + "]}",
         "gvnError: Expected not to find a emitter with name \"e\" already loaded on the sheet: \""},
        {"{\"particles\": [" + p + "], \"emitters\": [{\"name\": \"e\", \"particles\": []}]}",
         "gvnDataError: Expected emitter object \"e\" to have an array named: particles with at least one "
         "particle. "
         "Sheet: \""},
        {"{\"particles\": [" + p + "], \"emitters\": [{\"name\": \"e\", \"particles\": [\"p\", \"q\"]}]}",
         "gvnDataError: Expected to find definition in particles table for particle named: \"q\" in emitter "
         "\"e\". "
         "Sheet: \""},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        // A name for each case, so that no case can fail merely because its name is taken.
        const std::string sheetName = "broken " + std::to_string(++index);
        const std::string file = mFiles.Write(sheetName + ".json", c.text);
        // Reports would throw otherwise; recorded, they let the load run on to its own return
        // value.
        ReportRecorder reports;
        StandardOutputCapture quiet;
        EXPECT_FALSE(mManager.LoadParticleSheet(sheetName, file)) << c.text;
        quiet.Finish();
        // Nothing may stay under the name, even where the particles were read well and only a
        // later emitter was wrong.
        EXPECT_EQ(nullptr, mManager.FindSheet(sheetName)) << c.text;
        // Searches all the reports, as one broken sheet may cause several.
        EXPECT_TRUE(AnyContains(reports.Messages(), c.report))
            << c.text << "\n"
            << (reports.Messages().empty() ? "<none>" : reports.Messages().front());
        // The path is checked apart from the message, because it is only known once the file is
        // written.
        EXPECT_TRUE(AnyContains(reports.Messages(), file)) << "names the sheet file: " << c.text;
    }
}

TEST_F(ParticleSheetTest, MembersAndRangesAreReadWithTheirDefaults)
{
    // Mixes the three ways to give a value: the plain member, the min_ and max_ pair, and the
    // plain member with one end replaced.
    const std::string file = mFiles.WriteSimple(
        "members.json",
        "\"speed\": 3, \"max_speed\": 5, \"min_scale\": 0.5, \"drag\": 1, \"acceleration_y\": -9.8, "
        "\"min_acceleration_x\": -1, \"max_acceleration_x\": 1, \"global_acceleration\": false, "
        "\"color\": \"0x80FF8000\", \"launch_spread\": 30, \"life_time\": 800, \"min_fade_out\": 100, "
        "\"max_fade_out\": 300, \"fade_in\": 50.7",
        "\"life_time\": 60000, \"spawn_rate\": 40, \"spawn_count\": 4");
    ASSERT_TRUE(mManager.LoadParticleSheet("members", file));
    const ParticleDefinition& p = OnlyParticle("members");
    // The plain member sets both ends and max_speed then replaces the upper one, giving 3 to 5.
    EXPECT_FLOAT_EQ(3.0f, p.speedMin);
    EXPECT_FLOAT_EQ(5.0f, p.speedMax);
    // Only min_scale is given, so the upper end stays at the default of 1.
    EXPECT_FLOAT_EQ(0.5f, p.scaleMin);
    EXPECT_FLOAT_EQ(1.0f, p.scaleMax);
    EXPECT_FLOAT_EQ(1.0f, p.dragMin);
    EXPECT_FLOAT_EQ(-9.8f, p.accelerationMin.y);
    EXPECT_FLOAT_EQ(-9.8f, p.accelerationMax.y);
    // Each axis is read separately: x has its own pair, y a single value for both ends, and z
    // stays 0.
    EXPECT_FLOAT_EQ(-1.0f, p.accelerationMin.x);
    EXPECT_FLOAT_EQ(1.0f, p.accelerationMax.x);
    EXPECT_FLOAT_EQ(0.0f, p.accelerationMin.z);
    EXPECT_FALSE(p.globalAcceleration);
    EXPECT_EQ(0x80FF8000u, p.color.GetColorARGB());
    // One spread value opens a range to both sides: 30 becomes -30 to 30.
    EXPECT_FLOAT_EQ(-30.0f, p.launchSpreadMin);
    EXPECT_FLOAT_EQ(30.0f, p.launchSpreadMax);
    EXPECT_EQ(800u, p.lifeMin);
    EXPECT_EQ(800u, p.lifeMax);
    EXPECT_EQ(100u, p.fadeOutMin);
    EXPECT_EQ(300u, p.fadeOutMax);
    EXPECT_EQ(50u, p.fadeInMin) << "a float is truncated";
    // No spawn offset is in the sheet, so it stays 0.
    EXPECT_FLOAT_EQ(0.0f, p.spawnOffsetMin);

    const EmitterDefinition& e = mManager.GetEmitterDefinition("members", "e");
    EXPECT_EQ(60000u, e.lifeTime);
    EXPECT_EQ(40u, e.spawnRate);
    EXPECT_EQ(4u, e.spawnCount);
    ASSERT_EQ(1u, e.particles.size());
    // The emitter takes over the mesh of its particle; the sheet names none for the emitter
    // itself.
    EXPECT_EQ(p.mesh.GetMeshHandle(), e.mesh.GetMeshHandle());
    EXPECT_TRUE(Galvanor::Graphics::GetParticleTexture().IsValid()) << "every particle's texture is loaded";

    // Without the optional members: white, scale 1, no motion, spawn count 1.
    ASSERT_TRUE(
        mManager.LoadParticleSheet("plain", mFiles.WriteSimple("plain.json", "\"life_time\": 10",
                                                               "\"life_time\": 10, \"spawn_rate\": 1")));
    // Only a life time is given here, so the remaining fields show the defaults.
    const ParticleDefinition& plain = OnlyParticle("plain");
    EXPECT_EQ(0xFFFFFFFFu, plain.color.GetColorARGB());
    EXPECT_FLOAT_EQ(1.0f, plain.scaleMin);
    EXPECT_FLOAT_EQ(0.0f, plain.speedMax);
    EXPECT_TRUE(plain.globalAcceleration);
    EXPECT_EQ(0u, plain.fadeInMax);
    EXPECT_EQ(1u, mManager.GetEmitterDefinition("plain", "e").spawnCount);
}

// Range checks report and the load goes on with the value read; warnings are logged.
TEST_F(ParticleSheetTest, OutOfRangeValuesAreReportedAndWarningsLogged)
{
    // The members are pasted into a simple sheet, so each case carries only what it changes. An @
    // stands for the sheet's path, which is known only after the file is written.
    struct Case
    {
        std::string particleMembers;
        std::string emitterMembers;
        std::string report; // "" for none
        std::string log;    // "" for none
    };
    // The first five cases expect a report and the last four only a log line. A negative life time
    // has its own message, because unsigned ranges refuse it before comparing with the limits. A
    // spread that is too wide only warns, unlike the other ranges here.
    const std::vector<Case> cases = {
        {"\"life_time\": 70000", "\"life_time\": 1, \"spawn_rate\": 1",
         "mvDataError: \"life_time\" is out of range for particle \"p\" on sheet \"@\". (Expected: 0 <= "
         "_value(70000)_ <= 60000",
         ""},
        {"\"life_time\": 1, \"max_fade_in\": 6000", "\"life_time\": 1, \"spawn_rate\": 1",
         "mvDataError: \"max_fade_in\" is out of range for particle \"p\" on sheet \"@\". (Expected: 0 <= "
         "_value(6000)_ <= 5000",
         ""},
        {"\"life_time\": -5", "\"life_time\": 1, \"spawn_rate\": 1",
         "mvDataError: \"life_time\" is out of range for particle \"p\" on sheet \"@\". (Expected _value(-5) "
         "to be "
         "greater than 0 for unsigned ranges.",
         ""},
        {"\"life_time\": 1", "\"life_time\": 1, \"spawn_rate\": 1, \"spawn_count\": 0",
         "mvDataError: \"spawn_count\" is out of range for emitter \"e\" on sheet \"@\". (Expected: 1 <= "
         "_value(0)_ <= 255",
         ""},
        {"\"life_time\": 1", "\"life_time\": 60001, \"spawn_rate\": 1",
         "mvDataError: \"life_time\" is out of range for emitter \"e\" on sheet \"@\". (Expected: 0 <= "
         "_value(60001)_ <= 60000",
         ""},
        {"\"life_time\": 1, \"launch_spread\": 200", "\"life_time\": 1, \"spawn_rate\": 1", "",
         "gvnDataWarning: \"launch_spread\" is out of range for particle \"p\" on sheet \"@\"."},
        {"\"speed\": 1", "\"life_time\": 1, \"spawn_rate\": 1", "",
         "gvnDataWarning: Particle \"p\" on sheet \"@\" does not have a \"life_time\" value."},
        {"\"life_time\": 1", "\"spawn_rate\": 1", "",
         "gvnDataWarning: Emitter \"e\" on sheet \"@\" does not have a \"life_time\" value."},
        {"\"life_time\": 1", "\"life_time\": 1", "",
         "gvnDataWarning: Emitter \"e\" on sheet \"@\" does not have a \"spawn_rate\" value."},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        // Numbers run from 1 in the order of the table; the checks after the loop name sheets by
        // them, so a case added in the middle shifts them.
        const std::string sheetName = "ranges " + std::to_string(++index);
        const std::string file = mFiles.WriteSimple(sheetName + ".json", c.particleMembers, c.emitterMembers);
        // Puts the path in place of the first @; text without one, such as an empty expectation,
        // comes back unchanged.
        auto withFile = [&file](std::string text)
        {
            const size_t at = text.find('@');
            return (std::string::npos == at) ? text : text.replace(at, 1, file);
        };
        ReportRecorder reports;
        StandardOutputCapture output;
        // Neither a report nor a warning makes the load fail.
        EXPECT_TRUE(mManager.LoadParticleSheet(sheetName, file)) << c.particleMembers << c.emitterMembers;
        const std::string log = output.Finish();
        if (c.report.empty())
        {
            // A warning goes to the log alone and must not show up as a report too.
            EXPECT_TRUE(reports.Messages().empty()) << c.particleMembers;
        }
        else
        {
            // Has to be fatal, since the next check takes the first message and an empty list has
            // none.
            ASSERT_FALSE(reports.Messages().empty()) << c.report;
            // Compares with the first message, so no other report may come before the expected
            // one.
            EXPECT_TRUE(Contains(reports.Messages().front(), withFile(c.report)))
                << reports.Messages().front();
        }
        if (!c.log.empty())
        {
            EXPECT_TRUE(Contains(log, withFile(c.log))) << log;
        }
    }
    // The values read were kept.
    EXPECT_EQ(70000u, OnlyParticle("ranges 1").lifeMax);
    EXPECT_EQ(6000u, OnlyParticle("ranges 2").fadeInMax);
    // The count of 0 is kept although it was reported; it isn't raised to the minimum of 1.
    EXPECT_EQ(0u, mManager.GetEmitterDefinition("ranges 4", "e").spawnCount);
    EXPECT_FLOAT_EQ(0.0f, OnlyParticle("ranges 6").launchSpreadMax) << "a bad spread becomes 0";
    EXPECT_EQ(0u, OnlyParticle("ranges 7").lifeMax) << "no life member: life 0";
}

// Covers two rules with one mesh: a name listed in the sheet is tried before a file path, and a
// repeated name keeps its first entry.
TEST_F(ParticleSheetTest, NamedMeshesComeBeforeFilesAndTheFirstOfTwoNamesWins)
{
    // The entry's name is the path of one mesh file, its source another: the name wins.
    const std::string file = mFiles.Write(
        "named.json",
        "{\"particle_meshes\": [{\"name\": \"" + mFiles.SquareMesh() + "\", \"source\": \"" +
            mFiles.OtherMesh() + "\"}, {\"name\": \"" + mFiles.SquareMesh() + "\", \"source\": \"" +
            mFiles.SquareMesh() + "\"}], \"particles\": [{\"name\": \"p\", \"mesh\": \"" +
            mFiles.SquareMesh() +
            "\", \"life_time\": 5}], \"emitters\": [{\"name\": \"p\", \"particles\": [\"p\", \"p\"], "
            "\"life_time\": 5, \"spawn_rate\": 5}]}");
    ASSERT_TRUE(mManager.LoadParticleSheet("named", file));
    // Asking for a file that is already loaded gives the handle the sheet holds, so the two can be
    // compared. The call takes a reference of its own, given back at the end of the test.
    const Galvanor::Core::MeshHandle other =
        Galvanor::Core::theMeshManager.CreateMeshFromFile(mFiles.OtherMesh());
    // Only the first entry leads to the other mesh. Reading the name as a path, or letting the
    // second entry win, would both end at the square.
    EXPECT_EQ(other, OnlyParticle("named").mesh.GetMeshHandle());
    // Particles and emitters have separate name tables, so both may be called "p". A particle
    // listed twice is kept twice.
    EXPECT_EQ(2u, mManager.GetEmitterDefinition("named", "p").particles.size())
        << "an emitter may share a name";
    Galvanor::Core::theMeshManager.DestroyMeshReference(other);
}

TEST_F(ParticleSheetTest, ASheetNameLoadsOnceAndLookupsOfUnknownNamesReport)
{
    // The two sheets differ in their numbers, 7 and 9, so a later lookup shows which one was kept.
    const std::string first =
        mFiles.WriteSimple("first.json", "\"life_time\": 7", "\"life_time\": 7, \"spawn_rate\": 7");
    const std::string second =
        mFiles.WriteSimple("second.json", "\"life_time\": 9", "\"life_time\": 9, \"spawn_rate\": 9");
    ASSERT_TRUE(mManager.LoadParticleSheet("once", first));
    EXPECT_EQ("gvnError: Expected not to find a particle sheet with name \"once\" already loaded.",
              VantorraTest::FirstReportOf([&] { mManager.LoadParticleSheet("once", second); }));
    // Still 7: the refused load left the first sheet as it was.
    EXPECT_EQ(7u, mManager.GetEmitterDefinition("once", "e").lifeTime);

    EXPECT_EQ("mvExternalError: Could not find particle sheet \"nowhere\", was it loaded?",
              VantorraTest::FirstReportOf([&] { mManager.GetEmitterDefinition("nowhere", "e"); }));
    // The sheet exists here and only the emitter is unknown, which has a message of its own.
    EXPECT_EQ("mvExternalError: Could not find emitter \"x\" on particle sheet \"once\"",
              VantorraTest::FirstReportOf([&] { mManager.GetEmitterDefinition("once", "x"); }));
    // With reports recorded instead of thrown, the failed lookup returns and its result can be
    // examined.
    ReportRecorder reports;
    // An unknown emitter gives a default definition instead of nothing: no life time, a spawn
    // every 100 ms, one particle each time, and no particles to choose from.
    const EmitterDefinition& empty = mManager.GetEmitterDefinition("once", "x");
    EXPECT_EQ(0u, empty.lifeTime);
    EXPECT_EQ(100u, empty.spawnRate);
    EXPECT_EQ(1u, empty.spawnCount);
    EXPECT_TRUE(empty.particles.empty());
}

TEST_F(ParticleSheetTest, HotReloadReplacesTheTablesAndKeepsThemWhenTheFileBreaks)
{
    const std::string file =
        mFiles.WriteSimple("hot.json", "\"life_time\": 100", "\"life_time\": 100, \"spawn_rate\": 5");
    ASSERT_TRUE(mManager.LoadParticleSheet("hot", file));

    // Writes to the same path with other numbers, because the reload goes by the file a sheet came
    // from.
    mFiles.WriteSimple("hot.json", "\"life_time\": 200", "\"life_time\": 300, \"spawn_rate\": 5");
    StandardOutputCapture output;
    // The sheet keeps its name while its tables change: the particle's life goes from 100 to 200
    // and the emitter's to 300.
    mManager.ReloadModifiedParticleSheets();
    const std::string log = output.Finish();
    EXPECT_EQ(200u, OnlyParticle("hot").lifeMax);
    EXPECT_EQ(300u, mManager.GetEmitterDefinition("hot", "e").lifeTime);
    // No sheet may be left behind under this name after a reload.
    EXPECT_EQ(nullptr, mManager.FindSheet("___galvanor_hotload_sheet___"));
    // The warning appears although the test itself has loaded the file under one name only.
    EXPECT_TRUE(
        Contains(log, "gvnExternalWarning: Using multiple Particle Sheet names for a single file will break "
                      "hot-loading support."));

    // A syntax error keeps the old tables, and the particle loader reports nothing.
    mFiles.Write("hot.json", "{\"particles\": [");
    // A direct load of such text reports a gvnDataError; during a reload that would disturb
    // someone in the middle of editing the sheet.
    ReportRecorder reports;
    StandardOutputCapture quiet;
    mManager.ReloadModifiedParticleSheets();
    quiet.Finish();
    EXPECT_FALSE(AnyContains(reports.Messages(), "gvnDataError"));
    // 300 is the value of the last good version, so the failed reload has neither emptied the
    // tables nor gone back to the first.
    EXPECT_EQ(300u, mManager.GetEmitterDefinition("hot", "e").lifeTime);

    // Loading reports again afterwards.
    EXPECT_NE("<no report>", VantorraTest::FirstReportOf([&] { mManager.LoadParticleSheet("hot 2", file); }));
}

// The game's own sheet loads without a report and holds every emitter the game plays, each tuned to look
// like what it is named after.
TEST_F(ParticleSheetTest, TheGamesSheetHoldsEveryEmitterTheGamePlays)
{
    // The path is relative and relies on the working folder being the repository's root.
    ASSERT_TRUE(mManager.LoadParticleSheet("particles", "data/particles.json"));
    // Groups the emitters by the motion they should show; the switch below turns each look into
    // limits on the sheet's numbers.
    enum Look
    {
        Smoke,  // rises and fades out slowly
        Burst,  // a short, fast outburst
        Splash, // droplets thrown out that fall back
        Trail,  // emits until stopped, rising and fading
    };
    struct Case
    {
        const char* emitter;
        Look look;
    };
    // The names must match the sheet exactly. An unknown one is reported and gives a definition
    // without particles.
    const Case cases[] = {
        {"water_splash", Splash},        {"tire_drift", Trail},        {"explosion", Burst},
        {"dark_smoke", Smoke},           {"barrel_explosion", Burst},  {"barrel_smoke", Smoke},
        {"barrel_ring_of_smoke", Burst}, {"cannon_fire_smoke", Burst}, {"rocket_smoke_trail", Trail},
    };
    for (const Case& c : cases)
    {
        const EmitterDefinition& emitter = mManager.GetEmitterDefinition("particles", c.emitter);
        // Fatal, because the first particle is taken right below.
        ASSERT_FALSE(emitter.particles.empty()) << c.emitter;
        EXPECT_TRUE(emitter.mesh.GetMeshHandle().IsValid()) << c.emitter;
        EXPECT_GT(emitter.spawnCount, 0u) << c.emitter;
        // Life and fades are checked for each particle of the emitter, rise and speed only for the
        // first.
        const ParticleDefinition& first = emitter.particles.front();
        for (const ParticleDefinition& particle : emitter.particles)
        {
            EXPECT_GT(particle.lifeMin, 0u) << c.emitter;
            // Compares the longest fade with the shortest life, so whatever is drawn from the two
            // ranges fits. With a life from 400 and a fade up to 300, even the worst draw leaves
            // 100 ms before the fade.
            EXPECT_LE(particle.fadeOutMax, particle.lifeMin) << c.emitter << ": fades out within its life";
            EXPECT_GT(particle.fadeOutMin, 0u) << c.emitter << ": never pops out of sight";
        }
        switch (c.look)
        {
        case Smoke:
            EXPECT_LT(emitter.lifeTime, kEndlessEmitTime) << c.emitter;
            // The lower end of the range is above 0, so whatever value is drawn points up.
            EXPECT_GT(first.accelerationMin.y, 0.0f) << c.emitter << " rises";
            // Uses the shortest life, so even the particles that die first last a second.
            EXPECT_GE(first.lifeMin, 1000u) << c.emitter << " lingers";
            break;
        case Burst:
            EXPECT_LE(emitter.lifeTime, 500u) << c.emitter << " is over at once";
            // The slowest particle counts here: even the lower end of the speed range has to reach
            // 4.
            EXPECT_GE(first.speedMin, 4.0f) << c.emitter << " bursts out";
            break;
        case Splash:
            EXPECT_LE(emitter.lifeTime, 500u) << c.emitter;
            // Here the upper end counts: if it is below 0, no drawn value can point up.
            EXPECT_LT(first.accelerationMax.y, 0.0f) << c.emitter << " falls back";
            break;
        case Trail:
            // Must be exactly the endless value, as a shorter time would run down and end the
            // trail by itself.
            EXPECT_EQ(kEndlessEmitTime, emitter.lifeTime) << c.emitter << " runs until stopped";
            EXPECT_GT(first.accelerationMin.y, 0.0f) << c.emitter << " rises";
            break;
        }
    }
    EXPECT_TRUE(Galvanor::Graphics::GetParticleTexture().IsValid());
}

} // namespace

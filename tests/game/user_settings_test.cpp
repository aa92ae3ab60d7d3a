#include "game/content_folder.h"
#include "game/user_settings.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_json_file.h"
#include "moravel/core/mv_player_file.h"
#include "support/child_process.h"
#include "support/data_fixtures.h"
#include "support/environment_variable_scope.h"
#include "support/faulty_folder.h"
#include "support/log_capture.h"
#include "support/report_recorder.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{

using Vantorra::UserSettings;
using VantorraTest::ReadTextFile;
using VantorraTest::WriteTextFile;

// The file a first save writes when no settings file exists anywhere.
const char* const kDefaultSettingsFile = R"({
	"blur_effect":true,
	"camcontrol_a":"j0_10",
	"camcontrol_b":"j0_11",
	"camcontrol_leftbumper":"j0_8",
	"camcontrol_leftstick":"j0_6",
	"camcontrol_lock":"j0_5",
	"camcontrol_rightbumper":"j0_9",
	"camcontrol_rightstick":"j0_7",
	"camcontrol_t1":"axis0_4",
	"camcontrol_t1_invert":false,
	"camcontrol_t2":"axis0_5",
	"camcontrol_t2_invert":false,
	"camcontrol_x":"j0_12",
	"camcontrol_x1":"axis0_0",
	"camcontrol_x1_invert":false,
	"camcontrol_x2":"axis0_2",
	"camcontrol_x2_invert":false,
	"camcontrol_y":"j0_13",
	"camcontrol_y1":"axis0_1",
	"camcontrol_y1_invert":false,
	"camcontrol_y2":"axis0_3",
	"camcontrol_y2_invert":true,
	"control_brake":"DownArrow",
	"control_brake_invert":false,
	"control_brake_pad":"pad_lefttrigger",
	"control_reset":"R",
	"control_reset_invert":false,
	"control_reset_pad":"pad_y",
	"control_steer_left":"LeftArrow",
	"control_steer_left_pad":"pad_leftx-",
	"control_steer_right":"RightArrow",
	"control_steer_right_pad":"pad_leftx+",
	"control_steering_deadzone":0.12500,
	"control_steering_invert":false,
	"control_throttle":"UpArrow",
	"control_throttle_invert":false,
	"control_throttle_pad":"pad_righttrigger",
	"developer":false,
	"effect_volume":0.50000,
	"field_of_view":90.00000,
	"fullscreen":false,
	"music_volume":0.40000,
	"post_to_leaderboards":true,
	"shake_intensity":0.85000,
	"show_ghost":true,
	"show_hud":true,
	"show_particles":true,
	"show_shadows":true,
	"single_pass_shadows":true,
	"super_sampling":1,
	"use_controller":false,
	"vertical_sync":true,
	"window_height":720,
	"window_position_x":65535,
	"window_position_y":65535,
	"window_width":1280
}
)";

// Runs each test with its own user-data folder (through XDG_CONFIG_HOME) and its own working directory.
class UserSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mUserDataFile = mScratch.File("config/Quillmoss/VantorraDemo/user_settings.cfg");

        std::filesystem::create_directory(mScratch.File("work"));
        mPreviousDirectory = std::filesystem::current_path();
        std::filesystem::current_path(mScratch.File("work"));
        mWorkingFile = mScratch.File("work/user_settings.cfg");

        mPreviousGameplayLevel = Moravel::Core::DebugLogger::Get().GetChannelLevel("Gameplay");
        Moravel::Core::DebugLogger::Get().SetChannelLevel("Gameplay", 3);
    }

    void TearDown() override
    {
        Moravel::Core::DebugLogger::Get().SetChannelLevel("Gameplay", mPreviousGameplayLevel);
        std::filesystem::current_path(mPreviousDirectory);
    }

    void WriteUserDataFile(const std::string& text)
    {
        std::filesystem::create_directories(mScratch.File("config/Quillmoss/VantorraDemo"));
        WriteTextFile(mUserDataFile, text);
    }

    // Loads the settings; the log the load wrote, without colours.
    std::string Load()
    {
        VantorraTest::StandardOutputCapture output;
        Vantorra::LoadUserSettings();
        return Moravel::Core::RemoveEscapeSequences(output.Finish());
    }

    VantorraTest::ScratchFolder mScratch;
    std::string mUserDataFile;
    std::string mWorkingFile;

private:
    VantorraTest::EnvironmentVariableScope mConfigHome{"XDG_CONFIG_HOME", mScratch.File("config")};
    std::filesystem::path mPreviousDirectory;
    int mPreviousGameplayLevel = 0;
};

TEST_F(UserSettingsTest, FirstSaveWritesTheDefaultsIntoTheUserDataFolder)
{
    EXPECT_EQ("", Load());
    EXPECT_FALSE(std::filesystem::exists(mUserDataFile));
    EXPECT_EQ("UpArrow", Vantorra::GetUserSettings().control_throttle);
    EXPECT_EQ(65535, Vantorra::GetUserSettings().window_position_x);
    EXPECT_FLOAT_EQ(0.125f, Vantorra::GetUserSettings().control_steering_deadzone);

    ASSERT_TRUE(Vantorra::SaveUserSettings());
    EXPECT_EQ(kDefaultSettingsFile, ReadTextFile(mUserDataFile));
    EXPECT_EQ(56u, Moravel::Core::LoadJsonFile(mUserDataFile).GetStructure().size());
    EXPECT_FALSE(std::filesystem::exists(mWorkingFile));
    // The file was renamed into place: no temporary file is left beside it.
    EXPECT_EQ(std::vector<std::string>{"user_settings.cfg"},
              VantorraTest::FolderEntries(mScratch.File("config/Quillmoss/VantorraDemo")));

    // What was saved loads back unchanged.
    Vantorra::GetUserSettings() = UserSettings();
    EXPECT_EQ("", Load());
    ASSERT_TRUE(Vantorra::SaveUserSettings());
    EXPECT_EQ(kDefaultSettingsFile, ReadTextFile(mUserDataFile));
}

TEST_F(UserSettingsTest, AWorkingDirectoryCopyWinsAndReceivesTheSaves)
{
    WriteUserDataFile(R"({"music_volume": 0.75})");
    WriteTextFile(mWorkingFile, R"({"music_volume": 0.25, "control_brake": "S"})");
    Load();
    EXPECT_FLOAT_EQ(0.25f, Vantorra::GetUserSettings().music_volume);
    EXPECT_EQ("S", Vantorra::GetUserSettings().control_brake);

    Vantorra::GetUserSettings().fullscreen = true;
    ASSERT_TRUE(Vantorra::SaveUserSettings());
    const Moravel::Core::DynamicStructure saved = Moravel::Core::LoadJsonFile(mWorkingFile);
    EXPECT_TRUE(saved.GetMember("fullscreen").GetBooleanWithDefault(false, false));
    EXPECT_EQ("S", saved.GetMember("control_brake").GetStringWithDefault("", false));
    EXPECT_EQ(R"({"music_volume": 0.75})", ReadTextFile(mUserDataFile));
}

// The game runs in its content folder: the copy that wins is the one in the folder the player started from,
// never one in the content folder, and the saves go back to the start folder's copy.
TEST_F(UserSettingsTest, TheCopyThatWinsIsTheStartFoldersNotTheContentFolders)
{
    std::filesystem::create_directory(mScratch.File("content"));
    WriteTextFile(mScratch.File("content/user_settings.cfg"), R"({"music_volume": 0.5})");
    WriteUserDataFile(R"({"music_volume": 0.75})");
    std::filesystem::current_path(mScratch.File("content"));
    Vantorra::SetStartFolder(mScratch.File("work") + "/");
    struct StartFolderReset
    {
        ~StartFolderReset() { Vantorra::SetStartFolder(""); }
    } reset;

    Load();
    EXPECT_FLOAT_EQ(0.75f, Vantorra::GetUserSettings().music_volume);

    WriteTextFile(mWorkingFile, R"({"music_volume": 0.25})");
    Load();
    EXPECT_FLOAT_EQ(0.25f, Vantorra::GetUserSettings().music_volume);
    Vantorra::GetUserSettings().fullscreen = true;
    ASSERT_TRUE(Vantorra::SaveUserSettings());
    EXPECT_TRUE(Moravel::Core::LoadJsonFile(mWorkingFile).GetMember("fullscreen").GetBooleanWithDefault(false, false));
    EXPECT_EQ(R"({"music_volume": 0.5})", ReadTextFile(mScratch.File("content/user_settings.cfg")));
    EXPECT_EQ(R"({"music_volume": 0.75})", ReadTextFile(mUserDataFile));
}

TEST_F(UserSettingsTest, AFileThatDoesNotParseLeavesTheDefaultsAndIsStillSavedTo)
{
    WriteTextFile(mWorkingFile, "{ \"music_volume\": 0.1, ");
    EXPECT_EQ("Gameplay: Failed to load the user_settings.cfg file.\n"
              "Gameplay: Error: \"user_settings.cfg\" could not be read whole (it is not JSON: parse error at line "
              "1, column 24: syntax error while parsing object key - unexpected end of input; expected string "
              "literal; every setting keeps its default); the file as it was is kept as "
              "\"user_settings.cfg.damaged\".\n",
              Load());
    EXPECT_FLOAT_EQ(0.4f, Vantorra::GetUserSettings().music_volume);
    ASSERT_TRUE(Vantorra::SaveUserSettings());
    EXPECT_EQ(kDefaultSettingsFile, ReadTextFile(mWorkingFile));
    EXPECT_EQ("{ \"music_volume\": 0.1, ", ReadTextFile(mWorkingFile + ".damaged"));
    EXPECT_FALSE(std::filesystem::exists(mUserDataFile));
}

// Any JSON error loses every setting, the key bindings too: the file as it was is kept as
// "user_settings.cfg.damaged" before the next save writes over it, and the log says why. Empty JSON is no
// damage; a later damaged file replaces an older copy.
TEST_F(UserSettingsTest, ADamagedFileIsKeptAsItWasBeforeTheNextSave)
{
    const std::string bindings = "\"control_throttle\": \"W\", \"control_brake\": \"S\"";
    const struct
    {
        const char* what;
        std::string file;
        std::string reason;
    } cases[] = {
        {"a trailing comma", "{" + bindings + ",}",
         "it is not JSON: parse error at line 1, column 48: syntax error while parsing object key - unexpected "
         "'}'; expected string literal; every setting keeps its default"},
        {"one bad byte", "{" + bindings + ", \"control_reset\": \"\xff\"}",
         "it is not JSON: parse error at line 1, column 67: syntax error while parsing value - invalid string: "
         "ill-formed UTF-8 byte; last read: '\"?'; every setting keeps its default"},
        {"no object", "[" + std::string("1, 2") + "]", "it holds no JSON object; every setting keeps its default"},
        {"an empty file", "",
         "it is not JSON: parse error at line 1, column 1: syntax error while parsing value - unexpected end of "
         "input; expected '[', '{', or a literal; every setting keeps its default"},
        {"a binding the game cannot use", "{\"control_reset\": \"Nonsense\", " + bindings + "}",
         "1 setting the game cannot use, which keep their default"},
        {"a negative width", "{\"window_width\": -700, " + bindings + "}",
         "1 setting the game cannot use, which keep their default"},
    };
    for (const auto& damaged : cases)
    {
        WriteUserDataFile(damaged.file);
        const std::string log = Load();
        EXPECT_NE(std::string::npos,
                  log.find("Gameplay: Error: \"" + mUserDataFile + "\" could not be read whole (" + damaged.reason +
                           "); the file as it was is kept as \"" + mUserDataFile + ".damaged\".\n"))
            << damaged.what << ": " << log;
        EXPECT_EQ(damaged.file, ReadTextFile(mUserDataFile + ".damaged")) << damaged.what;
        ASSERT_TRUE(Vantorra::SaveUserSettings());
        EXPECT_EQ(damaged.file, ReadTextFile(mUserDataFile + ".damaged")) << damaged.what;
    }
    // What did read stays; only what could not be read is back at its default.
    EXPECT_EQ("W", Vantorra::GetUserSettings().control_throttle);
    EXPECT_EQ("R", Vantorra::GetUserSettings().control_reset);

    std::filesystem::remove(mUserDataFile + ".damaged");
    WriteUserDataFile("{}");
    EXPECT_EQ("Gameplay: Failed to load the user_settings.cfg file.\n", Load());
    EXPECT_FALSE(std::filesystem::exists(mUserDataFile + ".damaged"));
}

// The dead zone too: a file without it reads the default 0.125, not 0 (which made a resting stick steer).
// Whatever stands in the start folder's place counts as its copy, so a FIFO there (which an ordinary open
// would wait on for good) is neither passed over for the user folder's file nor written over at exit.
TEST_F(UserSettingsTest, AFifoInTheStartFolderIsReportedAndNeverWrittenOver)
{
    WriteUserDataFile(R"({"music_volume": 0.3})");
    ASSERT_EQ(0, mkfifo(mWorkingFile.c_str(), 0644));
    VantorraTest::RunInChildProcess(
        [&]
        {
            Load();
            EXPECT_FLOAT_EQ(0.4f, Vantorra::GetUserSettings().music_volume);
            EXPECT_FALSE(Vantorra::SaveUserSettings());
            ASSERT_EQ(1u, Moravel::Core::GetPlayerFileNotices().size());
            EXPECT_EQ(0u, Moravel::Core::GetPlayerFileNotices()[0].find("Settings cannot be saved"));
        });
    struct stat info;
    ASSERT_EQ(0, lstat(mWorkingFile.c_str(), &info));
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(R"({"music_volume": 0.3})", ReadTextFile(mUserDataFile));
}

TEST_F(UserSettingsTest, MissingKeysKeepTheirDefaults)
{
    WriteUserDataFile("{ \"unknown_key\": 3 }");
    EXPECT_EQ("", Load());
    EXPECT_EQ(0.125f, Vantorra::GetUserSettings().control_steering_deadzone);
    ASSERT_TRUE(Vantorra::SaveUserSettings());
    EXPECT_EQ(kDefaultSettingsFile, ReadTextFile(mUserDataFile));
}

// A file from before each control had a gamepad binding of its own loads as it was: a control bound to a
// gamepad there keeps that binding alone, one bound to a key gets the default gamepad binding beside it.
TEST_F(UserSettingsTest, FilesFromBeforeTheGamepadBindingsLoadUnchanged)
{
    WriteUserDataFile(R"({ "control_throttle": "axis0_5", "control_brake": "j0_6", "control_steer_left": "axis0_0",
                           "control_steer_right": "axis0_0", "control_reset": "T" })");
    EXPECT_EQ("", Load());
    const UserSettings& settings = Vantorra::GetUserSettings();
    EXPECT_EQ("axis0_5", settings.control_throttle);
    EXPECT_EQ("", settings.control_throttle_pad);
    EXPECT_EQ("j0_6", settings.control_brake);
    EXPECT_EQ("", settings.control_brake_pad);
    EXPECT_EQ("axis0_0", settings.control_steer_left);
    EXPECT_EQ("", settings.control_steer_left_pad);
    EXPECT_EQ("", settings.control_steer_right_pad);
    EXPECT_EQ("T", settings.control_reset);
    EXPECT_EQ("pad_y", settings.control_reset_pad);
    EXPECT_FALSE(std::filesystem::exists(mUserDataFile + ".damaged"));

    // Saved and read again, nothing changes: the empty gamepad bindings stay empty.
    ASSERT_TRUE(Vantorra::SaveUserSettings());
    const UserSettings saved = settings;
    EXPECT_EQ("", Load());
    EXPECT_EQ(saved.control_throttle_pad, settings.control_throttle_pad);
    EXPECT_EQ(saved.control_reset_pad, settings.control_reset_pad);
    EXPECT_EQ(saved.control_brake, settings.control_brake);
}

TEST_F(UserSettingsTest, GamepadBindingsReadBackAndUnreadableOnesKeepTheirDefault)
{
    WriteUserDataFile(R"({ "control_throttle_pad": "pad1_a", "control_brake_pad": "", "control_steer_left_pad": "j0_2",
                           "control_steer_right_pad": "axis0_0+", "control_reset_pad": "pad_nonsense" })");
    const std::string log = Load();
    const UserSettings& settings = Vantorra::GetUserSettings();
    EXPECT_EQ("pad1_a", settings.control_throttle_pad);
    EXPECT_EQ("", settings.control_brake_pad);
    EXPECT_EQ("j0_2", settings.control_steer_left_pad);
    EXPECT_EQ("axis0_0+", settings.control_steer_right_pad);
    EXPECT_EQ("pad_y", settings.control_reset_pad);
    EXPECT_NE(std::string::npos, log.find("Ignored the binding \"pad_nonsense\" of control_reset_pad"));
    // The file as it was is kept before a save writes over it.
    EXPECT_TRUE(std::filesystem::exists(mUserDataFile + ".damaged"));
}

// A binding of a pad's raw numbers that belongs to the pad is saved as the older form (which earlier
// versions read) with the pad's identity in a member of its own beside it, and read back whole; an older
// file without that member, or one with an owner beside a binding that is no raw number, reads the binding
// as it stands.
TEST_F(UserSettingsTest, APadsOwnBindingIsSavedBesideItAndReadBack)
{
    EXPECT_EQ("", Load());
    UserSettings& settings = Vantorra::GetUserSettings();
    const std::string owner = "03000000091200000170000000010000/Unknown test pad";
    settings.control_throttle_pad = "j1_7@" + owner;
    settings.control_steer_left_pad = "axis1_0-@" + owner;
    ASSERT_TRUE(Vantorra::SaveUserSettings());
    const std::string text = ReadTextFile(mUserDataFile);
    EXPECT_NE(std::string::npos, text.find("\"control_throttle_pad\":\"j1_7\""));
    EXPECT_NE(std::string::npos, text.find("\"control_throttle_pad_owner\":\"" + owner + "\""));
    EXPECT_NE(std::string::npos, text.find("\"control_steer_left_pad\":\"axis1_0-\""));
    EXPECT_EQ(std::string::npos, text.find("control_brake_pad_owner"));
    settings = UserSettings();
    EXPECT_EQ("", Load());
    EXPECT_EQ("j1_7@" + owner, settings.control_throttle_pad);
    EXPECT_EQ("axis1_0-@" + owner, settings.control_steer_left_pad);
    EXPECT_EQ("pad_lefttrigger", settings.control_brake_pad);

    WriteUserDataFile(R"({ "control_throttle_pad": "j1_7", "control_brake_pad": "pad_a",
                           "control_brake_pad_owner": "0300/Some pad" })");
    EXPECT_EQ("", Load());
    EXPECT_EQ("j1_7", settings.control_throttle_pad);
    EXPECT_EQ("pad_a", settings.control_brake_pad);
}

// An object or an array where a binding belongs is a bad value like any other: logged with the field's name,
// the default kept, the file kept as it was before the next save writes over it.
// A container where a value belongs ("[]" and "{}" too, which read as nothing) keeps the field's default for
// every kind of setting, is logged with the file, the key and the value, and the file is kept before a save.
TEST_F(UserSettingsTest, AContainerWhereAValueBelongsKeepsItsDefault)
{
    const struct
    {
        const char* field;
        const char* value;
        const char* log;
    } rows[] = {
        {"control_throttle_pad", R"({"a": 1})",
         R"(Ignored control_throttle_pad { "a":1 } in "%s": an object stands where a binding belongs; kept "pad_righttrigger".)"},
        {"control_reset_pad", R"(["pad_a"])",
         R"(Ignored control_reset_pad [ "pad_a" ] in "%s": an array stands where a binding belongs; kept "pad_y".)"},
        {"control_brake", "[]",
         R"(Ignored control_brake [] in "%s": an empty array stands where a binding belongs; kept "DownArrow".)"},
        {"camcontrol_a", "{}",
         R"(Ignored camcontrol_a {} in "%s": an empty object stands where a binding belongs; kept "j0_10".)"},
        {"window_width", "[1920]",
         R"(Ignored window_width [ 1920 ] in "%s": an array stands where a number belongs; kept 1280.)"},
        {"music_volume", "{}", R"(Ignored music_volume {} in "%s": an empty object stands where a number belongs; kept 0.4.)"},
        {"fullscreen", "[true]",
         R"(Ignored fullscreen [ true ] in "%s": an array stands where true or false belongs; kept false.)"},
    };
    for (const auto& row : rows)
    {
        std::filesystem::remove(mUserDataFile + ".damaged");
        const std::string file = std::string("{ \"") + row.field + "\": " + row.value + " }";
        WriteUserDataFile(file);
        VantorraTest::ReportRecorder reports;
        const std::string log = Load();
        char expected[512];
        std::snprintf(expected, sizeof(expected), row.log, mUserDataFile.c_str());
        EXPECT_NE(std::string::npos, log.find(std::string("Gameplay: ") + expected + "\n")) << log;
        EXPECT_TRUE(reports.Messages().empty()) << row.field;
        EXPECT_EQ(file, ReadTextFile(mUserDataFile + ".damaged")) << row.field;
        // Saved again, the file holds the defaults.
        ASSERT_TRUE(Vantorra::SaveUserSettings());
        EXPECT_EQ(kDefaultSettingsFile, ReadTextFile(mUserDataFile)) << row.field;
        EXPECT_EQ(file, ReadTextFile(mUserDataFile + ".damaged")) << row.field;
    }
}

// Every number is checked against its field's range: out of range, the default stands (never a clamped or
// wrapped value) and the log names the file, the key and the value. Scalars of another kind still convert.
TEST_F(UserSettingsTest, NumbersOutOfRangeKeepTheirDefaultAndOthersConvert)
{
    using Reading = std::function<double(const UserSettings&)>;
    const Reading fieldOfView = [](const UserSettings& s) { return s.field_of_view; };
    const Reading musicVolume = [](const UserSettings& s) { return s.music_volume; };
    const Reading effectVolume = [](const UserSettings& s) { return s.effect_volume; };
    const Reading shake = [](const UserSettings& s) { return s.shake_intensity; };
    const Reading deadzone = [](const UserSettings& s) { return s.control_steering_deadzone; };
    const Reading superSampling = [](const UserSettings& s) { return s.super_sampling; };
    const Reading width = [](const UserSettings& s) { return s.window_width; };
    const Reading height = [](const UserSettings& s) { return s.window_height; };
    const Reading positionX = [](const UserSettings& s) { return s.window_position_x; };
    const Reading positionY = [](const UserSettings& s) { return s.window_position_y; };
    const Reading fullscreen = [](const UserSettings& s) { return s.fullscreen; };
    const Reading showHud = [](const UserSettings& s) { return s.show_hud; };
    const struct
    {
        const char* member;
        Reading read;
        double expected;
        const char* log; // the report of a value out of range, or nothing
    } rows[] = {
        {R"("field_of_view": 30)", fieldOfView, 90.0, "field_of_view 30 in \"%s\": it must be from 45 to 178; kept 90."},
        {R"("field_of_view": 200.5)", fieldOfView, 90.0, "field_of_view 200.50000 in \"%s\": it must be from 45 to 178; kept 90."},
        {R"("field_of_view": 100)", fieldOfView, 100.0, nullptr},
        {R"("music_volume": -0.5)", musicVolume, 0.4, "music_volume -0.50000 in \"%s\": it must be from 0 to 1; kept 0.4."},
        {R"("music_volume": 1.5)", musicVolume, 0.4, "music_volume 1.50000 in \"%s\": it must be from 0 to 1; kept 0.4."},
        {R"("music_volume": "0.5")", musicVolume, 0.5, nullptr},
        {R"("effect_volume": 2)", effectVolume, 0.5, "effect_volume 2 in \"%s\": it must be from 0 to 1; kept 0.5."},
        {R"("shake_intensity": true)", shake, 1.0, nullptr},
        {R"("control_steering_deadzone": 0.5)", deadzone, 0.125, "control_steering_deadzone 0.50000 in \"%s\": it must be from 0 to 0.25; kept 0.125."},
        {R"("control_steering_deadzone": -1)", deadzone, 0.125, "control_steering_deadzone -1 in \"%s\": it must be from 0 to 0.25; kept 0.125."},
        {R"("super_sampling": 0)", superSampling, 1.0, "super_sampling 0 in \"%s\": it must be from 1 to 4; kept 1."},
        {R"("super_sampling": 9)", superSampling, 1.0, "super_sampling 9 in \"%s\": it must be from 1 to 4; kept 1."},
        // Wrapped into 16 bits this was 4, the heaviest setting.
        {R"("super_sampling": -3)", superSampling, 1.0, "super_sampling -3 in \"%s\": it must be from 1 to 4; kept 1."},
        {R"("super_sampling": 2.9)", superSampling, 2.0, nullptr},
        {R"("window_width": 100)", width, 1280.0, "window_width 100 in \"%s\": it must be from 128 to 11520; kept 1280."},
        {R"("window_width": 0)", width, 1280.0, "window_width 0 in \"%s\": it must be from 128 to 11520; kept 1280."},
        {R"("window_height": 0)", height, 720.0, "window_height 0 in \"%s\": it must be from 128 to 2160; kept 720."},
        {R"("window_width": 20000)", width, 1280.0, "window_width 20000 in \"%s\": it must be from 128 to 11520; kept 1280."},
        // Its low 16 bits (4464) lie within the range: no longer taken.
        {R"("window_width": 70000)", width, 1280.0, "window_width 70000 in \"%s\": it must be from 128 to 11520; kept 1280."},
        // Wrapped into 16 bits this was 64836, then 11520 (1920 in the old clamp's words).
        {R"("window_width": -700)", width, 1280.0, "window_width -700 in \"%s\": it must be from 128 to 11520; kept 1280."},
        {R"("window_height": 5000)", height, 720.0, "window_height 5000 in \"%s\": it must be from 128 to 2160; kept 720."},
        {R"("window_height": "900")", height, 900.0, nullptr},
        {R"("window_position_x": -1)", positionX, 65535.0, "window_position_x -1 in \"%s\": it must be from 0 to 65535; kept 65535."},
        {R"("window_position_y": 131071)", positionY, 65535.0, "window_position_y 131071 in \"%s\": it must be from 0 to 65535; kept 65535."},
        {R"("window_position_y": 300)", positionY, 300.0, nullptr},
        {R"("fullscreen": "true")", fullscreen, 1.0, nullptr},
        {R"("fullscreen": 1)", fullscreen, 1.0, nullptr},
        {R"("show_hud": "yes")", showHud, 0.0, nullptr},
        {R"("show_hud": 0.0)", showHud, 0.0, nullptr},
    };
    for (const auto& row : rows)
    {
        std::filesystem::remove(mUserDataFile + ".damaged");
        const std::string file = std::string("{") + row.member + "}";
        WriteUserDataFile(file);
        VantorraTest::ReportRecorder reports;
        const std::string log = Load();
        EXPECT_FLOAT_EQ(static_cast<float>(row.expected), static_cast<float>(row.read(Vantorra::GetUserSettings())))
            << row.member;
        // The framework's casting report named neither the file nor the key.
        EXPECT_TRUE(reports.Messages().empty()) << row.member;
        if (row.log == nullptr)
        {
            EXPECT_EQ(std::string::npos, log.find("Ignored")) << log;
            EXPECT_FALSE(std::filesystem::exists(mUserDataFile + ".damaged")) << row.member;
            continue;
        }
        char expected[512];
        std::snprintf(expected, sizeof(expected), row.log, mUserDataFile.c_str());
        EXPECT_NE(std::string::npos, log.find(std::string("Gameplay: Ignored ") + expected + "\n")) << log;
        EXPECT_EQ(file, ReadTextFile(mUserDataFile + ".damaged")) << row.member;
    }
}

TEST_F(UserSettingsTest, UnusableBindingsKeepTheirDefaultsAndAreLogged)
{
    WriteUserDataFile(R"({
        "control_throttle": "Nonsense",
        "control_brake": "W",
        "control_steer_left": "j-1_5",
        "camcontrol_x1": "axis9_1",
        "camcontrol_a": "j3_7",
        "camcontrol_lock": "j0_300",
        "camcontrol_t2": "axis1_15"
    })");
    const std::string log = Load();
    const UserSettings& s = Vantorra::GetUserSettings();
    EXPECT_EQ("UpArrow", s.control_throttle);
    EXPECT_EQ("W", s.control_brake);
    EXPECT_EQ("LeftArrow", s.control_steer_left);
    EXPECT_EQ("axis0_0", s.camcontrol_x1);
    EXPECT_EQ("j3_7", s.camcontrol_a);
    EXPECT_EQ("j0_5", s.camcontrol_lock);
    EXPECT_EQ("axis1_15", s.camcontrol_t2);
    EXPECT_EQ("Gameplay: Ignored the binding \"Nonsense\" of control_throttle in user_settings.cfg; kept "
              "\"UpArrow\".\n"
              "Gameplay: Ignored the binding \"j-1_5\" of control_steer_left in user_settings.cfg; kept "
              "\"LeftArrow\".\n"
              "Gameplay: Ignored the binding \"axis9_1\" of camcontrol_x1 in user_settings.cfg; kept "
              "\"axis0_0\".\n"
              "Gameplay: Ignored the binding \"j0_300\" of camcontrol_lock in user_settings.cfg; kept "
              "\"j0_5\".\n"
              "Gameplay: Error: \"" +
                  mUserDataFile + "\" could not be read whole (4 settings the game cannot use, which keep their "
                                  "default); the file as it was is kept as \"" +
                  mUserDataFile + ".damaged\".\n",
              log);
}

TEST_F(UserSettingsTest, AFailedSaveIsLoggedAndAnsweredWithFalse)
{
    // A file where the user-data folder should be: the folder cannot be made and the save cannot open.
    std::filesystem::create_directories(mScratch.File("config/Quillmoss"));
    WriteTextFile(mScratch.File("config/Quillmoss/VantorraDemo"), "in the way");
    Load();

    VantorraTest::ReportRecorder reports;
    VantorraTest::StandardOutputCapture output;
    EXPECT_FALSE(Vantorra::SaveUserSettings());
    const std::string log = Moravel::Core::RemoveEscapeSequences(output.Finish());
    const std::string path = mScratch.File("config/Quillmoss/VantorraDemo/user_settings.cfg");
    EXPECT_NE(std::string::npos, log.find("Gameplay: Failed to save the settings at: \"" + path + "\"\n"));
    // Only logged: a report ends the game, and at shut-down the profile and the queue are saved after this.
    EXPECT_TRUE(reports.Messages().empty()) << reports.Messages()[0];
    EXPECT_EQ("in the way", ReadTextFile(mScratch.File("config/Quillmoss/VantorraDemo")));
}

// A full disk or a read-only folder: the save fails with a log line and no report, and the old file stays.
TEST_F(UserSettingsTest, ASaveToAFullOrReadOnlyFolderKeepsTheOldFileAndReportsNothing)
{
    WriteUserDataFile(R"({"music_volume": 0.75})");
    Load();
    Vantorra::GetUserSettings().music_volume = 0.25f;
    for (const VantorraTest::FolderFault fault : {VantorraTest::FolderFault::Full, VantorraTest::FolderFault::ReadOnly})
    {
        VantorraTest::RunWithFaultyFolder(
            mScratch.File("config"), fault,
            [this]
            {
                VantorraTest::ReportRecorder reports;
                VantorraTest::StandardOutputCapture output;
                EXPECT_FALSE(Vantorra::SaveUserSettings());
                const std::string log = Moravel::Core::RemoveEscapeSequences(output.Finish());
                EXPECT_NE(std::string::npos,
                          log.find("Gameplay: Failed to save the settings at: \"" + mUserDataFile + "\"\n"))
                    << log;
                EXPECT_TRUE(reports.Messages().empty());
                EXPECT_EQ(R"({"music_volume": 0.75})", ReadTextFile(mUserDataFile));
                EXPECT_EQ(std::vector<std::string>{"user_settings.cfg"},
                          VantorraTest::FolderEntries(mScratch.File("config/Quillmoss/VantorraDemo")));
            });
    }
}

TEST_F(UserSettingsTest, CopiesAreWholeAndSelfAssignmentChangesNothing)
{
    Vantorra::ResetUserSettingsToDefaults();
    UserSettings copy = Vantorra::GetUserSettings();
    copy.control_reset = "Enter";
    copy.window_width = 1920;
    EXPECT_EQ("R", Vantorra::GetUserSettings().control_reset);

    UserSettings& global = Vantorra::GetUserSettings();
    global = copy;
    const UserSettings& same = global;
    global = same;
    EXPECT_EQ("Enter", global.control_reset);
    EXPECT_EQ(1920, global.window_width);
    EXPECT_EQ("j0_13", global.camcontrol_y);
}

TEST(RunningTotal, AddsWrapsAndKeepsItsBest)
{
    Vantorra::ResetRunningTotal(true);
    EXPECT_EQ(5u, Vantorra::AddToRunningTotal(5));
    EXPECT_EQ(8u, Vantorra::AddToRunningTotal(3));
    EXPECT_EQ(8u, Vantorra::GetBestTotal());
    Vantorra::ResetRunningTotal(false);
    EXPECT_EQ(0u, Vantorra::GetRunningTotal());
    EXPECT_EQ(8u, Vantorra::GetBestTotal());
    EXPECT_EQ(2u, Vantorra::AddToRunningTotal(2));
    EXPECT_EQ(8u, Vantorra::GetBestTotal());
    EXPECT_EQ(1u, Vantorra::AddToRunningTotal(0xFFFFFFFFu));
    EXPECT_EQ(8u, Vantorra::GetBestTotal());
    Vantorra::ResetBestTotal();
    EXPECT_EQ(0u, Vantorra::GetBestTotal());
    EXPECT_EQ(1u, Vantorra::GetRunningTotal());
}

} // namespace

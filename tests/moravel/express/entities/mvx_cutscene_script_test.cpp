/*
 * Checks how CutsceneEntity turns a JSON script into graphics, named props and key frames, and
 * what it reports when the script is bad. The helpers at the top put script text together from
 * object entries. The tests write that text to a file through CutsceneScripts, build the entity
 * from it and compare props, key frames and messages. Reading happens while the entity is
 * constructed, so a ReportRecorder has to exist before the entity does. Marker replacement in
 * messages is tested directly as plain text, and the last fixture builds real texts and sprites,
 * which need drawing support.
 */
#include "cutscene_scripts.h"
#include "moravel/express/entities/mvx_cutscene_entity.h"
#include "moravel/graphics/mv_basic_shapes.h"
#include "moravel/graphics/mv_sprite.h"
#include "moravel/graphics/mv_text.h"
#include "support/report_recorder.h"
#include "support/sprite_drawing.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using Moravel::Graphics::BoxShape;
using Moravel::Graphics::CircleShape;
using Moravel::Graphics::Color;
using Moravel::Graphics::Sprite;
using Moravel::Graphics::Text;
using Moravel::Math::InterpolationMode;
using Moravel::Math::Vector2;
using MoravelExpress::Entities::Unstable::CutsceneEntity;
using VantorraTest::ReportRecorder;
using KeyFrame = CutsceneEntity::KeyFrame;

namespace
{

// An object entry with a plain box graphic; extra members go after the name.
std::string Box(const std::string& name, const std::string& members = "")
{
    // The members are raw JSON without a leading comma: Box("a", R"("depth": 2)") gives {"name":
    // "a", "graphic": {"box": {"width": 4, "height": 2}}, "depth": 2}. Nothing is escaped, so a
    // quote in the name would end the string early.
    return R"({"name": ")" + name + R"(", "graphic": {"box": {"width": 4, "height": 2}})" +
           (members.empty() ? "" : ", " + members) + "}";
}

// Wraps the entries in the "objects" array of a script document. Entries go in as they are, which
// lets a test place something like 5 between two good objects.
std::string Objects(const std::vector<std::string>& entries)
{
    std::string list;
    for (const std::string& entry : entries)
    {
        // The separator goes in front of an entry once the list holds text, so there is no comma
        // before the first or after the last, and no entries at all give an empty array.
        list += (list.empty() ? "" : ", ") + entry;
    }
    return R"({"objects": [)" + list + "]}";
}

// Sorted, so a comparison does not depend on the order in which the props are stored. Expected
// lists must therefore be written in ascending order.
std::vector<std::string> PropNames(const CutsceneEntity& cutscene)
{
    std::vector<std::string> names;
    for (const auto& entry : cutscene.GetSceneProps())
    {
        names.push_back(entry.first);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Gives the stored times, which count from the start of the cutscene, not the delays written in
// the script: delays of 0, 1000 and 1000 come back as 0, 1000 and 2000. The name must belong to an
// existing prop.
std::vector<unsigned> Times(const CutsceneEntity& cutscene, const std::string& name)
{
    std::vector<unsigned> times;
    for (const KeyFrame& keyFrame : cutscene.GetSceneProps().at(name).keyFrames)
    {
        times.push_back(keyFrame.time.GetMilliseconds());
    }
    return times;
}

// Follows a more specific report when an object has a "graphic" structure that cannot be turned
// into a graphic, so such a script gives two messages in this order. An object with no "graphic"
// at all gets a different, single message.
const std::string kValidGraphic =
    "mvxDataError: Expected every object to have a valid graphic. Cutscene Script: \"$\".";

// One row of the table below: a script, the messages expected from it in order, and the props that
// must still be there afterwards.
struct BrokenScript
{
    // Names the case in the failure output, since the script text alone does not say what is wrong
    // with it.
    const char* what;
    std::string text;
    // "$" stands for the script's path.
    std::vector<std::string> reports;
    // Names of the props that survive, in ascending order as PropNames returns them. A name used
    // twice is listed once.
    std::vector<std::string> props;
};

// Every report of script reading, each reached by a small broken script.
const std::vector<BrokenScript>& BrokenScripts()
{
    // Three outcomes appear here. A document without a usable "objects" array builds nothing. An
    // entry that is no structure, or lacks a name or a graphic, ends the reading: with a, a bad
    // entry and c, only a is kept. A bad key frame, mode, anchor or colour, or a name used twice,
    // is reported and reading goes on. Key frames fail one by one, which is why three of them
    // without an integer time give the same message three times. The table is built on the first
    // call and lives on, so the returned reference stays valid.
    static const std::vector<BrokenScript> scripts = {
        {"not json",
         "objects: none",
         {"mvxDataError: Expected script \"$\" to be a json object, did it fail to load file."},
         {}},
        {"an array document",
         "[1, 2]",
         {"mvxDataError: Expected script \"$\" to be a json object, did it fail to load file."},
         {}},
        {"no objects",
         R"({"version": 1})",
         {"mvxDataError: Expected script \"$\" to contain an array of structures named \"objects\"."},
         {}},
        {"objects not an array",
         R"({"objects": {"a": 1}})",
         {"mvxDataError: Expected script \"$\" to contain an array of structures named \"objects\"."},
         {}},
        {"an entry that is not a structure stops reading",
         Objects({Box("a"), "5", Box("c")}),
         {"mvxDataError: Expected script \"$\" objects array to contain only structure objects."},
         {"a"}},
        {"no name",
         Objects({Box("a"), R"({"graphic": {"box": {}}})", Box("c")}),
         {"mvxDataError: Expected every object to contain a \"name\" string; failed in script \"$\"."},
         {"a"}},
        {"a name that is not a string",
         Objects({R"({"name": 7, "graphic": {"box": {}}})"}),
         {"mvxDataError: Expected every object to contain a \"name\" string; failed in script \"$\"."},
         {}},
        {"no graphic in the middle",
         Objects({Box("a"), R"({"name": "b"})", Box("c")}),
         {"mvxDataError: Expected every object to contain a \"graphic\" structure; failed in script \"$\"."},
         {"a"}},
        {"no kind of graphic",
         Objects({R"({"name": "a", "graphic": {"shape": {}}})"}),
         {"mvxDataError: Unhandled Graphic Object in Cutscene Script: \"$\"", kValidGraphic},
         {}},
        {"sprite neither text nor structure",
         Objects({R"({"name": "a", "graphic": {"sprite": 5}})"}),
         {"mvxDataError: Expected sprite graphic to be a string filename or structure of info. Cutscene "
          "Script: "
          "\"$\".",
          kValidGraphic},
         {}},
        {"texture not a string",
         Objects({R"({"name": "a", "graphic": {"sprite": {"texture": 5}}})"}),
         {"mvxDataError: Expected sprite with texture field to be a string with filename. Cutscene Script: "
          "\"$\".",
          kValidGraphic},
         {}},
        {"sheet form without both names",
         Objects({R"({"name": "a", "graphic": {"sprite": {"sheet_name": "s"}}})"}),
         {"mvxDataError: Expected to have to have two strings, \"sheet_name\" and \"sprite_name\" for this "
          "sprite "
          "graphic. Cutscene Script: \"$\".",
          kValidGraphic},
         {}},
        {"text not a structure",
         Objects({R"({"name": "a", "graphic": {"text": "hello"}})"}),
         {"mvxDataError: Expected text graphic to be a structure object. Cutscene Script: \"$\".",
          kValidGraphic},
         {}},
        {"text without a message",
         Objects({R"({"name": "a", "graphic": {"text": {"size": 10}}})"}),
         {"mvxDataError: Expected text graphic to contain a string \"message\". Cutscene Script: \"$\".",
          kValidGraphic},
         {}},
        {"box not a structure",
         Objects({R"({"name": "a", "graphic": {"box": [1]}})"}),
         {"mvxDataError: Expected box graphic to be a structure object. Cutscene Script: \"$\".",
          kValidGraphic},
         {}},
        {"circle not a structure",
         Objects({R"({"name": "a", "graphic": {"circle": "round"}})"}),
         {"mvDataError: Expected circle graphic to be a structure object. Cutscene Script: \"$\".",
          kValidGraphic},
         {}},
        {"a key frame that is not a structure is skipped",
         Objects({Box("a", R"("key_frames": [5, {"time": 100}])"), Box("b")}),
         {"mvxDataError: Expected keyFrameData to be a structure object. Cutscene Script: \"$\"."},
         {"a", "b"}},
        {"key frames without an integer time",
         Objects({Box("a", R"("key_frames": [{"position.x": 3}, {"time": 1.5}, {"time": "100"}])")}),
         std::vector<std::string>(
             3, "mvxDataError: Expected keyFrameData to contain an integer value for time in "
                "milliseconds beyond previous keyframe. Cutscene Script: \"$\"."),
         {"a"}},
        {"a mode that is not a string",
         Objects({Box("a", R"("key_frames": [{"time": 10, "tween.position": 5}])")}),
         {"mvxDataError: Expected interpolationData to be a string value."},
         {"a"}},
        {"a mode name in the wrong case",
         Objects({Box("a", R"("key_frames": [{"time": 10, "tween.scale": "outbounce"}])")}),
         {"mvxDataError: Expected to find a valid interpolationMode, none exist for \"outbounce\"."},
         {"a"}},
        {"an anchor that is not a string",
         Objects({Box("a", R"("anchor": 5)")}),
         {"mvxDataError: Expected anchorData to be a string value."},
         {"a"}},
        {"anchor names in lower case and empty",
         Objects({Box("a", R"("anchor": "center")"), Box("b", R"("anchor": "")")}),
         {"mvxDataError: Expected to find a valid anchorLocation, none exist for \"center\".",
          "mvxDataError: Expected to find a valid anchorLocation, none exist for \"\"."},
         {"a", "b"}},
        {"a name used twice",
         Objects({Box("a"), Box("a"), Box("b")}),
         {"A scene prop has already been added with the name, \"a\". Cutscene Script: \"$\"."},
         {"a", "b"}},
        // The range check prints its bounds with %d, so 4294967295 shows as -1.
        {"a negative time",
         Objects({Box("a", R"("initial": false, "key_frames": [{"time": -5}])")}),
         {"mvxDataError: \"time\" is out of range. (Expected _value(-5) to be greater than 0 for unsigned "
          "ranges.",
          "mvxDataError: \"time\" is out of range. (Expected: 0 <= _value(-5)_ <= -1"},
         {"a"}},
        {"an unknown colour name",
         Objects({Box("a", R"("color": "Mauve", "key_frames": [{"time": 5, "color": 5}])")}),
         {"mvDataError: Unable to find the color named, \"Mauve\"."},
         {"a"}},
    };
    return scripts;
}

// Replaces the first "$" only, which is enough because no message in the table has more than one.
// Messages without a path, such as the one for an unknown colour, come back unchanged. The message
// is taken by value, so the shared table is not altered.
std::string WithPath(std::string message, const std::string& path)
{
    const size_t at = message.find('$');
    return (std::string::npos == at) ? message : message.replace(at, 1, path);
}

// Runs the whole table through one CutsceneScripts, with a new recorder and a new entity for each
// row so that the messages of one script cannot count for the next.
TEST(CutsceneScript, EveryBrokenScriptGivesItsReportAndBuildsWhatCameBefore)
{
    VantorraTest::CutsceneScripts scripts;
    int index = 0;
    for (const BrokenScript& script : BrokenScripts())
    {
        SCOPED_TRACE(script.what);
        // The running index gives each script its own file, broken0.json, broken1.json and so on.
        // The expected messages are filled with the same path, so a report naming another file
        // would fail.
        const std::string path = scripts.Write("broken" + std::to_string(index++) + ".json", script.text);
        // Has to come before the entity, whose constructor already reads the script and reports.
        ReportRecorder reports;
        CutsceneEntity cutscene(path, {});
        std::vector<std::string> expected;
        for (const std::string& message : script.reports)
        {
            expected.push_back(WithPath(message, path));
        }
        // Compares the complete list, so an additional report or a different order fails as well
        // as a missing one.
        EXPECT_EQ(expected, reports.Messages());
        EXPECT_EQ(script.props, PropNames(cutscene));
        // Holds even for scripts that built no prop: a newly constructed cutscene counts as
        // playing whatever became of its script.
        EXPECT_TRUE(cutscene.IsPlaying());
    }
}

// A missing file gives two reports, one from loading and one from finding no JSON object in the
// result. The entity is still constructed, only without props or graphics.
TEST(CutsceneScript, AMissingFileIsReportedByTheLoaderAndThenAsNoObject)
{
    VantorraTest::CutsceneScripts scripts;
    const std::string path = scripts.Path("missing.json");
    ReportRecorder reports;
    CutsceneEntity cutscene(path, {});
    // An assertion that stops the test, because the lines below index both messages.
    ASSERT_EQ(2u, reports.Messages().size());
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test: the result is 0 for a match and npos otherwise. What the loader adds after the path is
    // left open.
    EXPECT_EQ(0u, reports.Messages()[0].rfind("Was unable to load json file: " + path, 0));
    EXPECT_EQ("mvxDataError: Expected script \"" + path + "\" to be a json object, did it fail to load file.",
              reports.Messages()[1]);
    EXPECT_TRUE(cutscene.GetSceneProps().empty());
    EXPECT_TRUE(cutscene.GetGraphics().empty());
}

// The second object called "a" gets a graphic with its own initial state but no entry among the
// props, and the key frames are reached through the props. The first "a" keeps its entry.
TEST(CutsceneScript, ADuplicateNameIsDrawnButNeverAnimated)
{
    VantorraTest::CutsceneScripts scripts;
    ReportRecorder reports;
    auto cutscene = scripts.Load(
        Objects({Box("a", R"("key_frames": [{"time": 100, "position.x": 50}])"),
                 Box("a", R"("position.y": 7, "key_frames": [{"time": 100, "position.x": 80}])")}));
    EXPECT_EQ(1u, reports.Messages().size());
    ASSERT_EQ(2u, cutscene->GetGraphics().size());
    // Two key frames are the initial one at 0 ms and the one at 100 ms. Had the second object been
    // merged in, there would be more, and had it replaced the first, x below would be 80 instead
    // of 50.
    ASSERT_EQ(2u, cutscene->GetSceneProps().at("a").keyFrames.size());
    EXPECT_EQ(50.0f, cutscene->GetSceneProps().at("a").keyFrames[1].position.x);
    // Advances the cutscene so that a wrongly animated second box would have left x = 0 on its way
    // to 80.
    for (int step = 0; step < 10; ++step)
    {
        cutscene->Simulate();
    }
    // Both boxes have the same depth, and the second object of the script comes second in the
    // drawing list.
    const Moravel::Graphics::Graphic* second = cutscene->GetGraphics()[1];
    EXPECT_NE(cutscene->GetSceneProps().at("a").graphic, second);
    // The y of 7 comes from the object's own "position.y", so the initial state is applied
    // although the name was refused. The x is still 0 after the steps.
    EXPECT_EQ((Vector2{0.0f, 7.0f}), second->GetPosition());
}

// Reads four objects without any report, then checks the graphics and the key frame made from the
// initial state. The values of "set" are given in mixed JSON types on purpose of coverage: "-3.5"
// as text is read as a number, and a scale.y of true gives 1.
TEST(CutsceneScript, InitialStateAndDefaults)
{
    VantorraTest::CutsceneScripts scripts;
    ReportRecorder reports;
    auto cutscene = scripts.Load(Objects({
        Box("plain"),
        R"({"name": "set", "graphic": {"box": {"width": 10}}, "position.x": 12, "position.y": "-3.5",
            "scale.x": 2, "scale.y": true, "rotation": 45, "color": "0x80FF0000", "depth": 2,
            "anchor": "BottomRight"})",
        R"({"name": "ring", "graphic": {"circle": {"radius": 6}}, "depth": -1})",
        R"({"name": "both", "graphic": {"circle": {"radius": 6}, "box": {"width": 3}}, "depth": 5})",
    }));
    EXPECT_TRUE(reports.Messages().empty());

    // The cast gives null for any other kind of graphic, so it checks the kind as well. The
    // assertion after it keeps the test from going on with a null pointer.
    const auto* plain = dynamic_cast<BoxShape*>(cutscene->GetSceneProps().at("plain").graphic);
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ((Vector2{0.0f, 0.0f}), plain->GetPosition());
    EXPECT_EQ((Vector2{1.0f, 1.0f}), plain->GetScale());
    EXPECT_EQ(0xFFFFFFFFu, plain->GetColor().GetColorARGB());
    // Without an anchor the origin is the top-left corner, (0, 0).
    EXPECT_EQ((Vector2{0.0f, 0.0f}), plain->GetOrigin());

    const auto* set = dynamic_cast<BoxShape*>(cutscene->GetSceneProps().at("set").graphic);
    ASSERT_NE(nullptr, set);
    // A box with a width and no height is 10 x 0; the anchor is its bottom-right corner.
    EXPECT_EQ(10, set->GetPixelWidth());
    EXPECT_EQ(0, set->GetPixelHeight());
    EXPECT_EQ((Vector2{10.0f, 0.0f}), set->GetOrigin());
    EXPECT_EQ((Vector2{12.0f, -3.5f}), set->GetPosition());
    EXPECT_EQ((Vector2{2.0f, 1.0f}), set->GetScale());
    // The graphic gives degrees, as written in the script, while the key frame further down holds
    // radians: 45 * pi / 180 = 0.785398.
    EXPECT_EQ(45.0f, set->GetRotation());
    EXPECT_EQ(0x80FF0000u, set->GetColor().GetColorARGB());
    EXPECT_EQ(2.0f, set->GetDepth());

    const auto* ring = dynamic_cast<CircleShape*>(cutscene->GetSceneProps().at("ring").graphic);
    ASSERT_NE(nullptr, ring);
    // The width of a circle is its diameter, 2 * 6.
    EXPECT_EQ(12, ring->GetPixelWidth());
    // The kinds are taken in the order sprite, text, box, circle.
    EXPECT_NE(nullptr, dynamic_cast<BoxShape*>(cutscene->GetSceneProps().at("both").graphic));
    // Drawn in ascending depth: ring, plain, set, both.
    ASSERT_EQ(4u, cutscene->GetGraphics().size());
    // Depths are -1 for ring, 0 by default for plain, 2 for set and 5 for both, so ring is drawn
    // first although it stands third in the script.
    EXPECT_EQ(ring, cutscene->GetGraphics()[0]);
    EXPECT_EQ(set, cutscene->GetGraphics()[2]);

    // The initial key frame holds that state, rotation in radians and Linear modes.
    const KeyFrame& initial = cutscene->GetSceneProps().at("set").keyFrames.at(0);
    EXPECT_EQ(0u, initial.time.GetMilliseconds());
    EXPECT_EQ((Vector2{12.0f, -3.5f}), initial.position);
    EXPECT_FLOAT_EQ(0.78539819f, initial.rotation);
    EXPECT_EQ(0x80FF0000u, initial.color.GetColorARGB());
    EXPECT_EQ(InterpolationMode::Linear, initial.positionMode);
}

// Each "time" is a delay after the key frame before it. Values and modes start from the initial
// state and pass from one key frame to the next until a key frame names a new value or asks for
// "original".
TEST(CutsceneScript, KeyFrameTimesAddUpAndValuesAndModesCarryOver)
{
    VantorraTest::CutsceneScripts scripts;
    ReportRecorder reports;
    auto cutscene = scripts.Load(Objects({
        Box("late", R"("initial": false, "key_frames": [{"time": 500, "position.x": 9}])"),
        Box("steps", R"("initial": false, "key_frames": [{"time": 0}, {"time": 1000}, {"time": 1000}])"),
        Box("carry", R"("position.x": 5, "color": "Black", "key_frames": [
            {"time": 100, "position.x": 40, "scale.y": 3, "rotation": 90, "tween.position": "OutBounce",
             "tween.rotation": "InCubic", "color": "0xFF00FF00"},
            {"time": 100, "position.y": 8},
            {"time": 100, "tween.scale": "InOutSine"},
            {"time": 100, "original": true, "position.y": 1}])"),
    }));
    EXPECT_TRUE(reports.Messages().empty());

    // "initial": false leaves out the key frame at 0 ms, so the first one stored is the script's
    // own at 500 ms.
    EXPECT_EQ(std::vector<unsigned>{500}, Times(*cutscene, "late"));
    // The 0 here is the script's first key frame, not an initial one. The two equal delays then
    // add up: 0 + 1000 + 1000 = 2000.
    EXPECT_EQ((std::vector<unsigned>{0, 1000, 2000}), Times(*cutscene, "steps"));
    // The initial key frame is kept here, so index 0 is the initial state and the script's first
    // key frame is frames[1] below.
    EXPECT_EQ((std::vector<unsigned>{0, 100, 200, 300, 400}), Times(*cutscene, "carry"));

    const std::vector<KeyFrame>& frames = cutscene->GetSceneProps().at("carry").keyFrames;
    // Only x is named by this key frame, so y keeps the initial 0.
    EXPECT_EQ((Vector2{40.0f, 0.0f}), frames[1].position);
    // 90 degrees in radians, pi / 2.
    EXPECT_FLOAT_EQ(1.5707964f, frames[1].rotation);
    EXPECT_EQ(InterpolationMode::OutBounce, frames[1].positionMode);
    EXPECT_EQ(InterpolationMode::InCubic, frames[1].rotationMode);
    EXPECT_EQ(InterpolationMode::Linear, frames[1].scaleMode);

    // Only what a key frame names changes; the modes once set carry over.
    EXPECT_EQ((Vector2{40.0f, 8.0f}), frames[2].position);
    // Both parts come from earlier: x from the default of 1 and y from the 3 set by the key frame
    // at 100 ms.
    EXPECT_EQ((Vector2{1.0f, 3.0f}), frames[2].scale);
    EXPECT_FLOAT_EQ(1.5707964f, frames[2].rotation);
    EXPECT_EQ(0xFF00FF00u, frames[2].color.GetColorARGB());
    // The third script key frame names only "tween.scale", so the position mode set two key frames
    // earlier still holds.
    EXPECT_EQ(InterpolationMode::OutBounce, frames[3].positionMode);
    EXPECT_EQ(InterpolationMode::InOutSine, frames[3].scaleMode);

    // "original" starts again from the initial state with Linear modes.
    EXPECT_EQ((Vector2{5.0f, 1.0f}), frames[4].position);
    // The reset comes before the key frame's own values, which is why the position above is (5,
    // 1): x back to the initial 5, y from this key frame. The scale.y of 3 is gone.
    EXPECT_EQ((Vector2{1.0f, 1.0f}), frames[4].scale);
    EXPECT_EQ(0.0f, frames[4].rotation);
    // "Black" from the initial state, fully opaque, in place of the green carried so far.
    EXPECT_EQ(0xFF000000u, frames[4].color.GetColorARGB());
    EXPECT_EQ(InterpolationMode::Linear, frames[4].positionMode);
    EXPECT_EQ(InterpolationMode::Linear, frames[4].rotationMode);

    // Until its first key frame at 500 ms the late box shows its initial state, and it keeps the
    // cutscene going only from then on (the steps box plays until 2000 ms).
    cutscene->Simulate();
    // One step does not reach 500 ms, so x is still 0 and not the 9 of the key frame.
    EXPECT_EQ((Vector2{0.0f, 0.0f}), cutscene->GetSceneProps().at("late").graphic->GetPosition());
}

// Covers times that do not fit: a bad value is reported but still used, and a sum beyond the
// unsigned 32-bit range is held at 4294967295.
TEST(CutsceneScript, OutOfRangeTimesAndDelaysStopAtTheLargestTime)
{
    VantorraTest::CutsceneScripts scripts;
    ReportRecorder reports;
    auto cutscene = scripts.Load(Objects({
        Box("wrapped", R"("initial": false, "key_frames": [{"time": -5}])"),
        Box("summed",
            R"("initial": false, "key_frames": [{"time": 4294967000}, {"time": 1000}, {"time": 5}])"),
    }));
    // JSON integers are read as signed 32-bit values, so 4294967000 is reported as -296 like -5; both
    // keep their low 32 bits.
    EXPECT_EQ(4u, reports.Messages().size());
    // The low 32 bits of -5 are 4294967296 - 5 = 4294967291.
    EXPECT_EQ(std::vector<unsigned>{4294967291u}, Times(*cutscene, "wrapped"));
    // 4294967000 + 1000 would be 4294968000, which wraps round to 704 and would put the key frame
    // before its predecessor. The sum is held at 4294967295 instead, and the next delay of 5
    // leaves it there.
    EXPECT_EQ((std::vector<unsigned>{4294967000u, 4294967295u, 4294967295u}), Times(*cutscene, "summed"));
}

// A marker is "^" followed by digits, and the digits are an index into the parameters counted from
// 0.
TEST(CutsceneScript, ParametersAreReplacedInOnePass)
{
    const std::vector<std::string> ab = {"A", "B"};
    // Holds p0 to p10, so that index 10 exists and can be told apart from index 1 followed by a 0.
    std::vector<std::string> eleven;
    for (int i = 0; i <= 10; ++i)
    {
        eleven.push_back("p" + std::to_string(i));
    }
    // An index past the end leaves its marker as typed, and this includes one too long for a
    // 64-bit integer. Leading zeros do not matter, so ^00 is index 0. For "^0^1" with {"^1",
    // "^0"}, replacing one index after the other would first give "^1^1" and then "^0^0"; a single
    // pass gives "^1^0".
    const struct
    {
        const char* message;
        std::vector<std::string> parameters;
        const char* expected;
    } cases[] = {
        {"^0 and ^1", ab, "A and B"},
        {"^0 and ^1", {}, "^0 and ^1"},
        {"^1^0^1", ab, "BAB"},
        // The whole run of digits is the index: ^1 does not match the start of ^10.
        {"^10 ^1", eleven, "p10 p1"},
        {"^10", ab, "^10"},
        {"^2 stays, ^ alone, ^x and 5^", ab, "^2 stays, ^ alone, ^x and 5^"},
        {"^99999999999999999999999999", ab, "^99999999999999999999999999"},
        {"^00", ab, "A"},
        // Inserted text is never searched again, so a name holding a marker shows as typed.
        {"Hello ^0!", {"^0"}, "Hello ^0!"},
        {"^0^1", {"^1", "^0"}, "^1^0"},
        {"", ab, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(c.expected, CutsceneEntity::ReplaceParameters(c.message, c.parameters));
    }
}

// Texts and sprites that are really built need drawing support, so their tests ask for it in SetUp
// before the body runs.
class CutsceneScriptDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override { VANTORRA_REQUIRE_DRAWING(); }
};

TEST_F(CutsceneScriptDrawingTest, TextsTakeTheirParametersAndSpritesTheirFrames)
{
    VantorraTest::CutsceneScripts scripts;
    const std::string texture = scripts.Path("strip.png");
    // The strip is this wide so that the wrapped frame below still lies on it: x runs from 4464 to
    // 4464 + 16 = 4480 of 8000, and y from 1 to 2 of 2.
    ASSERT_TRUE(VantorraTest::WritePngFile(texture, 8000, 2, [](int, int) { return 0xFFFFFFFFu; }));

    ReportRecorder reports;
    // The texture path is spliced into the JSON without escaping, so it must not contain quotes or
    // backslashes.
    auto cutscene = scripts.Load(
        Objects({R"({"name": "title", "graphic": {"text": {"message": "^0 and ^1", "size": 30}}})",
                 R"({"name": "plain", "graphic": {"text": {"message": "No ^2 here"}}})",
                 R"({"name": "whole", "graphic": {"text": {"message": "hidden"}, "sprite": ")" + texture +
                     R"("}})",
                 R"({"name": "framed", "graphic": {"sprite": {"texture": ")" + texture +
                     R"(", "x": 70000, "y": 1, "width": 16, "height": 1}}})"}),
        {"Anna", "Ben"});
    // The first script loaded here is written as script0.json, so another Load before this one
    // would change the expected path. The upper bound is the largest unsigned 16-bit value.
    const std::string xRange =
        "mvxDataError: \"x\" is out of range for Sprite Graphic on Cutscene Script: \"" +
        scripts.Path("script0.json") + "\" (Expected: 0 <= _value(70000)_ <= 65535";
    // The x is the only thing reported. A marker without a parameter and an object with two kinds
    // of graphic pass silently.
    EXPECT_EQ(std::vector<std::string>{xRange}, reports.Messages());

    const auto& props = cutscene->GetSceneProps();
    const auto* title = dynamic_cast<Text*>(props.at("title").graphic);
    ASSERT_NE(nullptr, title);
    EXPECT_EQ("Anna and Ben", title->GetText());
    EXPECT_FLOAT_EQ(30.0f, title->GetPixelSize());
    // The exact width depends on the font, so only a width above zero is asked for.
    EXPECT_GT(title->GetPixelWidth(), 0);

    const auto* plain = dynamic_cast<Text*>(props.at("plain").graphic);
    ASSERT_NE(nullptr, plain);
    // Two parameters give indices 0 and 1, so ^2 stays in the text.
    EXPECT_EQ("No ^2 here", plain->GetText());
    // The script names neither size nor font here, so this and the next check show the defaults.
    EXPECT_FLOAT_EQ(25.0f, plain->GetPixelSize());
    EXPECT_EQ(Moravel::Graphics::BuiltInFontName, plain->GetFontName());

    // With both a sprite and a text only the sprite is made.
    const auto* whole = dynamic_cast<Sprite*>(props.at("whole").graphic);
    ASSERT_NE(nullptr, whole);
    // A sprite given only by filename covers the whole texture.
    EXPECT_EQ(8000, whole->GetPixelWidth());
    const auto* framed = dynamic_cast<Sprite*>(props.at("framed").graphic);
    ASSERT_NE(nullptr, framed);
    // 70000 keeps its low 16 bits: 70000 - 65536.
    EXPECT_FLOAT_EQ(4464.0f, framed->GetSpriteFrame().x);
    EXPECT_FLOAT_EQ(1.0f, framed->GetSpriteFrame().y);
    EXPECT_EQ(16, framed->GetPixelWidth());
}

} // namespace

// The track authoring tool: its output is what is committed, and tiles chain end to end.

#include "support/log_capture.h"
#include "support/test_paths.h"
#include "track_layout.h"

#include "moravel/core/mv_json_file.h"
#include "moravel/system/mv_file_utilities.h"

#include <gtest/gtest.h>

namespace
{

using VantorraTest::ReadTextFile;
using VantorraTest::SourceDirectory;

// Checks the track builder at two levels. The first test runs the whole build into a scratch
// folder and compares each file it reports with the committed one of the same relative path. The
// second bypasses the files and lays out a small recipe written inline, then checks the resulting
// tile and object matrices against positions worked out by hand.
TEST(TrackBuilder, RegeneratesTheCommittedTilesAndTracks)
{
    VantorraTest::ScratchFolder output;
    ASSERT_TRUE(Moravel::System::CreateDirectory(output.File("data/track_segments")));
    ASSERT_TRUE(Moravel::System::CreateDirectory(output.File("data/tracks")));
    std::vector<std::string> written;
    std::string error;
    ASSERT_TRUE(TrackBuilder::BuildAll(SourceDirectory() + "/tools/track_builder", output.Path(),
                                       SourceDirectory() + "/data/track_objects/track_objects_list.json", written,
                                       error))
        << error;
    // A lower bound of 36 files, so new tiles or tracks need no change here, while a build
    // reporting nothing cannot pass through an empty loop.
    ASSERT_LE(2u * 12 + 1 + 11, written.size());
    for (const std::string& file : written)
    {
        const std::string made = ReadTextFile(output.File(file));
        ASSERT_FALSE(made.empty()) << file;
        EXPECT_TRUE(made == ReadTextFile(SourceDirectory() + "/" + file))
            << file << " differs from the committed file: rebuild the target \"tracks\"";
    }
}

TEST(TrackBuilder, TracksChainTheirTilesAndPlaceObjectsOnTheRoad)
{
    // The real tile definitions are used, so changing the start's length or the curve's radius
    // changes the expected positions below.
    std::vector<TrackBuilder::Tile> tiles;
    std::string error;
    ASSERT_TRUE(TrackBuilder::LoadTiles(SourceDirectory() + "/tools/track_builder", tiles, error)) << error;
    const Moravel::Core::DynamicStructure recipe = Moravel::Core::ParseJson(R"({
        "origin": [10, 0, 5], "heading": 90,
        "tiles": ["start", "curve_right_90", "straight_10", "finish"],
        "objects": [{"type": "domino", "tile": 2, "along": 0.5, "across": [-2, 2], "turn": 90},
                    {"type": "oil_spill", "tile": 0}]})");
    std::vector<Vantorra::TrackTileRecord> tileRecords;
    std::vector<Vantorra::TrackObjectRecord> objectRecords;
    ASSERT_TRUE(TrackBuilder::LayOutTrack(recipe, tiles, TrackBuilder::LoadObjectTypes(""), tileRecords,
                                          objectRecords, error))
        << error;
    ASSERT_EQ(4u, tileRecords.size());
    EXPECT_EQ(0, tileRecords[0].segmentIndex);
    // The finish is fourth in the recipe but has index 1: segmentIndex is not the tile's position
    // along the track.
    EXPECT_EQ(1, tileRecords[3].segmentIndex);
    // Heading 90 turns the start toward -x; the start is 12 long, then a right quarter of radius 20
    // leads back to -z, so the straight starts at (10 - 12 - 20, 0, 5 - 20).
    const Moravel::Math::Matrix4& straight = tileRecords[2].transform;
    EXPECT_NEAR(-22.0f, straight.m[12], 1e-4f);
    EXPECT_NEAR(-15.0f, straight.m[14], 1e-4f);
    // The quarter turn right cancels the starting heading of 90, so the straight is unrotated.
    EXPECT_NEAR(1.0f, straight.m[0], 1e-6f);
    // The two "across" values make two records from one recipe entry, and the oil spill follows
    // them.
    ASSERT_EQ(3u, objectRecords.size());
    EXPECT_EQ(9, objectRecords[0].objectIndex);
    EXPECT_EQ(6, objectRecords[2].objectIndex);
    // The dominoes stand 2 either side of the straight's middle (5 along it), turned a quarter.
    EXPECT_NEAR(-24.0f, objectRecords[0].transform.m[12], 1e-4f);
    // From the straight's start at (-22, -15), 5 along -z gives z = -20, and 2 to either side
    // gives x = -24 and -20.
    EXPECT_NEAR(-20.0f, objectRecords[0].transform.m[14], 1e-4f);
    EXPECT_NEAR(-20.0f, objectRecords[1].transform.m[12], 1e-4f);

    // The first tile is valid, so the failure must come from the second, and the message has to
    // name it.
    const Moravel::Core::DynamicStructure unknown =
        Moravel::Core::ParseJson(R"({"tiles": ["start", "hairpin"]})");
    EXPECT_FALSE(TrackBuilder::LayOutTrack(unknown, tiles, {}, tileRecords, objectRecords, error));
    EXPECT_NE(std::string::npos, error.find("unknown tile \"hairpin\""));
}

} // namespace

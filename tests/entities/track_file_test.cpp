// The track file's records off a stream: what the authoring tool writes is what the game reads, and a
// file cut short anywhere is refused rather than read with earlier values.

#include "entities/track_file.h"
#include "entities/track_test_support.h"
#include "support/report_recorder.h"
#include "support/test_paths.h"
#include "support/track_file_checks.h"

#include <gtest/gtest.h>

namespace
{

using Moravel::Math::CreateTranslationMatrix;
using Vantorra::TrackObjectRecord;
using Vantorra::TrackTileRecord;
namespace TrackFile = Vantorra::TrackFile;

// The bytes are compared with those of a second writer before they are read back. A round trip
// alone would miss a mistake that writer and reader share.
TEST(TrackFile, WrittenRecordsReadBackAsTheyWere)
{
    // The changed cells make the matrix uneven, so swapped or transposed values would show. The
    // numbers are exact in binary, which is why plain equality is enough.
    Moravel::Math::Matrix4 turned = CreateTranslationMatrix(1.5f, -2, 300);
    turned.m[0] = 0.25f;
    turned.m[9] = -0.75f;
    // 65535 and 255 are the largest values that two bytes and one byte can hold, so a narrower or
    // signed field would show.
    const std::vector<TrackTileRecord> tiles = {{0, Moravel::Math::Matrix4(), 0}, {65535, turned, 255}, {1, turned, 3}};
    const std::vector<TrackObjectRecord> objects = {{7, turned}, {0, CreateTranslationMatrix(0, 0, -4)}};
    const std::string bytes = TrackFile::Format(tiles, objects);
    // The same bytes as the tests' own writer lays out.
    VantorraTest::TrackWriter writer;
    writer.Tile(0).Tile(65535, turned, 255).Tile(1, turned, 3).Object(7, turned).Object(0, CreateTranslationMatrix(0, 0, -4));
    EXPECT_EQ(writer.Bytes(), bytes);
    // A tile takes 67 bytes: 2 for the index, 64 for sixteen floats and 1 for the flags. An object
    // has no flags and takes 66. With a tag and a count before each list, the total is 345.
    EXPECT_EQ(4u + 2 + 3 * 67 + 4 + 2 + 2 * 66, bytes.size());

    std::istringstream input(bytes);
    std::vector<TrackTileRecord> readTiles;
    std::vector<TrackObjectRecord> readObjects;
    // The reads must follow the order of the file, since each starts where the last one stopped.
    ASSERT_TRUE(TrackFile::ReadTag(input, TrackFile::kTileTag));
    ASSERT_TRUE(TrackFile::ReadTiles(input, readTiles));
    ASSERT_TRUE(TrackFile::ReadTag(input, TrackFile::kObjectTag));
    ASSERT_TRUE(TrackFile::ReadObjects(input, readObjects));
    ASSERT_EQ(3u, readTiles.size());
    EXPECT_EQ(65535, readTiles[1].segmentIndex);
    EXPECT_EQ(turned, readTiles[1].transform);
    EXPECT_EQ(255, readTiles[1].flags);
    ASSERT_EQ(2u, readObjects.size());
    EXPECT_EQ(7, readObjects[0].objectIndex);
    EXPECT_EQ(turned, readObjects[0].transform);
}

TEST(TrackFile, EveryCutShortFileIsRefused)
{
    const std::string whole =
        VantorraTest::ReadTextFile(VantorraTest::SourceDirectory() + "/tests/fixtures/tracks/two_tiles.trk");
    // Two tiles and one object make 212 bytes. A changed fixture is caught here rather than in the
    // loop.
    ASSERT_EQ(4u + 2 + 2 * 67 + 4 + 2 + 66, whole.size());
    // Runs from no bytes up to and including the full length, so one round has to succeed.
    for (size_t length = 0; length <= whole.size(); ++length)
    {
        const std::string bytes = whole.substr(0, length);
        EXPECT_EQ("", VantorraTest::CheckTrackReader(reinterpret_cast<const std::uint8_t*>(bytes.data()), length))
            << length;
        std::istringstream input(bytes);
        std::vector<TrackTileRecord> tiles;
        std::vector<TrackObjectRecord> objects;
        // The chain stops at the first refusal, so nothing is read past a broken part.
        const bool read = TrackFile::ReadTag(input, TrackFile::kTileTag) && TrackFile::ReadTiles(input, tiles) &&
                          TrackFile::ReadTag(input, TrackFile::kObjectTag) && TrackFile::ReadObjects(input, objects);
        EXPECT_EQ(length == whole.size(), read) << length;
    }
}

TEST(TrackFile, TheFuzzPropertiesHoldForTheFixtures)
{
    // Both files go through both checks, so each reader also meets bytes that are not in its
    // format.
    for (const char* name : {"objects_catalogue.json", "two_tiles.trk"})
    {
        const std::string bytes =
            VantorraTest::ReadTextFile(VantorraTest::SourceDirectory() + "/tests/fixtures/tracks/" + name);
        // An empty fixture would tell nothing about the readers.
        ASSERT_FALSE(bytes.empty()) << name;
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        EXPECT_EQ("", VantorraTest::CheckTrackReader(data, bytes.size())) << name;
        VantorraTest::ReportRecorder reports;
        EXPECT_EQ("", VantorraTest::CheckCatalogueReaders(data, bytes.size())) << name;
    }
}

} // namespace

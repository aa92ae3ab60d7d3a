// Every committed image and sprite sheet, the hostile inputs and whatever the fuzzers found included, keeps
// the properties the fuzz targets check; the well-formed ones decode or load, the hostile ones never do.

#include "moravel/graphics/extensions/mv_texture_packer_loader.h"
#include "moravel/graphics/mv_sprite_manager.h"
#include "support/data_fixtures.h"
#include "support/image_file_checks.h"
#include "support/log_capture.h"
#include "support/report_recorder.h"
#include "support/sprite_drawing.h"
#include "support/working_folder_scope.h"

#include <gtest/gtest.h>

namespace
{

std::string FileBytes(const std::string& file)
{
    return VantorraTest::ReadTextFile(file);
}

const std::uint8_t* Data(const std::string& bytes)
{
    return reinterpret_cast<const std::uint8_t*>(bytes.data());
}

TEST(ImageReaderRegression, EveryImageFixtureKeepsTheDecoderProperties)
{
    VantorraTest::ReportRecorder reports;
    const std::vector<std::string> files = VantorraTest::FixtureFilesBelow("images");
    ASSERT_GE(files.size(), 8u);
    for (const std::string& file : files)
    {
        const std::string bytes = FileBytes(file);
        VantorraTest::StandardOutputCapture quiet;
        const std::string broken = VantorraTest::CheckImageDecoder(Data(bytes), bytes.size());
        const bool decoded =
            !mvImplementation::LoadImageFileData(bytes.data(), static_cast<int>(bytes.size())).Empty();
        quiet.Finish();
        EXPECT_EQ("", broken) << file;
        EXPECT_NE(VantorraTest::IsHostileFixture(file), decoded) << file;
    }
}

// The sheets name their texture "sheet.png", which they get here as a file kept until the process ends
// under its whole path: the registry keeps every sheet and a refused sheet's texture stays loaded, so every
// later graphics context of the process loads them again.
std::string WithKeptSheetTexture(std::string bytes, const std::string& texture)
{
    const std::string named = std::string("\"") + VantorraTest::kSheetTextureName + "\"";
    const std::string kept = "\"" + texture + "\"";
    for (std::size_t at = bytes.find(named); std::string::npos != at;
         at = bytes.find(named, at + kept.size()))
    {
        bytes.replace(at, named.size(), kept);
    }
    return bytes;
}

// A sheet that loads has its texture; the well-formed sheets load without a report from their own reader,
// the hostile ones are refused or reported (a report ends the game).
TEST(ImageReaderRegression, EverySpriteSheetFixtureKeepsTheReaderProperties)
{
    VANTORRA_REQUIRE_DRAWING();
    const VantorraTest::ScratchFolder kept{VantorraTest::KeptUntilExit{}};
    const std::string texture = kept.File(VantorraTest::kSheetTextureName);
    ASSERT_TRUE(VantorraTest::WriteSheetTexture(texture));
    VantorraTest::ScratchFolder scratch;
    VantorraTest::WorkingFolderScope workingFolder(scratch.Path());
    ASSERT_TRUE(workingFolder.Entered());
    const std::vector<std::string> files = VantorraTest::FixtureFilesBelow("sprite_sheets");
    ASSERT_GE(files.size(), 5u);
    int sheet = 0;
    for (const std::string& file : files)
    {
        const std::string bytes = WithKeptSheetTexture(FileBytes(file), texture);
        VantorraTest::StandardOutputCapture quiet;
        std::string broken;
        {
            VantorraTest::ReportRecorder checkReports;
            broken = VantorraTest::CheckSpriteSheetReaders(Data(bytes), bytes.size());
        }
        // The check's own sheet file, read again by the reader of its kind under a name of this test.
        VantorraTest::ReportRecorder reports;
        const std::string name = "image_regression_sheet_" + std::to_string(++sheet);
        const bool packed = std::string::npos != file.find("texture_packer");
        const bool loaded =
            packed ? Moravel::Graphics::LoadTexturePackerSpriteSheet(name, VantorraTest::kCheckedSheetFile)
                   : Moravel::Graphics::SpriteManager::LoadSpriteSheet(name, VantorraTest::kCheckedSheetFile);
        quiet.Finish();
        EXPECT_EQ("", broken) << file;
        VantorraTest::ExpectFixtureOutcome(file, loaded, reports.Messages());
        if (!VantorraTest::IsHostileFixture(file))
        {
            EXPECT_TRUE(Moravel::Graphics::SpriteManager::GetSpriteSheetTexture(name).IsValid()) << file;
        }
    }
}

} // namespace

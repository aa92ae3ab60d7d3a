/*
 * Checks the picture generator from its complete output down to its parts. The first tests run the
 * whole generation into a scratch folder, compare each generated file with the committed one, and
 * require a readable error when the source folder is missing. The others use small canvases whose
 * results can be worked out by hand: one follows pictures through packing into frames and texture,
 * the other writes PNG files and decodes them again with stb_image. Sheet frames are read only
 * after Pack has placed them.
 */
#include "picture_catalogue.h"
#include "picture_files.h"
#include "support/log_capture.h"
#include "support/test_paths.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <stb_image.h>
#include <string>
#include <vector>

namespace
{

using Pictures::Canvas;
using Pictures::GeneratedFiles;
using Pictures::GeneratePictures;
using Pictures::Hex;
using Pictures::Rectangle;
using Pictures::SheetBuilder;
using Pictures::SheetFrame;
using Pictures::Solid;
using Pictures::WritePng;

// A file that cannot be opened gives an empty vector and no error, so callers must check for
// emptiness. Binary mode keeps the bytes unchanged on every platform.
std::vector<char> ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The committed pictures are the generator's output: a change to the drawing code that is not
// followed by regenerating them (cmake --build <build> --target pictures) fails here.
TEST(PictureGenerator, ReproducesTheCommittedPicturesByteForByte)
{
    // Output goes to a scratch folder, so the committed files stay untouched and can serve as the
    // reference.
    VantorraTest::ScratchFolder output;
    std::string error;
    ASSERT_TRUE(GeneratePictures(VantorraTest::SourceDirectory(), output.Path(), error)) << error;
    for (const std::string& file : GeneratedFiles())
    {
        const std::vector<char> generated = ReadFile(output.File(file));
        const std::vector<char> committed = ReadFile(VantorraTest::SourceDirectory() + "/" + file);
        // Without this check, a file missing on both sides would compare as two empty vectors and
        // pass.
        ASSERT_FALSE(generated.empty()) << file << " was not written";
        // Comparing inside EXPECT_TRUE keeps a failure to one line; EXPECT_EQ would print the
        // contents of both vectors.
        EXPECT_TRUE(generated == committed) << file << " differs from the committed file";
    }
}

TEST(PictureGenerator, MissingFontIsAnErrorNotACrash)
{
    VantorraTest::ScratchFolder output;
    std::string error;
    EXPECT_FALSE(GeneratePictures(output.Path() + "/nowhere", output.Path(), error));
    EXPECT_NE(std::string::npos, error.find("candal.ttf")) << error;
}

TEST(SheetBuilder, PacksPicturesApartAndCutsNineSlicesIntoTouchingPieces)
{
    SheetBuilder sheet(128);
    sheet.Add("wide", Canvas(100, 20));
    sheet.Add("small", Canvas(30, 30));
    Canvas panel(50, 40);
    panel.Fill(Rectangle(0, 0, 50, 40), Hex(0xFF112233));
    // The borders are left 10, top 12, right 14 and bottom 8. The 50 x 40 panel thus keeps a
    // middle of 26 x 20, the numbers checked below.
    sheet.AddNineSlice("panel", panel, 10, 12, 14, 8);
    sheet.Pack();

    const std::vector<SheetFrame>& frames = sheet.Frames();
    // Two single pictures and nine pieces. This has to be an ASSERT, because the lines below index
    // up to the last frame.
    ASSERT_EQ(11u, frames.size());
    // The wide picture fills the first row, so the next one starts a new row below a gutter.
    EXPECT_EQ(8, frames[0].x);
    EXPECT_EQ(8, frames[0].y);
    EXPECT_EQ(8, frames[1].x);
    // 36 is the gutter of 8, the wide picture's 20 and another 8. Beside the wide picture, the
    // small one would end at 8 + 100 + 8 + 30 = 146, beyond the 128 given to the builder.
    EXPECT_EQ(36, frames[1].y);
    // The nine pieces tile the panel row by row without gaps.
    const SheetFrame* pieces = &frames[2];
    EXPECT_EQ("panel0", pieces[0].name);
    EXPECT_EQ("panel8", pieces[8].name);
    EXPECT_EQ(pieces[0].x + 10, pieces[1].x);
    EXPECT_EQ(pieces[1].x + 26, pieces[2].x);
    EXPECT_EQ(14, pieces[2].width);
    EXPECT_EQ(pieces[0].y + 12, pieces[3].y);
    EXPECT_EQ(20, pieces[4].height);
    EXPECT_EQ(8, pieces[8].height);
    EXPECT_EQ(pieces[0].x + 50, pieces[8].x + pieces[8].width);
    for (const SheetFrame& frame : frames)
    {
        EXPECT_LE(frame.x + frame.width, sheet.Texture().Width()) << frame.name;
        EXPECT_LE(frame.y + frame.height, sheet.Texture().Height()) << frame.name;
    }
    // The texture holds the panel's pixels where its frames say.
    EXPECT_NEAR(0x22 / 255.0f, sheet.Texture().Pixel(pieces[4].x, pieces[4].y).green, 1e-6f);
    // The pixel just left of the panel belongs to the gutter and stays clear.
    EXPECT_EQ(0.0f, sheet.Texture().Pixel(pieces[0].x - 1, pieces[0].y).alpha);
}

TEST(PictureFiles, PngKeepsColourAndAlphaAndDropsAlphaOnlyWhenOpaque)
{
    VantorraTest::ScratchFolder folder;
    Canvas clear(4, 2);
    // Fills only the left two of four columns with half-transparent orange, so the file holds both
    // partial and zero alpha.
    clear.Fill(Rectangle(0, 0, 2, 2), Hex(0x80FF8000));
    Canvas opaque(4, 2);
    opaque.FillAll(Solid(Hex(0xFF0D1526)));
    std::string error;
    ASSERT_TRUE(WritePng(clear, folder.File("clear.png"), error)) << error;
    ASSERT_TRUE(WritePng(opaque, folder.File("opaque.png"), error)) << error;

    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(folder.File("clear.png").c_str(), &width, &height, &channels, 4);
    ASSERT_NE(nullptr, pixels);
    // stb_image reports the channels stored in the file here, even though four were requested for
    // the pixels.
    EXPECT_EQ(4, channels);
    EXPECT_EQ((std::vector<int>{255, 128, 0, 128}),
              (std::vector<int>{pixels[0], pixels[1], pixels[2], pixels[3]}));
    // Pixel 2 of the first row is the first one outside the filled rectangle.
    EXPECT_EQ(0, pixels[2 * 4 + 3]);
    stbi_image_free(pixels);
    pixels = stbi_load(folder.File("opaque.png").c_str(), &width, &height, &channels, 4);
    ASSERT_NE(nullptr, pixels);
    EXPECT_EQ(3, channels);
    // Byte 28 starts pixel 7, the last of the 4 x 2 picture. Its 255 is supplied by stb_image, as
    // the file has no alpha channel.
    EXPECT_EQ((std::vector<int>{0x0D, 0x15, 0x26, 255}),
              (std::vector<int>{pixels[28], pixels[29], pixels[30], pixels[31]}));
    stbi_image_free(pixels);
}

} // namespace

#include "moravel/graphics/implementation/mvi_image_prefetch.h"
#include "moravel/graphics/implementation/mvi_texture_data.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "support/graphics_context_scope.h"
#include "support/log_capture.h"
#include "support/report_recorder.h"

#include <GL/glew.h>
#include <cstdint>
#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;
using mvImplementation::PixelBuffer;

// A picture of the size whose texels count up from the seed, half of them partly transparent, written as
// a PNG file.
void WritePicture(const std::string& path, int width, int height, int seed)
{
    Bytes texels(static_cast<size_t>(width * height * 4));
    for (size_t index = 0; index < texels.size(); ++index)
    {
        texels[index] = static_cast<std::uint8_t>(index * 7 + static_cast<size_t>(seed));
    }
    ASSERT_NE(0, stbi_write_png(path.c_str(), width, height, 4, texels.data(), width * 4)) << path;
}

Bytes BytesOf(const PixelBuffer& pixels)
{
    return Bytes(pixels.Data(), pixels.Data() + pixels.Size());
}

class ImagePrefetchTest : public ::testing::Test
{
protected:
    void TearDown() override { mvImplementation::StopImagePrefetch(); }

    VantorraTest::ScratchFolder mFolder;
};

// Pictures asked for ahead come back as the texture manager's own decoding gives them, each taken once; a
// file not asked for, and one that cannot be decoded, come back empty and the thread reports nothing.
TEST_F(ImagePrefetchTest, PicturesComeBackAsTheTextureManagerDecodesThemOnce)
{
    std::vector<std::string> pictures;
    for (int index = 0; index < 6; ++index)
    {
        pictures.push_back(mFolder.File("picture" + std::to_string(index) + ".png"));
        WritePicture(pictures.back(), 40 + index * 9, 17 + index, index);
    }
    const std::string missing = mFolder.File("missing.png");
    VantorraTest::ReportRecorder reports;
    for (const std::string& picture : pictures)
    {
        mvImplementation::PrefetchImageFile(picture);
    }
    mvImplementation::PrefetchImageFile(missing);
    mvImplementation::PrefetchImageFile(pictures.front());

    // Taken in another order than asked: some are still being decoded, some wait in the queue.
    for (auto picture = pictures.rbegin(); picture != pictures.rend(); ++picture)
    {
        const PixelBuffer ahead = mvImplementation::TakePrefetchedImage(*picture);
        const PixelBuffer own = mvImplementation::LoadImageFile(*picture);
        ASSERT_FALSE(ahead.Empty()) << *picture;
        EXPECT_EQ(own.width, ahead.width) << *picture;
        EXPECT_EQ(own.height, ahead.height) << *picture;
        EXPECT_EQ(BytesOf(own), BytesOf(ahead)) << *picture;
        EXPECT_TRUE(mvImplementation::TakePrefetchedImage(*picture).Empty()) << *picture << " taken twice";
    }
    EXPECT_TRUE(mvImplementation::TakePrefetchedImage(missing).Empty());
    EXPECT_TRUE(mvImplementation::TakePrefetchedImage(mFolder.File("never_asked.png")).Empty());
    EXPECT_TRUE(reports.Messages().empty()) << reports.Messages().front();
}

// The texture manager makes a file's texture from the pixels decoded ahead: a picture changed on disk after
// it was decoded still shows as it was then. What a stop forgot is decoded from its file again.
TEST_F(ImagePrefetchTest, TheTextureManagerTakesThePicturesDecodedAhead)
{
    VantorraTest::GraphicsContextScope graphics;
    ASSERT_TRUE(graphics.Context().IsValid()) << graphics.Context().Error();
    const std::string ahead = mFolder.File("ahead.png");
    const std::string forgotten = mFolder.File("forgotten.png");
    WritePicture(ahead, 8, 4, 1);
    WritePicture(forgotten, 8, 4, 1);
    const Bytes before = BytesOf(mvImplementation::LoadImageFile(ahead));
    mvImplementation::PrefetchImageFile(ahead);
    mvImplementation::PrefetchImageFile(forgotten);
    // The thread decodes in order: once a file asked for later is taken, both are decoded.
    const std::string later = mFolder.File("later.png");
    mvImplementation::PrefetchImageFile(later);
    mvImplementation::TakePrefetchedImage(later);
    WritePicture(ahead, 8, 4, 50);
    WritePicture(forgotten, 8, 4, 50);
    const Bytes after = BytesOf(mvImplementation::LoadImageFile(ahead));
    ASSERT_NE(before, after);

    const auto textureBytes = [](const Moravel::Graphics::TextureHandle& texture)
    {
        Bytes texels(8 * 4 * 4, 0);
        glBindTexture(GL_TEXTURE_2D, Moravel::Graphics::theTextureManager.GetOpenGLTexture(texture));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        return texels;
    };
    const Moravel::Graphics::TextureHandle fromAhead =
        Moravel::Graphics::theTextureManager.CreateTextureFromFile(ahead, false);
    EXPECT_EQ(before, textureBytes(fromAhead)) << "the texture was not made from the pixels decoded ahead";
    mvImplementation::StopImagePrefetch();
    const Moravel::Graphics::TextureHandle fromFile =
        Moravel::Graphics::theTextureManager.CreateTextureFromFile(forgotten, false);
    EXPECT_EQ(after, textureBytes(fromFile)) << "a picture the stop forgot was not decoded from its file";
    Moravel::Graphics::theTextureManager.DestroyTexture(fromAhead);
    Moravel::Graphics::theTextureManager.DestroyTexture(fromFile);
}

} // namespace

// The application icon as desktops read it: the committed files of every size of the hicolor theme, each
// a square PNG of the size its folder names, a tile on a clear background.

#include "picture_app_icon.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <string>
#include <vector>

namespace
{

struct IconPixels
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;

    const unsigned char* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

IconPixels LoadIcon(const std::string& path)
{
    IconPixels icon;
    int channels = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &icon.width, &icon.height, &channels, 4);
    if (nullptr != pixels)
    {
        icon.rgba.assign(pixels, pixels + static_cast<size_t>(icon.width) * icon.height * 4);
        stbi_image_free(pixels);
    }
    return icon;
}

// From the menus' 16 pixels to the 512 of a software centre's page, every size in a folder named after it.
TEST(AppIcon, EverySizeOfTheThemeIsCommittedWhereTheThemeLooksForIt)
{
    EXPECT_EQ((std::vector<int>{16, 22, 24, 32, 48, 64, 128, 256, 512}), Pictures::AppIconSizes());
    EXPECT_EQ("data/icons/hicolor/64x64/apps/com.quillmoss.Vantorra.png", Pictures::AppIconPath(64));
    for (int size : Pictures::AppIconSizes())
    {
        SCOPED_TRACE(size);
        const IconPixels icon = LoadIcon(VantorraTest::SourceDirectory() + "/" + Pictures::AppIconPath(size));
        ASSERT_FALSE(icon.rgba.empty());
        EXPECT_EQ(size, icon.width);
        EXPECT_EQ(size, icon.height);
    }
}

// The tile's corners are rounded off onto a clear background, so the icon sits on any panel colour; its
// middle is opaque, so the letter never shows the panel through it.
TEST(AppIcon, TheTileIsOpaqueInsideItsRoundedCornersAndClearOutside)
{
    for (int size : Pictures::AppIconSizes())
    {
        SCOPED_TRACE(size);
        const IconPixels icon = LoadIcon(VantorraTest::SourceDirectory() + "/" + Pictures::AppIconPath(size));
        ASSERT_EQ(size, icon.width);
        const int last = size - 1;
        for (int x : {0, last})
        {
            for (int y : {0, last})
            {
                EXPECT_EQ(0, icon.At(x, y)[3]) << "corner " << x << "," << y;
            }
        }
        EXPECT_EQ(255, icon.At(size / 2, size / 2)[3]);
        EXPECT_EQ(255, icon.At(size / 2, size / 4)[3]);
    }
}

} // namespace

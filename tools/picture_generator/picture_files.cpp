/*
 * Canvases become PNG files here, alone or packed into sprite sheets. SheetBuilder collects
 * pictures with their frames, Pack places them in rows on one texture and moves the frames from
 * picture to texture coordinates, and either writer then saves the texture and describes the
 * frames in JSON. Pack has to run after the last picture is added and before a writer is called.
 * Both writers save the image first, so when that fails the JSON file is not touched.
 */
#include "picture_files.h"

#include "moravel/core/mv_dynamic_structure.h"
#include "moravel/core/mv_json_file.h"

#include <algorithm>
#include <fstream>
#include <stb/stb_image_write.h>

namespace Pictures
{

namespace
{

using Moravel::Core::DynamicStructure;
using Moravel::Core::int32;

// Clear pixels around every picture of a sheet: enough for the smallest mipmaps the game draws.
const int kGutter = 8;

// Callback for stb_image_write, with the byte vector as its context. It appends, so the result is
// the same whether the encoded data arrives in one piece or several.
void AppendBytes(void* context, void* data, int size)
{
    auto* bytes = static_cast<std::vector<unsigned char>*>(context);
    const auto* begin = static_cast<const unsigned char*>(data);
    bytes->insert(bytes->end(), begin, begin + size);
}

DynamicStructure Integer(int value)
{
    return DynamicStructure(static_cast<int32>(value));
}

bool SaveJson(const std::string& path, const DynamicStructure& document, std::string& error)
{
    if (!Moravel::Core::SaveJsonFile(path, document, true))
    {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace

bool WritePng(const Canvas& canvas, const std::string& path, std::string& error)
{
    // The channel count has to agree in three places below: the bytes taken from the canvas, the
    // encoder's channel argument and the row stride.
    const int channels = canvas.IsOpaque() ? 3 : 4;
    const std::vector<std::uint8_t> pixels = canvas.ToBytes(channels);
    // The picture is encoded in memory first, so a failed encoding leaves an existing file at this
    // path as it was.
    std::vector<unsigned char> png;
    // A global of stb_image_write, so the setting stays in force for later callers as well.
    stbi_write_png_compression_level = 9;
    // The last argument is the row stride in bytes: an opaque canvas 128 pixels wide has rows of
    // 384.
    if (!stbi_write_png_to_func(&AppendBytes, &png, canvas.Width(), canvas.Height(), channels, pixels.data(),
                                canvas.Width() * channels))
    {
        error = "cannot encode " + path;
        return false;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // One test covers opening and writing, since a stream that failed to open is already in a
    // failed state.
    if (!file)
    {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

SheetBuilder::SheetBuilder(int width) : mWidth(width) {}

// A single picture is an item with one frame that covers it whole.
void SheetBuilder::Add(const std::string& name, const Canvas& picture)
{
    mItems.push_back({picture, {{name, 0, 0, picture.Width(), picture.Height()}}});
}

void SheetBuilder::AddNineSlice(const std::string& baseName, const Canvas& panel, int left, int top,
                                int right, int bottom)
{
    // Four cut lines bound three columns. A panel 56 wide with margins of 24 is cut at 0, 24, 32
    // and 56, giving widths of 24, 8 and 24. The two margins must add up to less than the panel's
    // size, or the middle piece has no width left.
    const int columns[4] = {0, left, panel.Width() - right, panel.Width()};
    const int rows[4] = {0, top, panel.Height() - bottom, panel.Height()};
    Item item{panel, {}};
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            item.frames.push_back({baseName + std::to_string(row * 3 + column), columns[column], rows[row],
                                   columns[column + 1] - columns[column], rows[row + 1] - rows[row]});
        }
    }
    // One item with nine frames, so Pack moves the panel as a whole and the pieces stay together.
    mItems.push_back(item);
}

void SheetBuilder::Pack()
{
    struct Place
    {
        int x, y;
    };
    // Runs parallel to mItems: places[i] is the top left corner of mItems[i].
    std::vector<Place> places;
    int x = kGutter;
    int y = kGutter;
    int rowHeight = 0;
    for (const Item& item : mItems)
    {
        // A row's first picture never wraps, so a very wide one does not leave an empty row above
        // it. On a sheet 1024 wide, seven pictures of 128 fit a row: the seventh starts at 824 and
        // ends with its gutter at 960, while an eighth would need 1096.
        if (x > kGutter && x + item.picture.Width() + kGutter > mWidth)
        {
            x = kGutter;
            y += rowHeight + kGutter;
            rowHeight = 0;
        }
        places.push_back({x, y});
        x += item.picture.Width() + kGutter;
        rowHeight = std::max(rowHeight, item.picture.Height());
    }
    // Rounds the height up to a multiple of 4: one row of 50-pixel pictures needs 8 + 50 + 8 = 66
    // and gets 68.
    const int height = (y + rowHeight + kGutter + 3) / 4 * 4;
    mTexture = Canvas(mWidth, height);
    // Packing again starts from the items, so old frames must not remain.
    mFrames.clear();
    for (size_t i = 0; i < mItems.size(); ++i)
    {
        mTexture.Copy(mItems[i].picture, places[i].x, places[i].y);
        // Taken by value on purpose: the item's own frames stay relative to its picture, and a
        // second Pack would not add the offset twice.
        for (SheetFrame frame : mItems[i].frames)
        {
            frame.x += places[i].x;
            frame.y += places[i].y;
            mFrames.push_back(frame);
        }
    }
}

bool SheetBuilder::WriteFrameworkSheet(const std::string& jsonPath, const std::string& imagePath,
                                       const std::string& texturePathInGame, std::string& error)
{
    if (!WritePng(mTexture, imagePath, error))
    {
        return false;
    }
    DynamicStructure sprites = DynamicStructure::EmptyArray();
    for (const SheetFrame& frame : mFrames)
    {
        sprites.PushValue(DynamicStructure{{"name", DynamicStructure(frame.name)},
                                           {"x", Integer(frame.x)},
                                           {"y", Integer(frame.y)},
                                           {"width", Integer(frame.width)},
                                           {"height", Integer(frame.height)}});
    }
    const DynamicStructure document{
        {"version", Integer(2)}, {"texture", DynamicStructure(texturePathInGame)}, {"sprites", sprites}};
    return SaveJson(jsonPath, document, error);
}

bool SheetBuilder::WriteTexturePackerSheet(const std::string& jsonPath, const std::string& imagePath,
                                           const std::string& imageName, std::string& error)
{
    if (!WritePng(mTexture, imagePath, error))
    {
        return false;
    }
    DynamicStructure frames = DynamicStructure::EmptyArray();
    for (const SheetFrame& frame : mFrames)
    {
        const DynamicStructure size{{"w", Integer(frame.width)}, {"h", Integer(frame.height)}};
        // Pack places pictures upright and uncropped, so nothing is rotated or trimmed, the source
        // rectangle starts at 0, 0 and the source size equals the frame's size.
        frames.PushValue(
            DynamicStructure{{"filename", DynamicStructure(frame.name)},
                             {"frame", DynamicStructure{{"x", Integer(frame.x)},
                                                        {"y", Integer(frame.y)},
                                                        {"w", Integer(frame.width)},
                                                        {"h", Integer(frame.height)}}},
                             {"rotated", DynamicStructure(false)},
                             {"trimmed", DynamicStructure(false)},
                             {"spriteSourceSize", DynamicStructure{{"x", Integer(0)},
                                                                   {"y", Integer(0)},
                                                                   {"w", Integer(frame.width)},
                                                                   {"h", Integer(frame.height)}}},
                             {"sourceSize", size}});
    }
    const DynamicStructure meta{
        {"app", DynamicStructure("Vantorra picture generator")},
        {"image", DynamicStructure(imageName)},
        {"format", DynamicStructure("RGBA8888")},
        {"size", DynamicStructure{{"w", Integer(mTexture.Width())}, {"h", Integer(mTexture.Height())}}},
        {"scale", DynamicStructure("1")}};
    return SaveJson(jsonPath, DynamicStructure{{"frames", frames}, {"meta", meta}}, error);
}

} // namespace Pictures

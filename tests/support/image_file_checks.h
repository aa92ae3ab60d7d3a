#pragma once

// Properties every input must keep when it goes through the image decoder and the two sprite-sheet readers,
// shared by their fuzz targets and the regression tests that replay the committed inputs. Each check
// returns an empty text when they hold, else what went wrong.

#include "moravel/graphics/extensions/mv_texture_packer_loader.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/implementation/mvi_texture_data.h"
#include "moravel/graphics/mv_animated_sprite.h"
#include "moravel/graphics/mv_sprite_manager.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stb_image.h>
#include <stb_image_write.h>
#include <string>

namespace VantorraTest
{

// Larger images are left to the decoder library's own limits: decoding them only measures the allocator.
constexpr std::uint64_t kLargestCheckedImagePixels = 1u << 22;

// True for a PNG one of whose chunks claims more bytes than the data holds. The image library reserves a
// chunk's claimed size (up to 2 GB) before it finds the data short and fails; with the operating system's
// lazy allocation that costs the game nothing, but it trips the fuzzer's memory limit, so such inputs are
// left out.
inline bool HasOverlongPngChunk(const std::uint8_t* data, std::size_t size)
{
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 8 || 0 != std::memcmp(data, signature, 8))
    {
        return false;
    }
    for (std::size_t at = 8; at + 8 <= size;)
    {
        const std::uint64_t length = (std::uint64_t(data[at]) << 24) | (std::uint64_t(data[at + 1]) << 16) |
                                     (std::uint64_t(data[at + 2]) << 8) | std::uint64_t(data[at + 3]);
        if (length + 12 > size - at)
        {
            return true;
        }
        at += static_cast<std::size_t>(length) + 12;
    }
    return false;
}

// An image decodes to its full size (up to the 65535 pixels a side the texture manager keeps), in
// premultiplied R, G, B, A bytes, exactly width x height x 4 of them.
inline std::string CheckImageDecoder(const std::uint8_t* data, std::size_t size)
{
    if (size > static_cast<std::size_t>(INT32_MAX) || HasOverlongPngChunk(data, size))
    {
        return std::string();
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    const int length = static_cast<int>(size);
    const bool known = 1 == stbi_info_from_memory(data, length, &width, &height, &channels);
    if (known &&
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kLargestCheckedImagePixels)
    {
        return std::string();
    }
    const mvImplementation::PixelBuffer pixels = mvImplementation::LoadImageFileData(data, length);
    if (pixels.Empty())
    {
        return std::string();
    }
    if (!known)
    {
        return "an image decoded that the decoder cannot size";
    }
    if (pixels.Size() != static_cast<std::size_t>(pixels.width) * pixels.height * 4)
    {
        return "the decoded pixels are not width x height x 4 bytes";
    }
    if ((width <= 65535 && pixels.width != width) || (height <= 65535 && pixels.height != height))
    {
        return "the decoded image has another size than the file";
    }
    for (std::size_t texel = 0; texel < pixels.Size(); texel += 4)
    {
        const std::uint8_t* rgba = pixels.Data() + texel;
        if (rgba[0] > rgba[3] || rgba[1] > rgba[3] || rgba[2] > rgba[3])
        {
            return "a decoded texel is not premultiplied by its alpha";
        }
    }
    return std::string();
}

// The sheets' texture: a 64 x 64 image with a different colour in every pixel, named as the committed sheets
// name it, in the working directory.
constexpr const char* kSheetTextureName = "sheet.png";

inline bool WriteSheetTexture(const std::string& path)
{
    std::uint8_t pixels[64 * 64 * 4];
    for (int index = 0; index < 64 * 64; ++index)
    {
        pixels[4 * index + 0] = static_cast<std::uint8_t>((index % 64) * 4);
        pixels[4 * index + 1] = static_cast<std::uint8_t>((index / 64) * 4);
        pixels[4 * index + 2] = 128;
        pixels[4 * index + 3] = static_cast<std::uint8_t>(255 - (index % 7));
    }
    return 0 != stbi_write_png(path.c_str(), 64, 64, 4, pixels, 64 * 4);
}

// The names of the frames and animations the text mentions, whatever they are attached to: a loaded sheet is
// asked for each of them, known or not.
inline void CollectNames(const nlohmann::json& value, std::vector<std::string>& names, int depth = 0)
{
    if (depth > 8 || names.size() >= 16)
    {
        return;
    }
    if (value.is_object())
    {
        for (const char* key : {"name", "filename"})
        {
            const auto member = value.find(key);
            if (member != value.end() && member->is_string() && names.size() < 16)
            {
                names.push_back(member->get<std::string>());
            }
        }
    }
    if (value.is_structured())
    {
        for (const nlohmann::json& element : value)
        {
            CollectNames(element, names, depth + 1);
        }
    }
}

constexpr const char* kCheckedSheetFile = "checked_sheet.json";

// The text is written as a sheet file in the working directory and read by both sheet readers under fresh
// names (the registry keeps every sheet for the life of the process). A sheet either loads or is refused;
// every frame of a loaded one lies on its texture's handle and can be drawn, and every animation named in
// it plays through a few steps. Needs a GL context and the sheet texture in the working directory.
inline std::string CheckSpriteSheetReaders(const std::uint8_t* data, std::size_t size)
{
    using namespace Moravel::Graphics;
    static int sSheets = 0;
    const std::string file = kCheckedSheetFile;
    {
        std::ofstream sheetFile(file, std::ios::binary | std::ios::trunc);
        sheetFile.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::vector<std::string> names;
    const nlohmann::json parsed = nlohmann::json::parse(data, data + size, nullptr, false);
    CollectNames(parsed, names);

    const std::string sheetName = "checked_sheet_" + std::to_string(++sSheets);
    const std::string packedName = "checked_packed_sheet_" + std::to_string(sSheets);
    const bool sheetLoaded = SpriteManager::LoadSpriteSheet(sheetName, file);
    const bool packedLoaded = LoadTexturePackerSpriteSheet(packedName, file);
    for (const auto& loaded :
         {std::make_pair(sheetLoaded, sheetName), std::make_pair(packedLoaded, packedName)})
    {
        if (!loaded.first)
        {
            continue;
        }
        const TextureHandle texture = SpriteManager::GetSpriteSheetTexture(loaded.second);
        if (!texture.IsValid())
        {
            return "a loaded sheet has no texture";
        }
        mvImplementation::Renderer::Begin2D();
        for (const std::string& name : names)
        {
            Sprite sprite = SpriteManager::GetSprite(loaded.second, name);
            sprite.Render();
            AnimatedSprite animated = SpriteManager::GetAnimatedSprite(loaded.second, name);
            SpriteManager::AddSpriteAnimations(loaded.second, name, animated);
            for (const std::string& animation : names)
            {
                animated.PlayAnimation(animation, true, 0 == (animation.size() % 2), 0.02f);
                for (int step = 0; step < 3; ++step)
                {
                    animated.Update(0.05f);
                }
            }
            animated.Render();
        }
        mvImplementation::Renderer::End2D();
    }
    return std::string();
}

} // namespace VantorraTest

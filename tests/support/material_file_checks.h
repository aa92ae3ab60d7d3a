#pragma once

// Properties every input must keep when it goes through the material file reader, shared by its fuzz target
// and the regression test that replays the committed inputs. The check returns an empty text when they
// hold, else what went wrong. Reports made on the way return to the reader, as they do in the game before
// its error handler is registered, so the reader's paths after a report are run too.
//
// The caller provides a graphics context (materials make textures and shaders) and a working folder with
// the images and shaders the committed material fixtures name (WriteMaterialFixtureFiles).

#include "gvn/graphics/gvn_material.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <stb_image_write.h>
#include <string>

namespace VantorraTest
{

// The files tests/fixtures/materials/ names, by their paths from the working folder: two small images (one a
// tree's leaves, which loads without mipmaps) and a shader pair.
inline bool WriteMaterialFixtureFiles()
{
    std::uint8_t pixels[4 * 4 * 4];
    for (std::size_t index = 0; index < sizeof(pixels); ++index)
    {
        pixels[index] = static_cast<std::uint8_t>(index * 13);
    }
    if (0 == stbi_write_png("albedo.png", 4, 4, 4, pixels, 4 * 4) ||
        0 == stbi_write_png("tree_leaves.png", 4, 4, 4, pixels, 4 * 4))
    {
        return false;
    }
    std::ofstream vertex("material.vert", std::ios::trunc);
    vertex << "#version 150\nin vec3 vsPosition;\nvoid main() { gl_Position = vec4(vsPosition, 1.0); }\n";
    std::ofstream fragment("material.frag", std::ios::trunc);
    fragment << "#version 150\nuniform vec4 uMaterialColor;\nout vec4 finalFragColor;\n"
                "void main() { finalFragColor = uMaterialColor; }\n";
    return static_cast<bool>(vertex) && static_cast<bool>(fragment);
}

inline bool WriteMaterialFile(const std::string& path, const void* data, std::size_t size)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(file);
}

inline bool SameMaterial(const Galvanor::Graphics::Material& a, const Galvanor::Graphics::Material& b)
{
    return a.GetAlbedoTexture() == b.GetAlbedoTexture() && a.GetMetalnessTexture() == b.GetMetalnessTexture() &&
           a.GetRoughnessTexture() == b.GetRoughnessTexture() && a.GetNormalTexture() == b.GetNormalTexture() &&
           a.GetShader() == b.GetShader() && a.GetTintColor().GetColorARGB() == b.GetTintColor().GetColorARGB() &&
           a.GetMetalness() == b.GetMetalness() && a.GetRoughness() == b.GetRoughness() &&
           a.GetNormalStrength() == b.GetNormalStrength() && a.IsTransparent() == b.IsTransparent() &&
           a.IsDoubleSided() == b.IsDoubleSided();
}

// The file at the path given is first an empty material, then the bytes, then an empty material again,
// each loaded in turn under the path's name, as the hot reload does. A refused file leaves the earlier record
// as it was; an accepted one replaces it under the same handle and can be applied; and the empty material
// that follows hands back every texture the bytes made the material take.
inline std::string CheckMaterialReader(const std::uint8_t* data, std::size_t size, const std::string& path)
{
    using namespace Galvanor::Graphics;
    if (!WriteMaterialFile(path, "{}", 2))
    {
        return "the material file could not be written for the test";
    }
    const MaterialHandle handle = LoadMaterial(path);
    if (InvalidMaterialHandle() == handle)
    {
        return "an empty material was refused";
    }
    const std::uint64_t textureMemory = Moravel::Graphics::theTextureManager.ComputeMemoryUsage();
    const Material before = GetMaterial(handle);

    WriteMaterialFile(path, data, size);
    const MaterialHandle loaded = LoadMaterial(path);
    if (InvalidMaterialHandle() == loaded)
    {
        if (!SameMaterial(before, GetMaterial(handle)))
        {
            return "a refused material file changed the record it was loaded over";
        }
    }
    else if (loaded != handle)
    {
        return "a material file loaded again got another handle";
    }
    else
    {
        ApplyMaterial(GetMaterial(loaded), 0);
    }

    WriteMaterialFile(path, "{}", 2);
    if (handle != LoadMaterial(path))
    {
        return "an empty material loaded again got another handle";
    }
    if (Moravel::Graphics::theTextureManager.ComputeMemoryUsage() != textureMemory)
    {
        return "the textures of a material file stayed loaded after the file was replaced";
    }
    return std::string();
}

} // namespace VantorraTest

#pragma once

// Materials: how a mesh surface is shaded (tint, four texture maps, three factors, an optional shader and
// the transparent and double-sided switches). Every material lives in one process-wide table that only
// grows and is addressed by a MaterialHandle; a handle past the table, above all the invalid one, stands for
// the built-in default material. Materials come from code (AddMaterial, AddOrReplaceMaterial) or from JSON
// material files (LoadMaterial), which are watched and reloaded in place. Main thread only.

#include "gvn/graphics/gvn_shader_manager.h"
#include "moravel/core/mv_types.h"
#include "moravel/graphics/mv_color.h"
#include "moravel/graphics/mv_texture_manager.h"

#include <string>

namespace Galvanor
{
namespace Graphics
{

using Moravel::Core::uint8;
using Moravel::Graphics::Color;
using Moravel::Graphics::TextureHandle;

using MaterialHandle = Moravel::Core::uint32;

MaterialHandle InvalidMaterialHandle();

// A plain record: its handles are values, so it adds no texture or shader reference and releases none.
class Material
{
public:
    Material(const Color& tint, const TextureHandle& albedo);
    ~Material() = default;

    const TextureHandle& GetAlbedoTexture() const { return mAlbedoTexture; }
    void SetAlbedoTexture(const TextureHandle& texture) { mAlbedoTexture = texture; }
    const TextureHandle& GetMetalnessTexture() const { return mMetalnessTexture; }
    void SetMetalnessTexture(const TextureHandle& texture) { mMetalnessTexture = texture; }
    const TextureHandle& GetRoughnessTexture() const { return mRoughnessTexture; }
    void SetRoughnessTexture(const TextureHandle& texture) { mRoughnessTexture = texture; }
    const TextureHandle& GetNormalTexture() const { return mNormalTexture; }
    void SetNormalTexture(const TextureHandle& texture) { mNormalTexture = texture; }
    const ShaderHandle& GetShader() const { return mShader; }
    void SetShader(const ShaderHandle& shader) { mShader = shader; }
    const Color& GetTintColor() const { return mTint; }
    void SetTintColor(const Color& tint) { mTint = tint; }
    float GetMetalness() const { return mMetalness; }
    void SetMetalness(float metalness) { mMetalness = metalness; }
    float GetRoughness() const { return mRoughness; }
    void SetRoughness(float roughness) { mRoughness = roughness; }
    float GetNormalStrength() const { return mNormalStrength; }
    void SetNormalStrength(float strength) { mNormalStrength = strength; }
    bool IsTransparent() const { return mTransparent; }
    void SetTransparent(bool transparent) { mTransparent = transparent; }
    bool IsDoubleSided() const { return mDoubleSided; }
    void SetDoubleSided(bool doubleSided) { mDoubleSided = doubleSided; }

private:
    TextureHandle mAlbedoTexture;
    TextureHandle mMetalnessTexture;
    TextureHandle mRoughnessTexture;
    TextureHandle mNormalTexture;
    ShaderHandle mShader;
    Color mTint;
    float mMetalness;
    float mRoughness;
    float mNormalStrength;
    bool mTransparent;
    bool mDoubleSided;
};

// The record of the handle, or the default material for a handle not below the table size. References stay
// valid for the life of the process: the table never moves a record when it grows.
const Material& GetMaterial(const MaterialHandle& handle);
// The record of that name, else the default material.
const Material& GetMaterial(const std::string& name);
// The handle of that name, else the invalid handle.
MaterialHandle GetMaterialHandle(const std::string& name);
// The number of records in the table.
Moravel::Core::uint32 GetMaterialCount();

// A known name is reported and gives the invalid handle, changing nothing.
MaterialHandle AddMaterial(const std::string& name, const Material& material);
// A known name has its record overwritten in place and keeps its handle.
MaterialHandle AddOrReplaceMaterial(const std::string& name, const Material& material);
// A known name keeps its record.
MaterialHandle FindOrAddMaterial(const std::string& name, const Material& material);

// Reads a JSON material file into the record named after the path exactly as given; a file loaded again
// replaces its record and keeps its handle. The invalid handle when the file is not a JSON object.
MaterialHandle LoadMaterial(const std::string& file);
// Loads every material file that changed on disk since the last look.
void ReloadModifiedMaterials();

// Hands the material to every shader: factors and tint as uniforms, the four maps bound on the units
// firstTextureUnit to firstTextureUnit + 3 (blank or flat-normal textures for missing maps) and the sampler
// uniforms pointing at them.
void ApplyMaterial(const Material& material, uint8 firstTextureUnit);

} // namespace Graphics
} // namespace Galvanor

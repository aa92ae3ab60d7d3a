/*
 * Keeps the process-wide table of materials, fills it from code or from JSON files, and passes a
 * chosen material to the shaders. A handle is a position in the table, and a second map leads from
 * names to handles. Loading a file reads it, takes its textures and shader, puts the record under
 * the path as its name, and then releases what the previous load of that path had taken. Changed
 * files go through the same load again, so handles held elsewhere see the new values. Lookups that
 * miss fall back to a shared white default material.
 */
#include "gvn/graphics/gvn_material.h"

#include "moravel/core/mv_error_report.h"
#include "moravel/core/mv_json_file.h"
#include "moravel/math/mv_casts.h"

#include <deque>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <vector>

namespace Galvanor
{
namespace Graphics
{
namespace
{

using Moravel::Core::uint32;
using Moravel::Core::Error::ReportError;

// The largest 32-bit value, so it fails the size test in GetMaterial and leads to the default
// material without a test of its own.
constexpr MaterialHandle kInvalidMaterialHandle = 0xFFFFFFFF;

// The texture and shader references a material file's load took. The record itself holds plain handles; the
// table keeps these beside it so that loading the file again hands the previous load's references back.
struct LoadedReferences
{
    // In the order albedo, metalness, roughness, normal. An invalid handle marks a map the file
    // did not name.
    TextureHandle textures[4];
    ShaderHandle shader;
};

struct MaterialTable
{
    // A deque never moves its elements when it grows, so references handed out stay good.
    std::deque<Material> records;
    // Holds file materials under their path and materials from code under the name they were
    // given, in one shared name space.
    std::unordered_map<std::string, MaterialHandle> names;
    // Has entries for materials that came from a file; materials added from code take no
    // references here.
    std::unordered_map<MaterialHandle, LoadedReferences> loadedReferences;
    std::vector<std::string> watchedPaths;
    Moravel::System::FileWatcher watcher;
};

// Built on first use, so code that runs during static initialisation can already add materials.
MaterialTable& SharedMaterialTable()
{
    static MaterialTable table;
    return table;
}

const Material& DefaultMaterial()
{
    static const Material material(Color(Moravel::Graphics::White), TextureHandle::InvalidHandle());
    return material;
}

// The new handle is the table size before the push: with 3 records present, the new one gets
// handle 3. Callers must have checked that the name is unknown, because the name entry is
// overwritten and the old record could no longer be found by name.
MaterialHandle AppendMaterial(const std::string& name, const Material& material)
{
    MaterialTable& table = SharedMaterialTable();
    const MaterialHandle handle = Moravel::Core::RangedCast<uint32>(table.records.size());
    table.names[name] = handle;
    table.records.push_back(material);
    return handle;
}

} // namespace

MaterialHandle InvalidMaterialHandle()
{
    return kInvalidMaterialHandle;
}

// The factors start at 1.0, which leaves a map's values unscaled when a factor multiplies them.
// The maps and the shader not named here stay at their default handles.
Material::Material(const Color& tint, const TextureHandle& albedo)
    : mAlbedoTexture(albedo), mTint(tint), mMetalness(1.0f), mRoughness(1.0f), mNormalStrength(1.0f),
      mTransparent(false), mDoubleSided(false)
{
}

// One comparison covers both the invalid handle and a handle past the end, so callers may pass the
// result of a failed lookup straight in.
const Material& GetMaterial(const MaterialHandle& handle)
{
    const MaterialTable& table = SharedMaterialTable();
    return (handle < table.records.size()) ? table.records[handle] : DefaultMaterial();
}

const Material& GetMaterial(const std::string& name)
{
    return GetMaterial(GetMaterialHandle(name));
}

MaterialHandle GetMaterialHandle(const std::string& name)
{
    const MaterialTable& table = SharedMaterialTable();
    const auto found = table.names.find(name);
    return (table.names.end() == found) ? kInvalidMaterialHandle : found->second;
}

uint32 GetMaterialCount()
{
    return static_cast<uint32>(SharedMaterialTable().records.size());
}

MaterialHandle AddMaterial(const std::string& name, const Material& material)
{
    if (kInvalidMaterialHandle != GetMaterialHandle(name))
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: Expected not to find a material with the same name, \"%s\", use "
                    "AddOrReplaceMaterial().",
                    name.c_str());
        return kInvalidMaterialHandle;
    }
    return AppendMaterial(name, material);
}

MaterialHandle AddOrReplaceMaterial(const std::string& name, const Material& material)
{
    const MaterialHandle handle = GetMaterialHandle(name);
    if (kInvalidMaterialHandle == handle)
    {
        return AppendMaterial(name, material);
    }
    // Overwrites in place rather than appending, so handles and references already given out show
    // the new values. References recorded by an earlier file load are left alone here;
    // LoadMaterial deals with them afterwards.
    SharedMaterialTable().records[handle] = material;
    return handle;
}

MaterialHandle FindOrAddMaterial(const std::string& name, const Material& material)
{
    const MaterialHandle handle = GetMaterialHandle(name);
    return (kInvalidMaterialHandle == handle) ? AppendMaterial(name, material) : handle;
}

namespace
{

// Releases what an earlier load of the same file took, after the new load took its own, so a texture or
// shader both loads use never drops to no reference in between.
void HandOverLoadedReferences(MaterialHandle handle, const Material& material)
{
    // Lists what the new load has just taken. The references themselves were added in
    // ReadMaterial, so this copies handles and adds nothing.
    LoadedReferences fresh;
    fresh.textures[0] = material.GetAlbedoTexture();
    fresh.textures[1] = material.GetMetalnessTexture();
    fresh.textures[2] = material.GetRoughnessTexture();
    fresh.textures[3] = material.GetNormalTexture();
    fresh.shader = material.GetShader();

    std::unordered_map<MaterialHandle, LoadedReferences>& loaded = SharedMaterialTable().loadedReferences;
    const auto previous = loaded.find(handle);
    if (loaded.end() != previous)
    {
        const LoadedReferences old = previous->second;
        // One release per valid slot matches one creation per named map. A texture named for two
        // maps was created twice and is released twice.
        for (const TextureHandle& texture : old.textures)
        {
            if (texture.IsValid())
            {
                Moravel::Graphics::theTextureManager.DestroyTexture(texture);
            }
        }
        if (old.shader.IsValid())
        {
            theShaderManager.DestroyShader(old.shader);
        }
    }
    // Also creates the entry on the first load of a file, when there was nothing to release.
    loaded[handle] = fresh;
}

// Paths are compared as text. Since every reload comes through here again, the check keeps the
// list and the watcher from gathering duplicates.
void WatchOnce(const std::string& file)
{
    MaterialTable& table = SharedMaterialTable();
    for (const std::string& watched : table.watchedPaths)
    {
        if (watched == file)
        {
            return;
        }
    }
    table.watchedPaths.push_back(file);
    table.watcher.WatchFile(file);
}

// LoadJsonFile reads an empty object as Nil, as it reads a broken file; an empty object is a valid material.
bool ReadMaterialDocument(const std::string& file, Moravel::Core::DynamicStructure& document)
{
    // A structure is accepted at once and a value of another kind is refused. Nil alone is
    // ambiguous and leads to the second reading below.
    document = Moravel::Core::LoadJsonFile(file);
    if (document.IsStructure())
    {
        return true;
    }
    if (!document.IsNil())
    {
        return false;
    }
    std::ifstream stream(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    // With exceptions switched off, text that does not parse gives a discarded value, which is not
    // an object. A file that cannot be opened yields empty text and fails the same way, while "{}"
    // passes.
    const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    return parsed.is_object() && parsed.empty();
}

TextureHandle LoadMap(const Moravel::Core::DynamicStructure& document, const char* key, bool mipmaps)
{
    const std::string path = document.GetMember(key).GetStringWithDefault("", true);
    return path.empty() ? TextureHandle::InvalidHandle()
                        : Moravel::Graphics::theTextureManager.CreateTextureFromFile(path, mipmaps);
}

Material ReadMaterial(const Moravel::Core::DynamicStructure& document)
{
    // Starting from the default material means that keys absent from the file keep its values.
    // Normal strength is not read from the file and so stays 1.0.
    Material material = DefaultMaterial();
    const Moravel::Core::DynamicStructure& tint = document.GetMember("tint_color");
    if (!tint.IsNil())
    {
        Color color(Moravel::Graphics::White);
        Moravel::Graphics::ParseColor(color, tint, true);
        material.SetTintColor(color);
    }
    // Tree leaves keep their full-size texels at every distance, so their cut-outs do not blur away.
    const std::string albedoPath = document.GetMember("albedo_map").GetStringWithDefault("", true);
    // False only when the albedo path contains both words: "tree_leaves.png" turns mipmaps off,
    // "tree_bark.png" keeps them. The result applies to all four maps, not just the albedo.
    const bool mipmaps =
        std::string::npos == albedoPath.find("tree") || std::string::npos == albedoPath.find("leaves");
    material.SetAlbedoTexture(LoadMap(document, "albedo_map", mipmaps));
    material.SetMetalness(document.GetMember("metalness").GetFloatWithDefault(1.0f, true));
    material.SetMetalnessTexture(LoadMap(document, "metalness_map", mipmaps));
    material.SetRoughness(document.GetMember("roughness").GetFloatWithDefault(1.0f, true));
    material.SetRoughnessTexture(LoadMap(document, "roughness_map", mipmaps));
    material.SetNormalTexture(LoadMap(document, "normal_map", mipmaps));
    material.SetTransparent(document.GetMember("transparent").GetBooleanWithDefault(false, true));
    material.SetDoubleSided(document.GetMember("double_sided").GetBooleanWithDefault(false, true));
    const std::string vertex = document.GetMember("vertex_shader").GetStringWithDefault("", true);
    const std::string fragment = document.GetMember("fragment_shader").GetStringWithDefault("", true);
    // A shader needs both stages; a file that names just one of them leaves the material without a
    // shader of its own.
    if (!vertex.empty() && !fragment.empty())
    {
        material.SetShader(theShaderManager.CreateShaderFromFiles(vertex, fragment, ""));
    }
    return material;
}

} // namespace

MaterialHandle LoadMaterial(const std::string& file)
{
    Moravel::Core::DynamicStructure document;
    // Returns before anything changes, so when a reload meets a broken file, the record, its
    // references and the watch stay as they were.
    if (!ReadMaterialDocument(file, document))
    {
        ReportError(__FILE__, __LINE__, "gvnDataError: Failed to load material file: \"%s\".", file.c_str());
        return kInvalidMaterialHandle;
    }
    const Material material = ReadMaterial(document);
    WatchOnce(file);
    // The file path serves as the name, so a second load finds the same record. The handover comes
    // last because it needs the handle, and because the new references must exist before the old
    // ones go.
    const MaterialHandle handle = AddOrReplaceMaterial(file, material);
    HandOverLoadedReferences(handle, material);
    return handle;
}

// Going through LoadMaterial with the same path keeps each handle, so meshes that hold one need no
// notice of the change.
void ReloadModifiedMaterials()
{
    for (const std::string& file : SharedMaterialTable().watcher.GetChangedFiles())
    {
        LoadMaterial(file);
    }
}

void ApplyMaterial(const Material& material, uint8 firstTextureUnit)
{
    using Moravel::Graphics::kBlankTexture;
    using Moravel::Graphics::kFlatNormalTexture;
    using Moravel::Graphics::theTextureManager;

    const float metalness = material.GetMetalness();
    const float roughness = material.GetRoughness();
    const float normalStrength = material.GetNormalStrength();
    const Color& tint = material.GetTintColor();
    const float tintValues[4] = {tint.GetRed(), tint.GetGreen(), tint.GetBlue(), tint.GetAlpha()};
    theShaderManager.SetShaderUniform("uMetalness", &metalness, 1);
    theShaderManager.SetShaderUniform("uRoughness", &roughness, 1);
    theShaderManager.SetShaderUniform("uNormalStrength", &normalStrength, 1);
    theShaderManager.SetShaderUniform("uMaterialColor", tintValues, 4);

    // Unit numbers wrap at 256, as the unit type does.
    const uint8 units[4] = {firstTextureUnit, static_cast<uint8>(firstTextureUnit + 1),
                            static_cast<uint8>(firstTextureUnit + 2),
                            static_cast<uint8>(firstTextureUnit + 3)};
    const TextureHandle& albedo = material.GetAlbedoTexture();
    const TextureHandle& metalnessMap = material.GetMetalnessTexture();
    const TextureHandle& roughnessMap = material.GetRoughnessTexture();
    const TextureHandle& normalMap = material.GetNormalTexture();
    theTextureManager.BindTexture(albedo.IsValid() ? albedo : kBlankTexture, units[0]);
    theTextureManager.BindTexture(metalnessMap.IsValid() ? metalnessMap : kBlankTexture, units[1]);
    theTextureManager.BindTexture(roughnessMap.IsValid() ? roughnessMap : kBlankTexture, units[2]);
    theTextureManager.BindTexture(normalMap.IsValid() ? normalMap : kFlatNormalTexture, units[3]);

    // The samplers must name the same units the textures were just bound to, so both take their
    // numbers from the one array.
    theShaderManager.SetShaderUniform("sAlbedoTexture", units[0]);
    theShaderManager.SetShaderUniform("sMetalnessTexture", units[1]);
    theShaderManager.SetShaderUniform("sRoughnessTexture", units[2]);
    theShaderManager.SetShaderUniform("sNormalTexture", units[3]);
    // Without maps of its own the programs know the stand-ins' texels and read none of the three.
    const bool ownMaps = metalnessMap.IsValid() || roughnessMap.IsValid() || normalMap.IsValid();
    theShaderManager.SetShaderUniform("uSurfaceMaps", ownMaps ? 1 : 0);
}

} // namespace Graphics
} // namespace Galvanor

/*
 * Checks how materials enter a shared table, how they are read from JSON files and how they reach
 * a shader. A material comes in through AddMaterial and its variants or through LoadMaterial,
 * which files it under its path, and is then found by that name or by its handle. The table
 * outlives the single test, so tests use names of their own and compare counts with one taken
 * shortly before. The file tests first write images, shader stages and JSON, then load them and
 * look at the record, the GL state or the recorded reports.
 */
#include "gvn/graphics/gvn_material.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "support/graphics_context_scope.h"
#include "support/log_capture.h"
#include "support/report_recorder.h"
#include "support/shader_drawing.h"
#include "support/sprite_drawing.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using Galvanor::Graphics::AddMaterial;
using Galvanor::Graphics::AddOrReplaceMaterial;
using Galvanor::Graphics::ApplyMaterial;
using Galvanor::Graphics::Color;
using Galvanor::Graphics::FindOrAddMaterial;
using Galvanor::Graphics::GetMaterial;
using Galvanor::Graphics::GetMaterialCount;
using Galvanor::Graphics::GetMaterialHandle;
using Galvanor::Graphics::InvalidMaterialHandle;
using Galvanor::Graphics::LoadMaterial;
using Galvanor::Graphics::Material;
using Galvanor::Graphics::MaterialHandle;
using Galvanor::Graphics::ReloadModifiedMaterials;
using Galvanor::Graphics::ShaderHandle;
using Galvanor::Graphics::TextureHandle;
using Galvanor::Graphics::theShaderManager;
using Moravel::Graphics::kBlankTexture;
using Moravel::Graphics::kFlatNormalTexture;
using Moravel::Graphics::theTextureManager;
using VantorraTest::FirstReportOf;
using VantorraTest::ReportRecorder;

// Declares none of the other material uniforms, so the values read back for those come from the
// shader manager's uniform table and not from the GL program.
const char* const kFlatFragmentShader = R"glsl(#version 150
uniform vec4 uMaterialColor;
out vec4 finalFragColor;
void main() { finalFragColor = uMaterialColor; }
)glsl";

// Describes an untouched material in one place. Failed lookups and a file with an empty object are
// both compared with it.
void ExpectDefaultValues(const Material& material)
{
    EXPECT_EQ(0xFFFFFFFFu, material.GetTintColor().GetColorARGB());
    EXPECT_FALSE(material.GetAlbedoTexture().IsValid());
    EXPECT_FALSE(material.GetMetalnessTexture().IsValid());
    EXPECT_FALSE(material.GetRoughnessTexture().IsValid());
    EXPECT_FALSE(material.GetNormalTexture().IsValid());
    EXPECT_FALSE(material.GetShader().IsValid());
    EXPECT_EQ(1.0f, material.GetMetalness());
    EXPECT_EQ(1.0f, material.GetRoughness());
    EXPECT_EQ(1.0f, material.GetNormalStrength());
    EXPECT_FALSE(material.IsTransparent());
    EXPECT_FALSE(material.IsDoubleSided());
}

// The tint is packed as ARGB, so 0x80402010 has alpha 0x80 and red 0x40.
Material Tinted(Moravel::Core::uint32 argb)
{
    return Material(Color(argb), TextureHandle::InvalidHandle());
}

TEST(MaterialTableTest, HandlesPastTheTableGiveTheDefaultMaterial)
{
    ExpectDefaultValues(GetMaterial(InvalidMaterialHandle()));
    // Handles are indices from 0, so the count itself is the first one past the end, the nearest a
    // lookup can miss by.
    ExpectDefaultValues(GetMaterial(GetMaterialCount()));
    ExpectDefaultValues(GetMaterial(std::string("no such material")));
    EXPECT_EQ(0xFFFFFFFFu, InvalidMaterialHandle());
    EXPECT_EQ(InvalidMaterialHandle(), GetMaterialHandle("no such material"));
}

TEST(MaterialTableTest, AddingAKnownNameIsRefusedAndReplacingKeepsTheHandle)
{
    const MaterialHandle first = AddMaterial("table test red", Tinted(0xFFFF0000));
    EXPECT_EQ(GetMaterialCount() - 1, first);
    EXPECT_EQ(first, GetMaterialHandle("table test red"));

    const Moravel::Core::uint32 countBefore = GetMaterialCount();
    // The refused add runs twice: here for the text of its report, then under a recorder for the
    // handle it returns. Neither run may add a record or change the red one.
    EXPECT_EQ("mvExternalError: Expected not to find a material with the same name, \"table test red\", use "
              "AddOrReplaceMaterial().",
              FirstReportOf([] { AddMaterial("table test red", Tinted(0xFF00FF00)); }));
    {
        ReportRecorder reports;
        EXPECT_EQ(InvalidMaterialHandle(), AddMaterial("table test red", Tinted(0xFF00FF00)));
    }
    EXPECT_EQ(countBefore, GetMaterialCount());
    EXPECT_EQ(0xFFFF0000u, GetMaterial(first).GetTintColor().GetColorARGB());

    EXPECT_EQ(first, FindOrAddMaterial("table test red", Tinted(0xFF0000FF)));
    EXPECT_EQ(0xFFFF0000u, GetMaterial(first).GetTintColor().GetColorARGB());

    Material blue = Tinted(0xFF0000FF);
    blue.SetDoubleSided(true);
    EXPECT_EQ(first, AddOrReplaceMaterial("table test red", blue));
    EXPECT_EQ(0xFF0000FFu, GetMaterial("table test red").GetTintColor().GetColorARGB());
    EXPECT_TRUE(GetMaterial(first).IsDoubleSided());
    EXPECT_EQ(countBefore, GetMaterialCount());

    const MaterialHandle added = AddOrReplaceMaterial("table test new", blue);
    EXPECT_EQ(countBefore, added);
    EXPECT_EQ(added + 1, FindOrAddMaterial("table test newer", blue));
}

TEST(MaterialTableTest, AReferenceStaysGoodWhileTheTableGrows)
{
    const MaterialHandle handle = AddMaterial("growth test", Tinted(0xFF123456));
    const Material& held = GetMaterial(handle);
    for (int i = 0; i < 2000; ++i)
    {
        AddMaterial("growth test " + std::to_string(i), Tinted(0xFF000000u + static_cast<unsigned>(i)));
    }
    // A vector would have moved the record; the sanitizer would stop this read.
    EXPECT_EQ(0xFF123456u, held.GetTintColor().GetColorARGB());
    // Equal addresses show that the record itself stayed put; an equal tint alone could also come
    // from a stale copy.
    EXPECT_EQ(&held, &GetMaterial(handle));
}

// Material files with image and shader files beside them. The material table keeps its records, and with
// them its textures, for the whole run, and a new graphics context reloads textures from their files: so
// the folder lives as long as the process, and every test names its files after itself.
class MaterialFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mScope.Context().IsValid()) << mScope.Context().Error();
        // The test's name goes in front of each file name, as in AShaderNeedsBothStages_half.json.
        // Materials are filed under their paths, so two tests writing a file of the same name
        // would otherwise share one record.
        mPrefix = ::testing::UnitTest::GetInstance()->current_test_info()->name() + std::string("_");
        ASSERT_TRUE(VantorraTest::WritePngFile(Path("red.png"), 4, 4, [](int, int) { return 0xFFFF0000u; }));
        ASSERT_TRUE(
            VantorraTest::WritePngFile(Path("tree_leaves.png"), 4, 4, [](int, int) { return 0xFF00FF00u; }));
        ASSERT_TRUE(
            VantorraTest::WritePngFile(Path("tree_bark.png"), 4, 4, [](int, int) { return 0xFF0000FFu; }));
        ASSERT_TRUE(VantorraTest::WritePngFile(Path("grey.png"), 4, 4, [](int, int) { return 0xFF808080u; }));
        mVertex = Write("material.vert", VantorraTest::kPlacingVertexShader);
        mFragment = Write("material.frag", kFlatFragmentShader);
    }

    // A local static is made on first use and shared by the fixture objects, although each test
    // gets a fixture of its own.
    static VantorraTest::ShaderFolder& Files()
    {
        static VantorraTest::ShaderFolder files;
        return files;
    }
    std::string Path(const std::string& name) const { return Files().Path(mPrefix + name); }
    // Gives back the full path, which is also the name of a material loaded from it. Writing a
    // name again replaces the text.
    std::string Write(const std::string& name, const std::string& text)
    {
        return Files().Write(mPrefix + name, text);
    }

    // Asks GL itself for the filter, which tells whether mipmaps are in use. Plain glBindTexture
    // calls act on the active unit, which has to be unit 0 for the restore below to be right.
    GLint MinifyingFilter(const TextureHandle& texture)
    {
        GLint filter = 0;
        glBindTexture(GL_TEXTURE_2D, theTextureManager.GetOpenGLTexture(texture));
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
        // The bind above went past the manager, whose record of unit 0 still names the earlier
        // texture. Binding that one again, or 0 when there was none, makes GL agree with the
        // record.
        const TextureHandle& bound = theTextureManager.GetBoundTexture(0);
        glBindTexture(GL_TEXTURE_2D, bound.IsValid() ? theTextureManager.GetOpenGLTexture(bound) : 0);
        return filter;
    }

    VantorraTest::GraphicsContextScope mScope;
    std::string mPrefix;
    std::string mVertex;
    std::string mFragment;
};

TEST_F(MaterialFileTest, EveryMemberOfAFileReachesTheRecord)
{
    // The members come in mixed forms: metalness is a number, roughness a string, transparent a
    // boolean and double_sided the number 1. The reader takes them all.
    const std::string file = Write("full.json", R"({
        "tint_color": "0x80FF8040", "albedo_map": ")" +
                                                    Path("red.png") + R"(", "metalness": 0.25,
        "metalness_map": ")" + Path("grey.png") + R"(", "roughness": "0.5", "roughness_map": ")" +
                                                    Path("grey.png") + R"(", "normal_map": ")" +
                                                    Path("red.png") +
                                                    R"(", "transparent": true, "double_sided": 1,
        "vertex_shader": ")" + mVertex + R"(", "fragment_shader": ")" +
                                                    mFragment + R"("})");
    const MaterialHandle handle = LoadMaterial(file);
    ASSERT_NE(InvalidMaterialHandle(), handle);
    EXPECT_EQ(handle, GetMaterialHandle(file));
    const Material& material = GetMaterial(handle);
    EXPECT_EQ(0x80FF8040u, material.GetTintColor().GetColorARGB());
    EXPECT_TRUE(material.GetAlbedoTexture().IsValid());
    // red.png and grey.png are each named twice. Equal handles show that one file gives one
    // texture, however many members name it.
    EXPECT_EQ(material.GetAlbedoTexture(), material.GetNormalTexture());
    EXPECT_EQ(material.GetMetalnessTexture(), material.GetRoughnessTexture());
    EXPECT_NE(material.GetAlbedoTexture(), material.GetMetalnessTexture());
    EXPECT_EQ(0.25f, material.GetMetalness());
    EXPECT_EQ(0.5f, material.GetRoughness());
    EXPECT_EQ(1.0f, material.GetNormalStrength());
    EXPECT_TRUE(material.IsTransparent());
    EXPECT_TRUE(material.IsDoubleSided());
    EXPECT_NE(0u, theShaderManager.GetShaderProgram(material.GetShader()));
    EXPECT_EQ(GL_LINEAR_MIPMAP_LINEAR, MinifyingFilter(material.GetAlbedoTexture()));
}

TEST_F(MaterialFileTest, AnEmptyObjectGivesTheDefaultValuesUnderANewHandle)
{
    const Moravel::Core::uint32 count = GetMaterialCount();
    const std::string file = Write("empty.json", "{ }");
    // The default values alone would not prove a load, as a failed lookup gives them too. A handle
    // equal to the earlier count shows that a new record was made.
    EXPECT_EQ(count, LoadMaterial(file));
    ExpectDefaultValues(GetMaterial(file));

    // An explicit 0 has to differ from a missing member, which would give 1.
    const std::string metal = Write("no_metal.json", R"({"metalness": 0})");
    const Material& loaded = GetMaterial(LoadMaterial(metal));
    EXPECT_EQ(0.0f, loaded.GetMetalness());
    EXPECT_FALSE(loaded.GetMetalnessTexture().IsValid());
}

TEST_F(MaterialFileTest, TreeLeavesAreLoadedWithoutMipmaps)
{
    // The normal map's name has nothing to do with leaves, and it still comes without mipmaps: the
    // albedo map's name decides for the material.
    const std::string leaves = Write("leaves.json", R"({"albedo_map": ")" + Path("tree_leaves.png") +
                                                        R"(", "normal_map": ")" + Path("grey.png") + R"("})");
    const Material& leafMaterial = GetMaterial(LoadMaterial(leaves));
    EXPECT_EQ(GL_LINEAR, MinifyingFilter(leafMaterial.GetAlbedoTexture()));
    EXPECT_EQ(GL_LINEAR, MinifyingFilter(leafMaterial.GetNormalTexture()));

    // The bark image shares the tree_ beginning and the test's prefix, so neither of these is what
    // turns mipmaps off.
    const std::string bark = Write("bark.json", R"({"albedo_map": ")" + Path("tree_bark.png") + R"("})");
    EXPECT_EQ(GL_LINEAR_MIPMAP_LINEAR, MinifyingFilter(GetMaterial(LoadMaterial(bark)).GetAlbedoTexture()));
}

TEST_F(MaterialFileTest, AShaderNeedsBothStages)
{
    const std::string file = Write("half.json", R"({"vertex_shader": ")" + mVertex + R"("})");
    // A lone vertex stage is no error: nothing is reported, and the material goes without a
    // shader.
    EXPECT_EQ("<no report>", FirstReportOf([&] { LoadMaterial(file); }));
    EXPECT_FALSE(GetMaterial(file).GetShader().IsValid());
}

TEST_F(MaterialFileTest, BrokenFilesAreReportedAndKeepTheEarlierRecord)
{
    const std::string file = Write("changing.json", R"({"tint_color": "Red"})");
    const MaterialHandle handle = LoadMaterial(file);
    ASSERT_NE(InvalidMaterialHandle(), handle);

    // The first text is cut off and is no JSON. The other two are well formed, but their top value
    // is an array or a string and not an object.
    const std::vector<std::string> broken = {"{ \"tint_color\": ", "[1, 2]", "\"text\""};
    for (const std::string& text : broken)
    {
        Write("changing.json", text);
        ReportRecorder reports;
        // The invalid handle comes back although the file has a record, so a caller that
        // overwrites its handle with this result loses hold of it.
        EXPECT_EQ(InvalidMaterialHandle(), LoadMaterial(file)) << text;
        ASSERT_FALSE(reports.Messages().empty()) << text;
        EXPECT_NE(std::string::npos, reports.Messages().back().find(
                                         "gvnDataError: Failed to load material file: \"" + file + "\"."));
        EXPECT_EQ(0xFFFF0000u, GetMaterial(handle).GetTintColor().GetColorARGB());
    }

    ReportRecorder reports;
    const Moravel::Core::uint32 count = GetMaterialCount();
    EXPECT_EQ(InvalidMaterialHandle(), LoadMaterial(Path("missing.json")));
    EXPECT_EQ(count, GetMaterialCount());
    EXPECT_FALSE(reports.Messages().empty());
}

TEST_F(MaterialFileTest, AnUnknownColourNameLeavesTheTintWhite)
{
    const std::string file =
        Write("unknown_colour.json", R"({"tint_color": "Chartreuse", "roughness": 0.5})");
    ReportRecorder reports;
    const MaterialHandle handle = LoadMaterial(file);
    // The unknown name costs the tint but does not stop the load. The roughness of 0.5 shows a
    // real record, as the default material has 1.
    EXPECT_EQ(1u, reports.Messages().size());
    EXPECT_EQ(0xFFFFFFFFu, GetMaterial(handle).GetTintColor().GetColorARGB());
    EXPECT_EQ(0.5f, GetMaterial(handle).GetRoughness());
}

TEST_F(MaterialFileTest, ReloadingAChangedFileReplacesTheRecordInPlace)
{
    const std::string file = Write("reloaded.json", R"({"roughness": 0.5})");
    const MaterialHandle handle = LoadMaterial(file);
    EXPECT_EQ(handle, LoadMaterial(file));
    // A reference into the table, so the checks below see a change only if the record is
    // overwritten where it stands.
    const Material& held = GetMaterial(handle);

    // Files other tests of this run left broken are reloaded too, and reported.
    ReportRecorder otherFiles;
    ReloadModifiedMaterials();
    EXPECT_EQ(0.5f, held.GetRoughness());
    Write("reloaded.json", R"({"roughness": 0.75, "transparent": true})");
    ReloadModifiedMaterials();
    EXPECT_EQ(0.75f, held.GetRoughness());
    EXPECT_TRUE(held.IsTransparent());
    EXPECT_EQ(handle, GetMaterialHandle(file));
}

TEST_F(MaterialFileTest, LoadingAgainHandsBackTheEarlierLoadsReferences)
{
    const std::string albedo = Path("red.png");
    const std::string file =
        Write("owning.json", R"({"albedo_map": ")" + albedo + R"(", "vertex_shader": ")" + mVertex +
                                 R"(", "fragment_shader": ")" + mFragment + R"("})");
    for (int i = 0; i < 3; ++i)
    {
        LoadMaterial(file);
    }
    // These have to be copies: the later load overwrites the record, and a reference into it would
    // then show the new, invalid handles.
    const TextureHandle texture = GetMaterial(file).GetAlbedoTexture();
    const ShaderHandle shader = GetMaterial(file).GetShader();
    // Another holder of both, so the test can see whether the material still holds any.
    const TextureHandle kept = theTextureManager.CreateTextureFromFile(albedo, true);
    const ShaderHandle keptShader = theShaderManager.CreateShaderFromFiles(mVertex, mFragment, "");
    ASSERT_EQ(texture, kept);
    ASSERT_EQ(shader, keptShader);

    Write("owning.json", "{}");
    // An empty object replaces the record, and the material gives up its texture and shader. One
    // reference to each is left, the test's own, so both still resolve.
    LoadMaterial(file);
    EXPECT_NE(0u, theTextureManager.GetOpenGLTexture(texture));
    EXPECT_NE(0u, theShaderManager.GetShaderProgram(shader));
    // Three loads took three references each; with them all handed back the last holder frees both.
    theTextureManager.DestroyTexture(kept);
    theShaderManager.DestroyShader(keptShader);
    // Had each load left its predecessor's references open, two of the three would remain here and
    // the lookups would not give 0.
    EXPECT_EQ(0u, theTextureManager.GetOpenGLTexture(texture));
    EXPECT_EQ(0u, theShaderManager.GetShaderProgram(shader));
}

TEST_F(MaterialFileTest, ApplyMaterialSetsUniformsAndBindsFourUnits)
{
    const ShaderHandle shader = theShaderManager.CreateShaderFromFiles(mVertex, mFragment, "");
    Material material = Tinted(0x80402010);
    material.SetAlbedoTexture(theTextureManager.CreateTextureFromFile(Path("red.png"), true));
    material.SetMetalness(0.25f);
    material.SetRoughness(0.5f);
    material.SetNormalStrength(0.75f);
    ApplyMaterial(material, 0);

    gvnImplementation::ShaderUniformTable* table = theShaderManager.GetUniformTable(shader);
    ASSERT_NE(nullptr, table);
    // Red comes first in the uniform and alpha last, while the packed tint starts with alpha:
    // 0x80402010 becomes 64/255, 32/255, 16/255 and 128/255.
    const float* tint = table->Find("uMaterialColor")->GetFloatValues();
    EXPECT_FLOAT_EQ(0x40 / 255.0f, tint[0]);
    EXPECT_FLOAT_EQ(0x20 / 255.0f, tint[1]);
    EXPECT_FLOAT_EQ(0x10 / 255.0f, tint[2]);
    EXPECT_FLOAT_EQ(0x80 / 255.0f, tint[3]);
    EXPECT_EQ(0.25f, table->Find("uMetalness")->GetFloatValues()[0]);
    EXPECT_EQ(0.5f, table->Find("uRoughness")->GetFloatValues()[0]);
    EXPECT_EQ(0.75f, table->Find("uNormalStrength")->GetFloatValues()[0]);
    const char* const samplers[4] = {"sAlbedoTexture", "sMetalnessTexture", "sRoughnessTexture",
                                     "sNormalTexture"};
    for (int unit = 0; unit < 4; ++unit)
    {
        EXPECT_EQ(unit, table->Find(samplers[unit])->GetIntegerValue()) << samplers[unit];
    }
    EXPECT_EQ(material.GetAlbedoTexture(), theTextureManager.GetBoundTexture(0));
    // A missing map still gets its unit filled: blank for metalness and roughness, flat for
    // normals. Otherwise the unit would go on showing what was bound there before.
    EXPECT_EQ(kBlankTexture, theTextureManager.GetBoundTexture(1));
    EXPECT_EQ(kBlankTexture, theTextureManager.GetBoundTexture(2));
    EXPECT_EQ(kFlatNormalTexture, theTextureManager.GetBoundTexture(3));
    EXPECT_EQ(0, table->Find("uSurfaceMaps")->GetIntegerValue()) << "no map of its own";
    // Binding several units moves the active one. It has to be back at 0 afterwards, as plain
    // glBindTexture calls go to whichever unit is active.
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(GL_TEXTURE0, active);

    // Any one map of its own makes the programs read all three.
    for (int map = 0; map < 3; ++map)
    {
        Material mapped = material;
        const TextureHandle texture = material.GetAlbedoTexture();
        (map == 0 ? mapped.SetMetalnessTexture(texture)
                  : (map == 1 ? mapped.SetRoughnessTexture(texture) : mapped.SetNormalTexture(texture)));
        ApplyMaterial(mapped, 0);
        EXPECT_EQ(1, table->Find("uSurfaceMaps")->GetIntegerValue()) << "map " << map;
    }

    // The first unit is now 4, so the maps go to units 4 to 7 and the normal sampler gets 4 + 3 =
    // 7. The default material also puts metalness back from 0.25 to 1.
    ApplyMaterial(GetMaterial(InvalidMaterialHandle()), 4);
    EXPECT_EQ(7, table->Find("sNormalTexture")->GetIntegerValue());
    EXPECT_EQ(kBlankTexture, theTextureManager.GetBoundTexture(4));
    EXPECT_EQ(kFlatNormalTexture, theTextureManager.GetBoundTexture(7));
    EXPECT_EQ(1.0f, table->Find("uMetalness")->GetFloatValues()[0]);

    theTextureManager.DestroyTexture(material.GetAlbedoTexture());
    theShaderManager.DestroyShader(shader);
}

} // namespace

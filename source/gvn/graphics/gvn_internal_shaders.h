#pragma once

// The engine's own shader programs: GLSL 1.50 programs built from texts compiled into the program (sky,
// grid, the lit surfaces at three levels of detail, bloom, decals, the final copies, skinning, shadows,
// ambient occlusion, billboards, particles and debug lines), and one more: the shadow pass for casters that
// cannot be cut out. LoadInternalShaders builds them through the
// shader manager, keeps one handle per program and gives every live shader a default for each uniform the
// passes set later. Main thread only.

#include "gvn/graphics/gvn_shader_manager.h"

#include <string>

namespace gvnImplementation
{

// The programs in the order they are built.
enum class InternalShader : int
{
    Sky = 0,
    Grid,
    NoDetail,
    LowDetail,
    HighDetail,
    HighDetailAmbientOcclusion,
    BloomFilter,
    BloomDown,
    BloomUp,
    BloomCombine,
    Decal,
    SimpleCopy,
    PostEffects,
    Animation,
    Shadow,
    AmbientOcclusion,
    AmbientCombine,
    AmbientBlur,
    Billboard,
    Particle,
    Visualization,
    // The shadow program without the cut-out test: the same depth, but with no texture read and no
    // discard, so a software rasteriser tests depth before it runs the fragment stage.
    SolidShadow,
    // Bloom's tiles found on the graphics card: each row of each column of tiles, then one texel per tile,
    // then the runs of tiles each level draws.
    BloomTileRows,
    BloomTileMask,
    BloomTileRuns,
    // The software renderer's first two of them: each pair of rows read from a buffer copy of the picture,
    // then one texel per tile from the pairs.
    BloomTileBufferRows,
    BloomTilePairMask,
    // Bloom's blurs of its two largest levels drawn over the tiles that need them.
    BloomDownTiles,
    // Black over the tiles of those levels that the second blur reads and the first does not draw.
    BloomTileBlack,
    // Bloom's last addition, of level 1 onto level 0, doubling level 0 (see BloomEffects).
    BloomUpDoubling,
    Count
};

constexpr int kInternalShaderCount = static_cast<int>(InternalShader::Count);

// The program's handle; invalid until the first load (and for eight of them after an unload).
const Galvanor::Graphics::ShaderHandle& GetInternalShader(InternalShader which);
// True for the programs a graphic may name as its own shader while a pass has fixed the bound program: Sky,
// No Detail, Low Detail, High Detail, Shadow, Billboard, Particle, Visualization and Animation.
bool IsInternalShader(const Galvanor::Graphics::ShaderHandle& handle);
// Set at the end of a load, cleared by an unload.
bool AreInternalShadersLoaded();

// The two source texts of a program, as they are handed to the shader manager.
struct InternalShaderTexts
{
    std::string vertex;
    std::string fragment;
};
InternalShaderTexts MakeInternalShaderTexts(InternalShader which);

// The first lines of every program text: the GLSL version and a comment naming the program.
std::string ShaderTextHeader(const char* title);

// The texts of the scene programs (gvn_internal_scene_shaders.cpp) and of the image and effect programs
// (gvn_internal_effect_shaders.cpp).
InternalShaderTexts MakeSceneShaderTexts(InternalShader which);
InternalShaderTexts MakeEffectShaderTexts(InternalShader which);
// Bloom's tile programs (gvn_internal_bloom_tile_shaders.cpp): the passes that find the tiles (three on each
// renderer kind, the last shared), and the vertex stage of the blurs drawn over tiles.
InternalShaderTexts MakeBloomTileMaskShaderTexts(InternalShader which);
std::string BloomTileVertexText();
InternalShaderTexts MakeBloomTileBlackShaderTexts();

} // namespace gvnImplementation

namespace Galvanor
{
namespace Graphics
{

// Builds all the programs anew (earlier ones stay in the shader cache), then sets the default uniforms on
// every live shader. Declared with the shader manager, which calls it on a new graphics context while the Sky
// program is missing: void LoadInternalShaders();

// Clears the loaded flag and gives up Sky, No Detail, Low Detail, High Detail, Shadow, Billboard, Particle
// and Visualization; the other handles stay.
void UnloadInternalShaders();

} // namespace Graphics
} // namespace Galvanor

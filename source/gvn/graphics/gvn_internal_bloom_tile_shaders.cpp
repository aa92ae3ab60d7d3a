// The texts of the programs that find bloom's tiles on the graphics card and draw the blurs over the tiles
// that need them (see BloomTileMask).

#include "gvn/graphics/gvn_bloom_tile_mask.h"
#include "gvn/graphics/gvn_internal_shaders.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace gvnImplementation
{
namespace
{

using Galvanor::Graphics::BloomTileMask;

std::string TileConstants()
{
    return "const int kTileSide = " + std::to_string(BloomTileMask::kTileSide) +
           ";\nconst int kBlurReach = " + std::to_string(BloomTileMask::kBlurReach) + ";\n";
}

// The buffer path's own: texels of the picture a fetch of its buffer reads, rows each answer of its first
// pass covers.
std::string BufferConstants()
{
    return TileConstants() + "const int kTexelsPerFetch = " + std::to_string(BloomTileMask::kTexelsPerFetch) +
           ";\nconst int kRowsPerAnswer = " + std::to_string(BloomTileMask::kRowsPerAnswer) + ";\n";
}

// Which half of a word holds the first of its two half floats: the copy stores them, and the buffer
// texture reads its words, in the machine's byte order.
bool FirstHalfIsLow()
{
    const std::uint16_t one = 1;
    unsigned char first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

// Which halves of a fetch's words hold a texel's channels: the first half of the first word red, its second
// green, the first half of the second word blue.
std::string HalfOrder()
{
    return FirstHalfIsLow() ? "#define FIRST_HALF_IS_LOW\n" : "";
}

// The picture is the bright part of the scene (BrightPart), zero wherever the scene's brightness is 1 or
// less: a texel has work where one of its colour channels is not zero, an infinity or no number counting too.
// The alpha channel does not count.
const char* const kMayBeBright = R"glsl(
uniform sampler2D sAlbedoTexture;

out vec4 finalFragColor;

bool MayBeBright(vec3 color)
{
    return any(notEqual(color, vec3(0.0))) || any(isnan(color));
}
)glsl";

// One texel per column of tiles and row of the picture: whether a texel of the row may be bright in the
// tile's first kBlurReach columns (red), anywhere in it (green) and in its last kBlurReach columns (blue).
// Past the picture's right edge its last texel is read again, which leaves every answer but the last
// column's blue as it is, and nothing reads that one.
const char* const kTileRowsMain = R"glsl(
bool RunMayBeBright(int first, int count, int y, int last)
{
    bool bright = false;
    for (int i = 0; i < count; ++i)
    {
        bool texel = MayBeBright(texelFetch(sAlbedoTexture, ivec2(min(first + i, last), y), 0).rgb);
        bright = bright || texel;
    }
    return bright;
}

void main()
{
    ivec2 cell = ivec2(gl_FragCoord.xy);
    int last = textureSize(sAlbedoTexture, 0).x - 1;
    int first = cell.x * kTileSide;
    bool left = RunMayBeBright(first, kBlurReach, cell.y, last);
    bool middle = RunMayBeBright(first + kBlurReach, kTileSide - 2 * kBlurReach, cell.y, last);
    bool right = RunMayBeBright(first + kTileSide - kBlurReach, kBlurReach, cell.y, last);
    finalFragColor = vec4(left ? 1.0 : 0.0, (left || middle || right) ? 1.0 : 0.0, right ? 1.0 : 0.0, 1.0);
}
)glsl";


// One texel per column of tiles and pair of rows of the picture: whether a texel of the two rows may be
// bright (see kMayBeBright) in the tile's first kBlurReach columns (red), anywhere in it (green) and in its
// last kBlurReach columns (blue). The picture is read from the buffer BloomTileMask::Find copies it into:
// rows padded with zeros to whole tiles and to an even count, four words (two texels of four half floats) a
// fetch. A half float is zero (of either sign) exactly where its bits but the sign's are all clear, so the
// colour channels' bits of a run are gathered with a bitwise or, and a run has work where any is set.
const char* const kBufferRowsMain = R"glsl(
uniform usamplerBuffer sAlbedoTexture;
uniform int uTileColumns;

out vec4 finalFragColor;

// The bits of a word's two halves but their signs; of the blue and alpha word, blue's only.
const uint kBothMagnitudes = 0x7FFF7FFFu;
#ifdef FIRST_HALF_IS_LOW
const uint kBlueMagnitude = 0x7FFFu;
#else
const uint kBlueMagnitude = 0x7FFF0000u;
#endif

// The colour channels' bits of the fetch's two texels: the words (red and green, blue and alpha) of the
// first texel, then of the second.
uint ColourBits(int fetch)
{
    uvec4 words = texelFetch(sAlbedoTexture, fetch);
    return ((words.x | words.z) & kBothMagnitudes) | ((words.y | words.w) & kBlueMagnitude);
}

bool RunMayBeBright(int first, int texels, int rowFetches)
{
    uint bits = 0u;
    for (int i = 0; i < texels / kTexelsPerFetch; ++i)
    {
        bits |= ColourBits(first + i) | ColourBits(first + rowFetches + i);
    }
    return bits != 0u;
}

void main()
{
    ivec2 cell = ivec2(gl_FragCoord.xy);
    const int kTileFetches = kTileSide / kTexelsPerFetch;
    int rowFetches = uTileColumns * kTileFetches;
    int first = cell.y * kRowsPerAnswer * rowFetches + cell.x * kTileFetches;
    bool left = RunMayBeBright(first, kBlurReach, rowFetches);
    bool middle =
        RunMayBeBright(first + kBlurReach / kTexelsPerFetch, kTileSide - 2 * kBlurReach, rowFetches);
    bool right = RunMayBeBright(first + (kTileSide - kBlurReach) / kTexelsPerFetch, kBlurReach, rowFetches);
    finalFragColor = vec4(left ? 1.0 : 0.0, (left || middle || right) ? 1.0 : 0.0, right ? 1.0 : 0.0, 1.0);
}
)glsl";

// One texel per tile, red where the blur of the bright part has work: a texel within kBlurReach of the
// tile's pixels may be bright. The answers of the rows (or of the pairs of rows, where each answer covers
// kRowsPerAnswer of them; kBlurReach and kTileSide are even, so the pairs cover exactly those rows) from
// kBlurReach below the tile to kBlurReach above it are asked, each for the tile's own texels, the last
// columns of the tile to its left and the first of the one to its right; the edge answers are read again
// past the picture's edge, which asks nothing new.
const char* const kTileMaskMain = R"glsl(
bool IsSet(ivec2 cell, int channel)
{
    return texelFetch(sAlbedoTexture, cell, 0)[channel] > 0.5;
}

void main()
{
    ivec2 tile = ivec2(gl_FragCoord.xy);
    ivec2 size = textureSize(sAlbedoTexture, 0);
    bool hasLeft = tile.x > 0;
    bool hasRight = tile.x + 1 < size.x;
    bool needed = false;
    for (int i = -kBlurReach / kRowsPerAnswer; i < (kTileSide + kBlurReach) / kRowsPerAnswer; ++i)
    {
        int y = clamp(tile.y * (kTileSide / kRowsPerAnswer) + i, 0, size.y - 1);
        needed = needed || IsSet(ivec2(tile.x, y), 1) || (hasLeft && IsSet(ivec2(tile.x - 1, y), 2)) ||
                 (hasRight && IsSet(ivec2(tile.x + 1, y), 0));
    }
    finalFragColor = vec4(needed ? 1.0 : 0.0, 0.0, 0.0, 1.0);
}
)glsl";

// One texel per tile: where a run of a row's tiles in one of four sets starts, its length in tiles over 255;
// 0 elsewhere. The sets: the tiles level 0 needs (red) and level 1 needs (green), and for each level (blue,
// alpha) the tiles it does not need with a needed tile above or below, whose rows next to that tile the
// level's second blur (along y) reads from the first. Level 1 is taken down from level 0's blur, whose light
// lies only in the tiles it needed, and its blur reaches kBlurReach texels of its own, less than a tile: it
// needs a tile where the tile or one of its eight neighbours is needed at level 0. A run ends at a multiple
// of kLongestRun tiles, which its length can hold.
const char* const kTileRunsMain = R"glsl(
const int kLongestRun = 128;

bool NeededAtLevelZero(ivec2 tile)
{
    return texelFetch(sAlbedoTexture, tile, 0).r > 0.5;
}

// The tile or the one above or below it, in the picture.
bool NeededInColumn(ivec2 tile, ivec2 size)
{
    bool needed = false;
    for (int y = max(tile.y - 1, 0); y <= min(tile.y + 1, size.y - 1); ++y)
    {
        needed = needed || NeededAtLevelZero(ivec2(tile.x, y));
    }
    return needed;
}

bool Needed(int level, ivec2 tile, ivec2 size)
{
    if (tile.x < 0 || tile.x >= size.x || tile.y < 0 || tile.y >= size.y)
    {
        return false;
    }
    if (level == 0)
    {
        return NeededAtLevelZero(tile);
    }
    return (tile.x > 0 && NeededInColumn(tile - ivec2(1, 0), size)) || NeededInColumn(tile, size) ||
           (tile.x + 1 < size.x && NeededInColumn(tile + ivec2(1, 0), size));
}

bool InSet(int set, ivec2 tile, ivec2 size)
{
    if (set < 2)
    {
        return Needed(set, tile, size);
    }
    int level = set - 2;
    return tile.x >= 0 && tile.x < size.x && !Needed(level, tile, size) &&
           (Needed(level, tile - ivec2(0, 1), size) || Needed(level, tile + ivec2(0, 1), size));
}

float RunLength(int set, ivec2 tile, ivec2 size)
{
    bool continued = tile.x % kLongestRun != 0 && InSet(set, tile - ivec2(1, 0), size);
    if (continued || !InSet(set, tile, size))
    {
        return 0.0;
    }
    int length = 1;
    while ((tile.x + length) % kLongestRun != 0 && InSet(set, tile + ivec2(length, 0), size))
    {
        ++length;
    }
    return float(length) / 255.0;
}

void main()
{
    ivec2 tile = ivec2(gl_FragCoord.xy);
    ivec2 size = textureSize(sAlbedoTexture, 0);
    finalFragColor =
        vec4(RunLength(0, tile, size), RunLength(1, tile, size), RunLength(2, tile, size), RunLength(3, tile, size));
}
)glsl";

// The blurs of levels 0 and 1 drawn over runs of tiles: instance i is tile (i % columns, i / columns) of the
// runs on unit 1, each kTileSide texels of level 0 on a side, cut at the picture's edge (the level-0 size of
// the texture the blur reads). Where the level's run starts the quad spans it; elsewhere it collapses to a
// point off the picture. With BLOOM_BLACK_BANDS the runs are those of the tiles the level's second blur
// reads that its first does not draw.
const char* const kTileVertex = R"glsl(
uniform int uMipLevel;
uniform sampler2D sAlbedoTexture;
uniform sampler2D sMetalnessTexture;

out vec2 screenUV;

// A strip of two triangles, both clockwise.
const ivec2 kCorners[4] = ivec2[4](ivec2(0, 0), ivec2(0, 1), ivec2(1, 0), ivec2(1, 1));

void main()
{
    ivec2 tiles = textureSize(sMetalnessTexture, 0);
    ivec2 tile = ivec2(gl_InstanceID % tiles.x, gl_InstanceID / tiles.x);
    vec4 runs = texelFetch(sMetalnessTexture, tile, 0);
#ifdef BLOOM_BLACK_BANDS
    runs.rg = runs.ba;
#endif
    int length = int((uMipLevel > 0 ? runs.g : runs.r) * 255.0 + 0.5);
    vec2 size = vec2(textureSize(sAlbedoTexture, 0));
    vec2 corner = min(vec2((tile + kCorners[gl_VertexID] * ivec2(length, 1)) * kTileSide), size);
    vec2 position = length > 0 ? corner / size * 2.0 - 1.0 : vec2(-2.0);
    gl_Position = vec4(position, 1.0, 1.0);
    screenUV = position * 0.5 + 0.5;
}
)glsl";

// Black, as the blur of nothing draws it.
const char* const kTileBlackMain = R"glsl(
out vec4 finalFragColor;

void main()
{
    finalFragColor = vec4(0.0, 0.0, 0.0, 1.0);
}
)glsl";

// The passes that find the tiles draw the unit quad over their small targets.
const char* const kQuadVertex = R"glsl(
in vec3 vsPosition;

void main()
{
    gl_Position = vec4(vsPosition.xy, 1.0, 1.0);
}
)glsl";

} // namespace

std::string BloomTileVertexText()
{
    return TileConstants() + kTileVertex;
}

InternalShaderTexts MakeBloomTileBlackShaderTexts()
{
    return {ShaderTextHeader("Bloom Tile Black Vertex Shader") + "#define BLOOM_BLACK_BANDS\n" + TileConstants() +
                kTileVertex,
            ShaderTextHeader("Bloom Tile Black Fragment Shader") + kTileBlackMain};
}

InternalShaderTexts MakeBloomTileMaskShaderTexts(InternalShader which)
{
    if (which == InternalShader::BloomTileRows)
    {
        return {ShaderTextHeader("Bloom Tile Rows Vertex Shader") + kQuadVertex,
                ShaderTextHeader("Bloom Tile Rows Fragment Shader") + TileConstants() + kMayBeBright +
                    kTileRowsMain};
    }
    const std::string inputs = "uniform sampler2D sAlbedoTexture;\n\nout vec4 finalFragColor;\n";
    if (which == InternalShader::BloomTileBufferRows)
    {
        return {ShaderTextHeader("Bloom Tile Buffer Rows Vertex Shader") + kQuadVertex,
                ShaderTextHeader("Bloom Tile Buffer Rows Fragment Shader") + HalfOrder() + BufferConstants() +
                    kBufferRowsMain};
    }
    if (which == InternalShader::BloomTilePairMask)
    {
        return {ShaderTextHeader("Bloom Tile Pair Mask Vertex Shader") + kQuadVertex,
                ShaderTextHeader("Bloom Tile Pair Mask Fragment Shader") + BufferConstants() + inputs +
                    kTileMaskMain};
    }
    if (which == InternalShader::BloomTileMask)
    {
        return {ShaderTextHeader("Bloom Tile Mask Vertex Shader") + kQuadVertex,
                ShaderTextHeader("Bloom Tile Mask Fragment Shader") + TileConstants() +
                    "const int kRowsPerAnswer = 1;\n" + inputs + kTileMaskMain};
    }
    return {ShaderTextHeader("Bloom Tile Runs Vertex Shader") + kQuadVertex,
            ShaderTextHeader("Bloom Tile Runs Fragment Shader") + TileConstants() + inputs + kTileRunsMain};
}

} // namespace gvnImplementation

// Times bloom's tile search alone on a 640 x 360 half-float picture, the bright part a 1280 x 720 scene
// leaves in bloom's chain at half its size: the search on the card (BloomTileMask::Find, the copy into its
// buffer and its three passes; the copy alone is timed too) against the way before it, the picture read back
// into the processor's memory and scanned there texel by texel. Prints the median of each, finished with
// glFinish, and the ratios to the search on the card. Run it under Xvfb with Mesa's software renderer on one
// thread, where the search's cost lands on the calling thread (here pinned to core 7; BENCH is
// build/release/bench/bench_bloom_tile_search). The renderer's kind picks the search as in the game: llvmpipe
// is judged software and copies the picture into a buffer; VANTORRA_RENDERER_KIND=hardware times the texture
// passes a graphics processor runs instead:
//
//     LP_NUM_THREADS=0 xvfb-run -a -s "-screen 0 1920x1080x24" taskset -c 7 BENCH [FRAMES]

#include "bench_timing.h"
#include "gvn/graphics/gvn_bloom_tile_mask.h"
#include "gvn/graphics/gvn_internal_shaders.h"
#include "gvn/graphics/gvn_mesh.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_render_target.h"
#include "moravel/graphics/mv_renderer_kind.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "support/test_gl_context.h"

#include <GL/glew.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace
{

using Galvanor::Graphics::BloomTileMask;
using Moravel::Graphics::RenderTarget;
using VantorraBench::Median;

const int kWidth = 640;
const int kHeight = 360;

std::uint16_t ToHalf(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    const std::uint32_t exponent = (bits >> 23) & 0xFF;
    // Zero, and normal values from 2^-14 to below 65504, which is all the picture holds.
    if (0 == exponent)
    {
        return 0;
    }
    return static_cast<std::uint16_t>(((bits >> 16) & 0x8000) | ((exponent - 112) << 10) |
                                      ((bits >> 13) & 0x3FF));
}

// A scene-like bright part: zero, as below brightness 1 everywhere, but for bright patches (lamps, glints)
// over about one texel in twenty-five.
std::vector<std::uint16_t> MakePicture()
{
    std::vector<std::uint16_t> texels(static_cast<size_t>(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
    {
        for (int x = 0; x < kWidth; ++x)
        {
            const bool patch = (x / 20) % 7 == 3 && (y / 18) % 4 == 2 && (x % 20) < 10 && (y % 18) < 10;
            for (int channel = 0; channel < 4; ++channel)
            {
                const float value =
                    channel == 3 ? 1.0f : (patch ? 0.5f + 0.1f * static_cast<float>(channel) : 0.0f);
                texels[(static_cast<size_t>(y) * kWidth + x) * 4 + static_cast<size_t>(channel)] =
                    ToHalf(value);
            }
        }
    }
    return texels;
}

// The way before the search on the card: the picture read back, every texel tested on the processor and
// the tiles within the blur's reach of a bright one marked.
class ReadBackScan
{
public:
    ReadBackScan()
        : mTexels(static_cast<size_t>(kWidth) * kHeight * 4),
          mColumns((kWidth + BloomTileMask::kTileSide - 1) / BloomTileMask::kTileSide),
          mRows((kHeight + BloomTileMask::kTileSide - 1) / BloomTileMask::kTileSide),
          mNeeded(static_cast<size_t>(mColumns) * mRows)
    {
    }

    void Find(RenderTarget& picture)
    {
        picture.BindRenderTarget(0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_HALF_FLOAT, mTexels.data());
        picture.UnbindRenderTarget();
        std::fill(mNeeded.begin(), mNeeded.end(), 0);
        for (int y = 0; y < kHeight; ++y)
        {
            const std::uint16_t* row = mTexels.data() + static_cast<size_t>(y) * kWidth * 4;
            for (int x = 0; x < kWidth; ++x)
            {
                if (MayBeBright(row + 4 * x))
                {
                    MarkAround(x, y);
                }
            }
        }
    }

    size_t NeededCount() const { return static_cast<size_t>(std::count(mNeeded.begin(), mNeeded.end(), 1)); }

private:
    // A colour channel not zero (of either sign), as on the card.
    static bool MayBeBright(const std::uint16_t* texel)
    {
        return ((texel[0] | texel[1] | texel[2]) & 0x7FFFu) != 0;
    }

    void MarkAround(int x, int y)
    {
        const int reach = BloomTileMask::kBlurReach;
        const int side = BloomTileMask::kTileSide;
        for (int row = std::max(0, (y - reach) / side); row <= std::min(mRows - 1, (y + reach) / side); ++row)
        {
            for (int column = std::max(0, (x - reach) / side);
                 column <= std::min(mColumns - 1, (x + reach) / side); ++column)
            {
                mNeeded[static_cast<size_t>(row * mColumns + column)] = 1;
            }
        }
    }

    std::vector<std::uint16_t> mTexels;
    int mColumns;
    int mRows;
    std::vector<unsigned char> mNeeded;
};

// What the search on the card spends on its copy: the picture into a buffer on the card, as Find copies it
// (640 is a whole number of tiles, so its rows need no padding).
class CardCopy
{
public:
    CardCopy()
    {
        glGenBuffers(1, &mBuffer);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, mBuffer);
        glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(kWidth) * kHeight * 8, nullptr,
                     GL_STREAM_COPY);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
    ~CardCopy() { glDeleteBuffers(1, &mBuffer); }
    CardCopy(const CardCopy&) = delete;
    CardCopy& operator=(const CardCopy&) = delete;

    void Copy(RenderTarget& picture)
    {
        picture.BindRenderTarget(0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, mBuffer);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_HALF_FLOAT, nullptr);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        picture.UnbindRenderTarget();
    }

private:
    GLuint mBuffer = 0;
};

size_t CardNeededCount(BloomTileMask& mask)
{
    std::vector<unsigned char> texels(static_cast<size_t>(mask.GetColumns()) * mask.GetRows() * 4);
    mask.GetMaskTarget()->BindRenderTarget(0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, mask.GetColumns(), mask.GetRows(), GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    mask.GetMaskTarget()->UnbindRenderTarget();
    size_t needed = 0;
    for (size_t i = 0; i < texels.size(); i += 4)
    {
        needed += texels[i] > 127 ? 1 : 0;
    }
    return needed;
}

double Milliseconds(const std::function<void()>& search)
{
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    search();
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = (argc > 1) ? std::max(1, std::atoi(argv[1])) : 60;
    VantorraTest::TestGLContext context(VantorraTest::TestGLContext::Profile::Core32, 64, 64);
    if (!context.IsValid())
    {
        std::fprintf(stderr, "No GL context: %s\n", context.Error());
        return 1;
    }
    Moravel::Graphics::SetRendererKindOverride(std::getenv("VANTORRA_RENDERER_KIND"));
    mvImplementation::Renderer::InitializeBasicRenderer();
    Moravel::Graphics::theTextureManager.CreateGraphicsContext();
    RenderTarget::CreateGraphicsContext();
    Galvanor::Graphics::LoadInternalShaders();
    Galvanor::Graphics::CreateMeshGraphicsContext();

    RenderTarget picture(kWidth, kHeight, Moravel::Graphics::ColorRGBA16F, Moravel::Graphics::Unknown);
    const std::vector<std::uint16_t> texels = MakePicture();
    Moravel::Graphics::theTextureManager.BindTexture(picture.GetColorTexture(0), 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RGBA, GL_HALF_FLOAT, texels.data());
    Moravel::Graphics::theTextureManager.BindTexture(Moravel::Graphics::TextureHandle::InvalidHandle(), 0);

    BloomTileMask mask;
    mask.Create(kWidth, kHeight);
    if (!mask.IsAvailable())
    {
        std::fprintf(stderr, "The card's buffer textures are too small for the picture\n");
        return 1;
    }
    ReadBackScan scan;
    CardCopy copy;
    const Galvanor::Graphics::MeshHandle& quad = Galvanor::Graphics::GetUnitQuadMesh();
    glDisable(GL_DEPTH_TEST);
    // Frames alternate between the two so both see the same load on a shared machine; the first few warm up.
    std::vector<double> card;
    std::vector<double> readBack;
    std::vector<double> copyOnly;
    for (int frame = 0; frame < frames + 5; ++frame)
    {
        const double cardMs = Milliseconds([&] { mask.Find(picture, quad); });
        const double readBackMs = Milliseconds([&] { scan.Find(picture); });
        const double copyMs = Milliseconds([&] { copy.Copy(picture); });
        if (frame >= 5)
        {
            card.push_back(cardMs);
            readBack.push_back(readBackMs);
            copyOnly.push_back(copyMs);
        }
    }
    // Both must find the same tiles, or the figures compare different work.
    const size_t cardNeeded = CardNeededCount(mask);
    if (cardNeeded != scan.NeededCount())
    {
        std::fprintf(stderr, "The two searches disagree: %zu and %zu tiles\n", cardNeeded,
                     scan.NeededCount());
        return 1;
    }
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf(
        "bloom tile search, %d x %d half floats, %d frames, LP_NUM_THREADS=%s, %zu of %d tiles needed\n",
        kWidth, kHeight, frames, threads != nullptr ? threads : "(unset)", cardNeeded,
        mask.GetColumns() * mask.GetRows());
    const double cardMedian = Median(card);
    const double readBackMedian = Median(readBack);
    std::printf("%-36s %10s %8s\n", "search", "median ms", "ratio");
    const bool copied = 0 != mask.GetPictureBuffer();
    const char* cardSearch =
        copied ? "on the card (copy + three passes)" : "on the card (three texture passes)";
    std::printf("%-36s %10.3f %8.3f\n", cardSearch, cardMedian, 1.0);
    std::printf("%-36s %10.3f %8.3f\n",
                copied ? "  of it, the copy into the buffer" : "a copy into a buffer (not made)",
                Median(copyOnly), Median(copyOnly) / cardMedian);
    std::printf("%-36s %10.3f %8.3f\n", "read back + processor scan", readBackMedian,
                readBackMedian / cardMedian);

    mask.Release();
    Galvanor::Graphics::DestroyMeshGraphicsContext();
    return 0;
}

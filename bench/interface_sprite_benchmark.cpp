// The interface's largest draw: the title picture, a 1920 x 1080 sprite drawn one to one as the title scene
// draws it into its interface target, through the 2D layer with its plain program (identity colour matrix,
// no tint) and with the colour-matrix program alone. Frames alternate between the two; prints the median
// frame time of each and their ratio. On a software renderer, run it on one core with LP_NUM_THREADS=0 so
// the pixel work is the calling thread's:
//
//     cd SOURCE && xvfb-run -a -s "-screen 0 1920x1080x24" env LP_NUM_THREADS=0 taskset -c 3
//         BUILD/bench/bench_interface_sprite [frames]   (one command)

#include "bench_gl_frame.h"
#include "bench_timing.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "support/test_gl_context.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

using VantorraBench::FrameMilliseconds;
using VantorraBench::Median;

using namespace Moravel;
namespace Renderer = mvImplementation::Renderer;

const int kWidth = 1920;
const int kHeight = 1080;
const char* const kTitlePicture = "data/textures/title/title_splash.png";

void DrawTitle(const Graphics::TextureHandle& picture)
{
    // The picture's top 1080 of its 1600 rows.
    Renderer::Begin2D();
    Graphics::theTextureManager.BindTexture(picture);
    Renderer::RenderQuad(Math::Vector2{0.0f, 0.0f}, Math::Vector2{kWidth, kHeight}, 0xFFFFFFFF, 0.0f, 0.0f, 1.0f,
                         1080.0f / 1600.0f);
    Renderer::End2D();
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = (argc > 1) ? std::max(1, std::atoi(argv[1])) : 40;
    VantorraTest::TestGLContext context(VantorraTest::TestGLContext::Profile::Core32, kWidth, kHeight);
    if (!context.IsValid())
    {
        std::fprintf(stderr, "No GL context: %s\n", context.Error());
        return 1;
    }
    Renderer::InitializeBasicRenderer();
    Graphics::theTextureManager.CreateGraphicsContext();
    const Graphics::TextureHandle picture = Graphics::theTextureManager.CreateTextureFromFile(kTitlePicture, true);
    if (Graphics::theTextureManager.GetTextureWidth(picture) != kWidth)
    {
        std::fprintf(stderr, "No %s: run from the source folder\n", kTitlePicture);
        return 1;
    }
    std::vector<double> plain;
    std::vector<double> colorMatrix;
    for (int frame = 0; frame < frames + 4; ++frame)
    {
        Renderer::UsePlainColorProgram(true);
        const double plainTime = FrameMilliseconds([&picture]() { DrawTitle(picture); });
        Renderer::UsePlainColorProgram(false);
        const double colorMatrixTime = FrameMilliseconds([&picture]() { DrawTitle(picture); });
        if (frame >= 4)
        {
            plain.push_back(plainTime);
            colorMatrix.push_back(colorMatrixTime);
        }
    }
    Renderer::UsePlainColorProgram(true);
    std::printf("%-28s %10s\n", "program", "frame (ms)");
    std::printf("%-28s %10.2f\n", "plain (identity, no tint)", Median(plain));
    std::printf("%-28s %10.2f\n", "colour matrix", Median(colorMatrix));
    std::printf("%-28s %10.2f\n", "ratio plain / colour matrix", Median(plain) / Median(colorMatrix));
    Graphics::theTextureManager.DestroyTexture(picture);
    Graphics::theTextureManager.DestroyGraphicsContext();
    Renderer::CleanupBasicRenderer();
    return 0;
}

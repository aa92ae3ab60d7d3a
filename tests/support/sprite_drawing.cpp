/*
 * Sets up the shared GL context and 2D renderer, and makes textures and PNG files from colour
 * functions. PrepareDrawing must succeed before textures are made or anything is drawn; drawing
 * then goes between BeginDrawing and EndDrawing. WritePngFile and RepositoryFile need no context.
 */
#include "support/sprite_drawing.h"

#include "moravel/graphics/implementation/mvi_renderer.h"
#include "support/test_paths.h"

#include <GL/glew.h>
#include <stb_image_write.h>
#include <vector>

namespace VantorraTest
{

namespace Renderer = mvImplementation::Renderer;
using Moravel::Graphics::theTextureManager;

bool PrepareDrawing(std::string& reason)
{
    TestGLContext& context = SharedGLContext(TestGLContext::Profile::Core32);
    if (!context.IsValid())
    {
        reason = context.Error();
        return false;
    }
    // The renderer's own state tells whether set-up has run, so repeated calls skip it and still
    // return true.
    if (!Renderer::HasGraphicsContext())
    {
        // The mode is chosen before the renderer initializes, to suit the Core32 context.
        Renderer::SetLegacyOpenGL(false);
        Renderer::InitializeBasicRenderer();
        theTextureManager.CreateGraphicsContext();
    }
    return true;
}

Moravel::Graphics::TextureHandle MakeTexture(int width, int height,
                                             const std::function<std::uint32_t(int, int)>& colour)
{
    // Widening the width first keeps the product from overflowing int.
    std::vector<std::uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // Rows follow one another from y = 0: at width 256, texel (3, 2) is element 515.
            pixels[static_cast<size_t>(y) * width + x] = colour(x, y);
        }
    }
    return theTextureManager.CreateTextureFromPixelData(static_cast<Moravel::Graphics::PixelSpace>(width),
                                                        static_cast<Moravel::Graphics::PixelSpace>(height),
                                                        Moravel::Graphics::ColorARGB8, pixels.data(), false);
}

bool WritePngFile(const std::string& path, int width, int height,
                  const std::function<std::uint32_t(int, int)>& colour)
{
    std::vector<unsigned char> bytes(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const std::uint32_t argb = colour(x, y);
            unsigned char* pixel = &bytes[(static_cast<size_t>(y) * width + x) * 4];
            // PNG data wants red, green, blue, alpha in byte order, so the packed value is taken
            // apart by shifts: 0x80FF4020 becomes FF 40 20 80.
            pixel[0] = static_cast<unsigned char>(argb >> 16);
            pixel[1] = static_cast<unsigned char>(argb >> 8);
            pixel[2] = static_cast<unsigned char>(argb);
            pixel[3] = static_cast<unsigned char>(argb >> 24);
        }
    }
    // The last argument is the row length in bytes, as rows have no padding. stb returns 0 on
    // failure.
    return 0 != stbi_write_png(path.c_str(), width, height, 4, bytes.data(), width * 4);
}

std::string RepositoryFile(const std::string& relativePath)
{
    return SourceDirectory() + "/" + relativePath;
}

void BeginDrawing()
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    // Depth is cleared along with colour, so depths left by an earlier frame cannot hide this
    // one's drawing.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Renderer::Begin2D();
}

void EndDrawing()
{
    Renderer::End2D();
    // Waits until the GL has completed everything issued, after End2D so that its commands are
    // included.
    glFinish();
}

} // namespace VantorraTest

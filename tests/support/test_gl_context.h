#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace VantorraTest
{

// One RGBA8 pixel as read back from the frame buffer.
struct Pixel
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;
};

// Each colour channel within the tolerance.
inline bool IsColor(const Pixel& pixel, int red, int green, int blue, int tolerance = 2)
{
    return std::abs(pixel.red - red) <= tolerance && std::abs(pixel.green - green) <= tolerance &&
           std::abs(pixel.blue - blue) <= tolerance;
}

// A hidden X11 window with a current GLX context, for tests that draw and read pixels back.
// It stands apart from the game's own window: tests of the renderer and textures open one
// of these under Xvfb. Core asks for an OpenGL 3.2 core profile, Legacy for a
// compatibility context in which the fixed-function calls work.
class TestGLContext
{
public:
    enum class Profile
    {
        Core32,
        Legacy
    };

    explicit TestGLContext(Profile profile = Profile::Core32, int width = 256, int height = 256);
    ~TestGLContext();

    TestGLContext(const TestGLContext&) = delete;
    TestGLContext& operator=(const TestGLContext&) = delete;

    // False when no display or no matching context could be opened; Error() says why.
    bool IsValid() const { return mValid; }
    const char* Error() const { return mError.c_str(); }

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    Profile GetProfile() const { return mProfile; }

    void MakeCurrent();

    // Pixel (x, y) counted from the top-left corner of the currently bound read buffer,
    // matching the 2D layer's pixel coordinates.
    Pixel ReadPixel(int x, int y) const;

    // Whole read buffer, rows from the top, RGBA bytes.
    std::vector<std::uint8_t> ReadPixels() const;

    // GL errors raised since the last call (GL_NO_ERROR when none).
    static unsigned TakeGLError();

private:
    struct PlatformState;
    PlatformState* mState = nullptr;
    Profile mProfile;
    int mWidth;
    int mHeight;
    bool mValid = false;
    std::string mError;
};

// The same context for a whole test suite, created on first use and kept to the end of the
// run (Xvfb and llvmpipe make opening a context cost tens of milliseconds).
TestGLContext& SharedGLContext(TestGLContext::Profile profile);

} // namespace VantorraTest

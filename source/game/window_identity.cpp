/*
 * Gives the game's windows a class name and a set of icons, handing both to the application layer.
 * For the icons, SetGameWindowIcons walks the size list, builds one path per size and has
 * ReadWindowIcon check, decode and repack each file. What fails is logged and skipped, and the
 * rest go over in a single call, still in size order.
 */
#include "game/window_identity.h"

#include "game/gameplay_log.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <stb_image.h>

namespace Vantorra
{

const char* const kWindowInstanceName = "vantorra";
const char* const kWindowClassName = "Vantorra";

namespace
{

const char kPngSignature[] = "\x89PNG\r\n\x1a\n";

bool IsPngFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    char head[8] = {};
    file.read(head, sizeof(head));
    // A missing file or one under eight bytes leaves gcount short, so no separate open check is
    // needed. The size of head also keeps the terminating zero of the signature literal out of the
    // comparison.
    return file.gcount() == sizeof(head) && 0 == std::memcmp(head, kPngSignature, sizeof(head));
}

} // namespace

const std::vector<int>& GetWindowIconSizes()
{
    static const std::vector<int> kSizes = {16, 32, 48, 64, 128};
    return kSizes;
}

std::string GetWindowIconPath(int size)
{
    const std::string side = std::to_string(size);
    return "data/icons/hicolor/" + side + "x" + side + "/apps/com.quillmoss.Vantorra.png";
}

bool ReadWindowIcon(const std::string& path, int size, Moravel::Application::WindowIcon& icon,
                    std::string& problem)
{
    // Only the PNG reader is asked: the other image readers are not for files of unknown origin.
    if (!IsPngFile(path))
    {
        problem = "it is missing or no PNG file";
        return false;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    // The deleter frees the decoder's buffer on each return below. Asking for 4 channels yields
    // RGBA whatever the file stores; channels only receives the file's own count.
    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load(path.c_str(), &width, &height, &channels, 4), &stbi_image_free);
    if (nullptr == pixels)
    {
        problem = "it cannot be decoded";
        return false;
    }
    if (width != size || height != size)
    {
        problem = "it has " + std::to_string(width) + "x" + std::to_string(height) + " pixels";
        return false;
    }
    icon.width = static_cast<Moravel::Graphics::PixelSpace>(width);
    icon.height = static_cast<Moravel::Graphics::PixelSpace>(height);
    icon.pixels.resize(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < icon.pixels.size(); ++i)
    {
        const stbi_uc* rgba = pixels.get() + i * 4;
        // Packs the R, G, B, A bytes into one 0xAARRGGBB word: 255, 128, 0, 255 becomes
        // 0xFFFF8000.
        icon.pixels[i] = (static_cast<Moravel::Core::uint32>(rgba[3]) << 24) |
                         (static_cast<Moravel::Core::uint32>(rgba[0]) << 16) |
                         (static_cast<Moravel::Core::uint32>(rgba[1]) << 8) | rgba[2];
    }
    return true;
}

void SetGameWindowClass()
{
    Moravel::Application::SetWindowClass(kWindowInstanceName, kWindowClassName);
}

void SetGameWindowIcons()
{
    std::vector<Moravel::Application::WindowIcon> icons;
    for (const int size : GetWindowIconSizes())
    {
        const std::string path = GetWindowIconPath(size);
        Moravel::Application::WindowIcon icon;
        std::string problem;
        if (ReadWindowIcon(path, size, icon, problem))
        {
            icons.push_back(std::move(icon));
        }
        else
        {
            LogGameplay("The window icon \"" + path + "\" is left out: " + problem + ".");
        }
    }
    Moravel::Application::SetWindowIcons(icons);
}

} // namespace Vantorra

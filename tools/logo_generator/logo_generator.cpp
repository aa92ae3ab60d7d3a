// Draws the framework's logo, a 256 x 256 RGBA picture, encodes it as a PNG and writes it as a
// C++ source that defines mvImplementation::theLogoImage and theLogoImageSize.
//   logo_generator <output.cpp> [<output.png>]
// The picture: a deep blue disc in an amber ring, carrying a white "M" drawn as one thick
// zig-zag stroke. Edges are smoothed by 4 x 4 supersampling.

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{

const int kSize = 256;
const int kSubsamples = 4;

struct Colour
{
    float red, green, blue, alpha;
};

struct Point
{
    float x, y;
};

float DistanceToSegment(const Point& p, const Point& a, const Point& b)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The colour of one sample point; fully transparent outside the ring.
Colour Sample(const Point& p)
{
    static const Point kStroke[] = {{76, 176}, {76, 84}, {128, 140}, {180, 84}, {180, 176}};
    const float radius = std::hypot(p.x - 128.0f, p.y - 128.0f);
    if (radius > 120.0f)
    {
        return {0, 0, 0, 0};
    }
    if (radius > 106.0f)
    {
        return {0.96f, 0.66f, 0.14f, 1.0f};
    }
    for (size_t i = 0; i + 1 < sizeof(kStroke) / sizeof(kStroke[0]); ++i)
    {
        if (DistanceToSegment(p, kStroke[i], kStroke[i + 1]) < 11.0f)
        {
            return {1.0f, 1.0f, 1.0f, 1.0f};
        }
    }
    // A soft vertical gradient keeps the disc from looking flat.
    const float shade = 0.85f + 0.15f * (1.0f - p.y / kSize);
    return {0.08f * shade, 0.22f * shade, 0.52f * shade, 1.0f};
}

std::vector<std::uint8_t> DrawLogo()
{
    std::vector<std::uint8_t> pixels(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize; ++x)
        {
            // Colours are summed weighted by alpha, so edges blend against nothing rather than black.
            float red = 0, green = 0, blue = 0, alpha = 0;
            for (int sy = 0; sy < kSubsamples; ++sy)
            {
                for (int sx = 0; sx < kSubsamples; ++sx)
                {
                    const Colour c = Sample({x + (sx + 0.5f) / kSubsamples, y + (sy + 0.5f) / kSubsamples});
                    red += c.red * c.alpha;
                    green += c.green * c.alpha;
                    blue += c.blue * c.alpha;
                    alpha += c.alpha;
                }
            }
            std::uint8_t* out = &pixels[(y * kSize + x) * 4];
            const float count = kSubsamples * kSubsamples;
            out[0] = static_cast<std::uint8_t>(alpha > 0 ? std::lround(255.0f * red / alpha) : 0);
            out[1] = static_cast<std::uint8_t>(alpha > 0 ? std::lround(255.0f * green / alpha) : 0);
            out[2] = static_cast<std::uint8_t>(alpha > 0 ? std::lround(255.0f * blue / alpha) : 0);
            out[3] = static_cast<std::uint8_t>(std::lround(255.0f * alpha / count));
        }
    }
    return pixels;
}

void AppendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void AppendChunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data)
{
    AppendBigEndian(png, static_cast<std::uint32_t>(data.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, &png[start], static_cast<uInt>(png.size() - start));
    AppendBigEndian(png, static_cast<std::uint32_t>(crc));
}

bool EncodePng(const std::vector<std::uint8_t>& pixels, std::vector<std::uint8_t>& png)
{
    // Every row starts with filter type 0 (none).
    std::vector<std::uint8_t> rows;
    for (int y = 0; y < kSize; ++y)
    {
        rows.push_back(0);
        rows.insert(rows.end(), pixels.begin() + y * kSize * 4, pixels.begin() + (y + 1) * kSize * 4);
    }
    uLongf compressedSize = compressBound(static_cast<uLong>(rows.size()));
    std::vector<std::uint8_t> compressed(compressedSize);
    if (compress2(compressed.data(), &compressedSize, rows.data(), static_cast<uLong>(rows.size()), 9) != Z_OK)
    {
        return false;
    }
    compressed.resize(compressedSize);

    static const std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png.assign(kSignature, kSignature + sizeof(kSignature));
    std::vector<std::uint8_t> header;
    AppendBigEndian(header, kSize);
    AppendBigEndian(header, kSize);
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, no filter set, no interlace
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", compressed);
    AppendChunk(png, "IEND", {});
    return true;
}

bool WriteSource(const std::string& path, const std::vector<std::uint8_t>& png)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "// Generated by tools/logo_generator; do not edit.\n"
           "#include <cstddef>\n\n"
           "namespace mvImplementation\n{\n\n"
           "extern const unsigned char theLogoImage[];\n"
           "extern const std::size_t theLogoImageSize;\n\n"
           "const unsigned char theLogoImage[] = {";
    char number[8];
    for (size_t i = 0; i < png.size(); ++i)
    {
        std::snprintf(number, sizeof(number), "%u,", static_cast<unsigned>(png[i]));
        out << ((i % 24 == 0) ? "\n    " : "") << number;
    }
    out << "\n};\nconst std::size_t theLogoImageSize = " << png.size() << ";\n\n} // namespace mvImplementation\n";
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: logo_generator <output.cpp> [<output.png>]\n");
        return 2;
    }
    std::vector<std::uint8_t> png;
    if (!EncodePng(DrawLogo(), png))
    {
        std::fprintf(stderr, "logo_generator: compressing the picture failed\n");
        return 1;
    }
    if (!WriteSource(argv[1], png))
    {
        std::fprintf(stderr, "logo_generator: cannot write %s\n", argv[1]);
        return 1;
    }
    if (argc > 2)
    {
        std::ofstream image(argv[2], std::ios::binary | std::ios::trunc);
        image.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        if (!image)
        {
            std::fprintf(stderr, "logo_generator: cannot write %s\n", argv[2]);
            return 1;
        }
    }
    return 0;
}

/*
 * Loads a TrueType font through stb_truetype, measures strings and turns them into shapes
 * described by a distance function. Measuring and drawing share one layout routine for the pen
 * positions, so both agree on where each character stands. Centring measures the ink first and
 * then draws with the same size and tracking. A successful Load has to come before any of this,
 * because the other methods read the parsed font directly.
 */
#include "picture_text.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <stb/stb_truetype.h>

namespace Pictures
{

namespace
{

// Distance field samples per pixel of distance, on the 0 to 255 scale of stb_truetype.
const unsigned char kOnEdge = 128;

// One glyph's distance field, placed on the canvas.
struct PlacedGlyph
{
    std::vector<float> distances; // negative inside, pixels
    int width = 0;
    int height = 0;
    float originX = 0; // canvas position of the centre of sample (0, 0)
    float originY = 0;
    float reach = 0;

    // Blends the four nearest samples. Beyond the grid it adds the distance to the grid's edge to
    // reach, so values keep growing: with 10 samples across, u = 12 gives reach + 3.
    float Sample(float x, float y) const
    {
        const float u = x - originX;
        const float v = y - originY;
        const float outsideX = std::max({0.0f, -u, u - (width - 1)});
        const float outsideY = std::max({0.0f, -v, v - (height - 1)});
        if (outsideX > 0.0f || outsideY > 0.0f)
        {
            return reach + std::hypot(outsideX, outsideY);
        }
        // Stopping at width - 2 keeps the right-hand neighbour in range: for width 10 and u = 9, i
        // is 8 and fu is 1, which reads sample 9 exactly. Both sides must therefore be at least 2.
        const int i = std::min(width - 2, static_cast<int>(u));
        const int j = std::min(height - 2, static_cast<int>(v));
        const float fu = u - i;
        const float fv = v - j;
        const float* row0 = &distances[static_cast<size_t>(j) * width + i];
        const float* row1 = row0 + width;
        const float top = row0[0] + (row0[1] - row0[0]) * fu;
        const float bottom = row1[0] + (row1[1] - row1[0]) * fu;
        return top + (bottom - top) * fv;
    }
};

} // namespace

struct Font::State
{
    // The parsed info points into these bytes, so they must stay alive and unmoved while it is in
    // use.
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info{};
    bool loaded = false;

    float Scale(float size) const { return stbtt_ScaleForPixelHeight(&info, size); }

    // Pen positions of every character of the text, from 0, and the final advance.
    std::vector<float> PenPositions(const std::string& text, float size, float tracking, float& end) const
    {
        const float scale = Scale(size);
        std::vector<float> pens;
        float pen = 0.0f;
        for (size_t i = 0; i < text.size(); ++i)
        {
            // Each byte counts as one character, so a multi-byte UTF-8 sequence is laid out as
            // several. The cast keeps bytes above 127 from turning negative.
            const int codepoint = static_cast<unsigned char>(text[i]);
            pens.push_back(pen);
            int advance = 0;
            int bearing = 0;
            stbtt_GetCodepointHMetrics(&info, codepoint, &advance, &bearing);
            pen += advance * scale + tracking;
            if (i + 1 < text.size())
            {
                pen += scale * stbtt_GetCodepointKernAdvance(&info, codepoint,
                                                             static_cast<unsigned char>(text[i + 1]));
            }
        }
        // Tracking was added after every character, so the last one is taken off: three advances
        // of 10 with tracking 2 and no kerning end at 34, not 36.
        end = pen - (text.empty() ? 0.0f : tracking);
        return pens;
    }
};

Font::Font() : mState(new State) {}

Font::~Font()
{
    delete mState;
}

bool Font::Load(const std::string& path, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        error = "cannot read the font " + path;
        return false;
    }
    mState->bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    const int offset = stbtt_GetFontOffsetForIndex(mState->bytes.data(), 0);
    if (mState->bytes.empty() || offset < 0 || !stbtt_InitFont(&mState->info, mState->bytes.data(), offset))
    {
        error = path + " is not a TrueType font";
        return false;
    }
    mState->loaded = true;
    return true;
}

float Font::Advance(const std::string& text, float size, float tracking) const
{
    float end = 0.0f;
    mState->PenPositions(text, size, tracking, end);
    return end;
}

Box Font::InkBox(const std::string& text, float size, float tracking) const
{
    float end = 0.0f;
    const std::vector<float> pens = mState->PenPositions(text, size, tracking, end);
    const float scale = mState->Scale(size);
    // Starts inside out so that the first glyph sets all four sides; if no character has an
    // outline, left stays above right and the result is an empty box.
    Box box{1.0e6f, 1.0e6f, -1.0e6f, -1.0e6f};
    for (size_t i = 0; i < text.size(); ++i)
    {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (!stbtt_GetCodepointBox(&mState->info, static_cast<unsigned char>(text[i]), &x0, &y0, &x1, &y1))
        {
            continue;
        }
        box.left = std::min(box.left, pens[i] + x0 * scale);
        box.right = std::max(box.right, pens[i] + x1 * scale);
        // Font units grow upwards and canvas pixels downwards, so the glyph's highest y, negated,
        // becomes the top.
        box.top = std::min(box.top, -y1 * scale);
        box.bottom = std::max(box.bottom, -y0 * scale);
    }
    if (box.left > box.right)
    {
        return {0, 0, 0, 0};
    }
    return box;
}

Shape Font::Text(const std::string& text, float size, float x, float baseline, float tracking,
                 float reach) const
{
    float end = 0.0f;
    const std::vector<float> pens = mState->PenPositions(text, size, tracking, end);
    const float scale = mState->Scale(size);
    const int padding = static_cast<int>(std::ceil(reach)) + 2;
    // Keeps distances up to the padding within a byte: reach 6 gives padding 8 and 15 steps per
    // pixel, so the range runs from 8 to 248 around 128.
    const float samplesPerPixel = 120.0f / padding;
    // Shared ownership lets the returned shape keep the glyphs after this call ends.
    auto glyphs = std::make_shared<std::vector<PlacedGlyph>>();
    Box bounds{x, baseline, x, baseline};
    for (size_t i = 0; i < text.size(); ++i)
    {
        int width = 0, height = 0, offsetX = 0, offsetY = 0;
        unsigned char* field =
            stbtt_GetCodepointSDF(&mState->info, scale, static_cast<unsigned char>(text[i]), padding, kOnEdge,
                                  samplesPerPixel, &width, &height, &offsetX, &offsetY);
        if (field == nullptr)
        {
            continue; // a space
        }
        PlacedGlyph glyph;
        glyph.width = width;
        glyph.height = height;
        glyph.reach = static_cast<float>(padding);
        // The sample (i, j) of the field lies at (offset + i + 0.5) from the pen on the baseline.
        glyph.originX = x + pens[i] + offsetX + 0.5f;
        glyph.originY = baseline + offsetY + 0.5f;
        glyph.distances.resize(static_cast<size_t>(width) * height);
        for (size_t k = 0; k < glyph.distances.size(); ++k)
        {
            // At 15 steps per pixel a value of 113 becomes 1 pixel outside, and 143 becomes 1
            // pixel inside.
            glyph.distances[k] = (kOnEdge - static_cast<float>(field[k])) / samplesPerPixel;
        }
        stbtt_FreeSDF(field, nullptr);
        bounds.left = std::min(bounds.left, glyph.originX);
        bounds.top = std::min(bounds.top, glyph.originY);
        bounds.right = std::max(bounds.right, glyph.originX + width);
        bounds.bottom = std::max(bounds.bottom, glyph.originY + height);
        // Sample needs two samples in each direction to interpolate.
        if (width >= 2 && height >= 2)
        {
            glyphs->push_back(std::move(glyph));
        }
    }
    const float far = static_cast<float>(padding);
    return {[glyphs, far](float px, float py)
            {
                // Starting from the padding caps the result, so effects around the text can't
                // extend past it; text without glyphs gives this value everywhere.
                float distance = far;
                for (const PlacedGlyph& glyph : *glyphs)
                {
                    distance = std::min(distance, glyph.Sample(px, py));
                }
                return distance;
            },
            bounds};
}

Shape Font::CentredText(const std::string& text, float size, float centreX, float centreY, float tracking,
                        float reach) const
{
    // Centres the visible ink, not the advance: ink from 1 to 21 around centreX 100 puts the pen
    // at 89, so the ink spans 90 to 110.
    const Box ink = InkBox(text, size, tracking);
    const float x = centreX - (ink.left + ink.right) * 0.5f;
    const float baseline = centreY - (ink.top + ink.bottom) * 0.5f;
    return Text(text, size, x, baseline, tracking, reach);
}

} // namespace Pictures

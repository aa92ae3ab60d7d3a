#pragma once

// Text for the picture generator: a TrueType font read with stb_truetype whose glyphs become
// signed distance fields, so a line of text is a Shape like any other and can be filled,
// outlined, grown and shadowed.

#include "picture_canvas.h"

#include <string>
#include <vector>

namespace Pictures
{

class Font
{
public:
    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // False with the reason in error when the file cannot be read or is no font.
    bool Load(const std::string& path, std::string& error);

    // The text with the left end of its baseline at (x, baseline). size is the font's pixel height
    // (ascent to descent); tracking adds that many pixels after every letter. Outlines and glows
    // may grow the shape by up to reach pixels.
    Shape Text(const std::string& text, float size, float x, float baseline, float tracking = 0.0f,
               float reach = 8.0f) const;
    // The same text placed so that the box of its ink is centred on (centreX, centreY).
    Shape CentredText(const std::string& text, float size, float centreX, float centreY,
                      float tracking = 0.0f, float reach = 8.0f) const;

    float Advance(const std::string& text, float size, float tracking = 0.0f) const;
    // The box of the ink of the text relative to the left end of its baseline.
    Box InkBox(const std::string& text, float size, float tracking = 0.0f) const;

private:
    struct State;
    State* mState;
};

} // namespace Pictures

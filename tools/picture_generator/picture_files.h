#pragma once

// What the picture generator writes: PNG files (through stb_image_write), and sprite sheets that
// pack named pictures onto one texture and describe them in the framework's own sheet format
// (JSON version 2) or in the TexturePacker "array" format.

#include "picture_canvas.h"

#include <string>
#include <vector>

namespace Pictures
{

// Writes the canvas as a PNG (RGB when it is fully opaque, else RGBA); false with the reason in
// error when the file cannot be written. The same canvas always gives the same bytes.
bool WritePng(const Canvas& canvas, const std::string& path, std::string& error);

// A rectangle of a sheet's texture under a name.
struct SheetFrame
{
    std::string name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class SheetBuilder
{
public:
    // width: the texture's width; pictures are laid out in rows across it, in the order added,
    // with a transparent gutter around each so that filtering never reaches a neighbour.
    explicit SheetBuilder(int width);

    void Add(const std::string& name, const Canvas& picture);
    // A panel cut 3 x 3 into the sprites baseName0 .. baseName8 (row by row) at the given
    // distances from its left, top, right and bottom edges. The pieces stay side by side on the
    // texture, so the seams of a stretched panel sample their true neighbours.
    void AddNineSlice(const std::string& baseName, const Canvas& panel, int left, int top, int right,
                      int bottom);

    // Lays everything out; the texture and the frames are valid afterwards.
    void Pack();
    const Canvas& Texture() const { return mTexture; }
    const std::vector<SheetFrame>& Frames() const { return mFrames; }

    // The framework's sheet file: "texture" is the image path as the game opens it.
    bool WriteFrameworkSheet(const std::string& jsonPath, const std::string& imagePath,
                             const std::string& texturePathInGame, std::string& error);
    // The TexturePacker array file, its image named relative to the JSON file's folder.
    bool WriteTexturePackerSheet(const std::string& jsonPath, const std::string& imagePath,
                                 const std::string& imageName, std::string& error);

private:
    struct Item
    {
        Canvas picture;
        std::vector<SheetFrame> frames; // relative to the picture
    };

    int mWidth;
    std::vector<Item> mItems;
    Canvas mTexture;
    std::vector<SheetFrame> mFrames;
};

} // namespace Pictures

#pragma once

// Billboards: textured quads at 3D points that always face the camera, sized in world units or in pixels on
// screen. A Billboard is a small handle to a slot of one global table grouped by texture; RenderBillboards
// draws every visible slot with instanced draws of a shared quad through the billboard program, one texture
// at a time, over the scene without depth testing. Slots are never removed: a released slot is reused by
// the next billboard of its texture. Main thread only.

#include "gvn/graphics/gvn_mesh.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "moravel/math/mv_vector.h"

#include <map>
#include <string>
#include <vector>

namespace Galvanor
{
namespace Graphics
{

using Moravel::Core::int64;
using Moravel::Graphics::TextureHandle;
using Moravel::Math::Vector3;

// One slot of the billboard table.
struct BillboardSlot
{
    TextureHandle texture;
    Vector3 position;
    float width = 0.0f;
    float height = 0.0f;
    float textureX1 = 0.0f;
    float textureY1 = 0.0f;
    float textureX2 = 1.0f;
    float textureY2 = 1.0f;
    int64 useCount = 1;
    bool constrainedY = false;
    bool constrainedSize = false;
    bool visible = false;
};

class Billboard
{
public:
    static constexpr int32 kBlockBytes = 16384;
    static constexpr int32 kRecordBytes = 64;

    // Visible, in world units.
    Billboard(const TextureHandle& texture, const Vector3& position, float width, float height);
    // The texture from the image file, with mipmaps.
    Billboard(const std::string& textureFile, const Vector3& position, float width, float height);
    // One more use of the same slot; copying a bad handle is reported and gives a bad handle.
    Billboard(const Billboard& other);
    Billboard& operator=(const Billboard&) = delete;
    // One use less of the slot.
    ~Billboard();

    void SetVisible(bool visible);
    bool IsVisible() const;
    void SetPosition(const Vector3& position);
    // The width and height become pixels on screen, whatever the distance.
    void SetConstrainedSize();
    // Not supported by the billboard program: reported, and the flag has no effect.
    void SetConstrainedY();

    const TextureHandle& GetTexture() const { return mTexture; }
    int64 GetSlotIndex() const { return mSlotIndex; }

private:
    BillboardSlot* Slot() const;

    TextureHandle mTexture;
    int64 mSlotIndex = -1;
};

// The slots of a texture in index order; null when the texture never had a billboard.
const std::vector<BillboardSlot>* GetBillboardSlots(const TextureHandle& texture);
// How many textures have ever had a billboard.
size_t GetBillboardTextureCount();

void CreateBillboardGraphicsContext();
void DestroyBillboardGraphicsContext();
bool HasBillboardGraphicsContext();

// Draws every visible billboard with the bound billboard program; with no billboard ever made it does
// nothing at all.
void RenderBillboards();

} // namespace Graphics
} // namespace Galvanor

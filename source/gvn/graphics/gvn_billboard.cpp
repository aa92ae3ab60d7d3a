/*
 * Keeps billboards as slots in a table grouped by texture and draws them as instanced quads,
 * texture by texture. A Billboard is a texture handle and an index into that texture's slots;
 * copies share one slot through its use count, and a slot whose count has fallen to zero waits for
 * the next billboard with that texture. RenderBillboards packs the used, visible slots into
 * records in the instance ring and submits them in batches. The ring and the quad belong to a
 * graphics context that must be created before drawing, while the slots live independently of it.
 */
#include "gvn/graphics/gvn_billboard.h"

#include "gvn/graphics/gvn_instance_ring.h"
#include "gvn/graphics/gvn_internal_shaders.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/graphics/mv_gl_programs.h"
#include "moravel/graphics/mv_gl_viewport.h"
#include "moravel/graphics/implementation/mvi_renderer.h"

#include <GL/glew.h>
#include <memory>
#include <string>

namespace Galvanor
{
namespace Graphics
{
namespace
{

using Moravel::Core::Error::ReportError;
using Moravel::Graphics::theTextureManager;

// Must match the block's name in the shader: when the lookup finds nothing, RenderBillboards skips
// setting the binding.
const char* const kBillboardBlockName = "Billboards";

// Billboard records of a frame fill a few kilobytes: the ring takes fresh storage every few hundred frames.
const uint32 kBillboardRingBytes = 1u << 20;

struct BillboardGraphicsContext
{
    // The same size the ring is built with; RenderBillboards derives from it how many records fit
    // in one batch.
    int32 blockSize = Billboard::kBlockBytes;
    InstanceRing ring{static_cast<uint32>(Billboard::kBlockBytes), kBillboardRingBytes};
    VisualMeshHandle quad;
};

// Keyed by the texture handle's value.
std::map<uint32, std::vector<BillboardSlot>>& BillboardTable()
{
    // Nothing erases an entry, so a texture stays in the table, and in GetBillboardTextureCount,
    // after its last billboard is gone.
    static std::map<uint32, std::vector<BillboardSlot>> table;
    return table;
}

std::unique_ptr<BillboardGraphicsContext>& Context()
{
    static std::unique_ptr<BillboardGraphicsContext> context;
    return context;
}

// Kept from frame to frame, so drawing allocates only when the table has grown.
std::vector<BillboardSlot>& WorkingSlots()
{
    static std::vector<BillboardSlot> slots;
    return slots;
}

// Takes the first slot with a use count of zero, else appends one: counts 1, 0, 1 give index 1,
// and counts 1, 1 give index 2. Slots are never erased, because that would shift the indices other
// billboards hold.
int64 AllocateSlot(const TextureHandle& texture)
{
    std::vector<BillboardSlot>& slots = BillboardTable()[texture.GetIndex()];
    for (size_t index = 0; index < slots.size(); ++index)
    {
        if (0 == slots[index].useCount)
        {
            slots[index].useCount = 1;
            return static_cast<int64>(index);
        }
    }
    BillboardSlot slot;
    slot.texture = texture;
    slots.push_back(slot);
    return static_cast<int64>(slots.size() - 1);
}

// Four vertices at the origin; the billboard program places the corners from the vertex number.
MeshHandle MakeQuadMesh()
{
    // Six indices make two triangles, 0-1-2 and 1-3-2, that share the edge between vertices 1 and
    // 2.
    const Core::MeshVertex corner{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
    return Core::theMeshManager.CreateMeshFromData({corner, corner, corner, corner}, {0, 1, 2, 1, 3, 2}, 15);
}

// position, size and the two flags, texture rectangle, colour: four vec4 of the "Billboards" block.
void WriteBillboardRecord(float* record, const BillboardSlot& slot)
{
    // Sixteen floats are 64 bytes. RenderBillboards steps through the records by 16 floats but
    // sizes batches and submissions with kRecordBytes, so the two must change together.
    const float values[16] = {slot.position.x,
                              slot.position.y,
                              slot.position.z,
                              1.0f,
                              slot.width,
                              slot.height,
                              slot.constrainedSize ? 1.0f : 0.0f,
                              slot.constrainedY ? 1.0f : 0.0f,
                              slot.textureX1,
                              slot.textureY1,
                              slot.textureX2,
                              slot.textureY2,
                              1.0f,
                              1.0f,
                              1.0f,
                              1.0f};
    std::copy(values, values + 16, record);
}

void DrawBillboardBatch(InstanceRing& ring, const MeshHandle& quad, uint32 count)
{
    // The 0 is the binding that RenderBillboards gives the program's block and unbinds at the end;
    // the three must agree.
    ring.Submit(count * Billboard::kRecordBytes, 0);
    RenderMeshInstanced(quad, count);
}

} // namespace

Billboard::Billboard(const TextureHandle& texture, const Vector3& position, float width, float height)
    : mTexture(texture), mSlotIndex(AllocateSlot(texture))
{
    // Not null here, as AllocateSlot has just made or reused the slot. A reused one still carries
    // the flags of its former billboard, so they are set again below.
    BillboardSlot& slot = *Slot();
    slot.texture = texture;
    slot.position = position;
    slot.width = width;
    slot.height = height;
    slot.visible = true;
    slot.constrainedY = false;
    slot.constrainedSize = false;
}

Billboard::Billboard(const std::string& textureFile, const Vector3& position, float width, float height)
    : Billboard(theTextureManager.CreateTextureFromFile(textureFile, true), position, width, height)
{
}

// The copy shares the slot rather than duplicating it: moving or hiding either billboard changes
// both.
Billboard::Billboard(const Billboard& other) : mTexture(other.mTexture), mSlotIndex(other.mSlotIndex)
{
    BillboardSlot* slot = Slot();
    if (nullptr == slot)
    {
        ReportError(__FILE__, __LINE__, "gvnError: The copy ctor of a bad Billboard index.");
        // With -1, Slot returns null, so the setters of this copy change no slot and its
        // destructor releases nothing.
        mSlotIndex = -1;
        return;
    }
    ++slot->useCount;
}

Billboard::~Billboard()
{
    BillboardSlot* slot = Slot();
    // The zero test keeps the count from going below zero. At zero the slot stays in the vector,
    // where drawing passes over it and AllocateSlot may hand it out again.
    if (nullptr != slot && 0 != slot->useCount)
    {
        --slot->useCount;
    }
}

// Looked up on every call because a new billboard with the same texture can grow the vector and
// move its slots. Do not keep the pointer across the creation of a billboard.
BillboardSlot* Billboard::Slot() const
{
    if (mSlotIndex < 0)
    {
        return nullptr;
    }
    const auto found = BillboardTable().find(mTexture.GetIndex());
    if (BillboardTable().end() == found || static_cast<size_t>(mSlotIndex) >= found->second.size())
    {
        return nullptr;
    }
    return &found->second[static_cast<size_t>(mSlotIndex)];
}

void Billboard::SetVisible(bool visible)
{
    if (BillboardSlot* slot = Slot())
    {
        slot->visible = visible;
    }
}

bool Billboard::IsVisible() const
{
    const BillboardSlot* slot = Slot();
    return nullptr != slot && slot->visible;
}

void Billboard::SetPosition(const Vector3& position)
{
    if (BillboardSlot* slot = Slot())
    {
        slot->position = position;
    }
}

void Billboard::SetConstrainedSize()
{
    if (BillboardSlot* slot = Slot())
    {
        slot->constrainedSize = true;
    }
}

void Billboard::SetConstrainedY()
{
    if (BillboardSlot* slot = Slot())
    {
        slot->constrainedY = true;
    }
    ReportError(
        __FILE__, __LINE__,
        "gvnInternalError: Currently unimplemented feature of billboards, need to add support to billboard "
        "shader.");
}

// Null means no billboard was ever made with the texture. The list includes slots no longer in
// use, so callers have to look at useCount.
const std::vector<BillboardSlot>* GetBillboardSlots(const TextureHandle& texture)
{
    const auto found = BillboardTable().find(texture.GetIndex());
    return (BillboardTable().end() == found) ? nullptr : &found->second;
}

size_t GetBillboardTextureCount()
{
    return BillboardTable().size();
}

void CreateBillboardGraphicsContext()
{
    // Makes a second call replace the context instead of leaving the old ring's graphics objects
    // behind.
    DestroyBillboardGraphicsContext();
    auto context = std::make_unique<BillboardGraphicsContext>();
    context->ring.CreateGraphicsContext();
    const MeshHandle quad = MakeQuadMesh();
    // Assign has to come before the release below, or the mesh would lose its last reference
    // before the holder took one.
    context->quad.Assign(quad);
    // The holder's reference is the only one kept.
    Core::theMeshManager.DestroyMeshReference(quad);
    // Stored last, so HasBillboardGraphicsContext answers true only once the ring and the quad are
    // set up.
    Context() = std::move(context);
}

void DestroyBillboardGraphicsContext()
{
    std::unique_ptr<BillboardGraphicsContext>& context = Context();
    if (nullptr == context)
    {
        return;
    }
    // The ring is shut down explicitly, then the reset destroys the holder of the quad. The slots
    // are untouched and draw again after the next CreateBillboardGraphicsContext.
    context->ring.DestroyGraphicsContext();
    context.reset();
}

bool HasBillboardGraphicsContext()
{
    return nullptr != Context();
}

void RenderBillboards()
{
    // Tested before the context, so a program that never makes a billboard needs none and gets no
    // report.
    if (BillboardTable().empty())
    {
        return;
    }
    BillboardGraphicsContext* context = Context().get();
    if (nullptr == context)
    {
        ReportError(__FILE__, __LINE__, "CreateGraphicsContext was never called before RenderBillboards.");
        return;
    }
    const uint32 capacity = static_cast<uint32>(context->blockSize / Billboard::kRecordBytes);
    // The caller must have bound the billboard program already: the block binding below goes to
    // whichever program is bound, and nothing here binds one.
    const GLuint program = theShaderManager.GetBoundProgram();

    glDisable(GL_DEPTH_TEST);
    int viewport[4] = {0, 0, 0, 0};
    Moravel::Graphics::GLViewport::Get(viewport);
    theShaderManager.SetShaderUniformVector2(
        gvnImplementation::GetInternalShader(gvnImplementation::InternalShader::Billboard), "uViewportSize",
        static_cast<float>(viewport[2]), static_cast<float>(viewport[3]));
    glDepthMask(GL_FALSE);

    if (0 != program)
    {
        const GLuint index = Moravel::Graphics::GLPrograms::GetUniformBlockIndex(program, kBillboardBlockName);
        if (GL_INVALID_INDEX != index)
        {
            Moravel::Graphics::GLPrograms::SetUniformBlockBinding(program, index, 0);
        }
    }
    InstanceRing& ring = context->ring;
    // Fetched once and written from its start for every batch, which relies on the ring keeping
    // this pointer usable after Submit.
    float* records = ring.Records();

    const MeshHandle& quad = context->quad.GetMeshHandle();
    for (const auto& entry : BillboardTable())
    {
        // A copy, as the slots are read while drawing.
        std::vector<BillboardSlot>& slots = WorkingSlots();
        slots.assign(entry.second.begin(), entry.second.end());
        theTextureManager.BindTexture(TextureHandle(entry.first));
        uint32 count = 0;
        for (const BillboardSlot& slot : slots)
        {
            // A full batch goes out before the next slot is looked at, so a write never passes the
            // end of the block. With a capacity of 256, 300 visible billboards draw as 256 and
            // then 44.
            if (capacity == count)
            {
                DrawBillboardBatch(ring, quad, count);
                count = 0;
            }
            // Both tests are needed: a released slot keeps its visible flag.
            if (0 != slot.useCount && slot.visible)
            {
                WriteBillboardRecord(records + 16 * count, slot);
                ++count;
            }
        }
        // Skips the draw when all slots are hidden or unused, or when the last full batch left
        // nothing over.
        if (0 != count)
        {
            DrawBillboardBatch(ring, quad, count);
        }
    }

    ring.Unbind(0);
    // Depth writes and the depth test are switched on, not returned to their earlier state; a
    // caller that had them off must turn them off again.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    // Made once: the marker takes a string, and a frame allocates nothing.
    mvImplementation::Renderer::DebugMarker("gvn Billboard Render");
}

} // namespace Graphics
} // namespace Galvanor

/*
 * Updates, colours and draws a group of graphics as if it were one. One container holds the
 * children in drawing order, and a second holds those the list must delete, so an owned child sits
 * in both. Both ways of adding go through InsertGraphic, which also measures the children's union
 * again. Children draw inside the list's own transform, so its position, rotation and scale carry
 * over to them.
 */
#include "moravel/graphics/mv_graphic_list.h"

#include "moravel/core/mv_error_report.h"
#include "moravel/graphics/implementation/mvi_renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Moravel
{
namespace Graphics
{

GraphicList::GraphicList() : mPixelWidth(0), mPixelHeight(0)
{
    // A container is never shifted by the camera itself, so each leaf below it gets the
    // camera offset exactly once.
    mScrollFactor = Math::Vector2{0.0f, 0.0f};
}

GraphicList::~GraphicList() { ClearGraphics(); }

void GraphicList::SetColor(const Color& color)
{
    // Replaces the children's own colours; a child added later keeps its colour until the next
    // call.
    for (Graphic* child : mChildren)
    {
        child->SetColor(color);
    }
    Graphic::SetColor(color);
}

void GraphicList::OnUpdate(float deltaTime)
{
    // The child's own active switch still applies inside Update. A child must not add to or remove
    // from this list here, as that can invalidate the loop's iterator.
    for (Graphic* child : mChildren)
    {
        child->Update(deltaTime);
    }
}

void GraphicList::OnRender()
{
    // The children's draws that share a texture reach the GPU together.
    mvImplementation::Renderer::QuadBatchScope batch;
    for (Graphic* child : mChildren)
    {
        if (!child->IsSupportedInList())
        {
            Core::Error::ReportError(__FILE__, __LINE__,
                                     "mvInternalError: Not yet implemented or supported, maybe in the future.");
        }
        child->Render();
    }
}

void GraphicList::AddGraphic(Graphic& graphic) { InsertGraphic(&graphic, false); }

void GraphicList::AddManagedGraphic(Graphic* graphic) { InsertGraphic(graphic, true); }

void GraphicList::InsertGraphic(Graphic* graphic, bool owned)
{
    if (owned)
    {
        // The list deletes what it holds here, so a managed graphic must come from new and be
        // added a single time.
        mManagedChildren.push_back(graphic);
    }
    // After every child of equal depth, so equal depths keep the order they were added in.
    const float depth = graphic->GetDepth();
    // With depths 0, 1, 1, 2 a new 1 goes in front of the 2. Depth is read just here, so a later
    // SetDepth does not reorder the children.
    const auto position = std::find_if(mChildren.begin(), mChildren.end(),
                                       [depth](const Graphic* child) { return child->GetDepth() > depth; });
    mChildren.insert(position, graphic);
    RecomputeBounds();
}

void GraphicList::RemoveGraphic(Graphic* graphic)
{
    // The drawing entries go first, so no pointer to a deleted graphic stays behind. A graphic
    // that is not managed is left alive for its owner, and an unknown pointer changes nothing.
    mChildren.erase(std::remove(mChildren.begin(), mChildren.end(), graphic), mChildren.end());
    const auto managed = std::find(mManagedChildren.begin(), mManagedChildren.end(), graphic);
    if (managed != mManagedChildren.end())
    {
        mManagedChildren.erase(managed);
        delete graphic;
    }
}

void GraphicList::ClearGraphics()
{
    while (!mManagedChildren.empty())
    {
        Graphic* last = mManagedChildren.back();
        mManagedChildren.pop_back();
        delete last;
    }
    // Children that are not managed are dropped without being deleted.
    mChildren.clear();
}

void GraphicList::RecomputeBounds()
{
    float minX = std::numeric_limits<float>::max();
    float minY = std::numeric_limits<float>::max();
    float maxX = std::numeric_limits<float>::lowest();
    float maxY = std::numeric_limits<float>::lowest();
    for (const Graphic* child : mChildren)
    {
        const float left = child->GetPosition().x - child->GetOrigin().x;
        const float top = child->GetPosition().y - child->GetOrigin().y;
        const float right = left + static_cast<float>(child->GetPixelWidth()) * child->GetScale().x;
        const float bottom = top + static_cast<float>(child->GetPixelHeight()) * child->GetScale().y;
        // A negative scale puts the right edge left of the left one, so both enter both
        // comparisons: left 50, width 10 and scale -1 give right 40 and a span of 40 to 50.
        minX = std::min({minX, left, right});
        minY = std::min({minY, top, bottom});
        maxX = std::max({maxX, left, right});
        maxY = std::max({maxY, top, bottom});
    }
    // std::round rounds halves away from zero; a union wider than 65535 px saturates.
    const float width = std::min(std::round(maxX - minX), 65535.0f);
    const float height = std::min(std::round(maxY - minY), 65535.0f);
    mPixelWidth = static_cast<PixelSpace>(width);
    mPixelHeight = static_cast<PixelSpace>(height);
}

} // namespace Graphics
} // namespace Moravel

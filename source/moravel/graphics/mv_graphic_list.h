#pragma once

// A Graphic holding child graphics in depth order, updated and rendered inside its own
// transform; children are borrowed (AddGraphic) or owned (AddManagedGraphic).

#include "moravel/graphics/mv_graphic.h"

#include <vector>

namespace Moravel
{
namespace Graphics
{

class GraphicList : public Graphic
{
public:
    GraphicList();
    ~GraphicList() override;

    GraphicList(const GraphicList&) = delete;
    GraphicList& operator=(const GraphicList&) = delete;

    void SetColor(const Color& color) override;
    PixelSpace GetPixelWidth() const override { return mPixelWidth; }
    PixelSpace GetPixelHeight() const override { return mPixelHeight; }
    void OnUpdate(float deltaTime) override;
    void OnRender() override;

    void AddGraphic(Graphic& graphic);
    void AddManagedGraphic(Graphic* graphic);
    void RemoveGraphic(Graphic* graphic);
    void ClearGraphics();

    const std::vector<Graphic*>& GetGraphics() const { return mChildren; }

private:
    void InsertGraphic(Graphic* graphic, bool owned);
    void RecomputeBounds();

    std::vector<Graphic*> mChildren;
    std::vector<Graphic*> mManagedChildren;
    PixelSpace mPixelWidth;
    PixelSpace mPixelHeight;
};

} // namespace Graphics
} // namespace Moravel

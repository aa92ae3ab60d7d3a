#pragma once

// The abstract 2D drawable: position, pivot, scale, rotation, depth, colour and the active
// and visible switches, turned into one transform on the renderer's matrix stack around
// the drawable's own drawing.

#include "moravel/graphics/mv_color.h"
#include "moravel/graphics/mv_pixel_space.h"
#include "moravel/math/mv_vector.h"

namespace Moravel
{
namespace Graphics
{

enum AnchorLocation : int
{
    Center = 0,
    TopLeft = 1,
    TopCenter = 2,
    TopRight = 3,
    CenterLeft = 4,
    CenterRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8,
};

class Graphic
{
public:
    Graphic();
    virtual ~Graphic();

    virtual void SetColor(const Color& color);
    virtual PixelSpace GetPixelWidth() const;
    virtual PixelSpace GetPixelHeight() const;
    virtual void OnUpdate(float deltaTime);
    virtual void OnRender() = 0;
    virtual void ApplyTransform();
    virtual void PopTransform();

    void Update(float deltaTime);
    void Render();

    bool IsActive() const { return mIsActive; }
    void SetActive(bool active) { mIsActive = active; }
    bool IsVisible() const { return mIsVisible; }
    void SetVisible(bool visible) { mIsVisible = visible; }

    const Math::Vector2& GetPosition() const { return mPosition; }
    void SetPosition(float x, float y) { mPosition = Math::Vector2{x, y}; }
    void SetPosition(const Math::Vector2& position) { mPosition = position; }

    const Math::Vector2& GetScrollFactor() const { return mScrollFactor; }
    void SetScrollFactor(const Math::Vector2& scrollFactor) { mScrollFactor = scrollFactor; }

    const Math::Vector2& GetOrigin() const { return mOrigin; }
    void SetOrigin(const AnchorLocation& anchor, const Math::Vector2& offset);

    float GetDepth() const { return mDepth; }
    void SetDepth(float depth) { mDepth = depth; }

    const Math::Vector2& GetScale() const { return mScale; }
    void SetScale(float uniform);
    void SetScale(const Math::Vector2& scale);
    void SetScale(float x, float y);

    float GetRotation() const { return mRotation; }
    void SetRotation(float degrees) { mRotation = degrees; }

    const Color& GetColor() const { return mColor; }

    bool ContainsPoint(const Math::Vector2& point) const;
    bool IsSupportedInList() const { return mIsSupportedInList; }

protected:
    Math::Vector2 mPosition;
    Math::Vector2 mScrollFactor;
    Math::Vector2 mOrigin;
    Math::Vector2 mScale;
    float mRotation;
    float mDepth;
    bool mIsActive;
    bool mIsVisible;
    bool mIsSupportedInList;
    Color mColor;
};

// Sees every visible graphic as it is drawn, inside its transform (the renderer's object-to-world
// matrix then maps the graphic's own pixels to where they land): layout checks and tools use it to
// find where texts and panels end up. At most one is installed; none by default. Main thread only.
class RenderObserverInterface
{
public:
    virtual ~RenderObserverInterface() = default;
    virtual void OnGraphicRendered(const Graphic& graphic) = 0;
};

// Installs the observer (nullptr removes it) and gives the one it replaces.
RenderObserverInterface* SetRenderObserver(RenderObserverInterface* observer);

} // namespace Graphics
} // namespace Moravel

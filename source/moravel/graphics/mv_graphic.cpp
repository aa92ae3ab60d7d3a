/*
 * Holds the state common to 2D drawables and wraps their drawing in a transform. Render skips a
 * hidden graphic; otherwise it pushes the matrix, shows the graphic to the installed observer,
 * runs the derived OnRender and pops the matrix. Update is gated by the active switch instead, so
 * an inactive graphic still draws. SetOrigin and ContainsPoint get the size through the virtual
 * pixel getters, which give 0 unless overridden.
 */
#include "moravel/graphics/mv_graphic.h"

#include "moravel/core/mv_error_report.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_camera.h"

namespace Moravel
{
namespace Graphics
{

namespace Renderer = mvImplementation::Renderer;

namespace
{

RenderObserverInterface* theRenderObserver = nullptr;

} // namespace

// The observer is borrowed: Render calls through the pointer until it is replaced, so it must be
// uninstalled before it is destroyed.
RenderObserverInterface* SetRenderObserver(RenderObserverInterface* observer)
{
    RenderObserverInterface* previous = theRenderObserver;
    theRenderObserver = observer;
    return previous;
}

Graphic::Graphic()
    : mPosition{0.0f, 0.0f}, mScrollFactor{1.0f, 1.0f}, mOrigin{0.0f, 0.0f}, mScale{1.0f, 1.0f}, mRotation(0.0f),
      mDepth(0.0f), mIsActive(true), mIsVisible(true), mIsSupportedInList(true), mColor()
{
}

Graphic::~Graphic() {}

void Graphic::SetColor(const Color& color) { mColor = color; }
PixelSpace Graphic::GetPixelWidth() const { return 0; }
PixelSpace Graphic::GetPixelHeight() const { return 0; }
void Graphic::OnUpdate(float) {}
void Graphic::OnRender() {}

void Graphic::ApplyTransform()
{
    Renderer::PushMatrix();
    const Math::Vector2 camera = GetActiveCamera().GetPositionWithShake();
    // Scroll factor 0 ignores the camera and 1 follows it fully; with camera x 40 and factor 0.5
    // the graphic shifts 20 to the left.
    Renderer::Translate(mPosition.x - camera.x * mScrollFactor.x, mPosition.y - camera.y * mScrollFactor.y, mDepth);
    Renderer::Rotate(mRotation, 0.0f, 0.0f, 1.0f);
    // The origin is in unscaled pixels, hence the product: position 100, origin 8 and scale 2 put
    // local 0 at 84 and local 8 at 84 + 16 = 100, the point the rotation turns about.
    Renderer::Translate(-(mOrigin.x * mScale.x), -(mOrigin.y * mScale.y), 0.0f);
    Renderer::Scale(mScale.x, mScale.y, 1.0f);
}

void Graphic::PopTransform() { Renderer::PopMatrix(); }

void Graphic::Update(float deltaTime)
{
    if (mIsActive)
    {
        OnUpdate(deltaTime);
    }
}

void Graphic::Render()
{
    if (!mIsVisible)
    {
        return;
    }
    ApplyTransform();
    if (nullptr != theRenderObserver)
    {
        theRenderObserver->OnGraphicRendered(*this);
    }
    OnRender();
    PopTransform();
}

void Graphic::SetOrigin(const AnchorLocation& anchor, const Math::Vector2& offset)
{
    // Rows follow the AnchorLocation values, so both must change together: BottomRight is 8, and
    // row 8 takes the full width and height.
    static const float kFractions[9][2] = {{0.5f, 0.5f}, {0.0f, 0.0f}, {0.5f, 0.0f}, {1.0f, 0.0f}, {0.0f, 0.5f},
                                           {1.0f, 0.5f}, {0.0f, 1.0f}, {0.5f, 1.0f}, {1.0f, 1.0f}};
    const float width = static_cast<float>(GetPixelWidth());
    const float height = static_cast<float>(GetPixelHeight());
    const bool known = anchor >= Center && anchor <= BottomRight;
    const float fx = known ? kFractions[anchor][0] : 0.0f;
    const float fy = known ? kFractions[anchor][1] : 0.0f;
    // The size is read now, so a later change of size leaves the origin where it is. An anchor
    // outside the enum gives the offset alone.
    mOrigin = Math::Vector2{offset.x + fx * width, offset.y + fy * height};
}

void Graphic::SetScale(float uniform)
{
    if (uniform < 0.0f)
    {
        Core::Error::ReportError(__FILE__, __LINE__,
                                 "mvExternalError: Cannot set negative scales, perhaps use SetFlipped on the Sprite?");
        return;
    }
    mScale = Math::Vector2{uniform, uniform};
}

void Graphic::SetScale(const Math::Vector2& scale) { SetScale(scale.x, scale.y); }

void Graphic::SetScale(float x, float y)
{
    // The new scale is stored even after the report: callers relying on mirrored scales keep working.
    mScale = Math::Vector2{x, y};
    if (x < 0.0f || y < 0.0f)
    {
        Core::Error::ReportError(__FILE__, __LINE__,
                                 "mvExternalError: Cannot set negative scales, perhaps use SetFlipped on the Sprite?");
    }
}

bool Graphic::ContainsPoint(const Math::Vector2& point) const
{
    // Same box as ApplyTransform without rotation or camera, so the point must be in the space of
    // the position; a point on an edge counts as outside.
    const float left = mPosition.x - mOrigin.x * mScale.x;
    const float top = mPosition.y - mOrigin.y * mScale.y;
    const float right = left + static_cast<float>(GetPixelWidth()) * mScale.x;
    const float bottom = top + static_cast<float>(GetPixelHeight()) * mScale.y;
    return left < point.x && point.x < right && top < point.y && point.y < bottom;
}

} // namespace Graphics
} // namespace Moravel

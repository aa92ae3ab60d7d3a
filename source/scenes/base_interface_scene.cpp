/*
 * Shows a menu scene in two passes: OnUpdate steps the scene and draws its graphics into an
 * off-screen target, and OnRender later puts that picture into the window, over whatever fills the
 * sides. mInterfaceDrawn links the passes, so a frame without a fresh picture shows nothing. The
 * targets sit in a file-wide list with user counts; the constructor takes one and the destructor
 * gives it back. The pointer functions work from the same window size and alignment as the
 * drawing, which keeps the mouse on the widget it appears over.
 */
#include "scenes/base_interface_scene.h"

#include "entities_2d/control_icon.h"
#include "fennick/online_services.h"
#include "moravel/application/mv_screen_size.h"
#include "moravel/game/mv_game_input.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_sprite.h"

#include <GL/glew.h>
#include <cstddef>
#include <memory>
#include <vector>

namespace Vantorra
{

namespace
{

float WindowWidth()
{
    return static_cast<float>(Moravel::Graphics::ScreenWidth());
}

float WindowHeight()
{
    return static_cast<float>(Moravel::Graphics::ScreenHeight());
}

// The interface targets in use, one per size, with the number of scenes that hold each.
struct SharedTarget
{
    // Scenes hold the raw pointer, so the target lives on the heap: its address stays the same
    // when the vector grows or an erase moves the entries.
    std::unique_ptr<Moravel::Graphics::RenderTarget> target;
    int users = 0;
};

std::vector<SharedTarget>& SharedTargets()
{
    static std::vector<SharedTarget> targets;
    return targets;
}

// A colour texture of the size without a depth attachment (the target then draws with a depth buffer of its
// own).
Moravel::Graphics::RenderTarget* AcquireTarget(Moravel::Graphics::PixelSpace width,
                                               Moravel::Graphics::PixelSpace height)
{
    for (SharedTarget& shared : SharedTargets())
    {
        if (shared.target && shared.target->GetWidth() == width && shared.target->GetHeight() == height)
        {
            ++shared.users;
            return shared.target.get();
        }
    }
    SharedTargets().push_back(SharedTarget());
    SharedTarget& shared = SharedTargets().back();
    shared.target = std::make_unique<Moravel::Graphics::RenderTarget>(
        width, height, Moravel::Graphics::ColorARGB8, Moravel::Graphics::Unknown);
    shared.users = 1;
    return shared.target.get();
}

// The title picture's tint in the scene (its graphics take the scene's colour) and then the interface's own.
Moravel::Graphics::Color TintOf(const Moravel::Graphics::Color& scene,
                                const Moravel::Graphics::Color& interface)
{
    // Multiplied channel by channel: an alpha of 0.5 in both gives 0.25, and opaque white leaves
    // the other colour unchanged.
    return Moravel::Graphics::Color(
        scene.GetAlpha() * interface.GetAlpha(), scene.GetRed() * interface.GetRed(),
        scene.GetGreen() * interface.GetGreen(), scene.GetBlue() * interface.GetBlue());
}

void ReleaseTarget(const Moravel::Graphics::RenderTarget* target)
{
    std::vector<SharedTarget>& targets = SharedTargets();
    for (size_t index = 0; index < targets.size(); ++index)
    {
        // The pointer is tested first, so only the matching entry loses a user. With two users,
        // the first release leaves 1 and keeps the target; the second reaches 0, and the erase
        // destroys it.
        if (targets[index].target.get() == target && --targets[index].users == 0)
        {
            targets.erase(targets.begin() + static_cast<std::ptrdiff_t>(index));
            return;
        }
    }
}

} // namespace

// mInterfaceDrawn starts false because the acquired target may still hold another scene's picture;
// OnRender stays silent until an update has drawn this one.
BaseInterfaceScene::BaseInterfaceScene(Moravel::Graphics::PixelSpace interfaceWidth,
                                       Moravel::Graphics::PixelSpace interfaceHeight,
                                       InterfaceAlignment alignment)
    : mInterfaceColor(Moravel::Graphics::White),
      mInterfaceTarget(AcquireTarget(interfaceWidth, interfaceHeight)), mInterfaceDrawn(false),
      mInterfaceSize{static_cast<float>(interfaceWidth), static_cast<float>(interfaceHeight)},
      mAlignment(alignment),
      mBackdropSide(Moravel::Graphics::Color(Moravel::Graphics::Black), Moravel::Math::Vector2{0.0f, 0.0f},
                    1.0f, 1.0f),
      mWindowBackdrop(nullptr)
{
    // With the origin in the corner, the unit box's position is a strip's top-left point and its
    // scale the strip's width and height in window pixels.
    mBackdropSide.SetOrigin(Moravel::Graphics::TopLeft, Moravel::Math::Vector2{0.0f, 0.0f});
}

BaseInterfaceScene::~BaseInterfaceScene()
{
    ReleaseTarget(mInterfaceTarget);
}

InterfaceOffset BaseInterfaceScene::GetInterfaceOffset() const
{
    InterfaceOffset offset;
    offset.x = GetInterfaceOffsetX(Moravel::Graphics::ScreenWidth(), Moravel::Graphics::ScreenHeight(), mAlignment);
    return offset;
}

// A 1080-high interface in a 720-high window gives 1.5. A window height of 0 gives 1 rather than a
// division by zero.
float BaseInterfaceScene::GetPointerScale() const
{
    const float height = WindowHeight();
    return height > 0.0f ? mInterfaceSize.y / height : 1.0f;
}

// Scales first, then adds the offset, which is already in interface pixels. In a 1280 x 720 window
// with a 1080-high interface and offset 0, the mouse at (640, 360) becomes (960, 540). With a
// negative offset, points left of the interface come out below 0.
Moravel::Math::Vector2 BaseInterfaceScene::GetMousePosition() const
{
    const Moravel::Math::Vector2 mouse = Moravel::Game::Input::GetMousePosition();
    const InterfaceOffset offset = GetInterfaceOffset();
    const float scale = GetPointerScale();
    return Moravel::Math::Vector2{mouse.x * scale + static_cast<float>(offset.x),
                                  mouse.y * scale + static_cast<float>(offset.y)};
}

Moravel::Math::Vector2 BaseInterfaceScene::ScreenToInterface(const Moravel::Math::Vector2& size) const
{
    return size * GetPointerScale();
}

Moravel::Math::Vector2 BaseInterfaceScene::InterfaceToScreen(const Moravel::Math::Vector2& size) const
{
    return size * (WindowHeight() / mInterfaceSize.y);
}

void BaseInterfaceScene::UpdateInterface(MoravelExpress::Interface::Unstable::InterfaceInput& input,
                                         MoravelExpress::Interface::Unstable::Element& root)
{
    const InterfaceOffset offset = GetInterfaceOffset();
    // The input keeps the offset in 16 bits; a negative offset is stored in two's complement.
    input.pointerOffset.x = static_cast<Moravel::Graphics::PixelSpace>(static_cast<Moravel::Core::int16>(offset.x));
    input.pointerOffset.y = static_cast<Moravel::Graphics::PixelSpace>(static_cast<Moravel::Core::int16>(offset.y));
    // Offset and scale must both be written before the call below, which hands the input to the
    // widgets.
    input.pointerScale = GetPointerScale();
    MoravelExpress::Interface::Unstable::UpdateInterface(root, input);
}

void BaseInterfaceScene::OnUpdate(float deltaTime)
{
    Fennick::Update(deltaTime);
    Moravel::Game::GameScene::OnUpdate(deltaTime);

    mInterfaceDrawn = mvImplementation::Renderer::HasGraphicsContext() && IsVisible();
    if (mInterfaceDrawn)
    {
        mInterfaceTarget->BindRenderTarget(0);
        mvImplementation::Renderer::Begin2D();
        // Cleared to zero alpha, so places the scene leaves empty do not cover the window; depth
        // is cleared too, since another scene may have drawn here.
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The qualified call draws the scene's own graphics; a plain OnRender() would dispatch to
        // the override that draws the target into the window.
        Moravel::Game::GameScene::OnRender();
        mInterfaceTarget->UnbindRenderTarget();
    }
    ControlIcon::UpdateInputDevice();
}

void BaseInterfaceScene::OnRender()
{
    // Shown after its update of this frame (the pause overlay opens in the race's update): the target holds
    // no picture of it yet, or an old one; the next frame draws it.
    if (!mInterfaceDrawn)
    {
        return;
    }
    const float windowWidth = WindowWidth();
    const float windowHeight = WindowHeight();
    // Left alignment is drawn centred too; no scene uses it.
    const DesignPlacement placement = PlaceDesign(windowWidth, windowHeight, mAlignment);
    // Drawn from back to front: the title picture's sides, the dimming backdrop over them, then
    // the interface. mTitleSides is null unless the scene called ExtendTitlePicture.
    if (mTitleSides)
    {
        mTitleSides->Render(windowWidth, windowHeight, mAlignment, TintOf(GetColor(), mInterfaceColor));
    }
    RenderBackdropSides(placement, windowWidth, windowHeight);
    Moravel::Graphics::Sprite interface(mInterfaceTarget->GetColorTexture(0), 0, 0,
                                        mInterfaceTarget->GetWidth(), mInterfaceTarget->GetHeight());
    // placement.scale applies to the design screen, so the quotient corrects for a target of
    // another height: one half as tall is scaled twice as much and fills the same height.
    interface.SetScale(placement.scale * kScreenSize.y / static_cast<float>(mInterfaceTarget->GetHeight()));
    interface.SetOrigin(Moravel::Graphics::TopLeft, Moravel::Math::Vector2{0.0f, 0.0f});
    interface.SetPosition(placement.left, 0.0f);
    // The target's rows are stored bottom first.
    interface.SetFlippedVertically(true);
    interface.SetColor(mInterfaceColor);
    interface.Render();
}

void BaseInterfaceScene::RenderBackdropSides(const DesignPlacement& placement, float windowWidth,
                                             float windowHeight)
{
    const Moravel::Graphics::Graphic* backdrop = GetWindowBackdrop();
    const bool sides = placement.left > 0.0f || placement.right < windowWidth;
    if (nullptr == backdrop || !backdrop->IsVisible() || !sides)
    {
        return;
    }
    // Tinted as the interface tints the backdrop inside the design: by the scene's colour, then its own.
    mBackdropSide.SetColor(TintOf(backdrop->GetColor(), TintOf(GetColor(), mInterfaceColor)));
    // One unit box, stretched over each side in turn.
    if (placement.left > 0.0f)
    {
        // If the design spans 320 to 2240 in a 2560-wide window, this strip runs from 0 to 320 and
        // the one below from 2240 to 2560.
        mBackdropSide.SetScale(placement.left, windowHeight);
        mBackdropSide.SetPosition(0.0f, 0.0f);
        mBackdropSide.Render();
    }
    if (placement.right < windowWidth)
    {
        mBackdropSide.SetScale(windowWidth - placement.right, windowHeight);
        mBackdropSide.SetPosition(placement.right, 0.0f);
        mBackdropSide.Render();
    }
}

void BaseInterfaceScene::ExtendTitlePicture()
{
    mTitleSides = std::make_unique<TitleSides>();
}

void BaseInterfaceScene::OnSimulate()
{
    Moravel::Game::GameScene::OnSimulate();
}

void BaseInterfaceScene::OnOpen()
{
    Moravel::Game::GameScene::OnOpen();
}

void BaseInterfaceScene::OnClose()
{
    Moravel::Game::GameScene::OnClose();
}

// The caller starts a fade by setting its timer; a zero timer is skipped. The remaining time is
// the blend weight of the starting colour: with a length of 200 and 50 left in fadeIn, the weight
// is 0.25 and the colour is three quarters of the way to white. If both timers run, the fade-out
// sets the colour last and wins.
bool BaseInterfaceScene::StepFades(Moravel::Game::GameTimer& fadeIn, Moravel::Game::GameTimer& fadeOut,
                                   Moravel::Core::uint32 fadeLength)
{
    using Moravel::Graphics::Color;
    const Color transparent(Moravel::Graphics::Transparent);
    const Color white(Moravel::Graphics::White);
    const Moravel::Game::GameTimer length(fadeLength);

    if (!fadeIn.IsZero())
    {
        SetColor(Color::Lerp(white, transparent, fadeIn.GetPercentageOf(length)));
        if (fadeIn.DecrementStep())
        {
            // The blend above used the time left before this step, so it stops short of white; the
            // last step sets the end colour exactly.
            SetColor(white);
        }
    }
    if (!fadeOut.IsZero())
    {
        SetColor(Color::Lerp(transparent, white, fadeOut.GetPercentageOf(length)));
        if (fadeOut.DecrementStep())
        {
            SetColor(transparent);
            return true;
        }
    }
    return false;
}

} // namespace Vantorra

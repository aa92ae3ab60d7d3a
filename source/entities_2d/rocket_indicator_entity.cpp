/*
 * Marks points outside the window with dots near its border. On each render OnRender asks the
 * source for a fresh list and RenderDots skips the points that are inside. For the others the same
 * unclamped point goes to DotScale and to ClampToScreen, so the size follows the true distance
 * while the position is pulled in.
 */
#include "entities_2d/rocket_indicator_entity.h"

#include "moravel/application/mv_screen_size.h"
#include "moravel/graphics/mv_basic_shapes.h"

#include <algorithm>
#include <cmath>

namespace
{

const float kInset = 70.0f;

Moravel::Math::Vector2 WindowCentre()
{
    return Moravel::Math::Vector2{static_cast<float>(Moravel::Graphics::ScreenWidth()) * 0.5f,
                                  static_cast<float>(Moravel::Graphics::ScreenHeight()) * 0.5f};
}

// The lower bound is tested first, so unlike std::clamp this stays defined when upper falls below
// 70, in a window less than 140 pixels across.
float Limit(float value, float upper)
{
    return value < kInset ? kInset : std::min(value, upper);
}

} // namespace

Vantorra::RocketIndicatorEntity::RocketIndicatorEntity() : Moravel::Game::Entity("RocketIndicatorEntity") {}

Vantorra::RocketIndicatorEntity::~RocketIndicatorEntity() = default;

Moravel::Math::Vector2 Vantorra::RocketIndicatorEntity::ClampToScreen(const Moravel::Math::Vector2& point)
{
    const float width = static_cast<float>(Moravel::Graphics::ScreenWidth());
    const float height = static_cast<float>(Moravel::Graphics::ScreenHeight());
    // In a 1280 by 720 window the radius is 1210. A point at (3000, 360) is 2360 from the centre,
    // is pulled to x 1850 and then limited to x 1210.
    const float radius = std::max(width, height) - kInset;
    const Moravel::Math::Vector2 centre = WindowCentre();
    const Moravel::Math::Vector2 offset{point.x - centre.x, point.y - centre.y};
    const float length = std::sqrt(offset.x * offset.x + offset.y * offset.y);
    // At the centre the length is 0, and dividing by it would give no usable direction.
    const Moravel::Math::Vector2 direction =
        length > 0.00001f ? Moravel::Math::Vector2{offset.x / length, offset.y / length} : offset;
    Moravel::Math::Vector2 placed = point;
    if (length > radius)
    {
        placed = Moravel::Math::Vector2{centre.x + radius * direction.x, centre.y + radius * direction.y};
    }
    return Moravel::Math::Vector2{Limit(placed.x, width - kInset), Limit(placed.y, height - kInset)};
}

bool Vantorra::RocketIndicatorEntity::IsOffScreen(const Moravel::Math::Vector2& point)
{
    const float width = static_cast<float>(Moravel::Graphics::ScreenWidth());
    const float height = static_cast<float>(Moravel::Graphics::ScreenHeight());
    return !(1.0f <= point.x && point.x <= width && 1.0f <= point.y && point.y <= height);
}

float Vantorra::RocketIndicatorEntity::DotScale(const Moravel::Math::Vector2& point)
{
    const Moravel::Math::Vector2 centre = WindowCentre();
    const float dx = point.x - centre.x;
    const float dy = point.y - centre.y;
    // Falls with the squared distance: 90000 is 300 squared and 3910000 is 2000 squared less that.
    // At 1000 pixels the scale is about 0.77, and from about 1794 on it stays at 0.2.
    const float value = 1.0f - (dx * dx + dy * dy - 90000.0f) / 3910000.0f;
    return std::clamp(value, 0.2f, 1.0f);
}

void Vantorra::RocketIndicatorEntity::RenderDots(const std::vector<Moravel::Math::Vector2>& points)
{
    Moravel::Graphics::CircleShape dot(Moravel::Graphics::Color(Moravel::Graphics::White),
                                       Moravel::Math::Vector2{0.0f, 0.0f}, 30, 16.0f);
    for (const Moravel::Math::Vector2& point : points)
    {
        if (!IsOffScreen(point))
        {
            continue;
        }
        dot.SetScale(DotScale(point));
        dot.SetOrigin(Moravel::Graphics::Center, Moravel::Math::Vector2{0.0f, 0.0f});
        dot.SetPosition(ClampToScreen(point));
        dot.SetDepth(1.0f);
        dot.Render();
    }
}

void Vantorra::RocketIndicatorEntity::OnRender()
{
    Moravel::Game::Entity::OnRender();
    // Calling an empty std::function would throw.
    if (!mSource)
    {
        return;
    }
    std::vector<Moravel::Math::Vector2> points;
    mSource(points);
    RenderDots(points);
}

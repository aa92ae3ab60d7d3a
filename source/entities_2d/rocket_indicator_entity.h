#pragma once

// A white dot near the window border for every rocket that flies off screen, on the rocket's side,
// smaller the farther its projected point lies from the screen centre. The gameplay scene hands it
// the rockets' projected points through a source function; without one it draws nothing.

#include "moravel/game/mv_entity.h"
#include "moravel/math/mv_vector.h"

#include <functional>
#include <vector>

namespace Vantorra
{

class RocketIndicatorEntity : public Moravel::Game::Entity
{
public:
    // Fills the list with the rockets' positions projected to the window, in window pixels.
    using RocketPointSource = std::function<void(std::vector<Moravel::Math::Vector2>&)>;

    RocketIndicatorEntity();
    ~RocketIndicatorEntity() override;

    void SetRocketPointSource(const RocketPointSource& source) { mSource = source; }

    // Pulls a point farther than the larger window side minus 70 onto that circle around the centre,
    // then into the rectangle 70 pixels inside the window.
    static Moravel::Math::Vector2 ClampToScreen(const Moravel::Math::Vector2& point);
    // False for a point inside the window (1 to width, 1 to height).
    static bool IsOffScreen(const Moravel::Math::Vector2& point);
    // 1 at 300 pixels from the centre down to 0 at 2000, kept within 0.2 to 1.
    static float DotScale(const Moravel::Math::Vector2& point);

    // Draws one dot for every off-screen point.
    void RenderDots(const std::vector<Moravel::Math::Vector2>& points);
    void OnRender() override;

private:
    RocketPointSource mSource;
};

} // namespace Vantorra

#pragma once

// An on-screen display of a driver's inputs: three bars growing up from the bottom-right corner for
// throttle, brake and the first auxiliary input, each with a white cap while the input is full, and a
// steering bar across the bottom of the screen with a marker that turns white at full lock.

#include "corsaline/racecar_controller_interface.h"
#include "moravel/graphics/mv_basic_shapes.h"
#include "moravel/graphics/mv_graphic_list.h"

namespace Corsaline
{
namespace Graphics
{

class RacecarControllerGraphic : public Moravel::Graphics::GraphicList
{
public:
    RacecarControllerGraphic();
    ~RacecarControllerGraphic() override;

    // Lays the shapes out for the inputs and the screen size of this moment.
    void UpdateFromController(const RacecarControllerInterface& controller);

    const Moravel::Graphics::BoxShape& GetThrottleBar() const { return mThrottleBar; }
    const Moravel::Graphics::BoxShape& GetThrottleCap() const { return mThrottleCap; }
    const Moravel::Graphics::BoxShape& GetBrakeBar() const { return mBrakeBar; }
    const Moravel::Graphics::BoxShape& GetBrakeCap() const { return mBrakeCap; }
    const Moravel::Graphics::BoxShape& GetExtraBar() const { return mExtraBar; }
    const Moravel::Graphics::BoxShape& GetExtraCap() const { return mExtraCap; }
    const Moravel::Graphics::BoxShape& GetSteeringTrack() const { return mSteeringTrack; }
    const Moravel::Graphics::BoxShape& GetSteeringMarker() const { return mSteeringMarker; }

private:
    void SetColumn(int column, float value, Moravel::Core::uint32 color, Moravel::Graphics::BoxShape& bar,
                   Moravel::Graphics::BoxShape& cap);

    Moravel::Graphics::BoxShape mThrottleBar;
    Moravel::Graphics::BoxShape mThrottleCap;
    Moravel::Graphics::BoxShape mBrakeBar;
    Moravel::Graphics::BoxShape mBrakeCap;
    Moravel::Graphics::BoxShape mExtraBar;
    Moravel::Graphics::BoxShape mExtraCap;
    Moravel::Graphics::BoxShape mSteeringTrack;
    Moravel::Graphics::BoxShape mSteeringMarker;
};

} // namespace Graphics
} // namespace Corsaline

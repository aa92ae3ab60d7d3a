#include "entities/racecar_game_tuning.h"

#include <algorithm>
#include <iterator>

namespace Vantorra
{

namespace
{

const float kGameDefaults[RacecarGameTuning::kGameValueCount] = {
    15.0f,  60.0f, 80.0f, 900.0f, 7600.0f, 6000.0f, // 53-58: carried
    40.0f,                                          // 59: steering lock, degrees
    0.3f,   0.05f,                                  // 60-61: lateral grip limits
    6.995f, 1.2f,                                   // 62-63: slowdown after the finish and in a throttle cut
    0.5f,   0.25f, 5.0f,                            // 64-66: oil time, oil grip, least speed for effects
    5.0f,   2.0f,                                   // 67-68: hard wall hit speed and speed loss
};

} // namespace

RacecarGameTuning::RacecarGameTuning() : flag(false)
{
    std::copy(std::begin(kGameDefaults), std::end(kGameDefaults), gameValues);
}

float& RacecarGameTuning::operator[](size_t field)
{
    return field < kValueCount ? values[field] : gameValues[field - kValueCount];
}

float RacecarGameTuning::operator[](size_t field) const
{
    return field < kValueCount ? values[field] : gameValues[field - kValueCount];
}

RacecarGameTuning& GetRacecarGameTuning()
{
    static RacecarGameTuning tuning;
    return tuning;
}

} // namespace Vantorra

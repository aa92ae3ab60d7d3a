/*
 * Supplies the default car values and holds the process-wide record that pushes overwrite. The
 * record is a function-local static, built with the defaults at its first use, so it can be read
 * before any push.
 */
#include "physics/racecar_tuning.h"

#include <algorithm>
#include <iterator>

namespace Physics
{

namespace
{

// A value's position is its Field index, so inserting or dropping one shifts all that follow: the
// third value of the wheel placement row, 0.73246, is index 36, TrackWidth.
const float kDefaults[RacecarTuning::kValueCount] = {
    1.0f,   0.15805f, 2.0f,     0.15805f, 2.0f,    900.0f,  0.25f,  0.8f, // 0-7
    1.4f,   0.684f,   2.065f,                                             // 8-10: inertia box
    0.233f, 2.293f,   0.504f,   0.239f,   -0.102f, 0.285f,  2.552f, 0.0f, 0.215f, -0.2f, 0.0f, 0.313f, 0.0f,
    0.086f,                                                       // 11-24: carried for the game
    0.0f,   0.11f,    0.0f,                                       // 25-27: body offset
    0.725f, 0.3f,     1.355f,                                     // 28-30: body size
    0.0f,   0.0f,     0.0f,                                       // 31-33: chassis offset
    0.2f,   0.2f,     0.73246f, 0.9f,     0.0f,    0.5f,    0.5f, // 34-40: wheel placement
    15.0f,  3.0f,     3.0f,     31.915f,  2.0f,    9000.0f,       // 41-46: front suspension and tyres
    15.0f,  3.0f,     3.0f,     31.915f,  2.0f,    9000.0f,       // 47-52: rear suspension and tyres
};

RacecarTuning& ProcessTuning()
{
    static RacecarTuning tuning;
    return tuning;
}

} // namespace

RacecarTuning::RacecarTuning()
{
    std::copy(std::begin(kDefaults), std::end(kDefaults), values);
}

const RacecarTuning& GetRacecarTuning()
{
    return ProcessTuning();
}

void SetRacecarTuning(const RacecarTuning& tuning)
{
    // Overwrites in place, so a reference obtained earlier from GetRacecarTuning shows the new
    // values.
    std::copy(std::begin(tuning.values), std::end(tuning.values), ProcessTuning().values);
}

} // namespace Physics

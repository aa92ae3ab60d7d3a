#pragma once

// The racecar's continuous sounds: three engine layers and the tyre squeal. Each is a loop whose every
// component repeats a whole number of times over the loop's length, and whose filters are run round the
// loop until they settle, so the last sample leads into the first as smoothly as any two neighbours.
//
// The layers share one engine model (a four-cylinder firing pattern exciting exhaust resonances) and
// differ in firing rate and brightness. Their firing rates are chosen for the racecar's pitch curves:
// at top speed (pitches 2.4, 1.8 and 1.4) they fire at 134, 140 and 137 Hz, and at 30 mph layers A and B
// (pitches 1.61 and 1.125) at 90 and 88 Hz, so the crossfaded layers blend into one engine.

#include "sound_dsp.h"

namespace SoundGenerator
{

constexpr double kEngineLoopSeconds = 2.0;
constexpr double kEngineFiringRateA = 56.0;
constexpr double kEngineFiringRateB = 78.0;
constexpr double kEngineFiringRateC = 98.0;
constexpr double kSkidLoopSeconds = 2.0;

Signal EngineLayerLow();
Signal EngineLayerMiddle();
Signal EngineLayerHigh();
Signal TyreSqueal();

} // namespace SoundGenerator

#pragma once

// The game's switches for the engine, taken from the environment and handed to the layers below, which
// read no environment names of the game's: VANTORRA_RENDERER_KIND ("software" or "hardware") overrides
// the judgement of the renderer, for tests and for a driver that is misjudged; VANTORRA_FULL_PASSES=1
// turns off the frame's savings that must leave the picture as it is, so the two pictures can be
// compared. Passed in before the game's window opens; a program that opens its own (a benchmark, a test)
// calls it itself.

namespace Vantorra
{

void PassEngineSwitchesFromEnvironment();

} // namespace Vantorra

/*
 * Converts between button and axis signals without keeping state or using deltaTime, so both poll
 * modes get the same results.
 */
#include "moravel/game/mv_input_signal_converter.h"

namespace mvImplementation
{

float StoopidDefaultConverter::DigitalToAnalog(bool isDown, float /*deltaTime*/)
{
    return isDown ? 1.0f : 0.0f;
}

bool StoopidDefaultConverter::AnalogToDigital(float value, float /*deltaTime*/)
{
    // A centred axis resting at exactly 0.5 counts as up.
    return value > 0.5f;
}

float StoopidDefaultConverter::ConvertAnalog(float value, float /*deltaTime*/)
{
    return value;
}

float StoopidDefaultConverter::InvertAnalog(float value)
{
    return 1.0f - value;
}

} // namespace mvImplementation

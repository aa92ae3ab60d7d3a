#pragma once

// Turns an action's digital and analog signals into each other. Converters
// may keep state; both poll modes call the same object with their own step.

namespace Moravel
{
namespace Game
{

class InputSignalConverterInterface
{
public:
    virtual ~InputSignalConverterInterface() {}

    virtual float DigitalToAnalog(bool isDown, float deltaTime) = 0;
    virtual bool AnalogToDigital(float value, float deltaTime) = 0;
    virtual float ConvertAnalog(float value, float deltaTime) = 0;
    virtual float InvertAnalog(float value) = 0;
};

} // namespace Game
} // namespace Moravel

namespace mvImplementation
{

// Down is 1, up is 0, above 0.5 is down, values pass unchanged, inversion is
// 1 - value. One shared instance serves every action without a converter.
class StoopidDefaultConverter : public Moravel::Game::InputSignalConverterInterface
{
public:
    float DigitalToAnalog(bool isDown, float deltaTime) override;
    bool AnalogToDigital(float value, float deltaTime) override;
    float ConvertAnalog(float value, float deltaTime) override;
    float InvertAnalog(float value) override;
};

} // namespace mvImplementation

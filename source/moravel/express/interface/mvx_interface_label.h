#pragma once

// A text that can neither be hit nor linked: the text in the Normal state and a dark grey copy
// in the Disabled state, both in the built-in font. A skin may clear them and add its own.

#include "moravel/express/interface/mvx_interface_element.h"

#include <string>

namespace MoravelExpress
{
namespace Interface
{
namespace Unstable
{

class Label : public Element
{
public:
    explicit Label(const std::string& text);
    ~Label() override;

    bool ContainsPoint(const PixelPoint& point) const override;
    bool CanLinkNeighbor(const Direction& direction) const override;
};

} // namespace Unstable
} // namespace Interface
} // namespace MoravelExpress

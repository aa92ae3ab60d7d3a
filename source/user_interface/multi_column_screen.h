#pragma once

// A menu screen laid out in rows around a vertical centre line: a label left of the line, a control
// right of it and, optionally, an extra control further right. The controls form a vertical
// navigation ring (Down from the last row wraps to the first); labels are never focused. Focusing
// the screen hands the focus to the first row's control.

#include "moravel/express/interface/mvx_interface_screen.h"

#include <memory>

namespace Vantorra
{
namespace Interface
{

class MultiColumnScreen : public MoravelExpress::Interface::Unstable::Screen
{
public:
    using Element = MoravelExpress::Interface::Unstable::Element;
    using PixelPoint = MoravelExpress::Interface::Unstable::PixelPoint;
    using PixelSpace = MoravelExpress::Interface::Unstable::PixelSpace;

    // position: the centre line's x and the first row's y. Columns stand spacing / 2 from the line,
    // rows spacing apart.
    MultiColumnScreen(PixelSpace spacing, PixelPoint position);
    ~MultiColumnScreen() override;

    void AddRow(Element& left, Element& right);
    void AddRow(std::unique_ptr<Element> left, Element& right);
    void AddRow(std::unique_ptr<Element> left, std::unique_ptr<Element> right);
    void AddRow(Element& left, std::unique_ptr<Element> right);
    void AddRow(Element& label, Element& control, Element& extra);
    // Four columns: the label, two controls side by side (the second one right of the first) and an extra.
    void AddRow(Element& label, Element& control, Element& second, Element& extra);
    // Captions over the two control columns of the rows below, each centred on a column columnWidth wide;
    // they take no part in the navigation.
    void AddCaptionRow(Element& first, Element& second, PixelSpace columnWidth);

    // Joins the ring and links control Right to extra, placing neither.
    void LinkRow(Element& control, Element& extra);
    void LinkToColumn(Element& element);

    void OnStateChange(const MoravelExpress::Interface::Unstable::ElementState& newState) override;

    PixelSpace GetNextRowY() const { return mPosition.y; }
    PixelSpace GetColumnGap() const { return mGaps.x; }
    PixelSpace GetRowSpacing() const { return mGaps.y; }

private:
    // Places a two-column row; the owned pointers, when given, are the elements themselves.
    void PlaceRow(Element& left, std::unique_ptr<Element> ownedLeft, Element& right,
                  std::unique_ptr<Element> ownedRight);

    PixelPoint mPosition;
    PixelPoint mGaps;
    Element* mFirst;
    Element* mLast;
};

} // namespace Interface
} // namespace Vantorra

#pragma once

// A control icon followed by a caption in the monospaced font: a hint line such as "Toggle Ghost".

#include "entities_2d/control_icon.h"
#include "moravel/game/mv_entity.h"
#include "moravel/graphics/mv_text.h"

#include <string>

namespace Vantorra
{

class InterfaceControlLabel : public Moravel::Game::Entity
{
public:
    InterfaceControlLabel(const std::string& caption, const std::string& keyName,
                          const std::string& controllerName);
    ~InterfaceControlLabel() override;

    Moravel::Graphics::PixelSpace GetPixelWidth() const override;
    Moravel::Graphics::PixelSpace GetPixelHeight() const override;

    // Places the label so that icon and caption together are centred on the point.
    void CenterOn(float x, float y);
    // The caption is black, for light backgrounds; a dark panel wants a light one.
    void SetCaptionColor(const Moravel::Graphics::Color& color) { mCaption.SetColor(color); }

    const ControlIcon& GetIcon() const { return mIcon; }
    const Moravel::Graphics::Text& GetCaption() const { return mCaption; }

private:
    ControlIcon mIcon;
    Moravel::Graphics::Text mCaption;
};

} // namespace Vantorra

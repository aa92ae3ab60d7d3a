/*
 * Dresses the framework's widgets in sprites from one sheet and puts a shadowed caption on those
 * that carry text. The constructors scale the graphics, register them with the framework per state
 * and derive the hit size, so most state changes need no code here. Slider handles and checkmarks
 * lie outside those per-state pictures and are swapped by hand through two shared helpers. Text
 * box and button captions are refitted whenever their text changes, and the drop-down rebuilds its
 * open list from the framework's current items. The text box also keeps a blink clock, which its
 * host must advance.
 */
#include "user_interface/interface_widgets.h"

#include "moravel/graphics/mv_color.h"
#include "moravel/graphics/mv_text_font.h"
#include "user_interface/interface_look.h"
#include "user_interface/text_fitting.h"

#include <cmath>
#include <initializer_list>

using Moravel::Graphics::Sprite;
using MoravelExpress::Graphics::ShadowedText;
using MoravelExpress::Interface::Unstable::ElementState;
namespace Unstable = MoravelExpress::Interface::Unstable;

// A constant pointer to a literal, so it is already set when static objects in other source files
// are constructed.
const char* const Vantorra::Interface::kInterfaceSheet = "interface_sheet";

namespace
{

// A label's hit height: 0.66 of the 88 pixels a label row takes, truncated.
const Unstable::PixelSpace kLabelHeight = 58;
// Where a text box's text starts, and the room it leaves at the right end.
const float kTextboxTextLeft = 20.0f;
// The text cursor lives in this room when the text fills the box: gap 3, bar 3 and shadow offset 2
// take 8 of the 20 pixels.
const float kTextboxTextRight = 20.0f;
// The text cursor: a bar this wide and this share of the box's height, this far after the text, with a
// shadow as the caption has.
const float kCaretWidth = 3.0f;
const float kCaretHeightShare = 0.56f;
const float kCaretGap = 3.0f;
const float kCaretShadowOffset = 2.0f;
// The room a button's caption leaves at each end of the plate.
const float kButtonCaptionMargin = 16.0f;
// Captions shrink this far (against their usual size) before they are cut short: still readable.
const float kSmallestCaptionShare = 0.7f;

// The returned sprite is still unscaled; the constructors pass it to ScaleAll afterwards.
Sprite SheetSprite(const char* name)
{
    return Sprite(Vantorra::Interface::kInterfaceSheet, name);
}

// Takes base class pointers so that sprites and captions can go in one list. The pointers are used
// only during the call.
void ScaleAll(std::initializer_list<Moravel::Graphics::Graphic*> graphics)
{
    for (Moravel::Graphics::Graphic* graphic : graphics)
    {
        graphic->SetScale(Vantorra::Interface::kWidgetScale);
    }
}

// Sizes the element from one sprite, so the sprites of the other states have no say in the hit
// area. The product is truncated to whole pixels: a sprite 88 pixels high gives 58.08 and so 58.
// It uses the constant and not the sprite's own scale, so it may run before or after ScaleAll.
void SetHitSize(Unstable::Element& element, const Sprite& first)
{
    const float scale = Vantorra::Interface::kWidgetScale;
    element.SetSize(static_cast<Unstable::PixelSpace>(static_cast<float>(first.GetPixelWidth()) * scale),
                    static_cast<Unstable::PixelSpace>(static_cast<float>(first.GetPixelHeight()) * scale));
}

// The state graphic a widget shows for a state: focused and active look alike; other states show none.
Sprite* PickStateSprite(const ElementState& state, Sprite& disabled, Sprite& normal, Sprite& active)
{
    switch (state)
    {
    case Unstable::Disabled:
        return &disabled;
    case Unstable::Normal:
        return &normal;
    case Unstable::Focused:
    case Unstable::Active:
        return &active;
    // Null tells SwapStateSprite to take the old graphic away and put nothing in its place.
    default:
        return nullptr;
    }
}

// Removes the shown state graphic from its list and puts the one for the new state there.
template <typename AddFunction, typename RemoveFunction>
Sprite* SwapStateSprite(Sprite* current, Sprite* chosen, AddFunction add, RemoveFunction remove)
{
    // Null here means the previous state showed nothing, so there is nothing to take out.
    if (nullptr != current)
    {
        // Runs even when both pointers name the same sprite, as from Focused to Active; the add
        // that follows then leaves one entry in the list and not two.
        remove(*current);
    }
    if (nullptr != chosen)
    {
        add(*chosen);
    }
    // The caller must store this as its new current graphic, or the next swap would remove the
    // wrong one.
    return chosen;
}

} // namespace

// Slider

Vantorra::Interface::Slider::Slider()
    : mNormal(SheetSprite("slider_normal")), mActive(SheetSprite("slider_active")),
      mDisabled(SheetSprite("slider_disabled")), mHandleNormal(SheetSprite("slider_handle_normal")),
      mHandleActive(SheetSprite("slider_handle_active")),
      mHandleDisabled(SheetSprite("slider_handle_disabled")), mCurrentHandle(nullptr)
{
    ScaleAll({&mNormal, &mActive, &mDisabled, &mHandleNormal, &mHandleActive, &mHandleDisabled});
    // Focused and Active share one sprite object, registered under both states.
    AddGraphic(Unstable::Normal, mNormal);
    AddGraphic(Unstable::Disabled, mDisabled);
    AddGraphic(Unstable::Focused, mActive);
    AddGraphic(Unstable::Active, mActive);
    // All three handles get the same origin, so a swap between them keeps the anchor point where
    // it was.
    for (Sprite* handle : {&mHandleNormal, &mHandleActive, &mHandleDisabled})
    {
        handle->SetOrigin(Moravel::Graphics::TopCenter, Moravel::Math::Vector2{0.0f, 0.0f});
    }
    // The handle put in the list and mCurrentHandle must agree from the start, because the first
    // state change removes whatever mCurrentHandle names.
    AddHandleGraphic(mHandleNormal);
    mCurrentHandle = &mHandleNormal;
    SetHitSize(*this, mNormal);
}

Vantorra::Interface::Slider::~Slider() = default;

// The track follows the state through the per-state lists filled in the constructor. The handle
// has no such list, so it is exchanged here and the framework then handles the change.
void Vantorra::Interface::Slider::OnStateChange(const ElementState& newState)
{
    Sprite* chosen = PickStateSprite(newState, mHandleDisabled, mHandleNormal, mHandleActive);
    mCurrentHandle = SwapStateSprite(
        mCurrentHandle, chosen, [this](Sprite& handle) { AddHandleGraphic(handle); },
        [this](Sprite& handle) { RemoveHandleGraphic(handle); });
    // The full name is needed: a plain Slider here means this class, and the call would recurse
    // without end.
    MoravelExpress::Interface::Unstable::Slider::OnStateChange(newState);
}

// Textbox

Vantorra::Interface::Textbox::Textbox()
    : MoravelExpress::Interface::Unstable::Textbox(std::string()), mNormal(SheetSprite("textbox_normal")),
      mFocused(SheetSprite("textbox_focused")), mActive(SheetSprite("textbox_active")),
      mDisabled(SheetSprite("textbox_disabled")), mCaption(std::string(), Moravel::Graphics::BuiltInFontName,
                                                           kPlaceholderCaptionShadow, kPlaceholderTextSize),
      mCaretShadow(mCaption.GetShadowColor(), Moravel::Math::Vector2{0.0f, 0.0f}, kCaretWidth, 1.0f),
      mCaret(mCaption.GetColor(), Moravel::Math::Vector2{0.0f, 0.0f}, kCaretWidth, 1.0f)
{
    // Both cursor bars have by now read their first colours from mCaption, which works only
    // because mCaption is declared before them in the class.
    ScaleAll({&mNormal, &mFocused, &mActive, &mDisabled, &mCaption});
    SetupInterfaceFieldText(std::string(), mCaption);
    mCaption.SetOrigin(Moravel::Graphics::CenterLeft, Moravel::Math::Vector2{0.0f, 0.0f});
    mCaption.SetPosition(20.0f, static_cast<float>(GetHeight()) * 0.5f);
    // The same caption object goes into all four state pictures, so a single text or position
    // change shows in whichever state the box is in.
    const std::pair<ElementState, Sprite*> states[] = {
        {Unstable::Normal, &mNormal},
        {Unstable::Disabled, &mDisabled},
        {Unstable::Focused, &mFocused},
        {Unstable::Active, &mActive},
    };
    for (const auto& state : states)
    {
        AddGraphic(state.first, *state.second);
        AddGraphic(state.first, mCaption);
    }
    SetHitSize(*this, mNormal);
    // In every state's picture; shown only while the box takes typing.
    AddGraphic(mCaretShadow);
    AddGraphic(mCaret);
    // Has to follow SetHitSize, which sets the height read here. A box 50 pixels high gets a bar
    // of 28.
    const float caretHeight = static_cast<float>(GetHeight()) * kCaretHeightShare;
    mCaretShadow.SetSize(kCaretWidth, caretHeight);
    mCaret.SetSize(kCaretWidth, caretHeight);
    // Needs the final height too, and picks up the colours SetupInterfaceFieldText gave the
    // caption after the bars were constructed.
    PlaceCaret();
    ShowCaret();
}

Vantorra::Interface::Textbox::~Textbox() = default;

// Restarts the blink on each state change, so a box that begins to take typing shows its cursor at
// once and for a full half second.
void Vantorra::Interface::Textbox::OnStateChange(const ElementState& newState)
{
    // The framework goes first, so that IsTyping, asked in ShowCaret, answers for the new state.
    MoravelExpress::Interface::Unstable::Textbox::OnStateChange(newState);
    mCaretTime = 0.0f;
    ShowCaret();
}

void Vantorra::Interface::Textbox::UpdateCaret(float deltaTime)
{
    // The clock wraps at one full blink of 1 second and keeps the remainder: 0.9 plus a frame of
    // 0.2 becomes 0.1, which falls in the visible half. A long frame therefore cannot push it out
    // of range.
    mCaretTime = std::fmod(mCaretTime + deltaTime, 2.0f * kCaretBlinkSeconds);
    ShowCaret();
}

void Vantorra::Interface::Textbox::ShowCaret()
{
    // The first half of the blink shows the bar, the second half hides it. Without typing it stays
    // hidden whatever the clock says.
    const bool shown = IsTyping() && mCaretTime < kCaretBlinkSeconds;
    mCaret.SetVisible(shown);
    mCaretShadow.SetVisible(shown);
}

// Reads the caption as it stands, so it must run after the caption's text, scale and position have
// been set.
void Vantorra::Interface::Textbox::PlaceCaret()
{
    // The caption's colours are set up after construction: the bar follows them.
    mCaret.SetColor(mCaption.GetColor());
    mCaretShadow.SetColor(mCaption.GetShadowColor());
    const TextBox ink = GetInkBox(mCaption);
    // An empty caption has no right edge to follow, so the bar stands where the first character
    // will start.
    const float left = ink.IsEmpty() ? kTextboxTextLeft : ink.right + kCaretGap;
    // Half of the height the bar leaves free goes above it: in a box 50 pixels high the bar takes
    // 28 and starts at 11.
    const float top = static_cast<float>(GetHeight()) * (1.0f - kCaretHeightShare) * 0.5f;
    mCaret.SetPosition(left, top);
    mCaretShadow.SetPosition(left + kCaretShadowOffset, top + kCaretShadowOffset);
}

// Refits the caption from the full text each time, so it grows back to the usual scale when a long
// text is shortened again. The steps run in order: fit the text, place it, then put the cursor at
// its end.
void Vantorra::Interface::Textbox::OnTextChange(const std::string& text)
{
    // A text longer than the box shrinks, then shows its end, where the typing goes on.
    TextFit fit;
    // A box 330 pixels wide leaves 290 for the text.
    fit.maxWidth = static_cast<float>(GetWidth()) - kTextboxTextLeft - kTextboxTextRight;
    fit.largestScale = kWidgetScale;
    // The product is 0.462, so the scale may range from 0.66 down to that before characters are
    // dropped.
    fit.smallestScale = kWidgetScale * kSmallestCaptionShare;
    fit.cut = TextCut::kStart;
    ShowFittedText(mCaption, text, Moravel::Graphics::CenterLeft, fit);
    mCaption.SetPosition(kTextboxTextLeft, static_cast<float>(GetHeight()) * 0.5f);
    // Each change brings the cursor back on, so it never blinks away while the player types.
    PlaceCaret();
    mCaretTime = 0.0f;
    ShowCaret();
}

// Checkbox

Vantorra::Interface::Checkbox::Checkbox(const std::string& caption)
    : mNormal(SheetSprite("checkbox_normal")), mActive(SheetSprite("checkbox_active")),
      mDisabled(SheetSprite("checkbox_disabled")), mCheckmarkNormal(SheetSprite("checkmark_normal")),
      mCheckmarkActive(SheetSprite("checkmark_active")),
      mCheckmarkDisabled(SheetSprite("checkmark_disabled")), mCurrentCheckmark(&mCheckmarkNormal),
      mCaption(caption, Moravel::Graphics::BuiltInFontName, kPlaceholderCaptionShadow, kLabelTextSize)
{
    // Comes before the caption is placed, because that step reads the scale back from mNormal.
    ScaleAll({&mNormal, &mActive, &mDisabled, &mCheckmarkNormal, &mCheckmarkActive, &mCheckmarkDisabled,
              &mCaption});
    mCaption.SetColor(Moravel::Graphics::Color(0xFFFFF8F0u));
    mCaption.SetShadowColor(Moravel::Graphics::Color(0xFF8B4E06u));
    // The caption stands right of the box, 10 unscaled pixels away.
    mCaption.SetOrigin(Moravel::Graphics::CenterLeft, Moravel::Math::Vector2{0.0f, 0.0f});
    // The gap is scaled along with the sprite: for a box sprite 40 pixels wide the caption starts
    // at (40 + 10) * 0.66 = 33.
    mCaption.SetPosition((static_cast<float>(mNormal.GetPixelWidth()) + 10.0f) * mNormal.GetScale().x,
                         static_cast<float>(mNormal.GetPixelHeight()) * 0.5f * mNormal.GetScale().y);
    // Matches mCurrentCheckmark, which the initialiser list already points at this sprite, so the
    // first state change removes the right one.
    AddCheckmarkGraphic(mCheckmarkNormal);
    const std::pair<ElementState, Sprite*> states[] = {
        {Unstable::Normal, &mNormal},
        {Unstable::Disabled, &mDisabled},
        {Unstable::Focused, &mActive},
        {Unstable::Active, &mActive},
    };
    for (const auto& state : states)
    {
        AddGraphic(state.first, *state.second);
        AddGraphic(state.first, mCaption);
    }
    // Only the box sprite is measured; the caption to its right does not widen the size set here.
    SetHitSize(*this, mNormal);
}

Vantorra::Interface::Checkbox::~Checkbox() = default;

// Works as the slider's handle swap does: the mark is exchanged by hand, while box and caption
// follow the state through their lists. Whether the mark is seen at all is left to the framework.
void Vantorra::Interface::Checkbox::OnStateChange(const ElementState& newState)
{
    Sprite* chosen = PickStateSprite(newState, mCheckmarkDisabled, mCheckmarkNormal, mCheckmarkActive);
    mCurrentCheckmark = SwapStateSprite(
        mCurrentCheckmark, chosen, [this](Sprite& mark) { AddCheckmarkGraphic(mark); },
        [this](Sprite& mark) { RemoveCheckmarkGraphic(mark); });
    MoravelExpress::Interface::Unstable::Checkbox::OnStateChange(newState);
}

// Label

Vantorra::Interface::Label::Label(const std::string& text)
    : MoravelExpress::Interface::Unstable::Label(text),
      mCaption(std::string(), Moravel::Graphics::BuiltInFontName, kPlaceholderCaptionShadow,
               kPlaceholderTextSize)
{
    // The text goes in before the size is set, because the label's width is measured from the
    // caption.
    SetupInterfaceLabelText(text, mCaption);
    SetSize(static_cast<Unstable::PixelSpace>(static_cast<float>(mCaption.GetPixelWidth()) * kWidgetScale),
            kLabelHeight);
    mCaption.SetOrigin(Moravel::Graphics::CenterLeft, Moravel::Math::Vector2{0.0f, 0.0f});
    mCaption.SetPosition(0.0f, static_cast<float>(GetHeight()) * 0.5f);
    mCaption.SetScale(kWidgetScale);
    // The framework label's own texts give way to the caption, shown in every state but Hidden.
    ClearGraphics();
    // Has to come after ClearGraphics, which would otherwise drop the caption along with the
    // framework's texts.
    AddGraphic(mCaption);
}

Vantorra::Interface::Label::~Label() = default;

// Button

Vantorra::Interface::Button::Button(const std::string& caption)
    : mNormal(SheetSprite("button_normal")), mActive(SheetSprite("button_active")),
      mDisabled(SheetSprite("button_disabled")), mCaption(std::string(), Moravel::Graphics::BuiltInFontName,
                                                          kPlaceholderCaptionShadow, kPlaceholderTextSize)
{
    ScaleAll({&mNormal, &mActive, &mDisabled, &mCaption});
    SetHitSize(*this, mNormal);
    // Gives the caption its label look first; ShowCaption then fits the same text to the plate.
    // ScaleAll must have run by then, since the plate's width is computed from the sprite's scale.
    SetupInterfaceLabelText(caption, mCaption);
    ShowCaption(caption);
    const std::pair<ElementState, Sprite*> states[] = {
        {Unstable::Normal, &mNormal},
        {Unstable::Disabled, &mDisabled},
        {Unstable::Focused, &mActive},
        {Unstable::Active, &mActive},
    };
    for (const auto& state : states)
    {
        AddGraphic(state.first, *state.second);
        AddGraphic(state.first, mCaption);
    }
}

Vantorra::Interface::Button::~Button() = default;

// May be called at any time after construction; the state pictures hold the caption object itself,
// so they need no update.
void Vantorra::Interface::Button::SetCaptionText(const std::string& text)
{
    ShowCaption(text);
}

// Fits and places the caption anew from the given text, so nothing of the previous text's
// shrinking or cutting carries over.
void Vantorra::Interface::Button::ShowCaption(const std::string& text)
{
    // Centred on the plate; a caption wider than the plate (the name of a long key) shrinks, then is cut.
    const float plateWidth = static_cast<float>(mNormal.GetPixelWidth()) * mNormal.GetScale().x;
    TextFit fit;
    // A plate sprite 300 pixels wide is 198 wide on screen, which leaves 166 for the caption and
    // puts its centre at 99.
    fit.maxWidth = plateWidth - 2.0f * kButtonCaptionMargin;
    fit.largestScale = kWidgetScale;
    fit.smallestScale = kWidgetScale * kSmallestCaptionShare;
    ShowFittedText(mCaption, text, Moravel::Graphics::Center, fit);
    mCaption.SetPosition(plateWidth * 0.5f,
                         static_cast<float>(mNormal.GetPixelHeight()) * 0.5f * mNormal.GetScale().y);
}

// Dropdown

Vantorra::Interface::Dropdown::Dropdown(const std::vector<std::string>& items, size_t selectedIndex)
    : MoravelExpress::Interface::Unstable::Dropdown(items, selectedIndex),
      mNormal(SheetSprite("dropdown_normal")), mFocused(SheetSprite("dropdown_focused")),
      mActive(SheetSprite("dropdown_active")), mDisabled(SheetSprite("dropdown_disabled")),
      mItem(SheetSprite("dropdown_item")), mFinalItem(SheetSprite("dropdown_final_item")),
      mSelectedItem(SheetSprite("dropdown_selected_item")),
      mCaption(std::string(), Moravel::Graphics::BuiltInFontName, kPlaceholderCaptionShadow,
               kPlaceholderTextSize)
{
    ScaleAll({&mNormal, &mFocused, &mActive, &mDisabled, &mItem, &mFinalItem, &mSelectedItem, &mCaption});
    // The index comes from the caller and may lie past the end, or the list may be empty; the
    // caption is then blank.
    SetupInterfaceFieldText(selectedIndex < items.size() ? items[selectedIndex] : std::string(), mCaption);
    AddGraphic(Unstable::Normal, mNormal);
    AddGraphic(Unstable::Normal, mCaption);
    AddGraphic(Unstable::Disabled, mDisabled);
    AddGraphic(Unstable::Disabled, mCaption);
    // The caption is left out of the open state on purpose of layout: the text of row 0 is drawn
    // at the same spot there.
    AddGraphic(Unstable::Active, mActive);
    AddGraphic(Unstable::Focused, mFocused);
    AddGraphic(Unstable::Focused, mCaption);
    SetHitSize(*this, mNormal);
    // Builds the open list for the first time. The framework's constructor cannot reach this
    // override, because during it the object is not yet of this class.
    OnSelectionChange(GetSelectedIndex());
}

Vantorra::Interface::Dropdown::~Dropdown() = default;

// The index decides only the closed caption; the rows ask the framework which item is hovered and
// which is selected. The caption and the sprites outlive a rebuild, but the managed row graphics
// do not, so no pointer to one may be kept across calls.
void Vantorra::Interface::Dropdown::OnSelectionChange(size_t index)
{
    const std::vector<std::string>& items = GetItems();
    const float rowHeight = static_cast<float>(GetHeight());
    // Backgrounds and highlight are spaced by the item sprite's height, texts by the widget's own
    // height. The two sprites need matching heights for texts and rows to line up.
    const float step = static_cast<float>(mItem.GetPixelHeight()) * kWidgetScale;
    // Drops the whole open picture, plate included, so that rows do not pile up with each change;
    // the plate is put back next.
    ClearGraphics(Unstable::Active);
    AddGraphic(Unstable::Active, mActive);
    for (size_t i = 0; i < items.size(); ++i)
    {
        const float row = static_cast<float>(i);
        // Row 0 lies on the open plate itself and gets no background of its own.
        if (i >= 1)
        {
            // The copy brings the scale set in the constructor with it. With two items, row 1 is
            // already the last and takes the closing sprite.
            Sprite* background = new Sprite(i + 1 == items.size() ? mFinalItem : mItem);
            background->SetPosition(background->GetPosition().x, background->GetPosition().y + step * row);
            background->SetDepth(1.0f);
            AddManagedGraphic(Unstable::Active, background);
        }
        // One member sprite serves as the highlight, since at most one row matches. It is added
        // unmanaged because the widget owns it.
        if (i == GetHoveredIndex())
        {
            mSelectedItem.SetPosition(0.0f, step * row);
            mSelectedItem.SetDepth(1.0f);
            AddGraphic(Unstable::Active, mSelectedItem);
        }
        ShadowedText* text = new ShadowedText(std::string(), Moravel::Graphics::BuiltInFontName,
                                              kPlaceholderCaptionShadow, kPlaceholderTextSize);
        SetupInterfaceFieldText(items[i], *text);
        text->SetScale(mCaption.GetScale());
        text->SetOrigin(Moravel::Graphics::CenterLeft, Moravel::Math::Vector2{0.0f, 0.0f});
        // Centres the text in its row: with rows 58 pixels high, row 2 stands at 2.5 * 58 = 145.
        text->SetPosition(10.0f, (row + 0.5f) * rowHeight);
        text->SetDepth(1.0f);
        // The selected row is marked by its text colour and the hovered one by the bar, so the two
        // can be different rows.
        if (i == GetSelectedIndex())
        {
            text->SetColor(Moravel::Graphics::Color(Moravel::Graphics::PelkoBlue));
        }
        AddManagedGraphic(Unstable::Active, text);
    }
    mCaption.SetDepth(1.0f);
    // An index past the end blanks the caption instead of reading outside the list.
    mCaption.SetText(index < items.size() ? items[index] : std::string());
    mCaption.SetOrigin(Moravel::Graphics::CenterLeft, Moravel::Math::Vector2{0.0f, 0.0f});
    mCaption.SetPosition(10.0f, rowHeight * 0.5f);
}

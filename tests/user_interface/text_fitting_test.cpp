#include "moravel/express/graphics/mvx_shadowed_text.h"
#include "moravel/graphics/mv_text.h"
#include "moravel/graphics/mv_text_font.h"
#include "support/game_interface_fixture.h"
#include "user_interface/monospaced_text.h"
#include "user_interface/text_fitting.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using Moravel::Graphics::BuiltInFontName;
using Moravel::Graphics::Text;
using MoravelExpress::Graphics::ShadowedText;
using Vantorra::Interface::FitScale;
using Vantorra::Interface::ShowFittedText;
using Vantorra::Interface::TextCut;
using Vantorra::Interface::TextFit;
using Vantorra::Interface::WrapText;

namespace
{

using TextFittingTest = VantorraTest::GameInterfaceTest;

TEST(TextFitting, TheScaleShrinksToTheWidthButNeverGrows)
{
    const struct
    {
        float pixelWidth;
        float maxWidth;
        float largestScale;
        float expected;
    } cases[] = {
        {100.0f, 300.0f, 1.0f, 1.0f},   // fits: the layout's size
        {100.0f, 300.0f, 0.66f, 0.66f}, // fits at the widget scale: stays there, not larger
        {400.0f, 300.0f, 1.0f, 0.75f},  // too wide: exactly as wide as the room
        {400.0f, 200.0f, 0.66f, 0.5f},  // too wide at the widget scale
        {0.0f, 10.0f, 0.66f, 0.66f},    // nothing measured (no graphics context): the layout's size
        {100.0f, -5.0f, 1.0f, 0.0f},    // no room at all
    };
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ(c.expected, FitScale(c.pixelWidth, c.maxWidth, c.largestScale))
            << c.pixelWidth << " into " << c.maxWidth;
    }
}

// A text wrapped into a width: every line fits it, as many words as fit stand on a line (the next word would
// not fit on it), and the words come back in order. Measured by the font, with or without a context.
TEST(TextFitting, WrappingFillsEachLineAsFarAsItFitsAndKeepsEveryWord)
{
    Moravel::Graphics::TextFont& font = *Moravel::Graphics::GetFont(BuiltInFontName);
    const float size = 46.0f;
    auto width = [&](const std::string& text)
    {
        font.SetPixelSize(size);
        return static_cast<float>(font.GetTextWidth(text));
    };
    const std::string prompt =
        "Press a pad button or push a stick or trigger; Back or Delete clears it, Start or escape cancels.";
    const struct
    {
        std::string text;
        float maxWidth;
        size_t lines;
    } cases[] = {
        {prompt, width(prompt), 1},                   // exactly as wide as the room: one line
        {prompt, width(prompt) - 1.0f, 2},            // a pixel less: the last word goes on
        {prompt, width(prompt) * 0.5f, 3},            // half: more than two lines (words do not split)
        {"Breathtaking", width("Breath"), 1},         // a word wider than the room stands alone
        {"  two   blanks  ", width("two blanks"), 1}, // runs of blanks count as one
        {"", 100.0f, 1},                              // nothing: one empty line
    };
    for (const auto& c : cases)
    {
        const std::vector<std::string> lines = WrapText(c.text, BuiltInFontName, size, c.maxWidth);
        ASSERT_EQ(c.lines, lines.size()) << c.text << " into " << c.maxWidth;
        std::string joined;
        for (size_t index = 0; index < lines.size(); ++index)
        {
            const std::string& line = lines[index];
            joined += (joined.empty() ? "" : " ") + line;
            const bool oneWord = std::string::npos == line.find(' ');
            EXPECT_TRUE(oneWord || width(line) <= c.maxWidth) << line;
            if (index + 1 < lines.size())
            {
                const std::string next = lines[index + 1].substr(0, lines[index + 1].find(' '));
                EXPECT_GT(width(line + " " + next), c.maxWidth) << line << " had room for " << next;
            }
        }
        std::string words;
        std::istringstream reader(c.text);
        for (std::string word; reader >> word;)
        {
            words += (words.empty() ? "" : " ") + word;
        }
        EXPECT_EQ(words, joined);
    }
}

TEST_F(TextFittingTest, ATextShrinksThenLosesCharactersAtTheChosenEnd)
{
    // Widths of the built-in font at 46 pixels: the texts below measure a few hundred pixels.
    Text measure("", BuiltInFontName, 46.0f);
    auto width = [&](const std::string& text)
    {
        measure.SetText(text);
        return static_cast<float>(measure.GetPixelWidth());
    };
    const std::string name = "Wolfgangamadeusmozart";
    const float full = width(name);
    ASSERT_GT(full, 200.0f);

    const struct
    {
        const char* what;
        float maxWidth;
        float largest;
        float smallest;
        TextCut cut;
        std::string shown;
        float scale; // 0: whatever fits, checked against the width
    } cases[] = {
        {"room to spare", full + 50.0f, 1.0f, 0.8f, TextCut::kEnd, name, 1.0f},
        {"room to spare at the widget scale", full, 0.66f, 0.5f, TextCut::kEnd, name, 0.66f},
        {"a little too wide: shrinks", full * 0.9f, 1.0f, 0.8f, TextCut::kEnd, name, 0.9f},
        {"far too wide: cut at the end", full * 0.5f, 1.0f, 0.8f, TextCut::kEnd, "", 0.0f},
        {"far too wide: cut at the start", full * 0.5f, 1.0f, 0.8f, TextCut::kStart, "", 0.0f},
    };
    for (const auto& c : cases)
    {
        Text shown("", BuiltInFontName, 46.0f);
        TextFit fit;
        fit.maxWidth = c.maxWidth;
        fit.largestScale = c.largest;
        fit.smallestScale = c.smallest;
        fit.cut = c.cut;
        const float scale = ShowFittedText(shown, name, Moravel::Graphics::CenterLeft, fit);
        EXPECT_EQ(scale, shown.GetScale().x) << c.what;
        EXPECT_LE(shown.GetPixelWidth() * scale, c.maxWidth + 0.01f) << c.what;
        EXPECT_FLOAT_EQ(shown.GetPixelHeight() * 0.5f, shown.GetOrigin().y) << c.what << ": anchored";
        EXPECT_FLOAT_EQ(0.0f, shown.GetOrigin().x) << c.what;
        if (0.0f != c.scale)
        {
            EXPECT_EQ(c.shown, shown.GetText()) << c.what;
            EXPECT_NEAR(c.scale, scale, 0.01f) << c.what;
            continue;
        }
        // Cut: the smallest scale, the most characters that fit at it, the cut marked.
        EXPECT_FLOAT_EQ(c.smallest, scale) << c.what;
        const std::string text = shown.GetText();
        ASSERT_GT(text.size(), 3u) << c.what;
        if (TextCut::kEnd == c.cut)
        {
            EXPECT_EQ("...", text.substr(text.size() - 3)) << c.what;
            const std::string kept = text.substr(0, text.size() - 3);
            EXPECT_EQ(0u, name.find(kept)) << c.what << ": the start is kept";
            EXPECT_GT(width(name.substr(0, kept.size() + 1) + "...") * c.smallest, c.maxWidth)
                << c.what << ": one more character would not fit";
        }
        else
        {
            EXPECT_EQ("...", text.substr(0, 3)) << c.what;
            const std::string kept = text.substr(3);
            EXPECT_EQ(name.size() - kept.size(), name.rfind(kept)) << c.what << ": the end is kept";
            EXPECT_GT(width("..." + name.substr(name.size() - kept.size() - 1)) * c.smallest, c.maxWidth)
                << c.what << ": one more character would not fit";
        }
    }
}

TEST_F(TextFittingTest, CuttingKeepsWholeCharactersAndDropsTheBlanksAtTheCut)
{
    ShadowedText shown("", BuiltInFontName, Moravel::Graphics::Color(0xFF202020u), 40.0f);
    TextFit fit;
    fit.smallestScale = 1.0f;
    // Each of these letters takes two bytes.
    const std::string accented = "\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
    Text measure("\xC3\xA9\xC3\xA9\xC3\xA9 ...", BuiltInFontName, 40.0f);
    fit.maxWidth = static_cast<float>(measure.GetPixelWidth());
    ShowFittedText(shown, accented, Moravel::Graphics::Center, fit);
    EXPECT_EQ("\xC3\xA9\xC3\xA9\xC3\xA9...", shown.GetText()) << "no half letter, no blank before the cut";
    EXPECT_TRUE(Moravel::Graphics::IsValidUtf8(shown.GetText()));

    // Not even the mark fits: it is shown, shrunk to the room.
    fit.maxWidth = 4.0f;
    const float scale = ShowFittedText(shown, accented, Moravel::Graphics::Center, fit);
    EXPECT_EQ("...", shown.GetText());
    EXPECT_LE(shown.GetPixelWidth() * scale, 4.01f);
}

// Two-byte letters with no blank to fall back on: exactly the letters that fit stay, whole, beside the mark,
// at either end; one letter more would not fit.
TEST_F(TextFittingTest, ACutTextOfTwoByteLettersKeepsExactlyTheLettersThatFit)
{
    const std::string letter = "\xC3\xA9";
    std::string word;
    for (int count = 0; count < 12; ++count)
    {
        word += letter;
    }
    auto letters = [&](size_t count)
    {
        std::string text;
        for (size_t index = 0; index < count; ++index)
        {
            text += letter;
        }
        return text;
    };
    Text measure("", BuiltInFontName, 40.0f);
    auto width = [&](const std::string& text)
    {
        measure.SetText(text);
        return static_cast<float>(measure.GetPixelWidth());
    };
    const struct
    {
        size_t kept;
        TextCut cut;
    } cases[] = {{1, TextCut::kEnd},
                 {4, TextCut::kEnd},
                 {7, TextCut::kEnd},
                 {1, TextCut::kStart},
                 {5, TextCut::kStart}};
    for (const auto& c : cases)
    {
        const std::string expected =
            TextCut::kEnd == c.cut ? letters(c.kept) + "..." : "..." + letters(c.kept);
        const std::string oneMore =
            TextCut::kEnd == c.cut ? letters(c.kept + 1) + "..." : "..." + letters(c.kept + 1);
        TextFit fit;
        fit.smallestScale = 1.0f;
        fit.cut = c.cut;
        fit.maxWidth = width(expected);
        ASSERT_GT(width(oneMore), fit.maxWidth) << c.kept;
        Text shown("", BuiltInFontName, 40.0f);
        ShowFittedText(shown, word, Moravel::Graphics::CenterLeft, fit);
        EXPECT_EQ(expected, shown.GetText())
            << c.kept << " letters at the " << (TextCut::kEnd == c.cut ? "end" : "start");
        EXPECT_TRUE(Moravel::Graphics::IsValidUtf8(shown.GetText())) << c.kept;
    }
}

TEST_F(TextFittingTest, InkBoxesFollowPositionOriginAndScale)
{
    Vantorra::Interface::MediumMonospacedText text("12:34.567");
    text.SetOrigin(Moravel::Graphics::CenterRight, Moravel::Math::Vector2{0.0f, 0.0f});
    text.SetPosition(400.0f, 100.0f);
    text.SetScale(0.5f);
    const Moravel::Graphics::TextInkBounds ink = text.GetInkBounds();
    ASSERT_FALSE(ink.IsEmpty());
    const Vantorra::Interface::TextBox box = Vantorra::Interface::GetInkBox(text);
    const float width = static_cast<float>(text.GetPixelWidth());
    const float height = static_cast<float>(text.GetPixelHeight());
    const float y = text.GetPosition().y;
    EXPECT_FLOAT_EQ(400.0f + (static_cast<float>(ink.left) - width) * 0.5f, box.left);
    EXPECT_FLOAT_EQ(400.0f + (static_cast<float>(ink.right) - width) * 0.5f, box.right);
    EXPECT_FLOAT_EQ(y + (static_cast<float>(ink.top) - height * 0.5f) * 0.5f, box.top);
    EXPECT_FLOAT_EQ(y + (static_cast<float>(ink.bottom) - height * 0.5f) * 0.5f, box.bottom);
    EXPECT_LE(box.right, 400.0f) << "a right-anchored text ends at its position";

    // A shadowed text's box holds its shadow, one pixel round the glyphs.
    ShadowedText shadowed("Exit", BuiltInFontName, Moravel::Graphics::Color(0xFF202020u), 46.0f);
    Text plain("Exit", BuiltInFontName, 46.0f);
    const Vantorra::Interface::TextBox withShadow = Vantorra::Interface::GetInkBox(shadowed);
    const Vantorra::Interface::TextBox without = Vantorra::Interface::GetInkBox(plain);
    EXPECT_FLOAT_EQ(without.left - 1.0f, withShadow.left);
    EXPECT_FLOAT_EQ(without.bottom + 1.0f, withShadow.bottom);

    Text empty("", BuiltInFontName, 46.0f);
    EXPECT_TRUE(Vantorra::Interface::GetInkBox(empty).IsEmpty());
}

} // namespace

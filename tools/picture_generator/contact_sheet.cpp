// Shows every sprite of the game's four sprite sheets in one 2560 x 1800 window, each in its own
// cell with its name and at about the size the game shows it, loaded the way the game loads them (the sprite
// manager for the three interface sheets, the TexturePacker reader for the controls sheet), followed by the
// level buttons as the level select page composes them for each progress state of a track (so the ranks can
// be compared where the player sees them), the page button enabled and disabled, and the nine-slice panels
// at the sizes the menus use. After a few frames it saves the window as a PNG and closes.
//   contact_sheet <repository root> <screenshot.png>
// It fails (exit status 1) when a sheet does not load or a sprite leaves its cell empty.

#include "moravel/core/mv_dynamic_structure.h"
#include "moravel/core/mv_json_file.h"
#include "moravel/express/graphics/mvx_nine_slice.h"
#include "moravel/game/diagnostics/mv_game_diagnostics.h"
#include "moravel/game/mv_game_application.h"
#include "moravel/game/mv_game_scene.h"
#include "moravel/graphics/extensions/mv_texture_packer_loader.h"
#include "moravel/graphics/mv_basic_shapes.h"
#include "moravel/graphics/mv_sprite_manager.h"
#include "moravel/graphics/mv_text.h"
#include "moravel/system/mv_file_utilities.h"

#include <GL/glew.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stb/stb_image_write.h>
#include <string>
#include <vector>

namespace
{

using Moravel::Core::DynamicStructure;
using Moravel::Graphics::BoxShape;
using Moravel::Graphics::Color;
using Moravel::Graphics::Graphic;
using Moravel::Graphics::Sprite;
using Moravel::Graphics::Text;
using MoravelExpress::Graphics::NineSlice;

const int kWindowWidth = 2560;
const int kWindowHeight = 1800;
const float kMargin = 6.0f;
const float kCellHeight = 104.0f;
const float kPictureHeight = 76.0f;
const float kMinimumCellWidth = 176.0f;
const float kHeadingHeight = 26.0f;
const float kComposedCellHeight = 170.0f;
// The level buttons are shown at this part of their design size.
const float kComposedScale = 0.75f;
const std::uint32_t kDarkText = 0xFF0D1526;
const char* const kLabelFont = "data/courier-prime-bold-italic.ttf";
const std::uint32_t kBackground = 0xFF283040;
const std::uint32_t kCellColour = 0xFF48536A;
// Frames drawn before the screenshot, so the framework's logo scene is long gone.
const int kFramesBeforeShot = 5;

// scale: about the size the game draws the sheet's sprites at on its 1920 x 1080 design screen.
struct SheetFile
{
    const char* name;
    const char* path;
    bool texturePacker;
    float scale;
};

const SheetFile kSheets[] = {{"interface_sheet", "data/interface/interface_sheet.json", false, 0.66f},
                             {"level_select_sheet", "data/interface/level_select_sheet.json", false, 0.6f},
                             {"game_icons_sheet", "data/interface/game_icons_sheet.json", false, 0.3f},
                             {"controls_sheet", "data/interface/controls_sheet.json", true, 0.7f}};

// The sprite names of a sheet file, in the order the file lists them.
std::vector<std::string> SpriteNames(const SheetFile& sheet)
{
    const DynamicStructure document = Moravel::Core::LoadJsonFile(sheet.path);
    const DynamicStructure& list = document.GetMember(sheet.texturePacker ? "frames" : "sprites");
    std::vector<std::string> names;
    for (size_t i = 0; list.IsArray() && i < list.GetArraySize(); ++i)
    {
        names.push_back(
            list.GetArrayValue(i).GetMember(sheet.texturePacker ? "filename" : "name").GetString(false));
    }
    return names;
}

// Names shortened for a small label.
std::string ShortName(std::string name)
{
    const std::string key = "light/keyboard_white_";
    if (name.compare(0, key.size(), key) == 0)
    {
        name = "key_" + name.substr(key.size());
    }
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
    {
        name.resize(name.size() - 4);
    }
    return name;
}

// A cell's place, what it shows, and where its picture lies in window pixels.
struct Cell
{
    std::string label;
    float left, top, right, bottom;
};

class ContactSheetScene : public Moravel::Game::GameScene
{
public:
    explicit ContactSheetScene(const std::string& screenshot) : mScreenshot(screenshot) {}

    bool Build()
    {
        for (const SheetFile& sheet : kSheets)
        {
            const bool loaded =
                sheet.texturePacker
                    ? Moravel::Graphics::LoadTexturePackerSpriteSheet(sheet.name, sheet.path)
                    : Moravel::Graphics::SpriteManager::LoadSpriteSheet(sheet.name, sheet.path);
            if (!loaded)
            {
                std::fprintf(stderr, "contact_sheet: %s did not load\n", sheet.path);
                return false;
            }
        }
        mGraphics.push_back(std::make_unique<BoxShape>(Color(kBackground), Moravel::Math::Vector2{0, 0},
                                                       kWindowWidth, kWindowHeight));
        float y = 4.0f;
        for (const SheetFile& sheet : kSheets)
        {
            AddLabel(sheet.name, 8.0f, y + 2.0f, 20.0f, 0xFFFFE6C9);
            y += kHeadingHeight;
            float x = 0.0f;
            for (const std::string& name : SpriteNames(sheet))
            {
                Sprite sprite(sheet.name, name);
                const float width =
                    std::max(kMinimumCellWidth, sprite.GetPixelWidth() * sheet.scale + 2 * kMargin);
                if (x + width > kWindowWidth)
                {
                    x = 0.0f;
                    y += kCellHeight;
                }
                AddCell(sheet, name, x, y, width);
                x += width;
            }
            y += kCellHeight + 4.0f;
        }
        AddLabel("level buttons by progress, page button enabled and disabled", 8.0f, y + 2.0f, 20.0f,
                 0xFFFFE6C9);
        y += kHeadingHeight;
        AddComposedRow(y);
        y += kComposedCellHeight + 4.0f;
        AddPanels(y);
        return true;
    }

    void OnUpdate(float deltaTime) override
    {
        GameScene::OnUpdate(deltaTime);
        if (mFailed || mDone)
        {
            Moravel::Game::GameApplication::MarkForClose();
        }
    }

    void OnRender() override
    {
        GameScene::OnRender();
        for (const auto& graphic : mGraphics)
        {
            graphic->Render();
        }
        if (++mFrames == kFramesBeforeShot)
        {
            TakeScreenshot();
        }
    }

    bool Failed() const { return mFailed; }

private:
    void AddLabel(const std::string& text, float x, float y, float size, std::uint32_t colour)
    {
        auto label = std::make_unique<Text>(text, kLabelFont, size);
        label->SetOrigin(Moravel::Graphics::TopLeft, {0, 0});
        label->SetPosition(x, y);
        label->SetColor(Color(colour));
        mGraphics.push_back(std::move(label));
    }

    void AddCell(const SheetFile& sheet, const std::string& name, float left, float top, float cellWidth)
    {
        AddCellBox(left, top, cellWidth, kCellHeight);
        auto sprite = std::make_unique<Sprite>(sheet.name, name);
        const float width = static_cast<float>(sprite->GetPixelWidth());
        const float height = static_cast<float>(sprite->GetPixelHeight());
        const float scale = std::min(sheet.scale, kPictureHeight / std::max(1.0f, height));
        const float centreX = left + cellWidth * 0.5f;
        const float centreY = top + 5 + kPictureHeight * 0.5f;
        sprite->SetOrigin(Moravel::Graphics::Center, {0, 0});
        sprite->SetScale(scale);
        sprite->SetPosition(centreX, centreY);
        mCells.push_back({std::string(sheet.name) + " " + name, centreX - width * scale * 0.5f,
                          centreY - height * scale * 0.5f, centreX + width * scale * 0.5f,
                          centreY + height * scale * 0.5f});
        mGraphics.push_back(std::move(sprite));
        AddLabel(ShortName(name), left + 8, top + kCellHeight - 22, 13.0f, 0xFFE6F9F8);
    }

    // A progress state of a track as its level button shows it: the button, the track number and
    // the state's icon above the button (the perfect-run star over the gold cup).
    struct Progress
    {
        const char* label;
        const char* iconSheet;
        const char* icon;
        float iconScale;
        bool locked;
        bool iconShown;
        bool perfect;
    };

    void AddComposedRow(float top)
    {
        const Progress states[] = {
            {"locked", "level_select_sheet", "icon_lock", 0.75f, true, true, false},
            {"unlocked", "game_icons_sheet", "score_unlocked", 0.5f, false, false, false},
            {"finished", "level_select_sheet", "icon_trophy_finish", 0.65f, false, true, false},
            {"bronze", "level_select_sheet", "icon_trophy_bronze", 0.5f, false, true, false},
            {"silver", "level_select_sheet", "icon_trophy_silver", 0.5f, false, true, false},
            {"gold", "level_select_sheet", "icon_trophy_golden", 0.5f, false, true, false},
            {"perfect", "level_select_sheet", "icon_trophy_golden", 0.5f, false, true, true}};
        const float width = 176.0f;
        float x = 0.0f;
        int number = 1;
        for (const Progress& state : states)
        {
            AddCellBox(x, top, width, kComposedCellHeight);
            AddLevelButton(state, number++, x + width * 0.5f, top + 5 + 96 * kComposedScale);
            AddLabel(state.label, x + 8, top + kComposedCellHeight - 22, 13.0f, 0xFFE6F9F8);
            x += width;
        }
        for (const bool enabled : {true, false})
        {
            AddCellBox(x, top, width, kComposedCellHeight);
            AddPageButton(enabled, x + width * 0.5f, top + 70.0f);
            AddLabel(enabled ? "page_enabled" : "page_disabled", x + 8, top + kComposedCellHeight - 22, 13.0f,
                     0xFFE6F9F8);
            x += width;
        }
    }

    void AddCellBox(float left, float top, float width, float height)
    {
        mGraphics.push_back(std::make_unique<BoxShape>(
            Color(kCellColour), Moravel::Math::Vector2{left + 3, top + 3}, width - 6, height - 6));
    }

    // Positions and scales as the level select entity sets them, times kComposedScale.
    void AddLevelButton(const Progress& state, int number, float centreX, float centreY)
    {
        const float k = kComposedScale;
        auto button = std::make_unique<Sprite>("level_select_sheet",
                                               state.locked ? "level_button_locked" : "level_button_normal");
        AddComposed(std::move(button), std::string("level button ") + state.label, centreX, centreY, 0.67f * k);
        if (!state.locked)
        {
            auto text = std::make_unique<Text>(std::to_string(number), kLabelFont, 105.0f * k);
            text->SetOrigin(Moravel::Graphics::Center, {0, 0});
            text->SetPosition(centreX, centreY + 30 * k);
            text->SetColor(Color(kDarkText));
            mGraphics.push_back(std::move(text));
        }
        const float iconY = state.locked ? centreY : centreY - 64 * k;
        if (state.iconShown)
        {
            AddComposed(std::make_unique<Sprite>(state.iconSheet, state.icon), std::string("icon ") + state.label,
                        centreX, iconY, state.iconScale * k);
        }
        if (state.perfect)
        {
            AddComposed(std::make_unique<Sprite>("level_select_sheet", "icon_trophy_perfect"), "perfect star",
                        centreX, iconY, state.iconScale * k);
        }
    }

    // The next-page button in the colours the level select page gives it when enabled and disabled.
    void AddPageButton(bool enabled, float centreX, float centreY)
    {
        auto button = std::make_unique<Sprite>("level_select_sheet", "button_next_page");
        button->SetColor(Color(enabled ? 0xFFFF9F2E : 0xFF1E2432));
        AddComposed(std::move(button), enabled ? "page enabled" : "page disabled", centreX, centreY, 0.75f);
        auto arrow = std::make_unique<Sprite>("level_select_sheet", "icon_previous_arrow");
        arrow->SetFlippedHorizontally(true);
        arrow->SetColor(Color(enabled ? 0xFFFFFFFF : 0xFF959595));
        AddComposed(std::move(arrow), "page arrow", centreX, centreY, 0.4f * 0.75f);
    }

    // Adds a sprite centred at a point, checked for showing something like the sheet cells.
    void AddComposed(std::unique_ptr<Sprite> sprite, const std::string& label, float centreX, float centreY,
                     float scale)
    {
        const float width = static_cast<float>(sprite->GetPixelWidth()) * scale;
        const float height = static_cast<float>(sprite->GetPixelHeight()) * scale;
        sprite->SetOrigin(Moravel::Graphics::Center, {0, 0});
        sprite->SetScale(scale);
        sprite->SetPosition(centreX, centreY);
        mCells.push_back({label, centreX - width * 0.5f, centreY - height * 0.5f, centreX + width * 0.5f,
                          centreY + height * 0.5f});
        mGraphics.push_back(std::move(sprite));
    }

    // The panels as the menus stretch them: the settings panel, the leaderboard panel, the back
    // button's red tab and the race button's green one.
    void AddPanels(float top)
    {
        struct Panel
        {
            const char* sheet;
            const char* base;
            int width, height;
            std::uint32_t colour;
        };
        const Panel panels[] = {{"interface_sheet", "nine", 500, 300, 0xFFFFFFFF},
                                {"interface_sheet", "transparent_nine", 500, 300, 0xFFFFFFFF},
                                {"level_select_sheet", "tab_nine_flat", 176, 88, 0xFFFF7675},
                                {"level_select_sheet", "tab_nine_flat", 264, 88, 0xFF00B894}};
        // Over a strip of the title picture, as the menus show them.
        const float strip = std::max(1.0f, kWindowHeight - top);
        auto backdrop = std::make_unique<Sprite>("data/textures/title/title_splash.png", 0, 600, 1920,
                                                 static_cast<Moravel::Graphics::PixelSpace>(strip));
        backdrop->SetOrigin(Moravel::Graphics::TopLeft, {0, 0});
        backdrop->SetPosition(0, top);
        mGraphics.push_back(std::move(backdrop));
        top += 6.0f;
        float x = 8.0f;
        for (const Panel& panel : panels)
        {
            auto slice = std::make_unique<NineSlice>(panel.sheet, panel.base, panel.width, panel.height);
            const float height =
                std::min(static_cast<float>(panel.height), std::max(8.0f, kWindowHeight - top - 6));
            slice->SetScale(height / panel.height);
            slice->SetOrigin(Moravel::Graphics::TopLeft, {0, 0});
            slice->SetPosition(x, top);
            slice->SetColor(Color(panel.colour));
            x += panel.width * height / panel.height + 16.0f;
            mGraphics.push_back(std::move(slice));
        }
    }

    void TakeScreenshot()
    {
        std::vector<unsigned char> pixels(static_cast<size_t>(kWindowWidth) * kWindowHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWindowWidth, kWindowHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // OpenGL's rows start at the bottom.
        std::vector<unsigned char> rows(pixels.size());
        const size_t stride = static_cast<size_t>(kWindowWidth) * 4;
        for (int y = 0; y < kWindowHeight; ++y)
        {
            std::copy_n(&pixels[(kWindowHeight - 1 - y) * stride], stride, &rows[y * stride]);
        }
        for (size_t i = 3; i < rows.size(); i += 4)
        {
            rows[i] = 255;
        }
        for (const Cell& cell : mCells)
        {
            if (!ShowsSomething(rows, cell))
            {
                std::fprintf(stderr, "contact_sheet: %s left its cell empty\n", cell.label.c_str());
                mFailed = true;
            }
        }
        if (!stbi_write_png(mScreenshot.c_str(), kWindowWidth, kWindowHeight, 4, rows.data(),
                            static_cast<int>(stride)))
        {
            std::fprintf(stderr, "contact_sheet: cannot write %s\n", mScreenshot.c_str());
            mFailed = true;
        }
        std::printf("contact_sheet: %zu sprites, screenshot %s\n", mCells.size(), mScreenshot.c_str());
        mDone = true;
    }

    // Whether any pixel of the cell's picture differs from the empty cell.
    static bool ShowsSomething(const std::vector<unsigned char>& rows, const Cell& cell)
    {
        const Color empty(kCellColour);
        const int red = static_cast<int>(empty.GetRed() * 255.0f + 0.5f);
        const int green = static_cast<int>(empty.GetGreen() * 255.0f + 0.5f);
        const int blue = static_cast<int>(empty.GetBlue() * 255.0f + 0.5f);
        for (int y = std::max(0, static_cast<int>(cell.top));
             y < std::min(kWindowHeight, static_cast<int>(cell.bottom)); ++y)
        {
            for (int x = std::max(0, static_cast<int>(cell.left));
                 x < std::min(kWindowWidth, static_cast<int>(cell.right)); ++x)
            {
                const unsigned char* pixel = &rows[(static_cast<size_t>(y) * kWindowWidth + x) * 4];
                if (std::abs(pixel[0] - red) > 8 || std::abs(pixel[1] - green) > 8 ||
                    std::abs(pixel[2] - blue) > 8)
                {
                    return true;
                }
            }
        }
        return false;
    }

    std::string mScreenshot;
    std::vector<std::unique_ptr<Graphic>> mGraphics;
    std::vector<Cell> mCells;
    int mFrames = 0;
    bool mDone = false;
    bool mFailed = false;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: contact_sheet <repository root> <screenshot.png>\n");
        return 2;
    }
    const std::string screenshot =
        argv[2][0] == '/' ? argv[2] : Moravel::System::GetWorkingDirectory() + argv[2];
    // The sheets name their textures from the repository root; the diagnostics keep their settings
    // beside the screenshot, out of the repository, in a file of this program's own (the asset viewer's
    // check writes into the same folder, at the same time in CI).
    Moravel::Game::Diagnostics::SetDiagnosticSettingsPath(screenshot.substr(0, screenshot.rfind('/') + 1) +
                                                          "contact_sheet_diagnostics.txt");
    Moravel::System::SetWorkingDirectory(argv[1]);
    Moravel::Game::GameApplication application(0, kWindowWidth, kWindowHeight, 0, false, nullptr);
    ContactSheetScene scene(screenshot);
    if (!scene.Build())
    {
        return 1;
    }
    application.RunGame(scene);
    return scene.Failed() ? 1 : 0;
}

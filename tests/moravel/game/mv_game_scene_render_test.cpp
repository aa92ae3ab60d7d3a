/*
 * Draws real frames through an OpenGL context and judges them by pixels read back from it. Each
 * test first creates its own graphics scope, stops if the context is invalid, and sets a 256 by
 * 256 screen. The scene tests hand a scene to ChangeToScene and then call RunFrame, which makes
 * the change and draws; the volume test calls the entity's debug drawing directly between Begin2D
 * and End2D. The renderer kind override outlives a single frame, so the test that sets it also
 * takes it back.
 */
#include "moravel/application/mv_screen_size.h"
#include "moravel/game/mv_entity.h"
#include "moravel/game/mv_game_scene.h"
#include "moravel/graphics/mv_basic_shapes.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_camera.h"
#include "moravel/graphics/mv_renderer_kind.h"
#include "support/graphics_context_scope.h"

#include <GL/glew.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

using Moravel::Game::Entity;
using Moravel::Game::GameScene;
using Moravel::Graphics::BoxShape;
using Moravel::Graphics::Color;
using Moravel::Math::Vector2;
using VantorraTest::Pixel;

namespace
{

class BoxScene : public GameScene
{
public:
    BoxScene()
    {
        // An entity 60 px right of the screen centre carrying a red square.
        mBox = new Entity("box");
        mBox->SetPosition(188.0f, 128.0f);
        BoxShape* square = new BoxShape(Color(0xFFFF0000u), Vector2{0.0f, 0.0f}, 20.0f, 20.0f);
        // With its origin at the centre, the 20 by 20 square spans 178 to 198 across and 118 to
        // 138 down, so a probe at (188, 128) hits its middle with 10 px to spare on each side.
        square->SetOrigin(Moravel::Graphics::Center, Vector2{0.0f, 0.0f});
        mBox->AddManagedGraphic(square);
        AddEntity(mBox);
    }
    ~BoxScene() override { RemoveAllEntities(); }

private:
    Entity* mBox;
};

// The thresholds leave room for small colour deviations, while black or white pixels still fail.
bool IsRed(const Pixel& pixel) { return pixel.red > 200 && pixel.green < 50 && pixel.blue < 50; }

TEST(GameSceneRender, EntitiesDrawThroughTheSceneCameraRotatedAboutTheScreenCentre)
{
    VantorraTest::GraphicsContextScope graphics;
    ASSERT_TRUE(graphics.Context().IsValid()) << graphics.Context().Error();
    mvImplementation::SetScreenSize(256, 256);
    BoxScene scene;
    GameScene::ChangeToScene(scene);
    // The change to the scene takes effect inside this call; a frame time of zero is enough to
    // open and draw it.
    GameScene::RunFrame(0.0f);
    // The later checks move the scene's own camera, which shows in the picture only if that camera
    // is the active one.
    ASSERT_EQ(&scene.GetCamera(), &Moravel::Graphics::GetActiveCamera());
    EXPECT_TRUE(IsRed(graphics.Context().ReadPixel(188, 128)));
    EXPECT_FALSE(IsRed(graphics.Context().ReadPixel(128, 68)));
    EXPECT_FALSE(IsRed(graphics.Context().ReadPixel(128, 188)));

    // The frame clears before it draws, so only the rotated square shows.
    scene.GetCamera().SetRotation(90.0f);
    GameScene::RunFrame(0.0f);
    EXPECT_FALSE(IsRed(graphics.Context().ReadPixel(188, 128)));
    // The offset from the centre (128, 128) is (60, 0); a quarter turn makes it (0, 60) or (0,
    // -60), so the square lands at (128, 188) or (128, 68). Comparing the two answers for
    // inequality demands exactly one red probe without fixing the direction of rotation.
    EXPECT_NE(IsRed(graphics.Context().ReadPixel(128, 68)), IsRed(graphics.Context().ReadPixel(128, 188)))
        << "a quarter turn about the centre puts the square straight above or below it";

    // The camera position shifts what is drawn.
    scene.GetCamera().SetRotation(0.0f);
    // Moving the camera 60 px to the right shifts the picture 60 px to the left: 188 - 60 = 128,
    // the screen centre. The rotation was reset first so that only the position counts here.
    scene.GetCamera().SetPosition(Vector2{60.0f, 0.0f});
    GameScene::RunFrame(0.0f);
    EXPECT_TRUE(IsRed(graphics.Context().ReadPixel(128, 128)));
    EXPECT_FALSE(IsRed(graphics.Context().ReadPixel(188, 128)));
}

// A scene that draws nothing and says whether its drawing covers the window; it notes how often it was asked
// and what its drawing was told.
class CoveringScene : public GameScene
{
public:
    bool CoversWindow() const override
    {
        // The counter is mutable because the query is const.
        ++asked;
        return covers;
    }
    // Stores the answer given during drawing, since the test body can ask only before or after the
    // frame.
    void OnRender() override { leftWhileDrawn = IsWindowColorLeft(); }
    bool IsLeftNow() const { return IsWindowColorLeft(); }
    bool covers = false;
    mutable int asked = 0;
    bool leftWhileDrawn = false;
};

// The window as a frame finds it: red, depth 0.25, stencil 7.
void FillWindow()
{
    // The clear colour stays red after this function, unlike depth and stencil below. A frame that
    // cleared without setting its own colour would therefore leave red behind and fail the cases
    // that expect 0.
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(0.25);
    glClearStencil(7);
    // glClear obeys the write masks, so depth and stencil writes are enabled first; otherwise the
    // old values could survive the fill.
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // These are OpenGL's initial clear values, put back so that 0.25 and 7 do not become the
    // values of the frame's own clear.
    glClearDepth(1.0);
    glClearStencil(0);
}

TEST(GameSceneRender, TheFrameClearsTheWindowsColourUnlessTheSceneCoversItAndAlwaysItsDepthAndStencil)
{
    VantorraTest::GraphicsContextScope graphics;
    ASSERT_TRUE(graphics.Context().IsValid()) << graphics.Context().Error();
    mvImplementation::SetScreenSize(256, 256);
    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    // Without stencil bits the stencil read further down would have nothing to read, so the test
    // stops here.
    ASSERT_GT(stencilBits, 0) << "the window has a stencil buffer, as the game's has";
    CoveringScene scene;
    GameScene::ChangeToScene(scene);
    // Only a software rasteriser leaves the colour: a graphics processor clears it for next to nothing.
    struct Case
    {
        const char* kind;
        bool covers;
        bool left;
    };
    // The colour is left in just one of the four combinations: a software renderer with a covering
    // scene.
    const Case cases[] = {{"software", false, false},
                          {"software", true, true},
                          {"hardware", false, false},
                          {"hardware", true, false}};
    for (const Case& test : cases)
    {
        Moravel::Graphics::SetRendererKindOverride(test.kind);
        // The kind is judged again after every change of the override, before the frame that
        // depends on it.
        mvImplementation::JudgeRendererKindOfContext();
        scene.covers = test.covers;
        scene.asked = 0;
        FillWindow();
        GameScene::RunFrame(0.0f);
        const std::string what = std::string(test.kind) + (test.covers ? ", covering" : ", not covering");
        // Zero passes as well as one, so a frame need not ask the scene at all. The count is reset
        // for each case.
        EXPECT_GE(1, scene.asked) << what << ": asked at most once, as the frame starts";
        EXPECT_EQ(test.left, scene.leftWhileDrawn)
            << what << ": the drawing knows what the frame's start did";
        EXPECT_FALSE(scene.IsLeftNow()) << what << ": only while the frame is drawn";
        const Pixel pixel = graphics.Context().ReadPixel(100, 100);
        EXPECT_EQ(test.left ? 255 : 0, pixel.red)
            << what << (test.left ? ": left for the scene" : ": cleared");
        // Both start at values the checks reject, so a read that writes nothing cannot pass for a
        // cleared buffer.
        GLfloat depth = 0.0f;
        GLint stencil = -1;
        glReadPixels(100, 100, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        glReadPixels(100, 100, 1, 1, GL_STENCIL_INDEX, GL_INT, &stencil);
        EXPECT_EQ(1.0f, depth) << what;
        EXPECT_EQ(0, stencil) << what;
    }
    // Removes the override and judges the context once more, so the last forced kind does not
    // carry over into later tests.
    Moravel::Graphics::SetRendererKindOverride(nullptr);
    mvImplementation::JudgeRendererKindOfContext();
}

TEST(EntityDebugRender, VolumesDrawHalfTransparentRedWhenCollidableAndGreenOtherwise)
{
    VantorraTest::GraphicsContextScope graphics;
    ASSERT_TRUE(graphics.Context().IsValid()) << graphics.Context().Error();
    mvImplementation::SetScreenSize(256, 256);
    // No scene takes part here, so the test selects the camera itself rather than keep one set
    // earlier.
    Moravel::Graphics::SetActiveCamera(nullptr);
    Entity entity("e");
    entity.AddBoundingCircle(20.0f, Vector2{64.0f, 64.0f});
    entity.AddBoundingBox(30.0f, 30.0f, Vector2{192.0f, 192.0f});

    for (const bool collidable : {true, false})
    {
        entity.SetCollidable(collidable);
        // Without this clear the red of the first pass would show through the half transparent
        // green of the second, and the check for a dark channel of 0 would fail.
        graphics.ClearScreen();
        mvImplementation::Renderer::Begin2D();
        entity.DebugRender();
        mvImplementation::Renderer::End2D();
        for (const Pixel& pixel : {graphics.Context().ReadPixel(64, 64), graphics.Context().ReadPixel(192, 192)})
        {
            const int lit = collidable ? pixel.red : pixel.green;
            const int dark = collidable ? pixel.green : pixel.red;
            // Half transparent over black: lit, but not at full strength.
            EXPECT_GT(lit, 32) << (collidable ? "red" : "green");
            // Half of 255 is about 127, well inside 32 to 200, while an opaque volume would give
            // 255 and fail.
            EXPECT_LT(lit, 200) << (collidable ? "red" : "green");
            EXPECT_EQ(0, dark);
        }
        const Pixel between = graphics.Context().ReadPixel(128, 128);
        // This point lies between the two volumes and must stay black; the sum is 0 only if all
        // three channels are.
        EXPECT_EQ(0, between.red + between.green + between.blue);
    }
}

} // namespace

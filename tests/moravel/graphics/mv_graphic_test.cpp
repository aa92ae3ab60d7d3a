/*
 * Checks how graphics and lists of graphics place themselves, react to visibility and activity,
 * and pass updates, rendering, colour and ownership on to children. ProbeGraphic stands in for a
 * real drawable: it writes its events into a log shared by the graphics of a test, so order is
 * read from that log, and it notes where its local origin lands in the world. Tests that render
 * first make a GraphicsContextScope and draw between Begin2D and End2D; the others need no
 * context.
 */
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_camera.h"
#include "moravel/graphics/mv_graphic_list.h"
#include "support/graphics_context_scope.h"
#include "support/report_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

namespace Graphics = Moravel::Graphics;
namespace Math = Moravel::Math;
using Graphics::AnchorLocation;
using Graphics::Graphic;
using Graphics::GraphicList;
using Math::Vector2;
using VantorraTest::ReportRecorder;
namespace Renderer = mvImplementation::Renderer;

// Records its renders and updates into a shared log and where its local (0, 0) landed.
class ProbeGraphic : public Graphic
{
public:
    // The log is borrowed and must outlive the probe, whose destructor still writes to it, so
    // tests declare the log first. A probe that is updated, rendered or coloured needs a log; only
    // the destructor accepts null.
    ProbeGraphic(std::vector<std::string>* log, std::string name, Graphics::PixelSpace width = 10,
                 Graphics::PixelSpace height = 20)
        : mLog(log), mName(std::move(name)), mWidth(width), mHeight(height)
    {
    }
    ~ProbeGraphic() override
    {
        if (nullptr != mLog)
        {
            mLog->push_back("~" + mName);
        }
    }
    Graphics::PixelSpace GetPixelWidth() const override { return mWidth; }
    Graphics::PixelSpace GetPixelHeight() const override { return mHeight; }
    void OnUpdate(float) override { mLog->push_back("update " + mName); }
    // Runs while the graphic's own transform is on the matrix stack, so sending (0, 0, 0) through
    // object-to-world gives the place where its top left corner is drawn, with position, origin,
    // scale, camera and any parent list included.
    void OnRender() override
    {
        mLog->push_back("render " + mName);
        const Math::Matrix4& toWorld = Renderer::GetObjectToWorld();
        const Math::Vector3 origin{0, 0, 0};
        Math::TransformPoint(&mRenderedAt, &origin, &toWorld);
    }
    // Logs the call and then hands it to the base class, so GetColor still returns the new colour.
    void SetColor(const Graphics::Color& color) override
    {
        mLog->push_back("color " + mName);
        Graphic::SetColor(color);
    }
    // Clears a flag inherited from Graphic that is out of reach for the tests themselves.
    void MarkUnsupportedInList() { mIsSupportedInList = false; }

    // Holds the result of the latest render only; zero until the first one.
    Math::Vector3 mRenderedAt{};

private:
    std::vector<std::string>* mLog;
    std::string mName;
    Graphics::PixelSpace mWidth;
    Graphics::PixelSpace mHeight;
};

TEST(GraphicTest, Defaults)
{
    std::vector<std::string> log;
    ProbeGraphic graphic(&log, "g");
    EXPECT_TRUE(graphic.IsActive());
    EXPECT_TRUE(graphic.IsVisible());
    EXPECT_TRUE(graphic.IsSupportedInList());
    EXPECT_EQ(1.0f, graphic.GetScrollFactor().x);
    EXPECT_EQ(1.0f, graphic.GetScale().y);
    EXPECT_EQ(0xFFFFFFFFu, graphic.GetColor().GetColorARGB());
    GraphicList list;
    // A list starts with scroll factor 0 where a plain graphic has 1. The factor multiplies the
    // camera offset, so a list by itself does not shift with the camera.
    EXPECT_EQ(0.0f, list.GetScrollFactor().x);
    EXPECT_EQ(0.0f, list.GetScrollFactor().y);
}

TEST(GraphicTest, SetOriginUsesTheAnchorTable)
{
    struct Row
    {
        int anchor;
        float x;
        float y;
    };
    // Expected points for a 10 x 20 graphic: 0 is the centre, 1 to 3 run along the top, 4 and 5
    // are the middle of the left and right sides, and 6 to 8 run along the bottom. 9 gives the
    // same corner as 1.
    const Row rows[] = {{0, 5, 10}, {1, 0, 0},  {2, 5, 0},  {3, 10, 0}, {4, 0, 10},
                        {5, 10, 10}, {6, 0, 20}, {7, 5, 20}, {8, 10, 20}, {9, 0, 0}};
    std::vector<std::string> log;
    ProbeGraphic graphic(&log, "g", 10, 20);
    for (const Row& row : rows)
    {
        // The offset is added to the anchor point: anchor 3 gives (10 + 1.5, 0 - 2) = (11.5, -2).
        graphic.SetOrigin(static_cast<AnchorLocation>(row.anchor), Vector2{1.5f, -2.0f});
        EXPECT_FLOAT_EQ(row.x + 1.5f, graphic.GetOrigin().x) << "anchor " << row.anchor;
        EXPECT_FLOAT_EQ(row.y - 2.0f, graphic.GetOrigin().y) << "anchor " << row.anchor;
    }
}

TEST(GraphicTest, NegativeScalesAreReported)
{
    std::vector<std::string> log;
    ProbeGraphic graphic(&log, "g");
    ReportRecorder reports;
    graphic.SetScale(3.0f);
    // The single-value form refuses a negative scale and keeps the old 3.
    graphic.SetScale(-1.0f);
    EXPECT_EQ(3.0f, graphic.GetScale().x);
    // The two-value form stores a negative scale all the same, so a caller can still mirror a
    // graphic this way.
    graphic.SetScale(-1.0f, 2.0f);
    EXPECT_EQ(-1.0f, graphic.GetScale().x);
    EXPECT_EQ(2.0f, graphic.GetScale().y);
    // Zero is no negative scale: the count below stays at two, for the two calls before this one.
    graphic.SetScale(Vector2{0.0f, 0.0f});
    ASSERT_EQ(2u, reports.Messages().size());
    EXPECT_EQ("mvExternalError: Cannot set negative scales, perhaps use SetFlipped on the Sprite?",
              reports.Messages()[0]);
}

TEST(GraphicTest, ContainsPointIsStrictAndIgnoresRotation)
{
    std::vector<std::string> log;
    ProbeGraphic graphic(&log, "g", 10, 20);
    graphic.SetPosition(100, 50);
    graphic.SetOrigin(Graphics::Center, Vector2{0, 0});
    graphic.SetScale(2.0f);
    graphic.SetRotation(45);
    // The origin (5, 10) times scale 2 puts the box at 90 to 110 by 30 to 70, with the 45 degrees
    // left out. Points one unit inside the corners hit; x = 90 and y = 70 lie on the edge and
    // miss.
    EXPECT_TRUE(graphic.ContainsPoint(Vector2{91, 31}));
    EXPECT_TRUE(graphic.ContainsPoint(Vector2{109, 69}));
    EXPECT_FALSE(graphic.ContainsPoint(Vector2{90, 40}));
    EXPECT_FALSE(graphic.ContainsPoint(Vector2{100, 70}));
}

TEST(GraphicTest, TransformPlacesTheOriginAndFollowsTheCamera)
{
    VantorraTest::GraphicsContextScope scope;
    std::vector<std::string> log;
    ProbeGraphic graphic(&log, "g", 10, 20);
    graphic.SetPosition(100, 50);
    graphic.SetOrigin(Graphics::Center, Vector2{0, 0});
    graphic.SetScale(2.0f);
    graphic.SetDepth(0.25f);
    Graphics::Camera camera;
    camera.SetPosition(Vector2{10, -4});
    Graphics::SetActiveCamera(camera);
    Renderer::Begin2D();
    graphic.Render();
    // Local (0, 0) lands at position - origin x scale - camera.
    EXPECT_FLOAT_EQ(80.0f, graphic.mRenderedAt.x);
    // 50 - 10 x 2 + 4 = 34, and for x above, 100 - 5 x 2 - 10 = 80. The depth arrives as z.
    EXPECT_FLOAT_EQ(34.0f, graphic.mRenderedAt.y);
    EXPECT_FLOAT_EQ(0.25f, graphic.mRenderedAt.z);
    // The scroll factor weighs the camera offset for each axis: x becomes 100 - 10 - 0.5 x 10 =
    // 85, and y ignores the camera, 50 - 20 = 30.
    graphic.SetScrollFactor(Vector2{0.5f, 0.0f});
    graphic.Render();
    EXPECT_FLOAT_EQ(85.0f, graphic.mRenderedAt.x);
    EXPECT_FLOAT_EQ(30.0f, graphic.mRenderedAt.y);
    Renderer::End2D();
    // The active camera is global state, so it is cleared before later tests run.
    Graphics::SetActiveCamera(nullptr);
}

// Notes each graphic the observer is shown, with where its local (0, 0) lands at that moment.
class RecordingObserver : public Graphics::RenderObserverInterface
{
public:
    void OnGraphicRendered(const Graphic& graphic) override
    {
        const Math::Vector3 origin{0, 0, 0};
        Math::Vector3 at{};
        const Math::Matrix4& toWorld = Renderer::GetObjectToWorld();
        Math::TransformPoint(&at, &origin, &toWorld);
        seen.push_back({&graphic, at});
    }
    struct Seen
    {
        const Graphic* graphic;
        Math::Vector3 at;
    };
    // Kept in drawing order, so a list comes before its children. The pointers serve to tell
    // graphics apart.
    std::vector<Seen> seen;
};

TEST(GraphicTest, TheRenderObserverSeesEachDrawnGraphicInsideItsTransform)
{
    VantorraTest::GraphicsContextScope scope;
    std::vector<std::string> log;
    ProbeGraphic shown(&log, "shown", 10, 20), hidden(&log, "hidden");
    shown.SetPosition(3, 4);
    shown.SetOrigin(Graphics::Center, Vector2{0, 0});
    hidden.SetVisible(false);
    GraphicList list;
    list.SetPosition(100, 200);
    list.SetScale(2.0f);
    list.AddGraphic(shown);
    list.AddGraphic(hidden);

    RecordingObserver observer;
    // Returns the observer set before, here none. The observer is a local object and has to be
    // taken off again before the test ends.
    EXPECT_EQ(nullptr, Graphics::SetRenderObserver(&observer));
    Renderer::Begin2D();
    list.Render();
    ASSERT_EQ(2u, observer.seen.size()) << "the list and its visible child; the hidden one is not drawn";
    EXPECT_EQ(&list, observer.seen[0].graphic);
    EXPECT_FLOAT_EQ(100.0f, observer.seen[0].at.x);
    EXPECT_EQ(&shown, observer.seen[1].graphic);
    // Seen with the same transform it draws with: the list's scale, then its own position less its centre.
    EXPECT_FLOAT_EQ(100.0f + 2.0f * (3.0f - 5.0f), observer.seen[1].at.x);
    // 200 + 2 x (4 - 10) = 188; the child's offset is scaled by the list before the list's
    // position is added.
    EXPECT_FLOAT_EQ(200.0f + 2.0f * (4.0f - 10.0f), observer.seen[1].at.y);
    EXPECT_FLOAT_EQ(shown.mRenderedAt.x, observer.seen[1].at.x);
    EXPECT_EQ((std::vector<std::string>{"render shown"}), log);

    EXPECT_EQ(&observer, Graphics::SetRenderObserver(nullptr));
    list.Render();
    Renderer::End2D();
    EXPECT_EQ(2u, observer.seen.size()) << "a removed observer hears nothing more";
    EXPECT_EQ(2u, log.size()) << "drawing goes on without one";
}

TEST(GraphicTest, InvisibleGraphicsPushNothingAndInactiveOnesDoNotUpdate)
{
    VantorraTest::GraphicsContextScope scope;
    std::vector<std::string> log;
    ProbeGraphic graphic(&log, "g");
    Renderer::Begin2D();
    graphic.SetVisible(false);
    graphic.Render();
    // Each flag stops its own call: invisible stops Render, inactive stops Update.
    graphic.SetActive(false);
    graphic.Update(0.1f);
    EXPECT_TRUE(log.empty());
    // Nothing was pushed, so a pop now finds the stack empty.
    EXPECT_THROW(Renderer::PopMatrix(), mvImplementation::ExceptionalErrorHandler::ErroredException);
    Renderer::End2D();
}

TEST(GraphicListTest, ChildrenAreOrderedByDepthThenInsertion)
{
    std::vector<std::string> log;
    ProbeGraphic a(&log, "a"), b(&log, "b"), c(&log, "c"), d(&log, "d");
    a.SetDepth(5);
    b.SetDepth(1);
    c.SetDepth(5);
    d.SetDepth(3);
    GraphicList list;
    for (Graphic* child : {static_cast<Graphic*>(&a), static_cast<Graphic*>(&b), static_cast<Graphic*>(&c),
                           static_cast<Graphic*>(&d)})
    {
        // The place is chosen here, from the depth the child has now: b at 1, d at 3, then a and c
        // at 5, with a first because it was added first.
        list.AddGraphic(*child);
    }
    b.SetDepth(10); // changing the depth later does not move a child
    list.Update(0.1f);
    EXPECT_EQ((std::vector<std::string>{"update b", "update d", "update a", "update c"}), log);
    list.RemoveGraphic(&b);
    // Removing a graphic that is no longer in the list does nothing.
    list.RemoveGraphic(&b);
    log.clear();
    list.Update(0.1f);
    EXPECT_EQ((std::vector<std::string>{"update d", "update a", "update c"}), log);
}

TEST(GraphicListTest, RenderingFollowsTheOrderInsideTheListTransform)
{
    VantorraTest::GraphicsContextScope scope;
    std::vector<std::string> log;
    ProbeGraphic a(&log, "a"), b(&log, "b");
    // b keeps its default depth, which sorts before 0.5, so b renders first although a is added
    // first.
    a.SetDepth(0.5f);
    a.SetPosition(3, 4);
    GraphicList list;
    list.SetPosition(100, 200);
    list.AddGraphic(a);
    list.AddGraphic(b);
    Renderer::Begin2D();
    list.Render();
    EXPECT_EQ((std::vector<std::string>{"render b", "render a"}), log);
    EXPECT_FLOAT_EQ(103.0f, a.mRenderedAt.x);
    EXPECT_FLOAT_EQ(204.0f, a.mRenderedAt.y);

    log.clear();
    list.SetVisible(false);
    list.Render();
    list.SetVisible(true);
    list.SetActive(false);
    // The list is visible again by now, so the inactive flag alone holds back the update.
    list.Update(0.1f);
    EXPECT_TRUE(log.empty());

    b.MarkUnsupportedInList();
    ReportRecorder reports;
    // The list is still inactive, which does not stop rendering. The unsupported child is reported
    // once and drawn nevertheless.
    list.Render();
    Renderer::End2D();
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_EQ("mvInternalError: Not yet implemented or supported, maybe in the future.", reports.Messages()[0]);
    EXPECT_EQ((std::vector<std::string>{"render b", "render a"}), log);
}

TEST(GraphicListTest, BoundsCoverTheScaledChildrenAndSurviveRemoval)
{
    std::vector<std::string> log;
    ProbeGraphic child(&log, "c", 10, 20);
    child.SetScale(2.0f);
    GraphicList list;
    EXPECT_EQ(0, list.GetPixelWidth());
    list.AddGraphic(child);
    EXPECT_EQ(20, list.GetPixelWidth());
    EXPECT_EQ(40, list.GetPixelHeight());
    list.RemoveGraphic(&child);
    // Removal does not shrink the bounds: they still cover the child that left.
    EXPECT_EQ(20, list.GetPixelWidth());
    EXPECT_EQ(40, list.GetPixelHeight());

    ProbeGraphic other(&log, "o", 5, 5);
    // Covers -10.25 to -5.25 by 30.5 to 35.5: it widens the bounds to the left but lies within the
    // first child's height.
    other.SetPosition(-10.25f, 30.5f);
    list.AddGraphic(child);
    list.AddGraphic(other);
    EXPECT_EQ(30, list.GetPixelWidth());  // -10.25 .. 20 rounds 30.25 to 30
    EXPECT_EQ(40, list.GetPixelHeight()); // 0 .. 40
}

TEST(GraphicListTest, ManagedChildrenAreDeletedOnceInReverseOrder)
{
    std::vector<std::string> log;
    // Declared outside the block so that it outlives the list, which must not delete it.
    ProbeGraphic borrowed(&log, "borrowed");
    {
        GraphicList list;
        list.AddManagedGraphic(new ProbeGraphic(&log, "first"));
        ProbeGraphic* second = new ProbeGraphic(&log, "second");
        list.AddManagedGraphic(second);
        list.AddManagedGraphic(new ProbeGraphic(&log, "third"));
        list.AddGraphic(borrowed);
        // Removing a managed child deletes it at once, so second must not be used after this.
        list.RemoveGraphic(second);
        EXPECT_EQ((std::vector<std::string>{"~second"}), log);
        log.clear();
        // The list keeps the colour for itself and passes it to its children in list order,
        // borrowed ones included.
        list.SetColor(Graphics::Color(Graphics::Red));
        EXPECT_EQ((std::vector<std::string>{"color first", "color third", "color borrowed"}), log);
        EXPECT_EQ(0xFFFF0000u, list.GetColor().GetColorARGB());
        // Emptied as the last step, so that what follows shows only the deletions made by the
        // list's destructor.
        log.clear();
    }
    EXPECT_EQ((std::vector<std::string>{"~third", "~first"}), log);
    EXPECT_EQ(0xFFFF0000u, borrowed.GetColor().GetColorARGB());
}

} // namespace

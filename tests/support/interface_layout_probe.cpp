/*
 * Records where everything drawn lands on the target and reports layout faults from that record.
 * While it is registered as the render observer, each drawn graphic passes through
 * OnGraphicRendered, which maps it with the renderer's current matrices and stores it as a text
 * outline or as a box. One counter numbers texts and boxes alike, so FindFaults can tell
 * afterwards what was drawn over what. It first drops what is hidden, then compares the remaining
 * texts and boxes. Clear starts a new record.
 */
#include "support/interface_layout_probe.h"

#include "moravel/express/graphics/mvx_nine_slice.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_basic_shapes.h"
#include "moravel/graphics/mv_sprite.h"
#include "moravel/graphics/mv_sprite_manager.h"
#include "moravel/graphics/mv_text.h"
#include "moravel/graphics/mv_texture_manager.h"

#include <GL/glew.h>
#include <algorithm>
#include <cmath>
#include <sstream>

namespace VantorraTest
{

namespace
{

namespace Renderer = mvImplementation::Renderer;
using Moravel::Graphics::Graphic;

// The orange line of the "nine" panels takes the rows and columns 12 to 14 from their edge: what is
// inside it is the panel's face.
const float kNinePanelFaceInset = 15.0f;
// A pixel of a sprite counts as opaque from this alpha on.
const int kOpaqueAlpha = 128;

using Outline = std::vector<LayoutPoint>;

// Where the four corners of a rectangle of the graphic's own pixels land in the target, in order round it.
Outline PlaceCorners(float left, float top, float right, float bottom)
{
    // The matrices are read at the moment of the call, so this gives the right place only while
    // the graphic is being drawn, not later from the stored record.
    const Moravel::Math::Matrix4& toWorld = Renderer::GetObjectToWorld();
    const Moravel::Math::Matrix4& toView = Renderer::GetWorldToView();
    Outline corners;
    // All four corners are mapped because a rotated rectangle can't be rebuilt from two of them.
    // Going round the rectangle makes each pair of neighbours an edge, which the overlap test
    // relies on.
    for (const Moravel::Math::Vector3 corner :
         {Moravel::Math::Vector3{left, top, 0.0f}, Moravel::Math::Vector3{right, top, 0.0f},
          Moravel::Math::Vector3{right, bottom, 0.0f}, Moravel::Math::Vector3{left, bottom, 0.0f}})
    {
        Moravel::Math::Vector3 world{};
        Moravel::Math::Vector3 view{};
        Moravel::Math::TransformPoint(&world, &corner, &toWorld);
        Moravel::Math::TransformPoint(&view, &world, &toView);
        corners.push_back(LayoutPoint{view.x, view.y});
    }
    return corners;
}

// Needs at least one point, as the first seeds all four sides.
LayoutRect Around(const Outline& points)
{
    LayoutRect rect{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const LayoutPoint& point : points)
    {
        rect.left = std::min(rect.left, point.x);
        rect.top = std::min(rect.top, point.y);
        rect.right = std::max(rect.right, point.x);
        rect.bottom = std::max(rect.bottom, point.y);
    }
    return rect;
}

// The axis-aligned rectangle around where the rectangle of the graphic's own pixels lands.
LayoutRect Place(float left, float top, float right, float bottom)
{
    return Around(PlaceCorners(left, top, right, bottom));
}

// Same order as PlaceCorners, so neighbours in the list are edges here too.
Outline Corners(const LayoutRect& rect)
{
    return {
        {rect.left, rect.top}, {rect.right, rect.top}, {rect.right, rect.bottom}, {rect.left, rect.bottom}};
}

// The z of (a - o) x (b - o): its sign says which way o, a, b turn.
float TurnAround(const LayoutPoint& o, const LayoutPoint& a, const LayoutPoint& b)
{
    // With o (0, 0), a (1, 0) and b (0, 1) this gives 1 x 1 - 0 x 0 = 1; with a and b swapped it
    // gives -1, and three points in a line give 0.
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The convex hull of the points, in order round it.
Outline Hull(Outline points)
{
    // This is the monotone chain method: one chain runs through the sorted points from left to
    // right, a second one back, and together they close the hull. It works only on points sorted
    // by x, then y.
    std::sort(points.begin(), points.end(),
              [](const LayoutPoint& a, const LayoutPoint& b)
              { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // The first chain adds at most every point and the second at most all but one, so twice the
    // size is room enough.
    Outline hull(points.size() * 2);
    size_t count = 0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        // Zero counts as a wrong turn, so points in a line and duplicates go as well: of (0, 0),
        // (1, 0), (2, 0) the middle one is dropped.
        while (count >= 2 && TurnAround(hull[count - 2], hull[count - 1], points[i]) <= 0.0f)
        {
            --count;
        }
        hull[count++] = points[i];
    }
    // The decrement in the condition makes the first point visited the last but one, since the
    // last already ends the first chain. The limit lower keeps this pass from removing points of
    // that chain. The list must not be empty, or size() - 1 would wrap.
    for (size_t i = points.size() - 1, lower = count + 1; i-- > 0;)
    {
        while (count >= lower && TurnAround(hull[count - 2], hull[count - 1], points[i]) <= 0.0f)
        {
            --count;
        }
        hull[count++] = points[i];
    }
    // The second chain ends on the point the first began with, so that repeat is cut off: the
    // corners of a square bring count to 5, and 4 stay.
    hull.resize(count > 1 ? count - 1 : count);
    return hull;
}

// Whether two convex outlines overlap by more than the slack: no edge of either separates them.
bool OutlinesOverlap(const Outline& a, const Outline& b, float slack)
{
    // Two convex outlines are apart exactly when their shadows on the normal of some edge are
    // apart, and that edge may belong to either one, so both are tried.
    for (const Outline* polygon : {&a, &b})
    {
        for (size_t i = 0; i < polygon->size(); ++i)
        {
            const LayoutPoint& from = (*polygon)[i];
            const LayoutPoint& to = (*polygon)[(i + 1) % polygon->size()];
            const float length = std::hypot(to.x - from.x, to.y - from.y);
            // An edge between equal points has no direction, and dividing by its length would
            // spoil the axis.
            if (length <= 0.0f)
            {
                continue;
            }
            // The normal is scaled to length 1 so that the slack is measured in the same units as
            // the points.
            const float axisX = -(to.y - from.y) / length;
            const float axisY = (to.x - from.x) / length;
            float minA = 1.0e9f, maxA = -1.0e9f, minB = 1.0e9f, maxB = -1.0e9f;
            for (const LayoutPoint& point : a)
            {
                minA = std::min(minA, point.x * axisX + point.y * axisY);
                maxA = std::max(maxA, point.x * axisX + point.y * axisY);
            }
            for (const LayoutPoint& point : b)
            {
                minB = std::min(minB, point.x * axisX + point.y * axisY);
                maxB = std::max(maxB, point.x * axisX + point.y * axisY);
            }
            // With a slack of 0.5, spans 0 to 10 and 9.6 to 20 count as apart (10 <= 10.1), while
            // 0 to 10 and 9.4 to 20 still overlap on this axis (10 > 9.9).
            if (maxA <= minB + slack || maxB <= minA + slack)
            {
                return false;
            }
        }
    }
    return true;
}

// A rectangle is convex, so when it holds the outline's points it holds everything between them.
bool RectHolds(const LayoutRect& rect, const Outline& outline, float slack)
{
    return std::all_of(outline.begin(), outline.end(),
                       [&](const LayoutPoint& point)
                       {
                           return rect.left - slack <= point.x && point.x <= rect.right + slack &&
                                  rect.top - slack <= point.y && point.y <= rect.bottom + slack;
                       });
}

// Compares the texture and the top left pixel only; the frames' sizes play no part.
bool SameFrame(const Moravel::Graphics::SpriteFrame& a, const Moravel::Graphics::SpriteFrame& b)
{
    return a.GetTexture() == b.GetTexture() && a.GetPixelLeft() == b.GetPixelLeft() &&
           a.GetPixelTop() == b.GetPixelTop();
}

// The panel is recognised by its first piece. The reference frame is looked up once and kept for
// the life of the process, so the interface sheet must be loaded before the first nine-slice is
// drawn under a probe.
bool IsNinePanel(const MoravelExpress::Graphics::NineSlice& slice)
{
    static const Moravel::Graphics::SpriteFrame nine0 =
        Moravel::Graphics::SpriteManager::GetSpriteFrame("interface_sheet", "nine0");
    return SameFrame(slice.GetPieceFrame(0), nine0);
}

// Panels and shapes drawn in an opaque colour hide what lies under their face; sprites, with their
// rounded and shaded edges, are not counted on to.
bool IsOpaque(const Graphic& graphic)
{
    // Alpha is the top byte: 0xFF204060 shifted by 24 leaves 0xFF and counts as opaque, 0x80204060
    // leaves 0x80 and does not.
    return 0xFF == graphic.GetColor().GetColorARGB() >> 24;
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

} // namespace

// The slack is an overlap to forgive, and the comparisons are strict, so rectangles that merely
// touch don't overlap even with a slack of 0.
bool LayoutRect::Overlaps(const LayoutRect& other, float slack) const
{
    return left + slack < other.right && other.left + slack < right && top + slack < other.bottom &&
           other.top + slack < bottom;
}

// Here the slack widens this rectangle: with 0.5, one that starts at 10 still contains one that
// starts at 9.6.
bool LayoutRect::Contains(const LayoutRect& other, float slack) const
{
    return left - slack <= other.left && other.right <= right + slack && top - slack <= other.top &&
           other.bottom <= bottom + slack;
}

std::string LayoutRect::Describe() const
{
    std::ostringstream out;
    // Together with std::fixed this means one digit after the point, so 12.34 prints as 12.3;
    // without it the 1 would count significant digits.
    out.precision(1);
    out << std::fixed << "[" << left << ", " << top << " .. " << right << ", " << bottom << "]";
    return out.str();
}

// The observer that was set before is kept and put back by the destructor, so probes can nest as
// long as they end in reverse order.
InterfaceLayoutProbe::InterfaceLayoutProbe() : mPrevious(Moravel::Graphics::SetRenderObserver(this)) {}

InterfaceLayoutProbe::~InterfaceLayoutProbe()
{
    Moravel::Graphics::SetRenderObserver(mPrevious);
}

// The counter and both records go together, as the order numbers mean something only within one
// record. The measured sprite frames stay, since they don't depend on what was drawn.
void InterfaceLayoutProbe::Clear()
{
    mDrawn = 0;
    mTexts.clear();
    mBoxes.clear();
}

void InterfaceLayoutProbe::OnGraphicRendered(const Graphic& graphic)
{
    // Graphics that are not recorded count too; only the order of the numbers matters, not gaps
    // between them.
    ++mDrawn;
    if (const auto* text = dynamic_cast<const Moravel::Graphics::Text*>(&graphic))
    {
        const Moravel::Graphics::TextInkBounds ink = text->GetInkBounds();
        if (ink.IsEmpty())
        {
            return;
        }
        Outline placed = PlaceCorners(static_cast<float>(ink.left), static_cast<float>(ink.top),
                                      static_cast<float>(ink.right), static_cast<float>(ink.bottom));
        // The object and its string together name a text, so one object drawn with two different
        // strings gives two entries.
        const auto key = std::make_pair(static_cast<const void*>(text), text->GetText());
        auto found = mTexts.find(key);
        if (mTexts.end() == found)
        {
            mTexts[key] = DrawnText{text->GetText(), Around(placed), Hull(placed), mDrawn};
        }
        else
        {
            // A text drawn again grows its first entry to a hull around both places, so it is
            // never reported as overlapping itself. Drawn at x 0 to 10 and then at 2 to 12, it
            // spans 0 to 12. Its order stays that of the first drawing.
            placed.insert(placed.end(), found->second.outline.begin(), found->second.outline.end());
            found->second.outline = Hull(placed);
            found->second.ink = Around(found->second.outline);
        }
        return;
    }
    // A fully transparent graphic can neither hide nor crowd anything, so it leaves no box.
    if (0 == graphic.GetColor().GetColorARGB() >> 24)
    {
        return;
    }
    const float width = static_cast<float>(graphic.GetPixelWidth());
    const float height = static_cast<float>(graphic.GetPixelHeight());
    std::ostringstream name;
    if (const auto* slice = dynamic_cast<const MoravelExpress::Graphics::NineSlice*>(&graphic))
    {
        const bool nine = IsNinePanel(*slice);
        // A 100 x 60 panel gets a face of 15 to 85 across and 15 to 45 down; for other nine-slices
        // the face is the whole rectangle.
        const float inset = nine ? kNinePanelFaceInset : 0.0f;
        name << (nine ? "panel " : "nine-slice ") << width << "x" << height;
        mBoxes.push_back(DrawnBox{name.str(), Place(0.0f, 0.0f, width, height),
                                  Place(inset, inset, width - inset, height - inset), mDrawn, nine,
                                  IsOpaque(graphic)});
        return;
    }
    if (const auto* sprite = dynamic_cast<const Moravel::Graphics::Sprite*>(&graphic))
    {
        const Moravel::Graphics::SpriteFrame& frame = sprite->GetSpriteFrame();
        name << "sprite " << width << "x" << height << " from " << frame.GetPixelLeft() << ","
             << frame.GetPixelTop();
        const LayoutRect quad = Place(0.0f, 0.0f, width, height);
        mBoxes.push_back(DrawnBox{name.str(), quad, OpaqueFace(*sprite), mDrawn, false, false});
        return;
    }
    if (const auto* shape = dynamic_cast<const Moravel::Graphics::PolygonShape*>(&graphic))
    {
        const std::vector<Moravel::Graphics::Vertex2D>& vertices = shape->GetVertices();
        if (vertices.empty())
        {
            return;
        }
        // A shape's vertices need not start at 0, so its extent comes from the vertices
        // themselves: x from -5 to 5 makes a width of 10.
        float left = vertices[0].x, top = vertices[0].y, right = left, bottom = top;
        for (const Moravel::Graphics::Vertex2D& vertex : vertices)
        {
            left = std::min(left, vertex.x);
            top = std::min(top, vertex.y);
            right = std::max(right, vertex.x);
            bottom = std::max(bottom, vertex.y);
        }
        name << "shape " << right - left << "x" << bottom - top;
        const LayoutRect placed = Place(left, top, right, bottom);
        mBoxes.push_back(DrawnBox{name.str(), placed, placed, mDrawn, false, IsOpaque(graphic)});
    }
}

// Finds the rectangle around a sprite's opaque pixels and places it in the target. Reading a
// texture back is slow, so the bounds found for a frame are kept, in the frame's own unflipped
// pixels, and only flipping and placing are done on each call.
LayoutRect InterfaceLayoutProbe::OpaqueFace(const Moravel::Graphics::Sprite& sprite) const
{
    const Moravel::Graphics::SpriteFrame& frame = sprite.GetSpriteFrame();
    const unsigned name = Moravel::Graphics::theTextureManager.GetOpenGLTexture(frame.GetTexture());
    const int textureWidth = Moravel::Graphics::theTextureManager.GetTextureWidth(frame.GetTexture());
    const int textureHeight = Moravel::Graphics::theTextureManager.GetTextureHeight(frame.GetTexture());
    const int frameLeft = frame.GetPixelLeft(), frameTop = frame.GetPixelTop();
    const int frameWidth = frame.GetPixelWidth(), frameHeight = frame.GetPixelHeight();
    const std::vector<int> key = {static_cast<int>(name), frameLeft, frameTop, frameWidth, frameHeight};
    auto found = mOpaqueFrames.find(key);
    if (mOpaqueFrames.end() == found)
    {
        // When the texture can't be read, the whole frame counts as opaque.
        std::vector<int> opaque = {0, 0, frameWidth, frameHeight};
        if (0 != name && textureWidth > 0 && textureHeight > 0)
        {
            // Read with the previous binding put back, so the texture manager's record stays true.
            GLint bound = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            // glGetTexImage gives the whole texture, not just the frame, so the buffer holds 4
            // bytes for every texel: 64 x 32 needs 8192.
            std::vector<unsigned char> texels(static_cast<size_t>(textureWidth) * textureHeight * 4);
            glBindTexture(GL_TEXTURE_2D, name);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
            // 4 is OpenGL's initial value for this setting.
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
            // The bounds start inside out, so they stay that way when no pixel is opaque. Right
            // and bottom lie one past the last opaque pixel.
            int left = frameWidth, top = frameHeight, right = 0, bottom = 0;
            // The loops also stop at the texture's own edge, which keeps a frame that reaches
            // beyond it from reading past the buffer.
            for (int y = 0; y < frameHeight && frameTop + y < textureHeight; ++y)
            {
                for (int x = 0; x < frameWidth && frameLeft + x < textureWidth; ++x)
                {
                    // In a texture 64 wide, pixel (2, 1) of a frame at (10, 5) is texel 6 x 64 +
                    // 12 = 396, so it starts at byte 1584 and its alpha is byte 1587.
                    const size_t at = (static_cast<size_t>(frameTop + y) * textureWidth + frameLeft + x) * 4;
                    if (texels[at + 3] >= kOpaqueAlpha)
                    {
                        left = std::min(left, x);
                        top = std::min(top, y);
                        right = std::max(right, x + 1);
                        bottom = std::max(bottom, y + 1);
                    }
                }
            }
            opaque = right > left ? std::vector<int>{left, top, right, bottom} : std::vector<int>{0, 0, 0, 0};
        }
        found = mOpaqueFrames.emplace(key, opaque).first;
    }
    std::vector<int> face = found->second;
    if (sprite.IsFlippedHorizontally())
    {
        // Mirroring swaps the sides: in a frame 40 wide, opaque columns 5 to 30 become 10 to 35.
        // An empty face keeps a width of 0 and is still caught below.
        face = {frameWidth - face[2], face[1], frameWidth - face[0], face[3]};
    }
    if (sprite.IsFlippedVertically())
    {
        face = {face[0], frameHeight - face[3], face[2], frameHeight - face[1]};
    }
    if (face[2] <= face[0])
    {
        return LayoutRect{};
    }
    return Place(static_cast<float>(face[0]), static_cast<float>(face[1]), static_cast<float>(face[2]),
                 static_cast<float>(face[3]));
}

std::vector<DrawnText> InterfaceLayoutProbe::Texts() const
{
    std::vector<DrawnText> texts;
    for (const auto& entry : mTexts)
    {
        texts.push_back(entry.second);
    }
    // The entries are keyed by address and string, which says nothing of when they were drawn;
    // sorting makes the faults come out in drawing order.
    std::sort(texts.begin(), texts.end(),
              [](const DrawnText& a, const DrawnText& b) { return a.order < b.order; });
    return texts;
}

// One later opaque box has to cover the whole outline by itself; two that cover it only between
// them don't hide it. The strict order comparison also keeps a box from hiding itself.
bool InterfaceLayoutProbe::IsHidden(const std::vector<LayoutPoint>& outline, size_t order) const
{
    for (const DrawnBox& box : mBoxes)
    {
        if (box.opaque && box.order > order && RectHolds(box.face, outline, 0.0f))
        {
            return true;
        }
    }
    return false;
}

// Gives one sentence per fault, and an empty list when the layout holds. Hidden texts and boxes
// are removed before any comparison, so something left under an opaque panel can't clash with what
// is drawn on top.
std::vector<std::string> InterfaceLayoutProbe::FindFaults(const LayoutRect& visibleArea) const
{
    // Less than a pixel is rounding, not layout.
    const float slack = 0.5f;
    std::vector<std::string> faults;
    std::vector<DrawnText> texts;
    for (const DrawnText& text : Texts())
    {
        if (!IsHidden(text.outline, text.order))
        {
            texts.push_back(text);
        }
    }
    std::vector<DrawnBox> boxes;
    for (const DrawnBox& box : mBoxes)
    {
        if (!IsHidden(Corners(box.face), box.order))
        {
            boxes.push_back(box);
        }
    }
    for (size_t i = 0; i < texts.size(); ++i)
    {
        const DrawnText& text = texts[i];
        if (!RectHolds(visibleArea, text.outline, slack))
        {
            faults.push_back(Quoted(text.text) + " at " + text.ink.Describe() + " leaves the visible area " +
                             visibleArea.Describe());
        }
        // Starting after i compares each pair once and no text with itself.
        for (size_t j = i + 1; j < texts.size(); ++j)
        {
            if (OutlinesOverlap(text.outline, texts[j].outline, slack))
            {
                faults.push_back(Quoted(text.text) + " at " + text.ink.Describe() + " overlaps " +
                                 Quoted(texts[j].text) + " at " + texts[j].ink.Describe());
            }
        }
        for (const DrawnBox& box : boxes)
        {
            // A text may lie wholly on a face or wholly beside it; only straddling the edge is a
            // fault. On a face from 0 to 100, a text from 10 to 90 passes and one from 90 to 120
            // is reported. Drawing order plays no part here.
            if (OutlinesOverlap(Corners(box.face), text.outline, slack) &&
                !RectHolds(box.face, text.outline, slack))
            {
                faults.push_back(Quoted(text.text) + " at " + text.ink.Describe() + " is partly over the " +
                                 box.name + " whose face is " + box.face.Describe());
            }
        }
    }
    // What is drawn on a panel stays inside its border.
    for (const DrawnBox& panel : boxes)
    {
        if (!panel.panel)
        {
            continue;
        }
        for (const DrawnBox& box : boxes)
        {
            // Only boxes drawn after the panel can lie on it, which also leaves out the panel
            // itself. With a face from 15 to 85 across, a later box from 80 to 90 in the same rows
            // crosses the border, while one from 86 to 95 doesn't touch the face and passes.
            if (box.order > panel.order && box.face.Overlaps(panel.face, slack) &&
                !panel.face.Contains(box.face, slack))
            {
                faults.push_back("the " + box.name + " at " + box.face.Describe() +
                                 " crosses the border of the " + panel.name + " whose face is " +
                                 panel.face.Describe());
            }
        }
    }
    return faults;
}

} // namespace VantorraTest

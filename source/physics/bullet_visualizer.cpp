/*
 * Converts Bullet's debug drawing into calls on a queue of lines, and its warnings into log
 * entries. drawLine converts both end points and packs the colour, then passes them to the queue
 * the visualizer owns. A plain global pointer lets other code reach one shared visualizer; whoever
 * sets it keeps ownership and must clear it before destroying the object.
 */
#include "physics/bullet_visualizer.h"

#include "moravel/core/mv_debug_log.h"
#include "physics/bullet_conversions.h"
#include "physics/visualization_line_queue.h"

namespace Physics
{

using Moravel::Core::uint32;

namespace
{

BulletVisualizer* sGlobalVisualizer = nullptr;

uint32 ToByte(btScalar component)
{
    // Components are expected in 0 to 1: 0.5 gives 127 and 1.0 gives 255. The mask wraps instead
    // of clamping, so 1.5 gives 382, which becomes 126.
    return static_cast<uint32>(static_cast<int>(component * 255.0f)) & 0xFFu;
}

} // namespace

DebugLineQueueInterface::~DebugLineQueueInterface() {}

BulletVisualizer::BulletVisualizer() : BulletVisualizer(std::make_unique<VisualizationLineQueue>()) {}

BulletVisualizer::BulletVisualizer(std::unique_ptr<DebugLineQueueInterface> lines)
    : mDebugMode(0), mLines(std::move(lines))
{
}

BulletVisualizer::~BulletVisualizer() {}

uint32 BulletVisualizer::ToColor(const btVector3& rgb, float alpha)
{
    return ToByte(alpha) << 24 | ToByte(rgb.x()) << 16 | ToByte(rgb.y()) << 8 | ToByte(rgb.z());
}

void BulletVisualizer::drawLine(const btVector3& from, const btVector3& to, const btVector3& color)
{
    mLines->AddLine(ToVector3(from), ToVector3(to), ToColor(color, 1.0f));
}

// Contact points add nothing to the queue; the casts only mark the parameters as unused.
void BulletVisualizer::drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB,
                                        btScalar distance, int lifeTime, const btVector3& color)
{
    (void)pointOnB;
    (void)normalOnB;
    (void)distance;
    (void)lifeTime;
    (void)color;
}

void BulletVisualizer::reportErrorWarning(const char* warningString)
{
    Moravel::Core::ScopedLogEntry entry("Physics", 2);
    entry << "Bullet: ";
    if (nullptr != warningString)
    {
        entry << warningString;
    }
}

void BulletVisualizer::draw3dText(const btVector3& location, const char* textString)
{
    (void)location;
    (void)textString;
}

void SetGlobalVisualizer(BulletVisualizer* visualizer)
{
    sGlobalVisualizer = visualizer;
}

BulletVisualizer* GetGlobalVisualizer()
{
    return sGlobalVisualizer;
}

} // namespace Physics

#pragma once

// Bullet's debug drawer: the lines Bullet draws for its world go into a debug line queue, drawn with the rest
// of the scene, and Bullet's warnings go to the "Physics" log channel. Only the line drawing and the
// warnings are ours; spheres, boxes, arcs and the like keep Bullet's own code, which draws them as lines.

#include "moravel/core/mv_types.h"
#include "moravel/math/mv_vector.h"

#include <LinearMath/btIDebugDraw.h>
#include <memory>

namespace Physics
{

// Where the drawn lines go: in the game, the engine's queue of debug lines.
class DebugLineQueueInterface
{
public:
    virtual ~DebugLineQueueInterface();

    // The colour is packed 0xAARRGGBB.
    virtual void AddLine(const Moravel::Math::Vector3& from, const Moravel::Math::Vector3& to,
                         Moravel::Core::uint32 color) = 0;
    virtual void ClearVisuals(bool includePersistent) = 0;
    virtual void Render() = 0;
};

class BulletVisualizer : public btIDebugDraw
{
public:
    // Lines go to the engine's debug visualisation (VisualizationLineQueue).
    BulletVisualizer();
    explicit BulletVisualizer(std::unique_ptr<DebugLineQueueInterface> lines);
    ~BulletVisualizer() override;
    BulletVisualizer(const BulletVisualizer&) = delete;
    BulletVisualizer& operator=(const BulletVisualizer&) = delete;

    // Queues the line opaque, in the colour's red, green and blue.
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
    void drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance,
                          int lifeTime, const btVector3& color) override;
    // "Bullet: " and the text on the "Physics" channel at level 2.
    void reportErrorWarning(const char* warningString) override;
    void draw3dText(const btVector3& location, const char* textString) override;
    void setDebugMode(int debugMode) override { mDebugMode = debugMode; }
    int getDebugMode() const override { return mDebugMode; }

    // Each component times 255, truncated, low 8 bits: 0xAARRGGBB.
    static Moravel::Core::uint32 ToColor(const btVector3& rgb, float alpha);

    void Render() { mLines->Render(); }
    // Empties the queue, persistent lines included.
    void ClearVisuals() { mLines->ClearVisuals(true); }
    DebugLineQueueInterface& GetLines() const { return *mLines; }

private:
    int mDebugMode;
    std::unique_ptr<DebugLineQueueInterface> mLines;
};

// The program's one visualizer, which every physical world draws with: installed at start-up (not owned),
// null until then and after it is taken away again.
void SetGlobalVisualizer(BulletVisualizer* visualizer);
BulletVisualizer* GetGlobalVisualizer();

} // namespace Physics

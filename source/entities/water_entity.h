#pragma once

// The sea around the tracks: one large textured plane drawn with the water-effect shader and kept under
// the camera, so that it always fills the view. It snaps to a grid of a 32nd of its size as it follows, so
// the waves do not swim with the camera. It has no physics: the racecar notices falling in by its height.
// A scene creates one with the water-effect program (the scenes own the world's programs), adds it to its
// entity manager and hands it its camera every frame.

#include "gvn/graphics/gvn_camera.h"
#include "gvn/graphics/gvn_graphic.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "ostrel/ot_entity.h"

namespace Vantorra
{

class WaterEntity : public Ostrel::Game::Entity
{
public:
    static const char* const kEntityType;
    static const char* const kMeshFile;
    static const char* const kMaterialFile;
    static constexpr int kNoiseValues = 16;

    // The program draws the plane and takes the wave uniforms; an invalid one is drawn as the engine draws
    // any invalid program and is fed nothing.
    explicit WaterEntity(const Galvanor::Graphics::ShaderHandle& waterShader);
    ~WaterEntity() override;

    // Shows or hides the entity and its plane together.
    void SetVisible(bool visible);
    // Moves the plane, and its graphic with it, under the point the camera looks at; a camera that does not
    // look down leaves the plane where it is.
    void FollowCamera(const Galvanor::Graphics::Camera& camera);

    // Advances the waves and feeds the shader.
    void OnUpdate(float deltaTime) override;

    // The plane's height: 0.5 - level / 100 - 3.
    float GetHeight() const;
    float GetTime() const { return mTime; }
    const Galvanor::Graphics::Graphic& GetGraphic() const { return mGraphic; }

private:
    void SetWaterSettings();

    Galvanor::Graphics::Graphic mGraphic;
    Galvanor::Graphics::ShaderHandle mShader;
    float mTime;
    float mLevel;
    float mSettingZ;
    float mSettingW;
    float mSize;
    // Four groups of four, one group per wave.
    float mNoiseSettings[kNoiseValues];
    // The groups as the shader takes them: row r holds value r of each group.
    float mNoiseUpload[kNoiseValues];
    // The waves up to the last with a height: the program skips the rest, which would add nothing.
    int mWaveCount;
};

} // namespace Vantorra

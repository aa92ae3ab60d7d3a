#pragma once

// A 2D entity that plays a cutscene: named scene props, each a graphic of the entity with a list of
// key frames, eased between key frames once per fixed step while playing. Filled in code or from a
// cutscene script (JSON) whose file is watched, so a host can reload changed scripts while the game
// runs. A new cutscene plays as soon as it is simulated.

#include "moravel/core/mv_dynamic_structure.h"
#include "moravel/game/mv_entity.h"
#include "moravel/game/mv_game_timer.h"
#include "moravel/graphics/mv_color.h"
#include "moravel/graphics/mv_graphic.h"
#include "moravel/math/mv_interpolation.h"
#include "moravel/math/mv_vector.h"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace MoravelExpress
{
namespace Entities
{
namespace Unstable
{

class CutsceneEntity : public Moravel::Game::Entity
{
public:
    // Where a graphic is at one moment. Times are read as the delay after the previous key frame
    // and stored absolute, from the start of the cutscene. The modes ease the way into this frame.
    struct KeyFrame
    {
        Moravel::Game::GameTimer time;
        Moravel::Math::Vector2 position{0.0f, 0.0f};
        Moravel::Math::Vector2 scale{1.0f, 1.0f};
        float rotation = 0.0f; // radians
        Moravel::Graphics::Color color;
        Moravel::Math::InterpolationMode positionMode = Moravel::Math::InterpolationMode::Linear;
        Moravel::Math::InterpolationMode rotationMode = Moravel::Math::InterpolationMode::Linear;
        Moravel::Math::InterpolationMode scaleMode = Moravel::Math::InterpolationMode::Linear;
    };

    // The prop never owns its graphic: the entity's graphic list or the caller does.
    struct SceneProp
    {
        Moravel::Graphics::Graphic* graphic = nullptr;
        std::vector<KeyFrame> keyFrames;
        // Where playback starts looking for the pair of key frames around the play time.
        size_t currentIndex = 0;
    };

    using ScenePropMap = std::unordered_map<std::string, SceneProp>;

    // An empty cutscene to be filled in code.
    CutsceneEntity();
    // An empty path builds, watches and registers nothing.
    CutsceneEntity(const std::string& scriptFile, const std::vector<std::string>& parameters);
    ~CutsceneEntity() override;

    CutsceneEntity(const CutsceneEntity&) = delete;
    CutsceneEntity& operator=(const CutsceneEntity&) = delete;

    // Play keeps the play time, so it continues after Pause; Stop rewinds to the start but leaves
    // the graphics where they are until the next step.
    void Play(bool looping);
    void Stop();
    void Pause();
    bool IsPlaying() const { return mIsPlaying; }
    bool IsLooping() const { return mIsLooping; }
    const Moravel::Game::GameTimer& GetPlayTimer() const { return mPlayTimer; }

    // Empties the scene and builds it again from the script file; the playing state stays.
    void LoadScript();
    // Reloads every cutscene whose script file changed since it was last seen.
    static void ReloadChangedScripts();

    // The graphic passed by reference stays the caller's; the one passed by pointer becomes the
    // entity's. A name already used is reported and nothing is added.
    void AddSceneProp(const std::string& name, Moravel::Graphics::Graphic& graphic, bool withInitialKeyFrame);
    void AddSceneProp(const std::string& name, Moravel::Graphics::Graphic* graphic, bool withInitialKeyFrame);
    void AddKeyFrame(const std::string& name, const KeyFrame& keyFrame, bool relative);
    void AddKeyFrame(const std::string& name, const Moravel::Graphics::Graphic& graphic,
                     const Moravel::Game::GameTimer& time, bool relative);
    bool GetLastKeyFrame(const std::string& name, KeyFrame& keyFrame) const;
    const ScenePropMap& GetSceneProps() const { return mSceneProps; }

    void OnSimulate() override;

    // A key frame holding the graphic's current state, with Linear modes.
    static KeyFrame KeyFrameFromGraphic(const Moravel::Graphics::Graphic& graphic,
                                        const Moravel::Game::GameTimer& time);
    // Replaces each "^" followed by a run of digits with the parameter of that index, in one pass from
    // left to right; inserted text is never searched again. A marker without such a parameter stays.
    static std::string ReplaceParameters(const std::string& message,
                                         const std::vector<std::string>& parameters);

protected:
    // The script readers; each reports its own failures. Defined with the script reading.
    std::unique_ptr<Moravel::Graphics::Graphic>
    CreateGraphic(const Moravel::Core::DynamicStructure& graphicData) const;
    void ApplyInitialState(const Moravel::Core::DynamicStructure& objectData,
                           Moravel::Graphics::Graphic& graphic) const;
    bool ParseKeyFrame(const Moravel::Core::DynamicStructure& keyFrameData, KeyFrame& keyFrame,
                       const SceneProp& sceneProp) const;
    bool ParseInterpolationMode(const Moravel::Core::DynamicStructure& interpolationData,
                                Moravel::Math::InterpolationMode& mode) const;
    bool ParseAnchorLocation(const Moravel::Core::DynamicStructure& anchorData,
                             Moravel::Graphics::AnchorLocation& anchor) const;

private:
    void ClearScene();
    void ReadScript();
    bool ReadObject(const Moravel::Core::DynamicStructure& objectData);
    std::unique_ptr<Moravel::Graphics::Graphic>
    CreateSprite(const Moravel::Core::DynamicStructure& spriteData) const;
    std::unique_ptr<Moravel::Graphics::Graphic>
    CreateText(const Moravel::Core::DynamicStructure& textData) const;

    bool InsertSceneProp(const std::string& name, const SceneProp& sceneProp);
    bool AddNewSceneProp(const std::string& name, Moravel::Graphics::Graphic& graphic,
                         bool withInitialKeyFrame);
    static void AppendKeyFrame(SceneProp& sceneProp, const KeyFrame& keyFrame);
    static void ApplyKeyFrame(const KeyFrame& keyFrame, Moravel::Graphics::Graphic& graphic);

    ScenePropMap mSceneProps;
    Moravel::Game::GameTimer mPlayTimer;
    std::string mScriptFile;
    std::vector<std::string> mParameters;
    bool mIsPlaying;
    bool mIsLooping;
};

} // namespace Unstable
} // namespace Entities
} // namespace MoravelExpress

/*
 * Plays key-framed animations of named graphics and reloads them when their script files change.
 * Props are added by name, and their key frames are stored with absolute times in rising order;
 * OnSimulate advances one play timer for the whole scene, finds the pair of key frames around it
 * for each prop and writes the blended pose to the graphic. Cutscenes built with a script file
 * also enter a program-wide registry, through which ReloadChangedScripts finds the ones to
 * rebuild.
 */
#include "moravel/express/entities/mvx_cutscene_entity.h"

#include "moravel/core/mv_error_report.h"
#include "moravel/graphics/mv_sprite.h"
#include "moravel/math/mv_angles.h"
#include "moravel/system/mv_file_watcher.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace MoravelExpress
{
namespace Entities
{
namespace Unstable
{

using Moravel::Core::Error::ReportError;
using Moravel::Game::GameTimer;
using Moravel::Graphics::Graphic;
using Moravel::Math::Interpolate;

namespace
{

// The watcher of every script file and the cutscenes built from each, for the whole program.
struct ScriptRegistry
{
    Moravel::System::FileWatcher watcher;
    std::unordered_map<std::string, std::vector<CutsceneEntity*>> cutscenes;
};

// Built on the first call, so it is ready even for a cutscene created during static
// initialization.
ScriptRegistry& CutsceneScriptRegistry()
{
    static ScriptRegistry registry;
    return registry;
}

// The modes of the later frame shape the blend, and starting from its copy carries over the fields
// not blended here. Rotation follows the plain numeric difference, not the shorter turn: the
// radians for 350 to 10 degrees turn back through 340 degrees.
CutsceneEntity::KeyFrame Between(const CutsceneEntity::KeyFrame& from, const CutsceneEntity::KeyFrame& to,
                                 float t)
{
    CutsceneEntity::KeyFrame frame = to;
    frame.position = from.position + (to.position - from.position) * Interpolate(to.positionMode, t);
    frame.rotation = from.rotation + (to.rotation - from.rotation) * Interpolate(to.rotationMode, t);
    frame.scale = from.scale + (to.scale - from.scale) * Interpolate(to.scaleMode, t);
    // Colours always blend evenly.
    frame.color = Moravel::Graphics::Color::Lerp(from.color, to.color, t);
    return frame;
}

} // namespace

CutsceneEntity::CutsceneEntity() : Entity("CutsceneEntity"), mIsPlaying(true), mIsLooping(false) {}

CutsceneEntity::CutsceneEntity(const std::string& scriptFile, const std::vector<std::string>& parameters)
    : Entity("CutsceneEntity"), mScriptFile(scriptFile), mParameters(parameters), mIsPlaying(true),
      mIsLooping(false)
{
    if (mScriptFile.empty())
    {
        return;
    }
    CutsceneScriptRegistry().watcher.WatchFile(mScriptFile);
    // The key must be the same string the watcher was given, because ReloadChangedScripts looks
    // changed paths up in this map.
    CutsceneScriptRegistry().cutscenes[mScriptFile].push_back(this);
    LoadScript();
}

CutsceneEntity::~CutsceneEntity()
{
    if (mScriptFile.empty())
    {
        return;
    }
    // The file itself stays watched.
    auto& cutscenes = CutsceneScriptRegistry().cutscenes;
    const auto found = cutscenes.find(mScriptFile);
    if (found == cutscenes.end())
    {
        return;
    }
    std::vector<CutsceneEntity*>& list = found->second;
    // Takes the pointer out before the object is gone; otherwise a later reload would call
    // LoadScript on a destroyed cutscene.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (list.empty())
    {
        cutscenes.erase(found);
    }
}

// Keeps the play timer, so a paused scene goes on from where it was. Starting again from the
// beginning needs Stop first.
void CutsceneEntity::Play(bool looping)
{
    mIsLooping = looping;
    mIsPlaying = true;
}

// Rewinds the timer and the search positions but writes no pose, so the graphics stay as they were
// last shown.
void CutsceneEntity::Stop()
{
    mIsPlaying = false;
    for (auto& entry : mSceneProps)
    {
        entry.second.currentIndex = 0;
    }
    mPlayTimer = GameTimer(0);
}

void CutsceneEntity::Pause()
{
    mIsPlaying = false;
}

void CutsceneEntity::LoadScript()
{
    // Clearing comes first because InsertSceneProp refuses a name that is still in the map. The
    // playing and looping flags survive a reload, so a paused scene stays paused.
    ClearScene();
    ReadScript();
}

void CutsceneEntity::ClearScene()
{
    ClearGraphics();
    mSceneProps.clear();
    mPlayTimer = GameTimer(0);
}

// OnSimulate does not look for changed files, so edits show only when something calls this.
void CutsceneEntity::ReloadChangedScripts()
{
    ScriptRegistry& registry = CutsceneScriptRegistry();
    for (const std::string& path : registry.watcher.GetChangedFiles())
    {
        const auto found = registry.cutscenes.find(path);
        if (found == registry.cutscenes.end())
        {
            continue;
        }
        // A copy: reloading must not depend on the list staying as it is meanwhile.
        const std::vector<CutsceneEntity*> cutscenes = found->second;
        for (CutsceneEntity* cutscene : cutscenes)
        {
            cutscene->LoadScript();
        }
    }
}

void CutsceneEntity::AddSceneProp(const std::string& name, Graphic& graphic, bool withInitialKeyFrame)
{
    // The graphic joins the entity only once its name is accepted; a duplicate name leaves the
    // entity's graphics unchanged.
    if (AddNewSceneProp(name, graphic, withInitialKeyFrame))
    {
        AddGraphic(graphic);
    }
}

void CutsceneEntity::AddSceneProp(const std::string& name, Graphic* graphic, bool withInitialKeyFrame)
{
    if (nullptr == graphic)
    {
        ReportError(__FILE__, __LINE__, "Expected parameter graphic to be a valid, non-nullptr, graphic.");
        return;
    }
    if (AddNewSceneProp(name, *graphic, withInitialKeyFrame))
    {
        AddManagedGraphic(graphic);
    }
}

bool CutsceneEntity::AddNewSceneProp(const std::string& name, Graphic& graphic, bool withInitialKeyFrame)
{
    SceneProp sceneProp;
    // Only the address is kept, and OnSimulate writes through it, so the graphic must live as long
    // as its prop.
    sceneProp.graphic = &graphic;
    if (withInitialKeyFrame)
    {
        // Records the present pose at time 0, which gives the first key frame added later
        // something to blend from.
        AppendKeyFrame(sceneProp, KeyFrameFromGraphic(graphic, GameTimer(0)));
    }
    return InsertSceneProp(name, sceneProp);
}

bool CutsceneEntity::InsertSceneProp(const std::string& name, const SceneProp& sceneProp)
{
    if (mSceneProps.count(name) > 0)
    {
        ReportError(__FILE__, __LINE__,
                    "A scene prop has already been added with the name, \"%s\". Cutscene Script: \"%s\".",
                    name.c_str(), mScriptFile.c_str());
        return false;
    }
    mSceneProps.emplace(name, sceneProp);
    return true;
}

void CutsceneEntity::AddKeyFrame(const std::string& name, const KeyFrame& keyFrame, bool relative)
{
    const auto found = mSceneProps.find(name);
    if (found == mSceneProps.end())
    {
        ReportError(__FILE__, __LINE__, "A scene prop with the name \"%s\" does not exist in the scene.",
                    name.c_str());
        return;
    }
    if (relative)
    {
        ReportError(__FILE__, __LINE__, "This is not yet supported, only concrete/set/global is used.");
    }
    AppendKeyFrame(found->second, keyFrame);
}

void CutsceneEntity::AddKeyFrame(const std::string& name, const Graphic& graphic, const GameTimer& time,
                                 bool relative)
{
    AddKeyFrame(name, KeyFrameFromGraphic(graphic, time), relative);
}

// Returns false and leaves keyFrame untouched for an unknown name or a prop without key frames;
// only the unknown name is reported. The time returned is absolute, while AddKeyFrame takes a
// delay: a frame read at 500 ms and added back unchanged lands at 1000 ms.
bool CutsceneEntity::GetLastKeyFrame(const std::string& name, KeyFrame& keyFrame) const
{
    const auto found = mSceneProps.find(name);
    if (found == mSceneProps.end())
    {
        ReportError(__FILE__, __LINE__, "A scene prop with the name \"%s\" does not exist in the scene.",
                    name.c_str());
        return false;
    }
    if (found->second.keyFrames.empty())
    {
        return false;
    }
    keyFrame = found->second.keyFrames.back();
    return true;
}

// Turns the frame's time from a delay after the previous frame into a time since the scene began:
// delays of 0, 500 and 300 ms are stored as 0, 500 and 800. Times therefore never decrease, which
// the search in OnSimulate relies on.
void CutsceneEntity::AppendKeyFrame(SceneProp& sceneProp, const KeyFrame& keyFrame)
{
    const Moravel::Core::uint64 previous =
        sceneProp.keyFrames.empty() ? 0 : sceneProp.keyFrames.back().time.GetMilliseconds();
    // Delays that add up past the largest time stop there instead of wrapping round to an early one.
    const Moravel::Core::uint64 absolute =
        std::min<Moravel::Core::uint64>(previous + keyFrame.time.GetMilliseconds(), 0xFFFFFFFFu);
    sceneProp.keyFrames.push_back(keyFrame);
    sceneProp.keyFrames.back().time = GameTimer(static_cast<Moravel::Core::uint32>(absolute));
}

CutsceneEntity::KeyFrame CutsceneEntity::KeyFrameFromGraphic(const Graphic& graphic, const GameTimer& time)
{
    KeyFrame keyFrame;
    keyFrame.time = time;
    keyFrame.position = graphic.GetPosition();
    keyFrame.scale = graphic.GetScale();
    keyFrame.rotation = Moravel::Math::DegreesToRadians(graphic.GetRotation());
    keyFrame.color = graphic.GetColor();
    return keyFrame;
}

void CutsceneEntity::ApplyKeyFrame(const KeyFrame& keyFrame, Graphic& graphic)
{
    graphic.SetPosition(keyFrame.position);
    if (auto* sprite = dynamic_cast<Moravel::Graphics::Sprite*>(&graphic))
    {
        // A negative scale on a sprite means a mirrored sprite.
        sprite->SetScale(std::fabs(keyFrame.scale.x), std::fabs(keyFrame.scale.y));
        // Both flags are written on every call, so a scale that returns to positive also undoes
        // the mirroring. A scale of (-2, 1) gives size (2, 1), flipped horizontally.
        sprite->SetFlippedHorizontally(keyFrame.scale.x < 0.0f);
        sprite->SetFlippedVertically(keyFrame.scale.y < 0.0f);
    }
    else
    {
        graphic.SetScale(keyFrame.scale);
    }
    graphic.SetRotation(Moravel::Math::RadiansToDegrees(keyFrame.rotation));
    graphic.SetColor(keyFrame.color);
}

void CutsceneEntity::OnSimulate()
{
    Entity::OnSimulate();
    if (!mIsPlaying)
    {
        return;
    }
    mPlayTimer.IncrementStep(GameTimer::Infinity());

    // Stays true unless some prop lies between two of its key frames on this step. A scene without
    // props therefore ends on its first step unless it loops.
    bool finished = true;
    for (auto& entry : mSceneProps)
    {
        SceneProp& sceneProp = entry.second;
        const std::vector<KeyFrame>& keyFrames = sceneProp.keyFrames;
        // The search resumes at the last segment found, as time only moves forward between
        // rewinds. A segment includes its start but not its end, so at most one matches and one of
        // zero length never reaches the division. With frames at 500 and 800 ms, a timer at 650
        // gives t = 150 / 300 = 0.5.
        for (size_t i = sceneProp.currentIndex + 1; i < keyFrames.size(); ++i)
        {
            const GameTimer& from = keyFrames[i - 1].time;
            const GameTimer& to = keyFrames[i].time;
            if (from.GetMilliseconds() <= mPlayTimer.GetMilliseconds() &&
                mPlayTimer.GetMilliseconds() < to.GetMilliseconds())
            {
                sceneProp.currentIndex = i - 1;
                const float t = (mPlayTimer - from).GetPercentageOf(to - from);
                ApplyKeyFrame(Between(keyFrames[i - 1], keyFrames[i], t), *sceneProp.graphic);
                finished = false;
            }
        }
        // Holds a prop in its last pose while others are still moving, and lands it exactly there.
        if (!keyFrames.empty() && mPlayTimer.GetMilliseconds() >= keyFrames.back().time.GetMilliseconds())
        {
            ApplyKeyFrame(keyFrames.back(), *sceneProp.graphic);
        }
    }

    if (!finished)
    {
        return;
    }
    if (mIsLooping)
    {
        mPlayTimer = GameTimer(0);
        for (auto& entry : mSceneProps)
        {
            // The indices must go back with the timer, or the search would skip the segments
            // before them on the next round.
            entry.second.currentIndex = 0;
        }
    }
    else
    {
        mIsPlaying = false;
    }
}

// Replaces each "^" followed by digits with the parameter at that zero-based index. With
// parameters "a" and "b", "^1 ^10 ^" becomes "b ^10 ^": index 10 is out of range and the last
// caret has no digits, so both stay as written. Inserted text is not scanned again.
std::string CutsceneEntity::ReplaceParameters(const std::string& message,
                                              const std::vector<std::string>& parameters)
{
    std::string result;
    result.reserve(message.size());
    size_t at = 0;
    while (at < message.size())
    {
        size_t end = at + 1;
        while ('^' == message[at] && end < message.size() && message[end] >= '0' && message[end] <= '9')
        {
            ++end;
        }
        if (end == at + 1)
        {
            result += message[at++];
            continue;
        }
        // The whole run of digits is the index, so "^1" never matches the start of "^10"; a run too
        // long for any list is no index at all.
        size_t index = 0;
        bool known = true;
        for (size_t digit = at + 1; digit < end && known; ++digit)
        {
            index = index * 10 + static_cast<size_t>(message[digit] - '0');
            // Stopping at the first value out of range also keeps a long run of digits from
            // overflowing the index.
            known = index < parameters.size();
        }
        if (known)
        {
            result += parameters[index];
        }
        else
        {
            result.append(message, at, end - at);
        }
        at = end;
    }
    return result;
}

} // namespace Unstable
} // namespace Entities
} // namespace MoravelExpress

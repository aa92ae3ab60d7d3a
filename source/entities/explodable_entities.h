#pragma once

// Track objects that blow up: exploding barrels, sticks of TNT and nuclear bombs. They stand pinned where
// the track placed them, go off once per attempt when the racecar or a fast-moving track object touches
// them, leave a wreck behind when they stood upright, spawn an explosion and cost the car a shell within
// 4 units. A barrel sets off every explodable within 3.5 units half a second later, so barrels chain. A
// restart puts them back intact. The racetrack owns them.

#include "entities/track_object_entities.h"
#include "gvn/graphics/gvn_graphic.h"
#include "moravel/game/mv_game_timer.h"

namespace Vantorra
{

class ExplodableEntity : public PhysicalTrackObjectEntity
{
public:
    // The car closer than this to the blast loses a shell.
    static constexpr float kDamageRadius = 4.0f;
    // An object standing within about 8 degrees of upright leaves its wreck.
    static constexpr float kUprightLimit = 0.99f;
    // A track object at least this fast sets an explodable off.
    static constexpr float kTriggerSpeed = 0.5f;

    ~ExplodableEntity() override = 0;

    // Once per attempt: hides the object (showing the wreck when upright), takes its body out of the world
    // and damages a car within 4 units.
    void Explode();

    void OnSimulate() override;
    void OnCollide(Ostrel::Game::Entity& other) override;
    void OnReset() override;

    bool IsExploded() const { return mIsExploded; }
    const Galvanor::Graphics::Graphic& GetBrokenModel() const { return mBrokenModel; }

protected:
    ExplodableEntity(const std::string& entityType, const Moravel::Math::Matrix4& transform,
                     const Moravel::Math::Vector3& offsetCom);
    // "data/track_objects/" + the file name.
    void LoadBrokenModel(const std::string& meshName);
    // Called by Explode before anything changes; overrides call this first.
    virtual void OnExplode() = 0;
    // Adds an explosion of the kind at the object's position to the entity manager.
    void SpawnExplosion(int kind);

private:
    Galvanor::Graphics::Graphic mBrokenModel;
    Moravel::Math::Matrix4 mSpawnCopy;
    bool mIsExploded;
};

class ExplodingBarrel : public ExplodableEntity
{
public:
    static constexpr Moravel::Core::uint32 kChainDelayMs = 500;
    static constexpr float kChainRadius = 3.5f;

    ExplodingBarrel(const Moravel::Math::Matrix4& transform, const Moravel::Math::Vector3& offsetCom);

    void OnSimulate() override;
    void OnReset() override;

    const Moravel::Game::GameTimer& GetChainTimer() const { return mChainTimer; }

protected:
    void OnExplode() override;

private:
    void SetOffNeighbours();

    Moravel::Game::GameTimer mChainTimer;
};

class StickOfTntEntity : public ExplodableEntity
{
public:
    StickOfTntEntity(const Moravel::Math::Matrix4& transform, const Moravel::Math::Vector3& offsetCom);

protected:
    void OnExplode() override;
};

class NuclearBombEntity : public ExplodableEntity
{
public:
    NuclearBombEntity(const Moravel::Math::Matrix4& transform, const Moravel::Math::Vector3& offsetCom);

protected:
    // Takes every shell of a car within 4 units, before the ordinary damage of the blast.
    void OnExplode() override;
};

} // namespace Vantorra

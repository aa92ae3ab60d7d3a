#pragma once

// The race: track, car, ghosts, head-up display and overlays over the engine's 3D scene. The race itself is
// still to come; the scene exists so that the scene manager and the menus can reach it, and it keeps what the
// menus choose for the next race: the track and a leaderboard ghost to race against.

#include "gvn/game/gvn_game_scene.h"
#include "moravel/core/mv_types.h"

#include <string>

namespace Vantorra
{

class GameplayScene : public Galvanor::Game::GameScene
{
public:
    GameplayScene();
    ~GameplayScene() override;

    // The 1-based track of the next race.
    void SetTrackNumber(int trackNumber) { mTrackNumber = trackNumber; }
    int GetTrackNumber() const { return mTrackNumber; }

    // A ghost to race instead of the player's own best, used only on its own track.
    void SetRaceGhost(const std::string& ghostFile, Moravel::Core::uint32 timeMs, int trackNumber);
    void ClearRaceGhost();
    bool HasRaceGhost() const { return 0 != mRaceGhostTime; }
    const std::string& GetRaceGhostFile() const { return mRaceGhostFile; }
    Moravel::Core::uint32 GetRaceGhostTime() const { return mRaceGhostTime; }
    int GetRaceGhostTrack() const { return mRaceGhostTrack; }

    void OnRenderPerspective() override;

private:
    std::string mRaceGhostFile;
    Moravel::Core::uint32 mRaceGhostTime = 0;
    int mRaceGhostTrack = 0;
    int mTrackNumber = 1;
};

} // namespace Vantorra

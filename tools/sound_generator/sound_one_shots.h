#pragma once

// The one-off sounds: interface clicks, race signals, impacts, explosions and track-object mechanics.
// Every function returns a finished mono signal (trimmed and peak-normalised).

#include "sound_dsp.h"

namespace SoundGenerator
{

// Interface: all shorter than 0.3 s.
Signal InterfaceSelect();
Signal InterfaceBack();
Signal InterfaceFocus();
Signal InterfaceTabFocus();
Signal InterfaceRace();

// Race and car.
Signal RaceStart();
Signal EjectShell();
Signal ApplyPenalty();
Signal WaterSplash();
Signal OilSplat();
Signal WallHard();
Signal WallLight();

// Explosions, from the small mine to the nuclear bomb.
Signal BarrelExplosion();
Signal CrateExplosion();
Signal NuclearExplosion();
Signal MineExplosion();
Signal RocketExplosion();

// Track objects.
Signal MineBeep();
Signal MineActivate();
Signal RocketLaunch();
Signal CannonFire();
Signal CannonBallHit();
Signal SpikesUp();
Signal SpikesDown();
Signal DominoKnock();
Signal BarrierSmash();

} // namespace SoundGenerator

#pragma once

// The game's link to the store platform. This build carries no store client: the service never connects,
// IsConnected stays false, and every caller checks it before it uses a store feature, so the game runs on its
// own data alone.

#include <string>

namespace Fennick
{
namespace SteamService
{

// The connected flag (false); nothing else happens.
bool Initialize();
bool IsConnected();

// Reported when called while not connected.
void Update(float deltaSeconds);
// Reported when called while not connected; the name is empty.
std::string GetPlayerName();

void Shutdown();

} // namespace SteamService
} // namespace Fennick

/*
 * Answers for a store link whose connected state is a constant false, which decides both the
 * results of the connection queries and the error reports below.
 */
#include "fennick/services/steam_service.h"

#include "moravel/core/mv_error_report.h"

namespace
{

// Nothing in this build connects to the store.
const bool sConnected = false;

} // namespace

bool Fennick::SteamService::Initialize()
{
    return sConnected;
}

bool Fennick::SteamService::IsConnected()
{
    return sConnected;
}

// Test IsConnected before calling this each frame, or every call files a report. The elapsed time
// is ignored.
void Fennick::SteamService::Update(float)
{
    if (!sConnected)
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                          "Error: SteamService is not connected, cannot Update().");
    }
}

std::string Fennick::SteamService::GetPlayerName()
{
    if (!sConnected)
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                          "Error: SteamService is not connected, cannot GetPlayerName().");
    }
    return std::string();
}

void Fennick::SteamService::Shutdown() {}

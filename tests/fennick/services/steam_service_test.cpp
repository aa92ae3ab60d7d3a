/*
 * Pins down a Steam service that stays unconnected: starting it fails without a report, while
 * calls that need the connection each report an error naming themselves.
 */
#include "fennick/services/steam_service.h"
#include "support/report_recorder.h"

#include <gtest/gtest.h>

namespace
{

TEST(SteamService, NeverConnects)
{
    VantorraTest::ReportRecorder reports;
    // Shutdown runs before any Initialize() and again after the failed one; neither call may
    // report.
    Fennick::SteamService::Shutdown();
    EXPECT_FALSE(Fennick::SteamService::IsConnected());
    EXPECT_FALSE(Fennick::SteamService::Initialize());
    EXPECT_FALSE(Fennick::SteamService::IsConnected());
    Fennick::SteamService::Shutdown();
    EXPECT_TRUE(reports.Messages().empty());
}

TEST(SteamService, StoreCallsWhileNotConnectedAreReported)
{
    VantorraTest::ReportRecorder reports;
    EXPECT_EQ("", Fennick::SteamService::GetPlayerName());
    Fennick::SteamService::Update(0.016f);
    // Comparing the whole list fixes the order and allows one report per call.
    EXPECT_EQ((std::vector<std::string>{"Error: SteamService is not connected, cannot GetPlayerName().",
                                        "Error: SteamService is not connected, cannot Update()."}),
              reports.Messages());
}

} // namespace

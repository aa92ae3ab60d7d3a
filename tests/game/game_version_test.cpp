/*
 * Pins the exact version texts: the bare number, the suffixed string and the banner.
 */
#include "game/game_version.h"

#include <gtest/gtest.h>

TEST(GameVersion, Texts)
{
    EXPECT_EQ("0.4.8", Vantorra::GetVersionNumberText());
    EXPECT_EQ("0.4.8-internal2", Vantorra::GetVersionString());
    EXPECT_EQ("Vantorra! Demo v0.4.8-internal2", Vantorra::GetVersionBanner());
}

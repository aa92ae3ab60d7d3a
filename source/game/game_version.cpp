#include "game/game_version.h"

#include <sstream>

namespace Vantorra
{

namespace
{
const int kVersionMajor = 0;
const int kVersionMinor = 4;
const int kVersionPatch = 8;
} // namespace

std::string GetVersionNumberText()
{
    return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
           std::to_string(kVersionPatch);
}

std::string GetVersionString()
{
    // The build tag stays empty in this edition.
    static const std::string sBuildTag;
    return GetVersionNumberText() + sBuildTag + "-internal2";
}

std::string GetVersionBanner()
{
    std::ostringstream banner;
    banner << "Vantorra! Demo v";
    banner << GetVersionString();
    return banner.str();
}

} // namespace Vantorra

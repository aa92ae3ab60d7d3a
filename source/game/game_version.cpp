/*
 * Builds the version texts in layers: the number, the full version around it, then the banner
 * around that.
 */
#include "game/game_version.h"

#include "game/game_version_number.h"

#include <sstream>

namespace Vantorra
{

std::string GetVersionNumberText()
{
    return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
           std::to_string(kVersionPatch);
}

std::string GetVersionString()
{
    // The build tag stays empty in this edition.
    static const std::string sBuildTag;
    // The suffix follows the tag directly, so an empty tag gives "0.4.8-internal2".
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

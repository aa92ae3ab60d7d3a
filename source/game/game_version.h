#pragma once

// The game's version texts: the number, the full version and the banner shown
// as window title, log start line and heading of the built-in test report.

#include <string>

namespace Vantorra
{

// "0.4.8".
std::string GetVersionNumberText();
// The version number, the build tag and "-internal2".
std::string GetVersionString();
// "Vantorra! Demo v" and the version string.
std::string GetVersionBanner();

} // namespace Vantorra

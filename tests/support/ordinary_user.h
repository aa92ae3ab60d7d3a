#pragma once

// Runs a check as an ordinary user, whom file permissions stop: CI runs as root, who reads anything, so a
// test of an unreadable file must drop to another user to show anything.

#include <functional>
#include <string>

namespace VantorraTest
{

// The user the checks run as when the tests run as root ("nobody").
const unsigned kOrdinaryUserId = 65534;

// Runs body in a child process as an ordinary user: as root, with user and group 65534 (the test fails when
// the drop does not take); as any other user, as that user. Files body must reach are made reachable by the
// caller (OpenToOrdinaryUser) before.
void RunAsOrdinaryUser(const std::function<void()>& body);

// Lets every user enter the folder and write in it (and makes the files in it readable and writable by every
// user), so that a check run as an ordinary user reaches the game's files there.
void OpenToOrdinaryUser(const std::string& folder);

} // namespace VantorraTest

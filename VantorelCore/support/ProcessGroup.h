#pragma once

#include <string>

namespace vantorel {

// Children started for long work (the analysis engine, the office converter) lead process groups
// of their own, so that ending one ends whatever it started too, not only the launcher.

// In the child, between fork and exec: makes it the leader of a new group. Async-signal-safe.
void leadOwnProcessGroup() noexcept;

// Sends `signal` to every process of the group `leader` leads; nothing for an id below 1.
void signalProcessGroup(long long leader, int signal) noexcept;

// A process that calls setsid leaves the group, and its parent may end before it: such a child is
// found by a variable set in the environment of the child started, which every descendant
// inherits. Sends `signal` to each process of this user (this one apart) whose environment holds
// `marker` ("NAME=value") and returns how many there were.
int signalMarkedProcesses(const std::string& marker, int signal);

} // namespace vantorel

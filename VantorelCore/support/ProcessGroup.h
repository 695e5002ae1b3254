#pragma once

namespace vantorel {

// Children started for long work (the analysis engine, the office converter) lead process groups
// of their own, so that ending one ends whatever it started too, not only the launcher.

// In the child, between fork and exec: makes it the leader of a new group. Async-signal-safe.
void leadOwnProcessGroup() noexcept;

// Sends `signal` to every process of the group `leader` leads; nothing for an id below 1.
void signalProcessGroup(long long leader, int signal) noexcept;

} // namespace vantorel

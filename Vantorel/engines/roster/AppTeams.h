#pragma once

namespace vantorel {

class GlobalTeamsManager;

// The application's teams database, "teams.db" in the container folder (opened on first use).
GlobalTeamsManager& appTeams();

} // namespace vantorel

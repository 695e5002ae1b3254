#pragma once

#include <set>
#include <vector>

#include <QString>

#include "project/ProjectRegistryFile.h"
#include "screens/shell/HelpTopic.h"

struct sqlite3;

namespace vantorel {

// The first steps of the getting-started card, found out from the registered analyses on disk.
struct GettingStarted {
    enum class Step { createProject, importGame, tagMoments, buildPlaylist, present };
    static constexpr Step allSteps[] = {Step::createProject, Step::importGame, Step::tagMoments,
                                        Step::buildPlaylist, Step::present};

    struct Found {
        bool projects = false;
        bool footage = false;
        bool moments = false;
        bool playlists = false;
        bool operator==(const Found&) const = default;
    };

    // The only tables the probe asks about; nothing else can reach its statement.
    enum class Table { videos, tags, playlists };

    static QString title(Step step);
    static HelpTopic helpTopic(Step step);

    // Reads every registered analysis's database read-only (2 s busy time-out); blocks, so it runs
    // off the main thread. Never fails: what cannot be read leaves its finding as it was.
    static Found probe(const std::vector<ProjectRegistryEntry>& entries);
    static std::set<Step> completedSteps(const Found& found, bool presented);
    // True only when the table exists and has at least one row.
    static bool tableHasRows(sqlite3* database, Table table);
};

} // namespace vantorel

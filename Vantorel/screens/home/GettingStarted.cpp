/*
 * Works out how far a user has come with the first steps by looking into the databases of the
 * registered analyses. The probe walks the registry entries, opens each project.db read-only and
 * gathers what it finds in one shared result, which is then turned into a set of completed steps.
 * Four steps are read from disk; whether the user has presented is passed in by the caller. Titles
 * and help topics are looked up per step.
 */
#include "screens/home/GettingStarted.h"

#include <filesystem>

#include <sqlite3.h>

#include "project/ProjectBookmark.h"
#include "services/AppLanguage.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

constexpr int kBusyTimeoutMs = 2000;

// Fixed texts per table, since SQLite cannot bind a table name as a parameter. EXISTS stops at the
// first row, so a large table costs no more than a small one.
const char* existsStatement(GettingStarted::Table table) {
    switch (table) {
    case GettingStarted::Table::videos: return "SELECT EXISTS (SELECT 1 FROM videos)";
    case GettingStarted::Table::tags: return "SELECT EXISTS (SELECT 1 FROM tags)";
    case GettingStarted::Table::playlists: return "SELECT EXISTS (SELECT 1 FROM playlists)";
    }
    return nullptr;
}

// The bundle folder: where the bookmark resolves, else the stored path.
fs::path bundleFolder(const ProjectRegistryEntry& entry) {
    if (entry.bookmarkData)
        if (const auto resolved = ProjectBookmark::resolve(*entry.bookmarkData, {})) return resolved->url;
    return fs::path(entry.bundlePath);
}

// Adds one bundle's findings to those of the bundles before it. A flag goes from false to true and
// is not reset, so one analysis may supply the footage and another the playlist.
void probeDatabase(const fs::path& file, GettingStarted::Found& found) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return;
    sqlite3* database = nullptr;
    if (sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(database);
        return;
    }
    sqlite3_busy_timeout(database, kBusyTimeoutMs);
    // Set once the file opens, before any table is queried: an analysis without footage still
    // completes the first step.
    found.projects = true;
    // A finding that an earlier bundle already settled is not queried again.
    if (!found.footage) found.footage = GettingStarted::tableHasRows(database, GettingStarted::Table::videos);
    if (!found.moments) found.moments = GettingStarted::tableHasRows(database, GettingStarted::Table::tags);
    if (!found.playlists) found.playlists = GettingStarted::tableHasRows(database, GettingStarted::Table::playlists);
    sqlite3_close(database);
}

} // namespace

QString GettingStarted::title(Step step) {
    switch (step) {
    case Step::createProject: return AppLanguage::string("Create an analysis");
    case Step::importGame: return AppLanguage::string("Import game footage");
    case Step::tagMoments: return AppLanguage::string("Tag your first moments");
    case Step::buildPlaylist: return AppLanguage::string("Build a playlist");
    case Step::present: return AppLanguage::string("Present in the film room");
    }
    return {};
}

HelpTopic GettingStarted::helpTopic(Step step) {
    switch (step) {
    case Step::createProject: return HelpTopic::createYourFirstProject;
    case Step::importGame: return HelpTopic::importYourFirstGame;
    case Step::tagMoments: return HelpTopic::tagAGameWithHotkeys;
    case Step::buildPlaylist: return HelpTopic::buildAndExportAPlaylist;
    case Step::present: return HelpTopic::presentInTheFilmRoom;
    }
    return HelpTopic::general;
}

GettingStarted::Found GettingStarted::probe(const std::vector<ProjectRegistryEntry>& entries) {
    Found found;
    for (const auto& entry : entries) {
        // Once all four findings are true, further databases could not change the result.
        if (found.projects && found.footage && found.moments && found.playlists) break;
        probeDatabase(bundleFolder(entry) / "project.db", found);
    }
    return found;
}

std::set<GettingStarted::Step> GettingStarted::completedSteps(const Found& found, bool presented) {
    std::set<Step> done;
    if (found.projects) done.insert(Step::createProject);
    if (found.footage) done.insert(Step::importGame);
    if (found.moments) done.insert(Step::tagMoments);
    if (found.playlists) done.insert(Step::buildPlaylist);
    if (presented) done.insert(Step::present);
    return done;
}

// A missing table makes the prepare fail and leaves the answer false. Otherwise the query yields
// one row holding 0 or 1. Finalizing a null statement does nothing, so both paths share the
// cleanup.
bool GettingStarted::tableHasRows(sqlite3* database, Table table) {
    sqlite3_stmt* statement = nullptr;
    bool rows = false;
    if (sqlite3_prepare_v2(database, existsStatement(table), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        rows = sqlite3_column_int64(statement, 0) == 1;
    sqlite3_finalize(statement);
    return rows;
}

} // namespace vantorel

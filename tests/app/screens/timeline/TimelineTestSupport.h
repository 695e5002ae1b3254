/*
 * Runs a real TimelineSession against a project database in a temporary folder. The rig seeds one
 * game, points navigation at it, then gives the session pointers and callbacks into its own
 * fields, so a test steers the session by changing those fields. Moments go straight into the
 * database and reach the tracks through a reload. Results arrive through the Qt event loop, so the
 * waiting helpers pump events on the calling thread instead of blocking it.
 */
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <sqlite3.h>

#include "database/DatabaseManager.h"
#include "engines/tagging/MomentClipboard.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "screens/timeline/TimelineServices.h"
#include "screens/timeline/TimelineSession.h"
#include "services/NotificationCenter.h"
#include "state/NavigationState.h"
#include "state/TimelineStateManager.h"
#include "services/WindowUndoStack.h"
#include "testing/AnalysisDatabase.h"
#include "testing/TempDir.h"

namespace vantorel::test {

// The condition is tested before the clock, so one that already holds returns true without
// processing any events. A timeout returns false and fails nothing by itself; the caller has to
// check.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

inline void spinFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The notifications posted while it lives.
struct Posted {
    std::vector<std::pair<QString, QVariantMap>> list;
    QMetaObject::Connection connection;
    Posted() {
        // The lambda captures this and the connection has no receiver object, so Qt cannot drop it
        // by itself; the destructor must, and the object has to stay where it was built.
        connection = QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted,
                                      [this](const QString& name, const QVariantMap& info) { list.emplace_back(name, info); });
    }
    ~Posted() { QObject::disconnect(connection); }
    int count(const QString& name) const {
        int n = 0;
        for (const auto& entry : list) n += entry.first == name;
        return n;
    }
    // Searches from the newest entry back. The pointer leads into the list, so the next
    // notification may invalidate it.
    const QVariantMap* last(const QString& name) const {
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (it->first == name) return &it->second;
        return nullptr;
    }
};

// One analysis with one game in a real database, a window's state over it and a timeline session.
struct TimelineRig {
    // Declared first and therefore destroyed last: the folder must outlive the database file
    // opened inside it.
    TempDir folder;
    std::string path = (folder / "project.db").string();
    std::unique_ptr<DatabaseManager> database;
    // Both stores start on a null database and are replaced in the constructor once the real one
    // exists.
    MomentStore moments{nullptr};
    GameStore games{nullptr};
    std::string projectId;
    std::string gameId;
    NavigationState navigation;
    TimelineStateManager state;
    WindowUndoStack undo;
    MomentClipboard clipboard;
    TimelineServices services = TimelineServices::standIns();
    std::vector<std::vector<std::string>> openedClips;
    double playerTime = std::numeric_limits<double>::quiet_NaN();
    bool confirm = false;
    std::unique_ptr<TimelineSession> session;

    TimelineRig() {
        auto made = makeAnalysisGame(path, "Season", "basketball", "Game 1", Date::fromReferenceSeconds(0));
        database = std::make_unique<DatabaseManager>(std::move(made.database));
        moments = MomentStore(database.get());
        games = GameStore(database.get());
        projectId = made.projectId;
        gameId = made.gameId;
        navigation.useDatabase(*database);
        navigation.setCurrentProject(OpenedProject{projectId, "Season", "basketball", std::nullopt, {}});
        navigation.loadGamesForCurrentProject();
        navigation.navigate(AppScreen::tagging);
        services.openClipsForMoments = [this](const std::vector<std::string>& ids, const std::string&, NavigationState&) {
            openedClips.push_back(ids);
        };
        TimelineWindow window;
        window.navigation = &navigation;
        window.state = &state;
        window.undoStack = &undo;
        window.moments = &moments;
        window.games = &games;
        // Read through the rig at each call, so a test can change playerTime after the session is
        // built.
        window.playerTime = [this] { return playerTime; };
        window.playerDuration = [] { return 0.0; };
        window.confirmBeforeDelete = [this] { return confirm; };
        session = std::make_unique<TimelineSession>(window, clipboard, services);
        session->hostScreen = AppScreen::tagging;
        session->now = [this] { return clock; };
    }
    ~TimelineRig() {
        // The session goes first because it was given pointers to the stores and state below. The
        // empty task then waits for its turn on the database queue before the folder is removed.
        session.reset();
        database.reset();
        DatabaseManager::queue().sync([] {});
    }
    double clock = 1000;

    std::string add(const std::string& category, int64_t startMs, int64_t endMs, std::optional<std::string> color = {}) {
        // Static, so ids stay unique across all rigs in the process; the first ends in
        // 000000000001.
        static int counter = 0;
        char id[40];
        std::snprintf(id, sizeof id, "00000000-0000-0000-0000-%012d", ++counter);
        (void)database->createTag(id, gameId, category, startMs, endMs, color, std::nullopt);
        return id;
    }
    void exec(const std::string& sql) {
        DatabaseManager::queue().sync([&] { sqlite3_exec(DatabaseManager::openConnection(path), sql.c_str(), nullptr, nullptr, nullptr); });
    }
    // Reloads and waits for the rows to be applied.
    void reload() {
        session->loadTags();
        spinUntil([&] { return !session->isReloading(); });
        // One more pass delivers whatever was queued as the reload finished.
        QCoreApplication::processEvents();
    }
    // Looks only at the filtered tracks, so a moment hidden by a filter throws just like an
    // unknown id.
    const TimelineSegment& segment(const std::string& momentId) const {
        for (const auto& t : session->filteredTracks())
            for (const auto& s : t.segments)
                if (s.momentId == momentId) return s;
        throw std::runtime_error("no bar " + momentId);
    }
    std::vector<std::string> rowNames() const {
        std::vector<std::string> names;
        for (const auto& t : session->filteredTracks()) names.push_back(t.name);
        return names;
    }
};

} // namespace vantorel::test

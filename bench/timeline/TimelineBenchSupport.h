/*
 * Builds what the timeline benchmarks run on: a game stored in a real database file, and a
 * window's state with a session over it. GameFixture comes first and must outlive the
 * SessionFixture made from it, whose stores keep to its database. The benchmarks read the game
 * through its path and ids with TimelineSession::readGame, and pass the result to the session's
 * applyLoaded.
 */
#pragma once

#include <memory>
#include <random>
#include <string>

#include <QApplication>
#include <sqlite3.h>

#include "../BenchApplication.h"
#include "database/DatabaseManager.h"
#include "database/Statement.h"
#include "engines/tagging/MomentClipboard.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "screens/timeline/TimelineServices.h"
#include "screens/timeline/TimelineSession.h"
#include "state/NavigationState.h"
#include "state/TimelineStateManager.h"
#include "testing/AnalysisDatabase.h"
#include "testing/TempDir.h"

namespace vantorel::bench {

// A three-hour game of `count` moments in twelve categories, one layer each, in a real database.
struct GameFixture {
    // Members are built in this order and destroyed in reverse: the path is made from the folder,
    // and the folder goes last, after the database is closed.
    test::TempDir folder;
    std::string path = (folder / "project.db").string();
    std::unique_ptr<DatabaseManager> database;
    std::string projectId, gameId;

    explicit GameFixture(int count) {
        test::makeAnalysisDatabase(path);
        database = std::make_unique<DatabaseManager>(*DatabaseManager::leasing(path));
        projectId = *database->createProject("Bench", "basketball", std::nullopt);
        gameId = *database->createGame(projectId, "Game", 0, Date::fromReferenceSeconds(0), GameVideoMode::angles);
        // The seed is fixed, so fixtures of the same count hold the same moments from run to run.
        std::mt19937 random(42);
        // Starts stop 30 s short of three hours and lengths at 25 s, so the latest possible end is
        // 10,795,000 ms, inside the game's 10,800,000.
        std::uniform_int_distribution<int64_t> start(0, 3 * 3600 * 1000 - 30'000), length(2'000, 25'000);
        (void)database->transaction("bench moments", [&](sqlite3* db) -> std::expected<void, DatabaseError> {
            // Both statements are prepared once and reused for each moment, within a single
            // transaction, so the fixture does not pay for a commit per row.
            Statement tag(db, "INSERT INTO tags (tag_id, game_id, tag_category, start_timestamp_ms, end_timestamp_ms, "
                              "duration_ms, created_at, is_starred, color) VALUES (?, ?, ?, ?, ?, ?, 0, 0, ?)");
            Statement label(db, "INSERT INTO labels (label_id, tag_id, label_type, timestamp_ms, value, created_at) "
                                "VALUES (?, ?, 'Result', ?, 'Made', 0)");
            for (int i = 0; i < count; ++i) {
                const std::string id = "m" + std::to_string(i);
                const int64_t s = start(random), e = s + length(random);
                // SQLite refuses new bindings on a statement that has been stepped until it is
                // reset, so the reset comes before the binds.
                tag.reset();
                tag.bindText(1, id);
                tag.bindText(2, gameId);
                tag.bindText(3, "Category " + std::to_string(i % 12));
                tag.bindInt64(4, s);
                tag.bindInt64(5, e);
                tag.bindInt64(6, e - s);
                tag.bindText(7, std::string("2979ff"));
                tag.step();
                label.reset();
                label.bindText(1, "l" + std::to_string(i));
                label.bindText(2, id);
                label.bindInt64(3, s);
                label.step();
            }
            return {};
        });
    }
    // Lets go of the database, then waits for an empty job on the database queue, all before the
    // folder is destroyed with the other members.
    ~GameFixture() {
        database.reset();
        DatabaseManager::queue().sync([] {});
    }
};

// A window's state over the fixture's game, and a session reading it.
struct SessionFixture {
    // The session's window points at these members, so they are declared before it and the fixture
    // must stay where it was built.
    NavigationState navigation;
    TimelineStateManager state;
    MomentClipboard clipboard;
    TimelineServices services = TimelineServices::standIns();
    MomentStore moments;
    GameStore games;
    std::unique_ptr<TimelineSession> session;

    explicit SessionFixture(GameFixture& game) : moments(game.database.get()), games(game.database.get()) {
        // The order matters: the database is set before the project, and the games are loaded for
        // the project just set.
        navigation.useDatabase(*game.database);
        navigation.setCurrentProject(OpenedProject{game.projectId, "Bench", "basketball", std::nullopt, {}});
        navigation.loadGamesForCurrentProject();
        TimelineWindow window;
        window.navigation = &navigation;
        window.state = &state;
        window.moments = &moments;
        window.games = &games;
        // A fixed playhead at 5,400 s, the middle of the three-hour game.
        window.playerTime = [] { return 5400.0; };
        session = std::make_unique<TimelineSession>(window, clipboard, services);
    }
};

} // namespace vantorel::bench

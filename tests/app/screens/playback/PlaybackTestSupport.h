/*
 * Gives the playback tests a real database, the state objects a window would supply, and a
 * controller wired to them. Tests add moments straight to the database, then either reload through
 * the fixture's controller or call screen(), which moves the environment into a PlaybackView and
 * drops that controller. Results arrive through the event loop, so waitFor runs it until a
 * condition holds. The environment points into the fixture, so a view must be destroyed before the
 * base TearDown runs.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include "database/DatabaseManager.h"
#include "platform/media/MediaPlayer.h"
#include "screens/playback/PlaybackController.h"
#include "screens/playback/PlaybackView.h"
#include "state/MomentsTableData.h"
#include "state/PlaybackSelection.h"
#include "state/PlaybackSession.h"
#include "services/WindowUndoStack.h"
#include "support/Uuid.h"
#include "testing/AnalysisDatabase.h"
#include "testing/TempDir.h"
#include "testing/TestMedia.h"

namespace vantorel::test {

// The condition is tested before the deadline, so one that already holds succeeds without running
// the loop. Between tests a nested event loop runs for about 2 ms, letting timers and queued
// signals be delivered.
inline bool waitFor(const std::function<bool()>& done, int milliseconds = 15'000) {
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// The condition is never true, so this handles events for the whole time. It suits checks that
// something does not happen.
inline void settleFor(int milliseconds) { waitFor([] { return false; }, milliseconds); }

// An analysis database in a temporary folder with one game, and the playback screen's state and
// controller over it. Players decode without showing anything and make no sound.
struct PlaybackGame : ::testing::Test {
    // Declared first and so destroyed last, which keeps the folder in place until the members
    // using it are gone.
    TempDir root;
    std::optional<DatabaseManager> database;
    // The stores a window would hand the screen, over `database`.
    MomentStore moments{nullptr};
    NoteStore notes{nullptr};
    GameStore games{nullptr};
    PlaylistStore playlists{nullptr};
    std::string projectId, gameId;
    PlaybackSession session;
    PlaybackSelection selection;
    MomentsTableData table;
    WindowUndoStack undo;
    std::unique_ptr<PlaybackController> controller;
    // This flag and confirmDeletes are read through closures at the moment of asking, so a test
    // may change them after SetUp.
    bool shown = true;
    bool confirmDeletes = false;
    std::vector<ConfirmationText> asked;
    int reloads = 0;

    void SetUp() override {
        auto made = makeAnalysisGame(root / "project.db");
        database.emplace(std::move(made.database));
        // The stores can take their pointer only now, once the optional holds the database at its
        // final address.
        moments = MomentStore(&*database);
        notes = NoteStore(&*database);
        games = GameStore(&*database);
        playlists = PlaylistStore(&*database);
        projectId = made.projectId;
        gameId = made.gameId;
        PlaybackController::Environment env;
        env.moments = &moments;
        env.notes = &notes;
        env.games = &games;
        env.playlists = &playlists;
        env.session = &session;
        env.selection = &selection;
        env.tableData = &table;
        env.undoStack = &undo;
        env.currentGameId = [this] { return std::optional(gameId); };
        env.currentProjectId = [this] { return std::optional(projectId); };
        env.bundlePath = [this] { return std::optional(root.path()); };
        env.isShown = [this] { return shown; };
        env.confirmBeforeDelete = [this] { return confirmDeletes; };
        controller = std::make_unique<PlaybackController>(std::move(env));
        controller->makePlayer = [](const std::string&, QObject* owner) {
            return new MediaPlayer({MediaPlayer::VideoOutput::discard, QStringLiteral("null")}, owner);
        };
        // Answers yes to each question and keeps its text, so a test can check what was asked. A
        // controller made by screen() does not get this handler.
        controller->confirm = [this](const ConfirmationText& text) {
            asked.push_back(text);
            return true;
        };
        QObject::connect(controller.get(), &PlaybackController::dataReloaded, [this] { ++reloads; });
    }

    void TearDown() override {
        // The users of the database go before the database itself. Each empty sync returns once
        // its closure has run on the database queue, giving earlier work its turn, first while the
        // database exists and again after it has closed.
        controller.reset();
        session.tearDownPlayback();
        DatabaseManager::queue().sync([] {});
        database.reset();
        DatabaseManager::queue().sync([] {});
    }

    // Writes past the controller, so a screen already holding the game does not learn of the
    // moment from this call.
    Moment addMoment(const std::string& category, int64_t startMs, int64_t endMs) {
        return database->createTag(newUuidString(), gameId, category, startMs, endMs, std::nullopt, std::nullopt).value();
    }

    // Reads the game again and waits until the screen holds it.
    void reload() {
        // The count is read before the reload starts, so a signal sent during the call itself is
        // noticed too. This needs the fixture's controller and therefore works only before
        // screen().
        const int before = reloads;
        controller->reloadData();
        ASSERT_TRUE(waitFor([&] { return reloads > before; }));
    }

    // The screen over this game: it takes over the controller's environment (the fixture's
    // controller goes), and its players decode into `output` without sound.
    std::unique_ptr<PlaybackView> screen(MediaPlayer::VideoOutput output = MediaPlayer::VideoOutput::discard,
                                         NavigationState* navigation = nullptr) {
        // The environment is copied out before its controller goes. That leaves the fixture's
        // controller null, so screen() can be called once per test.
        PlaybackController::Environment env = controller->environment();
        controller.reset();
        auto view = std::make_unique<PlaybackView>(std::move(env), navigation);
        view->controller().makePlayer = [output](const std::string&, QObject* owner) {
            return new MediaPlayer({output, QStringLiteral("null")}, owner);
        };
        return view;
    }

    // Null means the session holds no moment with that id. The result is not a copy, so look it up
    // again after a reload.
    const Moment* held(const std::string& id) const {
        const auto& all = session.allMoments.get();
        const auto it = std::ranges::find(all, id, &Moment::id);
        return it == all.end() ? nullptr : &*it;
    }
};

} // namespace vantorel::test

/*
 * Runs a live take from its start to its settlement and writes the moments, clips and layers
 * tagged meanwhile. Each take gets its game before recording begins, and that id travels with the
 * callbacks to the finish. Writes go to the studio database when one is set, otherwise to the
 * project's stores, and the session is updated only after a write succeeded. The session's list of
 * moments is the working copy: ending a moment and adding a layer look their target up there, so
 * it is reloaded after each start and end. The set of active categories decides whether a press
 * starts or ends.
 */
#include "screens/livecapture/LiveTagging.h"

#include <algorithm>
#include <fstream>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "engines/blueprints/ProjectBlueprint.h"
#include "engines/live/LiveRecordingManager.h"
#include "engines/live/RecordingRescue.h"
#include "engines/live/StandaloneSessionDatabase.h"
#include "engines/tagging/ButtonLookup.h"
#include "engines/tagging/MomentBehaviorEngine.h"
#include "engines/tagging/MomentStore.h"
#include "engines/videoimport/GameStore.h"
#include "log/DiagnosticLog.h"
#include "records/MomentLeadLagOffsets.h"
#include "records/TimeFormat.h"
#include "screens/tagging/TaggingSession.h"
#include "services/AppLanguage.h"
#include "state/LiveCaptureSession.h"
#include "ui/ToastManager.h"

#include <nlohmann/json.hpp>

namespace vantorel {

namespace {

// The unsigned char parameter matters: std::tolower is undefined for negative values, which bytes
// of non-ASCII UTF-8 text can be where char is signed.
std::string lowerLive(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Only the text is lowered here; the needle must arrive in lower case or it may never match.
bool containsLive(const std::string& text, const std::string& needle) { return lowerLive(text).find(needle) != std::string::npos; }

// The default location is evaluated at the call, so passing it on makes the log entry name the
// caller instead of this helper.
void logLiveTagging(DiagnosticSeverity severity, DiagnosticSubsystem subsystem, std::string message,
                    std::source_location where = std::source_location::current()) {
    DiagnosticLog::log(severity, subsystem, std::move(message), std::nullopt, where);
}

// Gives the error's kind as a number only, so nothing else the error carries reaches the log.
std::string databaseSummary(const DatabaseError& error) {
    return "DatabaseError " + std::to_string(static_cast<int>(error.kind));
}

} // namespace

// The session, recorder, engine and blueprint are held by reference and must outlive this object.
LiveTagging::LiveTagging(LiveCaptureSession& session, LiveRecordingManager& recorder, MomentBehaviorEngine& engine,
                         ProjectBlueprint& blueprint, LiveTaggingEnvironment environment, QObject* parent)
    : QObject(parent), session_(session), recorder_(recorder), engine_(engine), blueprint_(blueprint),
      env_(std::move(environment)) {}

int64_t LiveTagging::nowMs() const { return env_.clock ? env_.clock() : recorder_.recordedMilliseconds(); }

// The replacement state steers hotkey handling only; starting and stopping a take ask the recorder
// itself.
RecordingState LiveTagging::recorderState() const { return env_.recorderState ? env_.recorderState() : recorder_.state(); }

ToastManager& LiveTagging::toasts() const { return session_.toastManager; }

// Asked anew at each use, so an analysis opened or closed in between is noticed. Without a
// provider the stores come back unbound, which callers test before using them.
LiveProjectStores LiveTagging::stores() const { return env_.stores ? env_.stores() : LiveProjectStores{}; }

// The name stops at the minute, so two takes begun within one minute share it; everything else
// here goes by the game's id.
std::string LiveTagging::liveGameName(const QDateTime& local) {
    return "Live Recording " + local.toString(QStringLiteral("dd-MM-yyyy HH.mm")).toStdString();
}

// Each toast is also logged. A given log line replaces the message text there and files it under
// live capture: “%@ started” is logged as "live moment started", without the category.
void LiveTagging::toast(const ToastText& message, DiagnosticSeverity severity, double seconds,
                        std::optional<std::string> logLine) {
    if (logLine) logLiveTagging(severity, DiagnosticSubsystem::liveCapture, *logLine);
    else logLiveTagging(severity, DiagnosticSubsystem::app, message.logText());
    const ToastStyle style = ToastStyle::of(severity);
    toasts().display(message.displayText(), QString::fromLatin1(style.icon), QColor(QStringLiteral("#") + style.tint),
                     seconds);
}

// ---- The take ----

void LiveTagging::toggleRecording() {
    const auto& state = recorder_.state();
    if (state.takeOpen()) {
        // Moments are ended at the clock's reading before the stop is requested, while the take is
        // still open. A recorder that is neither in a take nor idle ignores the press.
        endActiveLiveMoments(nowMs());
        recorder_.stopRecording();
    } else if (state.is(RecordingState::Kind::idle)) {
        startLiveTake();
    }
}

// An empty result has two meanings: no analysis to hold a game, which is not logged, or a failed
// creation, which is. The caller tells them apart.
std::optional<std::string> LiveTagging::createLiveGame(const std::string& name) {
    if (env_.studio) {
        auto id = env_.studio->createGame(name);
        if (id) return *id;
        logLiveTagging(DiagnosticSeverity::error, DiagnosticSubsystem::liveCapture,
                       "Live Capture: createGame failed: " + databaseSummary(id.error()));
        return std::nullopt;
    }
    const auto project = env_.projectId ? env_.projectId() : std::nullopt;
    const GameStore games = stores().games;
    if (!project || !games) return std::nullopt;
    auto id = games.createGame(*project, name, 0, Date::now(), GameVideoMode::angles);
    if (id) return *id;
    logLiveTagging(DiagnosticSeverity::error, DiagnosticSubsystem::liveCapture,
                   "Live Capture: createGame failed: " + databaseSummary(id.error()));
    return std::nullopt;
}

void LiveTagging::discardLiveGame(const std::string& gameId) {
    if (env_.studio) env_.studio->deleteGame(gameId);
    else if (const GameStore games = stores().games) games.deleteGame(gameId);
}

// The game is made first so that presses have a home from the take's first instant. A take without
// a game is still recorded, and the user is told only if there was an analysis or studio that
// should have held it.
void LiveTagging::startLiveTake() {
    const std::string name = liveGameName(QDateTime::currentDateTime());
    const bool hasAnalysis = env_.studio || (env_.projectId && env_.projectId());
    const auto gameId = createLiveGame(name);
    // Without its game the take's moments would land nowhere: say so, and tag nothing else.
    if (hasAnalysis && !gameId) toast(ToastText::key("The game for this recording could not be created"), DiagnosticSeverity::error);
    session_.liveGameId = gameId;
    recorder_.liveGameId = gameId;
    QPointer<LiveTagging> self(this);
    // The game id is captured by value, so the take settles with its own game even if the session
    // has moved on. The guarded pointer turns the callback into a no-op once this object is gone.
    const auto finished = [self, gameId](const LiveTake& take) {
        if (!self) return;
        if (self->isStudio()) self->finishStudioTake(take, gameId);
        else self->finishProjectTake(take, gameId);
    };
    // The studio start reports its outcome through a callback, whereas the project start is judged
    // by the recorder's state right after the call. Both end in afterStart.
    if (env_.studio) {
        recorder_.startStudioRecording(name, finished, [self, gameId](bool started) {
            if (self) self->afterStart(started, gameId);
        });
        return;
    }
    recorder_.startProjectRecording(finished);
    afterStart(recorder_.state().takeOpen(), gameId);
}

void LiveTagging::afterStart(bool started, const std::optional<std::string>& gameId) {
    if (!started) {
        // A take that never began leaves no empty game behind.
        if (gameId) discardLiveGame(*gameId);
        // The ids are cleared only while they still name this take's game, since the answer may
        // come after another take has put its own there.
        if (session_.liveGameId.get() == gameId) session_.liveGameId = std::nullopt;
        if (recorder_.liveGameId == gameId) recorder_.liveGameId.reset();
        return;
    }
    // Set in project mode only, and cleared again by finishProjectTake.
    if (!isStudio()) session_.takeIsUnderWay = true;
    session_.isCaptureMode = true;
    session_.isRightSidebarCollapsed = false;
    // Waits for the next pass of the event loop, so focus is cleared after the current event has
    // been dealt with.
    QTimer::singleShot(0, this, [] {
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    });
}

// Runs twice for a take stopped by the button: once at the press and again when it finishes. The
// second run catches moments still marked active, such as one whose end could not be stored or a
// take that ended by itself.
void LiveTagging::endActiveLiveMoments(int64_t atMs) {
    if (const auto game = momentGame()) {
        // Works on a copy, because each successful end replaces the session's set during the loop.
        const auto running = session_.activeMomentCategories.get();
        for (const auto& category : running) deactivateLiveMoment(category, *game, atMs);
    }
    // Capture mode goes off even when there is no game, and with it the hotkeys.
    session_.isCaptureMode = false;
}

void LiveTagging::finishProjectTake(const LiveTake& take, const std::optional<std::string>& gameId) {
    session_.takeIsUnderWay = false;
    // Running moments are closed at the take's length before the take is handed to the import.
    endActiveLiveMoments(take.durationMs);
    const auto bundle = env_.bundle ? env_.bundle() : std::nullopt;
    stores().recordings.importOrKeep(take, gameId, toasts(), bundle);
}

void LiveTagging::finishStudioTake(const LiveTake& take, const std::optional<std::string>& gameId) {
    endActiveLiveMoments(take.durationMs);
    // Without a file there is nothing to hand over, but the moments have already been closed
    // above.
    if (!take.file) return;
    if (take.keptAside) RecordingRescue::tell(toasts(), *take.file);
    std::vector<Moment> moments;
    // Read after the moments were ended, so the handler receives them with their end times.
    // Without a game it receives an empty list.
    if (gameId && env_.studio) moments = env_.studio->getMoments(*gameId);
    if (env_.onRecordingFinished) env_.onRecordingFinished(std::filesystem::path(*take.file), moments, blueprint_.blueprint());
}

// ---- Tagging ----

std::optional<std::string> LiveTagging::momentGame() const {
    // A take whose game could not be made still tags: its moments go to the window's game, and
    // its end closes them there.
    if (auto game = session_.liveGameId.get()) return game;
    if (!isStudio() && env_.currentGameId) return env_.currentGameId();
    return std::nullopt;
}

void LiveTagging::toggleLiveTag(const std::string& category) {
    const auto game = momentGame();
    if (!game) return toast(ToastText::key("No game — start recording first"), DiagnosticSeverity::warning);
    // The clock is read once, before any store work, so the moment, its linked starts and the ends
    // without a time of their own share the instant of the press.
    const int64_t now = nowMs();
    if (session_.activeMomentCategories->contains(category)) deactivateLiveMoment(category, *game, now);
    else activateLiveMoment(category, *game, now);
}

// The engine goes first: through the callbacks it may end other categories and start linked ones
// before this moment is stored. The engine's blueprint supplies the behaviour, the window's
// blueprint the colour and id. A category found in neither is still tagged, just without links or
// colour.
void LiveTagging::activateLiveMoment(const std::string& category, const std::string& gameId, int64_t timestamp) {
    // A linked start of a category already running would leave a second moment never ended.
    if (session_.activeMomentCategories->contains(category)) return;
    const std::vector<MomentButton> engineButtons =
        engine_.currentBlueprint() ? engine_.currentBlueprint()->moments : std::vector<MomentButton>{};
    if (const MomentButton* button = ButtonLookup::firstNamed(category, engineButtons)) {
        const MomentButton pressed = *button;
        QPointer<LiveTagging> self(this);
        engine_.handleMomentActivation(
            pressed, session_.activeTag.get() ? std::optional(session_.activeTag.get()->momentCategory) : std::nullopt,
            gameId, timestamp,
            [self, gameId, timestamp](const std::string& name, std::optional<int64_t> end) {
                // An end named by the engine wins; otherwise the other moment ends when this one
                // starts. With a press at 12000 ms and no end given, it closes at 12000.
                if (self) self->deactivateLiveMoment(name, gameId, end.value_or(timestamp));
            },
            [self, gameId, timestamp](const MomentButton& linked) {
                if (self) self->activateLiveMoment(linked.name, gameId, timestamp);
            });
    } else {
        logLiveTagging(DiagnosticSeverity::warning, DiagnosticSubsystem::moments, "Moment button not found in blueprint");
    }
    const std::vector<MomentButton> windowButtons =
        blueprint_.blueprint() ? blueprint_.blueprint()->moments : std::vector<MomentButton>{};
    const MomentButton* own = ButtonLookup::firstNamed(category, windowButtons);
    const std::optional<std::string> color = own ? std::optional(own->color) : std::nullopt;
    // Starting from a "no database" error lets an unbound store take the same failure path as a
    // write that went wrong.
    std::expected<Moment, DatabaseError> started = std::unexpected(DatabaseError{DatabaseError::Kind::noDatabase, {}});
    if (env_.studio) started = env_.studio->startMoment(gameId, category, color, timestamp);
    else if (const MomentStore moments = stores().moments)
        started = moments.startMoment(gameId, category, color, timestamp, own ? std::optional(own->id) : std::nullopt);
    if (!started) {
        toast(ToastText::key("Failed to start %@", {category}), DiagnosticSeverity::error, 2.5,
              "live moment failed to start");
        logLiveTagging(DiagnosticSeverity::error, DiagnosticSubsystem::liveCapture,
                       "Live Capture: startMoment failed: " + databaseSummary(started.error()));
        return;
    }
    // From here the category counts as active. A failed start returns above, so its button stays
    // unlit and the next press tries to start it again.
    session_.activeTag = *started;
    auto active = session_.activeMomentCategories.get();
    active.insert(category);
    session_.activeMomentCategories = active;
    // Needed for the moment to be ended later: deactivateLiveMoment searches this list, and a
    // moment missing from it is not found.
    reloadLiveMoments(gameId);
    toast(ToastText::key("%@ started", {category}), DiagnosticSeverity::success, 2.5, "live moment started");
}

// Ends the first open moment of the category in the session's list, then cuts its clip. When none
// is open, nothing is written and no message appears.
void LiveTagging::deactivateLiveMoment(const std::string& category, const std::string& gameId, int64_t timestamp) {
    const auto& moments = session_.allLiveMoments.get();
    const auto open = std::ranges::find_if(moments, [&](const Moment& m) { return m.momentCategory == category && m.isOpen(); });
    if (open == moments.end()) return;
    const Moment moment = *open;
    // An end never precedes its start: a moment begun at 5000 ms and ended with 4800 is stored as
    // ending at 5000, with zero length.
    const int64_t end = std::max(timestamp, moment.startTimestampMs);
    std::expected<Moment, DatabaseError> ended = std::unexpected(DatabaseError{DatabaseError::Kind::noDatabase, {}});
    if (env_.studio) ended = env_.studio->endMoment(moment.id, end);
    else if (const MomentStore store = stores().moments) ended = store.endMoment(moment.id, end);
    if (!ended) {
        // The button stays lit, so the next press tries again; the user learns why now.
        toast(ToastText::key("Failed to end %@", {category}), DiagnosticSeverity::error);
        logLiveTagging(DiagnosticSeverity::error, DiagnosticSubsystem::liveCapture,
                       "Live Capture: endMoment failed: " + databaseSummary(ended.error()));
        return;
    }
    auto active = session_.activeMomentCategories.get();
    active.erase(category);
    session_.activeMomentCategories = active;
    // Cleared only if it is the moment just ended; when another was started since, that one
    // remains the active tag.
    if (session_.activeTag.get() && session_.activeTag.get()->id == ended->id) session_.activeTag = std::nullopt;
    const std::vector<MomentButton> windowButtons =
        blueprint_.blueprint() ? blueprint_.blueprint()->moments : std::vector<MomentButton>{};
    // The button's lead and lag times shape the clip's range, while the stored moment keeps the
    // times of the presses. Without a matching button no offsets are given. The title shows the
    // moment's own start, not the clip's.
    const MomentButton* button = ButtonLookup::firstFor(*ended, windowButtons);
    const auto window = MomentLeadLagOffsets::applied(
        ended->startTimestampMs, end, button ? button->leadTimeSeconds : std::nullopt,
        button ? button->lagTimeSeconds : std::nullopt, std::nullopt);
    const std::string title = ended->momentCategory + " - " + TimeFormat::clock(ended->startTimestampMs);
    // Reached only after the end was stored, so a failed end that is tried again does not leave
    // two clips.
    if (env_.studio) env_.studio->createClip(gameId, window.startMs, window.endMs, title, {ended->momentCategory});
    else if (const MomentStore store = stores().moments)
        store.createClip(gameId, window.startMs, window.endMs, title, "", {ended->momentCategory});
    reloadLiveMoments(gameId);
}

// The studio database takes precedence. With neither it nor a moment store, the list keeps its
// former content.
void LiveTagging::reloadLiveMoments(const std::string& gameId) {
    if (env_.studio) session_.allLiveMoments = env_.studio->getMoments(gameId);
    else if (const MomentStore moments = stores().moments) session_.allLiveMoments = moments.getMoments(gameId);
}

void LiveTagging::applyLiveLayer(const LayerButton& button) {
    const auto game = session_.liveGameId.get();
    if (!game) return toast(ToastText::key("No game — start recording first"), DiagnosticSeverity::warning);
    const auto& moments = session_.allLiveMoments.get();
    // The target is the last open moment in the list; failing that, the one with the latest start,
    // the earlier entry winning a tie. With an open moment from 1000 ms and a closed one from 4000
    // the layer goes to the first; were both closed, to the second.
    const Moment* target = nullptr;
    for (auto it = moments.rbegin(); it != moments.rend(); ++it)
        if (it->isOpen()) {
            target = &*it;
            break;
        }
    if (!target)
        for (const auto& m : moments)
            if (!target || m.startTimestampMs > target->startTimestampMs) target = &m;
    if (!target)
        return toast(ToastText::key("No moment to tag — activate a moment first"), DiagnosticSeverity::warning);
    // A copy, so the additions and removals below do not depend on the session's list staying as
    // it is.
    const Moment moment = *target;
    const int64_t now = nowMs();
    // Reports false for an unbound store as well as for a failed write, and stamps linked layers
    // with the same time as the pressed one.
    const auto add = [&](const LayerButton& b) -> bool {
        if (env_.studio) return env_.studio->addLayer(moment.id, b.category, b.layerType, now).has_value();
        const MomentStore store = stores().moments;
        return store && store.addLayer(moment.id, b.category, b.layerType, now).has_value();
    };
    if (!add(button)) return toast(ToastText::key("Failed to add layer"), DiagnosticSeverity::error);
    // Links are followed one step only: a linked layer's own links are not read. Ids missing from
    // the engine's blueprint are skipped. Removals run after additions, so they have the last word
    // on a layer named in both lists.
    if (const auto& current = engine_.currentBlueprint()) {
        const auto byId = [&](const std::string& id) -> const LayerButton* {
            const auto it = std::ranges::find_if(current->layers, [&](const LayerButton& l) { return l.id == id; });
            return it == current->layers.end() ? nullptr : &*it;
        };
        for (const auto& id : button.activationLinks.value_or(std::vector<std::string>{}))
            if (const LayerButton* linked = byId(id)) add(*linked);
        for (const auto& id : button.deactivationLinks.value_or(std::vector<std::string>{}))
            if (const LayerButton* linked = byId(id)) {
                if (env_.studio) env_.studio->removeLayer(moment.id, linked->category, linked->layerType);
                else if (const MomentStore store = stores().moments)
                    store.removeLayer(moment.id, linked->category, linked->layerType);
            }
    }
    toast(ToastText::key("%1$@ → %2$@", {button.layerType, moment.momentCategory}), DiagnosticSeverity::success, 1.0,
          "layer value added to moment");
}

// Returns true only when a button took the key. Keys count while the recorder is recording, not in
// any other state, and only in capture mode.
bool LiveTagging::handleLiveCaptureKey(const RoutedKey& key) {
    if (!recorderState().is(RecordingState::Kind::recording) || !session_.isCaptureMode.get()) return false;
    const auto& current = blueprint_.blueprint();
    if (!current) return false;
    // Moments are searched before layers, so a hotkey given to both presses the moment; within
    // each list the first match wins.
    for (const auto& button : current->moments)
        if (TaggingSession::hotkeyMatches(button.hotkey, key)) {
            const std::string name = button.name;
            toggleLiveTag(name);
            return true;
        }
    for (const auto& button : current->layers)
        if (TaggingSession::hotkeyMatches(button.hotkey, key)) {
            const LayerButton pressed = button;
            applyLiveLayer(pressed);
            return true;
        }
    return false;
}

// ---- The moments panel ----

std::vector<MomentButton> LiveTagging::filteredMomentButtons() const {
    // An empty search returns every button; otherwise the blueprint's order is kept. Typing "PR"
    // becomes "pr" and finds a button named "Press", or one whose category or hotkey contains it.
    const auto& current = blueprint_.blueprint();
    if (!current) return {};
    const std::string needle = lowerLive(session_.liveCodingSearchText.get());
    if (needle.empty()) return current->moments;
    std::vector<MomentButton> out;
    for (const auto& b : current->moments)
        if (containsLive(b.name, needle) || containsLive(b.category, needle) || (b.hotkey && containsLive(*b.hotkey, needle)))
            out.push_back(b);
    return out;
}

std::vector<LayerButton> LiveTagging::filteredLayerButtons() const {
    const auto& current = blueprint_.blueprint();
    if (!current) return {};
    const std::string needle = lowerLive(session_.liveCodingSearchText.get());
    if (needle.empty()) return current->layers;
    std::vector<LayerButton> out;
    // Layers are matched by their type where moments are matched by name; category and hotkey
    // count for both.
    for (const auto& b : current->layers)
        if (containsLive(b.layerType, needle) || containsLive(b.category, needle) ||
            (b.hotkey && containsLive(*b.hotkey, needle)))
            out.push_back(b);
    return out;
}

void LiveTagging::importLiveBlueprint() {
    // A missing chooser and a cancelled one look the same: both end the import without a message.
    const auto file = env_.chooseImportFile ? env_.chooseImportFile() : std::nullopt;
    if (!file) return;
    auto imported = blueprint_.importBlueprint(*file);
    if (imported) return toast(ToastText::key("Imported “%@”", {imported->name}), DiagnosticSeverity::success, 2.5,
                               "blueprint imported");
    // A blueprint that was read but not stored gets its own message; the other failures are
    // reported as an invalid file.
    if (imported.error().kind == ProjectBlueprint::ImportFailure::Kind::notSaved)
        return toast(ToastText::key("Failed to import blueprint"), DiagnosticSeverity::error);
    toast(ToastText::key("Not a valid blueprint file"), DiagnosticSeverity::error);
    logLiveTagging(DiagnosticSeverity::error, DiagnosticSubsystem::liveCapture, "Failed to import blueprint: not a blueprint");
}

void LiveTagging::exportLiveBlueprint() {
    const auto& current = blueprint_.blueprint();
    if (!current) return toast(ToastText::key("No blueprint selected"), DiagnosticSeverity::info);
    const auto file = env_.chooseExportFile ? env_.chooseExportFile(*current) : std::nullopt;
    if (!file) return;
    nlohmann::json json = *current;
    // Truncation replaces whatever the chosen file held before.
    std::ofstream out(*file, std::ios::binary | std::ios::trunc);
    out << json.dump(2);
    // Closed before the check because buffered text may fail only when flushed. A file that could
    // not be opened is caught by the same test, as the stream stays in its failed state.
    out.close();
    if (!out) {
        toast(ToastText::key("Failed to export blueprint"), DiagnosticSeverity::error);
        logLiveTagging(DiagnosticSeverity::error, DiagnosticSubsystem::liveCapture, "Failed to export blueprint: write failed");
        return;
    }
    toast(ToastText::key("Exported “%@”", {current->name}), DiagnosticSeverity::success, 2.5, "blueprint exported");
}

void LiveTagging::clearAllLiveTags() {
    const auto game = session_.liveGameId.get();
    if (!game) return toast(ToastText::key("No live session to clear"), DiagnosticSeverity::info);
    // Asks by default: only a confirmBeforeDelete that answers false skips the question. Where no
    // dialog is supplied, the deletion goes ahead unasked.
    const bool ask = env_.confirmBeforeDelete ? env_.confirmBeforeDelete() : true;
    if (ask && env_.confirm &&
        !env_.confirm(localized("Clear All"), localized("Delete every moment tagged in this recording?"),
                      localized("Clear All")))
        return;
    std::expected<void, DatabaseError> cleared = std::unexpected(DatabaseError{DatabaseError::Kind::noDatabase, {}});
    if (env_.studio) cleared = env_.studio->deleteGame(*game);
    else if (const MomentStore moments = stores().moments) cleared = moments.deleteAllMoments(*game);
    if (!cleared) {
        toast(ToastText::key("Failed to clear tags"), DiagnosticSeverity::error);
        logLiveTagging(DiagnosticSeverity::error, DiagnosticSubsystem::liveCapture,
                       "Live Capture: clear all failed: " + databaseSummary(cleared.error()));
        // After a failure the list is read again, so the panel shows what the store still holds.
        reloadLiveMoments(*game);
        return;
    }
    // All three are reset together: a category left in the set would make its next press try to
    // end a moment that is no longer listed.
    session_.activeMomentCategories = std::set<std::string>{};
    session_.activeTag = std::nullopt;
    session_.allLiveMoments = std::vector<Moment>{};
    toast(ToastText::key("All tags cleared"), DiagnosticSeverity::success);
}

// Speaks up only when the change could not be saved; success shows no toast.
void LiveTagging::deleteLiveMomentButton(const MomentButton& button) {
    if (!blueprint_.deleteMomentButton(button)) toast(ToastText::key("Failed to save blueprint"), DiagnosticSeverity::error);
}

bool LiveTagging::saveToBlueprint(const MomentButton& button) {
    if (blueprint_.saveMomentButton(button)) return true;
    toast(ToastText::key("Failed to save blueprint"), DiagnosticSeverity::error);
    return false;
}

MomentButton LiveTagging::newMomentPlaceholder() { return TaggingSession::newMomentPlaceholder(); }

} // namespace vantorel

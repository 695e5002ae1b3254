/*
 * Turns button presses, hotkeys and menu actions into stored moments, layers and clips, and keeps
 * the window's MomentsSession in step with the store. A press goes through toggleTag, which starts
 * a moment or ends the running one; both paths write to the store first and then merge the
 * returned row with applyStored, which works out the running state again. The behavior engine
 * calls back into the same start and end paths for linked buttons. The user hears of results by
 * toast, other views by notification. Store, game, clock and dialogs are reached through
 * TaggingEnvironment callbacks, which are tested before use because they may be unset.
 */
#include "screens/tagging/TaggingSession.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "engines/blueprints/BlueprintFile.h"
#include "engines/tagging/ButtonLookup.h"
#include "engines/tagging/MomentBehaviorEngine.h"
#include "engines/tagging/MomentStore.h"
#include "engines/blueprints/ProjectBlueprint.h"
#include "project/ProjectLog.h"
#include "records/MomentLeadLagOffsets.h"
#include "records/TimeFormat.h"
#include "services/AppLanguage.h"
#include "services/NotificationCenter.h"
#include "state/MomentsSession.h"
#include "services/WindowUndoStack.h"
#include "support/Uuid.h"
#include "ui/HexColor.h"
#include "ui/ToastManager.h"

namespace vantorel {

namespace {

using Style = TaggingSession::Style;
constexpr Style kWarning{"exclamationmark.triangle.fill", "f5c14e"};
constexpr Style kError{"exclamationmark.octagon.fill", "ff5252"};
constexpr Style kStarted{"record.circle.fill", "2979ff"};
constexpr Style kStopped{"stop.circle.fill", "2979ff"};
constexpr Style kSuccess{"checkmark.circle.fill", "5adc8c"};

// Toast times in seconds.
constexpr double kShortToast = 2.5;
constexpr double kLayerToast = 1.5;
constexpr double kActiveLayerToast = 1.0;
constexpr double kBackwardToast = 3.0;

// The defaulted location is evaluated where logLine is called, so the log names the caller's line
// and not this helper.
void logLine(DiagnosticSeverity severity, DiagnosticSubsystem area, std::string message,
             std::source_location where = std::source_location::current()) {
    ProjectLog::log(severity, area, std::move(message), std::nullopt, where);
}

QString say(const char* key, std::vector<FormatArgument> arguments = {}) {
    return AppLanguage::string(key, std::nullopt, arguments);
}

// The cast to unsigned char is required: std::tolower is undefined for most negative values, and
// bytes of non-ASCII UTF-8 text are negative where char is signed.
std::string lower(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Lowers only the haystack, so the needle must already be lower case. An empty needle matches
// everything.
bool contains(const std::string& haystack, const std::string& needle) {
    return lower(haystack).find(needle) != std::string::npos;
}

// Spaces and tabs around a hotkey do not count; line breaks do.
std::string trimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    // A hotkey made only of blanks comes back empty, which singleCharacter then turns down, so it
    // matches no key.
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// One user-perceived character of UTF-8 text, upper-cased.
std::optional<QString> singleCharacter(const std::string& text) {
    const QString q = QString::fromStdString(text);
    // QString counts UTF-16 units, so a character outside the basic plane has size 2 and begins
    // with a high surrogate. Two ordinary letters such as "ab" also have size 2 but fail that
    // test.
    if (q.size() == 1 || (q.size() == 2 && q.at(0).isHighSurrogate())) return q.toUpper();
    return std::nullopt;
}

std::string errorText(const DatabaseError& error) { return error.message(); }

} // namespace

// Session, engine, blueprint and toasts are held by reference and must outlive this object; the
// environment is moved in and owned.
TaggingSession::TaggingSession(MomentsSession& session, MomentBehaviorEngine& engine, ProjectBlueprint& blueprint,
                               ToastManager& toasts, TaggingEnvironment environment, QObject* parent)
    : QObject(parent), session_(session), engine_(engine), blueprint_(blueprint), toasts_(toasts),
      env_(std::move(environment)) {}

TaggingSession::~TaggingSession() = default;

// Asks the environment on every call, so a project opened or closed in between is noticed. An
// unset callback or a null pointer gives a store over no database, which callers test as a bool
// before using it.
MomentStore TaggingSession::momentStore() const {
    const MomentStore* moments = env_.moments ? env_.moments() : nullptr;
    return moments ? *moments : MomentStore(nullptr);
}
std::optional<std::string> TaggingSession::gameId() const { return env_.gameId ? env_.gameId() : std::nullopt; }
bool TaggingSession::hasProject() const { return env_.hasProject && env_.hasProject(); }

// The playhead in whole milliseconds: 12.3456 seconds becomes 12345. An unset or non-finite clock
// reads as 0, and the clamp keeps the value inside int64_t, because casting a double that does not
// fit is undefined.
int64_t TaggingSession::timestampMs() const {
    const double seconds = env_.currentTime ? env_.currentTime() : std::numeric_limits<double>::quiet_NaN();
    if (!std::isfinite(seconds)) return 0;
    constexpr double kLimit = 9e18;
    return static_cast<int64_t>(std::clamp(seconds * 1000.0, -kLimit, kLimit));
}

void TaggingSession::toast(const QString& text, const Style& style, double seconds) {
    toasts_.display(text, QString::fromLatin1(style.icon), HexColor::color(style.tint), seconds);
}

void TaggingSession::post(const char* name) { NotificationCenter::shared().post(QString::fromLatin1(name)); }

// ---- Loading ----

void TaggingSession::loadTags() {
    const MomentStore moments = momentStore();
    // Without a store the session keeps the rows it had. A missing game is not checked here but
    // passed on to reloadMoments.
    if (!moments) {
        logLine(DiagnosticSeverity::error, DiagnosticSubsystem::moments, "TaggingView.loadTags: No project or game");
        return;
    }
    session_.reloadMoments(moments, hasProject(), gameId());
}

void TaggingSession::loadBlueprint() {
    // Falls back to Basketball both when the callback is unset and when it returns nothing.
    const std::string sport = env_.sport ? env_.sport().value_or("Basketball") : "Basketball";
    if (!blueprint_.ensureBlueprintExists(sport))
        logLine(DiagnosticSeverity::error, DiagnosticSubsystem::moments, "Failed to create default blueprint");
}

void TaggingSession::applyStored(const Moment& stored) {
    // The one row this screen just wrote, put in place as a full read would order it (start, then
    // id), so a press costs one row, not the whole game, however many moments the game holds.
    const auto before = [](const Moment& a, const Moment& b) {
        // Must be the order allTags is already in, because the binary search below relies on it.
        // With rows starting at 1000 and 3000, a stored row starting at 2000 lands between them.
        return std::tie(a.startTimestampMs, a.id) < std::tie(b.startTimestampMs, b.id);
    };
    session_.allTags.modify([&](std::vector<Moment>& all) {
        // Removing the old version first lets one call serve both a start and an end: an ended
        // moment replaces its open row instead of appearing twice.
        std::erase_if(all, [&](const Moment& m) { return m.id == stored.id; });
        all.insert(std::ranges::upper_bound(all, stored, before), stored);
    });
    // The running state is derived from the list, so it can only be settled once the list has
    // changed.
    settleRunning();
}

// Rebuilds the running state from the open rows of allTags and overwrites what other methods set
// by hand in the meantime. The active moment is the open one with the latest start, and the
// greater id wins a tie: with open moments at 1000 and 4000, the one at 4000 is active. With none
// open, all four fields end up empty.
void TaggingSession::settleRunning() {
    std::set<std::string> categories, buttonIds, withoutButton;
    const Moment* latest = nullptr;
    for (const Moment& m : session_.allTags.get()) {
        if (!m.isOpen()) continue;
        categories.insert(m.momentCategory);
        // An open moment stored without a button id has nothing to put in the id set, so its
        // category goes into a set of its own.
        if (m.momentButtonId) buttonIds.insert(*m.momentButtonId);
        else withoutButton.insert(m.momentCategory);
        if (!latest || std::tie(m.startTimestampMs, m.id) > std::tie(latest->startTimestampMs, latest->id)) latest = &m;
    }
    // Copies the row, because latest points into allTags and would dangle after the next change to
    // the list.
    session_.activeTag = latest ? std::optional(*latest) : std::nullopt;
    session_.activeMomentCategories = std::move(categories);
    session_.activeMomentButtonIds = std::move(buttonIds);
    session_.activeMomentCategoriesWithoutButtonId = std::move(withoutButton);
}

// ---- Moments ----

void TaggingSession::toggleTag(const MomentButton& button) {
    const auto game = gameId();
    // Project, game and store are checked before anything is touched, so a press without them
    // changes nothing but shows a warning.
    if (!hasProject() || !game || !momentStore()) {
        logLine(DiagnosticSeverity::warning, DiagnosticSubsystem::app, "No game loaded");
        toast(say("No game loaded"), kWarning, kShortToast);
        return;
    }
    // Read once, so that linked starts and ends caused by this press share its timestamp even if
    // the video plays on.
    const int64_t t = timestampMs();
    // A moment's category is the name of the button that started it, so the name is enough to find
    // the moment to end.
    if (session_.pressEnds(button.name)) deactivateMoment(button.name, *game, t);
    else activateMoment(button, *game, t, false);
}

// Lets the engine apply the button's rules first and writes the new moment afterwards. The
// engine's callbacks come back into deactivateMoment and into this method, so one press can end
// and start several moments; those started as links carry isLinked.
void TaggingSession::activateMoment(const MomentButton& button, const std::string& game, int64_t t, bool isLinked) {
    logLine(DiagnosticSeverity::info, DiagnosticSubsystem::moments, "activateMoment: " + button.id);
    // Becomes null when the session is destroyed, so a callback that arrives later does nothing.
    QPointer<TaggingSession> self(this);
    // A copy taken before the engine runs, since its callbacks can end this moment and change
    // activeTag.
    const auto current = session_.activeTag.get();
    engine_.handleMomentActivation(
        button, current ? std::optional(current->momentCategory) : std::nullopt, game, t,
        [self, game, t](const std::string& name, std::optional<int64_t> end) {
            if (self) self->deactivateMoment(name, game, end.value_or(t));
        },
        [self, game, t](const MomentButton& linked) {
            if (self) self->activateMoment(linked, game, t, true);
        });
    // A missing store is turned into a DatabaseError, so that it and a failed write share the one
    // failure path below. By then the engine's callbacks may already have ended or started other
    // moments.
    const MomentStore db = momentStore();
    auto started = db ? db.startMoment(game, button.name, button.color, t, button.id)
                      : std::expected<Moment, DatabaseError>(std::unexpected(DatabaseError::noDatabase()));
    if (!started) {
        logLine(DiagnosticSeverity::error, DiagnosticSubsystem::app, "Failed to start moment");
        toast(say("Failed to start moment"), kError, kShortToast);
        logLine(DiagnosticSeverity::error, DiagnosticSubsystem::moments,
                "Failed to start moment: " + errorText(started.error()));
        return;
    }
    // This and the category below are interim values until applyStored settles them from the list.
    // A linked moment does not claim the active place here, but the final choice goes by latest
    // start and then id.
    if (!isLinked) session_.activeTag = *started;
    session_.activeMomentCategories.modify([&](auto& set) { set.insert(button.name); });
    logLine(DiagnosticSeverity::info, DiagnosticSubsystem::app, "moment started");
    toast(button.name.empty() ? say("Moment started") : say("%@ started", {localizedText(button.name)}), kStarted, kShortToast);
    post(kTagCreated);
    applyStored(*started);
}

// Only reports the backward seek; finishMoment does the clamping to the start.
void TaggingSession::endTimeWarning(int64_t requested, int64_t start) {
    logLine(DiagnosticSeverity::warning, DiagnosticSubsystem::moments,
            "End time (" + TimeFormat::clock(requested) + ") is before start time (" + TimeFormat::clock(start) + ")");
    logLine(DiagnosticSeverity::warning, DiagnosticSubsystem::app, "Video seeked backward - moment ended at start time");
    toast(say("Video seeked backward - moment ended at start time"), kWarning, kBackwardToast);
}

// Makes the clip for a moment that has just ended; one still open, or a missing store, gives none.
// A failure is logged without a toast, because the moment itself has already been ended and
// stored.
void TaggingSession::storeClip(const Moment& ended, const std::string& game) {
    const MomentStore db = momentStore();
    if (!db || !ended.endTimestampMs) return;
    // The title is read as written: a built-in category's name in the chosen language.
    const std::string title = localizedText(ended.momentCategory) + " - " + TimeFormat::clock(ended.startTimestampMs);
    std::vector<std::string> tags;
    // A label's group ("Shot Type") says nothing of the play; its value ("2-Point") does.
    for (const auto& layer : ended.layers)
        tags.push_back(layer.value && !layer.value->empty() ? *layer.value : layer.layerType);
    // Lead and lag move only the clip's bounds. The title above keeps the moment's own start, so
    // the two can show different times.
    const auto [start, end] = applyLeadLagOffsets(ended, *ended.endTimestampMs);
    auto clip = db.createClip(game, start, end, title, "", tags);
    if (!clip) {
        logLine(DiagnosticSeverity::warning, DiagnosticSubsystem::moments,
                "Failed to auto-create clip: " + errorText(clip.error()));
        return;
    }
    post(kClipCreated);
}

// Ends a running moment of this category. The session's list is searched first and the database
// second, for an open row the list does not hold. If neither has one, or there is no store, the
// category is dropped from the running state so the screen does not go on showing a moment that
// cannot be ended.
void TaggingSession::deactivateMoment(const std::string& category, const std::string& game, int64_t t) {
    logLine(DiagnosticSeverity::info, DiagnosticSubsystem::moments, "deactivateMoment");
    const MomentStore db = momentStore();
    std::optional<Moment> target;
    for (const auto& m : session_.allTags.get())
        if (m.momentCategory == category && m.isOpen()) {
            // A copy, because finishing the moment rewrites the list this loop walks. With several
            // open in one category, the first in the list is taken, which is the earliest start
            // while the list keeps its order.
            target = m;
            break;
        }
    if (!target) {
        logLine(DiagnosticSeverity::warning, DiagnosticSubsystem::moments,
                "Moment to end not in session.allTags, querying database...");
        if (db) target = db.getOpenMoment(game, category);
    }
    if (!target || !db) {
        logLine(DiagnosticSeverity::warning, DiagnosticSubsystem::moments,
                "No active moment found to end \u2014 clearing stuck state");
        // The active moment is cleared only if it belongs to this category; one of another
        // category stays active.
        if (session_.activeTag.get() && session_.activeTag.get()->momentCategory == category)
            session_.activeTag = std::nullopt;
        session_.activeMomentCategories.modify([&](auto& set) { set.erase(category); });
        return;
    }
    finishMoment(*target, game, t, EndCause::press);
}

// Where every end of a running moment goes: a press runs its button's end triggers, Escape only
// stops the automatic duration that would otherwise end the button's next moment.
void TaggingSession::finishMoment(const Moment& running, const std::string& game, int64_t t, EndCause cause) {
    const MomentStore db = momentStore();
    // An end is never before its start. With a start of 8000 and the playhead back at 5000, the
    // moment ends at 8000 with no length, and the warning below explains it.
    const int64_t end = std::max(t, running.startTimestampMs);
    if (t < running.startTimestampMs) endTimeWarning(t, running.startTimestampMs);
    // The session is left alone until this write succeeds, so after a failure the moment still
    // shows as running and can be ended again. From here on the row returned by the store is used,
    // not the one passed in.
    auto ended = db.endMoment(running.id, end);
    if (!ended) {
        // The user asked for an end that did not happen: say so rather than leave it running silently.
        logLine(DiagnosticSeverity::error, DiagnosticSubsystem::moments,
                (cause == EndCause::press ? "Failed to end moment: " : "Failed to end tag via ESC: ") +
                    errorText(ended.error()));
        logLine(DiagnosticSeverity::error, DiagnosticSubsystem::app, "Failed to stop moment");
        toast(say("Failed to stop moment"), kError, kShortToast);
        return;
    }
    const std::string category = ended->momentCategory;
    if (cause == EndCause::escape)
        if (const auto& current = engine_.currentBlueprint())
            if (const MomentButton* button = ButtonLookup::firstFor(*ended, current->moments))
                engine_.cancelAutoDurationTimer(button->id);
    storeClip(*ended, game);
    if (cause == EndCause::press) {
        QPointer<TaggingSession> self(this);
        // End triggers may end or start further moments. A chained end comes back through
        // deactivateMoment as a press and so runs its own triggers. They get the requested time
        // and not the clamped one, so after a backward seek a triggered moment starts at the
        // playhead.
        engine_.handleMomentEnd(
            category, t,
            [self, game, t](const std::string& name, std::optional<int64_t>) {
                if (self) self->deactivateMoment(name, game, t);
            },
            [self, game, t](const MomentButton& button) {
                if (self) self->activateMoment(button, game, t, false);
            });
    }
    session_.activeMomentCategories.modify([&](auto& set) { set.erase(category); });
    // Compared by id, because an end trigger may just have made another moment active, and that
    // one must stay.
    if (session_.activeTag.get() && session_.activeTag.get()->id == ended->id) session_.activeTag = std::nullopt;
    logLine(DiagnosticSeverity::info, DiagnosticSubsystem::app, "moment stopped");
    toast(say("%@ stopped", {localizedText(category)}), kStopped, kShortToast);
    post(kTagCreated);
    // Rebuilds the running sets from the list, which also brings the category back if a trigger
    // has started it again.
    applyStored(*ended);
}

// Gives the start and end of the clip in milliseconds. When no button matches the moment, or the
// offsets leave no valid range, the moment's own times are returned so that a clip can still be
// made.
std::pair<int64_t, int64_t> TaggingSession::applyLeadLagOffsets(const Moment& moment, int64_t endTimeMs) const {
    const auto& current = blueprint_.blueprint();
    const MomentButton* button = current ? ButtonLookup::firstFor(moment, current->moments) : nullptr;
    if (!button) {
        logLine(DiagnosticSeverity::warning, DiagnosticSubsystem::moments,
                "No moment button found for moment " + moment.id + ", using original times");
        return {moment.startTimestampMs, endTimeMs};
    }
    // Stays unset unless the selected angle reports a finite, positive duration, so an unknown
    // length is not taken for zero. A video of 90.5 seconds gives 90500, and the cap keeps the
    // cast within int64_t.
    std::optional<int64_t> lengthMs;
    if (env_.mediaDuration)
        if (const auto seconds = env_.mediaDuration(session_.selectedAngleIndex.get());
            seconds && std::isfinite(*seconds) && *seconds > 0)
            lengthMs = static_cast<int64_t>(std::min(*seconds * 1000.0, 9e18));
    const auto window = MomentLeadLagOffsets::window(moment.startTimestampMs, endTimeMs, button->leadTimeSeconds,
                                                     button->lagTimeSeconds, lengthMs);
    if (!window) {
        logLine(DiagnosticSeverity::warning, DiagnosticSubsystem::moments,
                "Lead/lag offsets caused invalid clip bounds, using original times");
        return {moment.startTimestampMs, endTimeMs};
    }
    return {window->startMs, window->endMs};
}

// The Escape path. It hands the active moment itself to finishMoment instead of looking one up by
// category, and passes the escape cause, so no end triggers run. Without an active moment,
// project, game or store it does nothing.
void TaggingSession::endCurrentTag() {
    const auto active = session_.activeTag.get();
    if (!active) return;
    const auto game = gameId();
    if (!hasProject() || !game || !momentStore()) return;
    finishMoment(*active, *game, timestampMs(), EndCause::escape);
}

// Takes the same path as a press that ends a moment: it looks it up by category, runs the end
// triggers and makes a clip.
void TaggingSession::stopMoment(const Moment& moment) {
    const auto game = gameId();
    if (!game) return;
    deactivateMoment(moment.momentCategory, *game, timestampMs());
}

// The name is passed along with the id because a running moment may have been stored without a
// button id.
bool TaggingSession::isMomentButtonActive(const MomentButton& button) const {
    return session_.isRunning(button.id, button.name);
}

// Returns copies, earliest start first. The sort is stable, so moments with the same start keep
// their order in the list.
std::vector<Moment> TaggingSession::runningMoments() const {
    std::vector<Moment> running;
    for (const auto& m : session_.allTags.get())
        if (m.isOpen()) running.push_back(m);
    std::ranges::stable_sort(running, {}, &Moment::startTimestampMs);
    return running;
}

void TaggingSession::clearAllTags() {
    const auto game = gameId();
    const MomentStore db = momentStore();
    if (!game || !db) {
        logLine(DiagnosticSeverity::error, DiagnosticSubsystem::app, "No game loaded");
        toast(say("No game loaded"), kError, kShortToast);
        return;
    }
    // An unset preference counts as wanting the question. It can only be put if a confirm callback
    // exists; without one the clear goes ahead.
    const bool ask = !env_.confirmBeforeDelete || env_.confirmBeforeDelete();
    std::vector<Moment> moments = db.getMoments(*game);
    // Returns without a message only if the database and the session are both empty. Rows left
    // only in the session still go through, and the reload below replaces them.
    if (moments.empty() && session_.allTags->empty()) return;
    if (ask && env_.confirm &&
        !env_.confirm(say("Clear all moments?"),
                      say("This deletes all %lld moments of this game. You can undo it with Undo.",
                         {static_cast<long long>(moments.size())})))
        return;
    // Read before the delete, because undo can put back only what is captured here. A moment
    // without an entry in this map is left out of the players list.
    const auto playersByMoment = db.getMomentPlayers(*game);
    std::vector<std::pair<std::string, std::vector<std::string>>> players;
    for (const auto& m : moments)
        if (const auto it = playersByMoment.find(m.id); it != playersByMoment.end()) players.emplace_back(m.id, it->second);

    if (auto deleted = db.deleteAllMoments(*game); !deleted) {
        logLine(DiagnosticSeverity::error, DiagnosticSubsystem::app,
                "Failed to clear tags (" + errorText(deleted.error()) + ")");
        toast(say("Failed to clear tags: %@", {errorText(deleted.error())}), kError, kShortToast);
        return;
    }
    // Done only after the delete has succeeded: a timer must not fire for a moment that is gone,
    // but after a failed delete the moments still need theirs.
    engine_.cancelAllAutoDurationTimers();
    logLine(DiagnosticSeverity::success, DiagnosticSubsystem::app, "All tags cleared");
    toast(say("All tags cleared"), kSuccess, kShortToast);
    loadTags();
    post(kTagCreated);
    post(kClipCreated);

    if (!env_.undoStack) return;
    // The undo stack may hold these steps longer than this session lives, so they keep a guarded
    // pointer. The rows are moved into the undo step, as this method no longer needs them.
    QPointer<TaggingSession> self(this);
    // Redo must delete the moments of the game that was cleared, even if another game is open by
    // then.
    const std::string clearedGame = *game;
    env_.undoStack->registerStep(
        say("Clear All"),
        [self, moments = std::move(moments), players = std::move(players)] {
            if (!self) return false;
            self->restoreMoments(moments, players);
            return true;
        },
        [self, clearedGame] {
            // A destroyed session gives an empty store, so the one test below covers both cases
            // and the step returns false.
            const MomentStore store = self ? self->momentStore() : MomentStore(nullptr);
            if (!store) return false;
            if (!store.deleteAllMoments(clearedGame)) return false;
            self->loadTags();
            self->post(kTagCreated);
            return true;
        });
}

// Puts back each moment with its layers and players. A row that fails is counted and the rest
// still go on, so the user sees one toast with the total and not one for each row.
void TaggingSession::restoreMoments(const std::vector<Moment>& moments,
                                    const std::vector<std::pair<std::string, std::vector<std::string>>>& players) {
    const MomentStore db = momentStore();
    if (!db) return;
    int failed = 0;
    for (const auto& m : moments) {
        std::vector<std::string> ids;
        // A moment with no entry keeps an empty list and is restored without players.
        for (const auto& [id, list] : players)
            if (id == m.id) ids = list;
        if (!db.restoreMoment(m, m.layers, ids)) ++failed;
    }
    if (failed > 0) {
        logLine(DiagnosticSeverity::error, DiagnosticSubsystem::app,
                std::to_string(failed) + " cleared moment(s) could not be restored");
        toast(say("Failed to restore %lld moments", {static_cast<long long>(failed)}), kError, kShortToast);
    }
    // Reloads after failures too, so the session shows exactly the rows that came back.
    loadTags();
    post(kTagCreated);
    post(kClipCreated);
}

// ---- Layers ----

void TaggingSession::addLabelToActiveTag(const LayerButton& button) {
    // The layer goes to the first target that applies: the moments selected on the timeline, then
    // the active moment, then the one under the playhead. Each case returns, so a press never
    // reaches two of them. Without a store the first two are skipped and the last reports that no
    // game is selected.
    const MomentStore db = momentStore();
    const auto labelNotAdded = [&](const auto& error) {
        logLine(DiagnosticSeverity::error, DiagnosticSubsystem::app, "Failed to add label");
        toast(say("Failed to add label"), kError, kShortToast);
        logLine(DiagnosticSeverity::error, DiagnosticSubsystem::moments, "Failed to add label: " + errorText(error));
    };
    const auto& selection = session_.timelineSelectedMomentIds.get();
    if (!selection.empty() && db) {
        // One transaction: every selected moment gets the layer once, or none does.
        const std::vector<std::string> ids(selection.begin(), selection.end());
        auto added = db.addLayerToMoments(ids, button.category, button.layerType);
        if (!added) {
            labelNotAdded(added.error());
            return;
        }
        // Holds just the moments that newly got the layer, so links run for those alone. Selecting
        // three clips of which one already has it gives two ids here, and the toast counts 2.
        const std::vector<std::string>& received = *added;
        for (const auto& id : received) applyLayerLinks(button, id);
        logLine(DiagnosticSeverity::success, DiagnosticSubsystem::moments,
                "layer value applied to " + std::to_string(received.size()) + " clip(s)");
        if (received.empty())
            toast(say("%@ is already on the selected clips", {localizedText(button.layerType)}), kWarning, kLayerToast);
        else
            toast(say("%1$@ → %2$lld clips", {localizedText(button.layerType), static_cast<long long>(received.size())}), kSuccess,
                  kLayerToast);
        post(kTagCreated);
        return;
    }
    if (const auto active = session_.activeTag.get(); active && db) {
        // Stored without a time of its own, unlike the playhead case further down, which records
        // the moment of the press.
        auto added = db.addLayer(active->id, button.category, button.layerType, std::nullopt);
        if (!added) {
            labelNotAdded(added.error());
            return;
        }
        logLine(DiagnosticSeverity::success, DiagnosticSubsystem::app, "label added to the active moment");
        toast(QString::fromStdString(localizedText(button.layerType)), kSuccess, kActiveLayerToast);
        applyLayerLinks(button, active->id);
        return;
    }
    const int64_t t = timestampMs();
    if (!gameId() || !db) {
        logLine(DiagnosticSeverity::warning, DiagnosticSubsystem::app, "No game selected");
        toast(say("No game selected"), kWarning, kShortToast);
        return;
    }
    // Looks at the session's list and not the database, so it finds only moments that have been
    // loaded.
    const auto moment = momentAt(t);
    if (!moment) {
        logLine(DiagnosticSeverity::warning, DiagnosticSubsystem::app, "No moment at current time");
        toast(say("No moment at current time"), kWarning, kShortToast);
        logLine(DiagnosticSeverity::warning, DiagnosticSubsystem::moments,
                "No moment found at timestamp " + std::to_string(t) + "ms");
        return;
    }
    auto added = db.addLayer(moment->id, button.category, button.layerType, t);
    if (!added) {
        labelNotAdded(added.error());
        return;
    }
    logLine(DiagnosticSeverity::success, DiagnosticSubsystem::moments, "layer value added to moment");
    toast(say("%1$@ → %2$@", {localizedText(button.layerType), localizedText(moment->momentCategory)}), kSuccess, kLayerToast);
    applyLayerLinks(button, moment->id);
}

// Follows links one level deep. Linked layers are written straight to the store without coming
// back here, so two layers that link to each other cannot loop. Removals run after additions, so a
// layer named in both lists ends up removed.
void TaggingSession::applyLayerLinks(const LayerButton& button, const std::string& momentId) {
    const auto& current = engine_.currentBlueprint();
    const MomentStore db = momentStore();
    if (!current || !db) return;
    // Links hold layer ids. An id the current blueprint does not have gives null and is skipped.
    const auto find = [&](const std::string& id) -> const LayerButton* {
        for (const auto& layer : current->layers)
            if (layer.id == id) return &layer;
        return nullptr;
    };
    // An unset list counts as empty. The result is dropped on purpose: a link that cannot be added
    // does not undo the layer the user pressed.
    for (const auto& id : button.activationLinks.value_or(std::vector<std::string>{}))
        if (const LayerButton* linked = find(id))
            (void)db.addLayer(momentId, linked->category, linked->layerType, std::nullopt);
    for (const auto& id : button.deactivationLinks.value_or(std::vector<std::string>{}))
        if (const LayerButton* linked = find(id)) db.removeLayer(momentId, linked->category, linked->layerType);
}

// Both ends count: a moment from 2000 to 5000 matches at 5000 but not at 5001, and an open one
// matches from its start onwards. Where moments overlap, the first in the list is returned.
std::optional<Moment> TaggingSession::momentAt(int64_t t) const {
    for (const auto& m : session_.allTags.get())
        if (m.startTimestampMs <= t && (!m.endTimestampMs || *m.endTimestampMs >= t)) return m;
    return std::nullopt;
}

// ---- Keys ----

bool TaggingSession::hotkeyMatches(const std::optional<std::string>& hotkey, const RoutedKey& key) {
    if (!hotkey) return false;
    const auto wanted = singleCharacter(trimBlanks(*hotkey));
    if (!wanted) return false;
    // Shift is allowed, since some characters cannot be typed without it. With command, option or
    // control held, the press is a shortcut and not a button's hotkey.
    const int64_t held = key.chord.modifiers.rawValue & ~KeyModifiers::shift;
    if ((held & (KeyModifiers::command | KeyModifiers::option | KeyModifiers::control)) != 0) return false;
    // What was typed decides when it is a single character, so a hotkey such as "?" works
    // whichever keys produce it on the user's layout. The key in the chord is used only otherwise.
    if (key.typedCharacter)
        if (const auto typed = singleCharacter(*key.typedCharacter)) return *typed == *wanted;
    // The wanted character is upper case by now, so this comparison relies on the chord's text
    // being upper case as well.
    if (const auto* character = std::get_if<KeyChord::Character>(&key.chord.key))
        return QString::fromStdString(character->text) == *wanted;
    return false;
}

bool TaggingSession::fireHotkey(const RoutedKey& key) {
    // Searches the whole blueprint, so a button hidden by the panel's search still answers to its
    // hotkey. Moment buttons come before layer buttons and the first match ends the search: a key
    // given to both fires only the moment.
    const auto& current = blueprint_.blueprint();
    if (!current) return false;
    // Copies: a press may replace the blueprint the buttons came from.
    for (const auto& button : current->moments)
        if (hotkeyMatches(button.hotkey, key)) {
            const MomentButton pressed = button;
            toggleTag(pressed);
            return true;
        }
    for (const auto& button : current->layers)
        if (hotkeyMatches(button.hotkey, key)) {
            const LayerButton pressed = button;
            addLabelToActiveTag(pressed);
            return true;
        }
    return false;
}

// True means there was an active moment and the key is used up, not that the end was stored. With
// none active, Escape is left for others to handle.
bool TaggingSession::endActiveTag() {
    if (!session_.activeTag.get()) return false;
    endCurrentTag();
    return true;
}

// Returns true when the key has been used. Keys typed into a text field are left alone, then the
// buttons' hotkeys are tried, then the keymap and last Escape, so a hotkey takes precedence over a
// transport action on the same key.
bool TaggingSession::handleKey(const RoutedKey& key) {
    if (key.isTyping) return false;
    if (fireHotkey(key)) return true;
    const auto action = key.keymap.action(key.chord, KeyScope::moments);
    if (action) {
        const std::string name = toString(*action);
        const bool playing = transport.isPlaying && transport.isPlaying();
        // Takes seconds for both cases. While playing it seeks; while paused it steps whole
        // frames, so 0.25 at 30 frames a second is 7.5, rounded to 8, and 0.025 is 0.75, rounded
        // to 1.
        const auto move = [&](double whilePlaying, double whilePaused) {
            if (playing) {
                if (transport.seekBy) transport.seekBy(whilePlaying);
            } else if (transport.step) {
                const double rate = transport.frameRate ? transport.frameRate() : 0;
                // An unset or unknown rate counts as 30 frames a second.
                const double perSecond = rate > 0 ? rate : 30;
                const double frames = std::round(std::abs(whilePaused) * perSecond);
                // At least one frame, because at 10 frames a second 0.025 rounds to 0 and the key
                // would do nothing.
                const int count = std::max(1, static_cast<int>(frames));
                transport.step(whilePaused < 0 ? -count : count);
            }
            // Counts as handled even if the transport has no seek or step function, so the key is
            // not passed on.
            return true;
        };
        if (name == "playPause") {
            if (transport.togglePlayPause) transport.togglePlayPause();
            return true;
        }
        if (name == "back") return move(-1, -0.025);
        if (name == "forward") return move(1, 0.025);
        if (name == "backLarge") return move(-5, -0.25);
        if (name == "forwardLarge") return move(5, 0.25);
        // Nudges seek by the same 0.033 seconds whether the video is playing or paused.
        if (name == "nudgeBack" || name == "nudgeForward") {
            if (transport.seekBy) transport.seekBy(name == "nudgeBack" ? -0.033 : 0.033);
            return true;
        }
        // Without a mute function this falls through, and unlike the actions above the key can
        // stay unhandled.
        if (name == "mute" && transport.toggleMute) {
            transport.toggleMute();
            return true;
        }
    }
    // Also reached when the keymap gives an action that none of the tests above handled.
    if (const auto* named = std::get_if<NamedKey>(&key.chord.key); named && *named == NamedKey::escape)
        return endActiveTag();
    return false;
}

void TaggingSession::openClipPlayerForId(const std::string& clipId) {
    const MomentStore* moments = env_.moments ? env_.moments() : nullptr;
    const auto gameId = env_.gameId ? env_.gameId() : std::nullopt;
    if (!moments || !(env_.hasProject && env_.hasProject()) || !gameId) {
        logLine(DiagnosticSeverity::error, DiagnosticSubsystem::moments, "No project/game available");
        return;
    }
    const auto clips = moments->getClips(*gameId);
    // Searched among the open game's clips as they are now stored, so an id from another game or
    // of a deleted clip is logged and opens nothing.
    const auto clip = std::ranges::find(clips, clipId, &Clip::id);
    if (clip == clips.end()) {
        logLine(DiagnosticSeverity::warning, DiagnosticSubsystem::moments, "Could not find clip with ID " + clipId);
        return;
    }
    if (env_.openClipPlayer) env_.openClipPlayer(*clip);
}

void TaggingSession::jumpToTag(const QVariantMap& userInfo, const QObject* ownNavigation) {
    // A notification can name the navigation it is meant for. One aimed at another window is
    // ignored; one with no target, or a null one, is accepted.
    if (const auto object = userInfo.value(QString::fromLatin1(kNotificationObject)); object.isValid()) {
        const QObject* target = object.value<QObject*>();
        if (target && target != ownNavigation) return;
    }
    const QVariant value = userInfo.value(QStringLiteral("timestampMs"));
    // Only a 64-bit integer is accepted; a plain int or a string is ignored. A value of 12500
    // seeks to 12.5 seconds.
    if (value.typeId() != QMetaType::LongLong) return;
    if (transport.seekTo) transport.seekTo(static_cast<double>(value.toLongLong()) / 1000.0);
}

// ---- Blueprint ----

std::vector<MomentButton> TaggingSession::filteredMoments() const {
    const auto& current = blueprint_.blueprint();
    if (!current) return {};
    const std::string& search = session_.searchText.get();
    if (search.empty()) return current->moments;
    // Lowered once here, because contains expects its needle in lower case. A button is kept if
    // its name, category or hotkey holds the text.
    const std::string needle = lower(search);
    std::vector<MomentButton> out;
    for (const auto& b : current->moments)
        if (contains(b.name, needle) || contains(b.category, needle) || (b.hotkey && contains(*b.hotkey, needle)))
            out.push_back(b);
    return out;
}

std::vector<LayerButton> TaggingSession::filteredLayers() const {
    const auto& current = blueprint_.blueprint();
    if (!current) return {};
    const std::string& search = session_.searchText.get();
    if (search.empty()) return current->layers;
    // Layers are matched on layer type and hotkey; their category is not searched.
    const std::string needle = lower(search);
    std::vector<LayerButton> out;
    for (const auto& b : current->layers)
        if (contains(b.layerType, needle) || (b.hotkey && contains(*b.hotkey, needle))) out.push_back(b);
    return out;
}

void TaggingSession::switchBlueprint(const std::string& blueprintId) { blueprint_.choose(blueprintId); }

void TaggingSession::setDefaultBlueprint(const std::string& blueprintId) { blueprint_.makeDefault(blueprintId); }

void TaggingSession::deleteMomentButton(const MomentButton& button) {
    if (!blueprint_.deleteMomentButton(button)) report("Failed to save blueprint", say("Failed to save blueprint"), 4);
}

bool TaggingSession::saveMomentButton(const MomentButton& button) {
    MomentButton saved = button;
    // The placeholder id is shared by every button not yet saved, so it must be replaced before
    // storing or new buttons could not be told apart. A button being edited keeps its id.
    if (saved.id == kNewMomentPlaceholderId) saved.id = newUuidString();
    if (blueprint_.saveMomentButton(saved)) return true;
    report("Failed to save blueprint", say("Failed to save blueprint"), 4);
    return false;
}

bool TaggingSession::saveLayerButton(const LayerButton& button) {
    if (blueprint_.saveLayerButton(button)) return true;
    report("Failed to save blueprint", say("Failed to save blueprint"), 4);
    return false;
}

// Logs the English key and shows the translated text. Placeholders such as %@ stay unfilled in the
// log where the caller passes the bare key. The severity is cast to DiagnosticSeverity and also
// picks the toast's style, so it must be a value of that enum.
void TaggingSession::report(const std::string& englishKey, const QString& shown, int severity) {
    const auto level = static_cast<DiagnosticSeverity>(severity);
    logLine(level, DiagnosticSubsystem::app, englishKey);
    const auto style = ToastStyle::of(level);
    toast(shown, {style.icon, style.tint}, kShortToast);
}

void TaggingSession::importBlueprintFromFile() {
    const auto file = env_.chooseImportFile ? env_.chooseImportFile() : std::nullopt;
    // A cancelled dialog or an unset callback ends here without a message.
    if (!file) return;
    auto imported = blueprint_.importBlueprint(*file);
    if (imported) {
        report("Imported \u201c%@\u201d", say("Imported \u201c%@\u201d", {imported->name}),
               static_cast<int>(DiagnosticSeverity::success));
        return;
    }
    using Kind = ProjectBlueprint::ImportFailure::Kind;
    switch (imported.error().kind) {
    // The user gets a general message, and the detailed reason goes only to the log.
    case Kind::notABlueprint:
        report("Not a valid blueprint file", say("Not a valid blueprint file"), static_cast<int>(DiagnosticSeverity::error));
        logLine(DiagnosticSeverity::error, DiagnosticSubsystem::moments,
                "Failed to import blueprint: " + imported.error().reason);
        return;
    // Here the reason fills the placeholder in the toast.
    case Kind::startsInALoop:
        report("This blueprint's buttons start each other in a loop: %@",
               say("This blueprint's buttons start each other in a loop: %@", {imported.error().reason}),
               static_cast<int>(DiagnosticSeverity::error));
        return;
    // The reason serves as the whole message, so it must already be fit to show to the user.
    case Kind::tooLarge:
        report(imported.error().reason, QString::fromStdString(imported.error().reason),
               static_cast<int>(DiagnosticSeverity::error));
        return;
    case Kind::notSaved:
        report("Failed to import blueprint", say("Failed to import blueprint"), static_cast<int>(DiagnosticSeverity::error));
        return;
    }
}

void TaggingSession::exportBlueprintToFile() {
    const auto& current = blueprint_.blueprint();
    if (!current) {
        report("No blueprint selected", say("No blueprint selected"), static_cast<int>(DiagnosticSeverity::warning));
        return;
    }
    // Copied before the dialog opens, because current refers to the live blueprint, which may
    // change while the user picks a file.
    const Blueprint exported = *current;
    const auto file = env_.chooseExportFile ? env_.chooseExportFile(exported) : std::nullopt;
    if (!file) return;
    // Written beside the target and renamed, so a failed export never leaves half a file.
    if (auto written = BlueprintFile::write(exported, *file); !written) {
        report("Failed to export blueprint", say("Failed to export blueprint"),
               static_cast<int>(DiagnosticSeverity::error));
        logLine(DiagnosticSeverity::error, DiagnosticSubsystem::moments, "Failed to export blueprint: " + written.error());
        return;
    }
    report("Exported \u201c%@\u201d", say("Exported \u201c%@\u201d", {exported.name}),
           static_cast<int>(DiagnosticSeverity::success));
}

// Starting values for the editor of a new button. The id marks it as unsaved until
// saveMomentButton gives it a UUID.
MomentButton TaggingSession::newMomentPlaceholder() {
    MomentButton button;
    button.id = kNewMomentPlaceholderId;
    button.color = "2979ff";
    button.isActive = false;
    button.durationType = MomentDurationType::eventBased;
    return button;
}

} // namespace vantorel

/*
 * Runs the data side of the playback screen: it reads a game's moments, notes, colours and players
 * on a worker thread, lands the result on the main thread and rebuilds what the screen shows from
 * it. Every reload goes through reloadData, whether it comes from an activation, a change made
 * here or a posted notice that waits out a timer first. The worker fills a LoadedGame and
 * applyReload moves it into the session, table and selection objects, then runs the filters and
 * the row order. A generation counter shared by the two ends decides whether a finished read still
 * counts.
 */
#include "screens/playback/PlaybackController.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSettings>

#include <nlohmann/json.hpp>
#include <QtConcurrent/QtConcurrentRun>

#include "engines/tagging/MomentTableRead.h"
#include "log/DiagnosticLog.h"
#include "records/Localized.h"
#include "records/PlaybackRows.h"
#include "engines/playback/PlaybackObservers.h"
#include "platform/media/MediaPlayer.h"
#include "ui/Alerts.h"
#include "services/AppLanguage.h"
#include "services/NotificationCenter.h"
#include "state/MomentsTableData.h"

namespace vantorel {

namespace {

const QString kTagCreatedText = QStringLiteral("TagCreated");
const QString kNoteCreatedText = QStringLiteral("NoteCreated");

// Gives the tint as hex digits without a leading "#". Severities not listed, such as the info that
// toast uses by default, take the last colour.
QString tintFor(DiagnosticSeverity severity) {
    switch (severity) {
    case DiagnosticSeverity::success: return QStringLiteral("5adc8c");
    case DiagnosticSeverity::warning: return QStringLiteral("f5c14e");
    case DiagnosticSeverity::error:
    case DiagnosticSeverity::critical: return QStringLiteral("ff5252");
    default: return QStringLiteral("2979ff");
    }
}

} // namespace

PlaybackController::PlaybackController(Environment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)) {
    // Both hooks are public members, so an owner can replace them after construction. This default
    // ignores the angle name and parents the player to the given owner, which then deletes it.
    makePlayer = [](const std::string&, QObject* owner) { return new MediaPlayer(owner); };
    confirm = [](const ConfirmationText& text) {
        Alert alert;
        alert.title = text.title;
        alert.text = text.message;
        alert.style = Alert::Style::warning;
        // The order matters: Cancel is index 0 and also the default button, the confirming button
        // is index 1, and only an answer of 1 counts as yes.
        alert.buttons = {AppLanguage::string("Cancel"), text.confirm};
        alert.defaultButton = 0;
        return Alerts::present(alert) == 1;
    };
    if (!env_.currentGameId) env_.currentGameId = [] { return std::optional<std::string>(); };
    if (!env_.currentProjectId) env_.currentProjectId = [] { return std::optional<std::string>(); };
    if (!env_.bundlePath) env_.bundlePath = [] { return std::optional<std::filesystem::path>(); };
    if (!env_.isShown) env_.isShown = [] { return true; };
    if (!env_.confirmBeforeDelete) env_.confirmBeforeDelete = [] { return true; };

    reloadTimer_.setSingleShot(true);
    reloadTimer_.setInterval(kReloadDebounceMs);
    connect(&reloadTimer_, &QTimer::timeout, this, &PlaybackController::reloadData);
    // Passing this as the context object ends the connection together with the controller, so the
    // lambda cannot run on a destroyed one.
    connect(&NotificationCenter::shared(), &NotificationCenter::posted, this, [this](const QString& name) {
        if (name == kTagCreatedText) scheduleReload();
        // A note written elsewhere (the notes editor, the clip player) shows in the table at once.
        if (name == kNoteCreatedText && env_.isShown())
            if (const auto gameId = env_.currentGameId()) loadNotes(*gameId);
    });
}

PlaybackController::~PlaybackController() {
    // The session outlives the controller, so the task it shows is cleared here, but only when
    // this controller has a load of its own.
    if (currentLoad_) session().loadClipTask = nullptr;
}

namespace {

// What a controller reads through when its window handed it no stores.
const MomentStore unboundMoments(nullptr);
const NoteStore unboundNotes(nullptr);
const GameStore unboundGames(nullptr);
const PlaylistStore unboundPlaylists(nullptr);

} // namespace

// The stores are looked up on each call and not kept. With none given, the static unbound store is
// returned, so callers get a valid reference either way.
const MomentStore& PlaybackController::momentStore() const { return env_.moments ? *env_.moments : unboundMoments; }
const NoteStore& PlaybackController::noteStore() const { return env_.notes ? *env_.notes : unboundNotes; }
const GameStore& PlaybackController::gameStore() const { return env_.games ? *env_.games : unboundGames; }
const PlaylistStore& PlaybackController::playlistStore() const {
    return env_.playlists ? *env_.playlists : unboundPlaylists;
}

// ---- Data ----

void PlaybackController::loadOverlayConfig() {
    const auto projectId = env_.currentProjectId();
    if (!projectId) return;
    const QByteArray stored = QSettings().value(QString::fromStdString(overlayConfigKey(*projectId))).toByteArray();
    if (stored.isEmpty()) return;
    try {
        // Parsing and conversion both finish before the assignment, so an exception from either
        // leaves the session's settings untouched.
        session().overlayConfig = nlohmann::json::parse(stored.toStdString()).get<OverlayConfig>();
    } catch (const std::exception&) {
        // An unreadable value keeps the settings in force.
    }
}

void PlaybackController::saveOverlayConfig(const OverlayConfig& config) {
    const auto projectId = env_.currentProjectId();
    if (!projectId) return;
    try {
        // dump throws on text that is not valid UTF-8. It runs before setValue, so a failure
        // leaves the stored value as it was.
        const std::string text = nlohmann::json(config).dump();
        QSettings().setValue(QString::fromStdString(overlayConfigKey(*projectId)), QByteArray::fromStdString(text));
    } catch (const std::exception&) {
    }
}

// Resets the filter state only; the rows on screen change when applyFilters runs next. The order
// snapshot goes too, so an order recorded under the old filters is not carried over.
void PlaybackController::clearAllFilters() {
    session().filterModel.clear();
    session().filterCategory = PlaybackSession::kAllCategories;
    session().selectedFilterPlayer = PlaybackSession::kAnyPlayer;
    session().selectedFilterPlayerId = std::nullopt;
    session().playerFilterMomentIds = std::nullopt;
    session().searchText = std::string();
    session().sortedOrderSnapshot = {};
    tableData().showOnlyStarred = false;
}

void PlaybackController::refreshOnActivation() {
    // The last test compares two optionals: a game loaded as "A" with "B" now open reloads, and so
    // does a loaded game when none is open any more.
    if (session().needsRefreshOnActivation || session().allMoments->empty()
        || session().momentsLoadedForGameId.get() != env_.currentGameId())
        reloadData();
    else
        reloadRoster(); // players added on the roster screen meanwhile reach the player filter
}

void PlaybackController::scheduleReload() {
    if (!env_.isShown()) return;
    // Starting a running QTimer begins its interval again: notices at 0, 100 and 250 ms give one
    // reload at 550 ms.
    reloadTimer_.start(); // a newer notice restarts the wait
}

void PlaybackController::reloadData() {
    // A reload asked for directly also covers a waiting notice, so the pending timer is dropped.
    reloadTimer_.stop();
    const auto gameId = env_.currentGameId();
    // Counted up before the early return, so a read still under way is discarded when it lands
    // even if no game is open by then.
    const uint64_t generation = ++reloadGeneration_;
    if (!gameId || !hasDatabase()) {
        // Nothing to read: what is on screen stays.
        session().momentsLoadedForGameId = gameId;
        return;
    }
    const std::string path = momentStore().databasePath();
    // The worker only carries this pointer along; it is tested on the main thread, where the
    // controller is destroyed, so the test and the call cannot be split by its deletion.
    QPointer<PlaybackController> self(this);
    const std::string game = *gameId;
    // The read leaves the main thread through an instance of its own, so it never outlives the
    // window's; the chip caches of a large game are built beside it, and for a game not on screen
    // yet the copies its rows will hold. Only the newest reload is applied.
    const bool newGame = session().momentsLoadedForGameId.get() != gameId;
    // The chip sets and blueprint buttons are copied in the capture list, still on the main
    // thread, so the worker does not touch session objects.
    const auto& chips = session().filterModel;
    (void)QtConcurrent::run([self, path, game, generation, newGame, buttons = blueprintButtons(),
                             reference = chips.reference.get(), union_ = chips.union_.get()] {
        auto read = MomentTableRead::read(path, game);
        LoadedGame loaded;
        loaded.moments = std::move(read.moments);
        loaded.customColumns = std::move(read.customColumns);
        loaded.colours = std::move(read.colours);
        loaded.notes = std::move(read.notes);
        loaded.players = std::move(read.players);
        // From here on the steps read the loaded moments, columns and notes, so they must follow
        // the moves above.
        loaded.caches = PlaybackFilterCaches::build(loaded.moments, buttons, loaded.customColumns);
        loaded.searchIndex = PlaybackSearchIndex::build(loaded.moments, loaded.notes);
        if (newGame) loaded.eventLogSpares = loaded.tableSpares = loaded.moments;
        loaded.chips = MomentFilterModel::work(reference, union_, loaded.moments);
        loaded.chips.buildSets(loaded.moments);
        // Kept beside the caches so that applyReload can tell whether the blueprint's colours
        // changed during the read.
        loaded.cacheSources = colourSources(buttons, loaded.customColumns);
        // Queued on the application object, which lives on the main thread and exists whether or
        // not the controller still does.
        QMetaObject::invokeMethod(
            qApp,
            [self, generation, game, loaded = std::move(loaded)]() mutable {
                if (self) self->applyReload(generation, game, std::move(loaded));
            },
            Qt::QueuedConnection);
    });
}

namespace {

// Lets a game's superseded rows go on a worker: freeing 100,000 moments is a frame's work.
template <class T>
void releaseOffMainThread(T held) {
    // An empty container is not worth a worker. Callers must move their container in, as a copy
    // would leave the costly freeing with them.
    if (held.empty()) return;
    (void)QtConcurrent::run([held = std::move(held)]() mutable { T().swap(held); });
}

} // namespace

void PlaybackController::applyReload(uint64_t generation, const std::string& gameId, LoadedGame loaded) {
    // With reload 5 started while 4 is still reading, 4 lands, finds the counter at 5 and changes
    // nothing. The stale flag below is therefore cleared only by a read that is applied.
    if (generation != reloadGeneration_) return;
    session().needsRefreshOnActivation = false;
    session().customColumns = std::move(loaded.customColumns);
    tableData().cellTextColors = std::move(loaded.colours);
    NotesByMoment oldNotes;
    tableData().momentNotesCache.modify([&](NotesByMoment& held) {
        // The old notes are swapped out and not overwritten, because assigning over them would
        // free them here on the main thread. The moments below are handled the same way.
        oldNotes.swap(held);
        held = std::move(loaded.notes);
    });
    releaseOffMainThread(std::move(oldNotes));
    tableData().momentPlayerIds = std::move(loaded.players);
    std::vector<Moment> oldMoments;
    session().allMoments.modify([&](std::vector<Moment>& held) {
        oldMoments.swap(held);
        held = std::move(loaded.moments);
    });
    releaseOffMainThread(std::move(oldMoments));
    // These three take the new moments, and the first also the new notes, so they come after both
    // are in place and before applyFilters uses the feed.
    feed_.adoptSearchIndex(std::move(loaded.searchIndex), session().allMoments, tableData().momentNotesCache);
    feed_.adoptSpareRows(std::move(loaded.eventLogSpares), std::move(loaded.tableSpares), session().allMoments);
    feed_.adoptAppliedChips(std::move(loaded.chips), session().filterModel, session().allMoments);
    reloadRoster();
    // A selected moment follows its stored form; a deleted one leaves the selection.
    if (const auto& selected = selection().selectedMoment.get()) {
        const auto& all = session().allMoments.get();
        const auto it = std::ranges::find(all, selected->id, &Moment::id);
        if (it == all.end()) selection().selectedMoment = std::nullopt;
        else if (!(*it == *selected)) selection().selectedMoment = *it;
    }
    // One pass over the game whatever the selection holds: a selection of every moment of a large
    // game searched moment by moment would freeze the window.
    selection().selectedMomentIds.modify([&](std::set<std::string>& ids) {
        // Ids with no moment in the new data drop out, so the selection holds only moments that
        // exist.
        std::set<std::string> kept;
        for (const Moment& moment : session().allMoments.get())
            if (ids.contains(moment.id)) kept.insert(moment.id);
        ids = std::move(kept);
    });
    // Caches built from the blueprint as it was when the read began serve unless it changed since.
    if (loaded.cacheSources == filterColourSources())
        adoptFilterCaches(std::move(loaded.caches), std::move(loaded.cacheSources));
    else
        refreshFilterCaches();
    applyFilters();
    // Spare rows still left after the filter run are taken back and freed on a worker.
    releaseOffMainThread(feed_.takeSpareRows());
    syncColumns();
    // True on a first load, and also when the selected moment was found deleted above. The new
    // UUID differs each time, so the trigger's value changes even if the same row is revealed
    // again.
    if (!selection().selectedMoment.get() && !session().allMoments->empty()) {
        selectMoment(session().allMoments->front());
        session().revealSelectionTrigger = QUuid::createUuid();
    }
    // Records the game that was read, not the one open now. If the game changed meanwhile,
    // refreshOnActivation sees the difference and reloads.
    session().momentsLoadedForGameId = gameId;
    emit dataReloaded();
}

void PlaybackController::applyFilters() {
    // The row order works on the filtered rows, so the filter must run first.
    feed_.filter(session(), tableData(), Localized::currentLocale());
    applyRowOrder();
}

bool PlaybackController::isNarrowed() const {
    return session().filterCategory.get() != PlaybackSession::kAllCategories || !session().searchText->empty() ||
           session().filterModel.isActive() || session().playerFilterMomentIds->has_value() ||
           tableData().showOnlyStarred;
}

QString PlaybackController::headerTitle() const {
    // Takes the total from all moments held and the shown count from the filtered event log rows.
    return playbackHeaderTitle(static_cast<int>(session().allMoments->size()),
                               static_cast<int>(tableData().eventLogRows->size()), isNarrowed());
}

int PlaybackController::starredMomentCount() const {
    return static_cast<int>(std::ranges::count_if(session().allMoments.get(), &Moment::isStarred));
}

// Counts at most 3: the chips as one however many are chosen, the player and starred-only.
// Category and search text are left out, so this can be 0 while isNarrowed is true.
int PlaybackController::activeFilterCount() const {
    return (session().filterModel.isActive() ? 1 : 0) + (session().playerFilterMomentIds->has_value() ? 1 : 0) +
           (tableData().showOnlyStarred ? 1 : 0);
}

std::vector<Moment> PlaybackController::selectedMoments() const {
    std::vector<Moment> chosen;
    for (const Moment& moment : session().allMoments.get())
        if (selection().selectedMomentIds->contains(moment.id)) chosen.push_back(moment);
    return chosen;
}

// ---- Shared helpers ----

void PlaybackController::refreshAfterChange() {
    reloadData();
    NotificationCenter::shared().post(kTagCreatedText);
}

void PlaybackController::toast(const ToastText& text, const QString& icon, DiagnosticSeverity severity) {
    // Each toast is also logged under its severity, so a failure shown to the user leaves a trace.
    DiagnosticLog::log(severity, DiagnosticSubsystem::app, text.logText());
    emit session().toastRequested(text, icon, tintFor(severity));
}

void PlaybackController::showFailure(const ToastText& text) {
    toast(text, QStringLiteral("exclamationmark.octagon.fill"), DiagnosticSeverity::error);
}

// An emptied confirm hook means yes, so the action goes ahead without a question.
bool PlaybackController::ask(const ConfirmationText& text) { return !confirm || confirm(text); }

} // namespace vantorel

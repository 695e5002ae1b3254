/*
 * Loads a game's moments and rows on a worker thread, adopts them on the main thread, and decides
 * when that has to happen. Change notices reload at once, after a short debounce, or when a
 * timeline screen is next shown. loadTags starts readGame in the thread pool, the future watcher
 * passes the result to applyLoaded, and a generation number makes results of superseded reads drop
 * out. Rows to draw go through showTracks, which also refreshes the selection cache. Replaced data
 * is freed on a worker.
 */
#include "screens/timeline/TimelineSession.h"

#include <algorithm>
#include <cmath>

#include <QThreadPool>
#include <QtConcurrent>

#include "engines/tagging/MomentBehaviorEngine.h"
#include "engines/tagging/GameMomentsRead.h"
#include "engines/tagging/MomentClipboard.h"
#include "engines/tagging/MomentStore.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "window/ProjectContext.h"
#include "screens/timeline/TimelineGeometry.h"
#include "screens/timeline/TimelineRows.h"
#include "services/NotificationCenter.h"
#include "services/SettingsManager.h"
#include "state/MomentFilterModel.h"
#include "state/MomentsSession.h"
#include "state/NavigationState.h"
#include "state/ScreenStates.h"
#include "state/WindowState.h"
#include "services/WindowUndoStack.h"

namespace vantorel {

namespace {

// The steady clock does not jump when the system time is changed. Its starting point is
// unspecified, so only differences between two readings mean anything.
double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool showsTimeline(AppScreen screen) {
    return screen == AppScreen::velView || screen == AppScreen::tagging || screen == AppScreen::playback ||
           screen == AppScreen::moments;
}

} // namespace

// The callbacks hold pointers and references into the context, so the context must outlive the
// window made here. Without a WindowState there is no timeline state, undo stack or filter model,
// and the null pointers say so.
TimelineWindow TimelineWindow::of(ProjectContext& context) {
    TimelineWindow window;
    window.navigation = NavigationState::of(context.navigationState());
    WindowState* state = WindowState::of(context.services());
    window.state = state ? &state->timeline() : nullptr;
    window.undoStack = state ? &state->undoStack() : nullptr;
    window.moments = &context.momentStore();
    window.games = &context.gameStore();
    window.filterModel = [state]() -> MomentFilterModel* { return state ? &state->screens().moments().filterModel : nullptr; };
    // Reads the blueprint at each call, so a reload gets the buttons of the one current at that
    // time.
    window.blueprintButtons = [&context] {
        const auto& blueprint = context.behaviorEngine().currentBlueprint();
        return blueprint ? blueprint->moments : std::vector<MomentButton>();
    };
    SyncedVideoPlayerManager* player = &context.playerManager();
    window.player = player;
    window.playerTime = [player] {
        // Zero would look like a real position, so an absent player gives a value that callers can
        // reject with isfinite.
        return player->playerCount() > 0 ? player->currentTime() : std::numeric_limits<double>::quiet_NaN();
    };
    window.playerDuration = [player] { return player->duration(); };
    window.seek = [player](double seconds) { player->seek(seconds); };
    const WindowNavigation* navigation = &context.navigationState();
    window.isActiveWindow = [navigation] { return ProjectContext::isActive(*navigation); };
    window.confirmBeforeDelete = [] { return SettingsManager::shared().confirmBeforeDelete(); };
    return window;
}

TimelineSession::TimelineSession(TimelineWindow window, MomentClipboard& clipboard, TimelineServices& services,
                                 QObject* parent)
    : QObject(parent), now(steadySeconds), window_(std::move(window)), clipboard_(clipboard), services_(services) {
    // From here on the state pointer is set, and the rest of the class uses it unchecked.
    // Navigation gets no such substitute and must be supplied by the caller.
    if (window_.state == nullptr) {
        ownState_ = std::make_unique<TimelineStateManager>();
        window_.state = ownState_.get();
    }
    for (QTimer* timer : {&tagDebounce_, &clipDebounce_, &blueprintDebounce_}) {
        timer->setSingleShot(true);
        timer->setInterval(kDebounceMs);
    }
    connect(&tagDebounce_, &QTimer::timeout, this, [this] { loadTags(); });
    connect(&clipDebounce_, &QTimer::timeout, this, [this] {
        loadClips();
        loadTags();
    });
    connect(&blueprintDebounce_, &QTimer::timeout, this, [this] {
        // The screen is tested when the timer fires, not when the notice arrives, so a screen
        // change during the delay is taken into account.
        if (timelineScreenShown()) loadTags();
        else needsRefreshWhenShown_ = true;
    });
    connect(&reloadWatcher_, &QFutureWatcher<std::shared_ptr<Loaded>>::finished, this, [this] {
        // result() needs a stored result, which a run that ended early does not have. The future
        // shares the pointer, so moving from it empties the object the future holds: it can be
        // adopted only once.
        if (reloadWatcher_.future().resultCount() > 0)
            if (const auto loaded = reloadWatcher_.result()) applyLoaded(std::move(*loaded));
    });
    connect(&clipboard_, &MomentClipboard::changed, this, &TimelineSession::changed);
}

// Waits for the read being watched. Superseded reads may still be running, but the lambda in
// loadTags holds copies and no pointer to the session.
TimelineSession::~TimelineSession() { reloadWatcher_.waitForFinished(); }

bool TimelineSession::isActive() const { return hostScreen && *hostScreen == window_.navigation->currentScreen(); }

// The pointer leads into allMoments_ and is valid only until the next reload replaces that vector.
// Copy the moment if it has to last longer.
const Moment* TimelineSession::moment(const std::string& id) const {
    const auto it = momentIndex_.find(id);
    return it == momentIndex_.end() ? nullptr : &allMoments_[it->second];
}

std::optional<std::string> TimelineSession::currentGameId() const { return window_.navigation->currentGameId(); }

std::optional<std::string> TimelineSession::currentProjectId() const {
    const auto& project = window_.navigation->currentProject();
    return project ? std::optional(project->id) : std::nullopt;
}

bool TimelineSession::timelineScreenShown() const { return showsTimeline(window_.navigation->currentScreen()); }

// ---- Reload ----

namespace {

// Frees a game's moments and rows on a worker: a hundred thousand moments take the main thread
// tens of milliseconds to free.
void releaseOffMainThread(TimelineSession::Loaded&& loaded) {
    // The shared pointer keeps the task copyable and cheap to hand over. Moving it into the lambda
    // leaves the worker as last owner, so the memory is released there and not here.
    auto held = std::make_shared<TimelineSession::Loaded>(std::move(loaded));
    QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held.reset(); });
}

} // namespace

// Works from its arguments alone and touches no member, which is what lets loadTags run it on a
// worker.
TimelineSession::Loaded TimelineSession::readGame(const std::string& databasePath, const std::string& gameId,
                                                  const std::string& projectId,
                                                  const std::vector<MomentButton>& buttons) {
    auto read = GameMomentsRead::read(databasePath, gameId, projectId);
    Loaded loaded;
    const double videoSeconds = read.videos ? TimelineRows::videoLengthSeconds(*read.videos) : 0;
    loaded.moments = std::move(read.moments);
    auto build = TimelineRows::build(loaded.moments, buttons, videoSeconds);
    loaded.tracks = std::move(build.tracks);
    loaded.duration = build.duration;
    loaded.order = std::move(read.rowOrder);
    loaded.index.reserve(loaded.moments.size());
    // Positions refer to the moments vector as it stands now, so it must not be reordered
    // afterwards. If an id occurs twice, emplace keeps the first position.
    for (size_t i = 0; i < loaded.moments.size(); ++i) loaded.index.emplace(loaded.moments[i].id, i);
    // Empty filters give the rows for the unfiltered case, sparing the main thread that work in
    // applyLoaded.
    loaded.unfiltered = TimelineRows::visibleTracks(loaded.tracks, loaded.moments, {}, loaded.order);
    loaded.unfilteredOverlay = TimelineOverlayIndex(*loaded.unfiltered);
    return loaded;
}

void TimelineSession::loadTags() {
    const auto game = currentGameId();
    const auto project = currentProjectId();
    const MomentStore store = momentStore();
    if (!game || !project || !store) {
        tracks_ = TimelineRows::defaultTracks();
        return;
    }
    ++reloadCount_;
    const uint64_t generation = ++generation_; // a newer reload supersedes this one
    // Asked for here, on the main thread, because the callback reaches into the window's context;
    // the worker gets the resulting list.
    auto buttons = window_.blueprintButtons();
    reloadWatcher_.setFuture(QtConcurrent::run(
        [path = store.databasePath(), game = *game, project = *project, buttons = std::move(buttons), generation] {
            auto loaded = std::make_shared<Loaded>(readGame(path, game, project, buttons));
            loaded->generation = generation;
            return loaded;
        }));
}

void TimelineSession::applyLoaded(Loaded loaded) {
    // If reads 4 and 5 were started, the result of 4 arrives to find generation_ at 5 and is
    // dropped.
    if (loaded.generation != generation_) {
        releaseOffMainThread(std::move(loaded));
        return;
    }
    if (loaded.duration) {
        // The longer of the two lengths wins: 2700 s from the read and 3000 s from the player give
        // 3000. An unknown player length counts as 0, and a read without a duration leaves the
        // total as it was.
        const double player = window_.playerDuration();
        totalDuration_ = std::max(*loaded.duration, std::isfinite(player) && player > 0 ? player : 0.0);
    }
    Loaded before; // the game shown until now
    before.moments = std::exchange(allMoments_, std::move(loaded.moments));
    // Left empty until it is filled below, so moment() finds nothing in between instead of
    // pointing at wrong positions.
    before.index = std::exchange(momentIndex_, {});
    before.tracks = std::exchange(tracks_, std::move(loaded.tracks));
    releaseOffMainThread(std::move(before));
    // A prepared index is taken over only when it has one entry per moment. Results that come
    // without one, say three moments and an empty index, get it built here.
    if (loaded.index.size() == allMoments_.size()) {
        momentIndex_ = std::move(loaded.index);
    } else {
        momentIndex_.reserve(allMoments_.size());
        for (size_t i = 0; i < allMoments_.size(); ++i) momentIndex_.emplace(allMoments_[i].id, i);
    }
    trackOrder_ = std::move(loaded.order);

    std::set<std::string> names;
    for (const auto& track : tracks_) names.insert(track.name);
    TimelineStateManager& state = *window_.state;
    // Filters naming rows that no longer exist are removed. The test comes first so that modify
    // runs only when there is something to erase.
    if (std::ranges::any_of(state.activeMomentFilters.get(), [&](const auto& n) { return !names.contains(n); }))
        state.activeMomentFilters.modify([&](auto& set) { std::erase_if(set, [&](const auto& n) { return !names.contains(n); }); });
    // Collecting the layer types visits every moment, so it is skipped while no layer filter is
    // set.
    if (!state.activeLayerFilters->empty()) {
        std::set<std::string> types;
        for (const auto& m : allMoments_)
            for (const auto& layer : m.layers) types.insert(layer.layerType);
        if (std::ranges::any_of(state.activeLayerFilters.get(), [&](const auto& t) { return !types.contains(t); }))
            state.activeLayerFilters.modify([&](auto& set) { std::erase_if(set, [&](const auto& t) { return !types.contains(t); }); });
    }
    // Must precede overlayMoment() below, which depends on the single chosen row.
    std::erase_if(rowSelection_.rows, [&](const auto& n) { return !names.contains(n); });
    // Comes after the pruning above, which may have removed the last filter and made the prepared
    // rows usable.
    if (loaded.unfiltered && !shownFilters().narrows())
        showTracks(std::move(*loaded.unfiltered), std::move(loaded.unfilteredOverlay));
    else
        refreshFilteredTracks();
    // Told without comparing ids, because a reload can bring new contents for the moment already
    // shown.
    if (onOverlayMomentChanged) {
        const auto overlay = overlayMoment();
        lastOverlayMomentId_ = overlay ? std::optional(overlay->id) : std::nullopt;
        onOverlayMomentChanged(overlay);
    }
    emit changed();
}

// Unlike loadTags, this reads on the calling thread, and the clips are in place when it returns.
void TimelineSession::loadClips() {
    const auto game = currentGameId();
    const MomentStore store = momentStore();
    if (!game || !currentProjectId() || !store) {
        clips_.clear();
        emit changed();
        return;
    }
    clips_ = store.getClips(*game);
    // Keeps the index inside the new list: 5 with three clips left becomes 2, and with none it
    // becomes 0.
    if (currentClipIndex_ >= static_cast<int>(clips_.size())) currentClipIndex_ = std::max(0, static_cast<int>(clips_.size()) - 1);
    emit changed();
}

void TimelineSession::appeared() {
    loadTags();
    loadClips();
    window_.navigation->loadGamesForCurrentProject();
    const double d = window_.playerDuration();
    // Only lengthens the total. The reload started above is applied later and works out the total
    // again from moments and player.
    if (std::isfinite(d) && d > 0 && d > totalDuration_) {
        totalDuration_ = d;
        emit changed();
    }
}

void TimelineSession::onTagCreated() {
    // However many notices arrive while no timeline is shown, they end in the one refresh that
    // screenDidChange makes.
    if (!timelineScreenShown()) {
        needsRefreshWhenShown_ = true;
        return;
    }
    tagDebounce_.start(); // restarting drops the pending one: one reload per burst
}

void TimelineSession::onBlueprintChanged() { blueprintDebounce_.start(); }

void TimelineSession::onClipCreated() {
    // A new clip is loaded without a delay and leaves the moments alone, whereas an updated one
    // also reloads them after the debounce.
    if (timelineScreenShown()) loadClips();
    else needsRefreshWhenShown_ = true;
}

void TimelineSession::onClipUpdated() {
    if (!timelineScreenShown()) {
        needsRefreshWhenShown_ = true;
        return;
    }
    clipDebounce_.start();
}

void TimelineSession::onGamesChanged() {
    if (window_.isActiveWindow()) window_.navigation->loadGamesForCurrentProject();
}

void TimelineSession::screenDidChange(AppScreen screen) {
    if (needsRefreshWhenShown_ && showsTimeline(screen)) {
        needsRefreshWhenShown_ = false;
        loadTags();
        loadClips();
    }
    // Sent for every screen change, since isActive() depends on the current screen.
    emit changed();
}

void TimelineSession::projectChanged() {
    loadTags();
    loadClips();
}

void TimelineSession::currentGameChanged(const std::optional<std::string>& from, const std::optional<std::string>& to) {
    // Cleared before the reload, so the new game is not narrowed by the old one's filters. Moving
    // to the same game keeps them.
    if (from != to) window_.state->clearFilters();
    loadTags();
    loadClips();
}

void TimelineSession::durationChanged(double seconds) {
    // Written this way round to reject a value that is not a number too, which a test for seconds
    // <= 0 would let through.
    if (!(seconds > 0)) return;
    std::optional<int64_t> latestEnd;
    for (const auto& m : allMoments_)
        if (m.endTimestampMs) latestEnd = std::max(latestEnd.value_or(*m.endTimestampMs), *m.endTimestampMs);
    // Leaves 5 percent of room after the latest end: 600000 ms gives 630 s, which wins over a 615
    // s video. Unlike appeared(), this can also shorten the total.
    const double fromMoments = latestEnd ? static_cast<double>(*latestEnd) / 1000 * 1.05 : 0;
    totalDuration_ = std::max(fromMoments, seconds);
    emit changed();
}

TimelineRows::Filters TimelineSession::shownFilters() const {
    const TimelineStateManager& state = *window_.state;
    MomentFilterModel* chips = window_.filterModel();
    TimelineRows::Filters filters;
    filters.activeMoments = state.activeMomentFilters;
    filters.activeLayers = state.activeLayerFilters;
    filters.referenceFiltersSet = state.hasReferenceFilters();
    filters.chipsActive = chips != nullptr && chips->isActive();
    // Points into the filter model and is not a copy, so the returned filters should be used at
    // once and not stored.
    if (chips) filters.workingSet = &chips->workingSetIds.get();
    return filters;
}

void TimelineSession::refreshFilteredTracks() {
    auto shown = TimelineRows::visibleTracks(tracks_, allMoments_, shownFilters(), trackOrder_);
    // Built while the rows are still here, because the next line moves them away.
    TimelineOverlayIndex overlay(shown);
    showTracks(std::move(shown), std::move(overlay));
}

void TimelineSession::showTracks(std::vector<TimelineTrack> shown, TimelineOverlayIndex overlay) {
    // Serves only as a container, so the replaced rows and index can go through the same worker
    // release as a whole game.
    Loaded before;
    before.unfiltered = std::exchange(filteredTracks_, std::move(shown));
    before.unfilteredOverlay = std::exchange(overlayIndex_, std::move(overlay));
    releaseOffMainThread(std::move(before));
    // The selected bar may have moved, vanished or come back with the new rows, so its cache is
    // renewed before the signals reach listeners.
    updateSelectedSegmentCache();
    emit rowsChanged();
    emit changed();
}

// ---- Notices ----

void TimelineSession::postTagCreated() const { NotificationCenter::shared().post(QStringLiteral("TagCreated")); }

// Posts the same notice as jump() but without a tagId, as there is only a time to go to.
void TimelineSession::postSeek(int64_t ms) const {
    // Only this window's players seek: the request names the window it comes from.
    NotificationCenter::shared().post(
        QStringLiteral("JumpToTag"),
        {{QStringLiteral("timestampMs"), QVariant::fromValue<qlonglong>(ms)},
         {QString::fromLatin1(kObjectKey), QVariant::fromValue<QObject*>(window_.navigation)}});
}

void TimelineSession::registerUndo(const QString& title, std::function<void()> undo, std::function<void()> redo) {
    if (window_.undoStack) window_.undoStack->registerUndo(title, std::move(undo), std::move(redo));
}

// The callbacks return bool, unlike those of registerUndo. Nothing is performed here: they are
// handed to the stack, or dropped when the window has none.
void TimelineSession::registerStep(const QString& title, std::function<bool()> perform, std::function<bool()> reverse) {
    if (window_.undoStack) window_.undoStack->registerStep(title, std::move(perform), std::move(reverse));
}

} // namespace vantorel

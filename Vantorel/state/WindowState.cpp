/*
 * Holds a window's own state and passes the context's calls on to the managers joined behind it.
 * Resets reach `others_` first, then the screens, undo stack or timeline kept here. For the menu
 * bar, views publish callbacks, and the readers walk each list from its newest entry backwards,
 * evaluating them at that moment. No result is cached, so a change inside a publisher has to raise
 * the menu notice.
 */
#include "state/WindowState.h"

#include <QClipboard>
#include <QGuiApplication>

#include "state/LiveCaptureSession.h"

namespace vantorel {

// Without managers a plain WindowServices with empty defaults stands in, so `others_` is called
// without null checks.
WindowState::WindowState(std::unique_ptr<WindowServices> others, WindowKeyRouter::CurrentScreen currentScreen)
    : others_(others ? std::move(others) : std::make_unique<WindowServices>()),
      screens_(std::make_unique<ScreenStates>()), currentScreen_(std::move(currentScreen)) {}

// Runs before the members are destroyed, so the screens are torn down while the undo stack and
// timeline still exist.
WindowState::~WindowState() { screens_->tearDown(); }

// Gives null when the services are not a WindowState.
WindowState* WindowState::of(WindowServices& services) { return dynamic_cast<WindowState*>(&services); }

WindowKeyRouter& WindowState::keyRouter() {
    if (!keyRouter_) keyRouter_ = std::make_unique<WindowKeyRouter>(currentScreen_);
    return *keyRouter_;
}

// Replaces the ScreenStates object, so a reference taken from screens() earlier must not be used
// afterwards.
void WindowState::tearDownScreens() {
    others_->tearDownScreens();
    screens_->tearDown();
    screens_ = std::make_unique<ScreenStates>(); // nothing of one analysis leaks into the next
}

void WindowState::clearUndo() {
    others_->clearUndo();
    undoStack_.clear();
}

void WindowState::clearTimeline() {
    others_->clearTimeline();
    timeline_.clearForAnalysisChange();
}

namespace {

// Drops the entries of publishers that are gone, and `publisher`'s own, before adding anew.
template <typename Entries>
void replaceEntry(Entries& entries, QObject* publisher, typename Entries::value_type::second_type value) {
    // Publishing again also moves a publisher to the back, making it the newest: after A, B, A the
    // list is B, A and A is asked first.
    std::erase_if(entries, [publisher](const auto& entry) { return !entry.first || entry.first == publisher; });
    entries.emplace_back(publisher, std::move(value));
}

} // namespace

void WindowState::watchPublisher(QObject* publisher) {
    // Qt clears QPointers before it emits `destroyed`, so a menu refreshed by this notice already
    // skips the entry. The unique connection keeps repeated publishing from raising it twice.
    if (publisher)
        QObject::connect(publisher, &QObject::destroyed, &menuNotice_, &MenuNotice::raise, Qt::UniqueConnection);
}

void WindowState::setPlaylistMenu(PlaylistMenuSource source) {
    playlistMenu_ = std::move(source);
    // "Paste Clips" follows what the clipboard holds, also when another window put it there.
    if (playlistMenu_ && !watchesClipboard_ && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Connected once per window and kept when the menu source is later cleared or replaced.
        watchesClipboard_ = true;
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &menuNotice_, &MenuNotice::raise);
    }
    notifyMenus();
}

std::optional<PlaylistMenuContext> WindowState::currentPlaylistMenu() const {
    return playlistMenu_ ? playlistMenu_() : std::nullopt;
}

void WindowState::publishMomentMenu(QObject* publisher, MomentMenuSource source) {
    replaceEntry(momentMenus_, publisher, std::move(source));
    watchPublisher(publisher);
    notifyMenus();
}

std::optional<MomentMenuContext> WindowState::currentMomentMenu() const {
    for (auto it = momentMenus_.rbegin(); it != momentMenus_.rend(); ++it) {
        if (!it->first || !it->second) continue;
        // A live publisher with nothing to offer is passed over, and an older one may answer.
        if (auto context = it->second()) return context;
    }
    return std::nullopt;
}

void WindowState::publishTrimTarget(QObject* publisher, TrimTarget target) {
    replaceEntry(trimTargets_, publisher, std::move(target));
    watchPublisher(publisher);
    notifyMenus();
}

// A target with an empty `active` function counts as active.
std::optional<TrimTarget> WindowState::activeTrimTarget() const {
    for (auto it = trimTargets_.rbegin(); it != trimTargets_.rend(); ++it)
        if (it->first && (!it->second.active || it->second.active())) return it->second;
    return std::nullopt;
}

void WindowState::publishRowSelection(QObject* publisher, RowSelectionSource source) {
    replaceEntry(rowSelections_, publisher, std::move(source));
    watchPublisher(publisher);
    notifyMenus();
}

std::optional<WindowState::RowSelectionMenu> WindowState::currentRowSelection() const {
    for (auto it = rowSelections_.rbegin(); it != rowSelections_.rend(); ++it) {
        if (!it->first || !it->second) continue;
        if (auto rows = it->second()) return rows;
    }
    return std::nullopt;
}

void WindowState::publishRosterImport(QObject* publisher, RosterImportSource source) {
    replaceEntry(rosterImports_, publisher, std::move(source));
    watchPublisher(publisher);
    notifyMenus();
}

std::function<void()> WindowState::currentRosterImport() const {
    for (auto it = rosterImports_.rbegin(); it != rosterImports_.rend(); ++it) {
        if (!it->first || !it->second) continue;
        if (auto start = it->second()) return start;
    }
    return {};
}

bool WindowState::takeIsUnderWay() const {
    if (others_->takeIsUnderWay()) return true;
    // Asks just for a capture session that exists; without one, no take can be running here.
    const LiveCaptureSession* capture = screens_->liveCaptureIfMade();
    return capture != nullptr && capture->takeIsUnderWay;
}

} // namespace vantorel

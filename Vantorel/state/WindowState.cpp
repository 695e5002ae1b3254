#include "state/WindowState.h"

#include "state/LiveCaptureSession.h"

namespace vantorel {

WindowState::WindowState(std::unique_ptr<WindowServices> others, WindowKeyRouter::CurrentScreen currentScreen)
    : others_(others ? std::move(others) : std::make_unique<WindowServices>()),
      screens_(std::make_unique<ScreenStates>()), currentScreen_(std::move(currentScreen)) {}

WindowState::~WindowState() { screens_->tearDown(); }

WindowState* WindowState::of(WindowServices& services) { return dynamic_cast<WindowState*>(&services); }

WindowKeyRouter& WindowState::keyRouter() {
    if (!keyRouter_) keyRouter_ = std::make_unique<WindowKeyRouter>(currentScreen_);
    return *keyRouter_;
}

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
    std::erase_if(entries, [publisher](const auto& entry) { return !entry.first || entry.first == publisher; });
    entries.emplace_back(publisher, std::move(value));
}

} // namespace

void WindowState::publishMomentMenu(QObject* publisher, MomentMenuSource source) {
    replaceEntry(momentMenus_, publisher, std::move(source));
}

std::optional<MomentMenuContext> WindowState::currentMomentMenu() const {
    for (auto it = momentMenus_.rbegin(); it != momentMenus_.rend(); ++it) {
        if (!it->first || !it->second) continue;
        if (auto context = it->second()) return context;
    }
    return momentMenu ? momentMenu() : std::nullopt;
}

void WindowState::publishTrimTarget(QObject* publisher, TrimTarget target) {
    replaceEntry(trimTargets_, publisher, std::move(target));
}

std::optional<TrimTarget> WindowState::activeTrimTarget() const {
    for (auto it = trimTargets_.rbegin(); it != trimTargets_.rend(); ++it)
        if (it->first && (!it->second.active || it->second.active())) return it->second;
    return std::nullopt;
}

bool WindowState::takeIsUnderWay() const {
    if (others_->takeIsUnderWay()) return true;
    const LiveCaptureSession* capture = screens_->liveCaptureIfMade();
    return capture != nullptr && capture->takeIsUnderWay;
}

} // namespace vantorel

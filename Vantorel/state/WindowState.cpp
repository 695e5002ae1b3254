#include "state/WindowState.h"

#include "state/LiveCaptureSession.h"

namespace vantorel {

WindowState::WindowState(std::unique_ptr<WindowServices> others, WindowKeyRouter::CurrentScreen currentScreen)
    : others_(others ? std::move(others) : std::make_unique<WindowServices>()),
      screens_(std::make_unique<ScreenStates>()), currentScreen_(std::move(currentScreen)) {}

WindowState::~WindowState() { screens_->tearDown(); }

WindowState* WindowState::of(const ProjectContext& context) { return dynamic_cast<WindowState*>(&context.services()); }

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

bool WindowState::takeIsUnderWay() const {
    if (others_->takeIsUnderWay()) return true;
    const LiveCaptureSession* capture = screens_->liveCaptureIfMade();
    return capture != nullptr && capture->takeIsUnderWay;
}

} // namespace vantorel

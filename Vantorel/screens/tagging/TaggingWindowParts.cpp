/*
 * Supplies a tagging screen with its session, undo stack and key router, one holder per project
 * context. The session and undo stack are asked of the context's WindowState first and created
 * here on first use only when there is none. The router is looked up in KeyDispatcher instead, per
 * widget window.
 */
#include "screens/tagging/TaggingWindowParts.h"

#include "engines/playback/SyncedVideoPlayerManager.h"
#include "keys/KeyDispatcher.h"
#include "keys/WindowKeyRouter.h"
#include "window/ProjectContext.h"
#include "state/MomentsSession.h"
#include "state/NavigationState.h"
#include "state/ScreenStates.h"
#include "state/WindowState.h"
#include "services/WindowUndoStack.h"

namespace vantorel {

TaggingWindowParts::TaggingWindowParts(ProjectContext& context, NavigationState& navigation)
    : QObject(&context), context_(context), navigation_(navigation) {
    setObjectName(QStringLiteral("taggingWindowParts"));
}

TaggingWindowParts::~TaggingWindowParts() = default;

TaggingWindowParts& TaggingWindowParts::of(ProjectContext& context, NavigationState& navigation) {
    // Finds the holder by object name among direct children, so the name set in the constructor
    // must match. When one exists, the navigation argument is not used.
    if (auto* parts = context.findChild<TaggingWindowParts*>(QStringLiteral("taggingWindowParts"),
                                                             Qt::FindDirectChildrenOnly))
        return *parts;
    return *new TaggingWindowParts(context, navigation);
}

MomentsSession& TaggingWindowParts::session() {
    if (auto* window = WindowState::of(context_.services())) return window->screens().moments();
    // A changed context id replaces the session, which ends references handed out earlier. Its
    // popped-out windows are closed first, while it still exists.
    if (!session_ || sessionFor_ != context_.id()) {
        if (session_) session_->closePoppedOutWindows();
        session_ = std::make_unique<MomentsSession>();
        sessionFor_ = context_.id();
    }
    return *session_;
}

WindowUndoStack& TaggingWindowParts::undoStack() {
    if (auto* window = WindowState::of(context_.services())) return window->undoStack();
    if (!undo_) undo_ = std::make_unique<WindowUndoStack>();
    return *undo_;
}

WindowKeyRouter* TaggingWindowParts::keyRouter(QWidget* window) {
    // Without a window nothing is created or registered, so the result can be null.
    if (!window) return router_;
    if (const auto registration = KeyDispatcher::registration(window); registration && registration->router)
        return registration->router;
    if (!router_) {
        // The guarded pointer lets the router report no screen once the navigation state is gone.
        QPointer<NavigationState> navigation(&navigation_);
        router_ = new WindowKeyRouter(
            [navigation]() -> std::optional<AppScreen> {
                return navigation ? std::optional(navigation->currentScreen()) : std::nullopt;
            },
            this);
    }
    KeyDispatcher::registerWindow(window, router_);
    return router_;
}

} // namespace vantorel

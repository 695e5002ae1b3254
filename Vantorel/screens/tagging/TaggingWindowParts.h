#pragma once

#include <memory>
#include <string>

#include <QObject>
#include <QPointer>

namespace vantorel {

class MomentsSession;
class NavigationState;
class ProjectContext;
class WindowKeyRouter;
class WindowUndoStack;

// What the tagging screen needs of its window beyond the context: the tagging state, the undo
// history and the key router. A window whose context carries a WindowState lends its own; any
// other gets them here, kept with its context, so they outlive the screen's view. The state is
// started afresh whenever the window shows another analysis.
class TaggingWindowParts : public QObject {
    Q_OBJECT
public:
    static TaggingWindowParts& of(ProjectContext& context, NavigationState& navigation);

    MomentsSession& session();
    WindowUndoStack& undoStack();
    // The window's router; made and bound to `window` when the window has none yet.
    WindowKeyRouter* keyRouter(QWidget* window);

private:
    TaggingWindowParts(ProjectContext& context, NavigationState& navigation);
    ~TaggingWindowParts() override;

    ProjectContext& context_;
    NavigationState& navigation_;
    std::unique_ptr<MomentsSession> session_;
    std::string sessionFor_;
    std::unique_ptr<WindowUndoStack> undo_;
    QPointer<WindowKeyRouter> router_;
};

} // namespace vantorel

#pragma once

#include <optional>
#include <string>

class QObject;

namespace vantorel {

// The window's navigation as the assistant's actions read and move it; the window's
// NavigationState provides it.
class AssistantNavigation {
public:
    virtual ~AssistantNavigation() = default;
    virtual std::optional<std::string> currentProjectId() const = 0;
    virtual std::optional<std::string> currentGameId() const = 0;
    virtual void selectGame(const std::string& gameId) = 0;
    // Shows the blueprint editor.
    virtual void showBlueprints() = 0;
    // What "JumpToTag" names as its object, so only this window's player jumps.
    virtual QObject* notificationObject() = 0;
};

} // namespace vantorel

#pragma once

#include <cstdint>
#include <string>

namespace vantorel {

// What the application answers when the update driver is about to put a prompt in front of
// the user.
class UpdateUserDriverDelegate {
public:
    virtual ~UpdateUserDriverDelegate() = default;
    virtual bool supportsGentleScheduledUpdateReminders() const = 0;
    // Whether the driver may show a scheduled update itself now.
    virtual bool shouldHandleShowingScheduledUpdate(bool immediateFocus) const = 0;
    // The driver is about to handle an update; when it will not show it itself, the application
    // brings it up later through checkForUpdates().
    virtual void willHandleShowingUpdate(bool handleShowing, const std::string& displayVersion) = 0;
    virtual void didGiveUserAttention() = 0;
    virtual void willFinishUpdateSession() = 0;
};

// The software-update machinery the application starts at launch: finds newer versions and
// shows the standard prompt.
class UpdateDriver {
public:
    virtual ~UpdateDriver() = default;
    // The driver's own record of having run before; set once it has started.
    virtual bool hasLaunchedBefore() const = 0;
    virtual void start(UpdateUserDriverDelegate& delegate) = 0;
    virtual bool sessionInProgress() const = 0;
    // A check on the user's behalf: shows the standard prompt, that of a session in progress first.
    virtual void checkForUpdates() = 0;
};

} // namespace vantorel

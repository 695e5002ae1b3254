#pragma once

#include <functional>
#include <optional>
#include <string>

#include "project/ProjectBundle.h"
#include "records/CaptureModel.h"

namespace vantorel {

class DatabaseManager;
class ToastManager;

// The way the live capture screen brings a finished take into the open analysis
// (`RecordingRescue::importOrKeep`), so that it never reaches the database; it keeps nothing but
// the database it was given, which may be none (the take is then kept aside).
class RecordingStore {
public:
    explicit RecordingStore(DatabaseManager* database) : database_(database) {}
    explicit operator bool() const { return database_ != nullptr; }

    void importOrKeep(const LiveTake& take, const std::optional<std::string>& gameId, ToastManager& toasts,
                      const std::optional<ProjectBundle>& bundle, std::function<void()> done = {}) const;

private:
    DatabaseManager* database_;
};

} // namespace vantorel

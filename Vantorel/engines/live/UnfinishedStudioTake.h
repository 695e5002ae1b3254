#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "records/Blueprint.h"
#include "records/CaptureModel.h"

namespace vantorel {

// A studio take that ended but has not yet been saved as an analysis: written beside its session
// database when the take ends and removed once the take is saved, so that a take whose question
// was never answered (the application was killed) is found and offered again at the next start.
struct UnfinishedStudioTake {
    static constexpr const char* kFileName = "unfinished-take.json";

    std::filesystem::path sessionDir;   // the session's folder, which holds "session.db"
    std::string gameId;                 // the take's game in the session database
    std::filesystem::path bundle;       // the studio bundle folder the take was recorded for
    std::optional<std::filesystem::path> video;
    std::optional<Blueprint> blueprint;
    CaptureQuality quality = CaptureQuality::medium;
    bool videoIsInFolder = false;

    // Writes the take beside its session database; false (logged) when it could not be written.
    bool remember() const;
    // The take was saved: nothing is left to offer.
    static void forget(const std::filesystem::path& sessionDir);
    static bool isUnfinished(const std::filesystem::path& sessionDir);
    // The takes left unfinished under the sessions folder `root`, oldest first; unreadable ones are
    // logged and left where they are.
    static std::vector<UnfinishedStudioTake> find(const std::filesystem::path& root);
};

} // namespace vantorel

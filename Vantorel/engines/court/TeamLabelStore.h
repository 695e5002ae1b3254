#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "court/TeamLabels.h"

namespace vantorel {

// The names given to the heatmap's teams, per video, in "<video path>.teams.json" beside it. Every
// call reads the file; nothing is kept in memory. Main thread.
struct TeamLabelStore {
    static constexpr const char* kSuffix = ".teams.json";
    static constexpr const char* kDamagedSuffix = ".damaged";

    struct Outcome {
        std::error_code writeError;      // the new file could not be written; the old one stands
        bool setAsideDamaged = false;     // an unreadable file was kept as "<file>.damaged"
    };

    static std::filesystem::path file(const std::filesystem::path& videoFile);
    static std::vector<TeamLabel> labels(const std::filesystem::path& videoFile);
    static std::optional<std::string> name(const std::string& hex, const std::filesystem::path& videoFile);
    // Stores a name for a jersey colour (a blank name removes the label it matches). A damaged file
    // is set aside rather than replaced, so its names can still be recovered.
    static Outcome setName(const std::string& name, const std::string& hex, const std::filesystem::path& videoFile);
};

} // namespace vantorel

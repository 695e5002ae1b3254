#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace vantorel {

// One file of an angle's footage; for a joined angle, its length as probed places it on the
// timeline (each part starts where the previous one ended).
struct FootagePart {
    std::filesystem::path file;
    double durationSeconds = 0; // 0 for a single file whose length was not probed
    bool hasVideo = true;
    bool hasAudio = true;
};

// What one camera angle plays: a single file, or parts joined end to end. A placeholder stands
// for a joined angle whose parts could not be joined; it plays nothing.
struct AngleAsset {
    std::vector<FootagePart> parts;
    bool joined = false;
    bool isPlaceholder = false;
    // Positions (from 0) of the joined files that were left out, ascending.
    std::vector<size_t> skippedParts;

    // The file behind a single-file angle; none for joined footage and placeholders.
    std::optional<std::filesystem::path> singleFile() const {
        if (joined || isPlaceholder || parts.size() != 1) return std::nullopt;
        return parts.front().file;
    }
    double durationSeconds() const {
        double total = 0;
        for (const auto& part : parts) total += part.durationSeconds;
        return total;
    }
    bool hasAudio() const {
        for (const auto& part : parts)
            if (part.hasAudio) return true;
        return false;
    }
};

using AngleAssetPtr = std::shared_ptr<const AngleAsset>;

} // namespace vantorel

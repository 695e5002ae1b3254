/*
 * Reads and writes the team names kept beside each video. labels() answers an empty list for a
 * missing and a damaged file alike, and name() searches that list; setName() tells the two cases
 * apart, because it is about to write. It changes the list read from disk and writes the whole
 * file again, so the names of other colours are carried over.
 */
#include "engines/court/TeamLabelStore.h"

#include <fstream>
#include <sstream>

#include "support/AtomicFile.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// None when the file is missing; an empty text read means a damaged file too.
std::optional<std::string> teamsText(const fs::path& path) {
    std::error_code error;
    if (!fs::exists(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    return text.str();
}

} // namespace

fs::path TeamLabelStore::file(const fs::path& videoFile) {
    fs::path path = videoFile;
    // Appends to the full file name: "game.mp4" becomes "game.mp4.teams.json", so videos that
    // differ only in extension keep separate files.
    path += kSuffix;
    return path;
}

std::vector<TeamLabel> TeamLabelStore::labels(const fs::path& videoFile) {
    const auto text = teamsText(file(videoFile));
    if (!text) return {};
    return TeamLabels::read(*text).value_or(std::vector<TeamLabel>{});
}

std::optional<std::string> TeamLabelStore::name(const std::string& hex, const fs::path& videoFile) {
    return TeamLabels::name(labels(videoFile), hex);
}

TeamLabelStore::Outcome TeamLabelStore::setName(const std::string& name, const std::string& hex,
                                                const fs::path& videoFile) {
    Outcome outcome;
    const fs::path path = file(videoFile);
    std::vector<TeamLabel> current;
    if (const auto text = teamsText(path)) {
        if (auto read = TeamLabels::read(*text)) {
            current = std::move(*read);
        } else {
            fs::path aside = path;
            aside += kDamagedSuffix;
            std::error_code error;
            // The damaged file must be moved before the write below takes its place; the new file
            // then starts from an empty list.
            fs::rename(path, aside, error);
            if (error) return {error, false}; // never overwrite names that could still be recovered
            outcome.setAsideDamaged = true;
        }
    }
    outcome.writeError = writeFileReplacing(path, TeamLabels::write(TeamLabels::setting(std::move(current), name, hex)));
    return outcome;
}

} // namespace vantorel

/*
 * Works out what the playlist screen shows and where things go: the stage, clip positions, row
 * order, scroll anchors, insets and labels, and copies picked media into the bundle. Apart from
 * the media functions at the end, results depend on the arguments alone. Rows and clips are
 * separate lists joined by clip id, and clipIndexForRow makes that join for stagedClipIndex and
 * clipCounterPosition. copyMediaIntoBundle gets its file names from freeMediaName, which only
 * looks at the disk and reserves nothing.
 */
#include "screens/playlists/PlaylistScreenRules.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>
#include <unordered_set>

#include <fmt/format.h>

#include "records/PlaylistItemOrder.h"
#include "support/Uuid.h"

namespace vantorel::PlaylistScreenRules {

namespace fs = std::filesystem;

std::optional<int64_t> clipIndexForRow(const std::vector<PlaylistItemKind>& rows,
                                       const std::vector<PlaylistClipWithMetadata>& clips, int64_t row) {
    if (row < 0 || row >= static_cast<int64_t>(rows.size())) return std::nullopt;
    const auto* clip = rows[static_cast<size_t>(row)].clipRow();
    if (!clip) return std::nullopt;
    // A row's number can't serve as the clip's index, because slides and videos take up rows as
    // well. With rows slide, clip A, clip B, row 2 gives index 1.
    const auto it = std::ranges::find(clips, clip->clip.id, [](const PlaylistClipWithMetadata& c) { return c.clip.id; });
    if (it == clips.end()) return std::nullopt;
    return it - clips.begin();
}

Stage stage(bool hasPlaylist, const std::optional<PlaylistCustomItem>& selectedCustom, bool presenting,
            bool hasClips) {
    if (!hasPlaylist) return Stage::noPlaylist;
    // A selected custom item is handled before the clips are considered, so a playlist holding
    // only slides shows its slide and not the empty stage. A video without media falls through to
    // customItem.
    if (selectedCustom) {
        if (presenting) return Stage::presentingCustom;
        if (selectedCustom->itemType == PlaylistItemType::video && selectedCustom->hasMedia()) return Stage::customVideo;
        return Stage::customItem;
    }
    return hasClips ? Stage::clip : Stage::emptyPlaylist;
}

std::optional<int64_t> stagedClipIndex(const std::vector<PlaylistItemKind>& rows,
                                       const std::vector<PlaylistClipWithMetadata>& clips,
                                       std::optional<int64_t> selectedRow) {
    const int64_t index = clipIndexForRow(rows, clips, selectedRow.value_or(0)).value_or(0);
    // An index that was found is in range and the fallback is 0, so this holds back only an empty
    // clip list.
    if (index >= static_cast<int64_t>(clips.size())) return std::nullopt;
    return index;
}

std::optional<std::vector<std::string>> reorderedIds(const std::vector<std::string>& ids,
                                                     const std::set<std::string>& multiSelected,
                                                     const std::string& draggedId, const std::string& targetId) {
    const auto source = std::ranges::find(ids, draggedId);
    const auto target = std::ranges::find(ids, targetId);
    if (source == ids.end() || target == ids.end() || source == target) return std::nullopt;
    const int64_t from = source - ids.begin();
    const int64_t to = target - ids.begin();
    // A selection of one row takes the plain path below, as does a dragged row outside the
    // selection.
    if (multiSelected.contains(draggedId) && multiSelected.size() >= 2) {
        const std::unordered_set<std::string> selected(multiSelected.begin(), multiSelected.end());
        return PlaylistReorderMath::moveSelection(ids, selected, from, targetId, to);
    }
    std::vector<std::string> moved = ids;
    std::string row = moved[static_cast<size_t>(from)];
    moved.erase(moved.begin() + from);
    // `to` is still the target's index from before the erase, which is what puts the row behind or
    // before the target. In a b c d, dropping a on c erases a and inserts at 2, giving b c a d;
    // dropping d on b inserts at 1, giving a d b c.
    moved.insert(moved.begin() + to, std::move(row));
    return moved;
}

// Positions are in seconds and the clip's bounds in milliseconds. For a clip from 10000 to 20000,
// going back 5 from 12 stops at 10, and going on 5 from 18 stops at 20.
double skipTarget(double nowSeconds, double bySeconds, int64_t startMs, int64_t endMs) {
    const double target = nowSeconds + bySeconds;
    if (bySeconds < 0) return std::max(static_cast<double>(startMs) / 1000.0, target);
    return std::min(static_cast<double>(endMs) / 1000.0, target);
}

bool stepBackRestarts(double secondsIntoItem, bool playing) { return playing || secondsIntoItem >= 0.5; }

double libraryHeaderPadding(double columnWidth) {
    // Grows in a straight line between the two widths: at 250 the fraction is 0.5 and the inset 9.
    return 6 + 6 * std::clamp((columnWidth - 220) / 60, 0.0, 1.0);
}

double itemsHeaderPadding(double columnWidth) {
    if (columnWidth < 220) return 8;
    // The early return covers narrow columns, so only the upper end needs a cap. At 280 the
    // fraction is 0.5 and the inset 12.
    return 8 + 8 * std::min(1.0, (columnWidth - 220) / 120);
}

std::string speakerIcon(double volume) {
    // Each limit belongs to the louder symbol: exactly 0.33 shows two waves and exactly 0.66
    // three.
    if (volume <= 0) return "speaker.slash.fill";
    if (volume < 0.33) return "speaker.wave.1.fill";
    if (volume < 0.66) return "speaker.wave.2.fill";
    return "speaker.wave.3.fill";
}

int64_t clipCounterPosition(const std::vector<PlaylistItemKind>& rows,
                            const std::vector<PlaylistClipWithMetadata>& clips, std::optional<int64_t> selectedRow) {
    // Counts from 1 and never gives 0, even when there are no clips.
    return 1 + clipIndexForRow(rows, clips, selectedRow.value_or(0)).value_or(0);
}

std::string clockText(int64_t milliseconds) {
    // Negative times become 0:00. Minutes run on past the hour: 3 600 000 ms is 60:00.
    const int64_t seconds = std::max<int64_t>(0, milliseconds) / 1000;
    return fmt::format("{}:{:02}", seconds / 60, seconds % 60);
}

std::optional<double> keepVisibleAnchor(double top, double bottom, double height) {
    // Without a height the divisions below have no meaning, so the answer is the centre.
    if (!(height > 0)) return 0.5;
    // The margins are 12 above and 16 below, and the anchor lies 4 further in. At a height of 400,
    // a top under 12 gives 16/400 = 0.04, and a bottom beyond 384 gives 380/400 = 0.95.
    if (top < 12) return std::max(0.0, (12.0 + 4.0) / height);
    if (bottom > height - 16) return std::min(1.0, (height - 16.0 - 4.0) / height);
    return std::nullopt;
}

std::string trimmed(const std::string& text) {
    constexpr const char* blanks = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(blanks);
    // Covers empty and all-blank text; past this point a last non-blank character is sure to
    // exist.
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::optional<std::string> trimmedOrNone(const std::string& text) {
    std::string t = trimmed(text);
    if (t.empty()) return std::nullopt;
    return t;
}

fs::path freeMediaName(const fs::path& folder, const std::string& fileName, int64_t secondsSince1970) {
    std::error_code ec;
    fs::path candidate = folder / fileName;
    if (!fs::exists(candidate, ec)) return candidate;
    const fs::path name(fileName);
    // Only the last extension is split off: "game.v2.mp4" at second 100 becomes "game.v2_100.mp4".
    const std::string stem = name.stem().string();
    const std::string extension = name.extension().string(); // with its dot, or empty
    candidate = folder / fmt::format("{}_{}{}", stem, secondsSince1970, extension);
    for (int n = 2; fs::exists(candidate, ec); ++n)
        candidate = folder / fmt::format("{}_{}_{}{}", stem, secondsSince1970, n, extension);
    return candidate;
}

MediaCopy copyMediaIntoBundle(const fs::path& source, const fs::path& bundleFolder) {
    if (bundleFolder.empty()) return {std::nullopt, "no project bundle to copy imported media into"};
    const fs::path media = bundleFolder / "media";
    std::error_code ec;
    // A folder that is already there is no error, so repeated imports pass through here.
    fs::create_directories(media, ec);
    if (ec) return {std::nullopt, "Could not create media directory: " + ec.message()};
    if (!fs::is_regular_file(source, ec)) return {std::nullopt, "Could not copy media file: not a regular file"};
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const fs::path target = freeMediaName(media, source.filename().string(), seconds);
    // Lies in the same folder as the final name, so the rename doesn't have to cross file systems.
    // The fresh UUID keeps copies running side by side apart.
    const fs::path partial = media / ("." + newUuidString() + ".partial");
    fs::copy_file(source, partial, fs::copy_options::overwrite_existing, ec);
    if (!ec) {
        // A name taken meanwhile is never overwritten: the copy goes to the next free one.
        fs::path finalName = target;
        std::error_code exists;
        // fs::rename replaces a file that has the new name, and the copy may have taken a while,
        // so the name is checked again just before.
        if (fs::exists(finalName, exists)) finalName = freeMediaName(media, source.filename().string(), seconds);
        fs::rename(partial, finalName, ec);
        if (!ec) return {finalName, {}};
    }
    // Reached when the copy or the rename failed. The clean-up has its own error code so that `ec`
    // still holds the reason for the message below.
    std::error_code ignored;
    fs::remove(partial, ignored);
    return {std::nullopt, "Could not copy media file: " + ec.message()};
}

} // namespace vantorel::PlaylistScreenRules

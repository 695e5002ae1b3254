#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "records/PlaylistClipWithMetadata.h"
#include "records/PlaylistCustomItem.h"

namespace vantorel {

// The small rules of the playlist screen, apart from its widgets so that tests drive them.
namespace PlaylistScreenRules {

// What the centre of the screen shows, first match wins.
enum class Stage { noPlaylist, presentingCustom, customVideo, customItem, emptyPlaylist, clip };

// The row's clip's position among the clips; none when the row is not a clip or out of range.
std::optional<int64_t> clipIndexForRow(const std::vector<PlaylistItemKind>& rows,
                                       const std::vector<PlaylistClipWithMetadata>& clips, int64_t row);
Stage stage(bool hasPlaylist, const std::optional<PlaylistCustomItem>& selectedCustom, bool presenting,
            bool hasClips);
// The clip the clip stage shows: the selected row's, else the first.
std::optional<int64_t> stagedClipIndex(const std::vector<PlaylistItemKind>& rows,
                                       const std::vector<PlaylistClipWithMetadata>& clips,
                                       std::optional<int64_t> selectedRow);

// The row ids after dropping `draggedId` onto `targetId`: the whole multi-selection as one block
// when it holds the dragged row and at least two rows, else the dragged row alone (behind the
// target when dragged down, before it when dragged up). None when nothing moves.
std::optional<std::vector<std::string>> reorderedIds(const std::vector<std::string>& ids,
                                                     const std::set<std::string>& multiSelected,
                                                     const std::string& draggedId, const std::string& targetId);

// A 5 s jump from `nowSeconds`, kept inside the clip's effective range.
double skipTarget(double nowSeconds, double bySeconds, int64_t startMs, int64_t endMs);
// Shift-Tab: whether it restarts the current item (playing, or half a second or more into it)
// rather than going to the previous row.
bool stepBackRestarts(double secondsIntoItem, bool playing);
// The speaker symbol for a volume of 0 … 1.
std::string speakerIcon(double volume);
// "Clip 3 of 12": the position among the clips of the selected row (1 when it is not a clip).
int64_t clipCounterPosition(const std::vector<PlaylistItemKind>& rows,
                            const std::vector<PlaylistClipWithMetadata>& clips, std::optional<int64_t> selectedRow);
// "m:ss" of whole seconds, cut (59 999 ms is 0:59).
std::string clockText(int64_t milliseconds);

// Where to scroll so that a row spanning `top` … `bottom` in a viewport `height` high shows: the
// anchor (0 top, 1 bottom), or none when it already shows.
std::optional<double> keepVisibleAnchor(double top, double bottom, double height);

// The side columns' header insets, which grow with the column: the library's 6 points at 220
// wide or less to 12 from 280 on; the item list's 8 points up to 220 wide to 16 from 340 on.
double libraryHeaderPadding(double columnWidth);
double itemsHeaderPadding(double columnWidth);

// Text typed in a sheet without white space at either end; an empty result is none.
std::string trimmed(const std::string& text);
std::optional<std::string> trimmedOrNone(const std::string& text);

// A name for a copy of `fileName` in `folder` that nothing uses yet: the name itself, else
// "<stem>_<seconds>.<ext>", else "<stem>_<seconds>_2.<ext>" and so on.
std::filesystem::path freeMediaName(const std::filesystem::path& folder, const std::string& fileName,
                                    int64_t secondsSince1970);
// Copies a picked media file into the bundle's "media" folder under a free name, through a
// ".partial" file renamed into place, so that no half copy is ever named. The copy's path, or the
// reason it failed.
struct MediaCopy {
    std::optional<std::filesystem::path> path;
    std::string failure;
};
MediaCopy copyMediaIntoBundle(const std::filesystem::path& source, const std::filesystem::path& bundleFolder);

} // namespace PlaylistScreenRules

} // namespace vantorel

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "records/Clip.h"
#include "records/Layer.h"
#include "records/Moment.h"
#include "records/Player.h"
#include "records/PlaylistClipOverride.h"
#include "records/PlaylistCustomItem.h"

namespace vantorel {

// A playlist row: a clip joined with its moment, layers, players and the playlist's override.
struct PlaylistClipWithMetadata {
    Clip clip;
    std::optional<Moment> moment; // the earliest-starting moment spanning the clip
    std::vector<Layer> layers;
    std::vector<Player> players;
    std::optional<std::string> outcome;
    std::optional<int64_t> quarter;
    std::optional<std::string> setName;
    std::optional<PlaylistClipOverride> override;

    const std::string& id() const { return clip.id; }

    // The override's title when present, even empty; else the clip's.
    std::string displayTitle() const;
    int64_t effectiveStartMs() const;
    int64_t effectiveEndMs() const;
    // End minus start, unordered and unclamped; saturates instead of overflowing.
    int64_t effectiveDurationMs() const;
    // The effective length as a clock text ("01:05", "1:02:03").
    std::string formattedDuration() const;
    // "3-Point Made", "Shot Missed", "Shot".
    std::string shotSummary() const;
    // The override's player when it names one of the row's players, else every player, else "—".
    std::string playersLabel() const;
    std::string quarterLabel() const; // "Q2" or "—"
    std::optional<Moment> resolvedMoment() const;
    // The override's notes when set, even empty; else the clip's when not empty; else the
    // moment's; else the empty text. Lives as long as the row.
    const std::string& resolvedNotes() const;

    // The result a row shows: the first layer that is "Made", "Missed" or "Turnover". A layer
    // button stores that label as the layer's value and its group as the type, a custom or
    // imported layer may carry it as its type, so either counts.
    static std::optional<std::string> outcomeOf(const std::vector<Layer>& layers);
    // The quarter a clip starting at `startMs` falls in, counting 12-minute quarters, 1 to 4.
    static int64_t quarterOf(int64_t startMs);
};

// Sum of the rows' effective lengths in seconds.
double totalDurationSeconds(const std::vector<PlaylistClipWithMetadata>& rows);
// The total as "m:ss" with minutes not rolled into hours ("62:05").
std::string formattedTotalDuration(const std::vector<PlaylistClipWithMetadata>& rows);

// One entry of a playlist's merged list: a clip row or a custom item.
class PlaylistItemKind {
public:
    PlaylistItemKind(PlaylistClipWithMetadata row) : value_(std::move(row)) {}
    PlaylistItemKind(PlaylistCustomItem item) : value_(std::move(item)) {}

    // "clip-<id>" or "custom-<id>", so equal ids of the two kinds never collide.
    std::string id() const;
    bool isClip() const { return std::holds_alternative<PlaylistClipWithMetadata>(value_); }
    bool isCustom() const { return !isClip(); }
    const PlaylistClipWithMetadata* clipRow() const { return std::get_if<PlaylistClipWithMetadata>(&value_); }
    const PlaylistCustomItem* customItem() const { return std::get_if<PlaylistCustomItem>(&value_); }

    std::string title(std::string_view locale) const;
    std::string title() const;
    static std::string slideTitle(std::string_view locale);
    // Untrimmed: a custom item's duration, or the clip's own end minus start.
    double durationSeconds() const;
    std::string formattedDuration() const;
    // Fixed, untranslated: "CLIP", "SLIDE" or "VIDEO".
    std::string badge() const;

private:
    std::variant<PlaylistClipWithMetadata, PlaylistCustomItem> value_;
};

// The state of a playlist being presented.
struct PlaylistPresentationMode {
    bool isEnabled = false;
    int64_t currentClipIndex = 0;
    bool isPlaying = false;
    float playbackSpeed = 1.0f;
    bool autoAdvance = false;
};

} // namespace vantorel

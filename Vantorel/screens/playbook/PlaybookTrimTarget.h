#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engines/playbook/PlaybookManager.h"
#include "state/TrimTarget.h"

namespace vantorel {

// What the trim commands act on in a playbook window: the clip or video on screen, pinned by
// playlist id and item id the first time it is asked for, so that every later write (undo
// included) reaches that item even when the rows moved meanwhile. Main thread only.
class PlaybookTrimTarget {
public:
    struct Item {
        enum class Kind { clip, video };
        Kind kind = Kind::clip;
        std::string playlistId;
        std::string itemId;
        std::optional<int64_t> rowIndex; // a clip's source index when pinned: a hint only
        bool operator==(const Item&) const = default;
    };
    using Resolve = std::function<std::optional<Item>()>;
    using PlayheadSeconds = std::function<std::optional<double>()>;
    using IsLoading = std::function<bool()>;
    using Showing = std::function<bool(const Item&)>;
    using OnShown = std::function<void(int64_t startMs, std::optional<int64_t> endMs)>;

    explicit PlaybookTrimTarget(Resolve resolve) : resolve_(std::move(resolve)) {}

    // Resolved by the first call and kept, even when it found nothing.
    const std::optional<Item>& pinned();
    bool isReady() { return pinned().has_value(); }

    static TrimSubject clipSubject(PlaybookManager& manager, int64_t row, const PlaylistFileManifest::ClipInfo& clip,
                                   PlayheadSeconds playheadSeconds, IsLoading isLoading, Showing showing,
                                   OnShown onShown);
    static TrimSubject videoSubject(PlaybookManager& manager, const PlaylistFileManifest::CustomItemInfo& video,
                                    PlayheadSeconds playheadSeconds, IsLoading isLoading, Showing showing,
                                    OnShown onShown);

    // The clip's playhead in game time: its start plus the player's time, cut to whole milliseconds.
    static std::optional<int64_t> clipPlayheadMs(const PlaylistFileManifest::ClipInfo& clip,
                                                 const std::optional<double>& seconds);
    static std::optional<Item> clipItem(PlaybookManager& manager, int64_t row);
    static std::optional<Item> videoItem(PlaybookManager& manager, const PlaylistFileManifest::CustomItemInfo& video);

    void applyClipTrim(int64_t startMs, int64_t endMs, PlaybookManager& manager, const Showing& showing,
                       const OnShown& onShown);
    void applyVideoTrim(std::optional<int64_t> startMs, std::optional<int64_t> endMs, PlaybookManager& manager,
                        const Showing& showing, const OnShown& onShown);

private:
    Resolve resolve_;
    std::optional<Item> pinned_;
    bool resolved_ = false;
};

} // namespace vantorel

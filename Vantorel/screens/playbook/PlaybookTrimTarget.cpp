/*
 * Builds the trim subject for a playlist clip or a video and writes the finished trim back to that
 * same item. A shared target, kept alive by the subject's closures, resolves the item once and
 * pins its playlist and id, so a later change of selection cannot redirect the write. Applying a
 * trim stores it first and only then tells the view, and only if the view still shows the item. A
 * step that fails ends the work without a callback.
 */
#include "screens/playbook/PlaybookTrimTarget.h"

#include <cmath>

#include <QPointer>

#include "log/DiagnosticLog.h"
#include "records/TimeFormat.h"
#include "records/TimeMath.h"
#include "services/WindowUndoStack.h"

namespace vantorel {

namespace {

// A player time as whole milliseconds, cut towards zero; none when it is no usable time.
std::optional<int64_t> truncatedPlayheadMs(const std::optional<double>& seconds) {
    if (!seconds || !std::isfinite(*seconds) || *seconds < 0) return std::nullopt;
    const double ms = std::trunc(*seconds * 1000.0);
    // The limit lies just under the largest 64-bit integer, about 9.22e18; converting a larger
    // double would be undefined. Below it, 1.2349 seconds becomes 1234.
    if (ms >= 9.2e18) return std::nullopt;
    return static_cast<int64_t>(ms);
}

} // namespace

const std::optional<PlaybookTrimTarget::Item>& PlaybookTrimTarget::pinned() {
    if (!resolved_) {
        // Set before resolving and whatever comes of it, so a failed attempt is remembered as well
        // and not tried again.
        resolved_ = true;
        if (resolve_) pinned_ = resolve_();
    }
    return pinned_;
}

std::optional<int64_t> PlaybookTrimTarget::clipPlayheadMs(const PlaylistFileManifest::ClipInfo& clip,
                                                          const std::optional<double>& seconds) {
    const auto ms = truncatedPlayheadMs(seconds);
    if (!ms) return std::nullopt;
    // The player's time runs from the start of the clip, while trims use the source's time. For a
    // clip starting at 60000 ms, 2.5 seconds gives 62500.
    return clip.startTimeMs + *ms;
}

TrimSubject PlaybookTrimTarget::clipSubject(PlaybookManager& manager, int64_t row,
                                            const PlaylistFileManifest::ClipInfo& clip, PlayheadSeconds playheadSeconds,
                                            IsLoading isLoading, Showing showing, OnShown onShown) {
    // The closures may be called after the manager is gone; the guarded pointer then makes
    // resolving give nothing and applying do nothing.
    QPointer<PlaybookManager> owner(&manager);
    auto target = std::make_shared<PlaybookTrimTarget>([owner, row]() -> std::optional<Item> {
        return owner ? clipItem(*owner, row) : std::nullopt;
    });
    TrimSubject subject;
    subject.noun = TrimNoun::clip;
    subject.undoStack = manager.undoStack();
    // A bound without a stored trim falls back to the clip's own, so an untrimmed clip starts out
    // with its full range.
    subject.startMs = clip.trimStartMs.value_or(clip.startTimeMs);
    subject.endMs = clip.trimEndMs.value_or(clip.endTimeMs);
    // Keeps a copy of the clip, so the offset stays that of the clip the subject was made for,
    // even if the list changes.
    subject.playheadMs = [clip, playheadSeconds] {
        return clipPlayheadMs(clip, playheadSeconds ? playheadSeconds() : std::nullopt);
    };
    subject.isReady = [target] { return target->isReady(); };
    subject.isLoading = isLoading ? isLoading : IsLoading([] { return false; });
    subject.apply = [target, owner, showing, onShown](int64_t start, int64_t end) {
        if (owner) target->applyClipTrim(start, end, *owner, showing, onShown);
    };
    return subject;
}

TrimSubject PlaybookTrimTarget::videoSubject(PlaybookManager& manager, const PlaylistFileManifest::CustomItemInfo& video,
                                             PlayheadSeconds playheadSeconds, IsLoading isLoading, Showing showing,
                                             OnShown onShown) {
    QPointer<PlaybookManager> owner(&manager);
    // The video is copied into the closure, because resolving happens later and may have to match
    // by its filename and title.
    auto target = std::make_shared<PlaybookTrimTarget>([owner, video]() -> std::optional<Item> {
        return owner ? videoItem(*owner, video) : std::nullopt;
    });
    TrimSubject subject;
    subject.noun = TrimNoun::clip;
    subject.undoStack = manager.undoStack();
    const auto [startMs, endMs] = MediaPlaybackWindow::clampedRange(video.trimStartMs, video.trimEndMs, video.durationSeconds);
    subject.startMs = startMs;
    subject.endMs = endMs;
    subject.playheadMs = [playheadSeconds] { return truncatedPlayheadMs(playheadSeconds ? playheadSeconds() : std::nullopt); };
    subject.isReady = [target] { return target->isReady(); };
    subject.isLoading = isLoading ? isLoading : IsLoading([] { return false; });
    // A length that is not finite counts as 0, and so does a negative one.
    const int64_t fullMs = std::isfinite(video.durationSeconds) ? std::max<int64_t>(0, roundedMilliseconds(video.durationSeconds)) : 0;
    subject.apply = [target, owner, showing, onShown, fullMs](int64_t start, int64_t end) {
        if (!owner) return;
        // A trim back to the whole length stores no trim at all.
        const std::optional<int64_t> trimStart = start < 1 ? std::nullopt : std::optional(start);
        // For a video of 30000 ms, a trim of 0 to 30000 stores neither bound, and 5000 to 30000
        // stores only the start.
        const std::optional<int64_t> trimEnd = end >= fullMs ? std::nullopt : std::optional(end);
        target->applyVideoTrim(trimStart, trimEnd, *owner, showing, onShown);
    };
    return subject;
}

std::optional<PlaybookTrimTarget::Item> PlaybookTrimTarget::clipItem(PlaybookManager& manager, int64_t row) {
    // Ids are asked for before the clips are read, because the trim is saved by id. A clip that
    // still has none is refused.
    if (!manager.drawings().stampItemIds(true)) return std::nullopt;
    const auto& playlistId = manager.selectedPlaylistId();
    const auto& clips = manager.currentClips.get();
    if (!playlistId || row < 0 || row >= static_cast<int64_t>(clips.size())) return std::nullopt;
    const auto& id = clips[static_cast<size_t>(row)].id;
    if (!id) return std::nullopt;
    // The row is kept beside the id, and both are given to the lookup when the trim is saved.
    return Item{Item::Kind::clip, *playlistId, *id, row};
}

std::optional<PlaybookTrimTarget::Item> PlaybookTrimTarget::videoItem(PlaybookManager& manager,
                                                                      const PlaylistFileManifest::CustomItemInfo& video) {
    const auto playlistId = manager.selectedPlaylistId();
    if (!playlistId) return std::nullopt;
    // A video that already has an id needs no stamping and no search.
    if (video.id) return Item{Item::Kind::video, *playlistId, *video.id, std::nullopt};
    if (!manager.drawings().stampItemIds(true)) return std::nullopt;
    std::vector<std::string> found;
    size_t matches = 0;
    for (const auto& item : manager.currentCustomItems.get())
        if (item.mediaFilename == video.mediaFilename && item.title == video.title) {
            ++matches;
            if (item.id) found.push_back(*item.id);
        }
    // Filename and title need not be unique. Two videos sharing both, or a single match without an
    // id, are refused and logged rather than trimming the wrong one.
    if (matches == 1 && found.size() == 1) return Item{Item::Kind::video, *playlistId, found.front(), std::nullopt};
    DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::blueprint,
                       "Playbook trim refused: " + std::to_string(matches) + " videos match the one trimmed");
    return std::nullopt;
}

void PlaybookTrimTarget::applyClipTrim(int64_t startMs, int64_t endMs, PlaybookManager& manager, const Showing& showing,
                                       const OnShown& onShown) {
    const auto item = pinned();
    if (!item) return;
    // Loads the pinned playlist's items instead of using the manager's current list, which may
    // belong to another playlist by now.
    auto loaded = manager.items().loadItems(item->playlistId);
    if (!loaded) return;
    // The clip is looked up again in the loaded list, since its row may have changed after
    // pinning.
    const auto at = PlaybookItems::clipIndex(item->itemId, item->rowIndex, {}, loaded->clips);
    if (!at) return;
    loaded->clips[*at].trimStartMs = startMs;
    loaded->clips[*at].trimEndMs = endMs;
    if (!manager.items().saveClips(loaded->clips, loaded->manifest, loaded->manifestURL, item->playlistId)) return;
    // Reached only after a successful save. Without a `showing` callback the view is not told.
    if (showing && showing(*item) && onShown) onShown(startMs, endMs);
}

void PlaybookTrimTarget::applyVideoTrim(std::optional<int64_t> startMs, std::optional<int64_t> endMs,
                                        PlaybookManager& manager, const Showing& showing, const OnShown& onShown) {
    const auto item = pinned();
    if (!item) return;
    if (!manager.slides().setCustomItemTrim(item->itemId, item->playlistId, startMs, endMs)) return;
    // A missing start is passed on as 0, the beginning of the video, while a missing end stays
    // empty.
    if (showing && showing(*item) && onShown) onShown(startMs.value_or(0), endMs);
}

} // namespace vantorel

/*
 * Turns a playlist's clips and custom items into plain planned records, then produces the files
 * and manifest rows from them. plan settles order, names and media sources up front, so that fill
 * can work from its output alone. fill shares the clips out among worker threads, which write
 * their rows into slots by clip index while a mutex-guarded progress object posts reports to the
 * main thread. Custom item media is copied afterwards on the calling thread, and skipped when the
 * run was cancelled. A clip or item that fails still yields a row, just without a media filename.
 */
#include "engines/playbook/PlaybookPlaylistFiller.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include <QCoreApplication>
#include <QMetaObject>

#include "engines/playbook/PlaybookVoiceNote.h"
#include "log/DiagnosticLog.h"
#include "playlist/PlaylistRows.h"
#include "support/Uuid.h"

namespace vantorel::PlaybookPlaylistFiller {

namespace fs = std::filesystem;

namespace {

// The progress of one fill: one caller at a time; reports reach the main thread only when the whole
// percent moves, or when a clip starts or ends.
class FillProgress {
public:
    FillProgress(int total, std::function<void(const ClipBatchProgress&)> report)
        : total_(total), report_(std::move(report)) {}

    // The entry made here is what lets update accept fractions for this clip. The report is forced
    // because a clip at 0 may leave the whole percent unchanged.
    void begin(size_t index) {
        std::lock_guard lock(mutex_);
        inFlight_[index] = 0;
        publish(true);
    }
    void update(size_t index, double fraction) {
        std::lock_guard lock(mutex_);
        const auto entry = inFlight_.find(index);
        if (entry == inFlight_.end()) return; // late: the clip has finished
        entry->second = std::clamp(fraction, 0.0, 1.0);
        publish(false);
    }
    // Erasing and counting happen under one lock, so no report shows the clip both in flight and
    // completed, or neither.
    void finish(size_t index) {
        std::lock_guard lock(mutex_);
        inFlight_.erase(index);
        ++completed_;
        publish(true);
    }
    int completed() const {
        std::lock_guard lock(mutex_);
        return completed_;
    }

private:
    // Callers must already hold mutex_; it isn't recursive, so locking here again would deadlock.
    void publish(bool force) {
        ClipBatchProgress progress{completed_, total_, {}, false};
        for (const auto& [index, fraction] : inFlight_) progress.inFlight.push_back(fraction);
        // The cast truncates: fractions 0.253 and 0.258 both give 25, so the second is dropped
        // unless forced.
        const int percent = static_cast<int>(progress.fraction() * 100);
        if (!force && percent == lastPublishedPercent_) return;
        // Forced reports move this mark too. The queued call below holds its own copies of the
        // callback and the numbers, so it can still run after fill has returned and this object is
        // gone.
        lastPublishedPercent_ = percent;
        // Queued also from the main thread, so that reports arrive in the order they were made.
        if (report_)
            QMetaObject::invokeMethod(qApp, [report = report_, progress] { report(progress); }, Qt::QueuedConnection);
    }

    mutable std::mutex mutex_;
    int total_;
    std::function<void(const ClipBatchProgress&)> report_;
    int completed_ = 0;
    std::map<size_t, double> inFlight_;
    int lastPublishedPercent_ = -1;
};

// Kept per clip while the threads run; fill turns these into the title lists of the outcome once
// they have joined.
enum class Note { none, noFootage, failed };

// Each call makes a new id. mediaFilename and voiceNote are left unset here; runClip sets them
// only once the files have been made.
PlaylistFileManifest::ClipInfo clipInfo(const PlannedClip& plan) {
    PlaylistFileManifest::ClipInfo clip;
    clip.id = newUuidString();
    clip.gameId = plan.gameId;
    clip.gameName = plan.gameName;
    clip.startTimeMs = plan.startTimeMs;
    clip.endTimeMs = plan.endTimeMs;
    clip.title = plan.title;
    clip.notes = plan.notes;
    clip.tags = plan.tags;
    clip.displayOrder = plan.displayOrder;
    clip.trimStartMs = plan.trimStartMs;
    clip.trimEndMs = plan.trimEndMs;
    clip.colorLabel = plan.colorLabel;
    clip.facts = plan.facts;
    return clip;
}

} // namespace

// index is the item's place among the sorted custom items, not in the input. Without an entry in
// positions the item goes after the clips: with 5 clips, index 2 gives display order 7.
PlannedCustomItem plannedCustomItem(const PlaylistCustomItem& item, size_t index,
                                    const std::map<std::string, int64_t>& positions, size_t clipCount) {
    PlannedCustomItem planned;
    planned.itemType = item.itemType == PlaylistItemType::video ? "video" : "slide";
    planned.title = item.title;
    planned.notes = item.notes;
    planned.durationSeconds = item.durationSeconds;
    const auto position = positions.find("custom-" + item.id);
    planned.displayOrder =
        position != positions.end() ? position->second : static_cast<int64_t>(clipCount + index);
    planned.sourceMediaPath = item.mediaPath;
    if (item.mediaPath) {
        // extension() keeps the dot, so "photo.png" ends in ".png", while "photo" and "photo."
        // have at most one character there and fall back to ".dat".
        auto extension = fs::path(*item.mediaPath).extension().string();
        planned.destFilename = "custom_" + item.id + (extension.size() > 1 ? extension : std::string(".dat"));
    }
    planned.trimStartMs = item.trimStartMs;
    planned.trimEndMs = item.trimEndMs;
    return planned;
}

Plan plan(const std::vector<PlaylistClipWithMetadata>& clips, const std::vector<PlaylistCustomItem>& customItems,
          const std::map<std::string, std::string>& gameNames, const std::map<std::string, int64_t>& momentNumbers,
          const ExistingFile& existingFile, const std::map<std::string, GameFootage>& footage) {
    // One numbering shared by both kinds, keyed with a "clip-" or "custom-" prefix. For clip A,
    // slide S, clip B it holds 0, 1, 2, so B gets display order 2 though it is clip number 1 of
    // the input.
    std::map<std::string, int64_t> positions;
    const auto merged = orderedPlaylistItems(clips, customItems, true);
    for (size_t i = 0; i < merged.size(); ++i) positions[merged[i].id()] = static_cast<int64_t>(i); // later wins
    Plan result;
    for (size_t n = 0; n < clips.size(); ++n) {
        const auto& entry = clips[n];
        const auto& clip = entry.clip;
        const auto& entryOverride = entry.override;
        PlannedClip planned;
        planned.gameId = clip.gameId;
        if (const auto name = gameNames.find(clip.gameId); name != gameNames.end()) planned.gameName = name->second;
        planned.startTimeMs = clip.startTimeMs;
        planned.endTimeMs = clip.endTimeMs;
        if (entryOverride) {
            planned.trimStartMs = entryOverride->trimStartMs;
            planned.trimEndMs = entryOverride->trimEndMs;
            planned.colorLabel = entryOverride->rowColorHex;
            planned.voiceNote = entryOverride->voiceNote;
        }
        planned.title = entryOverride && entryOverride->customTitle ? *entryOverride->customTitle : clip.title;
        planned.notes = entry.resolvedNotes();
        planned.tags = clip.tags;
        const auto position = positions.find("clip-" + clip.id);
        planned.displayOrder = position != positions.end() ? position->second : static_cast<int64_t>(n);
        // Numbered by input place rather than by clip id, so the same clip listed twice still gets
        // two files.
        planned.destFilename = "clip_" + std::to_string(n) + ".mov";
        // A clip of zero or negative length gets no source, and fill then reports it among the
        // clips without footage.
        if (clip.startTimeMs < clip.endTimeMs) {
            const auto embedded = existingFile && entryOverride ? existingFile(entryOverride->embeddedMediaPath) : std::nullopt;
            const auto game = footage.find(clip.gameId);
            std::optional<GameClipRange> range;
            if (game != footage.end()) range = GameClipRange{game->second, clip.startTimeMs, clip.endTimeMs};
            // Media already extracted wins over a new cut; the game range goes along when there is
            // one.
            if (embedded) planned.source = ClipMediaSource::embedded(*embedded, range);
            else if (range) planned.source = ClipMediaSource::gameFootage(*range);
        }
        std::optional<int64_t> number;
        if (entry.moment)
            if (const auto found = momentNumbers.find(entry.moment->id); found != momentNumbers.end()) number = found->second;
        planned.facts = ClipFacts::of(entry, number);
        if (planned.voiceNote && existingFile) planned.voiceNoteFile = existingFile(planned.voiceNote->path);
        result.clips.push_back(std::move(planned));
    }
    // Pointers into customItems are sorted instead of copies. Equal display orders keep input
    // order: A, B, C with 5, 2, 2 become B, C, A and get indexes 0, 1, 2.
    std::vector<std::pair<size_t, const PlaylistCustomItem*>> sorted;
    for (size_t i = 0; i < customItems.size(); ++i) sorted.emplace_back(i, &customItems[i]);
    std::ranges::stable_sort(sorted, [](const auto& a, const auto& b) { return a.second->displayOrder < b.second->displayOrder; });
    for (size_t i = 0; i < sorted.size(); ++i)
        result.customItems.push_back(plannedCustomItem(*sorted[i].second, i, positions, clips.size()));
    return result;
}

// Each planned item gives one row. A missing source is reported by title, while a failed copy is
// only logged; both leave mediaFilename unset.
CopiedMedia copyCustomItemMedia(const std::vector<PlannedCustomItem>& items, const fs::path& mediaDirectory) {
    CopiedMedia copied;
    for (const auto& planned : items) {
        PlaylistFileManifest::CustomItemInfo item;
        item.id = newUuidString();
        item.itemType = planned.itemType;
        item.title = planned.title;
        item.notes = planned.notes;
        item.durationSeconds = planned.durationSeconds;
        item.displayOrder = planned.displayOrder;
        item.trimStartMs = planned.trimStartMs;
        item.trimEndMs = planned.trimEndMs;
        // With an error code, an unreadable path counts as not existing instead of throwing out of
        // the loop.
        std::error_code ignored;
        const bool exists = planned.sourceMediaPath && fs::is_regular_file(*planned.sourceMediaPath, ignored);
        if (planned.sourceMediaPath && !exists) copied.missingTitles.push_back(planned.title);
        if (exists && planned.destFilename) {
            const auto target = mediaDirectory / *planned.destFilename;
            try {
                // Made only when there is something to copy, and inside the try, so a failure here
                // costs this item its media but not the remaining items.
                fs::create_directories(mediaDirectory);
                // Named after the project item: a file there is this item's, copied before.
                if (!fs::exists(target)) installCopy(*planned.sourceMediaPath, target);
                item.mediaFilename = planned.destFilename;
            } catch (const std::exception& failure) {
                DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::blueprint,
                                   "Failed to copy custom item media — " + logSafeDescription(failure));
            }
        }
        copied.items.push_back(std::move(item));
    }
    return copied;
}

Outcome fill(const std::vector<PlannedClip>& clips, const std::vector<PlannedCustomItem>& customItems,
             const fs::path& clipsDirectory, const fs::path& mediaDirectory, int limit,
             std::function<void(const ClipBatchProgress&)> progress, TaskCancellation* cancellation,
             GameFootageAssets* sharedAssets) {
    // One assets object serves all the cuts of this run, whether the caller's or this one.
    GameFootageAssets ownAssets(true);
    GameFootageAssets& assets = sharedAssets ? *sharedAssets : ownAssets;
    FillProgress fillProgress(static_cast<int>(clips.size()), progress);
    const auto cancelled = [cancellation] { return cancellation && cancellation->isCancelled(); };

    // Sized before any thread starts, and each index is handled by one thread, so the slots need
    // no lock. A slot still empty at the end means the clip was never started.
    std::vector<std::optional<PlaylistFileManifest::ClipInfo>> results(clips.size());
    std::vector<Note> notes(clips.size(), Note::none);
    std::atomic<size_t> next = 0;
    // A clip without a source gets its row but never enters the progress: with 10 clips, 2 of them
    // without one, completed ends at 8 of 10.
    const auto runClip = [&](size_t i) {
        const auto& plan = clips[i];
        auto clip = clipInfo(plan);
        if (!plan.source) {
            notes[i] = Note::noFootage;
        } else {
            fillProgress.begin(i);
            try {
                extractClipFootage(
                    *plan.source, clipsDirectory / plan.destFilename, assets, plan.title,
                    [&fillProgress, i](const std::string&, double fraction) { fillProgress.update(i, fraction); },
                    cancellation);
                // Reached only when the extraction didn't throw, so a failed cut leaves the row
                // without a filename.
                clip.mediaFilename = plan.destFilename;
                if (plan.voiceNote && plan.voiceNoteFile && !cancelled())
                    clip.voiceNote = PlaybookVoiceNoteFiles::copy(*plan.voiceNoteFile, plan.voiceNote->holds,
                                                                  plan.voiceNote->fromMs, mediaDirectory);
            } catch (const std::exception& failure) {
                // Errors during a cancellation aren't logged, but the clip is still marked as
                // failed.
                if (!cancelled())
                    DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::video,
                                       "Playbook: failed to prepare clip " + std::to_string(i + 1) + " — " +
                                           logSafeDescription(failure));
                notes[i] = Note::failed;
            }
            fillProgress.finish(i);
        }
        results[i] = std::move(clip);
    };
    const auto worker = [&] {
        for (;;) {
            if (cancelled()) return; // no further cut starts
            // Hands each index to exactly one thread. The counter runs past the end, once per
            // thread that finds no work left.
            const size_t i = next.fetch_add(1);
            if (i >= clips.size()) return;
            runClip(i);
        }
    };
    // A limit of 0 or less counts as 1, and there are never more lanes than clips: 3 clips with
    // limit 8 give 3 lanes, no clips give none.
    const size_t lanes = std::min(clips.size(), static_cast<size_t>(std::max(limit, 1)));
    std::vector<std::thread> threads;
    // Starts at 1 because the calling thread is itself a lane: 4 lanes mean 3 new threads.
    for (size_t lane = 1; lane < lanes; ++lane) threads.emplace_back(worker);
    if (lanes > 0) worker();
    // The workers use this function's locals by reference, so all must end before the results are
    // read or the function returns.
    for (auto& thread : threads) thread.join();

    // Posted after the joins, so it comes behind every report of the workers.
    const ClipBatchProgress closing{fillProgress.completed(), static_cast<int>(clips.size()), {}, true};
    if (progress) QMetaObject::invokeMethod(qApp, [progress, closing] { progress(closing); }, Qt::QueuedConnection);

    Outcome outcome;
    // Rows follow input order, whatever order the cuts finished in.
    for (size_t i = 0; i < clips.size(); ++i) {
        if (!results[i]) continue; // never started
        outcome.clips.push_back(std::move(*results[i]));
        if (notes[i] == Note::failed) outcome.failedClipTitles.push_back(clips[i].title);
        if (notes[i] == Note::noFootage) outcome.noFootageClipTitles.push_back(clips[i].title);
    }
    if (cancelled()) return outcome; // the playlist may be gone: no folder is made again
    auto copied = copyCustomItemMedia(customItems, mediaDirectory);
    outcome.customItems = std::move(copied.items);
    outcome.missingMediaTitles = std::move(copied.missingTitles);
    return outcome;
}

} // namespace vantorel::PlaybookPlaylistFiller

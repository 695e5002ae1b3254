#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "engines/playback/GameFootage.h"
#include "records/LocalizedFailure.h"

namespace vantorel {

class MovieExportSession;

// Where a clip's video comes from: a file already extracted for it (with the span of game footage
// to fall back on), or a span of its game's footage.
struct ClipMediaSource {
    struct Embedded {
        std::filesystem::path url;
        std::optional<GameClipRange> fallback;
        bool operator==(const Embedded&) const = default;
    };
    struct Footage {
        GameClipRange range;
        bool operator==(const Footage&) const = default;
    };
    std::variant<Embedded, Footage> source;

    // Same case with equal URL, fallback or range; different cases never compare equal.
    bool operator==(const ClipMediaSource&) const = default;

    static ClipMediaSource embedded(std::filesystem::path url, std::optional<GameClipRange> fallback = std::nullopt) {
        return {Embedded{std::move(url), std::move(fallback)}};
    }
    static ClipMediaSource gameFootage(GameClipRange range) { return {Footage{std::move(range)}}; }
};

// The clip itself cannot be cut: retrying never helps.
class ClipFootageError : public LocalizedFailure {
public:
    enum class Kind { noDuration, outsideFootage };
    explicit ClipFootageError(Kind kind);
    Kind kind() const { return kind_; }
    static const char* text(Kind kind);

private:
    Kind kind_;
};

// An export that did not complete; its text is its description.
class ExportSessionRunnerError : public LocalizedError {
public:
    explicit ExportSessionRunnerError(const std::string& text) : LocalizedError(text, {}, text) {}
};

// The cancellation of one piece of background work, as the work inside it sees it.
class TaskCancellation {
public:
    void cancel();
    bool isCancelled() const { return cancelled_.load(); }

    // Runs `action` on cancellation (at once when already cancelled) until the guard ends.
    class Handler {
    public:
        Handler(TaskCancellation* owner, std::function<void()> action);
        ~Handler();
        Handler(const Handler&) = delete;
        Handler& operator=(const Handler&) = delete;

    private:
        TaskCancellation* owner_;
    };

private:
    std::atomic<bool> cancelled_ = false;
    std::mutex mutex_;
    std::function<void()> action_;
};

// A progress report: the caller's label, unchanged, and a fraction.
using ClipFootageProgress = std::function<void(const std::string& label, double fraction)>;

// Writes one clip's video into `target`: an extracted file that holds video is copied, anything
// else cut from the game's footage. On return the target exists and holds video. Throws
// ClipFootageError, ExportSessionRunnerError or std::filesystem::filesystem_error. Blocking: call
// it on a worker thread.
void extractClipFootage(const ClipMediaSource& source, const std::filesystem::path& target, GameFootageAssets& assets,
                        const std::string& label, const ClipFootageProgress& progress,
                        TaskCancellation* cancellation = nullptr);

// Why an export of these files that failed could not read them, in the chosen language: the first
// file whose picture no decoder here reads, with its codec. None when each of them decodes.
std::optional<std::string> undecodableFootageText(const std::vector<std::filesystem::path>& files);

// Whether the file has a length above zero and a video stream; false on every failure.
bool mediaHasVideo(const std::filesystem::path& file);

// Copies `source` over `target` through the hidden "." + name + ".partial" file beside it.
void installCopy(const std::filesystem::path& source, const std::filesystem::path& target);

// Runs the session to its end, reporting progress every 0.2 s mapped into from…to. Throws
// ExportSessionRunnerError when it did not complete.
void runExportSession(MovieExportSession& session, const std::string& label, double from, double to,
                      const ClipFootageProgress& progress);

// Where a movie meant for `target` is written first: hidden beside it as "." + name + ".partial",
// the one temporary name of the export. The target itself is touched only once the movie is whole
// and checked, so a failed or cancelled export keeps the file it replaces.
std::filesystem::path stagedMovieURL(const std::filesystem::path& target);
// The container a movie file's name asks for: "mp4" for ".mp4" and ".m4v", else "mov".
std::string movieContainer(const std::filesystem::path& target);
// Points a movie session at the staged file of `target`, in the container the target names, and
// answers the staged file.
template <class Session>
std::filesystem::path stageMovie(Session& session, const std::filesystem::path& target) {
    session.outputURL = stagedMovieURL(target);
    session.container = movieContainer(target);
    if constexpr (requires { session.writesStraight; }) session.writesStraight = true;
    return session.outputURL;
}
// Renames a staged movie that holds video over `target` and answers true; removes one that holds
// none and answers false. Throws std::filesystem::filesystem_error when the rename fails (the
// staged movie is removed then too).
bool installStagedMovie(const std::filesystem::path& staged, const std::filesystem::path& target);

} // namespace vantorel

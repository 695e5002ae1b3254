#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "movie/AffineTransform.h"
#include "movie/MovieComposer.h"
#include "records/OverlayConfig.h"
#include "records/PlaylistClipWithMetadata.h"
#include "records/VoiceNote.h"

namespace vantorel {

// The core's own playlist movie: entries of game footage and held stills, with captions and voice
// notes, written as one MPEG-4 movie. The application's exports do not call it.
struct PlaylistMovie {
    struct VoiceOver {
        std::filesystem::path url;
        std::vector<VoiceNoteHold> holds;
        std::optional<int64_t> fromMs;
        int64_t durationMs = 0;
        bool operator==(const VoiceOver&) const = default;
    };

    struct Entry {
        std::string gameId; // empty for a still
        int64_t startMs = 0;
        int64_t endMs = 0; // a still's showing time
        std::string title;
        std::optional<std::string> caption;
        std::optional<std::filesystem::path> stillImageURL;
        std::optional<VoiceOver> voiceOver;

        static Entry footage(std::string gameId, int64_t startMs, int64_t endMs, std::string title,
                             std::optional<std::string> caption = std::nullopt,
                             std::optional<VoiceOver> voiceOver = std::nullopt);
        static Entry still(std::filesystem::path image, int64_t durationMs, std::string title,
                           std::optional<std::string> caption = std::nullopt);
        // A playlist row: the override's trims and title when it has them.
        static Entry clip(const PlaylistClipWithMetadata& row, std::optional<std::string> caption = std::nullopt,
                          std::optional<VoiceOver> voiceOver = std::nullopt);
        bool operator==(const Entry&) const = default;
    };

    enum class Quality { source, hd1080, hd720, sd540 };

    struct Options {
        Quality quality = Quality::hd1080;
        OverlayConfig::OverlayPosition captionPosition = OverlayConfig::OverlayPosition::bottom;
        std::optional<int> maximumCaptionLines;
        bool includesSound = true;
        bool operator==(const Options&) const = default;
    };

    struct Outcome {
        int64_t durationMs = 0;
        std::vector<std::string> clipsPastFootage;
        std::vector<std::string> unreadableStills;
        std::map<std::string, std::vector<int>> unreadableParts;
        std::vector<std::string> unreadableVoiceNotes;
        bool operator==(const Outcome&) const = default;
    };

    // Carries no words: the caller says what it means.
    class Failure : public std::exception {
    public:
        enum class Kind { noFootage, exportFailed, nothingToExport, nothingOnFootage, couldNotAssemble, diskFull,
                          interrupted, cancelled };
        explicit Failure(Kind kind, std::vector<std::string> titles = {}, int64_t code = 0)
            : kind_(kind), titles_(std::move(titles)), code_(code) {}
        Kind kind() const { return kind_; }
        const std::vector<std::string>& titles() const { return titles_; } // noFootage
        int64_t code() const { return code_; }                             // exportFailed
        const char* what() const noexcept override;
        bool operator==(const Failure& other) const {
            return kind_ == other.kind_ && titles_ == other.titles_ && code_ == other.code_;
        }

    private:
        Kind kind_;
        std::vector<std::string> titles_;
        int64_t code_;
    };

    static constexpr float voiceOverClipVolume = 0.3f;

    static std::string toString(Quality quality);
    static std::optional<Quality> qualityFromString(std::string_view raw);
    static double videoMegabitsPerSecond(Quality quality);

    static int64_t estimatedDurationMs(const std::vector<Entry>& entries);
    static bool producesSound(const std::vector<Entry>& entries, const Options& options);
    static int64_t estimatedByteCount(int64_t durationMs, Quality quality, bool withSound);

    // Writes the movie at `destination` (an old file there goes first) from a work folder of its
    // own ("playlist-movie-" + a UUID, removed on every way out). `footage`: each game's footage
    // files in play order. Throws Failure; a failure leaves no file. Blocking; `cancelled` is read
    // at every frame.
    static Outcome exportMovie(const std::vector<Entry>& entries,
                               const std::map<std::string, std::vector<std::filesystem::path>>& footage,
                               const Options& options, const std::filesystem::path& destination,
                               const std::function<void(double)>& progress, const std::atomic<bool>* cancelled = nullptr);
};

// The assembled movie: the engine's composition and what had to be left out or replaced.
struct PlaylistMovieAssembly {
    MovieComposition composition;
    int64_t durationMs = 0;
    std::vector<std::string> clipsPastFootage;
    std::vector<std::string> unreadableStills;
    std::map<std::string, std::vector<int>> unreadableParts;
    std::vector<std::string> unreadableVoiceNotes;

    // Throws PlaylistMovie::Failure.
    static PlaylistMovieAssembly assemble(const std::vector<PlaylistMovie::Entry>& entries,
                                          const std::map<std::string, std::vector<std::filesystem::path>>& footage,
                                          const PlaylistMovie::Options& options, const std::filesystem::path& workFolder);
    // A still's pixel size as shown (turned by its orientation); none when it does not decode.
    static std::optional<Size> stillPixelSize(const std::filesystem::path& image);
    // The picture upright, its longer side at most `maxPixels`; empty when it does not decode.
    static RgbaImage stillImage(const std::filesystem::path& image, int maxPixels);
};

} // namespace vantorel

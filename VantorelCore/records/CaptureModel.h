#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "support/Date.h"

namespace vantorel {

// The container a take is written in.
enum class CaptureFormat { mov, mp4 };
inline constexpr CaptureFormat kAllCaptureFormats[] = {CaptureFormat::mov, CaptureFormat::mp4};
std::string_view toString(CaptureFormat format);              // "MOV", "MP4"
std::string_view fileExtension(CaptureFormat format);         // "mov", "mp4"
std::string_view muxerName(CaptureFormat format);             // libavformat's "mov", "mp4"

// The requested picture size.
enum class CaptureQuality { low, medium, high };
inline constexpr CaptureQuality kAllCaptureQualities[] = {CaptureQuality::low, CaptureQuality::medium,
                                                          CaptureQuality::high};
std::string_view toString(CaptureQuality quality);            // "Low (720p)" …
// Only an exact raw value gives a quality.
std::optional<CaptureQuality> captureQualityFromString(std::string_view text);
std::string_view resolutionText(CaptureQuality quality);      // "1280x720" …
struct CaptureSize {
    int width = 0;
    int height = 0;
    bool operator==(const CaptureSize&) const = default;
};
CaptureSize captureSize(CaptureQuality quality);
// The first word of the raw value ("Low"), the quality row's title.
std::string_view qualityTitle(CaptureQuality quality);

// Why a camera session records picture only.
enum class LiveSoundProblem { noInput, notAllowed, continuity, didNotStart };

// One camera of the device list; equal when the ids are.
struct CaptureDeviceInfo {
    std::string id;
    std::string name;
    bool isBuiltIn = false;
    std::string deviceType; // "v4l2", "lavfi" …: the raw kind the platform reports
    // What libavdevice opens for it; none of these is ever shown.
    std::string videoFormat;
    std::string videoUrl;
    std::string audioFormat; // empty: the system's default microphone decides
    std::string audioUrl;
    bool operator==(const CaptureDeviceInfo& other) const { return id == other.id; }
};

// The recorder's state; equal when the kind and, for an error, the message are.
struct RecordingState {
    enum class Kind { idle, preparing, recording, paused, stopping, error };
    Kind kind = Kind::idle;
    std::string message; // user-facing, only for `error`

    static RecordingState idle() { return {}; }
    static RecordingState of(Kind kind) { return {kind, {}}; }
    static RecordingState error(std::string message) { return {Kind::error, std::move(message)}; }
    bool is(Kind k) const { return kind == k; }
    // A take is open: recording or paused.
    bool takeOpen() const { return kind == Kind::recording || kind == Kind::paused; }
    // A take is open or being saved.
    bool busy() const { return takeOpen() || kind == Kind::stopping; }
    bool operator==(const RecordingState& other) const {
        return kind == other.kind && (kind != Kind::error || message == other.message);
    }
    // The log form: the case name, an error followed by ("message").
    std::string logText() const;
};

// A finished take, handed once to whoever started it.
struct LiveTake {
    std::optional<std::string> file;
    bool keptAside = false;
    bool endedByItself = false;
    int64_t durationMs = 0;
};

// One recent recording.
struct RecordingSession {
    std::string id;
    Date startTime;
    std::optional<Date> endTime;
    double duration = 0;
    std::string filePath;
    int64_t fileSize = 0;
    CaptureQuality quality = CaptureQuality::medium;
    CaptureFormat format = CaptureFormat::mov;
    std::string sourceDevice;
};

// The stored list under "LiveRecordingSessions": newest first. Reading skips an element that cannot
// be read rather than losing the whole list; text that is not a JSON array gives none.
std::string encodeRecordingSessions(const std::vector<RecordingSession>& sessions);
std::optional<std::vector<RecordingSession>> decodeRecordingSessions(std::string_view json);

// "%02d:%02d" under an hour, else "%02d:%02d:%02d"; a negative or non-finite value reads as 0.
std::string formatElapsed(double seconds);
// "%.1f Mbps" from one megabit a second, else "%.0f Kbps"; under a second counts as one.
std::string formatBitrate(int64_t bytes, double seconds);

} // namespace vantorel

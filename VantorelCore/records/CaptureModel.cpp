/*
 * Supplies the texts and sizes of the capture settings, the stored form of the recent recordings,
 * and the elapsed time and bitrate labels. Sessions are encoded to a JSON array with quality and
 * format as their display texts, and decoded element by element, with the types checked before a
 * value is taken. The display texts are therefore also a storage format, and changing them affects
 * lists already saved. The two number formatters tame odd input before any cast or division.
 */
#include "records/CaptureModel.h"
#include "support/JsonReading.h"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace vantorel {

std::string_view toString(CaptureFormat format) { return format == CaptureFormat::mp4 ? "MP4" : "MOV"; }

std::string_view fileExtension(CaptureFormat format) { return format == CaptureFormat::mp4 ? "mp4" : "mov"; }

std::string_view muxerName(CaptureFormat format) { return format == CaptureFormat::mp4 ? "mp4" : "mov"; }

// These texts are shown, stored and parsed. readStoredSession compares against its own copies of
// the low and high texts, so a change here must be made there as well, or saved sessions come back
// as medium.
std::string_view toString(CaptureQuality quality) {
    switch (quality) {
    case CaptureQuality::low: return "Low (720p)";
    case CaptureQuality::medium: return "Medium (1080p)";
    case CaptureQuality::high: return "High (4K)";
    }
    return "Medium (1080p)";
}

// Compares with the texts toString gives, so there is no second table to maintain. Case and
// spacing count: "low (720p)" gives none.
std::optional<CaptureQuality> captureQualityFromString(std::string_view text) {
    for (const CaptureQuality quality : kAllCaptureQualities)
        if (toString(quality) == text) return quality;
    return std::nullopt;
}

std::string_view resolutionText(CaptureQuality quality) {
    switch (quality) {
    case CaptureQuality::low: return "1280x720";
    case CaptureQuality::medium: return "1920x1080";
    case CaptureQuality::high: return "3840x2160";
    }
    return "1920x1080";
}

// Holds the same sizes as resolutionText, but as numbers; the two must be changed together.
CaptureSize captureSize(CaptureQuality quality) {
    switch (quality) {
    case CaptureQuality::low: return {1280, 720};
    case CaptureQuality::medium: return {1920, 1080};
    case CaptureQuality::high: return {3840, 2160};
    }
    return {1920, 1080};
}

std::string_view qualityTitle(CaptureQuality quality) {
    const std::string_view raw = toString(quality);
    // In "Low (720p)" the space is at index 3, giving "Low". For a text without a space find
    // returns npos, and substr keeps it whole.
    return raw.substr(0, raw.find(' '));
}

std::string RecordingState::logText() const {
    switch (kind) {
    case Kind::idle: return "idle";
    case Kind::preparing: return "preparing";
    case Kind::recording: return "recording";
    case Kind::paused: return "paused";
    case Kind::stopping: return "stopping";
    // The message goes in as it stands, so quotes inside it are not escaped.
    case Kind::error: return "error(\"" + message + "\")";
    }
    return "idle";
}

namespace {

// The stored form keeps quality and format as readable text; unknown texts read as the defaults.
nlohmann::json storedSession(const RecordingSession& s) {
    nlohmann::json j = {{"id", s.id},
                        {"startTime", s.startTime.referenceSeconds()},
                        {"duration", s.duration},
                        {"filePath", s.filePath},
                        {"fileSize", s.fileSize},
                        {"quality", std::string(toString(s.quality))},
                        {"format", std::string(toString(s.format))},
                        {"sourceDevice", s.sourceDevice}};
    // An open end is stored by leaving the key out; the reader also accepts null for it.
    if (s.endTime) j["endTime"] = s.endTime->referenceSeconds();
    return j;
}

std::optional<RecordingSession> readStoredSession(const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    // Types are checked up front because get throws on a mismatch, and one bad element would then
    // abort the whole list.
    for (const char* key : {"id", "filePath", "quality", "format", "sourceDevice"})
        if (!j.contains(key) || !j[key].is_string()) return std::nullopt;
    for (const char* key : {"startTime", "duration"})
        if (!j.contains(key) || !j[key].is_number()) return std::nullopt;
    // Stricter than the times above: 1024 passes, 1024.0 does not, since the size is read as
    // int64.
    if (!j.contains("fileSize") || !j["fileSize"].is_number_integer()) return std::nullopt;
    // Missing or null means no end time, but another type, such as a string, rejects the element.
    if (j.contains("endTime") && !j["endTime"].is_number() && !j["endTime"].is_null()) return std::nullopt;
    RecordingSession s;
    s.id = j["id"].get<std::string>();
    s.startTime = Date::fromReferenceSeconds(j["startTime"].get<double>());
    if (j.contains("endTime") && j["endTime"].is_number())
        s.endTime = Date::fromReferenceSeconds(j["endTime"].get<double>());
    s.duration = j["duration"].get<double>();
    s.filePath = j["filePath"].get<std::string>();
    s.fileSize = j["fileSize"].get<int64_t>();
    const auto quality = j["quality"].get<std::string>();
    // Unlike captureQualityFromString, an unknown text does not fail here but becomes medium, so
    // the session survives in the list.
    s.quality = quality == "Low (720p)" ? CaptureQuality::low
                : quality == "High (4K)" ? CaptureQuality::high
                                         : CaptureQuality::medium;
    s.format = j["format"].get<std::string>() == "MP4" ? CaptureFormat::mp4 : CaptureFormat::mov;
    s.sourceDevice = j["sourceDevice"].get<std::string>();
    return s;
}

} // namespace

std::string encodeRecordingSessions(const std::vector<RecordingSession>& sessions) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& s : sessions) list.push_back(storedSession(s));
    return list.dump();
}

std::optional<std::vector<RecordingSession>> decodeRecordingSessions(std::string_view json) {
    const auto list = parseJsonOrDiscarded(json);
    // None means the text was no array at all. An empty array, or one whose elements are all
    // unreadable, gives an empty list instead.
    if (list.is_discarded() || !list.is_array()) return std::nullopt;
    std::vector<RecordingSession> sessions;
    for (const auto& element : list)
        if (auto s = readStoredSession(element)) sessions.push_back(std::move(*s));
    return sessions;
}

std::string formatElapsed(double seconds) {
    // The cap comes before the cast because converting a double beyond the int64 range is
    // undefined. NaN, infinity and negatives become 0, and fractions are cut off, so 59.9 counts
    // as 59.
    const int64_t whole = std::isfinite(seconds) && seconds > 0 ? static_cast<int64_t>(std::min(seconds, 9e15)) : 0;
    // For 3725 seconds the remainder of the hour is 125, so minutes is 2 and rest is 5, shown as
    // "01:02:05".
    const int64_t minutes = (whole % 3600) / 60, rest = whole % 60;
    if (whole < 3600) return fmt::format("{:02}:{:02}", minutes, rest);
    return fmt::format("{:02}:{:02}:{:02}", whole / 3600, minutes, rest);
}

std::string formatBitrate(int64_t bytes, double seconds) {
    // At least one second, which avoids dividing by zero and keeps a take that has just begun from
    // showing a huge rate.
    const double span = std::isfinite(seconds) ? std::max(seconds, 1.0) : 1.0;
    const double bitsPerSecond = static_cast<double>(bytes) / span * 8;
    // 1,000,000 bytes in 4 seconds make 2,000,000 bits a second, "2.0 Mbps"; 50,000 bytes in 2
    // seconds make "200 Kbps".
    if (bitsPerSecond / 1'000'000 >= 1) return fmt::format("{:.1f} Mbps", bitsPerSecond / 1'000'000);
    return fmt::format("{:.0f} Kbps", bitsPerSecond / 1000);
}

} // namespace vantorel

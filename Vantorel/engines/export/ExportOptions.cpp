/*
 * Turns export choices into labels, file extensions and movie presets, and export failures into
 * messages. For quality the label table works both ways: toString gives the text, and
 * videoQualityFromString reads it back when defaultExportQuality looks up the stored setting.
 * usesMovContainer decides the container and movieExtension follows it. ExportProgress keeps its
 * failure as an exception_ptr, so its methods rethrow it to learn what it was.
 */
#include "engines/export/ExportOptions.h"

#include <QSettings>

#include <utility>

#include "movie/FootageExportSession.h"
#include "records/EnumText.h"
#include "services/AppLanguage.h"

namespace vantorel {

namespace {

constexpr std::pair<VideoExportFormat, std::string_view> kFormats[] = {
    {VideoExportFormat::video, "Video Files"}, {VideoExportFormat::playlistFile, "Playlist File"},
    {VideoExportFormat::xml, "XML Data"},      {VideoExportFormat::csv, "CSV Spreadsheet"},
    {VideoExportFormat::json, "JSON Data"},    {VideoExportFormat::pdf, "PDF Report"},
};
constexpr std::pair<ExportContent, std::string_view> kContents[] = {
    {ExportContent::selectedClips, "Selected Clips"}, {ExportContent::allClips, "All Clips"},
    {ExportContent::currentMoments, "Current Moments"}, {ExportContent::allMoments, "All Moments"},
    {ExportContent::timeline, "Timeline Data"},        {ExportContent::fullGame, "Full Game"},
};
// The stored quality setting is matched against these texts, so a value saved under a label that
// is later reworded no longer matches and defaultExportQuality falls to high.
constexpr std::pair<VideoQuality, std::string_view> kQualities[] = {
    {VideoQuality::high, "High (1080p)"},
    {VideoQuality::medium, "Medium (720p)"},
    {VideoQuality::low, "Low (480p)"},
    {VideoQuality::original, "Original Quality"},
};

} // namespace

std::string toString(VideoExportFormat format) { return enumtext::toRaw<VideoExportFormat>(kFormats, format); }
std::string toString(ExportContent content) { return enumtext::toRaw<ExportContent>(kContents, content); }
std::string toString(VideoQuality quality) { return enumtext::toRaw<VideoQuality>(kQualities, quality); }

std::optional<VideoQuality> videoQualityFromString(std::string_view raw) {
    return enumtext::fromRaw<VideoQuality>(kQualities, raw);
}

std::string fileExtension(VideoExportFormat format) {
    switch (format) {
    case VideoExportFormat::xml: return "xml";
    case VideoExportFormat::csv: return "csv";
    case VideoExportFormat::json: return "json";
    case VideoExportFormat::pdf: return "pdf";
    case VideoExportFormat::video:
    case VideoExportFormat::playlistFile: return {};
    }
    // Reached only by a value outside the enum. With no default label in the switch, compilers can
    // warn when a new format is left out.
    return {};
}

// The original quality is decided before the setting is read, so the MOV or MP4 choice has no say
// there. The comparison is exact: "mov" in small letters, or an unset key, gives MP4.
bool usesMovContainer(VideoQuality quality, const QSettings& settings) {
    if (quality == VideoQuality::original) return true;
    return settings.value(kDefaultExportFormatKey).toString() == QStringLiteral("MOV");
}

bool usesMovContainer(VideoQuality quality) {
    const QSettings settings;
    return usesMovContainer(quality, settings);
}

std::string movieExtension(VideoQuality quality) { return usesMovContainer(quality) ? "mov" : "mp4"; }

VideoQuality defaultExportQuality() {
    const QSettings settings;
    const auto stored = settings.value(kDefaultExportQualityKey).toString().toStdString();
    return videoQualityFromString(stored).value_or(VideoQuality::high);
}

// The base is built before kind_ is set; text can be called this early because it is static and
// works from the argument alone.
ExportError::ExportError(Kind kind) : LocalizedFailure(text(kind)), kind_(kind) {}

const char* ExportError::text(Kind kind) {
    switch (kind) {
    case Kind::cancelled: return "Export cancelled";
    case Kind::videoNotFound: return "Video files not found";
    case Kind::exportFailed: return "Export failed";
    case Kind::noClipsSelected: return "No clips selected for export";
    case Kind::noPlayerClips: return "No clips found for this player";
    case Kind::noFootageInRange: return "The clip's time is not in its game's video";
    case Kind::tooManyCsvColumns:
        return "The moments carry more label groups than a spreadsheet has columns; export them as XML or JSON instead.";
    }
    return "Export failed";
}

bool ExportProgress::wasCancelled() const {
    if (!error) return false;
    // An exception_ptr gives no direct access to its object, so it is rethrown to reach the kind.
    // Other ExportError kinds and foreign exceptions both read as not cancelled.
    try {
        std::rethrow_exception(error);
    } catch (const ExportError& e) {
        return e.kind() == ExportError::Kind::cancelled;
    } catch (...) {
        return false;
    }
}

std::string ExportProgress::errorMessage() const {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return AppLanguage::message(e);
    } catch (...) {
        // An object that is no std::exception has no message to ask for, so the general failure
        // text stands in.
        return ExportError::text(ExportError::Kind::exportFailed);
    }
}

VideoExportSettings VideoExportSettings::defaults() {
    VideoExportSettings settings;
    settings.quality = defaultExportQuality();
    return settings;
}

// Passthrough belongs with the rule in usesMovContainer that original is always MOV; change the
// two together.
MoviePreset moviePreset(VideoQuality quality) {
    switch (quality) {
    case VideoQuality::high: return MoviePreset::size1920x1080;
    case VideoQuality::medium: return MoviePreset::size1280x720;
    case VideoQuality::low: return MoviePreset::size854x480;
    case VideoQuality::original: return MoviePreset::passthrough;
    }
    return MoviePreset::size1920x1080;
}

} // namespace vantorel

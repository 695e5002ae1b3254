/*
 * Builds the messages for a failed playlist export. Each kind has a template from keyOf, which
 * doubles as the key for translation, and an English text from englishText that is put together
 * once, in the constructor. what() gives that English text, while message() looks the template up
 * for a locale, except for the kinds whose words are fixed.
 */
#include "engines/export/PlaylistVideoExportError.h"

#include "services/AppLanguage.h"

namespace vantorel {

namespace {

// An empty list gives an empty string; two titles give "A, B".
std::string joinedTitles(const std::vector<std::string>& titles) {
    std::string joined;
    for (size_t i = 0; i < titles.size(); ++i) joined += (i == 0 ? "" : ", ") + titles[i];
    return joined;
}

// "%@" marks where the titles or the detail go. Changing a text here changes the key that
// message() looks up. The switch has no default, so compilers that check enum switches can point
// out a kind left out; the last return serves values outside the enum.
const char* keyOf(PlaylistVideoExportError::Kind kind) {
    using Kind = PlaylistVideoExportError::Kind;
    switch (kind) {
    case Kind::missingMedia: return "No video/media could be found for: %@";
    case Kind::compositionFailed: return "Couldn't assemble the video: %@";
    case Kind::exportFailed: return "Export failed: %@";
    case Kind::itemsFailed: return "Some items failed to export: %@";
    case Kind::noExportableItems: return "Nothing to export — the playlist has no clips, slides, or videos.";
    case Kind::nothingToShow: return "Nothing to export — every clip of the playlist is empty.";
    case Kind::tooLong:
        return "The movie would last more than 24 hours, longer than an export can write. Shorten its clips, slides or "
               "voice-note holds.";
    }
    return "";
}

std::string englishText(PlaylistVideoExportError::Kind kind, const std::vector<std::string>& titles,
                        const std::string& detail) {
    using Kind = PlaylistVideoExportError::Kind;
    switch (kind) {
    case Kind::missingMedia:
        // Longer than the template for this kind: the hint about clips still being prepared is
        // added only here, so the text cannot be had by filling in keyOf's template.
        return "No video/media could be found for: " + joinedTitles(titles) +
               ". If clips are still being prepared (embedding in progress), try again in a moment.";
    case Kind::compositionFailed: return "Couldn't assemble the video: " + detail;
    case Kind::exportFailed: return "Export failed: " + detail;
    case Kind::itemsFailed: return "Some items failed to export: " + joinedTitles(titles);
    case Kind::noExportableItems:
    case Kind::nothingToShow:
    // These templates have no placeholder and serve as the finished English text.
    case Kind::tooLong: return keyOf(kind);
    }
    return {};
}

} // namespace

// A bare list of titles means missing media; the other kinds are made through the named functions
// below.
PlaylistVideoExportError::PlaylistVideoExportError(std::vector<std::string> missingMedia)
    : PlaylistVideoExportError(Kind::missingMedia, std::move(missingMedia), {}) {}

// The base class is initialised first, so it reads `titles` and `detail` before they are moved
// from. The English text is built from the members, not the emptied parameters, so english_ has to
// be declared after the three it reads.
PlaylistVideoExportError::PlaylistVideoExportError(Kind kind, std::vector<std::string> titles, std::string detail)
    : LocalizedFailure(keyOf(kind), {kind == Kind::missingMedia || kind == Kind::itemsFailed ? joinedTitles(titles) : detail}),
      kind_(kind), titles_(std::move(titles)), detail_(std::move(detail)), english_(englishText(kind_, titles_, detail_)) {}

PlaylistVideoExportError PlaylistVideoExportError::compositionFailed(std::string text) {
    return {Kind::compositionFailed, {}, std::move(text)};
}
PlaylistVideoExportError PlaylistVideoExportError::exportFailed(std::string text) {
    return {Kind::exportFailed, {}, std::move(text)};
}
PlaylistVideoExportError PlaylistVideoExportError::itemsFailed(std::vector<std::string> titles) {
    return {Kind::itemsFailed, std::move(titles), {}};
}
PlaylistVideoExportError PlaylistVideoExportError::noExportableItems() { return {Kind::noExportableItems, {}, {}}; }
PlaylistVideoExportError PlaylistVideoExportError::nothingToShow() { return {Kind::nothingToShow, {}, {}}; }
PlaylistVideoExportError PlaylistVideoExportError::tooLong() { return {Kind::tooLong, {}, {}}; }

// Where a template has a placeholder, it is looked up first and filled afterwards, so titles and
// details stay untranslated inside the translated sentence.
std::string PlaylistVideoExportError::message(std::string_view locale) const {
    switch (kind_) {
    // Their words are fixed: the same whatever the language.
    case Kind::missingMedia:
    case Kind::compositionFailed: return englishText(kind_, titles_, detail_);
    case Kind::exportFailed:
        return AppLanguage::string(keyOf(kind_), std::string(locale), {detail_}).toStdString();
    case Kind::itemsFailed:
        return AppLanguage::string(keyOf(kind_), std::string(locale), {joinedTitles(titles_)}).toStdString();
    case Kind::noExportableItems:
    case Kind::nothingToShow:
    case Kind::tooLong: return AppLanguage::utf8(keyOf(kind_), std::string(locale));
    }
    // Reached only by a value outside the enum.
    return what();
}

// Returns a pointer into a string the object holds, valid as long as the exception lives. Building
// the text here instead could throw, which noexcept would turn into termination.
const char* PlaylistVideoExportError::what() const noexcept { return english_.c_str(); }

} // namespace vantorel

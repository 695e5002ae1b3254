/*
 * Turns an ArchiveError into text for a person: its kind picks the localized string, and the
 * error's text and method fill the places in it.
 */
#include "package/ZipArchive.h"

#include "records/Localized.h"

namespace vantorel::ZipArchive {

using Kind = ArchiveError::Kind;

std::string ArchiveError::message(std::string_view locale) const {
    switch (kind) {
    case Kind::unreadable: return Localized::formatted("archive.error.unreadable", locale, {text});
    case Kind::unsupportedCompression:
        return Localized::formatted("archive.error.unsupportedCompression", locale, {text, std::to_string(method)});
    case Kind::pathEscapesDestination: return Localized::formatted("archive.error.pathEscapesDestination", locale, {text});
    case Kind::corrupt: return Localized::formatted("archive.error.corrupt", locale, {text});
    case Kind::notAnArchive: return Localized::string("archive.error.notAnArchive", locale);
    case Kind::tooLarge: return Localized::string("archive.error.tooLarge", locale);
    }
    // Reached only when kind holds none of the values above.
    return {};
}

} // namespace vantorel::ZipArchive

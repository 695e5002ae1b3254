/*
 * Decides by extension whether a file counts as a video, and sorts files by name the way a reader
 * expects. isVideo asks the built-in set first and turns to the function given to setTypeLookup
 * only when the set has no match. That function is shared between threads under lookupMutex, while
 * each thread sorts with a collator of its own.
 */
#include "package/VideoFileTypes.h"
#include "support/FileExtension.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

#include <unicode/coll.h>
#include <unicode/locid.h>

namespace vantorel::VideoFileTypes {
namespace {

std::mutex lookupMutex;
// Callers hold lookupMutex for as long as they use the returned reference.
TypeLookup& typeLookup() {
    static TypeLookup lookup;
    return lookup;
}

std::string loweredExtension(std::string_view text) {
    std::string out(text);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // non-ASCII bytes become where char is signed.
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// One collator per thread: cloning is cheap next to sorting, and no lock is held while comparing.
const icu::Collator* naturalCollator() {
    thread_local std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        // The C locale's POSIX tailoring orders by code point, neither ignoring case nor reading
        // digits; the root order is the neutral one.
        icu::Locale locale = icu::Locale::getDefault();
        if (std::string_view(locale.getVariant()) == "POSIX") locale = icu::Locale::getRoot();
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(locale, status));
        // The null result is kept for the thread, so creation is not tried again and naturalOrder
        // compares raw names instead.
        if (U_FAILURE(status) || !made) return std::unique_ptr<icu::Collator>();
        made->setStrength(icu::Collator::SECONDARY); // case does not order names
        made->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        return made;
    }();
    return collator.get();
}

} // namespace

const std::unordered_set<std::string>& extensions() {
    static const std::unordered_set<std::string> known{
        "mp4", "mov", "m4v", "avi", "mkv", "wmv", "mpg", "mpeg", "webm", "mts", "m2ts", "ts", "3gp", "vob"};
    return known;
}

std::string namePatterns() {
    std::vector<std::string> sorted(extensions().begin(), extensions().end());
    // The set has no fixed order; sorting gives the same text on each run.
    std::ranges::sort(sorted);
    std::string lower, upper;
    for (const std::string& extension : sorted) {
        lower += (lower.empty() ? "*." : " *.") + extension;
        std::string shouted = extension;
        std::ranges::transform(shouted, shouted.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        upper += " *." + shouted;
    }
    return lower + upper;
}

bool isKnownVideoExtension(std::string_view extension) {
    return extensions().contains(loweredExtension(extension));
}

bool isVideo(const std::filesystem::path& file) {
    std::string extension = lowercasedExtension(file);
    // The set holds extensions without a dot, so the first character is cut: ".mp4" is looked up
    // as "mp4".
    if (!extension.empty()) extension.erase(0, 1);
    if (extensions().contains(extension)) return true;
    if (extension.empty()) return false;
    TypeLookup lookup;
    {
        // The function is copied under the lock and called after it, so a slow lookup holds up no
        // other thread.
        std::scoped_lock lock(lookupMutex);
        lookup = typeLookup();
    }
    return lookup && lookup(extension);
}

std::vector<std::filesystem::path> naturalOrder(std::vector<std::filesystem::path> files) {
    const icu::Collator* collator = naturalCollator();
    // Names differing just in case compare equal, so "Clip1.mp4" and "clip1.mp4" keep their input
    // order.
    std::ranges::stable_sort(files, [collator](const std::filesystem::path& a, const std::filesystem::path& b) {
        const std::string left = a.filename().string();
        const std::string right = b.filename().string();
        // Byte order, in which "clip10" comes before "clip2".
        if (!collator) return left < right;
        UErrorCode status = U_ZERO_ERROR;
        return collator->compareUTF8(left, right, status) == UCOL_LESS;
    });
    return files;
}

void setTypeLookup(TypeLookup lookup) {
    std::scoped_lock lock(lookupMutex);
    typeLookup() = std::move(lookup);
}

} // namespace vantorel::VideoFileTypes

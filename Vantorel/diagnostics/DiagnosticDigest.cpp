/*
 * Condenses log lines into a list of distinct problems and renders it as text. Each line is parsed
 * into an entry; lines that do not parse or rank below a warning are dropped. Ids and numbers in
 * the message are masked, so that repeats differing only in those fall into one group, which
 * counts them and keeps the first and last time. The sorted groups then go to summary for a line
 * of totals and to text for the full listing, which opens with that summary.
 */
#include "diagnostics/DiagnosticDigest.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "services/AppLanguage.h"

namespace vantorel {

namespace {

// The spaces are part of both separators: a dash without a space on each side does not split a
// message.
constexpr std::string_view kArrowTry = "\u2192 try: ";
constexpr std::string_view kDash = " \u2014 ";

// Returns a view into the caller's text, which must outlive it. Only spaces and tabs are removed.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Finds the severity by comparing against each label, so the match is exact, case included. Raw
// values 0 to 5 must all be valid, as the result is dereferenced unchecked.
std::optional<DiagnosticSeverity> severityForLabel(std::string_view text) {
    for (int raw = 0; raw <= 5; ++raw) {
        const auto severity = *diagnosticSeverityFromRaw(raw);
        if (label(severity) == text) return severity;
    }
    return std::nullopt;
}

// The first `count` characters (not bytes) of `s`.
std::string_view prefixCharacters(std::string_view s, size_t count) {
    size_t at = 0;
    for (size_t taken = 0; taken < count && at < s.size(); ++taken) {
        // Takes the lead byte, then the continuation bytes (10xxxxxx) after it. An "é", stored as
        // C3 A9, thus counts once and is never cut in half.
        ++at;
        while (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) ++at;
    }
    return s.substr(0, at);
}

// Keeps the last word before the bracket, cut to 8 characters: "Mon 12:34:56.789 " gives
// "12:34:56".
std::string timeOf(std::string_view beforeBracket) {
    const auto text = trimmed(beforeBracket);
    std::string_view last;
    for (size_t at = 0; at < text.size();) {
        const size_t space = text.find(' ', at);
        const size_t end = space == std::string_view::npos ? text.size() : space;
        if (end > at) last = text.substr(at, end - at);
        // After the last word this passes the end of the text, which ends the loop.
        at = end + 1;
    }
    if (last.empty()) return std::string(text);
    return std::string(prefixCharacters(last, 8));
}

// Splits "[a][b] rest" into "a", "b" and "rest". A bracket that is not closed stops the splitting
// and stays in the last field.
std::vector<std::string_view> bracketFields(std::string_view rest) {
    std::vector<std::string_view> fields;
    size_t at = 0;
    while (at < rest.size() && rest[at] == '[') {
        const size_t close = rest.find(']', at + 1);
        if (close == std::string_view::npos) break;
        fields.push_back(rest.substr(at + 1, close - at - 1));
        at = close + 1;
        while (at < rest.size() && rest[at] == ' ') ++at;
    }
    // Added even when empty, so the result has at least one field.
    fields.push_back(rest.substr(std::min(at, rest.size())));
    return fields;
}

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool isHex(char c) { return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A word character as the regular-expression word boundary sees it.
bool isWordCodePoint(UChar32 c) {
    if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    // The zero-width non-joiner and joiner sit inside words in some scripts, so they do not end
    // one.
    if (c == 0x200C || c == 0x200D) return true;
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
    return (U_GET_GC_MASK(c) & (U_GC_M_MASK | U_GC_ND_MASK | U_GC_PC_MASK)) != 0;
}

// Decodes the whole character that ends at this offset, since a single UTF-8 byte cannot be
// classified. Malformed bytes decode to U+FFFD, which is no word character, and the start of the
// text counts as a boundary.
bool wordBefore(std::string_view s, size_t at) {
    if (at == 0) return false;
    int32_t offset = static_cast<int32_t>(at);
    UChar32 c;
    U8_PREV_OR_FFFD(reinterpret_cast<const uint8_t*>(s.data()), 0, offset, c);
    return isWordCodePoint(c);
}

bool wordAt(std::string_view s, size_t at) {
    if (at >= s.size()) return false;
    int32_t offset = static_cast<int32_t>(at);
    UChar32 c;
    U8_NEXT_OR_FFFD(reinterpret_cast<const uint8_t*>(s.data()), offset, static_cast<int32_t>(s.size()), c);
    return isWordCodePoint(c);
}

// Matches 8-4-4-4-12 hex digits with hyphens between the groups, 36 characters in all. The length
// is checked once up front, which keeps the indexing below in range; the offset must not exceed
// the text's size.
bool uuidAt(std::string_view s, size_t at) {
    static constexpr std::array<int, 5> kGroups = {8, 4, 4, 4, 12};
    if (s.size() - at < 36) return false;
    for (int group : kGroups) {
        for (int k = 0; k < group; ++k)
            if (!isHex(s[at++])) return false;
        if (group != 12 && s[at++] != '-') return false;
    }
    return true;
}

std::string maskIds(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t at = 0; at < s.size();) {
        if (isHex(s[at]) && uuidAt(s, at)) {
            out += "<id>";
            at += 36;
        } else {
            out += s[at++];
        }
    }
    return out;
}

size_t digitsEnd(std::string_view s, size_t at) {
    while (at < s.size() && isAsciiDigit(s[at])) ++at;
    return at;
}

// Masks "1.25" as one "<n>". A digit is needed on both sides of the point, so the 7 in "7." is
// left for maskWholeNumbers.
std::string maskDecimals(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t at = 0; at < s.size();) {
        if (!isAsciiDigit(s[at])) {
            out += s[at++];
            continue;
        }
        const size_t end = digitsEnd(s, at);
        if (end + 1 < s.size() && s[end] == '.' && isAsciiDigit(s[end + 1])) {
            out += "<n>";
            at = digitsEnd(s, end + 1);
        } else {
            out.append(s.substr(at, end - at));
            at = end;
        }
    }
    return out;
}

// "after 12 tries" becomes "after <n> tries", while "h264" and "12ms" stay as they are.
std::string maskWholeNumbers(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t at = 0; at < s.size();) {
        if (!isAsciiDigit(s[at])) {
            out += s[at++];
            continue;
        }
        const size_t end = digitsEnd(s, at);
        // Digits glued to a letter (a codec, an extension) have no word boundary and stay.
        if (!wordBefore(s, at) && !wordAt(s, end))
            out += "<n>";
        else
            out.append(s.substr(at, end - at));
        at = end;
    }
    return out;
}

std::string plural(int64_t count, std::string_view noun) {
    return fmt::format("{} {}{}", count, noun, count == 1 ? "" : "s");
}

} // namespace

// With S standing for a severity label, "12:34:56 [S][net] upload — timed out → try: reconnect"
// gives subsystem "net", location "upload", message "timed out" and hint "reconnect". A line with
// nothing before its first bracket is rejected, as it has no time.
std::optional<DiagnosticDigest::Entry> DiagnosticDigest::parse(std::string_view line) {
    const size_t bracket = line.find('[');
    if (bracket == std::string_view::npos || bracket == 0) return std::nullopt;
    const auto fields = bracketFields(line.substr(bracket));
    // Two bracketed fields plus the remainder are the least a log entry can have.
    if (fields.size() < 3) return std::nullopt;
    const auto severity = severityForLabel(fields[0]);
    if (!severity) return std::nullopt;

    Entry entry;
    entry.time = timeOf(line.substr(0, bracket));
    entry.severity = *severity;
    entry.subsystem = std::string(fields[1]);
    std::string_view body = trimmed(fields[2]);
    // The hint is cut off first, so a dash inside it cannot be taken for the one between location
    // and message.
    if (const size_t arrow = body.find(kArrowTry); arrow != std::string_view::npos) {
        entry.hint = std::string(trimmed(body.substr(arrow + kArrowTry.size())));
        body = trimmed(body.substr(0, arrow));
    }
    // Only the first dash splits; later ones stay in the message. Without a dash the location is
    // left empty.
    if (const size_t dash = body.find(kDash); dash != std::string_view::npos) {
        entry.location = std::string(trimmed(body.substr(0, dash)));
        entry.message = std::string(trimmed(body.substr(dash + kDash.size())));
    } else {
        entry.message = std::string(body);
    }
    return entry;
}

std::string DiagnosticDigest::normalized(std::string_view message) {
    // The order matters. Ids go first, while their digits are still intact, and decimals go before
    // whole numbers, or "1.5" would turn into "<n>.<n>" instead of "<n>".
    return maskWholeNumbers(maskDecimals(maskIds(message)));
}

// Times are not compared: the first and last seen follow the order of the lines, so these should
// come oldest first. A group keeps the hint of its first entry.
std::vector<ProblemGroup> DiagnosticDigest::problems(const std::vector<std::string_view>& lines) {
    std::vector<ProblemGroup> groups;
    // Maps a key to a position in groups and not to a pointer, since the vector may move its
    // elements as it grows. The positions hold only until the sort below.
    std::unordered_map<std::string, size_t> byKey;
    for (const auto line : lines) {
        auto entry = parse(line);
        if (!entry || entry->severity < DiagnosticSeverity::warning) continue;
        std::string message = normalized(entry->message);
        std::string key = fmt::format("{}|{}|{}|{}", static_cast<int>(entry->severity), entry->subsystem,
                                      entry->location, message);
        if (const auto found = byKey.find(key); found != byKey.end()) {
            auto& group = groups[found->second];
            ++group.count;
            group.lastSeen = entry->time;
            continue;
        }
        byKey.emplace(std::move(key), groups.size());
        // The entry's strings can be moved out here because the key was already built from them.
        groups.push_back(ProblemGroup{entry->severity, std::move(entry->subsystem), std::move(entry->location),
                                      std::move(message), std::move(entry->hint), 1, entry->time, entry->time});
    }
    // Higher severity comes first, then the higher count. Being stable, the sort leaves ties in
    // the order they first appeared.
    std::stable_sort(groups.begin(), groups.end(), [](const ProblemGroup& a, const ProblemGroup& b) {
        if (a.severity != b.severity) return a.severity > b.severity;
        return a.count > b.count;
    });
    return groups;
}

// Adds up occurrences, not groups: two error groups seen 3 times and once give "4 errors".
// Severities with no entries are left out.
std::string DiagnosticDigest::summary(const std::vector<ProblemGroup>& groups) {
    std::vector<std::string> parts;
    for (const auto severity : {DiagnosticSeverity::critical, DiagnosticSeverity::error, DiagnosticSeverity::warning}) {
        int64_t total = 0;
        for (const auto& group : groups)
            if (group.severity == severity) total += group.count;
        if (total == 0) continue;
        if (severity == DiagnosticSeverity::critical)
            parts.push_back(fmt::format("{} critical", total));
        else
            parts.push_back(plural(total, severity == DiagnosticSeverity::error ? "error" : "warning"));
    }
    if (parts.empty()) return "none";
    return fmt::format("{}", fmt::join(parts, " \u00B7 "));
}

std::string DiagnosticDigest::text(const std::vector<ProblemGroup>& groups) {
    if (groups.empty()) return AppLanguage::utf8("No warnings or errors were recorded in these logs.");
    std::string out = summary(groups);
    for (const auto& group : groups) {
        out += fmt::format("\n  \u00D7{}  {}  [{}]  {}", group.count, label(group.severity), group.subsystem,
                           group.message);
        // One time is shown when both are equal, which also covers repeats within the same second;
        // otherwise a range such as "12:00:01–12:05:09".
        const std::string when =
            group.firstSeen == group.lastSeen ? group.firstSeen : group.firstSeen + "\u2013" + group.lastSeen;
        out += fmt::format("\n        at {}   {}", group.location, when);
        if (group.hint) out += "\n        \u2192 try: " + *group.hint;
    }
    return out;
}

} // namespace vantorel

/*
 * Splits delimited text into rows of fields in one pass over the bytes, and guesses which
 * separator such text uses. Both jobs find line ends through lineBreakLength, but only rows knows
 * about quotes; separator counts candidate characters whether quoted or not. The character that
 * separator returns is what rows expects as its second argument. Nothing is kept between calls.
 */
#include "import/DelimitedText.h"

#include <algorithm>

namespace vantorel::DelimitedText {

namespace {

// An empty field counts as blank too, since all_of is true for an empty range.
bool blankAfterTrimming(const std::string& field) {
    return std::all_of(field.begin(), field.end(), [](char c) { return c == ' ' || c == '\t'; });
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

} // namespace

// `at` must lie inside the text, as its first byte is read without a check; the bytes after it are
// read only once the size allows.
size_t lineBreakLength(std::string_view text, size_t at) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c == '\r') return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
    if (c == '\n' || c == '\v' || c == '\f') return 1;
    if (c == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x85) return 2;
    if (c == 0xE2 && at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x80 &&
        (static_cast<unsigned char>(text[at + 2]) == 0xA8 || static_cast<unsigned char>(text[at + 2]) == 0xA9))
        return 3;
    return 0;
}

std::vector<Row> rows(std::string_view text, char separator) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    std::vector<Row> result;
    Row row;
    std::string field;
    bool quoted = false;
    // A row such as " ,," holds only blank fields and is dropped. The clear calls bring the
    // moved-from field and row back to a known empty state before reuse.
    const auto endRow = [&] {
        row.push_back(std::move(field));
        field.clear();
        if (!std::all_of(row.begin(), row.end(), blankAfterTrimming)) result.push_back(std::move(row));
        row.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (quoted) {
            if (c != '"') {
                field.push_back(c);
                ++i;
                continue;
            }
            // A quote as the very last character can only be a closing one, so there is no next
            // byte to look at.
            if (i + 1 >= text.size()) {
                quoted = false;
                i = text.size();
                break;
            }
            if (text[i + 1] == '"') {
                field.push_back('"');
                i += 2;
                continue;
            }
            quoted = false;
            ++i; // the character after the closing quote is handled as outside quotes
            continue;
        }
        // A quote opens a quoted stretch anywhere in a field, so ab"c,d"e gives the single field
        // abc,de.
        if (c == '"') {
            quoted = true;
            ++i;
        } else if (c == separator) {
            row.push_back(std::move(field));
            field.clear();
            ++i;
        } else if (const size_t n = lineBreakLength(text, i)) {
            endRow();
            i += n;
        } else {
            field.push_back(c);
            ++i;
        }
    }
    // Text without a final line break still has its last row pending here; after a final break
    // both are empty and no extra row appears.
    if (!field.empty() || !row.empty()) endRow();
    return result;
}

char separatorForPathExtension(std::string_view pathExtension) {
    std::string lower(pathExtension);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower == "tsv" ? '\t' : ',';
}

char separator(std::string_view text, std::string_view pathExtension) {
    std::string_view line;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = from;
        while (end < text.size() && lineBreakLength(text, end) == 0) ++end;
        const std::string_view candidate = text.substr(from, end - from);
        const bool blank = std::all_of(candidate.begin(), candidate.end(), [](unsigned char c) {
            return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
        });
        if (!candidate.empty() && !blank) {
            line = candidate;
            break;
        }
        from = end < text.size() ? end + lineBreakLength(text, end) : end;
    }
    // Only a strictly higher count replaces the choice, which settles ties. The line "a;b;c,d" has
    // one comma and two semicolons, so the semicolon wins; with a count of 0 for all three the
    // path extension decides.
    char chosen = ',';
    auto best = std::count(line.begin(), line.end(), ',');
    for (const char candidate : {';', '\t'}) {
        const auto count = std::count(line.begin(), line.end(), candidate);
        if (count > best) {
            best = count;
            chosen = candidate;
        }
    }
    return best > 0 ? chosen : separatorForPathExtension(pathExtension);
}

} // namespace vantorel::DelimitedText

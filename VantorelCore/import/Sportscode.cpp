/*
 * Writes moments as an XML timeline and reads such a timeline back. On the way out, document emits
 * an instance for each moment and then a row for each distinct category, with names and texts
 * passed through escaped. On the way in, parseFile loads the bytes, parse decodes them and lets
 * pugixml build a tree, and Reader walks that tree, gathering values in builders until the closing
 * element moves them into the ParsedFile. Colour channels leave on a scale 256 times the usual
 * byte, and hexColor accepts either scale on return.
 */
#include "import/Sportscode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "import/ImportFileBytes.h"
#include "import/TimestampParsing.h"
#include "records/Localized.h"
#include "support/JsonReading.h"
#include "support/TextDecoding.h"
#include "support/Uuid.h"

namespace vantorel::Sportscode {

namespace {

// Whether a code point may stand in an XML 1.0 document.
bool allowedInXml(uint32_t cp) {
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
           (cp >= 0x10000 && cp <= 0x10FFFF);
}

// Decodes one UTF-8 sequence at `i`; its length, or 0 when it is not valid.
size_t decode(std::string_view s, size_t i, uint32_t& cp) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    size_t length = 0;
    if (c < 0x80) { cp = c; return 1; }
    if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; length = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; length = 3; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; length = 4; }
    else return 0;
    // The length is checked before any following byte is read, so a sequence cut off at the end of
    // the text is invalid.
    if (i + length > s.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Smallest code point for each sequence length, with the length as index. It turns away
    // overlong forms: the bytes C0 AF would decode to 0x2F, which is below 0x80 and must be
    // written as one byte.
    static constexpr uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
    return length;
}

// The whole text has to be a number, so "12s" gives none, and so does an empty element.
std::optional<double> realNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const std::string copy(text);
    char* end = nullptr;
    const double value = TimestampParsing::cLocaleStrtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) return std::nullopt;
    return value;
}

std::optional<int64_t> wholeNumber(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    // strtoll skips leading blanks and stops quietly at the first character it cannot use, so the
    // characters are checked beforehand.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // errno is the sign of an out-of-range value, and strtoll does not clear it on success, so an
    // old ERANGE would otherwise reject a good number.
    errno = 0;
    const std::string copy(text);
    const long long value = std::strtoll(copy.c_str(), nullptr, 10);
    if (errno == ERANGE) return std::nullopt;
    return value;
}

// Three decimals hold a millisecond exactly: 95500 becomes "95.500", which milliseconds reads back
// as 95500.
std::string seconds(int64_t ms) { return fmt::format("{:.3f}", static_cast<double>(ms) / 1000.0); }

// The event-driven reading over a parsed tree: element start empties the text buffer, character
// data (not CDATA) fills it, element end consumes it.
struct Reader {
    struct InstanceBuilder {
        std::optional<std::string> id, code;
        std::optional<double> startSeconds, endSeconds;
        std::vector<ParsedLabel> labels;
        std::optional<std::string> freeText;
    };
    struct RowBuilder {
        std::optional<std::string> code;
        std::optional<int64_t> sortOrder, r, g, b;
    };
    struct LabelBuilder {
        std::optional<std::string> group, text;
    };

    ParsedFile file;
    std::string characters;
    // Each builder is engaged only while its element is open. That is how end tells whose value it
    // holds, since an element such as code occurs in both instances and rows.
    std::optional<InstanceBuilder> instance;
    std::optional<RowBuilder> row;
    std::optional<LabelBuilder> label;

    // Files come from outside: nesting past any real document's depth is not descended into.
    static constexpr int kMaxDepth = 64;

    void walk(const pugi::xml_node& element, int depth = 0) {
        start(element.name());
        for (const auto& child : element.children()) {
            // The root has depth 0, so elements down to depth 64 are visited and deeper ones are
            // passed over with their content. Text is appended because a single element can hold
            // several text nodes.
            if (child.type() == pugi::node_element && depth < kMaxDepth) walk(child, depth + 1);
            else if (child.type() == pugi::node_pcdata) characters += child.value();
        }
        end(element.name());
    }

    void start(std::string_view name) {
        // Drops the indentation collected in the parent before this child, so it cannot leak into
        // the child's value.
        characters.clear();
        if (name == "instance") instance.emplace();
        else if (name == "row") row.emplace();
        else if (name == "label") label.emplace();
    }

    void end(std::string_view name) {
        const std::string value(TimestampParsing::trimmed(characters));
        characters.clear();
        // The order of the tests matters for code: an open row takes it ahead of an open instance.
        // A name with no matching builder open falls through and changes nothing.
        if (name == "ID" && instance) instance->id = value;
        else if (name == "code" && row) row->code = value;
        else if (name == "code" && instance) instance->code = value;
        else if (name == "start" && instance) instance->startSeconds = realNumber(value);
        else if (name == "end" && instance) instance->endSeconds = realNumber(value);
        else if (name == "group" && label) label->group = value;
        else if (name == "text" && label) label->text = value;
        else if (name == "free_text" && instance) instance->freeText = value.empty() ? std::nullopt : std::optional(value);
        else if (name == "sort_order" && row) row->sortOrder = wholeNumber(value);
        else if (name == "R" && row) row->r = wholeNumber(value);
        else if (name == "G" && row) row->g = wholeNumber(value);
        else if (name == "B" && row) row->b = wholeNumber(value);
        else if (name == "label" && label) finishLabel();
        else if (name == "row" && row) finishRow();
        else if (name == "instance" && instance) finishInstance();
    }

    void finishLabel() {
        // A label needs a text to be kept, but not a group. One without a group is filed under
        // "Ungrouped", which is how a layer exported without a value comes back.
        if (!label->text || label->text->empty()) {
            ++file.skippedLabels;
        } else if (instance) {
            const std::string group = label->group && !label->group->empty() ? *label->group : "Ungrouped";
            instance->labels.push_back({group, *label->text});
        }
        label.reset();
    }

    void finishRow() {
        // A row without a code is dropped. A missing sort order becomes the number of rows kept so
        // far, so the third kept row gets 2, and a missing channel counts as 0.
        if (row->code && !row->code->empty())
            file.rows.push_back({*row->code, row->sortOrder.value_or(static_cast<int64_t>(file.rows.size())),
                                 row->r.value_or(0), row->g.value_or(0), row->b.value_or(0)});
        row.reset();
    }

    void finishInstance() {
        // An instance without a code is still imported, under kUnknownCode, and counted so that
        // the caller can report it.
        const bool named = instance->code && !instance->code->empty();
        if (!named) ++file.unnamedInstances;
        // A missing start is 0, and a missing end, or one before the start, becomes the start:
        // start 12.5 with end 10 gives 12500 for both.
        const double start = instance->startSeconds.value_or(0);
        const double end = std::max(start, instance->endSeconds.value_or(start));
        // An instance without an ID gets a new one, so the id is never empty. Labels and free text
        // are moved out, which is fine because the builder is reset next.
        file.instances.push_back({instance->id && !instance->id->empty() ? *instance->id : newUuidString(),
                                  named ? *instance->code : kUnknownCode, milliseconds(start), milliseconds(end),
                                  std::move(instance->labels), std::move(instance->freeText)});
        instance.reset();
    }
};

} // namespace

int64_t milliseconds(double secondsValue) {
    // Negative and non-finite times become 0 instead of failing the import.
    if (!std::isfinite(secondsValue) || secondsValue < 0) return 0;
    const double ms = std::round(secondsValue * 1000);
    // The bound is 2^63, the first double an int64 cannot hold; casting it or more would be
    // undefined, so such times become 0 as well.
    if (!(ms < 9223372036854775808.0)) return 0;
    return static_cast<int64_t>(ms);
}

std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = 0;
        const size_t length = decode(text, i, cp);
        // Only one byte is skipped after an invalid sequence, so decoding picks up again at the
        // next byte and later valid text survives.
        if (length == 0) { ++i; continue; }
        // A character that XML 1.0 forbids cannot be written even as an entity, so it is left out:
        // U+0001 between a and b leaves "ab".
        if (!allowedInXml(cp)) { i += length; continue; }
        switch (cp) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}

// Accepts six hex digits with or without '#'; anything else gives kUnknownChannel three times.
// "#FF8000" becomes 65280, 32768 and 0, each byte times 256.
std::array<int, 3> channels(std::string_view hex) {
    std::string text(TimestampParsing::trimmed(hex));
    std::erase(text, '#');
    const bool valid = text.size() == 6 && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); });
    if (!valid) return {kUnknownChannel, kUnknownChannel, kUnknownChannel};
    const unsigned long v = std::strtoul(text.c_str(), nullptr, 16);
    return {static_cast<int>((v >> 16) & 255) * 256, static_cast<int>((v >> 8) & 255) * 256,
            static_cast<int>(v & 255) * 256};
}

std::string hexColor(int64_t r, int64_t g, int64_t b) {
    // One channel of 256 or more shows that the colour is on the large scale, so all three are
    // divided, even a small one: 65280, 128, 0 becomes 255, 0, 0 and prints as FF0000.
    if (r >= 256 || g >= 256 || b >= 256) {
        r /= 256;
        g /= 256;
        b /= 256;
    }
    // Clamping keeps each channel at two hex digits, whatever number the file held; a negative one
    // becomes 00.
    const auto clamp = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, 255)); };
    return fmt::format("{:02X}{:02X}{:02X}", clamp(r), clamp(g), clamp(b));
}

std::string ParsedRow::hex() const { return hexColor(r, g, b); }

std::map<std::string, std::string> ParsedFile::colors() const {
    std::map<std::string, std::string> map;
    // When a code has several rows, the first one sets the colour, as try_emplace leaves an
    // existing entry alone.
    for (const auto& row : rows) map.try_emplace(row.code, row.hex());
    return map;
}

std::vector<std::string> ParsedFile::codes() const {
    std::vector<std::string> out;
    // The set only spots repeats; the vector keeps the codes in order of first appearance.
    std::set<std::string> seen;
    for (const auto& instance : instances)
        if (seen.insert(instance.code).second) out.push_back(instance.code);
    return out;
}

std::vector<ParsedFile::LabelGroup> ParsedFile::labelVocabulary() const {
    std::vector<LabelGroup> out;
    for (const auto& instance : instances)
        for (const auto& label : instance.labels) {
            // Groups and their values keep the order in which they first appear, hence the linear
            // searches in place of a sorted map. The iterator is taken anew from insert, since
            // growing the vector can invalidate older ones.
            auto it = std::ranges::find(out, label.group, &LabelGroup::group);
            if (it == out.end()) it = out.insert(out.end(), LabelGroup{label.group, {}});
            if (std::ranges::find(it->values, label.text) == it->values.end()) it->values.push_back(label.text);
        }
    return out;
}

std::string ImportError::message(std::string_view locale) const {
    switch (kind) {
    case Kind::unreadable: return Localized::formatted("sportscode.parse.unreadable", locale, {detail});
    case Kind::notXML: return Localized::formatted("sportscode.parse.notXML", locale, {detail});
    case Kind::noInstances: return Localized::string("sportscode.parse.noInstances", locale);
    }
    return {};
}

std::map<std::string, std::string> colorsFromMoments(const std::vector<Moment>& moments) {
    std::map<std::string, std::string> map;
    for (const auto& moment : moments)
        if (moment.color) map.try_emplace(moment.momentCategory, *moment.color);
    return map;
}

Document document(const std::vector<Moment>& moments, const std::map<std::string, std::vector<Layer>>& layers,
                  const std::map<std::string, std::vector<Note>>& notes,
                  const std::map<std::string, std::string>& colors, const ExportOptions& options) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<file>\n    <ALL_INSTANCES>\n";
    std::set<std::string> codes;
    for (const auto& moment : moments) {
        // Collected while the instances are written, which is why the rows section has to come
        // after them. The set also removes repeats and sorts the codes.
        codes.insert(moment.momentCategory);
        xml += "    <instance>\n";
        xml += "        <ID>" + escaped(moment.id) + "</ID>\n";
        xml += "        <code>" + escaped(moment.momentCategory) + "</code>\n";
        xml += "        <start>" + seconds(moment.startTimestampMs) + "</start>\n";
        // A moment without an end is written with its start as end, so it has zero length.
        xml += "        <end>" + seconds(moment.endTimestampMs.value_or(moment.startTimestampMs)) + "</end>\n";
        if (options.includeLayers)
            if (const auto it = layers.find(moment.id); it != layers.end())
                for (const auto& layer : it->second) {
                    xml += "    <label>\n";
                    // A label without a value is its type alone; written as an empty text under
                    // its type it would be dropped by every reader, so it goes out ungrouped.
                    if (layer.value && !layer.value->empty()) {
                        xml += "        <group>" + escaped(layer.layerType) + "</group>\n";
                        xml += "        <text>" + escaped(*layer.value) + "</text>\n";
                    } else {
                        xml += "        <text>" + escaped(layer.layerType) + "</text>\n";
                    }
                    xml += "    </label>\n";
                }
        if (options.includeNotes)
            if (const auto it = notes.find(moment.id); it != notes.end()) {
                std::string text;
                bool first = true;
                for (const auto& note : it->second) {
                    // A note counts as a player's by either mark, its player id or an attachment
                    // of type player, and is then kept out of the moment's free text.
                    const bool ofPlayer = note.playerId.has_value() ||
                                          std::any_of(note.attachedTo.begin(), note.attachedTo.end(), [](const auto& a) {
                                              return a.type == NoteAttachmentType::player;
                                          });
                    if (ofPlayer) continue;
                    // The flag, not an empty text, decides about the line break, so an empty first
                    // note still leaves its break before the second.
                    if (!first) text += "\n";
                    text += note.content;
                    first = false;
                }
                if (!text.empty()) xml += "    <free_text>" + escaped(text) + "</free_text>\n";
            }
        xml += "    </instance>\n";
    }
    xml += "    </ALL_INSTANCES>\n    <ROWS>\n";
    // Rows are numbered from 0 in the sorted order of the set, not by first use in the game.
    int64_t position = 0;
    for (const auto& code : codes) {
        const auto it = colors.find(code);
        // A category missing from the colours still gets its row, with kUnknownChannel in all
        // three channels.
        const auto rgb = it != colors.end() ? channels(it->second)
                                            : std::array{kUnknownChannel, kUnknownChannel, kUnknownChannel};
        xml += "    <row>\n";
        xml += "        <code>" + escaped(code) + "</code>\n";
        xml += "        <sort_order>" + std::to_string(position++) + "</sort_order>\n";
        xml += "        <R>" + std::to_string(rgb[0]) + "</R>\n";
        xml += "        <G>" + std::to_string(rgb[1]) + "</G>\n";
        xml += "        <B>" + std::to_string(rgb[2]) + "</B>\n";
        xml += "    </row>\n";
    }
    xml += "    </ROWS>\n</file>";
    // The second count is of distinct categories, which equals the number of rows written.
    return {std::move(xml), {static_cast<int64_t>(moments.size()), static_cast<int64_t>(codes.size())}};
}

std::expected<ParsedFile, ImportError> parse(std::string_view raw) {
    // Read by the rule of every importer, so that no text stored from a file is other than UTF-8.
    const auto decoded = textFromFileBytes(raw);
    if (!decoded) return std::unexpected(ImportError{ImportError::Kind::unreadable, "The file is not valid UTF-16 text."});
    const std::string_view bytes = *decoded;
    pugi::xml_document doc;
    // pugixml resolves no external entities; a DOCTYPE is skipped, never fetched.
    const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        int64_t line = 1;
        // pugixml reports a byte offset, so the line number is 1 plus the line feeds before it.
        // The size check keeps the loop inside the text.
        for (ptrdiff_t i = 0; i < parsed.offset && i < static_cast<ptrdiff_t>(bytes.size()); ++i) line += bytes[i] == '\n';
        return std::unexpected(ImportError{ImportError::Kind::notXML,
                                           std::string(parsed.description()) + " (line " + std::to_string(line) + ")"});
    }
    Reader reader;
    for (const auto& child : doc.children())
        if (child.type() == pugi::node_element) reader.walk(child);
    // Well-formed XML without a single instance is an error, even when it has rows.
    if (reader.file.instances.empty()) return std::unexpected(ImportError{ImportError::Kind::noInstances, {}});
    // A member of a local object is not moved implicitly on return, so without std::move the whole
    // result would be copied.
    return std::move(reader.file);
}

// A failed read is reported with the same kind as text that cannot be decoded; only the detail
// tells them apart.
std::expected<ParsedFile, ImportError> parseFile(const std::filesystem::path& file) {
    const auto bytes = readImportFile(file);
    if (!bytes)
        return std::unexpected(
            ImportError{ImportError::Kind::unreadable, "The file could not be read: " + importFileReadReason(bytes.error()) + "."});
    return parse(std::string_view(*bytes));
}

} // namespace vantorel::Sportscode

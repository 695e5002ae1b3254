/*
 * Writes blueprints as JSON text with a fixed key order, escaping and number form, reads them
 * back, and holds the limits for imports and file names. Writing runs from write() through
 * encode() and serialize() into the recursive writeValue(); reading runs from read() into
 * decode(). The same writer in compact form also decides equality, so encodedEqual() compares what
 * would be stored. A value that cannot be written throws EncodingFailure, which serialize() turns
 * into an error text and sortedCompact() into an empty string. Reading does not apply the import
 * limits: a caller that imports has to ask importRefusal() itself.
 */
#include "engines/blueprints/BlueprintFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "support/AtomicFile.h"
#include "support/JsonReading.h"
#include "support/TextDecoding.h"

namespace vantorel {

namespace {

using nlohmann::json;

// Thrown from any depth of the writer and caught within this file, so callers see only the reason
// as an error value.
struct EncodingFailure {
    std::string reason;
};

// Keys sort case-insensitively, runs of digits by value, then by bytes as a tie-break.
bool keyBefore(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[j]);
        if (std::isdigit(ca) && std::isdigit(cb)) {
            size_t ei = i, ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
            // Runs compare as text, so a long one cannot overflow an integer. Without leading
            // zeros the longer run is the larger number: "item2" sorts before "item10" because one
            // digit is fewer than two. A run of zeros becomes empty and sorts lowest.
            auto na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
            na.erase(0, std::min(na.find_first_not_of('0'), na.size()));
            nb.erase(0, std::min(nb.find_first_not_of('0'), nb.size()));
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            i = ei;
            j = ej;
            continue;
        }
        const int la = std::tolower(ca), lb = std::tolower(cb);
        if (la != lb) return la < lb;
        ++i;
        ++j;
    }
    // One key is used up here, so a prefix sorts first. Keys still level, such as "Name" and
    // "name" or "a07" and "a7", fall to the byte comparison, which keeps distinct keys from ever
    // tying and the output order fixed.
    if ((a.size() - i) != (b.size() - j)) return (a.size() - i) < (b.size() - j);
    return a < b;
}

// The shortest text that reads back as the same double, fixed for exponents -4 … 15 and
// scientific ("1e-05", "1.5e+16") outside, with a whole number written without ".0".
std::string numberText(double value) {
    // JSON has no form for NaN or infinity.
    if (!std::isfinite(value)) throw EncodingFailure{"a number is not finite"};
    char buf[64];
    // Without a precision argument to_chars gives the shortest text that reads back exactly,
    // whatever the locale. It needs at most 24 characters for a double, so the buffer always
    // suffices.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, end);
    std::string sign;
    if (!sci.empty() && sci[0] == '-') {
        sign = "-";
        sci.erase(0, 1);
    }
    const auto e = sci.find('e');
    // Splits the text into bare digits and a power of ten: 12.5 arrives as "1.25e+01" and becomes
    // digits "125" with exponent 1.
    std::string digits = sci.substr(0, e);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int exponent = std::stoi(sci.substr(e + 1));
    if (exponent < -4 || exponent >= 16) {
        std::string mantissa = digits.substr(0, 1);
        if (digits.size() > 1) mantissa += "." + digits.substr(1);
        return fmt::format("{}{}e{}{:02}", sign, mantissa, exponent < 0 ? '-' : '+', std::abs(exponent));
    }
    std::string text;
    if (exponent < 0) {
        // 0.00123 has digits "123" and exponent -3, so two zeros go between the point and the
        // digits.
        text = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else if (static_cast<size_t>(exponent) + 1 >= digits.size()) {
        // 1500 has digits "15" and exponent 3: four places are needed, so two zeros are appended.
        // Zero itself comes through here as "0".
        text = digits + std::string(static_cast<size_t>(exponent) + 1 - digits.size(), '0');
    } else {
        // The point falls after exponent + 1 digits: "125" with exponent 1 gives "12.5".
        text = digits.substr(0, static_cast<size_t>(exponent) + 1) + "." + digits.substr(static_cast<size_t>(exponent) + 1);
    }
    return sign + text;
}

void writeString(std::string& out, const std::string& s) {
    out += '"';
    for (const char ch : s) {
        // As a signed char, a UTF-8 byte from 0x80 up would be negative and pass for a control
        // character below. Unsigned, such bytes are copied through unchanged.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c < 0x20)
                out += fmt::format("\\u{:04x}", c);
            else
                out += ch;
        }
    }
    out += '"';
}

void writeValue(std::string& out, const json& v, bool pretty, int depth) {
    const auto newline = [&](int level) {
        out += '\n';
        out.append(static_cast<size_t>(level) * 2, ' ');
    };
    switch (v.type()) {
    case json::value_t::object: {
        // The library's own key order is not the one keyBefore() defines, so the keys are
        // collected and sorted for each object.
        std::vector<std::string> sorted;
        for (auto it = v.begin(); it != v.end(); ++it) sorted.push_back(it.key());
        std::sort(sorted.begin(), sorted.end(), keyBefore);
        out += '{';
        // An empty object or array gets this line break and the closing one too, so in pretty form
        // its brackets stand with a blank line between them.
        if (pretty) out += '\n';
        bool first = true;
        for (const auto& key : sorted) {
            if (!first) out += pretty ? ",\n" : ",";
            first = false;
            if (pretty) out.append(static_cast<size_t>(depth + 1) * 2, ' ');
            writeString(out, key);
            out += pretty ? " : " : ":";
            writeValue(out, v.at(key), pretty, depth + 1);
        }
        if (pretty) newline(depth);
        out += '}';
        break;
    }
    case json::value_t::array: {
        out += '[';
        if (pretty) out += '\n';
        bool first = true;
        for (const auto& element : v) {
            if (!first) out += pretty ? ",\n" : ",";
            first = false;
            if (pretty) out.append(static_cast<size_t>(depth + 1) * 2, ' ');
            writeValue(out, element, pretty, depth + 1);
        }
        if (pretty) newline(depth);
        out += ']';
        break;
    }
    case json::value_t::string: writeString(out, v.get_ref<const std::string&>()); break;
    case json::value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
    // Integers keep their own branches because a double cannot hold every 64-bit value exactly. A
    // whole double such as 3.0 is written "3", the same text as the integer 3.
    case json::value_t::number_integer: out += std::to_string(v.get<int64_t>()); break;
    case json::value_t::number_unsigned: out += std::to_string(v.get<uint64_t>()); break;
    case json::value_t::number_float: out += numberText(v.get<double>()); break;
    case json::value_t::null: out += "null"; break;
    default: throw EncodingFailure{"a value has no JSON form"};
    }
}

std::string sortedCompact(const json& v) {
    try {
        std::string out;
        writeValue(out, v, false, 0);
        return out;
    } catch (const EncodingFailure&) {
        return {}; // two failures compare equal, one failure unequal to any real text
    }
}

// Whatever the conversion to JSON leaves out does not count as a difference.
template <typename T>
bool sameEncoding(const T& a, const T& b) {
    return sortedCompact(json(a)) == sortedCompact(json(b));
}

} // namespace

std::expected<std::string, std::string> BlueprintFile::serialize(const json& value, bool pretty) {
    try {
        std::string out;
        writeValue(out, value, pretty, 0);
        return out;
    } catch (const EncodingFailure& failure) {
        return std::unexpected(failure.reason);
    }
}

std::expected<std::string, std::string> BlueprintFile::encode(const Blueprint& blueprint) {
    return serialize(json(blueprint), true);
}

// Only text that cannot be decoded is an error. An out-of-range duration costs that one button its
// value, and the rest of the blueprint still loads.
std::expected<Blueprint, std::string> BlueprintFile::decode(std::string_view data) {
    auto decoded = decodeJson<Blueprint>(data);
    if (!decoded) return std::unexpected(decoded.error().reason);
    Blueprint blueprint = std::move(*decoded);
    for (auto& button : blueprint.moments) {
        // Out of range counts as unreadable, like any other value of an optional key. Compared
        // without negating: the most negative 64-bit value has no positive counterpart.
        if (const auto& seconds = button.autoDurationSeconds;
            seconds && (*seconds < -kMaxAutoDurationSeconds || *seconds > kMaxAutoDurationSeconds))
            button.autoDurationSeconds.reset();
    }
    return blueprint;
}

std::expected<Blueprint, std::string> BlueprintFile::read(const std::filesystem::path& path) {
    const auto bytes = readFileBytes(path);
    if (!bytes) return std::unexpected("cannot read the file: " + bytes.error().message());
    return decode(*bytes);
}

// Counts list entries, not distinct pairs: two buttons that exclude each other add two. A missing
// list adds nothing.
size_t BlueprintFile::linkCount(const Blueprint& blueprint) {
    size_t links = 0;
    const auto add = [&](const std::optional<std::vector<std::string>>& list) { links += list ? list->size() : 0; };
    for (const auto& b : blueprint.moments) {
        add(b.activationLinks);
        add(b.deactivationLinks);
        add(b.mutualExclusiveWith);
    }
    for (const auto& b : blueprint.layers) {
        add(b.activationLinks);
        add(b.deactivationLinks);
        add(b.mutualExclusiveWith);
    }
    return links;
}

// No value means the blueprint may be imported; both limits are inclusive. The arguments give the
// counts found first, then the limits, buttons before links each time.
std::optional<LocalizedFailure> BlueprintFile::importRefusal(const Blueprint& blueprint) {
    const size_t buttons = blueprint.moments.size() + blueprint.layers.size();
    const size_t links = linkCount(blueprint);
    if (buttons <= kMaxImportedButtons && links <= kMaxImportedLinks) return std::nullopt;
    return LocalizedFailure("blueprint.tooLarge", {std::to_string(buttons), std::to_string(links),
                                                   std::to_string(kMaxImportedButtons),
                                                   std::to_string(kMaxImportedLinks)});
}

std::expected<void, std::string> BlueprintFile::write(const Blueprint& blueprint, const std::filesystem::path& path) {
    // Encoded in full before the file is touched, so a blueprint that cannot be written leaves an
    // existing file as it was.
    const auto bytes = encode(blueprint);
    if (!bytes) return std::unexpected(bytes.error());
    if (const auto error = writeFileReplacing(path, *bytes))
        return std::unexpected("cannot write the file: " + error.message());
    return {};
}

std::string BlueprintFile::proposedFileName(std::string_view blueprintName, std::string_view extension) {
    // The file is written beside its place as "<name>.partial" first; that name must fit too.
    constexpr size_t kMaxFileNameBytes = 255 - std::char_traits<char>::length(".partial");
    std::string name = withoutControlCharacters(blueprintName);
    // A slash would be taken as a directory separator.
    std::ranges::replace(name, '/', '-');
    // The limit is 255 - 8 = 247 bytes; an extension of four letters and its dot leave 242. The
    // inner min keeps the unsigned subtraction from wrapping when the extension alone is too long.
    const size_t room = kMaxFileNameBytes - std::min(kMaxFileNameBytes, extension.size() + 1);
    if (name.size() > room) {
        // Steps back while the first byte to be dropped continues a UTF-8 character. With room 242
        // and a three-byte character starting at 241, the cut moves to 241 and the whole character
        // goes.
        size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    return name + "." + std::string(extension);
}

bool encodedEqual(const Blueprint& a, const Blueprint& b) { return sameEncoding(a, b); }
bool encodedEqual(const MomentButton& a, const MomentButton& b) { return sameEncoding(a, b); }
bool encodedEqual(const LayerButton& a, const LayerButton& b) { return sameEncoding(a, b); }
// Arrays are written in their own order, so the same buttons in another sequence compare unequal.
bool encodedEqual(const std::vector<MomentButton>& a, const std::vector<MomentButton>& b) {
    return sameEncoding(a, b);
}
bool encodedEqual(const std::vector<LayerButton>& a, const std::vector<LayerButton>& b) { return sameEncoding(a, b); }

} // namespace vantorel

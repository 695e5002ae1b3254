#include "export/DataExportText.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "records/MinutesSeconds.h"
#include "records/MomentPreview.h"

namespace vantorel::DataExportText {

namespace {

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

int64_t endOrZero(const Moment& moment) { return moment.endTimestampMs.value_or(0); }

// One element on a line of its own: indent, opening text, value, closing text.
void line(std::string& out, int spaces, std::string_view before, std::string_view value = {},
          std::string_view after = {}) {
    if (!out.empty()) out += '\n';
    out.append(static_cast<size_t>(spaces), ' ');
    out += before;
    out += value;
    out += after;
}

std::string quotedAttribute(std::string_view value) { return "\"" + std::string(value) + "\""; }

// Escaping and quoting look at eight bytes at a time and stop only at a byte they replace:
// texts are mostly plain, and copying them byte by byte was a large part of a document's build.
constexpr uint64_t kLowBits = 0x0101010101010101;
constexpr uint64_t kHighBits = 0x8080808080808080;

// The high bit of each byte of `word` equal to `c`. Exact up to the lowest such byte; bytes above
// it may be marked too, which a search for the first never looks at.
constexpr uint64_t bytesEqual(uint64_t word, unsigned char c) {
    const uint64_t x = word ^ (kLowBits * c);
    return (x - kLowBits) & ~x & kHighBits;
}

// & < > ' " (0x26 0x3C 0x3E 0x27 0x22): setting the lowest bit folds & into ', the next one < into >.
// Function objects rather than functions, so that each search is compiled with its own marks.
constexpr auto xmlSpecials = [](uint64_t word) {
    return bytesEqual(word | kLowBits, '\'') | bytesEqual(word | (2 * kLowBits), '>') | bytesEqual(word, '"');
};

constexpr auto doubleQuotes = [](uint64_t word) { return bytesEqual(word, '"'); };

static_assert(std::endian::native == std::endian::little, "the searches take a text's first byte as a word's lowest");

uint64_t load64(const char* from) {
    uint64_t word;
    std::memcpy(&word, from, 8);
    return word;
}

uint64_t load32(const char* from) {
    uint32_t word;
    std::memcpy(&word, from, 4);
    return word;
}

// The `size` (below eight) bytes at `from` in their places, the rest zero: in two or three loads,
// none past the end, instead of a loop over the bytes.
uint64_t shortWordAt(const char* from, size_t size) {
    if (size >= 4) return load32(from) | load32(from + size - 4) << (8 * (size - 4));
    if (size == 0) return 0;
    const auto byte = [from](size_t at) { return uint64_t{static_cast<unsigned char>(from[at])} << (8 * at); };
    return byte(0) | byte(size / 2) | byte(size - 1);
}

// Copies the bytes from `from` up to the first that `marks` marks or `end`; returns where the copy
// and the reading stopped. Reads nothing past `end`, but copies a word at a time: up to eight
// bytes past what the rest of the text needs are overwritten.
template <class Marks>
std::pair<char*, const char*> copyPlain(char* to, const char* from, const char* end, const Marks& marks) {
    while (end - from >= 8) {
        const uint64_t word = load64(from);
        std::memcpy(to, &word, 8);
        if (const uint64_t found = marks(word)) {
            const auto plain = static_cast<size_t>(std::countr_zero(found)) / 8;
            return {to + plain, from + plain};
        }
        to += 8;
        from += 8;
    }
    // The tail, padded with zero bytes, which are never marked.
    const auto left = static_cast<size_t>(end - from);
    const uint64_t word = shortWordAt(from, left);
    std::memcpy(to, &word, 8);
    const uint64_t found = marks(word);
    const size_t plain = found ? static_cast<size_t>(std::countr_zero(found)) / 8 : left;
    return {to + plain, from + plain};
}

template <size_t N>
char* put(char* to, const char (&text)[N]) {
    std::memcpy(to, text, N - 1);
    return to + N - 1;
}

// Every label group of the moments, in the order they first appear.
std::vector<std::string> labelGroupsOf(const std::vector<Moment>& moments) {
    std::vector<std::string> groups;
    std::unordered_set<std::string> seen;
    for (const auto& moment : moments)
        for (const auto& [group, value] : momentLabels(moment))
            if (seen.insert(group).second) groups.push_back(group);
    return groups;
}

} // namespace

std::vector<std::pair<std::string, std::string>> momentLabels(const Moment& moment) {
    std::vector<std::pair<std::string, std::string>> labels;
    std::unordered_map<std::string, size_t> placeOf;
    for (const auto& layer : moment.layers) {
        std::string group = layerGroupName(layer);
        const std::string value = layerDisplayName(layer);
        const auto [known, added] = placeOf.try_emplace(group, labels.size());
        if (added)
            labels.emplace_back(std::move(group), value);
        else
            labels[known->second].second += "; " + value;
    }
    return labels;
}

std::string momentDurationText(const Moment& moment) {
    if (!moment.endTimestampMs) return {};
    return minutesSecondsText(std::max<int64_t>(0, *moment.endTimestampMs - moment.startTimestampMs) / 1000);
}

char* writeXmlEscaped(char* to, std::string_view text) {
    const char* from = text.data();
    const char* const end = from + text.size();
    for (;;) {
        std::tie(to, from) = copyPlain(to, from, end, xmlSpecials);
        if (from == end) return to;
        switch (*from++) {
        case '&': to = put(to, "&amp;"); break;
        case '<': to = put(to, "&lt;"); break;
        case '>': to = put(to, "&gt;"); break;
        case '\'': to = put(to, "&apos;"); break;
        default: to = put(to, "&quot;"); break;
        }
    }
}

void appendXmlEscaped(std::string& out, std::string_view text) {
    const size_t used = out.size();
    out.resize_and_overwrite(used + 6 * text.size() + 8, [&](char* data, size_t) {
        return static_cast<size_t>(writeXmlEscaped(data + used, text) - data);
    });
}

std::string xmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendXmlEscaped(out, text);
    return out;
}

char* writeCsvQuoted(char* to, std::string_view text) {
    const char* from = text.data();
    const char* const end = from + text.size();
    *to++ = '"';
    for (;;) {
        std::tie(to, from) = copyPlain(to, from, end, doubleQuotes);
        if (from == end) break;
        *to++ = '"';
        *to++ = *from++;
    }
    *to++ = '"';
    return to;
}

std::string csvQuoted(std::string_view text) {
    std::string out;
    out.resize_and_overwrite(2 * text.size() + 2 + 8, [&](char* data, size_t) {
        return static_cast<size_t>(writeCsvQuoted(data, text) - data);
    });
    return out;
}

std::string csvText(const std::vector<Moment>& moments, const std::vector<Clip>& clips) {
    const auto groups = labelGroupsOf(moments);
    if (kCsvFixedColumns + groups.size() > kMostCsvColumns) throw TooManyCsvColumns(kCsvFixedColumns + groups.size());
    std::unordered_map<std::string_view, size_t> columnOf;
    for (size_t i = 0; i < groups.size(); ++i) columnOf.emplace(groups[i], i);
    std::string out = kCsvHeader;
    for (const auto& group : groups) out += "," + csvQuoted(group);
    out += "\n";
    const std::string noLabels(groups.size(), ',');
    for (const auto& clip : clips) {
        out += fmt::format("Clip,{},{},{},{},{},{}{}\n", clip.id, csvQuoted(clip.title), clip.startTimeMs,
                           clip.endTimeMs, clip.formattedDuration(), csvQuoted(joined(clip.tags, "; ")), noLabels);
    }
    for (const auto& moment : moments) {
        out += fmt::format("Moment,{},{},{},{},{},{}", moment.id, csvQuoted(moment.momentCategory),
                           moment.startTimestampMs, endOrZero(moment), momentDurationText(moment),
                           csvQuoted(moment.notes.value_or("")));
        // Each label goes to its group's column: the row costs what it writes.
        const auto labels = momentLabels(moment);
        std::vector<const std::string*> cells(groups.size(), nullptr);
        for (const auto& [group, value] : labels) cells[columnOf.at(group)] = &value;
        for (const auto* cell : cells) {
            out += ",";
            if (cell) out += csvQuoted(*cell);
        }
        out += "\n";
    }
    return out;
}

std::string xmlText(const std::string& projectId, const std::vector<Moment>& moments, const std::vector<Clip>& clips) {
    std::string out;
    line(out, 0, R"(<?xml version="1.0" encoding="UTF-8"?>)");
    line(out, 0, R"(<vantorel_export version="1.0">)");
    line(out, 4, "<project id=", quotedAttribute(projectId), ">");
    line(out, 8, "<clips count=", quotedAttribute(std::to_string(clips.size())), ">");
    for (const auto& clip : clips) {
        line(out, 8, "<clip id=", quotedAttribute(clip.id), ">");
        line(out, 12, "<title>", xmlEscaped(clip.title), "</title>");
        line(out, 12, "<start_ms>", std::to_string(clip.startTimeMs), "</start_ms>");
        line(out, 12, "<end_ms>", std::to_string(clip.endTimeMs), "</end_ms>");
        line(out, 12, "<duration>", clip.formattedDuration(), "</duration>");
        line(out, 12, "<notes>", xmlEscaped(clip.notes), "</notes>");
        line(out, 12, "<tags>");
        for (const auto& tag : clip.tags) line(out, 20, "<tag>", xmlEscaped(tag), "</tag>");
        line(out, 12, "</tags>");
        line(out, 8, "</clip>");
    }
    line(out, 8, "</clips>");
    line(out, 8, "<moments count=", quotedAttribute(std::to_string(moments.size())), ">");
    for (const auto& moment : moments) {
        line(out, 8, "<moment id=", quotedAttribute(moment.id), ">");
        line(out, 12, "<category>", xmlEscaped(moment.momentCategory), "</category>");
        line(out, 12, "<start_ms>", std::to_string(moment.startTimestampMs), "</start_ms>");
        line(out, 12, "<end_ms>", std::to_string(endOrZero(moment)), "</end_ms>");
        if (moment.endTimestampMs) line(out, 12, "<duration>", momentDurationText(moment), "</duration>");
        line(out, 12, "<notes>", xmlEscaped(moment.notes.value_or("")), "</notes>");
        line(out, 12, "<labels>");
        for (const auto& [group, value] : momentLabels(moment))
            line(out, 16, "<label group=", quotedAttribute(xmlEscaped(group)), ">" + xmlEscaped(value) + "</label>");
        line(out, 12, "</labels>");
        line(out, 8, "</moment>");
    }
    line(out, 8, "</moments>");
    line(out, 4, "</project>");
    line(out, 0, "</vantorel_export>");
    return out;
}

nlohmann::json jsonObject(const Clip& clip) {
    return {
        {"id", clip.id},
        {"title", clip.title},
        {"start_ms", clip.startTimeMs},
        {"end_ms", clip.endTimeMs},
        {"duration", clip.formattedDuration()},
        {"tags", clip.tags},
        {"notes", clip.notes},
    };
}

namespace {

nlohmann::json labelsObject(const Moment& moment) {
    auto labels = nlohmann::json::object();
    for (const auto& [group, value] : momentLabels(moment)) labels[group] = value;
    return labels;
}

} // namespace

std::string jsonData(const std::string& projectId, const std::vector<Moment>& moments, const std::vector<Clip>& clips,
                     Date now) {
    auto clipArray = nlohmann::json::array();
    for (const auto& clip : clips) clipArray.push_back(jsonObject(clip));
    auto momentArray = nlohmann::json::array();
    for (const auto& moment : moments) {
        momentArray.push_back({
            {"id", moment.id},
            {"category", moment.momentCategory},
            {"start_ms", moment.startTimestampMs},
            {"end_ms", endOrZero(moment)},
            {"duration", momentDurationText(moment)},
            {"notes", moment.notes.value_or("")},
            {"labels", labelsObject(moment)},
        });
    }
    const nlohmann::json document = {
        {"project_id", projectId},
        {"export_date", now.iso8601()},
        {"clips", std::move(clipArray)},
        {"moments", std::move(momentArray)},
    };
    // Text that is not valid UTF-8 is replaced rather than failing the whole export.
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace vantorel::DataExportText

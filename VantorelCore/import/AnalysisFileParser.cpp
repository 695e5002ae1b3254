/*
 * Turns an analysis file into a list of events with the column mapping used to read them. parse
 * picks a reader by file extension: delimited text and JSON both go through
 * AnalysisColumns::detect, then event for each row, while XML comes ready-made from Sportscode and
 * gets a fixed mapping. JSON objects are first laid out as table rows so that the same column
 * rules apply. Rows without a usable start are dropped, and rows that do not fit a game are left
 * out but reported by number. All readers end in makeResult, which gathers the distinct categories
 * and layers.
 */
#include "import/AnalysisFileParser.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "import/DelimitedText.h"
#include "import/ImportFileBytes.h"
#include "import/Sportscode.h"
#include "records/Localized.h"
#include "support/TextDecoding.h"
#include "support/JsonReading.h"

namespace vantorel::AnalysisFileParser {

namespace fs = std::filesystem;
using Kind = AnalysisImportError::Kind;
using Row = std::vector<std::string>;

namespace {

std::string lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes above 127 would be as plain char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::optional<std::string> readBytes(const fs::path& file) {
    auto bytes = readImportFile(file);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

// Compares the whole cell without trimming, so callers pass a trimmed one.
bool isNA(std::string_view cell) { return lower(std::string(cell)) == "n/a"; }

// Gives one answer, nothing, for an unmapped column, a row too short to reach it and a blank cell,
// so optional fields stay unset instead of holding empty text.
std::optional<std::string> cellAt(const Row& row, std::optional<size_t> column) {
    if (!column || *column >= row.size()) return std::nullopt;
    const auto cell = TimestampParsing::trimmed(row[*column]);
    if (cell.empty()) return std::nullopt;
    return std::string(cell);
}

std::string cellText(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    // Scalars become the text a table cell would hold. Null, arrays and nested objects fall
    // through to empty text, which later reads as a blank cell.
    if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
    if (value.is_number_integer()) return value.dump();
    if (value.is_number_float()) return fmt::format("{}", value.get<double>());
    return {};
}

// An object's cells by column, in column order; a column it does not hold is absent.
using SparseRow = std::vector<std::pair<size_t, std::string>>;

std::string cellIn(const SparseRow& row, size_t column) {
    // Binary search, so the row must be sorted by column. A missing column reads as empty text,
    // like a blank cell in a table.
    const auto found = std::lower_bound(row.begin(), row.end(), column,
                                        [](const auto& cell, size_t wanted) { return cell.first < wanted; });
    return found != row.end() && found->first == column ? found->second : std::string();
}

std::vector<size_t> sparseFreeTextColumns(const std::vector<size_t>& among, const std::vector<SparseRow>& rows,
                                          size_t columns) {
    // Fills all wanted columns in one pass over the cells that exist, instead of looking up every
    // column in every row. The views point into rows, which must stay unchanged while they are in
    // use. Absent cells need no entry, since isFreeText ignores blanks. Every index in among must
    // be below columns.
    std::vector<std::vector<std::string_view>> cells(columns);
    std::vector<bool> wanted(columns, false);
    for (const size_t column : among) wanted[column] = true;
    for (const auto& row : rows)
        for (const auto& [column, text] : row)
            if (wanted[column]) cells[column].push_back(text);
    std::vector<size_t> prose;
    for (const size_t column : among)
        if (AnalysisColumns::isFreeText(cells[column])) prose.push_back(column);
    return prose;
}

// The event of one object, read through a row of only the mapped columns and the layers it holds.
std::optional<ParsedEvent> sparseEvent(const SparseRow& cells, const Row& headers, const ColumnMapping& mapping,
                                       const std::vector<bool>& isLayer) {
    // The mapping is renumbered to match the small row built here. If the start is column 7 and
    // the category column 2, they become 0 and 1, and the layers this object holds follow. event
    // then works as it does for a table row, without a cell for each heading in the file.
    ColumnMapping compact;
    compact.timestampFormat = mapping.timestampFormat;
    compact.emptyCategoryFallback = mapping.emptyCategoryFallback;
    Row row, names;
    // Appends value and heading together, keeping row and names the same length, and returns the
    // new position for compact.
    const auto place = [&](size_t column) {
        row.push_back(cellIn(cells, column));
        names.push_back(headers[column]);
        return row.size() - 1;
    };
    compact.startTime = place(mapping.startTime);
    for (const auto& [field, source] : {std::pair{&compact.category, mapping.category}, {&compact.endTime, mapping.endTime},
                                        {&compact.duration, mapping.duration}, {&compact.notes, mapping.notes},
                                        {&compact.player, mapping.player}, {&compact.team, mapping.team}})
        if (source) *field = place(*source);
    // A column that is both category and layer is placed twice, once for each role. Headings go
    // along because event names each layer by its heading.
    for (const auto& [column, text] : cells)
        if (isLayer[column]) {
            row.push_back(text);
            names.push_back(headers[column]);
            compact.layerColumns.push_back(row.size() - 1);
        }
    return event(row, names, compact);
}

// A single element that is not an object rules out the whole array, so parseObjects can treat
// every element as an object and the first one as present.
bool isNonEmptyObjectArray(const nlohmann::json& value) {
    return value.is_array() && !value.empty() &&
           std::all_of(value.begin(), value.end(), [](const nlohmann::json& v) { return v.is_object(); });
}

} // namespace

const std::set<std::string>& dataExtensions() {
    static const std::set<std::string> extensions = {"csv", "tsv", "txt", "json", "xml"};
    return extensions;
}

std::expected<AnalysisImportResult, AnalysisImportError> parse(const fs::path& file) {
    // The error_code overload does not throw; a path that cannot be examined is reported as not
    // found.
    std::error_code ec;
    if (!fs::exists(file, ec)) return std::unexpected(AnalysisImportError::of(Kind::fileNotFound));
    // extension() includes the dot, which is cut off. "Game.CSV" gives written "CSV" and extension
    // "csv": the lower-case form picks the reader, while the separator lookup gets the original
    // spelling.
    const std::string written = file.extension().string().empty() ? "" : file.extension().string().substr(1);
    const std::string extension = lower(written);
    if (extension == "xml") return parseSportscodeXML(file);
    if (extension == "csv" || extension == "tsv" || extension == "txt") {
        const auto bytes = readBytes(file);
        const auto text = bytes ? textFromFileBytes(*bytes) : std::nullopt;
        if (!text)
            return std::unexpected(
                AnalysisImportError::withText(Kind::parsingFailed, "could not read the file as UTF-8 or Latin-1 text"));
        // No text of a spreadsheet holds NUL: such bytes mean an encoding not recognised (UTF-16
        // without a byte-order mark), whose headings would show as garbage in the message.
        if (text->find('\0') != std::string::npos) return std::unexpected(AnalysisImportError::of(Kind::unknownEncoding));
        return parseDelimited(*text, DelimitedText::separator(*text, written));
    }
    if (extension == "json") {
        const auto bytes = readBytes(file);
        if (!bytes) return std::unexpected(AnalysisImportError::withText(Kind::parsingFailed, "could not read the file"));
        return parseJSON(*bytes);
    }
    return std::unexpected(AnalysisImportError::withText(Kind::unsupportedFormat, extension));
}

std::expected<AnalysisImportResult, AnalysisImportError> parseDelimited(std::string_view text, char separator) {
    auto rows = DelimitedText::rows(text, separator);
    // One row is at most a heading, so there is nothing to import.
    if (rows.size() < 2) return std::unexpected(AnalysisImportError::of(Kind::noEventsFound));
    Row headers = std::move(rows.front());
    std::vector<Row> data(std::make_move_iterator(rows.begin() + 1), std::make_move_iterator(rows.end()));
    // The first data row serves as the sample for the time format.
    auto mapping = AnalysisColumns::detect(headers, data.front());
    if (!mapping) return std::unexpected(AnalysisImportError::noRequiredColumns(headers));
    // Must follow detect, which supplies the layer columns to examine, and precede makeResult,
    // which leaves prose out of the layer list.
    mapping->freeTextColumns = AnalysisColumns::freeTextColumns(mapping->layerColumns, data);
    std::vector<ParsedEvent> events;
    std::vector<int64_t> outside;
    events.reserve(data.size());
    // A row without a readable event is passed over silently; one that does not fit a game is
    // recorded by its number, counting data rows from 1 without the heading.
    for (size_t i = 0; i < data.size(); ++i) {
        auto parsed = event(data[i], headers, *mapping);
        if (!parsed) continue;
        if (!parsed->fitsAGame()) {
            outside.push_back(static_cast<int64_t>(i) + 1);
            continue;
        }
        events.push_back(std::move(*parsed));
    }
    if (events.empty()) return std::unexpected(AnalysisImportError::of(Kind::noEventsFound));
    // The label follows the separator actually used, not the file extension, so a .txt file split
    // at tabs is reported as "tsv" and any other separator as "csv".
    auto result = makeResult(std::move(events), std::move(headers), std::move(*mapping), separator == '\t' ? "tsv" : "csv");
    result.rowsOutsideAGame = std::move(outside);
    return result;
}

// Reads one row through the mapping and returns nothing when it has no usable start or category.
// Tables call it directly and JSON objects through sparseEvent, so a change here affects both.
std::optional<ParsedEvent> event(const Row& row, const Row& headers, const ColumnMapping& mapping) {
    if (mapping.startTime >= row.size()) return std::nullopt;
    ParsedEvent out;
    // A missing category column and a blank category cell differ. Without the column, or in a row
    // too short for it, the event gets the fallback or "Imported"; a blank cell gets the fallback
    // if there is one, and otherwise the row is dropped.
    if (!mapping.category || *mapping.category >= row.size()) {
        out.category = mapping.emptyCategoryFallback.value_or("Imported");
    } else if (auto cell = cellAt(row, mapping.category)) {
        out.category = std::move(*cell);
    } else if (mapping.emptyCategoryFallback) {
        out.category = *mapping.emptyCategoryFallback;
    } else {
        return std::nullopt;
    }
    const auto start = TimestampParsing::trimmed(row[mapping.startTime]);
    if (start.empty() || isNA(start)) return std::nullopt;
    out.startMs = TimestampParsing::milliseconds(start, mapping.timestampFormat);
    out.endMs = endMs(row, mapping, out.startMs);
    // An end at or before the start is replaced by the default length, so events have a positive
    // length. The comparison is made by subtraction because adding first could overflow; a start
    // that late ends at INT64_MAX.
    if (out.endMs <= out.startMs) out.endMs = out.startMs > INT64_MAX - kDefaultEventLengthMs ? INT64_MAX
                                                                                                 : out.startMs + kDefaultEventLengthMs;
    // Blank cells give no layer. The group is the heading as written in the file, the same text
    // that freeTextGroups returns, so the two can be matched later.
    for (const size_t column : mapping.layerColumns) {
        if (column >= row.size() || column >= headers.size()) continue;
        const auto cell = TimestampParsing::trimmed(row[column]);
        if (!cell.empty()) out.layers.push_back({headers[column], std::string(cell)});
    }
    out.notes = cellAt(row, mapping.notes);
    out.player = cellAt(row, mapping.player);
    out.team = cellAt(row, mapping.team);
    return out;
}

// Takes the first source that has a value: the end column, then start plus duration, then start
// plus the default length. A start of 10000 with a duration of 5000 gives 15000. The result may
// still lie before the start; event corrects that.
int64_t endMs(const Row& row, const ColumnMapping& mapping, int64_t startMs) {
    // Addition that stops at the limits instead of overflowing. Overflow needs two operands of the
    // same sign, so the sign of b tells which limit was passed.
    const auto add = [](int64_t a, int64_t b) {
        int64_t out = 0;
        return __builtin_add_overflow(a, b, &out) ? (b > 0 ? INT64_MAX : INT64_MIN) : out;
    };
    if (mapping.endTime && *mapping.endTime < row.size()) {
        const auto cell = TimestampParsing::trimmed(row[*mapping.endTime]);
        if (!cell.empty() && !isNA(cell)) return TimestampParsing::milliseconds(cell, mapping.timestampFormat);
    }
    if (mapping.duration && *mapping.duration < row.size()) {
        const auto cell = TimestampParsing::trimmed(row[*mapping.duration]);
        if (!cell.empty()) return add(startMs, TimestampParsing::milliseconds(cell, mapping.timestampFormat));
    }
    return add(startMs, kDefaultEventLengthMs);
}

std::expected<AnalysisImportResult, AnalysisImportError> parseJSON(std::string_view bytes) {
    const nlohmann::json root = parseJsonOrDiscarded(bytes);
    if (root.is_discarded()) return std::unexpected(AnalysisImportError::withText(Kind::parsingFailed, "not valid JSON"));
    if (root.is_object()) {
        // The playlist format is checked before the general keys, since "clips" is among them and
        // would otherwise be read without the playlist's tags.
        const auto format = root.find("format");
        const auto clips = root.find("clips");
        if (format != root.end() && format->is_string() && format->get<std::string>() == "vantorel-playlist" &&
            clips != root.end() && isNonEmptyObjectArray(*clips))
            return parseObjects(*clips, true, "vantorel-playlist");
        // Keys are tried in this order and the first non-empty array of objects is used. An empty
        // "moments" is passed over, so "clips" can still supply the events.
        for (const char* key : {"moments", "clips", "events", "data", "items", "records", "tags"}) {
            const auto it = root.find(key);
            if (it != root.end() && isNonEmptyObjectArray(*it)) return parseObjects(*it, false, "json");
        }
    } else if (isNonEmptyObjectArray(root)) {
        return parseObjects(root, false, "json");
    }
    return std::unexpected(AnalysisImportError::of(Kind::noEventsFound));
}

std::expected<AnalysisImportResult, AnalysisImportError> parseObjects(const nlohmann::json& given, bool isPlaylist,
                                                                      const std::string& sourceFormat) {
    // Labels written as an object of group and value (this program's JSON export) read as one
    // column per group, as a table would hold them.
    const bool anyLabelObject = std::any_of(given.begin(), given.end(), [](const nlohmann::json& object) {
        const auto labels = object.find("labels");
        return labels != object.end() && labels->is_object();
    });
    nlohmann::json flattened;
    if (anyLabelObject) {
        flattened = nlohmann::json::array();
        for (const auto& object : given) {
            // Labels move up to become ordinary keys, so {"start": 5, "labels": {"Zone": "A"}}
            // reads as columns "start" and "Zone". A key the object already has keeps its own
            // value. Working on a copy leaves the caller's JSON untouched.
            nlohmann::json copy = object;
            if (const auto labels = object.find("labels"); labels != object.end() && labels->is_object()) {
                copy.erase("labels");
                for (const auto& item : labels->items())
                    if (!copy.contains(item.key())) copy[item.key()] = item.value();
            }
            flattened.push_back(std::move(copy));
        }
    }
    const nlohmann::json& objects = anyLabelObject ? flattened : given;
    Row headers;
    std::unordered_map<std::string, size_t> columnOf;
    for (const auto& object : objects)
        for (const auto& item : object.items()) // keys come sorted
            if (columnOf.emplace(item.key(), headers.size()).second) headers.push_back(item.key());
    // Each object's cells are kept sparse, only the keys it holds: objects that each bring keys of
    // their own would otherwise cost objects × keys in time and memory.
    std::vector<SparseRow> rows;
    rows.reserve(objects.size());
    for (const auto& object : objects) {
        SparseRow row;
        row.reserve(object.size());
        for (const auto& item : object.items()) row.emplace_back(columnOf.at(item.key()), cellText(item.value()));
        // Key order is not column order: in that example the second object yields columns 2, 1.
        // cellIn searches by halves and needs them ascending.
        std::sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        rows.push_back(std::move(row));
    }
    const auto& aliases = AnalysisColumns::startExactAliases();
    // The sample should be an object that really has a start time, as the first one may lack the
    // key and would say nothing about the format. If none has an exact start name, the first
    // object is used.
    size_t sample = 0;
    for (size_t i = 0; i < objects.size(); ++i) {
        const bool hasStart = std::any_of(objects[i].items().begin(), objects[i].items().end(), [&](const auto& item) {
            return std::find(aliases.begin(), aliases.end(), lower(item.key())) != aliases.end();
        });
        if (hasStart) {
            sample = i;
            break;
        }
    }
    Row sampleRow(headers.size());
    for (const auto& [column, text] : rows[sample]) sampleRow[column] = text;
    auto mapping = AnalysisColumns::detect(headers, sampleRow);
    if (!mapping) return std::unexpected(AnalysisImportError::noRequiredColumns(headers));
    // These two key names state the unit themselves, so they override whatever format was detected
    // from the sample value.
    if (std::any_of(headers.begin(), headers.end(), [](const std::string& h) {
            const std::string l = lower(h);
            return l == "start_ms" || l == "starttimems";
        }))
        mapping->timestampFormat = TimestampFormat::milliseconds;
    mapping->freeTextColumns = sparseFreeTextColumns(mapping->layerColumns, rows, headers.size());
    // A flag per column lets sparseEvent test each cell directly instead of searching the list of
    // layers for every cell of every object.
    std::vector<bool> isLayer(headers.size(), false);
    for (const size_t column : mapping->layerColumns) isLayer[column] = true;
    std::vector<ParsedEvent> events;
    std::vector<int64_t> outside;
    for (size_t i = 0; i < rows.size(); ++i) {
        auto parsed = sparseEvent(rows[i], headers, *mapping, isLayer);
        if (!parsed) continue;
        if (!parsed->fitsAGame()) {
            // Positions count from 1 in the array of objects.
            outside.push_back(static_cast<int64_t>(i) + 1);
            continue;
        }
        // A tag list is an array, which cellText turns into a blank cell, so its entries would be
        // lost. Each string becomes a layer of its own in the group "Tag"; a list holding anything
        // but strings is left out.
        if (isPlaylist) {
            const auto tags = objects[i].find("tags");
            if (tags != objects[i].end() && tags->is_array() && !tags->empty() &&
                std::all_of(tags->begin(), tags->end(), [](const nlohmann::json& t) { return t.is_string(); }))
                for (const auto& tag : *tags) parsed->layers.push_back({"Tag", tag.get<std::string>()});
        }
        events.push_back(std::move(*parsed));
    }
    if (events.empty()) return std::unexpected(AnalysisImportError::of(Kind::noEventsFound));
    auto result = makeResult(std::move(events), std::move(headers), std::move(*mapping), sourceFormat);
    result.rowsOutsideAGame = std::move(outside);
    return result;
}

std::expected<AnalysisImportResult, AnalysisImportError> parseSportscodeXML(const fs::path& file) {
    auto parsed = Sportscode::parseFile(file);
    if (!parsed)
        return std::unexpected(AnalysisImportError::withText(Kind::parsingFailed, parsed.error().message(Localized::currentLocale())));
    std::vector<ParsedEvent> events;
    events.reserve(parsed->instances.size());
    for (auto& instance : parsed->instances) {
        // Times are used as they come, already in milliseconds, without going through event or the
        // timestamp parser.
        ParsedEvent e{instance.code, instance.startMs, instance.endMs, instance.freeText, std::nullopt, std::nullopt, {}};
        for (auto& label : instance.labels) e.layers.push_back({std::move(label.group), std::move(label.text)});
        events.push_back(std::move(e));
    }
    // The positions refer to the three headings passed to makeResult below, so both must change
    // together. No column is marked as free text, so all labels enter the list of layer values.
    ColumnMapping mapping;
    mapping.category = 0;
    mapping.startTime = 1;
    mapping.endTime = 2;
    mapping.timestampFormat = TimestampFormat::milliseconds;
    auto result = makeResult(std::move(events), {"code", "start", "end"}, std::move(mapping), "sportscode-xml");
    result.fileColors = parsed->colors();
    return result;
}

AnalysisImportResult makeResult(std::vector<ParsedEvent> events, Row headers, ColumnMapping mapping,
                                std::string sourceFormat) {
    AnalysisImportResult result;
    // Must be read before headers and mapping are moved into the result.
    const auto freeText = mapping.freeTextGroups(headers);
    // The sets remove duplicates and also give the two lists their sorted order, independent of
    // the order of events.
    std::set<std::string> categories;
    std::set<AnalysisLayerValue> layerTypes;
    for (const auto& e : events) {
        categories.insert(e.category);
        for (const auto& layer : e.layers)
            if (!freeText.contains(layer.group)) layerTypes.insert(layer);
    }
    result.uniqueCategories.assign(categories.begin(), categories.end());
    result.uniqueLayerTypes.assign(layerTypes.begin(), layerTypes.end());
    result.events = std::move(events);
    result.headers = std::move(headers);
    result.mapping = std::move(mapping);
    result.sourceFormat = std::move(sourceFormat);
    return result;
}

} // namespace vantorel::AnalysisFileParser

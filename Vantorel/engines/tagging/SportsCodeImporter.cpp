/*
 * Turns a SportsCode XML file into moments, layers and notes of one game. Parsing comes first and
 * touches no database: the bytes are decoded to text, then collected into instances, rows and
 * sorted sets of distinct codes and label pairs. The import takes that result, works out a single
 * shift for all its moments, writes them in one transaction and, when asked, drafts a blueprint
 * afterwards. One colour map serves both the written moments and the blueprint's moment buttons.
 */
#include "engines/tagging/SportsCodeImporter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include <pugixml.hpp>
#include <sqlite3.h>

#include "database/Connection.h"
#include "database/DatabaseManager.h"
#include "database/StorageFailure.h"
#include "database/StorageLog.h"
#include "database/StoredTime.h"
#include "import/AnalysisImportWriter.h"
#include "import/ImportedMomentRows.h"
#include "import/Sportscode.h"
#include "import/ImportFileBytes.h"
#include "import/TimestampParsing.h"
#include "records/Blueprint.h"
#include "records/FootageLength.h"
#include "services/AppLanguage.h"
#include "support/Date.h"
#include "support/TextDecoding.h"
#include "support/Uuid.h"

namespace vantorel {

namespace fs = std::filesystem;
using Kind = SportsCodeImporter::ImportError::Kind;

namespace {

// Every character and CDATA text under the node, as the document gives it. Walked without
// recursion: a file may nest elements deeper than any stack holds.
std::string textContent(const pugi::xml_node& node) {
    std::string text;
    pugi::xml_node at = node.first_child();
    // Goes down to a first child where there is one, otherwise climbs until a node has a next
    // sibling and steps across. The climb stops at the starting node, so its own siblings are not
    // read. For "<text>a<b>c</b>d</text>" it appends a, c and d, giving "acd".
    while (at && at != node) {
        if (at.type() == pugi::node_pcdata || at.type() == pugi::node_cdata) text += at.value();
        if (at.type() == pugi::node_element && at.first_child()) {
            at = at.first_child();
            continue;
        }
        while (at != node && !at.next_sibling()) at = at.parent();
        if (at != node) at = at.next_sibling();
    }
    return text;
}

// The first child named `name`: none when missing, or when the first of that name is no element.
std::optional<std::string> value(const pugi::xml_node& parent, const char* name) {
    for (const auto& child : parent.children()) {
        if (std::string_view(child.name()) != name) continue;
        if (child.type() != pugi::node_element) return std::nullopt;
        // An element that is present but empty gives an empty string, not none. The callers'
        // value_or defaults therefore stand in for a missing element only: "<code/>" yields an
        // empty code, not kUnknownCode.
        return textContent(child);
    }
    return std::nullopt;
}

// Surrounding blanks are trimmed: "<start> 12.5 </start>" is 12.5 seconds.
double realNumber(const std::optional<std::string>& text) {
    const std::string trimmed(TimestampParsing::trimmed(text.value_or("0")));
    if (trimmed.empty()) return 0;
    char* end = nullptr;
    const double v = TimestampParsing::cLocaleStrtod(trimmed.c_str(), &end);
    // The number must take up the whole text: "12.5s" stops before the s and counts as 0, not as
    // 12.5.
    return end == trimmed.c_str() + trimmed.size() ? v : 0;
}

int64_t wholeNumber(const std::optional<std::string>& text) {
    const std::string trimmed(TimestampParsing::trimmed(text.value_or("0")));
    std::string_view digits = trimmed;
    // The sign is dropped only from the view being checked; strtoll still reads it from the full
    // text. "-7" is checked as "7" and read as -7, while "12.0" fails the check on its point and
    // gives 0.
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
    // strtoll sets errno on overflow but does not clear it on success, so an ERANGE left by an
    // earlier call would turn a good number into 0. With it cleared, 9223372036854775808 gives 0
    // instead of the clamped maximum.
    errno = 0;
    const long long v = std::strtoll(trimmed.c_str(), nullptr, 10);
    return errno == ERANGE ? 0 : v;
}

} // namespace

// The database is held by reference and must outlive the importer. The palette may be empty; the
// places that cycle through it test for that before taking a remainder.
SportsCodeImporter::SportsCodeImporter(DatabaseManager& db, std::vector<std::string> defaultColors)
    : db_(db), defaultColors_(std::move(defaultColors)) {}

std::string SportsCodeImporter::hexColor(int64_t r, int64_t g, int64_t b) { return Sportscode::hexColor(r, g, b); }

// The core's one conversion: a file imported here and through the analysis import lands on the
// same milliseconds.
int64_t SportsCodeImporter::milliseconds(double seconds) { return Sportscode::milliseconds(seconds); }

SportsCodeImporter::ParseResult SportsCodeImporter::parseDocument(std::string_view xml) {
    ParseResult result;
    pugi::xml_document doc;
    // Malformed XML gives an empty result, the same as a document without instances. A caller that
    // must tell the two apart goes through parse.
    if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8)) return result;
    // Sets, so that the lists copied from them at the end come out sorted and without duplicates,
    // as the blueprint and the default colours rely on.
    std::set<std::string> codes, groups;
    std::set<std::pair<std::string, std::string>> pairs;
    for (const auto& found : doc.select_nodes("//ALL_INSTANCES/instance")) {
        const pugi::xml_node instance = found.node();
        if (instance.type() != pugi::node_element) continue;
        ParsedInstance parsed;
        // A missing ID is filled with a new one, so two parses of such a file do not compare
        // equal.
        parsed.id = value(instance, "ID").value_or(newUuidString());
        parsed.code = value(instance, "code").value_or(Sportscode::kUnknownCode);
        parsed.start = realNumber(value(instance, "start"));
        parsed.end = realNumber(value(instance, "end"));
        for (const auto& labelNode : instance.select_nodes("label")) {
            const auto label = labelNode.node();
            ParsedLabel parsedLabel{value(label, "group").value_or("Ungrouped"), value(label, "text").value_or("")};
            // Skipped before the sets are filled, so a group whose labels all lack text does not
            // appear among the label groups.
            if (parsedLabel.text.empty()) continue;
            groups.insert(parsedLabel.group);
            pairs.emplace(parsedLabel.group, parsedLabel.text);
            // Comes last because it moves the strings away; the two sets above have already copied
            // them.
            parsed.labels.push_back(std::move(parsedLabel));
        }
        if (instance.child("free_text").type() == pugi::node_element) parsed.freeText = value(instance, "free_text");
        codes.insert(parsed.code);
        result.instances.push_back(std::move(parsed));
    }
    for (const auto& found : doc.select_nodes("//ROWS/row")) {
        const pugi::xml_node row = found.node();
        if (row.type() != pugi::node_element) continue;
        result.rows.push_back({value(row, "code").value_or(""), wholeNumber(value(row, "sort_order")),
                               wholeNumber(value(row, "R")), wholeNumber(value(row, "G")), wholeNumber(value(row, "B"))});
    }
    result.codes.assign(codes.begin(), codes.end());
    result.labelGroups.assign(groups.begin(), groups.end());
    result.labelPairs.assign(pairs.begin(), pairs.end());
    return result;
}

std::expected<SportsCodeImporter::ParseResult, SportsCodeImporter::ImportError>
SportsCodeImporter::parse(const fs::path& file) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return std::unexpected(ImportError{Kind::fileNotFound, {}, {}});
    const auto bytes = readImportFile(file);
    if (!bytes)
        return std::unexpected(
            ImportError{Kind::parsingFailed, "Could not read file data: " + importFileReadReason(bytes.error()), {}});
    // The file's text by the rule every importer reads by, UTF-16 and Latin-1 files included.
    const auto text = textFromFileBytes(*bytes);
    if (!text) return std::unexpected(ImportError{Kind::parsingFailed, "The file is not valid UTF-16 text", {}});
    const std::string& xml = *text;
    pugi::xml_document check;
    // Loaded here only to report malformed XML as its own error. parseDocument then loads the text
    // again, and an empty result from it can only mean that no instances were found.
    if (!check.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8))
        return std::unexpected(ImportError{Kind::invalidXML, "Could not parse XML document", {}});
    auto result = parseDocument(xml);
    if (result.instances.empty()) return std::unexpected(ImportError{Kind::noInstancesFound, {}, {}});
    return result;
}

std::map<std::string, std::string> SportsCodeImporter::codeColors(const ParseResult& result) const {
    std::map<std::string, std::string> colors;
    // try_emplace leaves an existing entry alone, so the first row of a code wins and the defaults
    // below fill only the gaps.
    for (const auto& row : result.rows) colors.try_emplace(row.code, hexColor(row.r, row.g, row.b));
    // A code coloured by its row still uses up its place in the palette. With two defaults and
    // codes A, B and C, where only B has a row, A takes default 0 and C takes 2 % 2 = 0, while
    // default 1 goes unused. The palette test also keeps the remainder from dividing by zero.
    for (size_t i = 0; i < result.codes.size() && !defaultColors_.empty(); ++i)
        colors.try_emplace(result.codes[i], defaultColors_[i % defaultColors_.size()]);
    return colors;
}

std::expected<SportsCodeImporter::ImportSummary, SportsCodeImporter::ImportError>
SportsCodeImporter::importToProject(const ParseResult& result, const std::string& gameId, bool createBlueprint,
                                    const std::string& blueprintName, std::optional<int64_t> syncShiftMs) {
    std::vector<MomentSpan> spans;
    for (const auto& instance : result.instances) {
        const int64_t start = milliseconds(instance.start);
        // An end before the start is raised to it: an instance from 20 to 12.5 seconds becomes a
        // span of no length at 20. One span is added per instance, and the writing loop relies on
        // both lists sharing an index.
        spans.push_back({start, std::max(start, milliseconds(instance.end))});
    }
    const auto videos = db_.getVideosForGame(gameId);
    // A failed read of the videos counts as footage of length 0 and does not stop the import here.
    const int64_t footage = videos ? footageLengthMs(*videos) : 0;
    const auto placed = MomentPlacement::importShift(spans, footage, syncShiftMs);
    // A refusal leaves before the transaction opens, so nothing has been written. When placement
    // succeeds without naming a shift, 0 is used.
    if (!placed) return std::unexpected(ImportError{Kind::refused, {}, placed.error()});
    const int64_t shift = placed->value_or(0);
    const auto colors = codeColors(result);

    int64_t created = 0;
    // All or nothing, in one unit on the database queue.
    auto written = db_.transaction("import sportscode xml", [&](sqlite3* c) -> std::expected<void, DatabaseError> {
        ImportedMomentRows rows(c);
        if (!rows.ok()) return prepareFailure(c);
        const int64_t now = nowStoredMilliseconds();
        for (size_t i = 0; i < result.instances.size(); ++i) {
            const auto& instance = result.instances[i];
            // The moment gets an id of its own; the ID parsed from the file is not stored by this
            // loop.
            const std::string momentId = newUuidString();
            // The shift is taken away from both ends, which keeps the length: with a shift of
            // 60000, a span from 65000 to 70000 is written as 5000 to 10000. A negative shift
            // moves moments later.
            const int64_t start = subtractSaturating(spans[i].startMs, shift);
            const int64_t end = subtractSaturating(spans[i].endMs, shift);
            // Empty free text becomes none here, so it leaves neither a notes value on the moment
            // nor a note row.
            const std::optional<std::string> notes =
                instance.freeText && !instance.freeText->empty() ? instance.freeText : std::nullopt;
            const auto color = colors.find(instance.code);
            // The colour is missing only when the code has no row and the default palette is
            // empty.
            if (!rows.insertMoment(momentId, gameId, instance.code,
                                   color == colors.end() ? std::optional<std::string>() : std::optional(color->second),
                                   start, end, notes, now)) {
                logStorageError("Failed to create tag for an imported instance: " + Connection::errorMessage(c));
                return executionFailure(c);
            }
            // Each label becomes a layer at the moment's shifted start, and a label repeated
            // within an instance is written each time.
            for (const auto& label : instance.labels)
                if (!rows.insertLayer(momentId, label.group, start, label.text, now))
                    return executionFailure(c);
            if (notes && !rows.insertMomentNote(momentId, gameId, *notes, now))
                return executionFailure(c);
            ++created;
        }
        return {};
    });
    if (!written) return std::unexpected(ImportError{Kind::writeFailed, written.error().message(), {}});

    ImportSummary summary;
    summary.tagsCreated = created;
    // These two count distinct kinds, not rows written: ten clips sharing two codes give
    // tagsCreated 10 and momentsCreated 2.
    summary.momentsCreated = static_cast<int64_t>(result.codes.size());
    summary.layersCreated = static_cast<int64_t>(result.labelPairs.size());
    // A shift of 0 is left unset, so it reads the same as no shift at all.
    if (shift != 0) summary.shiftedByMs = shift;
    if (createBlueprint) {
        // Drafted after the moments are in, so a failed import leaves no blueprint behind.
        Blueprint blueprint;
        blueprint.id = newUuidString();
        blueprint.name = blueprintName;
        for (const auto& code : result.codes)
            blueprint.moments.push_back(AnalysisImportWriter::importedMomentButton(code, colors));
        for (size_t i = 0; i < result.labelPairs.size(); ++i) {
            LayerButton button;
            button.id = newUuidString();
            // A pair holds the group first and the text second: the text names the layer and the
            // group becomes its category.
            button.layerType = result.labelPairs[i].second;
            button.category = result.labelPairs[i].first;
            button.color = defaultColors_.empty() ? "" : defaultColors_[i % defaultColors_.size()];
            blueprint.layers.push_back(std::move(button));
        }
        blueprint.createdAt = Date::now();
        db_.saveDraftBlueprint(blueprint);
        // The draft is read back to learn whether the save took hold. If none is found, or one
        // with another id, blueprintId stays unset and the import still counts as a success, since
        // its moments are already in.
        if (const auto saved = db_.loadDraftBlueprint(); saved && saved->id == blueprint.id) summary.blueprintId = blueprint.id;
    }
    return summary;
}

std::string SportsCodeImporter::ImportSummary::message(const std::string& locale) const {
    // The numbered placeholders let a translation put the counts in another order.
    std::string text = AppLanguage::string("Imported %1$lld clips, %2$lld moment types, and %3$lld layer types.", locale,
                                           {static_cast<long long>(tagsCreated), static_cast<long long>(momentsCreated),
                                            static_cast<long long>(layersCreated)})
                           .toStdString();
    if (const auto note = MomentPlacement::note(shiftedByMs, locale)) text += "\n\n" + *note;
    return text;
}

std::string SportsCodeImporter::ImportError::message(const std::string& locale) const {
    const auto with = [&](const char* key) {
        return AppLanguage::string(key, locale, {detail}).toStdString();
    };
    switch (kind) {
    case Kind::fileNotFound: return AppLanguage::utf8("The XML file could not be found", locale);
    case Kind::parsingFailed: return with("Failed to parse XML: %@");
    case Kind::invalidXML: return with("Invalid XML format: %@");
    case Kind::noInstancesFound: return AppLanguage::utf8("No instances (clips) found in the XML file", locale);
    case Kind::refused: return refusal ? refusal->message(locale) : std::string();
    // The database's own reason is left in detail and does not appear in this text.
    case Kind::writeFailed: return AppLanguage::utf8("The moments could not be saved; nothing was imported.", locale);
    }
    return {};
}

} // namespace vantorel

/*
 * Keeps a playlist's drawings as one JSON object on disk, read whole and replaced whole. Both
 * directions rest on readAnnotations: read() passes its answer on, while write() asks it, through
 * keepUnreadableAside(), whether what is on disk may be replaced or must first be kept under
 * another name. write() checks the folder, sets aside, then replaces, and stops at the first step
 * that fails. The row functions touch no file; they return changed copies for the caller to store.
 */
#include "engines/annotation/PlaybookAnnotationStore.h"

#include "support/DiagnosticEvent.h"
#include "support/AtomicFile.h"
#include "support/Uuid.h"
#include "records/AnnotationKeys.h"
#include "support/JsonReading.h"

namespace vantorel {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// No playbook's drawings come near this; a larger file is not read into memory.
constexpr uintmax_t kMaxPlaybookDrawingsBytes = 128ull * 1024 * 1024;

// Whether the playlist folder holding `file` is a folder of the playbook itself, not a link that
// would take reads and writes elsewhere.
bool inOwnFolder(const fs::path& file) {
    // symlink_status looks at the entry itself, so a link to a folder doesn't count as a folder. A
    // failed lookup gives a status that is no folder either, so an error refuses the file.
    std::error_code error;
    return fs::is_directory(fs::symlink_status(file.parent_path(), error));
}

} // namespace

PlaybookAnnotationStore::PlaybookAnnotationStore(fs::path fileURL, std::function<void()> onEdit)
    : fileURL_(std::move(fileURL)), onEdit_(std::move(onEdit)) {}

std::optional<AnnotationStore::Contents> PlaybookAnnotationStore::readAnnotations(const fs::path& file) {
    // Only a regular file of the playbook's own: never through a link, never a pipe or a device.
    if (!inOwnFolder(file)) return std::nullopt;
    const auto bytes = readFileBytes(file, kMaxPlaybookDrawingsBytes, FinalLink::refuse);
    if (!bytes) return std::nullopt;
    const json object = parseJsonOrDiscarded(*bytes);
    if (object.is_discarded() || !object.is_object()) return std::nullopt;
    Contents contents;
    // A missing list, or one that is no array, still counts as a successful read with no rows.
    // Elements that aren't objects are skipped: two objects and the number 5 give two rows.
    if (const auto rows = object.find("annotations"); rows != object.end() && rows->is_array())
        for (const json& row : *rows)
            if (row.is_object()) contents.rows.push_back(row);
    if (const auto flag = object.find("carriedOver"); flag != object.end() && flag->is_boolean())
        contents.carriedOver = flag->get<bool>();
    return contents;
}

// Works on its own copy, so the caller's row keeps its values; fields other than these three pass
// through as they are.
AnnotationRow PlaybookAnnotationStore::normalizedRow(AnnotationRow row) {
    if (!row.is_object()) return row;
    const auto color = row.find("color");
    if (color == row.end() || !color->is_string() || color->get_ref<const std::string&>().empty()) row["color"] = "#FFFFFF";
    const auto number = [&](const char* key, double fallback) {
        const auto value = row.find(key);
        return value == row.end() ? fallback : AnnotationManager::finiteNumber(*value, fallback);
    };
    row["strokeWidth"] = number("strokeWidth", 2);
    row["opacity"] = number("opacity", 1);
    return row;
}

std::optional<AnnotationRow> PlaybookAnnotationStore::retargetedRow(const AnnotationRow& row, const std::string& fromKey,
                                                                    const std::string& toKey) {
    if (!row.is_object()) return std::nullopt;
    const auto angle = row.find("angleId");
    if (angle == row.end() || !angle->is_string() || angle->get_ref<const std::string&>() != fromKey) return std::nullopt;
    AnnotationRow copy = row;
    copy["angleId"] = toKey;
    // The copy can stand beside its source in one list without sharing an id.
    copy["id"] = newUuidString();
    return copy;
}

// Rows of other items are left out and the order is kept: from rows on A, B, A, going from A to C
// gives two rows on C.
std::vector<AnnotationRow> PlaybookAnnotationStore::rekeyedDrawingRows(const std::vector<AnnotationRow>& rows,
                                                                       const std::string& fromItemId,
                                                                       const std::string& toItemId) {
    const auto from = AnnotationSharedFields::playbookItemKey(fromItemId);
    const auto to = AnnotationSharedFields::playbookItemKey(toItemId);
    std::vector<AnnotationRow> copies;
    for (const auto& row : rows)
        if (auto copy = retargetedRow(row, from, to)) copies.push_back(std::move(*copy));
    return copies;
}

std::optional<AnnotationStore::Contents> PlaybookAnnotationStore::read() {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(fileURL_, error)) && !error) return Contents{}; // nothing written yet
    return readAnnotations(fileURL_);
}

// An empty error code lets write() go on: nothing is in the way, the file can be read, or it has
// been kept aside. Any other code must stop the write, or the unreadable contents would be
// replaced without a copy.
std::error_code PlaybookAnnotationStore::keepUnreadableAside() const {
    std::error_code error;
    const auto entry = fs::symlink_status(fileURL_, error);
    if (!fs::exists(entry) || readAnnotations(fileURL_)) return {};
    fs::path aside = fileURL_.parent_path() / "annotations.unreadable.json";
    // Takes the first free name: with annotations.unreadable.json and
    // annotations.unreadable-2.json there, the next is annotations.unreadable-3.json. A link
    // counts as taken even when it leads nowhere.
    for (int n = 2; fs::exists(fs::symlink_status(aside, error)); ++n)
        aside = fileURL_.parent_path() / ("annotations.unreadable-" + std::to_string(n) + ".json");
    // A regular file is copied, so it stays in place should the write fail; anything else (a
    // link, a pipe, a device) is moved aside as it is, never opened.
    if (fs::is_regular_file(entry)) fs::copy_file(fileURL_, aside, error);
    else fs::rename(fileURL_, aside, error);
    if (!error)
        CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::annotation,
                                "The playbook's drawings file couldn't be read; it was kept as " +
                                    aside.filename().string());
    return error;
}

bool PlaybookAnnotationStore::write(const std::vector<AnnotationRow>& rows, bool carriedOver) {
    // This comes first because the next step may already create or move files in the folder.
    if (!inOwnFolder(fileURL_)) {
        CoreDiagnostics::report(DiagnosticSeverity::error, DiagnosticSubsystem::annotation,
                                "The playlist's folder is not a folder of the playbook — not writing its drawings");
        return false;
    }
    if (const auto error = keepUnreadableAside()) {
        CoreDiagnostics::report(DiagnosticSeverity::error, DiagnosticSubsystem::annotation,
                                "Couldn't keep the playbook's unreadable drawings file aside — not writing over it: " +
                                    error.message());
        return false;
    }
    json list = json::array();
    for (const auto& row : rows) list.push_back(normalizedRow(row));
    const json object{{"version", 1}, {"carriedOver", carriedOver}, {"annotations", std::move(list)}};
    // By default dump() throws on text that is not valid UTF-8; with replace, the bad bytes become
    // replacement characters and the drawings are still written.
    const std::string text = object.dump(-1, ' ', false, json::error_handler_t::replace);
    if (const auto failed = writeFileReplacing(fileURL_, text)) {
        CoreDiagnostics::report(DiagnosticSeverity::error, DiagnosticSubsystem::annotation,
                                "Couldn't write " + fileURL_.filename().string() + ": " + failed.message());
        return false;
    }
    return true;
}

} // namespace vantorel

#include "engines/annotation/PlaybookAnnotationStore.h"

#include "support/DiagnosticEvent.h"
#include "support/AtomicFile.h"
#include "support/Uuid.h"
#include "records/AnnotationKeys.h"
#include "support/JsonReading.h"

#include <fstream>
#include <sstream>

namespace vantorel {

namespace fs = std::filesystem;
using nlohmann::json;

PlaybookAnnotationStore::PlaybookAnnotationStore(fs::path fileURL, std::function<void()> onEdit)
    : fileURL_(std::move(fileURL)), onEdit_(std::move(onEdit)) {}

std::optional<AnnotationStore::Contents> PlaybookAnnotationStore::readAnnotations(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream bytes;
    bytes << in.rdbuf();
    const json object = parseJsonOrDiscarded(bytes.str());
    if (object.is_discarded() || !object.is_object()) return std::nullopt;
    Contents contents;
    if (const auto rows = object.find("annotations"); rows != object.end() && rows->is_array())
        for (const json& row : *rows)
            if (row.is_object()) contents.rows.push_back(row);
    if (const auto flag = object.find("carriedOver"); flag != object.end() && flag->is_boolean())
        contents.carriedOver = flag->get<bool>();
    return contents;
}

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
    copy["id"] = newUuidString();
    return copy;
}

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
    if (!fs::exists(fileURL_, error) && !error) return Contents{}; // nothing written yet
    return readAnnotations(fileURL_);
}

bool PlaybookAnnotationStore::write(const std::vector<AnnotationRow>& rows, bool carriedOver) {
    std::error_code error;
    {
        if (fs::exists(fileURL_, error) && !readAnnotations(fileURL_)) {
            fs::path aside = fileURL_.parent_path() / "annotations.unreadable.json";
            for (int n = 2; fs::exists(aside, error); ++n)
                aside = fileURL_.parent_path() / ("annotations.unreadable-" + std::to_string(n) + ".json");
            fs::copy_file(fileURL_, aside, error);
            if (error) {
                CoreDiagnostics::report(DiagnosticSeverity::error, DiagnosticSubsystem::annotation,
                                        "Couldn't keep the playbook's unreadable drawings file aside — not writing over it: " +
                                            error.message());
                return false;
            }
            CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::annotation,
                                    "The playbook's drawings file couldn't be read; it was kept as " +
                                        aside.filename().string());
        }
    }
    json list = json::array();
    for (const auto& row : rows) list.push_back(normalizedRow(row));
    const json object{{"version", 1}, {"carriedOver", carriedOver}, {"annotations", std::move(list)}};
    const std::string text = object.dump(-1, ' ', false, json::error_handler_t::replace);
    if (const auto failed = writeFileReplacing(fileURL_, text)) {
        CoreDiagnostics::report(DiagnosticSeverity::error, DiagnosticSubsystem::annotation,
                                "Couldn't write " + fileURL_.filename().string() + ": " + failed.message());
        return false;
    }
    return true;
}

} // namespace vantorel

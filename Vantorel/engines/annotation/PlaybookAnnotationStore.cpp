#include "engines/annotation/PlaybookAnnotationStore.h"

#include "support/DiagnosticEvent.h"
#include "support/AtomicFile.h"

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
    const json object = json::parse(bytes.str(), nullptr, false);
    if (object.is_discarded() || !object.is_object()) return std::nullopt;
    Contents contents;
    if (const auto rows = object.find("annotations"); rows != object.end() && rows->is_array())
        for (const json& row : *rows)
            if (row.is_object()) contents.rows.push_back(row);
    if (const auto flag = object.find("carriedOver"); flag != object.end() && flag->is_boolean())
        contents.carriedOver = flag->get<bool>();
    return contents;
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
    for (const auto& row : rows) {
        json normalised = row;
        if (normalised.is_object()) {
            if (normalised.contains("strokeWidth"))
                normalised["strokeWidth"] = AnnotationManager::finiteNumber(normalised["strokeWidth"], 2);
            if (normalised.contains("opacity"))
                normalised["opacity"] = AnnotationManager::finiteNumber(normalised["opacity"], 1);
        }
        list.push_back(std::move(normalised));
    }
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

#include "engines/export/ExportManager.h"

namespace vantorel {

void ExportManager::exportXML(const ExportOptions&, const std::vector<Clip>&, const std::vector<Moment>&,
                              const std::string&, const ProjectSource&) {
    throw ExportError::exportFailed();
}
void ExportManager::exportCSV(const ExportOptions&, const std::vector<Clip>&, const std::vector<Moment>&) {
    throw ExportError::exportFailed();
}
void ExportManager::exportJSON(const ExportOptions&, const std::vector<Clip>&, const std::vector<Moment>&,
                               const std::string&) {
    throw ExportError::exportFailed();
}
std::string ExportManager::sportscodeXML(const std::vector<Moment>&, const std::optional<Blueprint>&, DatabaseManager*) {
    return {};
}
void ExportManager::runDataExport(const char*, const char*, const char*, const std::string&,
                                  const std::optional<std::filesystem::path>&,
                                  const std::function<void(const std::filesystem::path&)>&) {}

} // namespace vantorel

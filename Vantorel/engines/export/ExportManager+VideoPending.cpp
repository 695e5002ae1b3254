#include "engines/export/ExportManager.h"

namespace vantorel {

// Stands in until the movie export lands.
void ExportManager::exportVideo(const ExportOptions&, const std::vector<Clip>&, const std::optional<std::string>&,
                                const std::string&, const ProjectSource&) {
    throw ExportError::exportFailed();
}

} // namespace vantorel

#include "engines/export/ExportManager.h"

namespace vantorel {

void ExportManager::exportPDF(const ExportOptions&, const std::vector<Clip>&) { throw ExportError::exportFailed(); }

} // namespace vantorel

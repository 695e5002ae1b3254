/*
 * Asks for the destination first, renders the report in memory and then writes it in one go, so a
 * dismissed panel ends the job before any rendering and a failed render leaves the chosen file as
 * it was.
 */
#include "engines/export/ExportManager.h"

#include <QDateTime>

#include "engines/export/AnalysisReportPDF.h"
#include "services/AppLanguage.h"
#include "support/AtomicFile.h"

namespace vantorel {

void ExportManager::exportPDF(const ExportOptions& options, const std::vector<Clip>& clips,
                              const std::vector<Moment>& moments) {
    updateProgress(AppLanguage::utf8("Generating PDF report"), 0, 1);
    ExportSaveRequest request;
    request.proposedName = proposedFileName("pdf");
    request.nameFilter = "PDF (*.pdf)";
    request.directory = options.destinationFolder;
    const auto location = chooseSaveLocation(request);

    const auto bytes = renderAnalysisReport(clips, moments, QDateTime::currentDateTime());
    if (!bytes) throw ExportError::exportFailed();
    if (const auto error = writeFileReplacing(location, std::string_view(bytes->constData(), bytes->size())))
        throw std::filesystem::filesystem_error("cannot write the report", location, error);

    // Reached only when the write gave no error, so a failed job publishes no output path.
    setLastOutputURL(location);
    updateProgress(AppLanguage::utf8("PDF export complete"), 1, 1);
}

} // namespace vantorel

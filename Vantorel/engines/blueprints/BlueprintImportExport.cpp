/*
 * Shows the system's open and save panels for a blueprint file and hands back the chosen path,
 * with an empty answer turned into none. Neither panel reads or writes the blueprint itself.
 */
#include "engines/blueprints/BlueprintImportExport.h"
#include "engines/blueprints/BlueprintFile.h"
#include "services/AppLanguage.h"
#include "ui/Alerts.h"

#include <QDir>
#include <QFileDialog>

namespace vantorel {

namespace {

// The second pattern repeats BlueprintFile::kFileExtension by hand, so the two must change
// together.
const QString kJsonFilter = QStringLiteral("JSON (*.json *.vantorel-blueprint)");

} // namespace

std::optional<std::filesystem::path> BlueprintImportExport::chooseImportURL(QWidget* parent) {
    const QString path = QFileDialog::getOpenFileName(parent, AppLanguage::string("Import Blueprint"), QString(), kJsonFilter);
    if (path.isEmpty()) return std::nullopt;
    return std::filesystem::path(path.toStdString());
}

std::optional<std::filesystem::path> BlueprintImportExport::chooseExportURL(const Blueprint& blueprint,
                                                                            QWidget* parent) {
    // proposedFileName leaves no slash in the name, so the joined path stays directly inside the
    // proposed folder: "A/B" is offered as "A-B.json".
    const QString path = QFileDialog::getSaveFileName(parent, AppLanguage::string("Export Blueprint"),
                                                      QDir(FilePanels::proposedFolder()).filePath(QString::fromStdString(
                                                          BlueprintFile::proposedFileName(blueprint.name, "json"))),
                                                      kJsonFilter);
    if (path.isEmpty()) return std::nullopt;
    return std::filesystem::path(path.toStdString());
}

} // namespace vantorel

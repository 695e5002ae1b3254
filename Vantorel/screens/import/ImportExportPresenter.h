#pragma once

#include <QObject>
#include <QPointer>

class QDialog;

namespace vantorel {

class ProjectContext;
class ProjectImportExport;

// Shows on the project window what its import and export controller is waiting for: the game
// picker of a pending import, the SportsCode export options, and the outcome of an import.
class ImportExportPresenter : public QObject {
    Q_OBJECT
public:
    ImportExportPresenter(ProjectImportExport& model, ProjectContext& context);

    // The sheets shown now, for tests; null when none.
    QDialog* gamePicker() const { return gamePicker_; } // for tests
    QDialog* exportOptions() const { return exportOptions_; }

private:
    void update();
    void showGamePicker();

    QPointer<ProjectImportExport> model_;
    QPointer<ProjectContext> context_;
    QPointer<QDialog> gamePicker_;
    QPointer<QDialog> exportOptions_;
};

} // namespace vantorel

/*
 * Turns the controller's pending state into sheets and alerts on the project window. Each
 * `changed` signal runs update(), which looks at the pending import, the pending export
 * destination and the result message, and shows what is not on screen yet. Answers go back to the
 * controller: from the game picker through callbacks made here, from the export options by the
 * sheet itself.
 */
#include "screens/import/ImportExportPresenter.h"

#include <QTimer>

#include "engines/videoimport/GameStore.h"
#include "window/ProjectContext.h"
#include "window/ProjectImportExport.h"
#include "screens/import/SportscodeExportOptionsSheet.h"
#include "screens/import/ImportGamePickerSheet.h"
#include "ui/Alerts.h"

namespace vantorel {

ImportExportPresenter::ImportExportPresenter(ProjectImportExport& model, ProjectContext& context)
    : QObject(&model), model_(&model), context_(&context) {
    connect(&model, &ProjectImportExport::changed, this, &ImportExportPresenter::update);
}

void ImportExportPresenter::update() {
    if (!model_ || !context_) return;
    // The QPointer empties when the sheet deletes itself after closing, so repeated signals while
    // it is up don't open a second one.
    if (model_->pendingImport && !gamePicker_) showGamePicker();
    if (model_->pendingExportURL && !exportOptions_) {
        auto* sheet = new SportscodeExportOptionsSheet(*model_, context_->window);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        exportOptions_ = sheet;
        sheet->open();
    }
    if (model_->resultMessage) {
        // The message is taken out of the model before the alert shows, so a later update doesn't
        // tell it again.
        const QString text = *std::exchange(model_->resultMessage, std::nullopt);
        Alerts::tell(model_->resultTitle, text, Alert::Style::informational, context_->window);
    }
}

void ImportExportPresenter::showGamePicker() {
    // Copied because the callback below runs long after this method has returned.
    const auto pending = *model_->pendingImport;
    const auto& navigation = context_->navigationState();
    const auto projectId = navigation.currentProjectId();
    auto games = projectId ? context_->gameStore().getGames(*projectId)
                           : std::unexpected(DatabaseError::noDatabase());
    // Without an open project, with a failed query or with no games there is nothing to pick, so
    // the import is cancelled.
    if (!games || games->empty()) return model_->cancelPendingImport();
    QPointer<ProjectImportExport> model(model_);
    auto* sheet = new ImportGamePickerSheet(
        std::move(*games), navigation.currentGameId().value_or(""), pending.request.gamePickerPrompt,
        [model, pending](const std::string& gameId) {
            // After the sheet has closed, so the import's progress and outcome show on the window.
            QTimer::singleShot(0, model, [model, pending, gameId] {
                if (model) model->resumePendingImport(pending, gameId);
            });
        },
        [model] {
            if (model) model->cancelPendingImport();
        },
        context_->window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    gamePicker_ = sheet;
    sheet->open();
}

} // namespace vantorel

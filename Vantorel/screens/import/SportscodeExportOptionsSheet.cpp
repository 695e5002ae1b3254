/*
 * A window-modal dialog that edits the controller's export options and then confirms or cancels
 * the pending export. The switches start from model.exportOptions and write each change straight
 * back, so the values are in place by the time the export is confirmed. When the dialog finishes,
 * confirmed_ tells an export from a cancellation.
 */
#include "screens/import/SportscodeExportOptionsSheet.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "window/ProjectImportExport.h"
#include "records/Localized.h"

namespace vantorel {

namespace {

QString coreText(const char* key) { return QString::fromStdString(Localized::string(key)); }

// The widgets are made without a parent. They get the dialog as parent, and with it an owner, once
// the layout holding them joins the dialog's layout.
QCheckBox* optionSwitch(const char* title, const char* detail, bool on, QVBoxLayout* into) {
    auto* box = new QCheckBox(coreText(title));
    box->setChecked(on);
    auto* caption = new QLabel(coreText(detail));
    caption->setEnabled(false); // the secondary colour
    into->addWidget(box);
    into->addWidget(caption);
    return box;
}

} // namespace

SportscodeExportOptionsSheet::SportscodeExportOptionsSheet(ProjectImportExport& model, QWidget* parent)
    : QDialog(parent), model_(&model) {
    setWindowModality(Qt::WindowModal);
    setFixedWidth(320);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    auto* title = new QLabel(coreText("Export Options"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    auto* prompt = new QLabel(coreText("Choose what to include in the export:"));
    prompt->setEnabled(false);
    layout->addWidget(prompt, 0, Qt::AlignHCenter);

    auto* switches = new QVBoxLayout;
    switches->setSpacing(2);
    layers_ = optionSwitch("Include Layers", "Labels/events attached to each moment", model.exportOptions.includeLayers,
                           switches);
    switches->addSpacing(10);
    notes_ = optionSwitch("Include Notes", "Free text notes on moments", model.exportOptions.includeNotes, switches);
    layout->addLayout(switches);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(coreText("Cancel"));
    auto* exportButton = new QPushButton(coreText("Export"));
    exportButton->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(exportButton);
    layout->addLayout(buttons);

    // Changes reach the model at once, and nothing in this sheet takes them back on Cancel.
    connect(layers_, &QCheckBox::toggled, this, [this](bool on) {
        if (model_) model_->exportOptions.includeLayers = on;
    });
    connect(notes_, &QCheckBox::toggled, this, [this](bool on) {
        if (model_) model_->exportOptions.includeNotes = on;
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(exportButton, &QPushButton::clicked, this, [this] {
        // Must come before accept(), which emits finished before it returns; the handler below
        // would otherwise cancel the export.
        confirmed_ = true;
        accept();
        // Called after accept(), so the sheet is already hidden when the export begins.
        if (model_) model_->confirmSportscodeExport();
    });
    // finished follows accept() and reject() alike, and Escape and the window's close button go
    // through reject(), so one handler covers them.
    connect(this, &QDialog::finished, this, [this] {
        if (!confirmed_ && model_) model_->cancelSportscodeExport();
    });
}

} // namespace vantorel

#pragma once

#include <QDialog>
#include <QPointer>

class QCheckBox;

namespace vantorel {

class ProjectImportExport;

// The export options: layers and notes switches, "Cancel" and "Export". Shown while the controller
// holds a destination; closing it any other way cancels.
class SportscodeExportOptionsSheet : public QDialog {
    Q_OBJECT
public:
    explicit SportscodeExportOptionsSheet(ProjectImportExport& model, QWidget* parent = nullptr);

    QCheckBox* layersSwitch() const { return layers_; } // for tests

private:
    QPointer<ProjectImportExport> model_;
    QCheckBox* layers_;
    QCheckBox* notes_;
    bool confirmed_ = false;
};

} // namespace vantorel

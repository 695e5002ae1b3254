#pragma once

#include <vector>

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace vantorel {

class CompactToggle;
class ContentOptionRow;
class ExportSheetModel;
class FormatOptionCard;
class QualityButton;

// The export sheet of a project window: format, content, quality, destination and options, then
// the shared export's progress and its outcome. A thin view over ExportSheetModel.
class ExportSheet final : public QWidget {
    Q_OBJECT
public:
    // The sheet loads the game's data when made and follows the model until it goes.
    explicit ExportSheet(ExportSheetModel& model, QWidget* parent = nullptr);

    ExportSheetModel& model() const { return model_; }
    QSize sizeHint() const override;

private:
    QWidget* buildHeader();
    QWidget* buildForm();
    QWidget* buildFooter();
    QWidget* buildExporting();
    QWidget* buildOutcome(bool success);
    void refresh();

    ExportSheetModel& model_;
    QStackedWidget* body_ = nullptr;
    QWidget* form_ = nullptr;
    QWidget* exporting_ = nullptr;
    QWidget* complete_ = nullptr;
    QWidget* failed_ = nullptr;
    std::vector<FormatOptionCard*> formatCards_;
    std::vector<ContentOptionRow*> contentRows_;
    std::vector<QualityButton*> qualityButtons_;
    QWidget* videoSection_ = nullptr;
    CompactToggle* merge_ = nullptr;
    CompactToggle* audio_ = nullptr;
    QPushButton* destination_ = nullptr;
    QLabel* destinationText_ = nullptr;
    QLabel* summary_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QLabel* phase_ = nullptr;
    QLabel* percent_ = nullptr;
    QLabel* failureText_ = nullptr;
    QLabel* completionText_ = nullptr;
};

} // namespace vantorel

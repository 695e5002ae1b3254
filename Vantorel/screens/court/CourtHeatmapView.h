#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QImage>
#include <QTimer>
#include <QWidget>

#include "engines/court/CalibrationState.h"
#include "project/ProjectBundle.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace vantorel {

class CourtHeatmapModel;
class CalibrationWizardView;

// The sheet "Court Heatmaps" of one game: calibrate the court, generate the maps, follow a
// running generation, or look at one map per team and name the teams. Runs the calibration
// wizard in its own place and writes the anchors file when it finishes.
class CourtHeatmapView final : public QWidget {
    Q_OBJECT
public:
    CourtHeatmapView(CourtHeatmapModel& model, std::string gameId, std::optional<std::filesystem::path> videoFile,
                     ProjectBundle bundle, std::function<void()> onClose, std::function<void()> onBack,
                     QWidget* parent = nullptr);
    ~CourtHeatmapView() override;

    // The short status of the model's phase (the insights card and tests read it).
    QString statusText() const;

    // Fetches candidate frames and opens the wizard.
    void startCalibration();
    // Writes the anchors file of the finished run and closes the wizard; keeps it open on failure.
    void finishCalibration();
    void cancelCalibration();

    CalibrationState* wizardState() const { return wizardState_.get(); } // for tests
    bool loadingCandidates() const { return loadingCandidates_; } // for tests
    void setTeamName(const std::string& hex, const QString& name);

    // For tests: where the wizard's frames and extra candidates come from (else the video and the engine).
    std::function<void(const std::filesystem::path&, double, std::function<void(std::optional<QImage>)>)> wizardFrames;
    CalibrationWizardView* wizard() const { return wizard_; }

private:
    void refresh();
    void showPhase();
    QWidget* invitation();
    QWidget* generationOffer(int anchorCount);
    QWidget* progressView();
    QWidget* maps();
    void generate();
    void openWizard(std::unique_ptr<CalibrationState> state);

    CourtHeatmapModel& model_;
    std::string gameId_;
    std::optional<std::filesystem::path> videoFile_;
    ProjectBundle bundle_;
    std::function<void()> onClose_;
    std::function<void()> onBack_;
    std::unique_ptr<CalibrationState> wizardState_;
    bool loadingCandidates_ = false;
    bool toldWriteFailure_ = false;
    std::map<std::string, QString> teamNames_;

    QStackedLayout* pages_ = nullptr;
    QWidget* sheet_ = nullptr;
    QWidget* wizardHolder_ = nullptr;
    CalibrationWizardView* wizard_ = nullptr;
    QPushButton* regenerate_ = nullptr;
    QPushButton* recalibrate_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* contentLayout_ = nullptr;
    QLabel* elapsed_ = nullptr;
    QTimer elapsedTimer_;
};

} // namespace vantorel

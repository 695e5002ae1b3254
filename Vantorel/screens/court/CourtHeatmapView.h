#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QWidget>

#include "project/ProjectBundle.h"

class QLabel;
class QVBoxLayout;

namespace vantorel {

class CourtHeatmapModel;

// The court heatmaps of one game: where the court stands (calibration, heatmaps made, a
// generation running) and the heatmap images once they exist.
class CourtHeatmapView final : public QWidget {
    Q_OBJECT
public:
    CourtHeatmapView(CourtHeatmapModel& model, std::string gameId, std::optional<std::filesystem::path> videoFile,
                     ProjectBundle bundle, std::function<void()> onClose, std::function<void()> onBack,
                     QWidget* parent = nullptr);

    QString statusText() const;

private:
    void refresh();

    CourtHeatmapModel& model_;
    std::string gameId_;
    std::optional<std::filesystem::path> videoFile_;
    ProjectBundle bundle_;
    QLabel* status_ = nullptr;
    QWidget* images_ = nullptr;
    QVBoxLayout* column_ = nullptr;
};

} // namespace vantorel

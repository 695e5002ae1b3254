#pragma once

#include <functional>

#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class QScrollArea;

namespace vantorel {

class AnalysisReportModel;

// The written report on show: a header with the games it covers and its actions (pick games,
// regenerate, copy, close), and the report rendered from its markdown. It follows the model.
class AnalysisReportSheet final : public QWidget {
    Q_OBJECT
public:
    // `onBack` and `onPickGames` may be empty: their buttons are then left out.
    AnalysisReportSheet(AnalysisReportModel& model, std::function<void()> onRegenerate, std::function<void()> onClose,
                        std::function<void()> onBack, std::function<void()> onPickGames, QStringList coveredLabels,
                        QWidget* parent = nullptr);

    // "Vel AI Game Report" for one covered game or none, "Vel AI Analysis Report" for more.
    static const char* titleKey(qsizetype coveredCount);
    // The report onto the clipboard as plain text (empty without one), then the toast.
    void copyReport();

private:
    void refresh();

    AnalysisReportModel& model_;
    std::function<void()> onRegenerate_;
    std::function<void()> onPickGames_;
    QWidget* actions_ = nullptr;
    QWidget* progress_ = nullptr;
    QScrollArea* scroll_ = nullptr;
};

} // namespace vantorel

#pragma once

#include <QWidget>

class QLabel;

namespace vantorel {

class ExportManager;

// The small pill the roster shows while any export runs: a spinner and the current phase
// ("Exporting…" before the first one). Hidden otherwise.
class QuickExportProgress final : public QWidget {
    Q_OBJECT
public:
    explicit QuickExportProgress(ExportManager& manager, QWidget* parent = nullptr);
    QString shownText() const; // for tests

protected:
    void paintEvent(QPaintEvent*) override;
    void timerEvent(QTimerEvent*) override;

private:
    void refresh();

    ExportManager& manager_;
    QLabel* text_;
    int spinner_ = 0;
    int angle_ = 0;
};

} // namespace vantorel

#pragma once

#include <map>
#include <string>

#include <QColor>
#include <QPointF>
#include <QTimer>
#include <QWidget>

#include "engines/court/CalibrationState.h"

namespace vantorel {

// The 28 × 15 m heatmap court as a small map with a dot per landmark: the one to click next
// pulses red, placed ones are green, skipped ones a white ring. Animates only while a target
// dot exists.
class CourtDiagramView final : public QWidget {
    Q_OBJECT
public:
    using DotState = CalibrationState::DotState;
    static constexpr double kAspect = 1.8125;

    explicit CourtDiagramView(QWidget* parent = nullptr);

    void setDots(std::map<std::string, DotState> dots);
    void setColors(QColor court, QColor lines);
    const std::map<std::string, DotState>& dots() const { return dots_; }
    bool isAnimating() const { return pulse_.isActive(); } // for tests

    // Points per metre and the court's top-left corner for a canvas of that size.
    struct Fit {
        double scale = 0;
        QPointF origin;
    };
    static Fit fit(double width, double height);
    // The target dot's radius at a time in seconds: 6 × (1 + 0.35 sin 4t).
    static double pulseRadius(double seconds);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::map<std::string, DotState> dots_;
    QColor court_{QColor::fromRgbF(0.16f, 0.35f, 0.24f)};
    QColor lines_{QColor::fromRgbF(1, 1, 1, 0.9f)};
    QTimer pulse_;
};

} // namespace vantorel

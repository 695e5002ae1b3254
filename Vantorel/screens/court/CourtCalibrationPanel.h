#pragma once

#include <functional>
#include <optional>

#include <QColor>
#include <QPointF>
#include <QWidget>

#include "engines/annotation/AnnotationManager.h"

class QComboBox;
class QLabel;
class QPainter;
class QPushButton;

namespace vantorel {

class CourtCalibrationDiagram;

// The floating panel of a measuring calibration: which landmark to click, how well the clicks
// agree, the rule set, and the actions. Lives over the drawing canvas of the session's place and
// shows only while the manager runs a session there; it can be dragged left and down from its
// corner and always stays inside.
class CourtCalibrationPanel final : public QWidget {
    Q_OBJECT
public:
    CourtCalibrationPanel(AnnotationManager& manager, std::function<std::optional<CourtCalibrationSession>()> session,
                          std::function<void(int64_t)> goBack, QWidget* parent);

    // The fit line and whether it is good news (green), a hint (tertiary) or a warning (orange).
    enum class Tone { quiet, good, warning };
    struct FitLine {
        QString text;
        Tone tone = Tone::quiet;
    };
    static FitLine fitLine(const CourtCalibrationSession& session);
    // The instruction under the diagram.
    static QString instruction(const CourtCalibrationSession& session);

    // Offsets that keep the panel inside the area: x in [−free width, 0], y in [0, free height].
    static QPointF clampedOffset(QPointF offset, QSizeF area, QSizeF panel);

    void sync();
    QPointF offset() const { return offset_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void place();

    AnnotationManager& manager_;
    std::function<std::optional<CourtCalibrationSession>()> session_;
    std::function<void(int64_t)> goBack_;
    QPointF offset_;
    std::optional<QPointF> offsetAtPress_;
    std::optional<QPointF> pressAt_;
    QWidget* header_ = nullptr;
    QComboBox* rules_ = nullptr;
    CourtCalibrationDiagram* diagram_ = nullptr;
    QLabel* offFrame_ = nullptr;
    QPushButton* goBackButton_ = nullptr;
    QLabel* instruction_ = nullptr;
    QLabel* fit_ = nullptr;
    QPushButton* cantSee_ = nullptr;
    QPushButton* undo_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* done_ = nullptr;
    QPushButton* saveAnyway_ = nullptr;
};

// The full court of the session's rule set lying lengthwise, with a dot per landmark; a click on a
// dot picks that landmark to place next.
class CourtCalibrationDiagram final : public QWidget {
    Q_OBJECT
public:
    explicit CourtCalibrationDiagram(QWidget* parent = nullptr);
    void setSession(std::optional<CourtCalibrationSession> session);
    std::function<void(const std::string&)> choose;

    static constexpr double kMargin = 8;
    // The diagram's height for its width: the court's width scaled as its length fills the width.
    static double heightFor(double width, const CourtSpec& spec);
    // Where a court point (feet, along the whole court) is drawn.
    static QPointF viewPoint(CourtPoint court, double width, const CourtSpec& spec);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::optional<std::string> landmarkAt(QPointF at) const;
    std::optional<CourtCalibrationSession> session_;
};

namespace CourtCalibrationPoints {
// Marks every placed click on a painter already scaled to the 1920 × 1080 drawing space.
void paint(QPainter& painter, const CourtCalibrationSession& session, const QColor& accent);
} // namespace CourtCalibrationPoints

} // namespace vantorel

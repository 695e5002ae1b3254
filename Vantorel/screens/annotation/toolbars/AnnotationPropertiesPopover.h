#pragma once

#include <functional>
#include <memory>

#include <QFrame>

#include "engines/annotation/VideoFrameTiming.h"
#include <QPlainTextEdit>
#include <QPointer>

class QLayout;
class QVBoxLayout;
class QLabel;

namespace vantorel {

class Annotation;
struct CourtCalibration;
struct ThemeColors;

class AnnotationManager;

// The small editor next to the selected drawing: colour, thickness, line, opacity, the kind's own
// settings and the pause. It holds nothing: every control reads the manager and writes through
// it, so one control edits the selected drawing and sets the default for the next.
class AnnotationPropertiesPopover : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 216;
    static const std::vector<const char*>& swatches(); // six-digit hex
    static const std::vector<double>& thicknesses();

    AnnotationPropertiesPopover(AnnotationManager& manager, bool focusesText, QWidget* anchor);

    // Called when typing is finished (Return); the surface closes the popover in it.
    std::function<void()> onDone;
    void showAt(QPoint global);
    // The player-move caption shown in the pause section, empty when none.
    QPlainTextEdit* textField() const { return text_; }
    // What the surface offers for a measuring drawing: measure it in feet, show a frame.
    void setDistanceActions(std::function<void()> measure, std::function<void(MeasuredFrame)> showFrame);
    // The note under a measured drawing's line: whether its feet can be trusted.
    static QString measurementNote(const AnnotationManager& manager, const Annotation& drawing,
                                   const CourtCalibration& calibration);

protected:

private:
    void rebuild();
    // Each section of the column, in order; a kind's own section adds nothing for other kinds.
    void clearColumn();
    void section(const char* key, QLayout* content);
    void addTextSection(const std::shared_ptr<Annotation>& selected, const ThemeColors& theme);
    void addColourSection(const ThemeColors& theme);
    void addThicknessSection(const ThemeColors& theme);
    void addLineSection(const std::shared_ptr<Annotation>& selected, const ThemeColors& theme);
    void addOpacitySection(const ThemeColors& theme);
    void addJerseyNumberSection(const std::shared_ptr<Annotation>& selected, const ThemeColors& theme);
    void addFloorMarkerSections(const std::shared_ptr<Annotation>& selected, const ThemeColors& theme);
    void addLinkSections(const std::shared_ptr<Annotation>& selected, const ThemeColors& theme);
    void addRunTimeSection(const std::shared_ptr<Annotation>& selected, const ThemeColors& theme);
    void addMagnificationSection(const std::shared_ptr<Annotation>& selected, const ThemeColors& theme);
    void addPauseSection(const std::shared_ptr<Annotation>& selected, const ThemeColors& theme);
    QWidget* caption(const QString& key);

    void addDistances();

    AnnotationManager& manager_;
    bool focusesText_;
    std::function<void()> measure_;
    std::function<void(MeasuredFrame)> showFrame_;
    QVBoxLayout* column_ = nullptr;
    QPointer<QPlainTextEdit> text_;
    QPointer<QLabel> moveCaption_;
};

} // namespace vantorel

#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QColor>
#include <QFont>
#include <QWidget>

#include "engines/annotation/AnnotationToolType.h"
#include "ui/Binding.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QToolButton;
class QVBoxLayout;

namespace vantorel {

class Annotation;
class AnnotationManager;
class ColorPickerControl;
class CustomToggle;
class SideCardHeader;
struct ThemeColors;

namespace CurrentToolRules {
// "4 px" for 4.9: truncated.
std::string strokeText(double width);
// "Its stop", "2.5s" or "Until end".
std::string durationValueText(double seconds, bool endsWithItsStop);
bool showsEndCap(AnnotationToolType tool, const Annotation* selected);
} // namespace CurrentToolRules

// A label and value over a slider: the current-tool panel's and the toolbar popovers' control.
// A one-line caption of the annotation side panel's cards.
QLabel* toolPanelCaption(const QString& text, double size, QFont::Weight weight, const QColor& colour, QWidget* parent,
                         double spacing = 0);

class SliderControl : public QWidget {
    Q_OBJECT
public:
    // The slider works in `steps` even parts of the range.
    SliderControl(const char* labelKey, double min, double max, int steps = 1000, QWidget* parent = nullptr);
    void setValue(double value, const QString& valueLabel);
    double value() const;
    QSlider* slider() const { return slider_; }
    QLabel* valueLabel() const { return value_; }
    std::function<void(double)> onChange;

private:
    double min_, max_;
    int steps_;
    QSlider* slider_ = nullptr;
    QLabel* value_ = nullptr;
};

// The card at the top of the annotation screen's tools: the active tool and the settings of the
// next drawing, or of the selected one. Every control reads and writes the manager.
class CurrentToolPanel : public QWidget {
    Q_OBJECT
public:
    explicit CurrentToolPanel(AnnotationManager& manager, QWidget* parent = nullptr);

    void refresh();
    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    SliderControl* strokeControl() const { return stroke_; } // for tests
    SliderControl* opacityControl() const { return opacity_; } // for tests
    QSlider* durationSlider() const { return duration_; } // for tests
    QLabel* durationValue() const { return durationValue_; } // for tests
    QLabel* durationCaption() const { return durationCaption_; } // for tests
    QToolButton* untilEndButton() const { return untilEnd_; } // for tests
    CustomToggle* pauseSwitch() const { return pauseSwitch_; } // for tests
    QSlider* pauseSlider() const { return pause_; } // for tests
    QWidget* endCapSection() const { return endCap_; } // for tests

private:
    // The panel's sections, top to bottom, built once by the constructor.
    void addToolSection(QVBoxLayout* sections, const ThemeColors& theme);
    void addStrokeSections(QVBoxLayout* sections);
    void addDurationSection(QVBoxLayout* sections, const ThemeColors& theme);
    void addPauseSection(QVBoxLayout* sections, const ThemeColors& theme);
    void addKeyframeSection(QVBoxLayout* sections, const ThemeColors& theme);
    void addColourSection(QVBoxLayout* sections, const ThemeColors& theme);
    void addEndCapSection(QVBoxLayout* sections, const ThemeColors& theme);
    double durationShown() const;
    double holdShown() const;
    void setDuration(double seconds);
    void setHold(double seconds);
    Binding<QColor> colourBinding();

    AnnotationManager& manager_;
    bool expanded_ = true;
    bool refreshing_ = false;
    SideCardHeader* header_ = nullptr;
    QWidget* body_ = nullptr;
    QPushButton* tool_ = nullptr;
    SliderControl* stroke_ = nullptr;
    SliderControl* opacity_ = nullptr;
    QSlider* duration_ = nullptr;
    QLabel* durationValue_ = nullptr;
    QToolButton* untilEnd_ = nullptr;
    QToolButton* itsStop_ = nullptr;
    QLabel* durationCaption_ = nullptr;
    CustomToggle* pauseSwitch_ = nullptr;
    QWidget* pauseRow_ = nullptr;
    QSlider* pause_ = nullptr;
    QLabel* pauseValue_ = nullptr;
    QLabel* pauseCaption_ = nullptr;
    CustomToggle* keyframes_ = nullptr;
    ColorPickerControl* color_ = nullptr;
    QWidget* endCap_ = nullptr;
    QPushButton* rounded_ = nullptr;
    QPushButton* square_ = nullptr;
};

} // namespace vantorel

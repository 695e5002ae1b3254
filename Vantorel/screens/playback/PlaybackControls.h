#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QWidget>

#include "state/TrimTarget.h"

class QHBoxLayout;
class QIcon;
class QToolButton;

namespace vantorel {

enum class TrimShortcut;


// The bar under the video: progress through the clip, a thumb, and the two time labels. A click
// or drag anywhere on it seeks.
class PlaybackProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit PlaybackProgressBar(QWidget* parent = nullptr);

    void setTimes(double current, double duration);
    // Receives the fraction of the bar the pointer is at.
    std::function<void(double fraction)> onSeek;

    QSize sizeHint() const override { return {200, 28}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void seekAt(double x);

    double current_ = 0;
    double duration_ = 0;
};

// A slim slider over a range; dragging past either end gives exactly that end.
class PlaybackVolumeSlider : public QWidget {
    Q_OBJECT
public:
    explicit PlaybackVolumeSlider(QWidget* parent = nullptr);

    void setRange(double lower, double upper);
    void setValue(double value);
    double value() const { return value_; }
    bool isDragging() const { return dragging_; }
    std::function<void(double value)> onChange;

    QSize sizeHint() const override { return {90, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void dragTo(double x);

    double lower_ = 0;
    double upper_ = 1;
    double value_ = 1;
    bool dragging_ = false;
};

// A symbol of the screen's controls drawn in the theme's text colour, light on the dark panels.
QIcon screenIcon(const QString& symbol);
// The transport row's capsule look with its text (and tinted icon) in `foreground`.
QString capsuleStyleSheet(const QColor& foreground);

// Of forms measured at these widths, tried in order, the first that fits the width available;
// the last when none does.
size_t firstFittingForm(const std::vector<int>& widths, int available);

// A group offered in several forms, widest first (expanded, then compact): each form is a way of
// setting up the same row of widgets. The box asks its layout for the first form's width, accepts
// down to the last's, and shows the first form that fits the width it gets, chosen again on every
// resize. Call `remeasure` after the row's contents change.
class FormChoiceBox : public QWidget {
    Q_OBJECT
public:
    explicit FormChoiceBox(QWidget* parent = nullptr);

    QHBoxLayout* row() const { return row_; }
    void setForms(std::vector<std::function<void()>> forms);
    void remeasure();
    // For tests: the form shown and the width each form needs.
    size_t currentForm() const { return current_; }
    const std::vector<int>& formWidths() const { return widths_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void apply(size_t form);
    void choose();

    QHBoxLayout* row_ = nullptr;
    std::vector<std::function<void()>> forms_;
    std::vector<int> widths_;
    int height_ = 0;
    size_t current_ = 0;
    bool measuring_ = false;
};

// The trim buttons of one moment: trim its start or its end to the playhead. Enabled while
// `subject` gives a span; the outcome goes to `announce`.
class TrimControls : public QWidget {
    Q_OBJECT
public:
    explicit TrimControls(QWidget* parent = nullptr);

    std::function<std::optional<TrimSubject>()> subject;
    std::function<void(const TrimMessage&)> announce;

    void setShowLabels(bool show);
    // Enables the buttons by whether there is a subject now.
    void refresh();
    // For tests.
    QToolButton* trimInButton() const { return trimIn_; }
    QToolButton* trimOutButton() const { return trimOut_; }
    // "Trim In — " and the trim key as the keys layer writes it.
    static QString tipText(TrimShortcut shortcut);

private:
    void run(bool out);

    QToolButton* trimIn_ = nullptr;
    QToolButton* trimOut_ = nullptr;
};

} // namespace vantorel

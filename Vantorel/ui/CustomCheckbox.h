#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QMargins>

#include "ui/Binding.h"

namespace vantorel {

class ThemeManager;

// A 16-point square box with a caption; the whole row flips the bound value.
class CustomCheckbox final : public QAbstractButton {
    Q_OBJECT
public:
    CustomCheckbox(Binding<bool> isChecked, const QString& labelKey, ThemeManager* theme = nullptr,
                   QWidget* parent = nullptr);
    void update(Binding<bool> isChecked);
    bool shownChecked() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Binding<bool> isChecked_;
    QString label_;
    ThemeManager& theme_;
};

// The kit's on/off switch: a 36 × 20 track with a sliding white knob. Only the switch itself
// takes the click (a label beside it does not); a click slides the knob, an outside change
// moves it at once.
class CustomToggle final : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(qreal knob READ knob WRITE setKnob)
public:
    explicit CustomToggle(Binding<bool> isOn, ThemeManager* theme = nullptr, QWidget* parent = nullptr);
    void update(Binding<bool> isOn);
    QSize sizeHint() const override { return {36, 20}; }

    qreal knob() const { return knob_; }
    void setKnob(qreal position);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Binding<bool> isOn_;
    ThemeManager& theme_;
    bool on_ = false;
    qreal knob_ = 0; // 0 at the leading end, 1 at the trailing end
};

struct LabelPadding {
    double horizontal = 0, vertical = 0, top = 0, bottom = 0, leading = 0, trailing = 0;
    // The shared horizontal or vertical value wins on its edges when it is positive.
    QMargins margins() const;
};

// One line of text shortened in the middle, in the scaled font of `size` and `weight`.
class CustomLabel final : public QLabel {
    Q_OBJECT
public:
    CustomLabel(const QString& text, double size, QFont::Weight weight, const QColor& color,
                LabelPadding padding = {}, ThemeManager* theme = nullptr, QWidget* parent = nullptr);
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString full_;
};

} // namespace vantorel

#pragma once

#include <functional>

#include <QWidget>

#include "state/MomentFilterModel.h"

namespace vantorel {

// One filter chip of the navigator: a dot of its colour, its label, its count and its mode; a
// click calls the owner, who tells single from double clicks.
class FilterChipItem final : public QWidget {
    Q_OBJECT
public:
    FilterChipItem(QColor color, QString label, int count, FilterChipMode mode, std::function<void()> action,
                   QWidget* parent = nullptr);
    void update(int count, FilterChipMode mode);
    FilterChipMode mode() const { return mode_; }
    int count() const { return count_; }
    const QString& label() const { return label_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {60, sizeHint().height()}; }

    static QString tip(FilterChipMode mode);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void showTip();

    QColor color_;
    QString label_;
    int count_;
    FilterChipMode mode_;
    std::function<void()> action_;
};

} // namespace vantorel

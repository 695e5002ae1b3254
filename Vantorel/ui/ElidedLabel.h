#pragma once

#include <QLabel>

namespace vantorel {

// A one-line label that may get narrower than its text: it then ends in "…" and shows the whole
// text as its tooltip, rather than pushing its panel wider than the window gives it.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // Where the "…" goes; the end by default.
    void setElideMode(Qt::TextElideMode mode);
    // Whether the text does not fit at the label's current width.
    bool isElided() const; // for tests

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode elideMode_ = Qt::ElideRight;
};

} // namespace vantorel

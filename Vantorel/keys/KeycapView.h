#pragma once

#include <QLabel>

namespace vantorel {

// One key's text in a small rounded box, at least 22 points wide and always wide enough for its
// whole text.
class KeycapView : public QLabel {
    Q_OBJECT
public:
    explicit KeycapView(const QString& text, bool isEmphasized = false, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
};

} // namespace vantorel

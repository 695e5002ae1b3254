#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include "screens/playbook/PlaybookDropIndicator.h"

class QVariantAnimation;

namespace vantorel {

// The dashed hole where dragged rows will land. Lies over the item list (its parent), takes no
// clicks, and glides to each new place the indicator gives.
class PlaybookDropHole final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSideInset = 10;
    static constexpr double kCornerRadius = 6;

    PlaybookDropHole(PlaybookDropIndicator& indicator, QColor accent, QWidget* list);
    // Where the hole stands for the indicator's value, in the list's coordinates.
    QRect targetGeometry() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(PlaybookDropMotion motion);

    PlaybookDropIndicator& indicator_;
    QColor accent_;
    QPointer<QVariantAnimation> motion_;
};

} // namespace vantorel

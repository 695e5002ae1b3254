/*
 * Builds a column of speed buttons and shows it as a popup centred above an anchor widget. A click
 * passes the row's speed to the selection callback and leaves the popup open, so closing it is up
 * to that callback. Hiding, for whatever reason, runs the closed callback once.
 */
#include "screens/timeline/SpeedPickerPopover.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "records/TimeFormat.h"
#include "services/AppLanguage.h"
#include "screens/timeline/TransportMath.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"

namespace vantorel {

SpeedPickerPopover::SpeedPickerPopover(float currentSpeed, std::vector<float> speeds,
                                       std::function<void(float)> onSelect, QWidget* parent)
    : QWidget(parent), onSelect_(std::move(onSelect)) {
    const ThemeColors& theme = ThemeManager::shared().colors();
    setFixedWidth(120);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme.secondaryBackground);
    setPalette(palette);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(0);
    for (float speed : speeds) {
        // An exact float comparison: a current speed that is not in the list leaves every row
        // unchecked.
        const bool current = speed == currentSpeed;
        auto* row = new QPushButton(this);
        row->setFlat(true);
        row->setCursor(Qt::PointingHandCursor);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 6, 12, 6);
        auto* text = new QLabel(QString::fromStdString(PlaybackSpeed::label(speed, AppLanguage::currentLocale())), row);
        QFont font = text->font();
        font.setPixelSize(12);
        font.setBold(current);
        text->setFont(font);
        text->setStyleSheet(QStringLiteral("color: %1;").arg((current ? theme.accent : theme.primaryText).name()));
        line->addWidget(text);
        line->addStretch(1);
        if (current) {
            auto* check = new QLabel(row);
            check->setPixmap(Symbols::tinted(QStringLiteral("checkmark"), 10, theme.accent, devicePixelRatioF()));
            line->addWidget(check);
        }
        // A push button sizes itself by its own text, which is empty here, not by the layout
        // inside it. The height is therefore set from the label plus the 6 px margins above and
        // below.
        row->setMinimumHeight(text->sizeHint().height() + 12);
        connect(row, &QPushButton::clicked, this, [this, speed] { onSelect_(speed); });
        column->addWidget(row);
    }
}

SpeedPickerPopover* SpeedPickerPopover::popUp(QWidget* anchor, float currentSpeed, std::function<void(float)> onSelect,
                                              std::function<void()> closed) {
    std::vector<float> speeds(TransportMath::kSpeeds.begin(), TransportMath::kSpeeds.end());
    auto* popover = new SpeedPickerPopover(currentSpeed, std::move(speeds), std::move(onSelect), anchor);
    popover->closed_ = std::move(closed);
    popover->setWindowFlags(Qt::Popup);
    // The popup deletes itself on close, so a caller that keeps the returned pointer needs a
    // guarded one such as QPointer.
    popover->setAttribute(Qt::WA_DeleteOnClose);
    // Must come before the move, which uses the final height. For an anchor whose centre is at x
    // 320, the 120 px wide list starts at 260 and ends 4 px above the anchor.
    popover->adjustSize();
    const QPoint top = anchor->mapToGlobal(QPoint(anchor->width() / 2, 0));
    popover->move(top.x() - popover->width() / 2, top.y() - popover->height() - 4);
    popover->show();
    return popover;
}

void SpeedPickerPopover::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The callback is taken out of the member before it runs, so a further hide event, even one
    // caused by the callback, finds nothing to call.
    if (auto closed = std::exchange(closed_, {})) closed();
}

} // namespace vantorel

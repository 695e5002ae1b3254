#include "screens/timeline/MomentHoverCard.h"

#include <QLabel>
#include <QVBoxLayout>

#include "records/TimeFormat.h"
#include "ui/ThemeManager.h"

namespace vantorel {

MomentHoverCard::MomentHoverCard(const Moment& moment, QWidget* parent) : QFrame(parent) {
    const ThemeColors& theme = ThemeManager::shared().colors();
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(3);
    auto line = [&](const QString& text, const QColor& colour, int pixels, bool bold = false) {
        auto* label = new QLabel(text, this);
        label->setWordWrap(true);
        QFont font = label->font();
        font.setPixelSize(pixels);
        font.setBold(bold);
        label->setFont(font);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
        column->addWidget(label);
    };
    line(QString::fromStdString(moment.momentCategory) + (moment.isStarred ? QStringLiteral(" ★") : QString()),
         theme.primaryText, 13, true);
    QString times = QString::fromStdString(TimeFormat::clock(moment.startTimestampMs));
    if (moment.endTimestampMs) times += QStringLiteral(" – ") + QString::fromStdString(TimeFormat::clock(*moment.endTimestampMs));
    line(times, theme.secondaryText, 11);
    if (moment.notes && !moment.notes->empty()) line(QString::fromStdString(*moment.notes), theme.secondaryText, 11);
    for (const auto& layer : moment.layers)
        line(QString::fromStdString(layer.layerType) + QStringLiteral(": ") + QString::fromStdString(layer.value.value_or("")),
             theme.tertiaryText, 10);
}

} // namespace vantorel

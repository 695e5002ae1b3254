/*
 * Paints a rounded pill with a hand-drawn spinner beside the export manager's current phase. Both
 * of the manager's change signals lead to refresh(), which reads the manager again, shows or hides
 * the pill and starts or stops the timer. Timer ticks advance angle_, and paintEvent() turns that
 * angle into the shade of the spokes.
 */
#include "screens/export/QuickExportProgress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>

#include "engines/export/ExportManager.h"
#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {
constexpr int kSpinnerBox = 12; // a standard spinner at 0.6
}

QuickExportProgress::QuickExportProgress(ExportManager& manager, QWidget* parent) : QWidget(parent), manager_(manager) {
    auto* row = new QHBoxLayout(this);
    // The left margin is 16 + 12 + 10 = 38, because the spinner is painted at x 16 to 28 and is no
    // layout item; a smaller margin would put the text over it.
    row->setContentsMargins(16 + kSpinnerBox + 10, 10, 16, 10);
    text_ = new QLabel(this);
    row->addWidget(text_);
    connect(&manager_, &ExportManager::isExportingChanged, this, &QuickExportProgress::refresh);
    connect(&manager_, &ExportManager::progressChanged, this, &QuickExportProgress::refresh);
    refresh();
}

QString QuickExportProgress::shownText() const { return text_->text(); }

void QuickExportProgress::refresh() {
    const ThemeColors theme = ThemeColors::current();
    const bool exporting = manager_.isExporting();
    setVisible(exporting);
    const std::string& phase = manager_.progress().currentPhase;
    text_->setText(phase.empty() ? localized("Exporting…") : QString::fromStdString(phase));
    text_->setFont(scaledSystemFont(12, QFont::Medium));
    text_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(theme.primaryText.name()));
    // Zero means no timer runs. Progress signals repeat during an export, so without this test
    // each would start another timer and lose the id of the last.
    if (exporting && !spinner_) spinner_ = startTimer(80);
    if (!exporting && spinner_) {
        killTimer(spinner_);
        spinner_ = 0;
    }
}

void QuickExportProgress::timerEvent(QTimerEvent* event) {
    if (event->timerId() != spinner_) return QWidget::timerEvent(event);
    angle_ = (angle_ + 30) % 360;
    update();
}

void QuickExportProgress::paintEvent(QPaintEvent*) {
    const ThemeColors theme = ThemeColors::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    pill.addRoundedRect(frame, 8, 8);
    painter.fillPath(pill, theme.surfaceBackground);
    painter.setPen(QPen(theme.primaryBorder, 1));
    painter.drawPath(pill);
    // Twelve spokes, the leading one darkest, turning.
    const QPointF centre(16 + kSpinnerBox / 2.0, height() / 2.0);
    for (int spoke = 0; spoke < 12; ++spoke) {
        QColor color = theme.secondaryText;
        // Opacity runs from 0.25 to 1. At angle 0 spoke 11 is full; at 30 spoke 0 is, since (0 +
        // 12 - 1) % 12 = 11. Adding 12 keeps the remainder from going negative.
        color.setAlphaF(0.25 + 0.75 * ((spoke + 12 - angle_ / 30) % 12) / 11.0);
        painter.save();
        painter.translate(centre);
        painter.rotate(spoke * 30);
        painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -kSpinnerBox / 4.0), QPointF(0, -kSpinnerBox / 2.0));
        painter.restore();
    }
}

} // namespace vantorel

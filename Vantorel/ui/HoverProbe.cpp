/*
 * Turns a widget's enter, leave and hide events into paired entry and exit reports, and builds
 * hover tooltips on them. isInside_ keeps the pairing: enter does nothing while it is set, and
 * exit does nothing while it is clear. The filter returns false throughout, so the widget still
 * gets its events.
 */
#include "ui/HoverProbe.h"

#include <QEvent>
#include <QWidget>

#include "services/AppLanguage.h"
#include "ui/TooltipPresenter.h"

namespace vantorel {

HoverProbe::HoverProbe(QWidget* widget, std::function<void(std::optional<QRectF>)> onPhase)
    : QObject(widget), widget_(widget), onPhase_(std::move(onPhase)) {
    widget->setAttribute(Qt::WA_Hover);
    widget->installEventFilter(this);
}

// exit uses only the flag and the callback, so it works even when the widget is already being
// destroyed.
HoverProbe::~HoverProbe() { exit(); }

void HoverProbe::enter() {
    if (isInside_ || !widget_ || !widget_->isVisible() || !widget_->window() || widget_->rect().isEmpty()) return;
    // Set before the callback runs, so an event raised from inside it sees the new state.
    isInside_ = true;
    const QRect local = widget_->rect();
    onPhase_(QRectF(QRect(widget_->mapToGlobal(local.topLeft()), local.size())));
}

void HoverProbe::exit() {
    if (!isInside_) return;
    isInside_ = false;
    onPhase_(std::nullopt);
}

bool HoverProbe::eventFilter(QObject* watched, QEvent* event) {
    if (watched != widget_) return false;
    switch (event->type()) {
    case QEvent::Enter: enter(); break;
    case QEvent::Leave:
    case QEvent::Hide:
    case QEvent::HideToParent: exit(); break;
    default: break;
    }
    return false;
}

void setHoverTip(QWidget* widget, const QString& text, bool isKey, ThemeManager* theme) {
    // The text is resolved once, here, and both the description and later bubbles use that result.
    const QString shown = isKey ? AppLanguage::string(text.toUtf8().constData()) : text;
    widget->setAccessibleDescription(shown);
    // One id serves the probe's whole life, so its hide names the same owner as its show.
    const QUuid owner = QUuid::createUuid();
    new HoverProbe(widget, [owner, shown, theme](std::optional<QRectF> anchor) {
        auto& presenter = TooltipPresenter::shared();
        if (anchor)
            presenter.show(owner, [shown, theme] { return new TooltipTextBubble(shown, theme); }, *anchor);
        else
            presenter.hide(owner);
    });
}

} // namespace vantorel

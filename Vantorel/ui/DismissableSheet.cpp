#include "ui/DismissableSheet.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/ThemeManager.h"
#include "ui/ThemeCarry.h"

namespace vantorel {

namespace {
constexpr double kScrimOpacity = 0.45;
constexpr qreal kCardRadius = 12;
} // namespace

ModalScrimCard::ModalScrimCard(QWidget* content, ThemeManager& theme, QWidget* parent)
    : QWidget(parent), theme_(theme) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    setContent(content);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor::fromRgbF(0, 0, 0, 0.35f));
    shadow->setBlurRadius(28);
    shadow->setOffset(0, 10);
    setGraphicsEffect(shadow);
    followTheme(this, theme_, [] {});
}

void ModalScrimCard::setContent(QWidget* content) {
    if (content_) content_->deleteLater();
    content_ = content;
    if (content) layout()->addWidget(content);
}

void ModalScrimCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(theme_.colors().primaryBorder, 1));
    p.setBrush(theme_.colors().primaryBackground);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
}

DismissableSheet::DismissableSheet(QWidget* host, Binding<bool> isPresented, Builder content, ThemeManager* theme)
    : QWidget(host), host_(host), isPresented_(std::move(isPresented)), builder_(std::move(content)),
      theme_(theme ? *theme : ThemeManager::shared()), gate_(OpenDialogs::of(host)) {
    // An open sheet follows a new theme where it stands: what it shows (an export under way, a
    // conversation) carries on.
    followThemeInPlace(this, theme_);
    setFocusPolicy(Qt::ClickFocus);
    hide();
    host->installEventFilter(this);
    refresh();
}

DismissableSheet::~DismissableSheet() {
    QObject::disconnect(focusWatch_);
    gate_.leftScreen();
}

void DismissableSheet::refresh(bool rebuild) {
    gate_.setDialogs(OpenDialogs::of(host_));
    const bool open = isPresented_.get && isPresented_.get();
    if (open && !card_) {
        card_ = new ModalScrimCard(builder_(), theme_, this);
        // Content that changes its size (a form turning into a progress panel) stays centred.
        card_->installEventFilter(this);
        setGeometry(host_->rect());
        placeCard();
        show();
        raise();
        card_->show();
        const QWidget* window = host_->window();
        QWidget* focused = window ? window->focusWidget() : nullptr;
        focusBefore_ = focused && !isAncestorOf(focused) ? focused : nullptr;
        focusCard();
        // Tab, or a click that reaches past the card, would hand the keys to what lies behind.
        focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            QMetaObject::invokeMethod(this, [this, guarded = QPointer<QWidget>(now)] { reclaimFocus(guarded); },
                                      Qt::QueuedConnection);
        });
    } else if (open && rebuild) {
        card_->setContent(builder_());
        placeCard();
        focusCard();
    } else if (!open && card_) {
        QObject::disconnect(focusWatch_);
        const QWidget* window = host_->window();
        const QWidget* focused = window ? window->focusWidget() : nullptr;
        const bool focusWasHere = !focused || focused == this || isAncestorOf(focused);
        hide();
        card_->deleteLater();
        card_ = nullptr;
        if (focusWasHere && focusBefore_ && focusBefore_->isVisible()) focusBefore_->setFocus(Qt::OtherFocusReason);
        focusBefore_ = nullptr;
    }
    gate_.setOpen(open);
    if (open && host_->isVisible()) gate_.cameOnScreen();
}

void DismissableSheet::focusCard() {
    if (!card_) return;
    // A field the content chose for itself keeps the focus.
    if (const QWidget* window = card_->window(); window && window->focusWidget() && card_->isAncestorOf(window->focusWidget()))
        return;
    QWidget* firstControl = nullptr;
    // The card's parts in the window's tab order (they need not follow the card in the chain).
    QWidget* start = card_->window();
    QWidget* each = start;
    do {
        each = each->nextInFocusChain();
        if (!card_->isAncestorOf(each)) continue;
        if (!(each->focusPolicy() & Qt::TabFocus) || !each->isEnabled() || !each->isVisibleTo(card_)) continue;
        if (each->testAttribute(Qt::WA_InputMethodEnabled)) {
            each->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (!firstControl) firstControl = each;
    } while (each != start);
    if (firstControl) firstControl->setFocus(Qt::OtherFocusReason);
    else setFocus(Qt::OtherFocusReason);
}

void DismissableSheet::reclaimFocus(QWidget* now) {
    if (!card_ || !now || !host_ || (now != host_ && !host_->isAncestorOf(now))) return;
    // Inside this sheet, inside another sheet over the same window (stacked sheets), or in the
    // window's menu bar (walked from the keyboard), it stays.
    for (QWidget* each = now; each; each = each->parentWidget())
        if (each == this || (qobject_cast<DismissableSheet*>(each) && each->isVisible()) || qobject_cast<QMenuBar*>(each))
            return;
    focusCard();
}

void DismissableSheet::placeCard() {
    if (!card_) return;
    card_->adjustSize();
    const QSize size = card_->sizeHint();
    card_->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

void DismissableSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, static_cast<float>(kScrimOpacity)));
}

void DismissableSheet::mousePressEvent(QMouseEvent* event) {
    event->accept(); // nothing under the scrim gets the click
    if (card_ && card_->geometry().contains(event->position().toPoint())) return;
    if (isPresented_.set) isPresented_.set(false);
    refresh();
}

bool DismissableSheet::eventFilter(QObject* watched, QEvent* event) {
    if (card_ && watched == card_ && event->type() == QEvent::LayoutRequest) {
        QMetaObject::invokeMethod(this, [this] { placeCard(); }, Qt::QueuedConnection);
        return false;
    }
    if (watched != host_) return false;
    switch (event->type()) {
    case QEvent::Resize:
        setGeometry(host_->rect());
        placeCard();
        break;
    case QEvent::Show:
        gate_.setDialogs(OpenDialogs::of(host_));
        gate_.cameOnScreen();
        break;
    case QEvent::Hide:
        gate_.leftScreen();
        break;
    case QEvent::ChildAdded:
        // A view made under an open sheet (a screen built again for a new theme) would lie over
        // it and take its clicks: the sheet stays on top once the new view is in place.
        if (card_) QMetaObject::invokeMethod(this, [this] { if (card_) raise(); }, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return false;
}

} // namespace vantorel

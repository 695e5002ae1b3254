/*
 * Draws a rounded button with a symbol and an optional label, entirely in its own paintEvent. A
 * change of state, label or language goes through refresh, which renews the text, the accessible
 * name, the size and the picture. sizeHint and paintEvent measure with the same font and
 * constants, so a change to one needs the same change in the other.
 */
#include "ui/PresentToggleButton.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

constexpr int kSymbolSize = 13;
constexpr int kSpacing = 4;
constexpr int kInsetX = 10;
constexpr int kInsetY = 6;
constexpr double kCornerRadius = 6;

} // namespace

PresentToggleButton::PresentToggleButton(QWidget* parent) : QToolButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    refresh();
}

QString PresentToggleButton::labelText() const {
    return AppLanguage::string(presenting_ ? "Stop Presenting" : "Present");
}

void PresentToggleButton::setPresenting(bool presenting) {
    if (presenting_ == presenting) return;
    presenting_ = presenting;
    refresh();
}

void PresentToggleButton::setShowsLabel(bool shows) {
    if (showsLabel_ == shows) return;
    showsLabel_ = shows;
    refresh();
}

void PresentToggleButton::refresh() {
    setText(labelText());
    setAccessibleName(labelText());
    // The two labels differ in width, so the layout has to ask for the size hint again.
    updateGeometry();
    update();
}

void PresentToggleButton::changeEvent(QEvent* event) {
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) refresh();
    if (event->type() == QEvent::EnabledChange) update();
}

QSize PresentToggleButton::sizeHint() const {
    const QFontMetrics metrics(scaledSystemFont(11, QFont::Medium));
    int width = kSymbolSize;
    // A label 50 wide gives 13 + 4 + 50 + 20 = 87; without the label the button is 33 wide.
    if (showsLabel_) width += kSpacing + metrics.horizontalAdvance(labelText());
    const int height = std::max(kSymbolSize, metrics.height());
    return {width + 2 * kInsetX, height + 2 * kInsetY};
}

void PresentToggleButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so the fill, symbol and text fade alike.
    painter.setOpacity(isEnabled() ? 1.0 : kDisabledOpacity);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    const QColor fill = presenting_ ? QColor(QString::fromLatin1(kPresentingColor)) : ThemeColors::current().accent;
    painter.fillPath(shape, isDown() ? fill.darker(115) : fill);

    const QFont font = scaledSystemFont(11, QFont::Medium);
    const QFontMetrics metrics(font);
    const int textWidth = showsLabel_ ? kSpacing + metrics.horizontalAdvance(labelText()) : 0;
    // Centres symbol and label as one group: at width 87 with a 50-wide label, left is (87 - 13 -
    // 54) / 2 = 10, the inset.
    const int left = (width() - kSymbolSize - textWidth) / 2;
    const QRect symbol(left, (height() - kSymbolSize) / 2, kSymbolSize, kSymbolSize);
    painter.drawPixmap(symbol, Symbols::tinted(symbolName(), kSymbolSize, Qt::white, devicePixelRatioF()));
    if (presenting_) {
        painter.setPen(QPen(Qt::white, 1.5));
        painter.drawLine(symbol.bottomLeft(), symbol.topRight());
    }
    if (!showsLabel_) return;
    painter.setFont(font);
    painter.setPen(Qt::white);
    // The rectangle reaches past the button's right edge; with left alignment only its start
    // matters.
    painter.drawText(QRect(symbol.right() + 1 + kSpacing, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft,
                     labelText());
}

} // namespace vantorel

/*
 * Lays out the row above a playlist's items and paints the dashed button that adds entries to it.
 * The header builds its row once, in the constructor; after that just the count text and the side
 * inset change. A padding function given to followWidth is kept and asked again on every resize.
 * The button draws itself instead of using the style, so sizeHint, paintEvent and resizeEvent must
 * agree on the same measures: a 12-pixel icon, a 6-pixel gap and 20 pixels of side room.
 */
#include "screens/playlists/PlaylistItemsHeader.h"

#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include "screens/playlists/ClipSheetStyle.h"
#include "screens/playlists/RowMenus.h"
#include "services/AppLanguage.h"
#include "ui/ElidedLabel.h"
#include "ui/HoverProbe.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"

namespace vantorel {

PlaylistItemsHeader::PlaylistItemsHeader(int64_t totalCount, double horizontalPadding, std::function<void()> onCollapse,
                                         QWidget* leading, QWidget* parent)
    : QWidget(parent) {
    const ThemeColors& theme = ThemeManager::shared().colors();
    auto* line = new QHBoxLayout(this);
    line_ = line;
    const int pad = static_cast<int>(horizontalPadding);
    line->setContentsMargins(pad, 16, pad, 12);
    if (leading) {
        // The header becomes the parent of the leading widget and so deletes it with itself.
        leading->setParent(this);
        line->addWidget(leading);
    }
    if (onCollapse) {
        auto* collapse =
            new RowSymbolButton(QStringLiteral("chevron.right.2"), 9, theme.tertiaryText, QSize(14, 14), this);
        collapse->setFill(theme.cardBackground, 7);
        setHoverTip(collapse, localized("Collapse sidebar"));
        // The callback moves into the connection here, so the parameter must not be used below
        // this line.
        connect(collapse, &QAbstractButton::clicked, this, [onCollapse = std::move(onCollapse)] { onCollapse(); });
        collapse_ = collapse;
        line->addWidget(collapse_);
    }
    // The sidebar keeps its width: a longer title ends in "…", its whole text the tip.
    auto* title = new ElidedLabel(localized("PLAYLIST ITEMS"), this);
    title->setFont(scaledSystemFont(12, QFont::DemiBold));
    title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(theme.tertiaryText.name()));
    line->addWidget(title, 1);
    count_ = new QLabel(this);
    count_->setFont(scaledSystemFont(11, QFont::Medium));
    count_->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 4px 8px;")
                              .arg(ThemeColors::legibleOn(theme.tertiaryText, theme.secondaryBorder).name(),
                                   theme.secondaryBorder.name()));
    // The pill stays at its size hint, so a narrow header shortens the title and not the number.
    count_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    line->addWidget(count_);
    setTotalCount(totalCount);
}

void PlaylistItemsHeader::setTotalCount(int64_t totalCount) { count_->setText(QString::number(totalCount)); }

void PlaylistItemsHeader::followWidth(std::function<double(double width)> padding) {
    paddingForWidth_ = std::move(padding);
    // Applied at once because no resize need follow this call. An empty function ends the tracking
    // and leaves the last inset in place.
    if (paddingForWidth_) setHorizontalPadding(paddingForWidth_(width()));
}

int PlaylistItemsHeader::horizontalPadding() const { return line_->contentsMargins().left(); }

void PlaylistItemsHeader::setHorizontalPadding(double padding) {
    const QMargins margins = line_->contentsMargins();
    const int pad = static_cast<int>(std::lround(padding));
    // New margins make the layout run again, so a resize that rounds to the same inset is skipped:
    // 15.6 and 16.2 both give 16.
    if (margins.left() != pad) line_->setContentsMargins(pad, margins.top(), pad, margins.bottom());
}

void PlaylistItemsHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (paddingForWidth_) setHorizontalPadding(paddingForWidth_(width()));
}

AddSlideVideoMenu::AddSlideVideoMenu(QWidget* parent) : QToolButton(parent) {
    setText(localized("Add Slide / Video"));
    setFont(scaledSystemFont(11, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setPopupMode(QToolButton::InstantPopup);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // setMenu does not take ownership; the button as parent is what deletes the menu.
    setMenu(new QMenu(this));
}

QMenu* AddSlideVideoMenu::entries() const { return menu(); }

QSize AddSlideVideoMenu::sizeHint() const {
    const QFontMetrics m(font());
    // Text 100 wide and 14 high gives 12 + 6 + 100 + 20 = 138 by 14 + 20 = 34.
    return {12 + 6 + m.horizontalAdvance(text()) + 20, std::max(12, m.height()) + 20};
}

void AddSlideVideoMenu::paintEvent(QPaintEvent*) {
    const QColor accent = ThemeManager::shared().colors().accent;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset puts a one-pixel outline on whole pixels, where antialiasing would
    // otherwise blur it over two.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    // A drop hovering over it (files to import) shows in a stronger wash and outline.
    const bool targeted = property("dropTargeted").toBool();
    QColor wash = accent;
    wash.setAlphaF(targeted ? 0.25 : 0.1);
    painter.fillPath(path, wash);
    QColor dash = accent;
    dash.setAlphaF(targeted ? 0.9 : 0.3);
    QPen pen(dash, targeted ? 2 : 1);
    // Dash lengths count in pen widths, so the dashes are 4 pixels long at rest and 8 under a
    // drop.
    pen.setDashPattern({4, 4});
    painter.setPen(pen);
    painter.drawPath(path);
    const QFontMetrics m(font());
    // Narrower than its text, it ends the text in "…" and the whole text is its tip.
    const QString shown = m.elidedText(text(), Qt::ElideRight, std::max(0, width() - 12 - 6 - 20));
    const int content = 12 + 6 + m.horizontalAdvance(shown);
    // Icon and text are centred as one block, never closer than 10 to the left edge. At width 200
    // with 100 of text, the block is 118 wide and starts at 41, its text at 59.
    const int left = std::max(10, (width() - content) / 2);
    painter.drawPixmap(QPointF(left, (height() - 12) / 2.0),
                       Symbols::tinted(QStringLiteral("plus.circle.fill"), 12, accent, devicePixelRatioF()));
    painter.setPen(accent);
    painter.setFont(font());
    painter.drawText(QRect(left + 18, 0, width() - left - 18, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
}

void AddSlideVideoMenu::resizeEvent(QResizeEvent* event) {
    QToolButton::resizeEvent(event);
    // This is the room paintEvent elides to, so the tip appears exactly when the text is cut. It
    // is cleared again once the button is wide enough.
    const bool cut = QFontMetrics(font()).horizontalAdvance(text()) > width() - 12 - 6 - 20;
    setToolTip(cut ? text() : QString());
}

} // namespace vantorel

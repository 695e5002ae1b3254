/*
 * Builds the widgets at the head of an open playlist: toolbar labels and buttons, a video badge,
 * the title block with its badge line, and the placeholder for a playlist without clips. The
 * toolbar label and the toolbar button share one static paint and one static size function, so
 * both look and measure alike. The title, badge and placeholder are put together once in their
 * constructors from child labels and layouts, with the theme colours of that moment, whereas the
 * toolbar pair asks the theme at each paint.
 */
#include "screens/playlists/PlaylistHeader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "screens/playlists/ClipDetailsCard.h"
#include "screens/playlists/ClipSheetStyle.h"
#include "services/AppLanguage.h"
#include "ui/HexColor.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {
constexpr const char* kVideoBadgeHex = "ff5722";
constexpr const char* kTypeHighlightHex = "5adc8c";

// Text of size 11 and up gets the normal weight, smaller text the medium one: the type badge's
// label at 9 is medium, the clip count and duration at 11 are normal. The group belongs to
// `parent`; its label is found by the object name "text".
QWidget* iconAndText(const QString& icon, double iconSize, const QString& text, double textSize, const QColor& color,
                     int spacing, QWidget* parent) {
    auto* group = new QWidget(parent);
    auto* line = new QHBoxLayout(group);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    line->addWidget(ClipSheetStyle::symbol(icon, static_cast<int>(iconSize), color, group));
    auto* label = ClipSheetStyle::text(text, textSize, textSize >= 11 ? QFont::Normal : QFont::Medium, color, group);
    label->setObjectName(QStringLiteral("text"));
    line->addWidget(label);
    return group;
}
} // namespace

ToolbarActionLabel::ToolbarActionLabel(const QString& icon, const QString& text, bool showLabel, QWidget* parent)
    : QWidget(parent), icon_(icon), text_(text), showLabel_(showLabel) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

// A side margin of 10, the symbol's 11 and the other margin make 31; a text 50 wide adds its gap
// of 4 and itself, 85 in all. The height is the taller of symbol and font plus 12. The font and
// the offsets must stay the same as in paint, or the text is cut or sits off its place.
QSize ToolbarActionLabel::size(const QString& text, bool showLabel) {
    const QFontMetrics m(scaledSystemFont(11, QFont::Medium));
    return {10 + 11 + (showLabel ? 4 + m.horizontalAdvance(text) : 0) + 10, std::max(11, m.height()) + 12};
}

QSize ToolbarActionLabel::sizeHint() const { return size(text_, showLabel_); }

void ToolbarActionLabel::paint(QPainter& painter, const QRect& rect, const QString& icon, const QString& text,
                               bool showLabel, qreal devicePixelRatio, bool active) {
    const ThemeColors& theme = ThemeManager::shared().colors();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half a pixel inwards, the one-pixel border covers whole pixels and stays inside `rect`.
    path.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(path, theme.surfaceBackground);
    painter.setPen(QPen(theme.primaryBorder, 1));
    painter.drawPath(path);
    // Centred by height: in a rectangle 26 high the symbol starts 7.5 below the top. `active`
    // recolours the symbol alone; text and border keep their colours.
    painter.drawPixmap(QPointF(rect.left() + 10, rect.top() + (rect.height() - 11) / 2.0),
                       Symbols::tinted(icon, 11, active ? theme.accent : theme.primaryText, devicePixelRatio));
    if (!showLabel) return;
    painter.setPen(theme.primaryText);
    painter.setFont(scaledSystemFont(11, QFont::Medium));
    // The text starts 25 from the left, after the margin, the symbol and the gap that size counts.
    painter.drawText(rect.adjusted(10 + 11 + 4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
}

void ToolbarActionLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), icon_, text_, showLabel_, devicePixelRatioF());
}

ToolbarActionButton::ToolbarActionButton(const QString& icon, const QString& text, bool showLabel,
                                         std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), showLabel_(showLabel) {
    // The text is kept by QAbstractButton even while it is not drawn, so with the label hidden it
    // still serves as the accessible name and the tooltip.
    setText(text);
    setAccessibleName(text);
    setToolTip(text);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The connection owns the action and ends with the button; an empty action makes a click do
    // nothing.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
}

void ToolbarActionButton::setShowLabel(bool showLabel) {
    if (showLabel == showLabel_) return;
    showLabel_ = showLabel;
    // The size hint depends on the label and the size policy is fixed, so without this the layout
    // would keep the old width.
    updateGeometry();
    update();
}

void ToolbarActionButton::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    // The active look changes a colour but no size, so a repaint is enough.
    update();
}

void ToolbarActionButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    ToolbarActionLabel::paint(painter, rect(), icon_, text(), showLabel_, devicePixelRatioF(), active_);
}

HeaderVideoBadge::HeaderVideoBadge(const QString& title, QWidget* parent) : QWidget(parent) {
    const QColor orange = HexColor::color(kVideoBadgeHex);
    setObjectName(QStringLiteral("headerVideoBadge"));
    // A plain QWidget subclass draws no style-sheet background without this attribute. The id
    // selector below keeps the fill off the child labels.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#headerVideoBadge { background: %1; border-radius: 4px; }")
                      .arg(ClipSheetStyle::rgba(orange, 0.12)));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(6, 3, 6, 3);
    line->setSpacing(3);
    line->addWidget(ClipSheetStyle::symbol(QStringLiteral("video.fill"), 9, orange, this));
    text_ = ClipSheetStyle::text(title.isEmpty() ? localized("Untitled Video") : title, 9, QFont::Medium, orange, this);
    line->addWidget(text_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString HeaderVideoBadge::shownText() const { return text_->text(); }

PlaylistHeaderTitle::PlaylistHeaderTitle(const QString& name, std::optional<TypeBadge> typeBadge,
                                         std::optional<QString> description, std::optional<Stats> stats,
                                         QWidget* extraBadge, QWidget* parent)
    : QWidget(parent) {
    const ThemeColors& theme = ThemeManager::shared().colors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    name_ = ClipSheetStyle::text(name, 14, QFont::DemiBold, theme.primaryText, this);
    name_->setWordWrap(true);
    // Room for two lines at most: a line spacing of 17 gives 34.
    name_->setMaximumHeight(QFontMetrics(name_->font()).lineSpacing() * 2);
    // The name's own width is ignored, so a long name wraps in the width the header has instead of
    // widening it.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(name_);

    badgeLine_ = new QWidget(this);
    auto* line = new QHBoxLayout(badgeLine_);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    if (typeBadge) {
        const QColor highlight = HexColor::color(kTypeHighlightHex);
        // Over the stage's background: the badge's tint, and the text kept readable on it.
        const QColor ground = typeBadge->isHighlighted
                                  ? ThemeColors::laidOver(highlight, 0.12, theme.secondaryBackground)
                                  : ThemeColors::laidOver(theme.primaryBorder, 0.5, theme.secondaryBackground);
        const QColor color =
            ThemeColors::legibleOn(typeBadge->isHighlighted ? highlight : theme.tertiaryText, ground);
        auto* badge = iconAndText(typeBadge->icon, 9, typeBadge->label, 9, color, 3, badgeLine_);
        badge->setObjectName(QStringLiteral("typeBadge"));
        badge->setAttribute(Qt::WA_StyledBackground);
        badge->layout()->setContentsMargins(6, 3, 6, 3);
        // The tints 0.12 and 0.5 repeat those `ground` was computed with; change them in both
        // places, or the text colour is chosen for another background than the one shown.
        badge->setStyleSheet(QStringLiteral("#typeBadge { background: %1; border-radius: 4px; }")
                                 .arg(typeBadge->isHighlighted ? ClipSheetStyle::rgba(highlight, 0.12)
                                                               : ClipSheetStyle::rgba(theme.primaryBorder, 0.5)));
        line->addWidget(badge);
    }
    if (extraBadge) {
        // The badge line takes the extra badge over and deletes it with itself.
        extraBadge->setParent(badgeLine_);
        line->addWidget(extraBadge);
    }
    if (description) {
        line->addWidget(ClipSheetStyle::text(QStringLiteral("\u00b7"), 11, QFont::Normal, theme.tertiaryText, badgeLine_));
        auto* text = ClipSheetStyle::text(*description, 11, QFont::Normal, theme.tertiaryText, badgeLine_);
        text->setObjectName(QStringLiteral("text"));
        line->addWidget(text);
    }
    if (stats) {
        line->addWidget(iconAndText(QStringLiteral("film"), 10, QString::number(stats->clipCount), 11, theme.tertiaryText,
                                    4, badgeLine_));
        line->addWidget(iconAndText(QStringLiteral("clock"), 10, stats->totalDuration, 11, theme.tertiaryText, 4,
                                    badgeLine_));
    }
    // Takes up the spare width, so the badges stay together on the left.
    line->addStretch(1);
    column->addWidget(badgeLine_);
}

// Searches nested widgets too, so the labels inside the type badge and the extra badge are
// included; labels with an empty text are left out. The order is that of the children, which the
// constructor adds from left to right.
QStringList PlaylistHeaderTitle::badgeLineTexts() const {
    QStringList texts;
    for (QLabel* label : badgeLine_->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) texts << label->text();
    }
    return texts;
}

EmptyPlaylistPlaceholder::EmptyPlaylistPlaceholder(std::function<void()> onRestoreRemoved, QWidget* parent)
    : QWidget(parent) {
    const ThemeColors& theme = ThemeManager::shared().colors();
    // Wide enough for the hint in two or three lines; the stage is never narrower.
    setFixedWidth(380);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addWidget(ClipSheetStyle::symbol(QStringLiteral("film.stack"), 40, theme.primaryBorder, this), 0,
                      Qt::AlignHCenter);
    auto* title = ClipSheetStyle::text(localized("No clips yet"), 15, QFont::Medium, theme.secondaryText, this);
    title->setObjectName(QStringLiteral("emptyPlaylistTitle"));
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto* hint = ClipSheetStyle::text(localized("Tap Browse Clips to pull in clips from any game, or Copy from Playlist "
                                                "to combine clips from another playlist"),
                                      12, QFont::Normal, theme.tertiaryText, this);
    hint->setObjectName(QStringLiteral("emptyPlaylistHint"));
    hint->setAlignment(Qt::AlignHCenter);
    // Wrapping makes the height depend on the width: 380 less the two margins of 24 leaves 332 for
    // the lines, the width the minimum height is measured at. The text, font and wrapping have to
    // be set before that measuring.
    hint->setWordWrap(true);
    // The stage centres the placeholder at its size hint, which alone would cut the wrapped lines.
    hint->setMinimumHeight(hint->heightForWidth(width() - 48));
    column->addWidget(hint);
    column->addSpacing(4);
    // The callback moves into the button, so it must not be used after this.
    restore_ = new CardOutlineButton(QStringLiteral("arrow.uturn.backward"), localized("Restore Removed Clips…"),
                                     std::move(onRestoreRemoved), this);
    restore_->setObjectName(QStringLiteral("emptyPlaylistRestore"));
    column->addWidget(restore_, 0, Qt::AlignHCenter);
}

} // namespace vantorel

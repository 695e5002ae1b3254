/*
 * Draws the card for a clip's title, badges and details, along with two small self-painted
 * buttons. The card's constructor builds a fixed frame of layouts; setFields() then swaps the data
 * and refresh() refills the frame, remembering in shownBadges_ and shownDetails_ what it last
 * built so that equal data leaves those widgets alone. A theme change takes the same path with a
 * forced rebuild. LaserSettingsButton opens and closes a popup panel, and setShowing() keeps
 * showing_ and gate_ in step with it.
 */
#include "screens/playlists/ClipDetailsCard.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "screens/laser/LaserPointerSettingsPanel.h"
#include "screens/playlists/ClipSheetStyle.h"
#include "screens/playlists/RowFrameParts.h"
#include "services/AppLanguage.h"
#include "services/SettingsManager.h"
#include "ui/ElidedLabel.h"
#include "ui/HexColor.h"
#include "ui/HoverProbe.h"
#include "ui/LayoutTools.h"
#include "ui/PopupPlacement.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {
constexpr int kDetailsLineHeight = 13;
constexpr double kCardRadius = 12;

// A symbol and a short text on a small rounded tag, never squeezed.
class DetailBadgeView final : public QWidget {
public:
    DetailBadgeView(const PlaylistRowRules::ClipDetailBadge& badge, QWidget* parent)
        : QWidget(parent), badge_(badge), font_(scaledSystemFont(9, QFont::Medium)) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QSize sizeHint() const override {
        const QFontMetrics m(font_);
        // Left margin, symbol, gap, text, right margin: a text 30 wide gives 6 + 8 + 3 + 30 + 6 =
        // 53. paintEvent() places the symbol and text with the same numbers, so both must change
        // together.
        return {6 + 8 + 3 + m.horizontalAdvance(QString::fromStdString(badge_.text)) + 6, m.height() + 6};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeColors& theme = ThemeManager::shared().colors();
        const QColor tint = badge_.tintHex ? HexColor::color(QString::fromStdString(*badge_.tintHex)) : theme.primaryText;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 4, 4);
        painter.fillPath(path, theme.secondaryBorder);
        painter.drawPixmap(QPointF(6, (height() - 8) / 2.0),
                           Symbols::tinted(QString::fromStdString(badge_.icon), 8, tint, devicePixelRatioF()));
        painter.setPen(tint);
        painter.setFont(font_);
        painter.drawText(QRect(6 + 8 + 3, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft,
                         QString::fromStdString(badge_.text));
    }

private:
    PlaylistRowRules::ClipDetailBadge badge_;
    QFont font_;
};
} // namespace

ClipDetailsCard::ClipDetailsCard(Fields fields, QWidget* parent) : QWidget(parent), fields_(std::move(fields)) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(12, 12, 12, 12);
    column_->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    auto* block = new QVBoxLayout;
    block->setSpacing(5);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    title_ = new ElidedLabel(QString(), this);
    title_->setFont(scaledSystemFont(13, QFont::DemiBold));
    title_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    titleLine->addWidget(title_, 1);
    badges_ = new QWidget(this);
    auto* badgeLine = new QHBoxLayout(badges_);
    badgeLine->setContentsMargins(0, 0, 0, 0);
    badgeLine->setSpacing(8);
    titleLine->addWidget(badges_);
    titleLine->addStretch(0);
    block->addLayout(titleLine);
    details_ = new QWidget(this);
    // 13 points, or the value's line where the desktop's points draw taller.
    details_->setFixedHeight(std::max(kDetailsLineHeight, QFontMetrics(scaledSystemFont(9)).height()));
    details_->setCursor(Qt::PointingHandCursor);
    // The details line is a plain QWidget, so the card watches its events here and eventFilter()
    // turns a release into the tap callback.
    details_->installEventFilter(this);
    auto* detailLine = new QHBoxLayout(details_);
    detailLine->setContentsMargins(0, 0, 0, 0);
    detailLine->setSpacing(10);
    block->addWidget(details_);
    head->addLayout(block, 1);
    trailing_ = new QHBoxLayout;
    trailing_->setSpacing(8);
    head->addLayout(trailing_);
    column_->addLayout(head);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The detail labels get their colours when they are made, so a theme change has to build them
    // again even though the fields are equal.
    followTheme(this, ThemeManager::shared(), [this] { refresh(true); });
}

void ClipDetailsCard::setFields(Fields fields) {
    fields_ = std::move(fields);
    refresh();
}

void ClipDetailsCard::addTrailing(QWidget* widget) {
    widget->setParent(this);
    trailing_->addWidget(widget);
}

// Index 0 puts the latest insert first: with A and B in place, inserting C and then D gives D, C,
// A, B.
void ClipDetailsCard::insertTrailing(QWidget* widget) {
    widget->setParent(this);
    trailing_->insertWidget(0, widget);
}

int ClipDetailsCard::badgeCount() const { return badges_->layout()->count(); }

std::vector<std::pair<QString, QString>> ClipDetailsCard::shownDetails() const {
    std::vector<std::pair<QString, QString>> shown;
    // The label is translated first and put in capitals after, so the lookup gets it as the fields
    // hold it.
    for (const auto& line : fields_.details)
        shown.emplace_back(localized(line.label).toUpper(), QString::fromStdString(line.value));
    return shown;
}

void ClipDetailsCard::refresh(bool rebuild) {
    const ThemeColors& theme = ThemeManager::shared().colors();
    title_->setText(QString::fromStdString(fields_.title));
    setPartStyleSheet(title_, QStringLiteral("color: %1;").arg(theme.primaryText.name()));
    // shownBadges_ has no value until the first build, and an empty optional differs from any
    // vector, so the first refresh builds even for a clip without badges.
    if (rebuild || shownBadges_ != fields_.badges) {
        emptyForRefill(badges_->layout());
        for (const auto& badge : fields_.badges) badges_->layout()->addWidget(new DetailBadgeView(badge, badges_));
        badges_->setVisible(!fields_.badges.empty());
        shownBadges_ = fields_.badges;
    }
    // Equal details end the work here. The repaint at the end is skipped too, which is fine
    // because the card's own background changes only with the theme, and that call has `rebuild`
    // set.
    if (!rebuild && shownDetails_ == fields_.details) return;
    shownDetails_ = fields_.details;
    auto* detailLine = static_cast<QHBoxLayout*>(details_->layout());
    emptyForRefill(detailLine);
    for (const auto& [label, value] : shownDetails()) {
        auto* item = new QHBoxLayout;
        item->setSpacing(4);
        auto* name = ClipSheetStyle::text(label, 8, QFont::DemiBold, theme.tertiaryText, details_);
        name->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        name->setMinimumWidth(name->sizeHint().width()); // the label keeps its full width
        item->addWidget(name);
        // The value carries the stretch and elides, so a shortage of width is taken from it and
        // not from its label. Clicks pass through it to details_, where the filter waits.
        auto* shown = new ElidedLabel(value, details_);
        shown->setAttribute(Qt::WA_TransparentForMouseEvents);
        shown->setFont(scaledSystemFont(9));
        shown->setStyleSheet(QStringLiteral("color: %1;").arg(theme.primaryText.name()));
        item->addWidget(shown, 1);
        detailLine->addLayout(item, 1);
    }
    detailLine->addStretch(0);
    update();
}

void ClipDetailsCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCardRadius, kCardRadius);
    painter.fillPath(path, ThemeManager::shared().colors().surfaceBackground);
}

// Only the left button runs the callback, yet every release on the details line is consumed, so
// none goes on to details_ itself.
bool ClipDetailsCard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == details_ && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && fields_.onDetailsTap) fields_.onDetailsTap();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

LaserSettingsButton::LaserSettingsButton(QWidget* parent) : QAbstractButton(parent) {
    setText(localized("Laser"));
    setFont(scaledSystemFont(10, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setHoverTip(this, localized("Laser pointer settings"));
    connect(this, &QAbstractButton::clicked, this, &LaserSettingsButton::toggle);
}

LaserSettingsButton::~LaserSettingsButton() {
    gate_.leftScreen();
    if (!popover_) return;
    // Deleting the popup emits destroyed, whose handler calls setShowing(); the connection is cut
    // first so that it can't run while the button is torn down. popover_ reads null if the panel
    // is already deleted.
    disconnect(popover_, nullptr, this, nullptr);
    delete popover_;
}

// paintEvent() relies on this sum: the text starts at 10 + 10 + 4 = 24, and a text 30 wide makes
// the button 64 wide.
QSize LaserSettingsButton::sizeHint() const {
    return {10 + 10 + 4 + QFontMetrics(font()).horizontalAdvance(text()) + 10, QFontMetrics(font()).height() + 12};
}

void LaserSettingsButton::paintEvent(QPaintEvent*) {
    const QColor accent = ThemeManager::shared().colors().accent;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    QColor wash = accent;
    wash.setAlphaF(0.15);
    painter.fillPath(path, wash);
    painter.drawPixmap(QPointF(10, (height() - 10) / 2.0),
                       Symbols::tinted(QStringLiteral("cursorarrow.rays"), 10, accent, devicePixelRatioF()));
    painter.setPen(accent);
    painter.setFont(font());
    painter.drawText(QRect(24, 0, width() - 24, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

void LaserSettingsButton::toggle() {
    if (showing_) {
        // The state is set at once because WA_DeleteOnClose only schedules the deletion; when
        // destroyed comes later, setShowing(false) finds nothing to change.
        if (popover_) popover_->close();
        setShowing(false);
        return;
    }
    auto* panel = new LaserPointerSettingsPanel(SettingsManager::shared(), this);
    panel->setWindowFlags(Qt::Popup);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    popover_ = panel;
    // A popup also closes by itself on a click outside it. Its deletion then emits destroyed,
    // which is how the button learns that the panel is gone.
    connect(panel, &QObject::destroyed, this, [this] { setShowing(false); });
    // The size must be settled before the move, as the position is worked out from it. The offset
    // centres the panel on the button: 80 wide against 240 gives 40 - 120 = -80.
    panel->adjustSize();
    // Under the button, or over it where the window sits low on its screen.
    panel->move(popupPosition(*this, panel->size(), width() / 2 - panel->width() / 2, 4));
    setShowing(true);
    panel->show();
}

void LaserSettingsButton::setShowing(bool showing) {
    // Closing can arrive twice, from toggle() and from destroyed; the second call stops here, so
    // the gate hears of each change once.
    if (showing == showing_) return;
    showing_ = showing;
    gate_.setDialogs(OpenDialogs::of(this));
    gate_.setOpen(showing);
    if (showing) gate_.cameOnScreen();
}

CardOutlineButton::CardOutlineButton(const QString& icon, const QString& text, std::function<void()> action,
                                     QWidget* parent)
    : QAbstractButton(parent), icon_(icon) {
    setText(text);
    setFont(scaledSystemFont(10, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
}

QSize CardOutlineButton::sizeHint() const {
    return {10 + 10 + 4 + QFontMetrics(font()).horizontalAdvance(text()) + 10, QFontMetrics(font()).height() + 12};
}

void CardOutlineButton::paintEvent(QPaintEvent*) {
    const ThemeColors& theme = ThemeManager::shared().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A pen 1 wide is centred on its path, so without the inset half the line would fall outside
    // the widget. With a width of 60 it now runs from 0.5 to 59.5.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.setPen(QPen(theme.primaryBorder, 1));
    painter.drawPath(path);
    painter.drawPixmap(QPointF(10, (height() - 10) / 2.0),
                       Symbols::tinted(icon_, 10, theme.secondaryText, devicePixelRatioF()));
    painter.setPen(theme.secondaryText);
    painter.setFont(font());
    painter.drawText(QRect(24, 0, width() - 24, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace vantorel

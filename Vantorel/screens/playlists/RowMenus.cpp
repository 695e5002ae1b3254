/*
 * Draws the small controls of playlist rows and runs the menus behind them. Symbol buttons paint a
 * tinted picture over an optional fill, and the overflow and notes buttons build on that. Opening
 * the overflow button hands a copy of its items to a fresh popup; when the popup hides, it reports
 * back once, and the button then updates its modal gate and emits its signal. A chosen entry
 * closes the popup first and acts afterwards.
 */
#include "screens/playlists/RowMenus.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <memory>

#include "screens/playlists/ClipSheetStyle.h"
#include "services/AppLanguage.h"
#include "ui/HexColor.h"
#include "ui/HoverProbe.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"
#include "ui/TooltipPresenter.h"

namespace vantorel {

namespace {
constexpr int kOverflowMenuWidth = 150;
constexpr const char* kDestructiveHex = "ff5252";
constexpr const char* kNotesHex = "4CAF50";

// One entry of the overflow menu: symbol and title, red when destructive, an accent wash on hover.
class OverflowMenuRow final : public QAbstractButton {
public:
    // The colours are read once, which is enough because the menu holding the entry is built anew
    // at each opening.
    OverflowMenuRow(const PlaylistRowRules::RowMenuItem& item, QWidget* parent) : QAbstractButton(parent) {
        const ThemeColors& theme = ThemeManager::shared().colors();
        const QColor color = item.isDestructive ? HexColor::color(kDestructiveHex) : theme.primaryText;
        hoverFill_ = theme.accent;
        hoverFill_.setAlphaF(0.15);
        setText(localized(item.title));
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(10, 7, 10, 7);
        line->setSpacing(8);
        line->addWidget(ClipSheetStyle::symbol(QString::fromStdString(item.icon), 11, color, this));
        line->addWidget(ClipSheetStyle::text(text(), 12, QFont::Normal, color, this), 1);
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    // No hover state is stored: each paint asks underMouse(), and the enter and leave handlers
    // only request the repaint.
    void paintEvent(QPaintEvent*) override {
        if (!underMouse()) return;
        QPainter painter(this);
        painter.fillRect(rect(), hoverFill_);
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    QColor hoverFill_;
};

} // namespace

// The id made here ties showing and hiding to this one installation. The probe's callback keeps
// its own share of the string, so the text outlives the caller's pointer.
void setChangingHoverTip(QWidget* widget, std::shared_ptr<QString> key) {
    const QUuid owner = QUuid::createUuid();
    new HoverProbe(widget, [owner, key](std::optional<QRectF> anchor) {
        auto& presenter = TooltipPresenter::shared();
        if (!anchor) return presenter.hide(owner);
        // Copied at the moment of showing, so a later change of the key appears with the next tip
        // and not in one already up.
        const QString shown = *key;
        presenter.show(owner, [shown] { return new TooltipTextBubble(shown); }, *anchor);
    });
}

RowSymbolButton::RowSymbolButton(const QString& symbol, int symbolSize, const QColor& color, QSize frame,
                                 QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), symbolSize_(symbolSize), color_(color), frame_(frame) {
    setFixedSize(frame);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void RowSymbolButton::setSymbol(const QString& symbol, const QColor& color) {
    // Lets callers set the current look again on every refresh without causing a repaint.
    if (symbol == symbol_ && color == color_) return;
    symbol_ = symbol;
    color_ = color;
    update();
}

void RowSymbolButton::setFill(const QColor& fill, double radius) {
    fill_ = fill;
    radius_ = radius;
    update();
}

void RowSymbolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Both tests are needed: a default QColor is invalid yet reports full alpha.
    if (fill_.isValid() && fill_.alpha() > 0) {
        const QRectF box = QRectF(rect());
        // Caps the radius at half the shorter side, which is how 999 becomes a capsule: a 28 by 26
        // frame gets 13.
        const double r = std::min(radius_, std::min(box.width(), box.height()) / 2);
        QPainterPath path;
        path.addRoundedRect(box, r, r);
        painter.fillPath(path, fill_);
    }
    const QColor shown = isEnabled() ? color_ : ThemeManager::shared().colors().disabled;
    const QPixmap picture = Symbols::tinted(symbol_, symbolSize_, shown, devicePixelRatioF());
    // The picture is measured in device pixels, the widget in logical ones. At a ratio of 2, a
    // picture 22 pixels wide counts as 11, so in a frame of 20 it starts at 4.5.
    const QSizeF size = QSizeF(picture.size()) / picture.devicePixelRatio();
    painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), picture);
}

RowOverflowMenu::RowOverflowMenu(std::vector<PlaylistRowRules::RowMenuItem> items, std::function<void()> onClosed,
                                 QWidget* parent)
    : QFrame(parent, Qt::Popup), items_(std::move(items)), onClosed_(std::move(onClosed)) {
    const ThemeColors& theme = ThemeManager::shared().colors();
    // A closed menu deletes itself, so holders need a guarded pointer such as the button's
    // QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(kOverflowMenuWidth);
    setStyleSheet(QStringLiteral("RowOverflowMenu { background: %1; border: 1px solid %2; border-radius: 6px; }")
                      .arg(theme.secondaryBackground.name(), theme.primaryBorder.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    for (size_t i = 0; i < items_.size(); ++i) {
        if (PlaylistRowRules::dividerBefore(items_, i)) {
            column->addWidget(ClipSheetStyle::rule(theme.secondaryBorder, this));
            ++dividers_;
        }
        auto* entry = new OverflowMenuRow(items_[i], this);
        // The index is captured by value and stays right because items_ is not changed after
        // construction.
        connect(entry, &QAbstractButton::clicked, this, [this, i] { choose(i); });
        column->addWidget(entry);
        entries_.push_back(entry);
    }
}

void RowOverflowMenu::choose(size_t index) {
    if (index >= items_.size()) return;
    // Copied before closing: the close report reaches outside listeners, and if one of them
    // destroys the button, this menu goes with it. Nothing after close() may touch a member.
    auto action = items_[index].action;
    close(); // the menu's state is clear before the entry acts
    if (action) action();
}

void RowOverflowMenu::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    // Hiding is the common end of a choice, a click outside and a call to close(), so the report
    // is made here; the flag keeps a second hide from repeating it.
    if (closed_) return;
    closed_ = true;
    if (onClosed_) onClosed_();
}

RowOverflowButton::RowOverflowButton(std::vector<PlaylistRowRules::RowMenuItem> items, std::function<void()> onOpen,
                                     QWidget* parent)
    : RowSymbolButton(QStringLiteral("ellipsis"), 11, Qt::white, QSize(20, 20), parent), items_(std::move(items)),
      onOpen_(std::move(onOpen)) {
    setHoverTip(this, localized("More actions"));
    connect(this, &QAbstractButton::clicked, this, &RowOverflowButton::open);
}

// The callback is cleared before the menu is deleted, so that a menu still open cannot call
// setPresented on a button being destroyed. Left to the parent's clean-up, the menu would go only
// after this class's members. A menu that already deleted itself reads as null.
RowOverflowButton::~RowOverflowButton() {
    gate_.leftScreen();
    if (!menu_) return;
    menu_->forget();
    delete menu_;
}

void RowOverflowButton::open() {
    // Runs on every press, even when the menu is already open and nothing more happens.
    if (onOpen_) onOpen_();
    if (presented_) return;
    // The menu takes its own copy of the items, so setItems during an open menu shows at the next
    // opening.
    menu_ = new RowOverflowMenu(items_, [this] { setPresented(false); }, this);
    setPresented(true);
    menu_->adjustSize();
    // Centred under the button with a gap of 2. For the 20 by 20 button and the menu 150 wide, the
    // offset is x = 10 - 75 = -65 and y = 22.
    menu_->move(mapToGlobal(QPoint(width() / 2 - menu_->width() / 2, height() + 2)));
    menu_->show();
}

void RowOverflowButton::close() {
    if (menu_) menu_->close();
    // Usually a repeat, since hiding the menu has already reported; the guard in setPresented
    // makes it harmless.
    setPresented(false);
}

void RowOverflowButton::setPresented(bool presented) {
    if (presented == presented_) return;
    presented_ = presented;
    // The dialogs are looked up at each change, because the tracker starts with none. The signal
    // comes last, so listeners find the state and the gate already updated.
    gate_.setDialogs(OpenDialogs::of(this));
    gate_.setOpen(presented);
    if (presented) gate_.cameOnScreen();
    emit presentedChanged(presented);
}

// hasNotes_ starts as the opposite of the argument so that setHasNotes at the end passes its
// equality check and sets the symbol, colour and tip. With true, the field begins false and the
// call flips it. tip_ must be assigned before that call, which writes through it.
RowNotesButton::RowNotesButton(bool hasNotes, std::function<void()> action, QWidget* parent)
    : RowSymbolButton({}, 11, {}, QSize(14, 14), parent), hasNotes_(!hasNotes), action_(std::move(action)) {
    auto tip = std::make_shared<QString>();
    setChangingHoverTip(this, tip);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) action_();
    });
    tip_ = tip;
    setHasNotes(hasNotes);
}

void RowNotesButton::setHasNotes(bool hasNotes) {
    if (hasNotes == hasNotes_) return;
    hasNotes_ = hasNotes;
    const QColor color = hasNotes ? HexColor::color(kNotesHex) : ThemeManager::shared().colors().tertiaryText;
    setSymbol(hasNotes ? QStringLiteral("note.text") : QStringLiteral("note.text.badge.plus"), color);
    *tip_ = localized(hasNotes ? "Edit note" : "Add note");
    setAccessibleDescription(*tip_);
}

QIcon playlistMenuIcon(const QString& symbol) {
    const QColor ink = symbol == u"trash" ? HexColor::color(kDestructiveHex) : ThemeManager::shared().colors().primaryText;
    return Symbols::tintedIcon(symbol, ink);
}

RowColorMenu::RowColorMenu(std::optional<std::string> currentHex,
                           std::function<void(std::optional<std::string>)> onPick, QWidget* parent)
    : QToolButton(parent) {
    setText(localized("Row Color"));
    setIcon(playlistMenuIcon(QStringLiteral("paintpalette")));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(this);
    // The entries are fixed here: whether clearing is offered follows the colour the row had at
    // construction.
    fill(menu, currentHex.has_value(), onPick);
    setMenu(menu);
}

void RowColorMenu::fill(QMenu* menu, bool offersClear, const std::function<void(std::optional<std::string>)>& onPick) {
    for (const auto& color : PlaylistRowRules::rowColorPalette()) {
        QPixmap dot(10, 10);
        // A new pixmap has undefined content, so it is cleared before the dot is drawn.
        dot.fill(Qt::transparent);
        QPainter painter(&dot);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(HexColor::color(color.hex));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(0, 0, 10, 10));
        // Painting must end before the pixmap is copied into an icon.
        painter.end();
        // Entries run long after this loop, so each holds its own copy of the hex string and of
        // the callback.
        const std::string hex = color.hex;
        menu->addAction(QIcon(dot), QString::fromUtf8(color.name), [onPick, hex] { onPick(hex); });
    }
    if (!offersClear) return;
    menu->addSeparator();
    menu->addAction(localized("Clear Color"), [onPick] { onPick(std::nullopt); });
}

ComparePill::ComparePill(std::function<void()> action, QWidget* parent) : QAbstractButton(parent) {
    setText(localized("Compare"));
    setCursor(Qt::PointingHandCursor);
    setFont(scaledSystemFont(11, QFont::DemiBold));
    setHoverTip(this, localized("Watch these two side by side"));
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
}

QSize ComparePill::sizeHint() const {
    // Text plus an 11 wide symbol, a gap of 4 and 8 at either end: a text of 50 gives 81. The
    // paint starts the text at 23, leaving 58, the text and its right margin.
    return {QFontMetrics(font()).horizontalAdvance(text()) + 11 + 4 + 16, 22};
}

void ComparePill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.fillPath(capsule, ThemeManager::shared().colors().accent);
    const QPixmap symbol = Symbols::tinted(QStringLiteral("rectangle.split.2x1"), 11, Qt::white, devicePixelRatioF());
    painter.drawPixmap(QPointF(8, (height() - 11) / 2.0), symbol);
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(QRectF(8 + 11 + 4, 0, width() - 23, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace vantorel

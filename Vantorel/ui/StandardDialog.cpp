/*
 * Builds a footer bar, a framed dialog and an alert overlay from plain widgets. Constructors lay
 * out the children and hand a styling callback to followTheme, which is where fonts and theme
 * colours get applied. Clicks run the callbacks the caller supplied and leave visibility alone.
 * The dialog embeds the footer bar and passes its own theme on to it, while the alert covers its
 * host, tracks the host's size and paints its card's background itself.
 */
#include "ui/StandardDialog.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "services/AppLanguage.h"
#include "ui/HexColor.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

// An invalid border colour means no border. The pressed colour is the fill darkened, but darkening
// keeps alpha, so a fully transparent fill would show no change and gets a translucent grey
// instead. Each arg call fills the lowest markers left, so the order of the calls must match %1 to
// %5.
QString buttonStyle(const QColor& fill, const QColor& border, const QColor& text, int radius) {
    return QStringLiteral("QPushButton { background: %1; color: %2; border: %3; border-radius: %4px; "
                          "padding: 8px 10px; } QPushButton:pressed { background: %5; }")
        .arg(fill.name(QColor::HexArgb), text.name(QColor::HexArgb),
             border.isValid() ? QStringLiteral("1px solid ") + border.name(QColor::HexArgb) : QStringLiteral("none"))
        .arg(radius)
        .arg(fill.alpha() == 0 ? QStringLiteral("rgba(128,128,128,40)") : fill.darker(115).name(QColor::HexArgb));
}

// Both pointers refer to string literals, so a copy can be kept in a styling callback for as long
// as needed.
struct ModalLook {
    const char* symbol;
    const char* colour;
};

// The return after the switch covers a value outside the enumerators, which is shown as info.
ModalLook lookOf(CustomModal::Type type) {
    switch (type) {
    case CustomModal::Type::success: return {"checkmark.circle.fill", "27c46d"};
    case CustomModal::Type::error: return {"xmark.circle.fill", "ff3b30"};
    case CustomModal::Type::warning: return {"exclamationmark.triangle.fill", "ffcc00"};
    case CustomModal::Type::info: return {"info.circle.fill", "2979ff"};
    }
    return {"info.circle.fill", "2979ff"};
}

// Fill first, border second; primary and destructive use one colour for both, so their border
// blends into the fill.
std::pair<QColor, QColor> fillAndBorder(CustomModal::Button::Style style) {
    switch (style) {
    case CustomModal::Button::Style::primary: return {HexColor::color("2979ff"), HexColor::color("2979ff")};
    case CustomModal::Button::Style::secondary: return {HexColor::color("111111"), HexColor::color("2a2a2a")};
    case CustomModal::Button::Style::destructive: return {HexColor::color("ff3b30"), HexColor::color("ff3b30")};
    }
    return {};
}

} // namespace

// The Cancel title is read from options_, not from the parameter, which has already been moved
// from. This relies on options_ being declared before cancel_ in the class.
ModalFooterBar::ModalFooterBar(Options options, ThemeManager* theme, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), theme_(theme ? *theme : ThemeManager::shared()),
      cancel_(new QPushButton(options_.cancelTitle, this)) {
    auto* row = new QHBoxLayout(this);
    // One more pixel on top when the divider is shown, as paintEvent draws it in row 0 and the
    // buttons keep their 12 of padding below it.
    row->setContentsMargins(16, 12 + (options_.showDivider ? 1 : 0), 16, 12);
    row->setSpacing(10);
    cancel_->setAutoDefault(false);
    cancel_->setFocusPolicy(Qt::NoFocus); // no key of its own
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (options_.onCancel) options_.onCancel();
    });
    row->addWidget(cancel_, 1);
    // A confirm button needs both a title and a callback; with either missing, confirm_ stays null
    // and Cancel fills the row.
    if (options_.confirmTitle && options_.onConfirm) {
        confirm_ = new QPushButton(*options_.confirmTitle, this);
        confirm_->setAutoDefault(false);
        confirm_->setFocusPolicy(Qt::NoFocus);
        connect(confirm_, &QPushButton::clicked, this, [this] {
            if (!options_.confirmDisabled && options_.onConfirm) options_.onConfirm();
        });
        row->addWidget(confirm_, 1);
    }
    followTheme(this, theme_, [this] { restyle(); });
}

// Goes through restyle() because the button's enabled state and its fill both derive from the
// flag. Without a confirm button only the flag changes.
void ModalFooterBar::setConfirmDisabled(bool disabled) {
    options_.confirmDisabled = disabled;
    restyle();
}

void ModalFooterBar::restyle() {
    const auto& c = theme_.colors();
    const QFont font = scaledSystemFont(13, QFont::Medium);
    cancel_->setFont(font);
    cancel_->setStyleSheet(buttonStyle(Qt::transparent, c.secondaryBorder, c.primaryText, 8));
    if (confirm_) {
        confirm_->setFont(font);
        confirm_->setEnabled(!options_.confirmDisabled);
        confirm_->setStyleSheet(buttonStyle(options_.confirmDisabled ? c.tertiaryText : c.accent, QColor(), Qt::white, 8));
    }
}

void ModalFooterBar::paintEvent(QPaintEvent*) {
    if (!options_.showDivider) return;
    QPainter p(this);
    p.fillRect(QRect(0, 0, width(), 1), theme_.colors().primaryBorder);
}

// A null theme falls back to the shared one. The width is always fixed, the height only when
// given; otherwise the layout sizes the dialog to its content.
StandardDialog::StandardDialog(Options options, QWidget* content, ThemeManager* theme, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), theme_(theme ? *theme : ThemeManager::shared()),
      close_(new QPushButton(this)) {
    setFixedWidth(options_.width);
    if (options_.height) setFixedHeight(*options_.height);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setAutoFillBackground(true);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 10, 16, 10);
    // The UTF-8 bytes are a temporary that lives until the end of this statement, so the pointer
    // must not be kept beyond it.
    auto* title = new QLabel(AppLanguage::string(options_.title.toUtf8().constData()), header);
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    // The button was created in the initialiser list, before the header existed, so it moves to
    // its real parent here.
    close_->setParent(header);
    close_->setFixedSize(22, 22);
    close_->setFocusPolicy(Qt::NoFocus);
    connect(close_, &QPushButton::clicked, this, [this] {
        if (options_.onClose) options_.onClose();
    });
    headerRow->addWidget(close_);
    column->addWidget(header);

    scrolls_ = options_.height.has_value() && options_.scrollsContent;
    if (scrolls_) {
        auto* scroll = new QScrollArea(this);
        // The scroll area takes ownership of the content. Being resizable, it stretches the
        // content to the viewport's width, which suits the missing horizontal bar.
        scroll->setWidget(content);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        column->addWidget(scroll, 1);
    } else if (content) {
        // Adding the content to the layout makes it a child of the dialog, which then deletes it.
        column->addWidget(content, 1);
    }

    if (options_.showFooter) {
        auto onCancel = options_.onCancel ? options_.onCancel : options_.onClose;
        // Filled by position, so this must follow the field order of ModalFooterBar::Options; the
        // literal false is showDivider.
        footer_ = new ModalFooterBar({options_.cancelTitle, options_.confirmTitle, options_.confirmDisabled, false,
                                      onCancel, options_.onConfirm},
                                     &theme_, this);
        footer_->setAutoFillBackground(true);
        column->addWidget(footer_);
    }

    followTheme(this, theme_, [this, header, title] {
        const auto& c = theme_.colors();
        title->setFont(scaledSystemFont(14, QFont::DemiBold));
        setTextColor(title, c.primaryText);
        // footer_ is null when the footer is not shown. Both bands have autoFillBackground set, so
        // changing the Window role of their palette is enough to recolour them.
        for (QWidget* band : {header, static_cast<QWidget*>(footer_)}) {
            if (!band) continue;
            QPalette p = band->palette();
            p.setColor(QPalette::Window, c.surfaceBackground);
            band->setPalette(p);
        }
        close_->setIcon(QIcon(Symbols::tinted(QStringLiteral("xmark"), 11, c.tertiaryText, devicePixelRatioF())));
        // The added rule comes later and so overrides the shared padding of 8 by 10, which would
        // leave just 2 by 6 pixels of the 22 by 22 button for the icon.
        close_->setStyleSheet(buttonStyle(c.secondaryBackground, QColor(), c.tertiaryText, 4) +
                              QStringLiteral("QPushButton { padding: 0; }"));
    });
}

// Children paint after their parent, so the header and footer bands cover this fill.
void StandardDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), theme_.colors().secondaryBackground);
}

// The host must not be null: it is the parent, and its size is read here. The modal starts
// explicitly hidden, so showing the host later does not bring it up along with the other children.
CustomModal::CustomModal(QWidget* host, Type type, const QString& title, const QString& message,
                         std::vector<Button> buttons, ThemeManager* theme)
    : QWidget(host), host_(host), theme_(theme ? *theme : ThemeManager::shared()), card_(new QWidget(this)) {
    hide();
    // Lets eventFilter() see the host's resizes, as the modal is in no layout that would stretch
    // it.
    host->installEventFilter(this);
    setGeometry(host->rect());
    card_->setFixedWidth(360);
    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    const ModalLook look = lookOf(type);
    auto* icon = new QLabel(card_);
    icon->setAlignment(Qt::AlignCenter);
    auto* heading = new QLabel(title, card_);
    heading->setAlignment(Qt::AlignCenter);
    // Plain text keeps QLabel from detecting markup, so a title containing tags appears literally.
    heading->setTextFormat(Qt::PlainText);
    auto* body = new QLabel(message, card_);
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    body->setTextFormat(Qt::PlainText);
    column->addWidget(icon);
    column->addWidget(heading);
    column->addWidget(body);
    auto* row = new QHBoxLayout();
    row->setSpacing(10);
    std::vector<QPushButton*> made;
    for (auto& button : buttons) {
        auto* b = new QPushButton(button.title, card_);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        const auto [fill, border] = fillAndBorder(button.style);
        b->setStyleSheet(buttonStyle(fill, border, Qt::white, 8));
        // The action is copied into the connection because the buttons vector ends with the
        // constructor.
        connect(b, &QPushButton::clicked, this, [action = button.action] {
            if (action) action();
        });
        row->addWidget(b, 1);
        made.push_back(b);
    }
    column->addLayout(row);
    followTheme(this, theme_, [this, icon, heading, body, look, made] {
        const auto& c = theme_.colors();
        // Converts the scaled font's size to pixels, so the icon grows together with the text.
        const int iconPoints = static_cast<int>(QFontInfo(scaledSystemFont(36)).pixelSize());
        icon->setPixmap(Symbols::tinted(QString::fromLatin1(look.symbol), iconPoints, HexColor::color(look.colour),
                                        devicePixelRatioF()));
        heading->setFont(scaledSystemFont(16, QFont::DemiBold));
        setTextColor(heading, c.primaryText);
        body->setFont(scaledSystemFont(13));
        setTextColor(body, c.tertiaryText);
        for (QPushButton* b : made) b->setFont(scaledSystemFont(13, QFont::Medium));
        card_->setStyleSheet(QString());
    });
    card_->installEventFilter(this);
}

// Does nothing when the visibility already matches. Each change installs a new opacity effect, and
// setGraphicsEffect deletes the previous one.
void CustomModal::setPresented(bool presented) {
    if (presented == isVisible()) return;
    auto* fade = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(fade);
    auto* animation = new QPropertyAnimation(fade, "opacity", this);
    animation->setDuration(200);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(presented ? 0.0 : 1.0);
    animation->setEndValue(presented ? 1.0 : 0.0);
    if (presented) {
        setGeometry(host_->rect());
        // The card is sized before it is centred, since the position depends on its height: a 360
        // by 200 card in a 1000 by 700 host lands at (320, 250).
        card_->adjustSize();
        card_->move((width() - card_->width()) / 2, (height() - card_->height()) / 2);
        show();
        raise();
    } else {
        // Hiding waits for the animation to finish; hiding at once would leave no fade to see.
        connect(animation, &QAbstractAnimation::finished, this, &QWidget::hide);
    }
    // The animation deletes itself at the end, while the effect stays installed and is owned by
    // the widget.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void CustomModal::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.6f));
    // Inset by half a pixel because the 1 pixel pen is centred on the path: a card spanning 320 to
    // 680 gets its path at 320.5 to 679.5, and the stroke stays within the card's bounds.
    const QRectF card = QRectF(card_->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(theme_.colors().secondaryBorder, 1));
    p.setBrush(theme_.colors().surfaceBackground);
    p.drawRoundedRect(card, 16, 16);
}

void CustomModal::mousePressEvent(QMouseEvent* event) { event->accept(); } // the backdrop swallows clicks

// Keeps the backdrop covering the host and the card centred as the host resizes. Returning false
// lets the host still handle the event itself.
bool CustomModal::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_ && event->type() == QEvent::Resize) {
        setGeometry(host_->rect());
        card_->move((width() - card_->width()) / 2, (height() - card_->height()) / 2);
    }
    return false;
}

} // namespace vantorel

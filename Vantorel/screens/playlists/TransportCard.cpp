/*
 * Builds the transport bar of playlist playback from small fixed-size widgets laid in a row on a
 * black rounded card. The button pieces wrap a symbol button through one shared helper, which
 * forwards clicks to the given action, and the two pills share another for their background. State
 * is pushed in from outside through setters, and only the volume slider writes back, through its
 * binding.
 */
#include "screens/playlists/TransportCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "screens/playlists/ClipSheetStyle.h"
#include "screens/playlists/RowFrameParts.h"
#include "screens/playlists/RowMenus.h"
#include "services/AppLanguage.h"
#include "ui/HexColor.h"
#include "ui/HoverProbe.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeManager.h"
#include "ui/ValueSlider.h"

namespace vantorel {

namespace {
// Larger than any button here; the symbol button cuts it down to half its shorter side.
constexpr double kCapsule = 999;
constexpr const char* kVideoPillHex = "ff5722";
// Rows of the card drawn at a time: its rounded outline gives each row several spans.
constexpr int kTransportCardBandRows = 8;

// Wraps one symbol button so that the transport's pieces are plain widgets of their own size.
RowSymbolButton* transportButton(QWidget* owner, const QString& icon, int size, const QColor& color, QSize frame,
                                 const QColor& fill, std::function<void()> action) {
    // Installs a layout on `owner`, which must not have one yet, since a widget holds only one.
    auto* line = new QHBoxLayout(owner);
    line->setContentsMargins(0, 0, 0, 0);
    auto* button = new RowSymbolButton(icon, size, color, frame, owner);
    // An invalid colour means no fill, as for the mute button.
    if (fill.isValid()) button->setFill(fill, kCapsule);
    QObject::connect(button, &QAbstractButton::clicked, owner, [action = std::move(action)] {
        if (action) action();
    });
    line->addWidget(button);
    owner->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

QWidget* pillOf(QWidget* owner, const QString& objectName) {
    owner->setObjectName(objectName);
    // A plain QWidget subclass paints a style sheet background only with this attribute. The sheet
    // selects by object name, so the labels inside do not take on the background.
    owner->setAttribute(Qt::WA_StyledBackground);
    // The radius is half the pill's height: half the text height plus the vertical margin of 6
    // that both pills set. A text 14 high makes a pill 26 high with a radius of 13, so changing
    // that margin means changing the 6 here.
    owner->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: %3px; }")
                             .arg(objectName, ThemeManager::shared().colors().secondaryBackground.name())
                             .arg(QFontMetrics(scaledSystemFont(11, QFont::Medium)).height() / 2 + 6));
    owner->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return owner;
}
} // namespace

TransportCard::TransportCard(QWidget* parent) : QWidget(parent) {
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(16, 14, 16, 14);
    row_->setSpacing(16);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TransportCard::add(QWidget* piece) {
    piece->setParent(this);
    row_->addWidget(piece, 0, Qt::AlignVCenter);
}

void TransportCard::addStretch() { row_->addStretch(1); }

void TransportCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Inset by half a pixel so that the outline, 1 wide and centred on the path, stays inside the
    // widget instead of losing its outer half.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    QColor edge = ThemeManager::shared().colors().secondaryBorder;
    edge.setAlphaF(0.3);
    // The drawing runs once per band, so it must give the same result each time: a card 64 high
    // takes eight runs. The outline follows the fill within each run so that it lies on top.
    paintInBands(painter, rect(), kTransportCardBandRows, [&] {
        painter.fillPath(path, Qt::black); // black in every palette
        painter.setPen(QPen(edge, 1));
        painter.drawPath(path);
    });
}

TransportControlButton::TransportControlButton(const QString& icon, bool disabled, std::function<void()> action,
                                               QWidget* parent)
    : QWidget(parent) {
    const ThemeColors& theme = ThemeManager::shared().colors();
    button_ = transportButton(this, icon, 14, theme.primaryText, QSize(28, 26), theme.secondaryBackground, std::move(action));
    // Comes after the button exists, because it acts on the inner button and leaves this holder
    // enabled.
    setDisabled(disabled);
}

void TransportControlButton::setDisabled(bool disabled) {
    // The disabled colour is drawn by the button itself while it ignores presses.
    button_->setEnabled(!disabled);
    // The symbol button sets a pointing hand for itself, so the cursor has to be switched along
    // with the enabled state.
    button_->setCursor(disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

TransportPlayButton::TransportPlayButton(std::function<void()> action, const QString& icon, QWidget* parent)
    : QWidget(parent) {
    button_ = transportButton(this, icon, 16, Qt::white, QSize(36, 36), ThemeManager::shared().colors().accent,
                              std::move(action));
}

void TransportPlayButton::setIcon(const QString& icon) { button_->setSymbol(icon, Qt::white); }

TransportVolumeControl::TransportVolumeControl(bool isMuted, const QString& speakerIcon, Binding<float> value,
                                               std::function<void()> onToggleMute, QWidget* parent)
    : QWidget(parent), value_(std::move(value)) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // The mute button needs a holder of its own because transportButton installs a layout, and
    // this widget already has one.
    auto* muteHolder = new QWidget(this);
    mute_ = transportButton(muteHolder, speakerIcon, 14, Qt::white, QSize(28, 28), QColor(), std::move(onToggleMute));
    line->addWidget(muteHolder);
    slider_ = new CustomVolumeSlider(this);
    slider_->setFixedSize(80, 20);
    slider_->setAccentColor(ThemeManager::shared().colors().accent);
    // Set before the signal is connected, so this first value cannot be written back through the
    // binding.
    if (value_.get) slider_->setValue(value_.get());
    connect(slider_, &ValueSlider::valueChanged, this, [this](double volume) {
        if (value_.set) value_.set(static_cast<float>(volume));
    });
    line->addWidget(slider_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Needs both the mute button and the slider, hence last.
    update(isMuted, speakerIcon);
}

void TransportVolumeControl::update(bool isMuted, const QString& speakerIcon) {
    speakerIcon_ = speakerIcon;
    // Muting swaps only the symbol; the slider goes on showing the bound value.
    mute_->setSymbol(isMuted ? QStringLiteral("speaker.slash.fill") : speakerIcon, Qt::white);
    // Not while dragged: the drag writes the value it shows.
    if (value_.get && !slider_->isDragging()) slider_->setValue(value_.get());
}

TransportCounterPill::TransportCounterPill(const QString& text, QWidget* parent) : QWidget(parent) {
    pillOf(this, QStringLiteral("transportCounter"));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(10, 6, 10, 6);
    line->addWidget(ClipSheetStyle::text(text, 11, QFont::Medium, ThemeManager::shared().colors().secondaryText, this));
}

// Takes the first QLabel found below the pill, so the counter's text has to remain its only label.
void TransportCounterPill::setText(const QString& text) { findChild<QLabel*>()->setText(text); }

QString TransportCounterPill::text() const { return findChild<QLabel*>()->text(); }

TransportVideoPill::TransportVideoPill(QWidget* parent) : QWidget(parent) {
    pillOf(this, QStringLiteral("transportVideo"));
    const QColor orange = HexColor::color(kVideoPillHex);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(10, 6, 10, 6);
    line->setSpacing(4);
    line->addWidget(ClipSheetStyle::symbol(QStringLiteral("video.fill"), 9, orange, this));
    line->addWidget(ClipSheetStyle::text(localized("VIDEO"), 11, QFont::Medium, orange, this));
}

TransportFullscreenButton::TransportFullscreenButton(bool isActive, std::function<void()> action, QWidget* parent)
    : QWidget(parent) {
    // Built without a symbol or colour; setActive supplies both before the constructor ends.
    button_ = transportButton(this, {}, 12, {}, QSize(28, 28), ThemeManager::shared().colors().secondaryBackground,
                              std::move(action));
    setHoverTip(button_, localized("Fullscreen"));
    setActive(isActive);
}

// Active shows inward arrows in the accent colour, inactive outward arrows in the secondary text
// colour. The palette is read at each call, so calling again with the same state picks up a
// changed theme.
void TransportFullscreenButton::setActive(bool isActive) {
    const ThemeColors& theme = ThemeManager::shared().colors();
    button_->setSymbol(isActive ? QStringLiteral("arrow.down.right.and.arrow.up.left")
                                : QStringLiteral("arrow.up.left.and.arrow.down.right"),
                       isActive ? theme.accent : theme.secondaryText);
}

} // namespace vantorel

/*
 * Builds two control bars for the single display: one for slides and photos, and one that frames a
 * ready-made multi-angle transport. The slide bar follows its timer in one direction: the timer's
 * changed signal runs refresh(), which sets the symbol, the track and the time, while clicks go
 * out through the callbacks. Without a timer it keeps the close and step buttons, the counter and
 * the key label.
 */
#include "screens/presentation/FullscreenImageOverlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "services/AppLanguage.h"
#include "state/SlidePresentationTimer.h"
#include "ui/HoverProbe.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"

namespace vantorel {

// The row fills from left to right in the order of these calls. A step without a callback gets no
// button.
FullscreenImageOverlay::FullscreenImageOverlay(ExternalDisplayController& display, SlidePresentationTimer* slideTimer,
                                               std::function<void()> onTogglePlayPause, std::function<void()> onClose,
                                               PresentationSteps steps, QWidget* parent)
    : PresentationControlBar(parent), timer_(slideTimer) {
    setObjectName(QStringLiteral("fullscreenImageOverlay"));
    addCloseButton(std::move(onClose));
    addStepButton("backward.fill", "audiencePrevious", std::move(steps.previous));
    // Needs the timer for its symbol and the callback for its click; with a timer alone, progress
    // is shown without a button.
    if (timer_ && onTogglePlayPause)
        playPause_ = addSymbolButton(QStringLiteral("play.fill"), "audiencePlayPause", 20, std::move(onTogglePlayPause));
    addStepButton("forward.fill", "audienceNext", std::move(steps.next));
    if (timer_) {
        // No drag handler is set on the track, so pressing it does nothing.
        track_ = new PresentationTrack(this);
        track_->setCursor(Qt::ArrowCursor); // a slide's time cannot be scrubbed
        row()->addWidget(track_, 1);
        time_ = new QLabel(this);
        time_->setObjectName(QStringLiteral("audienceTime"));
        time_->setFont(scaledSystemFont(11, QFont::Medium, FontDesign::monospaced));
        time_->setStyleSheet(QStringLiteral("QLabel { color: rgba(255, 255, 255, 204); }"));
        row()->addWidget(time_);
        connect(timer_, &SessionObject::changed, this, &FullscreenImageOverlay::refresh);
    } else {
        row()->addStretch(1); // the counter and the key label stay at the right edge
    }
    row()->addWidget(new PresentationCounterLabel(display, this));
    addEscapeLabel();
    // The signal reports later changes, so the first values are filled in here.
    refresh();
}

// track_ and time_ exist if a timer was given at construction, so a live timer_ guarantees both.
// Once the timer is destroyed the bar keeps its last values.
void FullscreenImageOverlay::refresh() {
    if (!timer_) return;
    if (playPause_) {
        const QString symbol = timer_->isRunning.get() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
        // The icon is made again just when the symbol differs, as the timer may signal often.
        if (playPause_->property("symbol").toString() != symbol) setSymbol(playPause_, symbol, 20, Qt::white);
    }
    // With 15 of 60 seconds elapsed the track is filled to 0.25 and the label reads 0:15.
    track_->setFraction(presentationTrackFraction(timer_->elapsed.get(), timer_->duration.get()));
    time_->setText(presentationTimeText(timer_->elapsed.get()));
}

FullscreenManagerControls::FullscreenManagerControls(QWidget* transport, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), transport_(transport) {
    setObjectName(QStringLiteral("fullscreenManagerControls"));
    // Leaves the background unpainted, so the shade from paintEvent is the backdrop.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 12, 20, 12);
    row->setSpacing(16);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("audienceClose"));
    // A click must not take the keyboard focus away from where it is.
    close->setFocusPolicy(Qt::NoFocus);
    close->setAutoRaise(true);
    close->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    close->setIconSize(QSize(28, 28));
    QColor tint(Qt::white);
    tint.setAlphaF(0.85f);
    close->setIcon(Symbols::tintedIcon(QStringLiteral("xmark.circle.fill"), tint));
    setHoverTip(close, AppLanguage::string("Exit fullscreen (Esc)"));
    connect(close, &QToolButton::clicked, this, std::move(onClose));
    row->addWidget(close);
    // Adding it to the row makes this widget its parent, so it is deleted along with the bar. The
    // stretch gives it the width the other two leave over.
    row->addWidget(transport_, 1);
    auto* esc = new QLabel(AppLanguage::string("ESC"), this);
    esc->setObjectName(QStringLiteral("audienceEscape"));
    QFont font = esc->font();
    font.setPointSizeF(11);
    font.setWeight(QFont::DemiBold);
    esc->setFont(font);
    esc->setStyleSheet(QStringLiteral("QLabel { color: rgba(255, 255, 255, 179); background: rgba(255, 255, 255, 31);"
                                      " border-radius: 6px; padding: 4px 8px; }"));
    row->addWidget(esc);
}

void FullscreenManagerControls::paintEvent(QPaintEvent*) { paintRoundedShade(*this, 0.72, 14); }

} // namespace vantorel

#include "screens/presentation/ExternalDisplayController.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include "engines/playback/SyncedVideoPlayerManager.h"
#include "screens/presentation/AudiencePicture.h"
#include "services/AppLanguage.h"
#include "ui/Symbols.h"

namespace vantorel {

namespace {

constexpr int kOverlayInset = 40;       // left and right of the controls' band
constexpr int kOverlayBottomGap = 20;   // between the band and the screen's bottom edge
constexpr int kOverlayHeight = 80;
constexpr int kOverlayHeightWithItems = 100;
constexpr int kOverlayHeightWithManager = 150;
constexpr int kFadeMs = 300;

// A borderless window that never takes the keyboard: keys stay with the presenter's window,
// whose router hands them to the presentation.
QWidget* audienceWindow(QScreen* screen, bool onTop, const char* name) {
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
    if (onTop) flags |= Qt::WindowStaysOnTopHint;
    auto* window = new QWidget(nullptr, flags);
    window->setObjectName(QString::fromLatin1(name));
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setFocusPolicy(Qt::NoFocus);
    if (screen) window->setScreen(screen);
    return window;
}

QToolButton* overlayButton(QWidget* parent, const QString& symbol, const QString& name, std::function<void()> action) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    button->setIconSize({22, 22});
    button->setIcon(Symbols::icon(symbol));
    QObject::connect(button, &QToolButton::clicked, parent, std::move(action));
    return button;
}

} // namespace

QWidget* ExternalDisplayController::makeVideoWindow(QScreen* screen, bool onTop, const ProjectedContent& content) {
    QWidget* window = audienceWindow(screen, onTop, "audienceVideoWindow");
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, Qt::black);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AudienceVideoView(window));
    videoWindow_ = window;
    applyContent(content);
    window->setGeometry(screen->geometry());
    window->show();
    window->raise();
    return window;
}

void ExternalDisplayController::presentOnSingleDisplay(const ProjectedContent& content, NavigationState*) {
    QScreen* main = targetScreen_;
    if (!main) {
        // Nothing to cover; the presentation still runs until stopped.
        currentPlayer_ = content.kind == ProjectedContent::Kind::player ? content.mediaPlayer : nullptr;
        if (content.view) content.view->deleteLater();
        return;
    }
    videoWindow_ = makeVideoWindow(main, true, content);

    QWidget* overlay = audienceWindow(main, true, "audienceOverlayWindow");
    overlay->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(overlay);
    layout->setContentsMargins(0, 0, 0, 0);
    overlayWindow_ = overlay;
    rebuildOverlayControls(content);
    const QRect frame = main->geometry();
    const int height = overlayHeight();
    overlay->setGeometry(frame.x() + kOverlayInset, frame.y() + frame.height() - kOverlayBottomGap - height,
                         frame.width() - 2 * kOverlayInset, height);
    overlay->show();
    overlay->raise();
    startMouseTracking();
}

int ExternalDisplayController::overlayHeight() const {
    if (controlsManager_) return kOverlayHeightWithManager;
    if (position_ && position_->kinds.size() >= 2) return kOverlayHeightWithItems;
    return kOverlayHeight;
}

void ExternalDisplayController::rebuildOverlayControls(const ProjectedContent& content) {
    if (!overlayWindow_) return;
    QLayout* layout = overlayWindow_->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        // A host's control bar goes back to nobody and stays its own; the rest is ours.
        if (QWidget* widget = item->widget(); widget && widget != hostControlBar_) widget->deleteLater();
        else if (widget) widget->setParent(nullptr);
        delete item;
    }
    layout->addWidget(overlayControls(content));
}

// The controls of the single display: steps, play and pause, the counter and close.
QWidget* ExternalDisplayController::overlayControls(const ProjectedContent& content) {
    if (content.kind == ProjectedContent::Kind::view) return hostControlBar_ ? hostControlBar_.data() : new QWidget;
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("audienceControls"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#audienceControls { background: rgba(0, 0, 0, 170); border-radius: 12px; }"
                                      "QLabel { color: white; font-weight: 500; }"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(10);
    QPointer<ExternalDisplayController> self(this);
    if (steps_.previous)
        row->addWidget(overlayButton(bar, QStringLiteral("backward.frame"), QStringLiteral("audiencePrevious"), [self] {
            if (self && self->steps_.previous) self->steps_.previous();
        }));
    const bool canPlay = controlsManager_ || content.kind == ProjectedContent::Kind::player || onTogglePlayPause_;
    if (canPlay)
        row->addWidget(overlayButton(bar, QStringLiteral("play.fill"), QStringLiteral("audiencePlayPause"), [self] {
            if (!self) return;
            if (self->controlsManager_) self->controlsManager_->togglePlayPause();
            else self->togglePlayback();
        }));
    if (steps_.next)
        row->addWidget(overlayButton(bar, QStringLiteral("forward.frame"), QStringLiteral("audienceNext"), [self] {
            if (self && self->steps_.next) self->steps_.next();
        }));
    auto* counter = new QLabel(counterText(), bar);
    counter->setObjectName(QStringLiteral("audienceCounter"));
    connect(this, &ExternalDisplayController::changed, counter, [this, counter] { counter->setText(counterText()); });
    row->addWidget(counter);
    row->addStretch();
    auto* close = overlayButton(bar, QStringLiteral("xmark"), QStringLiteral("audienceClose"), [self] {
        if (self) self->stopPresenting();
    });
    close->setToolTip(AppLanguage::string("Stop Presenting"));
    row->addWidget(close);
    return bar;
}

void ExternalDisplayController::startMouseTracking() {
    lastPointer_ = QCursor::pos();
    stillSeconds_ = 0;
    auto* timer = new QTimer(this);
    timer->setInterval(kMouseTrackingMs);
    QPointer<ExternalDisplayController> self(this);
    connect(timer, &QTimer::timeout, this, [self] {
        if (self) self->trackPointer(QCursor::pos());
    });
    timer->start();
    mouseTrackingTimer_ = timer;
}

void ExternalDisplayController::trackPointer(QPoint pointer) {
    if (pointer != lastPointer_) {
        stillSeconds_ = 0;
        lastPointer_ = pointer;
        if (overlayWindow_) {
            if (QWindow* handle = overlayWindow_->windowHandle()) handle->setFlag(Qt::WindowTransparentForInput, false);
            overlayWindow_->setWindowOpacity(1.0);
        }
        return;
    }
    stillSeconds_ += kMouseTrackingMs / 1000.0;
    if (stillSeconds_ < kFadeAfterSeconds || !overlayWindow_) return;
    // Resting: the controls fade and let clicks through to the picture.
    if (QWindow* handle = overlayWindow_->windowHandle()) handle->setFlag(Qt::WindowTransparentForInput, true);
    if (overlayWindow_->windowOpacity() <= 0.0 || overlayWindow_->findChild<QPropertyAnimation*>()) return;
    auto* fade = new QPropertyAnimation(overlayWindow_, "windowOpacity", overlayWindow_);
    fade->setDuration(kFadeMs);
    fade->setEndValue(0.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace vantorel

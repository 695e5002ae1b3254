/*
 * Draws what the audience sees: a player's live frames, a still image or a hosted widget, with an
 * overlay and the laser above. Frames come from the renderer already attached to the player, or
 * from one made here, and each is cropped, stored and announced by a signal that makes the view
 * refit the overlay and repaint. The view switches between its three kinds of content by resetting
 * the other two, and the same fitted rectangle places both the picture and the overlay, so they
 * stay aligned.
 */
#include "screens/presentation/AudiencePicture.h"

#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

#include "log/DiagnosticLog.h"
#include "platform/media/MediaPlayer.h"
#include "platform/media/SoftwareVideoRenderer.h"
#include "records/VideoGeometry.h"
#include "screens/laser/LaserPointerOverlayView.h"
#include "screens/presentation/ExternalDisplayController.h"

namespace vantorel {

// ---- Picture ----

AudiencePicture::AudiencePicture(QObject* parent) : QObject(parent) {}

MediaPlayer* AudiencePicture::player() const { return player_.data(); }

AudiencePicture::~AudiencePicture() { detach(); }

void AudiencePicture::show(MediaPlayer* player) {
    // A repeated call for the same player is skipped only while a renderer is attached. If the
    // earlier attempt found none, the call goes on and tries again.
    if (player == player_ && (source_ || own_ || !player)) return;
    detach();
    player_ = player;
    if (!player) {
        frame_ = QImage();
        emit changed();
        return;
    }
    attach();
}

// Leaves the stored frame alone, so the old picture stays up while the next player gets ready.
// Both connections are cut before the owned renderer is destroyed, so nothing arrives from it
// afterwards.
void AudiencePicture::detach() {
    disconnect(frames_);
    disconnect(sourceGone_);
    source_ = nullptr;
    own_.reset();
}

void AudiencePicture::attach() {
    if (!player_) return;
    SoftwareVideoRenderer* source = SoftwareVideoRenderer::drawing(player_);
    if (!source) {
        try {
            own_ = std::make_unique<SoftwareVideoRenderer>(player_);
            source = own_.get();
        } catch (const std::runtime_error& error) {
            DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::video,
                               std::string("Audience picture: no picture for this player: ") + error.what());
            // Both renderer pointers are still null here, which lets a later call with the same
            // player try again.
            return;
        }
        // mpv prepares a picture when a file opens: a renderer made later shows from the next load.
        if (player_->status() != MediaPlayer::Status::idle)
            DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::video,
                               "Audience picture: the player opened its file before any view drew it");
    }
    source_ = source;
    // Takes the frame the renderer already holds, so a paused player's picture need not wait for
    // the next signal.
    if (!source->image().isNull()) takeFrame(source->image());
    frames_ = connect(source, &SoftwareVideoRenderer::frameReady, this, [this] {
        if (source_) takeFrame(source_->image());
    });
    // Only a borrowed renderer can vanish on its own; the owned one goes away in detach.
    if (!own_) {
        // The presenter's view may let go of the player (another layout, a swap); a view that
        // draws it next is found on the next turn, and until then the last frame stays.
        sourceGone_ = connect(source, &QObject::destroyed, this, [this] {
            disconnect(frames_);
            source_ = nullptr;
            QTimer::singleShot(0, this, [this] {
                // Everything is checked again because another player may have been shown before
                // this turn came. Asking for a drawing renderer first keeps this path from making
                // one of its own.
                if (player_ && !source_ && !own_ && SoftwareVideoRenderer::drawing(player_)) attach();
            });
        });
    }
}

void AudiencePicture::takeFrame(const QImage& frame) {
    // A view draws the picture letter-boxed into its own shape; the audience gets the picture alone.
    frame_ = pictureInside(frame, player_ ? player_->displaySize() : QSize());
    emit changed();
}

// ---- Moment overlay ----

AudienceOverlayHost::AudienceOverlayHost(QWidget* parent) : QWidget(parent) {
    // Clicks pass through to what lies below, since the overlay covers the whole view.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setObjectName(QStringLiteral("momentOverlayHost"));
}

void AudienceOverlayHost::setRoot(Painter painter) {
    painter_ = std::move(painter);
    update();
}

AudienceOverlayHost::Painter AudienceOverlayHost::painterOf(std::shared_ptr<QWidget> view) {
    if (!view) return nullptr;
    view->setAttribute(Qt::WA_DontShowOnScreen);
    // The captured shared pointer keeps the view alive for as long as the painter is held.
    return [view](QPainter& painter, const QRectF& area) {
        view->resize(area.size().toSize());
        // A view never shown lays out its children only when asked.
        if (QLayout* layout = view->layout()) layout->activate();
        view->render(&painter, area.topLeft().toPoint(), QRegion(), QWidget::DrawChildren);
    };
}

void AudienceOverlayHost::setPictureRect(const QRectF& rect) {
    pictureRect_ = rect;
    update();
}

void AudienceOverlayHost::paintEvent(QPaintEvent*) {
    if (!painter_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without a picture rectangle, as before the first frame, the overlay is laid out against the
    // whole widget.
    painter_(painter, pictureRect_.isEmpty() ? QRectF(rect()) : pictureRect_);
}

// ---- Video window content ----

AudienceVideoView::AudienceVideoView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("audienceVideoView"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    hostedView_ = new QWidget(this);
    hostedView_->setObjectName(QStringLiteral("audienceHostedView"));
    auto* hostedLayout = new QVBoxLayout(hostedView_);
    hostedLayout->setContentsMargins(0, 0, 0, 0);
    hostedView_->hide();
    momentOverlay_ = new AudienceOverlayHost(this);
    // ---- The presenter's laser, at the same place on this picture ----
    laser_ = new LaserPointerOverlayView(this);
    // Read through a callback, so the laser gets the size of whatever is shown at that moment, not
    // the size at construction.
    laser_->videoSize = [this] { return pictureShown_ ? picture_.image().size() : image_.size(); };
    const auto shareLaser = [this] { laser_->setSharedState(ExternalDisplayController::shared().sharedLaserState()); };
    connect(&ExternalDisplayController::shared(), &ExternalDisplayController::changed, laser_, shareLaser);
    // The signal reports only later changes, so the current state is handed over once here.
    shareLaser();
    connect(&picture_, &AudiencePicture::changed, this, [this] {
        // The picture also signals when it is emptied for a still or a hosted view; those callers
        // set up their own display.
        if (pictureShown_) {
            momentOverlay_->setPictureRect(fitRect(picture_.image().size()));
            update();
        }
    });
}

QRectF AudienceVideoView::fitRect(QSize content) const {
    const VideoRect r = videoFitRect({double(content.width()), double(content.height())},
                                     {0, 0, double(width()), double(height())});
    return {r.x, r.y, r.width, r.height};
}

// The picture may signal before the flag below is set, and that signal is ignored when other
// content was showing. The overlay rectangle and repaint are therefore repeated at the end.
void AudienceVideoView::showPlayer(MediaPlayer* player) {
    picture_.show(player);
    laser_->setPlayer(player);
    disconnect(laserPause_);
    if (player) laserPause_ = connect(player, &MediaPlayer::pausedChanged, laser_, &LaserPointerOverlayView::setVideoPaused);
    // The connection carries only changes of pause, so the present state is passed by hand. A null
    // player counts as not paused.
    laser_->setVideoPaused(player && player->isPaused());
    pictureShown_ = true;
    image_ = QImage();
    clearHostedView();
    momentOverlay_->setPictureRect(fitRect(picture_.image().size()));
    update();
}

void AudienceVideoView::showImage(const QImage& image) {
    picture_.show(nullptr);
    showNoPlayerToLaser(true);
    pictureShown_ = false;
    image_ = image;
    clearHostedView();
    momentOverlay_->setPictureRect(fitRect(image_.size()));
    update();
}

// The hosted container becomes the view's parent, and the view is deleted when other content
// replaces it. With null the empty container is still shown, which leaves a black window.
void AudienceVideoView::showView(QWidget* view) {
    picture_.show(nullptr);
    // A hosted view (compare) has no laser: its own controls take the pointer.
    showNoPlayerToLaser(false);
    pictureShown_ = false;
    image_ = QImage();
    clearHostedView();
    if (view) {
        view->setParent(hostedView_);
        hostedView_->layout()->addWidget(view);
        view->show();
        hosted_ = view;
    }
    hostedView_->show();
    momentOverlay_->raise();
    update();
}

void AudienceVideoView::showNoPlayerToLaser(bool laserDraws) {
    // Under a still picture (a slide) nothing moves: the laser counts as paused, takes the
    // pointer and draws.
    disconnect(laserPause_);
    laser_->setPlayer(nullptr);
    laser_->setVideoPaused(laserDraws);
}

void AudienceVideoView::clearHostedView() {
    // Deletion waits for the event loop, so a view whose own handler caused the switch can finish
    // first. The guarded pointer is already null if the view was destroyed elsewhere.
    if (hosted_) hosted_->deleteLater();
    hosted_ = nullptr;
    hostedView_->hide();
}

void AudienceVideoView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QImage& shown = pictureShown_ ? picture_.image() : image_;
    // The black fill stays as the letter-box bars, or as the whole background when there is no
    // picture or a hosted view covers it.
    if (shown.isNull() || hostedView_->isVisible()) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(fitRect(shown.size()), shown);
}

void AudienceVideoView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // These children are in no layout, so each must be sized by hand to cover the view.
    hostedView_->setGeometry(rect());
    momentOverlay_->setGeometry(rect());
    laser_->setGeometry(rect());
    laser_->raise();
    const QImage& shown = pictureShown_ ? picture_.image() : image_;
    // The fitted rectangle depends on the widget's size as well as the picture's, so it is worked
    // out again here.
    momentOverlay_->setPictureRect(fitRect(shown.size()));
}

} // namespace vantorel

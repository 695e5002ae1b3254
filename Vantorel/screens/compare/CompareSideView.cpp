/*
 * Draws one side of a compare as a card with a header, a picture and a transport, and sends its
 * controls to that side's player or to the session. The card redraws from the session's state
 * whenever changed() fires, and a lighter path follows the player's time for the scrubber and
 * clock text. The picture part shows a spinner, a problem or the latest frame, and lays a laser
 * over a playable clip. Cards are bound to a position, not a clip, so after a swap the next
 * refresh picks up the other player, renderer and laser state.
 */
#include "screens/compare/CompareSideView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "engines/playback/StretchPlayer.h"
#include "platform/media/SoftwareVideoRenderer.h"
#include "records/CompareLayout.h"
#include "screens/compare/CompareControls.h"
#include "screens/compare/CompareSession.h"
#include "screens/video/PausedFrameLaser.h"
#include "state/LaserPointerState.h"
#include "services/AppLanguage.h"
#include "ui/Badges.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

// These heights are used both to fix the rows and in heightFor, so the card's computed height
// follows if they change.
constexpr int kHeaderHeight = 34;
constexpr int kTransportHeight = 44;
constexpr double kSideFrameStep = 0.025; // the transport's back and forward: one frame, or two at 60 fps

// Returns the English text, which callers pass through AppLanguage::string before showing it. The
// empty string covers a value outside the listed cases.
const char* problemText(StretchPlayer::Problem problem) {
    switch (problem) {
    case StretchPlayer::Problem::noVideo: return "This clip's video isn't on this computer.";
    case StretchPlayer::Problem::unreadable: return "This clip's video can't be read.";
    case StretchPlayer::Problem::pastTheEnd: return "This clip starts after the end of its video.";
    }
    return "";
}

QString hexColour(const QColor& colour) { return colour.name(); }

} // namespace

// ---- Picture ----

ComparePicture::ComparePicture(QWidget* parent) : QWidget(parent), spin_(new QTimer(this)) {
    // Each tick turns the arc by 30 degrees, so a full turn takes 12 ticks, or 960 ms.
    spin_->setInterval(80);
    connect(spin_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 30) % 360;
        update();
    });
    // Tells Qt not to clear the background first, so paintEvent has to cover the whole widget
    // itself; its black fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Called on every refresh of the card, so it changes only what differs: the frame connection, the
// spinner and the laser are left alone when their inputs are the same.
void ComparePicture::show(StretchPlayer* player, SoftwareVideoRenderer* picture, LaserPointerState* laser) {
    if (picture != picture_) {
        // Frames from the previous renderer must no longer repaint this widget once another one is
        // shown.
        disconnect(frames_);
        picture_ = picture;
        if (picture) frames_ = connect(picture, &SoftwareVideoRenderer::frameReady, this, qOverload<>(&QWidget::update));
    }
    player_ = player;
    const bool loading = player && player->isLoading();
    if (loading && !spin_->isActive()) spin_->start();
    if (!loading) spin_->stop();
    // The laser belongs to one player and one shared state: another of either builds it afresh.
    const bool ready = player && !loading && !player->problem();
    MediaPlayer* media = ready ? &player->player() : nullptr;
    if (laser_ && (!ready || laser_->player() != media || laserState_ != laser)) {
        // Hidden at once but deleted later, since this call may come from an event that the laser
        // itself is still handling.
        laser_->hide();
        laser_->deleteLater();
        laser_ = nullptr;
    }
    if (ready && !laser_) {
        laserState_ = laser;
        laser_ = new PausedFrameLaser(media, this, laser);
        laser_->setYieldsToTheScreen(false);
        // The laser covers the whole picture, and resizeEvent keeps it that way; without that it
        // would stay at the size it was created with.
        laser_->setGeometry(rect());
        laser_->show();
    }
    update();
}

PausedFrameLaser* ComparePicture::laser() const { return laser_.data(); }

void ComparePicture::resizeEvent(QResizeEvent*) {
    if (laser_) laser_->setGeometry(rect());
}

// Gives a fixed word for loading and for a normal picture, and the translated message for a
// problem. Having no player yet counts as loading.
QString ComparePicture::state() const {
    if (!player_ || player_->isLoading()) return QStringLiteral("loading");
    if (const auto problem = player_->problem()) return AppLanguage::string(problemText(*problem));
    return QStringLiteral("picture");
}

// Gives a null image when no renderer is attached, which paintEvent treats as nothing to draw and
// leaves black.
QImage ComparePicture::frame() const { return picture_ ? picture_->image() : QImage(); }

void ComparePicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::black);
    // The order of tests matches state(): loading wins over a problem, and a problem wins over the
    // frame.
    if (!player_ || player_->isLoading()) {
        QPen pen(QColor(255, 255, 255, 200), 2);
        p.setPen(pen);
        const QRectF spinner(width() / 2.0 - 9, height() / 2.0 - 9, 18, 18);
        // Qt measures arcs in sixteenths of a degree, counter-clockwise. The minus sign makes the
        // spinner turn clockwise, and a span of 270 degrees leaves a quarter open so the turning
        // can be seen.
        p.drawArc(spinner, -angle_ * 16, 270 * 16);
        return;
    }
    if (const auto problem = player_->problem()) {
        const QRectF area = rect().adjusted(16, 16, -16, -16);
        const QPixmap icon = Symbols::tinted(QStringLiteral("exclamationmark.triangle"), 18, QColor(QStringLiteral("#f5c14e")),
                                             devicePixelRatioF());
        // The message starts 3 px below the centre and the 18 px icon sits from 24 to 6 px above
        // it, so the two don't touch however many lines the text wraps to.
        const QRectF text(area.left(), area.center().y() + 3, area.width(), area.height() / 2);
        p.drawPixmap(QPointF(area.center().x() - 9, area.center().y() - 24), icon);
        p.setPen(QColor(255, 255, 255, 217));
        p.setFont(scaledSystemFont(12));
        p.drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, AppLanguage::string(problemText(*problem)));
        return;
    }
    const QImage image = frame();
    if (image.isNull()) return;
    // The frame keeps its shape and is centred, with black left around it. A 1920x1080 frame in an
    // 800x600 widget is drawn at 800x450, starting 75 px from the top.
    const QSizeF fitted = QSizeF(image.size()).scaled(size(), Qt::KeepAspectRatio);
    const QRectF target((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(), fitted.height());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, image);
}

// ---- Card ----

CompareSideView::CompareSideView(CompareSession& session, int index, QWidget* parent)
    : QWidget(parent), session_(session), index_(index) {
    const auto& colors = ThemeManager::shared().colors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setFixedHeight(kHeaderHeight);
    headerRow_ = new QHBoxLayout(header);
    headerRow_->setContentsMargins(10, 0, 10, 0);
    headerRow_->setSpacing(8);
    letter_ = new QLabel(index == 0 ? QStringLiteral("A") : QStringLiteral("B"), header);
    letter_->setAlignment(Qt::AlignCenter);
    letter_->setFixedSize(18, 18);
    QFont letterFont = scaledSystemFont(11, QFont::Bold);
    letter_->setFont(letterFont);
    letter_->setStyleSheet(QStringLiteral("QLabel { color: white; background: %1; border-radius: 9px; }")
                               .arg(hexColour(compareSideColours()[index == 0 ? 0 : 1])));
    title_ = new QLabel(header);
    title_->setFont(scaledSystemFont(13, QFont::DemiBold));
    // The title's own text length is ignored in the layout, so a long title can't force the card
    // wider; it takes what the other header items leave.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title_->setMinimumWidth(20);
    detail_ = new QLabel(header);
    detail_->setFont(scaledSystemFont(11, QFont::Medium, FontDesign::monospaced));
    detail_->setStyleSheet(QStringLiteral("color: %1;").arg(colors.tertiaryText.name()));
    game_ = new QLabel(header);
    game_->setFont(scaledSystemFont(11));
    game_->setStyleSheet(QStringLiteral("color: %1;").arg(colors.tertiaryText.name()));
    camera_ = new QToolButton(header);
    camera_->setAutoRaise(true);
    camera_->setPopupMode(QToolButton::InstantPopup);
    camera_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    camera_->setIcon(Symbols::tintedIcon(QStringLiteral("video"), ThemeColors::current().primaryText));
    camera_->setFont(scaledSystemFont(11, QFont::Medium));
    camera_->setToolTip(AppLanguage::string("Camera"));
    // Left empty here; refresh fills it once the session knows the angle names.
    camera_->setMenu(new QMenu(camera_));
    sound_ = new QToolButton(header);
    sound_->setAutoRaise(true);
    sound_->setFixedSize(24, 24);
    // The session changes the sound and emits changed(), and the icon is updated by the refresh
    // that follows, on both cards.
    connect(sound_, &QToolButton::clicked, this, [this] { session_.hear(index_); });
    headerRow_->addWidget(letter_);
    headerRow_->addWidget(title_, 1);
    headerRow_->addWidget(detail_);
    headerRow_->addWidget(game_);
    headerRow_->addStretch(0);
    headerRow_->addWidget(camera_);
    headerRow_->addWidget(sound_);
    column->addWidget(header);

    picture_ = new ComparePicture(this);
    column->addWidget(picture_);

    transport_ = new QWidget(this);
    transport_->setFixedHeight(kTransportHeight);
    auto* row = new QHBoxLayout(transport_);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    // Each handler activates this side before acting, so keyboard commands that go to the active
    // side then reach the same clip. The player is looked up at click time, so the buttons keep
    // working after a swap.
    buttons_ = new CompareTransportButtons(
        [this] {
            activate();
            if (player_) player_->step(-kSideFrameStep);
        },
        [this] {
            activate();
            if (!player_) return;
            if (player_->isPlaying()) player_->player().pause();
            else player_->play();
        },
        [this] {
            activate();
            if (player_) player_->step(kSideFrameStep);
        },
        transport_);
    scrubber_ = new CompareScrubber(
        [this](double fraction) {
            activate();
            if (!player_) return;
            // Scrubbing pauses first, so the clip stays where it was dragged instead of playing on
            // from there.
            player_->player().pause();
            // Turns a fraction of the bar into media time using the range last stored by
            // refreshTime: a clip from 12 s that is 8 s long gives 14 s at a fraction of 0.25.
            player_->seek(scrubLower_ + scrubLength_ * fraction);
        },
        transport_);
    time_ = new QLabel(transport_);
    time_->setFont(scaledSystemFont(11, QFont::Medium, FontDesign::monospaced));
    time_->setStyleSheet(QStringLiteral("color: %1;").arg(colors.secondaryText.name()));
    row->addWidget(buttons_);
    row->addWidget(scrubber_, 1);
    row->addWidget(time_);
    column->addWidget(transport_);

    // Has to come after all the children are built, because the filter is installed only on
    // widgets that exist at that moment. Widgets made later, the badge and the laser, are added by
    // refresh.
    watchClicks(this);
    connect(&session_, &CompareSession::changed, this, &CompareSideView::refresh);
    refresh();
}

// Covers the widget and all its descendants. Calling it again on the same widget is harmless,
// because Qt moves an already installed filter instead of adding it twice.
void CompareSideView::watchClicks(QWidget* widget) {
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(this);
}

bool CompareSideView::eventFilter(QObject* watched, QEvent* event) {
    // Every click on the card chooses the side, alongside what the control under it does.
    if (event->type() == QEvent::MouseButtonPress && session_.activeSide() != index_)
        QTimer::singleShot(0, this, [this] { activate(); });
    // The press is not consumed, so the button or scrubber under it still gets it. Activation
    // waits for the next turn of the event loop, so the refresh it causes doesn't run in the
    // middle of delivering the press.
    return QWidget::eventFilter(watched, event);
}

void CompareSideView::activate() {
    // Skips the call when the side is already active, which spares every listener of changed() a
    // needless refresh.
    if (session_.activeSide() != index_) session_.setActiveSide(index_);
}

// Linked sides move together, so neither is marked as active while the link holds.
bool CompareSideView::isActive() const { return !session_.isLinked() && session_.activeSide() == index_; }

int CompareSideView::heightFor(int width) const {
    // A card 640 wide needs 34 + 360 + 44 = 438 px, or 394 when linked, because refresh then hides
    // the transport.
    return kHeaderHeight + width * 9 / 16 + (session_.isLinked() ? 0 : kTransportHeight);
}

// Uses the same 16:9 whole-number sum as heightFor; the two must agree or the rows won't fill the
// card exactly.
void CompareSideView::resizeEvent(QResizeEvent*) { picture_->setFixedHeight(width() * 9 / 16); }

// Follows the player now at this position. After a swap, time updates from the earlier player are
// cut off, so they can't move this card's scrubber.
void CompareSideView::bindPlayer() {
    StretchPlayer* player = session_.sides()[index_].player;
    if (player == player_) return;
    disconnect(time_watch_);
    player_ = player;
    time_watch_ = connect(player, &StretchPlayer::timeChanged, this, &CompareSideView::refreshTime);
}

void CompareSideView::refresh() {
    // After tear-down the players are unloaded, so the card keeps its last look instead of reading
    // them.
    if (session_.isTornDown()) return;
    bindPlayer();
    const auto& side = session_.sides()[index_];
    const auto& colors = ThemeManager::shared().colors();
    const auto& source = side.source;

    // Text and colour are joined with a separator character into one key, so the badge is rebuilt
    // only when either one changes, not on every refresh.
    const QString badge = source.badge ? QString::fromStdString(source.badge->text + "\x1f" + source.badge->colorHex) : QString();
    if (badge != badgeShown_) {
        delete badge_;
        badge_ = nullptr;
        if (source.badge) {
            badge_ = new MomentBadge(QString::fromStdString(source.badge->colorHex),
                                     QString::fromStdString(source.badge->text), nullptr, title_->parentWidget());
            // Index 1 puts it right after the letter and before the title.
            headerRow_->insertWidget(1, badge_);
            watchClicks(badge_);
        }
        badgeShown_ = badge;
    }
    title_->setText(QString::fromStdString(source.title));
    title_->setVisible(!source.title.empty());
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(colors.primaryText.name()));
    detail_->setText(QString::fromStdString(source.detail));
    const auto& other = session_.sides()[1 - index_].source;
    // The game's name helps only when the clips come from different games, so with two clips of
    // one game neither card shows it.
    const bool showGame = other.gameId != source.gameId && source.gameName && !source.gameName->empty();
    game_->setText(showGame ? QString::fromStdString(*source.gameName) : QString());
    game_->setVisible(showGame);

    // With fewer than two angles there is nothing to choose, so the menu is hidden and left as it
    // was.
    camera_->setVisible(side.angleNames.size() >= 2);
    if (side.angleNames.size() >= 2) {
        // The angle is held within the list for the label, so an angle past the end shows the last
        // name instead of reading outside it.
        const size_t shown = std::min<size_t>(std::max(side.angle, 0), side.angleNames.size() - 1);
        camera_->setText(QString::fromStdString(side.angleNames[shown]));
        QMenu* menu = camera_->menu();
        // The menu is emptied before it is filled again, as refresh runs often and would otherwise
        // pile up duplicate cameras.
        menu->clear();
        for (int k = 0; k < static_cast<int>(side.angleNames.size()); ++k) {
            QAction* item = menu->addAction(QString::fromStdString(side.angleNames[k]));
            if (k == side.angle) item->setIcon(Symbols::icon(QStringLiteral("checkmark")));
            QPointer<CompareSession> session(&session_);
            const int index = index_;
            connect(item, &QAction::triggered, this, [session, k, index] {
                if (session) session->selectAngle(k, index);
            });
        }
    }

    // A globally muted session shows no side as heard, and the button is disabled too, because
    // choosing a side would make no sound.
    const bool heard = !session_.isMuted() && session_.heardSide() == index_;
    sound_->setIcon(QIcon(Symbols::tinted(heard ? QStringLiteral("speaker.wave.2.fill") : QStringLiteral("speaker.slash"), 14,
                                          heard ? colors.accent : colors.tertiaryText, devicePixelRatioF())));
    sound_->setEnabled(!session_.isMuted());
    sound_->setToolTip(AppLanguage::string(session_.isMuted() ? "Sound is off"
                                           : heard           ? "Sound from this side"
                                                             : "Take the sound from this side"));
    sound_->setProperty("heard", heard);

    picture_->show(player_, side.picture, side.laser);
    if (PausedFrameLaser* laser = picture_->laser()) watchClicks(laser); // a click on the picture chooses the side too
    transport_->setVisible(!session_.isLinked());
    // Loading or failed clips can't be stepped, played or scrubbed, though clicks on the rest of
    // the card still select the side.
    transport_->setEnabled(!player_->isLoading() && !player_->problem());
    buttons_->setPlaying(player_->isPlaying());
    refreshTime();
    update();
}

// Runs on each time change of the player, so it touches only the scrubber and the time text and
// leaves the rest to refresh.
void CompareSideView::refreshTime() {
    if (!player_) return;
    const auto [lower, upper] = player_->range();
    const auto progress = compareSideProgress(lower, upper, player_->time());
    // Kept for the scrubber's handler, which turns its fraction back into media time with these
    // same values.
    scrubLower_ = lower;
    scrubLength_ = progress.length;
    scrubber_->setValues(progress.progress, {});
    time_->setText(QString::fromStdString(compareTimeText(progress.elapsed) + " / " + compareTimeText(progress.length)));
}

void CompareSideView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& colors = ThemeManager::shared().colors();
    const bool active = isActive();
    // Half the pen width: a 2 px border is inset by 1 and a 1 px border by 0.5, so the stroke lies
    // fully inside the widget and isn't clipped at the edges.
    const double inset = active ? 1.0 : 0.5;
    const QRectF card = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    p.setBrush(colors.surfaceBackground);
    p.setPen(QPen(active ? colors.accent : colors.secondaryBorder, active ? 2 : 1));
    p.drawRoundedRect(card, 8, 8);
}

} // namespace vantorel

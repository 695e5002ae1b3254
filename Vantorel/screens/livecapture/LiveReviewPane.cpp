/*
 * Plays a recording back in a small player whose widget exists only between a review call and the
 * next unload. The media player lives as long as the pane, while the video widget and its state
 * are built by the first review and reused by later ones until unload drops them. Both are tied
 * together by raw pointer and reference, so the widget has to be destroyed before the state and
 * the media player it was given. The column keeps the header row first and the player's row, when
 * there is one, last.
 */
#include "screens/livecapture/LiveReviewPane.h"

#include <QHBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "screens/video/PlayerPicture.h"
#include "screens/video/UnifiedVideoPlayer.h"
#include "screens/video/VideoPlayerState.h"
#include "screens/video/VideoPlayerView.h"
#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

VideoPlayerConfiguration LiveReviewPane::configuration() {
    VideoPlayerConfiguration config;
    config.showClipAdjustment = false;
    config.autoPlay = false;
    config.loopPlayback = false;
    config.respectClipBoundaries = false;
    config.keyScreen = AppScreen::liveCapture;
    config.pauseOnBlur = true;
    config.controlsHeight = 60;
    config.backgroundColor = "101012";
    return config;
}

LiveReviewPane::LiveReviewPane(MediaPlayer::Options options, QWidget* parent)
    : QWidget(parent), player_(std::make_unique<MediaPlayer>(options)) {
    setObjectName(QStringLiteral("liveReviewPane"));
    const auto theme = ThemeColors::current();
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 6, 12, 6);
    auto* badge = new QLabel(AppLanguage::string("REVIEW"), this);
    badge->setFont(scaledSystemFont(10, QFont::Bold));
    badge->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 4px; padding: 3px 8px;").arg(theme.accent.name()));
    header->addWidget(badge);
    header->addStretch(1);
    close_ = new QPushButton(this);
    close_->setObjectName(QStringLiteral("liveReviewClose"));
    close_->setIcon(Symbols::tintedIcon(QStringLiteral("xmark.circle.fill"), theme.tertiaryText));
    const int iconSize = QFontMetrics(scaledSystemFont(14)).height();
    close_->setIconSize(QSize(iconSize, iconSize));
    // A null icon would leave the flat, borderless button invisible, so a text cross takes its
    // place.
    if (close_->icon().isNull()) close_->setText(QStringLiteral("✕"));
    close_->setAccessibleName(AppLanguage::string("Close"));
    close_->setFlat(true);
    close_->setFocusPolicy(Qt::NoFocus);
    close_->setCursor(Qt::PointingHandCursor);
    close_->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    connect(close_, &QPushButton::clicked, this, &LiveReviewPane::unload);
    header->addWidget(close_);
    column_->addLayout(header);
    hide();
}

// Left to QWidget's destructor, the child widget would outlive the members it was given. Deleting
// a null pointer does nothing when the pane is empty.
LiveReviewPane::~LiveReviewPane() {
    delete shown_.data();
    player_->unload();
}

UnifiedVideoPlayer* LiveReviewPane::shownPlayer() const { return shown_.data(); }

bool LiveReviewPane::isBusy() const { return player_->status() != MediaPlayer::Status::idle; }

void LiveReviewPane::review(const std::filesystem::path& recording, double startSeconds) {
    recording_ = recording;
    start_ = startSeconds;
    MediaPlayer::LoadOptions options;
    options.start = startSeconds;
    player_->load(QString::fromStdString(recording.string()), options);
    // A review while the widget is up only loads the file into the same player; widget, state and
    // connection stay.
    if (!shown_) {
        state_ = std::make_unique<VideoPlayerState>();
        shown_ = new UnifiedVideoPlayer(QString::fromStdString(recording.string()), configuration(), *state_,
                                        player_.get(), {}, this);
        shown_->setFixedHeight(kPlayerHeight);
        shown_->setStyleSheet(QStringLiteral("border-radius: 8px;"));
        // mpv sets up its picture when a file opens: one attached afterwards opens the take again.
        connect(&shown_->view()->picture(), &PlayerPicture::attachedLate, this, [this](MediaPlayer* media) {
            // Path and start are read from the members, so a late attach reopens the latest
            // review, not the one that built the widget. After unload the path is empty and
            // nothing opens.
            if (media != player_.get() || recording_.empty()) return;
            MediaPlayer::LoadOptions again;
            again.start = start_;
            media->load(QString::fromStdString(recording_.string()), again);
        });
        auto* padded = new QHBoxLayout;
        padded->setContentsMargins(8, 0, 8, 8);
        padded->addWidget(shown_);
        column_->addLayout(padded);
    }
    show();
}

void LiveReviewPane::followRecordedLength(double seconds) {
    if (!state_ || !shown_ || player_->duration() > 0 || seconds <= state_->duration()) return;
    state_->setDuration(seconds);
}

void LiveReviewPane::unload() {
    player_->unload();
    recording_.clear();
    hide();
    if (shown_) {
        // The player widget may be the caller: it goes once its call has returned.
        shown_->hide();
        shown_->deleteLater();
        // Only with a widget shown is the last item the player's row; otherwise it would be the
        // header. Deleting the layout item does not delete the widget.
        if (QLayoutItem* item = column_->takeAt(column_->count() - 1)) delete item;
    }
    shown_ = nullptr;
    // Deferred deletions run in the order posted, so the state goes after the widget that refers
    // to it.
    if (state_) state_.release()->deleteLater();
}

} // namespace vantorel

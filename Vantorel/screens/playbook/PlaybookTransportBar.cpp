/*
 * Draws the controls under the stage and turns clicks and drags into calls on the content. State
 * comes back one way: `refresh` reads the content and pushes the values into the scrubber,
 * buttons, pills and details row, so an action shows here only after the next refresh. The rules
 * are pure functions that turn times, volume and positions into what is drawn or enabled. The
 * pills have a wide and a narrow form, which must be measured again whenever their text, style or
 * font changes.
 */
#include "screens/playbook/PlaybookTransportBar.h"

#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "screens/playback/PlaybackControls.h"
#include "screens/playback/table/TableRules.h"
#include "screens/playbook/PlaybookContent.h"
#include "screens/playbook/PlaybookDetailsRow.h"
#include "screens/playbook/PlaybookWindowVoiceNotes.h"
#include "screens/playlists/RowMenus.h"
#include "screens/playlists/TransportCard.h"
#include "screens/timeline/SpeedPickerPopover.h"
#include "screens/timeline/TransportSpeedControls.h"
#include "screens/voice/VoiceNoteTakeView.h"
#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {
// Taken from the content's constant, so the bar and the content agree on what counts as near the
// end.
constexpr double kEndTolerance = PlaybookContent::kNearEndSeconds;
constexpr double kTrackRadius = 2;
constexpr int kLabelSize = 10;
constexpr int kPillSpacing = 12;
} // namespace

// ---- Rules ----

double PlaybookTransportRules::progress(double time, double start, double end) {
    // An empty or reversed range leaves here too, which keeps the division below from having a
    // zero divisor.
    if (!std::isfinite(time) || end <= start) return 0;
    // With a range of 10 to 20 seconds, 15 gives 0.5 and 19.95 already gives 1. In a range shorter
    // than the tolerance, `max` holds the threshold at `start`, so a time before the range still
    // gives 0.
    if (time >= std::max(start, end - kEndTolerance)) return 1;
    return std::clamp((time - start) / (end - start), 0.0, 1.0);
}

double PlaybookTransportRules::thumbOffset(double width, double progress) {
    // Centres the thumb on the end of the played part, then keeps it on the track. At width 200,
    // progress 0.5 gives 94, 0 gives 0 instead of -6, and 1 gives 188 instead of 194. The outer
    // `max` covers a track narrower than the thumb.
    return std::max(0.0, std::min(width * progress - kThumbSize / 2, width - kThumbSize));
}

double PlaybookTransportRules::elapsed(double time, double start, double end) {
    if (!std::isfinite(time)) return 0;
    // For a range of 10 to 20, time 8 gives 0 and time 25 gives 10. The result stays non-negative
    // only if `end` is not below `start`, which `PlaybookScrubber::refresh` sees to.
    return std::min(std::max(time - start, 0.0), end - start);
}

const char* PlaybookTransportRules::speakerSymbol(float volume) {
    // The thresholds are tested in rising order and each upper bound is exclusive, so exactly 0.33
    // already shows two waves.
    if (volume <= 0) return "speaker.slash.fill";
    if (volume < 0.33f) return "speaker.wave.1.fill";
    if (volume < 0.66f) return "speaker.wave.2.fill";
    return "speaker.wave.3.fill";
}

const char* PlaybookTransportRules::playSymbol(bool loading, bool playOnArrival, bool isPlaying, bool isAtEnd) {
    // While an item loads, the icon follows what will happen when it arrives, so a press can still
    // call off the playing. Pause also wins over the restart arrow when the picture is playing at
    // its end.
    if (loading ? playOnArrival : isPlaying) return "pause.fill";
    return isAtEnd ? "arrow.counterclockwise" : "play.fill";
}

// Without a position there is nothing to step back from, so the answer is false.
bool PlaybookTransportRules::canGoPrevious(std::optional<int> position) { return position && *position > 0; }

bool PlaybookTransportRules::canGoNext(std::optional<int> position, int count) {
    // A missing position counts as 0, so next is offered as soon as there are two items. With
    // three items, position 2 is the last: 2 < 2 is false.
    return position.value_or(0) < count - 1;
}

QString PlaybookTransportRules::counterText(int position, int count) {
    // Positions count from zero, so 2 of 12 reads "Item 3 of 12".
    return QStringLiteral("Item ") + QString::number(position + 1) + QStringLiteral(" of ") + QString::number(count);
}

// ---- Scrubber ----

PlaybookScrubber::PlaybookScrubber(PlaybookContent& content, QWidget* parent) : QWidget(parent), content_(content) {
    setObjectName(QStringLiteral("playbookScrubber"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
    setCursor(Qt::PointingHandCursor);
}

QSize PlaybookScrubber::sizeHint() const {
    return {200, kAreaHeight + 4 + QFontMetrics(scaledSystemFont(kLabelSize, QFont::Medium)).height()};
}

void PlaybookScrubber::refresh() {
    const auto [start, end] = content_.stageBounds();
    start_ = start;
    // A reversed range becomes an empty one. The length then reads zero, progress is 0 and a press
    // anywhere scrubs to `start_`.
    end_ = std::max(start, end);
    time_ = content_.currentTime();
    progress_ = PlaybookTransportRules::progress(time_, start_, end_);
    update();
}

QString PlaybookScrubber::elapsedText() const {
    return QString::fromStdString(clockText(PlaybookTransportRules::elapsed(time_, start_, end_)));
}

QString PlaybookScrubber::lengthText() const { return QString::fromStdString(clockText(end_ - start_)); }

void PlaybookScrubber::paintEvent(QPaintEvent*) {
    const ThemeColors& theme = ThemeManager::shared().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double width = this->width();
    const double trackTop = (kAreaHeight - kTrackHeight) / 2.0;
    const auto bar = [&](double length, const QColor& colour) {
        QPainterPath path;
        path.addRoundedRect(QRectF(0, trackTop, length, kTrackHeight), kTrackRadius, kTrackRadius);
        painter.fillPath(path, colour);
    };
    // Painted back to front: the full track, the played part over it, then the shadow and the
    // knob.
    bar(width, theme.secondaryBorder);
    bar(std::max(0.0, width * progress_), theme.accent);
    const double thumb = PlaybookTransportRules::kThumbSize;
    const QRectF knob(PlaybookTransportRules::thumbOffset(width, progress_), (kAreaHeight - thumb) / 2.0, thumb, thumb);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 77));
    // The shadow is the knob's circle moved down one pixel and grown by half a pixel on each side,
    // so its edge shows around the white knob.
    painter.drawEllipse(knob.translated(0, 1).adjusted(-0.5, -0.5, 0.5, 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);

    painter.setFont(scaledSystemFont(kLabelSize, QFont::Medium));
    painter.setPen(theme.tertiaryText);
    // The offset of 4 below the track area must match the one in `sizeHint`, or the labels would
    // be cut off in the fixed height.
    const QRectF labels(0, kAreaHeight + 4, width, height() - kAreaHeight - 4);
    painter.drawText(labels, Qt::AlignLeft | Qt::AlignTop, elapsedText());
    painter.drawText(labels, Qt::AlignRight | Qt::AlignTop, lengthText());
}

void PlaybookScrubber::scrubAt(double x) {
    // During a drag the pointer can leave the widget, so the ratio is held between 0 and 1. At
    // width 200 over a range of 10 to 30 seconds, x = 50 gives 0.25 and scrubs to 15; x = 260
    // scrubs to 30.
    double ratio = width() > 0 ? x / width() : 0;
    if (!std::isfinite(ratio) || ratio < 0) ratio = 0;
    ratio = std::min(ratio, 1.0);
    content_.scrub(start_ + (end_ - start_) * ratio);
}

void PlaybookScrubber::mousePressEvent(QMouseEvent* event) {
    // Other buttons go to the base class and leave `dragging_` unset, so their moves and releases
    // do not scrub.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    dragging_ = true;
    scrubAt(event->position().x());
}

void PlaybookScrubber::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) scrubAt(event->position().x());
}

void PlaybookScrubber::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go of another button in the middle of a drag does not end it.
    if (!dragging_ || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    dragging_ = false;
    // The release point is scrubbed to before `endScrub`, so the content closes the gesture on the
    // final position even when no move event came for it.
    scrubAt(event->position().x());
    content_.endScrub();
}

// ---- The column ----

PlaybookTransportBar::PlaybookTransportBar(PlaybookContent& content, PlaybookVoiceNotes* voiceNotes, QWidget* parent)
    : QWidget(parent), content_(content) {
    setObjectName(QStringLiteral("playbookTransport"));
    // The fullscreen button looks this function up at each click, so an owner can replace it after
    // construction. An empty function makes the click do nothing.
    onToggleFullscreen = [this] { content_.togglePresenting(); };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(12);
    scrubber_ = new PlaybookScrubber(content_, this);
    column->addWidget(scrubber_);
    auto* card = new TransportCard(this);
    card->add(makeControls());
    column->addWidget(card);
    details_ = new PlaybookDetailsRow(content_, voiceNotes, this);
    column->addWidget(details_);
    // The voice notes may be null; the details row is given the pointer as it is, but this call
    // takes a reference.
    if (voiceNotes) holdByVoiceNoteTake(*voiceNotes, this);
    // Needs every piece built above, since `refresh` uses them without null checks.
    refresh();
}

QWidget* PlaybookTransportBar::makeControls() {
    auto* controls = new QWidget;
    controls->setObjectName(QStringLiteral("playbookTransportControls"));
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto* inner = new QHBoxLayout;
    inner->setSpacing(8);
    // Sets the translated tooltip on the inner button and returns the piece with its own type, so
    // the result can go straight into a member.
    const auto tipped = [](auto* piece, const char* tip) {
        piece->button()->setToolTip(AppLanguage::string(tip));
        return piece;
    };
    previous_ = tipped(new TransportControlButton(QStringLiteral("backward.end.fill"), true,
                                                  [this] { content_.stepToPreviousItem(); }, controls),
                       "Previous item");
    auto* back = tipped(new TransportControlButton(QStringLiteral("gobackward.5"), false,
                                                   [this] { content_.seekStage(-PlaybookContent::kSkipSeconds); }, controls),
                        "Back 5 seconds");
    play_ = new TransportPlayButton([this] { content_.togglePlayback(); }, QStringLiteral("play.fill"), controls);
    play_->setObjectName(QStringLiteral("playbookPlayButton"));
    auto* forward = tipped(new TransportControlButton(QStringLiteral("goforward.5"), false,
                                                      [this] { content_.seekStage(PlaybookContent::kSkipSeconds); }, controls),
                           "Forward 5 seconds");
    next_ = tipped(new TransportControlButton(QStringLiteral("forward.end.fill"), true,
                                              [this] { content_.stepToNextItem(); }, controls),
                   "Next item");
    for (QWidget* each : std::initializer_list<QWidget*>{previous_, back, play_, forward, next_})
        inner->addWidget(each, 0, Qt::AlignVCenter);
    speed_ = new TransportSpeedControls(
        content_.rate(), [this](float rate) { content_.setRate(rate); }, [this](int frames) { content_.stepFrames(frames); },
        [this, controls](const QString& symbol, std::function<void()> action) -> QAbstractButton* {
            auto* step = new TransportControlButton(symbol, true, std::move(action), controls);
            // The speed controls ask for their step buttons through this factory. The bar keeps
            // them as well, so that `refresh` can disable them while there is no player.
            steps_.push_back(step);
            return step->button();
        },
        controls);
    inner->addWidget(speed_, 0, Qt::AlignVCenter);
    row->addLayout(inner);
    const float volume = content_.volume();
    volume_ = new TransportVolumeControl(
        volume <= 0, QString::fromLatin1(PlaybookTransportRules::speakerSymbol(volume)),
        Binding<float>{[this] { return content_.volume(); }, [this](float level) { content_.setVolume(level); }},
        [this] { content_.toggleMute(); }, controls);
    row->addWidget(volume_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(makePills(), 0, Qt::AlignVCenter);
    return controls;
}

QWidget* PlaybookTransportBar::makePills() {
    pills_ = new FormChoiceBox;
    pills_->setObjectName(QStringLiteral("playbookTransportPills"));
    pills_->row()->setSpacing(kPillSpacing);
    pills_->row()->setAlignment(Qt::AlignRight | Qt::AlignVCenter); // room to spare goes before the pills
    counter_ = new TransportCounterPill({}, pills_);
    counter_->setObjectName(QStringLiteral("playbookItemCounter"));
    videoPill_ = new TransportVideoPill(pills_);
    trim_ = new TrimControls(pills_);
    trim_->subject = [this] { return content_.trimSubject(); };
    trim_->announce = announceTrim;
    fullscreen_ = new TransportFullscreenButton(false, [this] {
        if (onToggleFullscreen) onToggleFullscreen();
    }, pills_);
    fullscreen_->setObjectName(QStringLiteral("playbookFullscreenButton"));
    for (QWidget* each : std::initializer_list<QWidget*>{counter_, videoPill_, trim_, fullscreen_})
        pills_->row()->addWidget(each, 0, Qt::AlignVCenter);
    // The pieces take their final sizes once styled, when first shown: measure the forms then.
    pills_->installEventFilter(this);
    // The wide form carries the counter and the trim labels; the narrow one drops both rather
    // than truncating anything.
    pills_->setForms({[this] {
                          // The counter and the video pill exclude each other: an item with a
                          // place in the merged order is counted, and a selected video without one
                          // gets the video pill. This is read when the form is applied, so a
                          // change of selection shows only after `remeasure`.
                          const bool counted = content_.currentMergedPosition().has_value();
                          counter_->setVisible(counted);
                          videoPill_->setVisible(!counted && content_.selectedVideoItem().has_value());
                          trim_->setShowLabels(true);
                          remeasureTrim();
                      },
                      [this] {
                          counter_->hide();
                          videoPill_->hide();
                          trim_->setShowLabels(false);
                          remeasureTrim();
                      }});
    return pills_;
}

void PlaybookTransportBar::remeasureTrim() {
    // The group measures its forms at once; the buttons' new sizes would otherwise reach it only
    // at the next layout pass.
    trim_->layout()->invalidate();
    // Tells the enclosing layout that the size hint has changed, after the group's own cached
    // sizes were dropped.
    trim_->updateGeometry();
}

bool PlaybookTransportBar::eventFilter(QObject* watched, QEvent* event) {
    // The filter only watches: it passes the event on to the base class, so the pills still handle
    // it themselves.
    if (watched == pills_ && (event->type() == QEvent::Show || event->type() == QEvent::FontChange ||
                              event->type() == QEvent::StyleChange))
        pills_->remeasure();
    return QWidget::eventFilter(watched, event);
}

void PlaybookTransportBar::refresh() {
    const PlaybookContent& content = content_;
    const auto& stage = content.stage();
    scrubber_->refresh();
    // Loading is recognised by the presence of a loading key, which makes the icon follow
    // `playOnArrival` rather than `isPlaying`.
    play_->setIcon(QString::fromLatin1(PlaybookTransportRules::playSymbol(
        stage.loadingKey().has_value(), stage.playOnArrival(), stage.isPlaying(), content.isAtEnd())));
    const float volume = content.volume();
    volume_->update(volume <= 0, QString::fromLatin1(PlaybookTransportRules::speakerSymbol(volume)));
    speed_->setRate(content.rate());
    for (TransportControlButton* step : steps_) step->setDisabled(stage.currentPlayer() == nullptr);
    // Counted from the two lists: the merged records of a long playlist are not copied each redraw.
    const PlaybookManager& manager = content.manager();
    const int count = static_cast<int>(manager.currentClips->size() + manager.currentCustomItems->size());
    const auto position = content.currentMergedPosition();
    previous_->setDisabled(!PlaybookTransportRules::canGoPrevious(position));
    next_->setDisabled(!PlaybookTransportRules::canGoNext(position, count));
    // The pills are measured again only when what they hold changes.
    const QString counted = position ? PlaybookTransportRules::counterText(*position, count) : QString();
    const bool video = !position && content.selectedVideoItem().has_value();
    // Going from item 3 to item 4 changes the text and so measures again, while a refresh during
    // playback of the same item does not.
    if (counted != shownCounter_ || video != shownVideo_) {
        shownCounter_ = counted;
        shownVideo_ = video;
        // The text is set before measuring, so that the wide form is judged by its new width.
        counter_->setText(counted);
        pills_->remeasure();
    }
    trim_->refresh();
    fullscreen_->setActive(content.isPresenting());
    details_->refresh();
}

} // namespace vantorel

// The playlist stage's transport: play and pause, skips, frame steps and speed on the staged clip or
// imported video, and stepping and browsing through the rows.
#include "screens/playlists/PlaylistTransport.h"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "engines/export/PlaylistVideoExporter.h"
#include "engines/playback/AnglePlayer.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/playlist/PlaylistManager.h"
#include "keys/MenuShortcut.h"
#include "playlist/PlaylistRows.h"
#include "screens/playlists/RowMenus.h"
#include "screens/playlists/TransportCard.h"
#include "screens/timeline/CustomVideoTimeBar.h"
#include "screens/timeline/SpeedPickerPopover.h"
#include "screens/timeline/TransportSpeedControls.h"
#include "screens/voice/VoiceNoteButton.h"
#include "services/AppLanguage.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "ui/ValueSlider.h"
#include "records/PlayerTimes.h"
#include "state/AppScreen.h"
#include "window/ProjectContext.h"

namespace vantorel {

namespace {

// The button symbols and tooltips in build() spell out the same 5 seconds, so a change here has to
// be made there as well.
constexpr double kPlaylistTransportSkipSeconds = 5;
// setPlaybackSpeed() stores the screen's rate under this key and takeScreenRate() looks it up
// again; both have to use the same key or the kept rate is not found.
std::string playlistTransportRateKey() { return std::string(toString(AppScreen::playlist)); }

// Starts as an icon without text. showVideoForm() adds or drops the label later, and the tooltip
// keeps naming the action while the label is gone.
QPushButton* playlistTransportTextButton(const char* symbol, const QString& tip, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setIcon(Symbols::tintedIcon(QString::fromLatin1(symbol), ThemeColors::current().primaryText));
    button->setToolTip(tip);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumWidth(28); // as wide as the row's round controls
    return button;
}

// The transport row, first that fits: its controls with the clip counter while they fit, else the
// same row without the counter; with forms set, the full form while it fits, else the compact one.
class PlaylistTransportRow final : public QWidget {
public:
    using QWidget::QWidget;
    // Takes no ownership and does not refit the row; call fit() afterwards. With null, fit()
    // leaves the former piece as it stands, so the caller decides whether that piece is visible.
    void setYielding(QWidget* yielding) { yielding_ = yielding; }
    // The row's full and compact forms (`apply(true)` sets up the full one); none: one form.
    void setForms(std::function<void(bool full)> apply) {
        // Forgetting the current form and the compact width makes the next fitForms() set up the
        // full form first and measure both forms anew, so no width from earlier forms is used.
        forms_ = std::move(apply);
        full_.reset();
        compactWidth_.reset();
    }

    // Reports the narrowest state the row can fall back to. If the full minimum were reported, a
    // parent layout would not make the row narrow enough for fit() to hide anything. With a
    // minimum of 500, a counter 80 wide and a spacing of 8, the row reports 412.
    QSize minimumSizeHint() const override {
        QSize least = QWidget::minimumSizeHint();
        if (yielding_ && !yielding_->isHidden()) least.rwidth() -= yieldingRoom();
        // The compact width counts once fitForms() has shown that form and measured it; until then
        // the shown form's minimum stands.
        if (forms_ && compactWidth_) least.setWidth(std::min(least.width(), *compactWidth_));
        return least;
    }
    // Shows or hides the yielding piece for the row's width; again after its text changed.
    void fit() {
        if (!layout()) return;
        // The form is settled before the yielding piece, because switching forms changes the
        // layout width measured below.
        if (forms_) fitForms();
        if (!yielding_) return;
        int whole = layout()->minimumSize().width();
        // A hidden widget takes no part in the layout's minimum, so its room is added back. The
        // threshold is then the same in both states: with 400 for the other controls, a counter 80
        // wide and a spacing of 8, it is 488 whether the counter shows or not, and the row does
        // not flip back and forth at one width.
        if (yielding_->isHidden()) whole += yieldingRoom();
        const bool fits = width() >= whole;
        // The two flags are equal exactly when the visibility is wrong: it fits but is hidden, or
        // it does not fit but is shown. In the other cases nothing is touched, which spares a
        // needless layout pass.
        if (fits == yielding_->isHidden()) yielding_->setVisible(fits);
    }

protected:
    // Covers changes of width. A changed text brings no resize by itself, so refresh() calls fit()
    // on its own after setting the counter.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        fit();
    }

private:
    // What the piece adds to the row: its own width and the one gap beside it. Needs a yielding
    // piece to be set; the size hint can be read while the piece is hidden.
    int yieldingRoom() const {
        const int spacing = layout() ? layout()->spacing() : 0;
        return yielding_->sizeHint().width() + spacing;
    }
    // The full form's width is measured while it is shown, the compact one's likewise.
    void fitForms() {
        // No form has been set up since setForms(): begin with the full one, since its width can
        // be measured only while it is shown.
        if (!full_) apply(true);
        if (*full_) fullWidth_ = layout()->minimumSize().width();
        // In the compact form this compares with the full width last measured. Say the full form
        // needs 620 and the compact one 430: at 500 the row turns compact and its reported minimum
        // can drop to 430, and at 620 the full form returns.
        const bool fits = width() >= fullWidth_;
        if (fits != *full_) apply(fits);
        if (!*full_) compactWidth_ = layout()->minimumSize().width();
    }
    // The callback changes texts and visibility, which Qt would otherwise lay out later.
    // Invalidating and activating the layout here makes the minimum width that fitForms() reads
    // next belong to the new form.
    void apply(bool full) {
        forms_(full);
        full_ = full;
        layout()->invalidate();
        layout()->activate();
    }

    QWidget* yielding_ = nullptr;
    std::function<void(bool full)> forms_;
    // Empty until a form has been applied since the last setForms().
    std::optional<bool> full_;
    int fullWidth_ = 0;
    std::optional<int> compactWidth_;
};

} // namespace

// The context, the manager and the imported-video stage are held by reference and must outlive
// this object. Apart from toggleProjection and isProjecting, the screen's callbacks are called
// here without a check, so they have to be set. The widgets come from build() and buildTimeBar(),
// and both must have run before refresh().
PlaylistTransport::PlaylistTransport(ProjectContext& context, PlaylistManager& manager, Stage& importedVideo,
                                     Screen screen, QObject* parent)
    : QObject(parent), context_(context), manager_(manager), importedVideo_(importedVideo), screen_(std::move(screen)) {}

CustomVideoTimeBar* PlaylistTransport::buildTimeBar(QWidget* parent) {
    // Starts with no player and an empty range; refreshTimeBar() binds it to whatever is on the
    // stage.
    timeBar_ = new CustomVideoTimeBar({}, 0, 0, parent);
    timeBar_->setObjectName(QStringLiteral("playlistTimeBar"));
    return timeBar_;
}

QWidget* PlaylistTransport::build() {
    // Created without a parent: the caller gives the row its place and thereby its owner. The
    // child controls take transport_ as their parent, so it is set before they are made.
    auto* shownRow = new PlaylistTransportRow;
    transport_ = shownRow;
    transport_->setObjectName(QStringLiteral("playlistTransport"));
    auto* row = new QHBoxLayout(transport_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const auto control = [this](const char* symbol, const QString& tip, std::function<void()> action) {
        auto* button = new TransportControlButton(QString::fromLatin1(symbol), false, std::move(action), transport_);
        button->button()->setToolTip(tip);
        return button;
    };
    previousButton_ = control("backward.end.fill", localized("Previous item"), [this] { previousItem(); });
    backButton_ = control("gobackward.5", localized("Back 5 seconds"), [this] { skip(-kPlaylistTransportSkipSeconds); });
    playButton_ = new TransportPlayButton([this] { togglePlayPause(); }, QStringLiteral("play.fill"), transport_);
    playButton_->setObjectName(QStringLiteral("playlistPlayButton"));
    forwardButton_ = control("goforward.5", localized("Forward 5 seconds"), [this] { skip(kPlaylistTransportSkipSeconds); });
    nextButton_ = control("forward.end.fill", localized("Next item"), [this] { nextItem(); });
    speed_ = new TransportSpeedControls(
        static_cast<float>(context_.playerManager().playbackRate()), [this](float rate) { setPlaybackSpeed(rate); },
        [this](int frames) { stepFrames(frames); },
        [this](const QString& symbol, std::function<void()> action) -> QAbstractButton* {
            auto* step = new TransportControlButton(symbol, false, std::move(action), transport_);
            // Only its button moves into the speed controls: the empty frame left behind would lie
            // over the row's first buttons and take their clicks.
            step->hide();
            // Kept so that refresh() can disable the frame steps while there is nothing to step
            // through.
            steps_.push_back(step);
            return step->button();
        },
        transport_);
    auto& players = context_.playerManager();
    volume_ = new TransportVolumeControl(
        players.isMuted(), QString::fromLatin1(PlaylistScreenRules::speakerIcon(players.volume())),
        Binding<float>{[this] { return static_cast<float>(context_.playerManager().volume()); },
                       [this](float volume) {
                           auto& players = context_.playerManager();
                           players.setVolume(volume);
                           // The game players' manager holds the volume for both kinds of footage.
                           // The imported video's player counts on a scale a hundred times larger,
                           // so 0.4 becomes 40, and it is read back from the manager so that both
                           // follow one value.
                           if (MediaPlayer* player = importedVideo_.currentPlayer()) player->setVolume(players.volume() * 100);
                           screen_.refreshTransport();
                       }},
        [this] {
            context_.playerManager().toggleMute();
            // Copies the manager's new state instead of toggling the video's own flag, so the two
            // cannot end up opposite.
            if (MediaPlayer* player = importedVideo_.currentPlayer()) player->setMuted(context_.playerManager().isMuted());
            screen_.refreshTransport();
        },
        transport_);
    volume_->slider()->setToolTip(localized("Volume"));
    trimIn_ = playlistTransportTextButton("go-first", QString::fromStdString(MenuShortcuts::title(TrimShortcut::trimIn)), transport_);
    trimOut_ = playlistTransportTextButton("go-last", QString::fromStdString(MenuShortcuts::title(TrimShortcut::trimOut)), transport_);
    voiceButton_ = new VoiceNoteButton({}, transport_);
    // The button gets no place in this row's layout here; the screen receives it, and refresh()
    // asks the screen to update it.
    screen_.takeVoiceButton(voiceButton_);
    for (QWidget* w : std::initializer_list<QWidget*>{previousButton_, backButton_, playButton_, forwardButton_,
                                                      nextButton_, speed_, volume_})
        row->addWidget(w, 0, Qt::AlignVCenter);
    // The seven controls above fill places 0 to 6, so this is 7, the place right after the volume
    // where a clip's trim buttons go. refresh() also tells from it which layout the row is in, so
    // a control added above must come before this line.
    trimIndex_ = row->count();
    row->addStretch();
    buildVideoTrimGroup(row);
    // The subject is asked for through the screen when a trim runs, not when the button is built,
    // so a press applies to what is on the stage at that moment.
    const auto trim = [this](TrimShortcut shortcut) {
        TrimTarget target;
        target.subject = [this] { return screen_.trimSubject(); };
        target.announce = [this](const TrimMessage& message) { screen_.announceTrim(message); };
        target.run(shortcut);
    };
    trimIn_->setObjectName(QStringLiteral("playlistTrimIn"));
    connect(trimIn_, &QPushButton::clicked, this, [trim] { trim(TrimShortcut::trimIn); });
    connect(trimOut_, &QPushButton::clicked, this, [trim] { trim(TrimShortcut::trimOut); });
    timeLabel_ = new QLabel(transport_);
    // The card is black in either theme: its time reads in the dark palette's colour.
    timeLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(ThemeColors::dark().secondaryText.name()));
    counter_ = new TransportCounterPill({}, transport_); // keeps the object name its pill style draws by
    row->addWidget(timeLabel_, 0, Qt::AlignVCenter);
    row->addWidget(counter_, 0, Qt::AlignVCenter);
    shownRow->setYielding(counter_);
    return transport_;
}

// Puts the trim buttons into the row, so build() must have created them first. They begin in the
// video's position, behind the stretch; the first refresh() on another stage moves them forward.
void PlaylistTransport::buildVideoTrimGroup(QHBoxLayout* row) {
    // The imported video's group at the row's end: the pill, the trim buttons, the projection.
    videoPill_ = new TransportVideoPill(transport_);
    videoPill_->setObjectName(QStringLiteral("playlistVideoPill"));
    project_ = new TransportFullscreenButton(false, [this] {
        if (screen_.toggleProjection) screen_.toggleProjection();
    }, transport_);
    project_->setObjectName(QStringLiteral("playlistProjectButton"));
    row->addWidget(videoPill_, 0, Qt::AlignVCenter);
    row->addWidget(trimIn_, 0, Qt::AlignVCenter);
    row->addWidget(trimOut_, 0, Qt::AlignVCenter);
    row->addWidget(project_, 0, Qt::AlignVCenter);
    videoPill_->hide();
    project_->hide();
}

// Called by the row when it picks a form, and by refresh() directly when the stage leaves an
// imported video.
void PlaylistTransport::showVideoForm(bool full) {
    // The full form carries the pill and the trim buttons' labels; the compact one drops both.
    videoPill_->setVisible(full);
    for (auto [button, shortcut] : {std::pair{trimIn_, TrimShortcut::trimIn}, std::pair{trimOut_, TrimShortcut::trimOut}})
        button->setText(full ? QString::fromStdString(MenuShortcuts::title(shortcut)) : QString());
}

// Binds the bar to the footage on the stage and returns early when that succeeds. Whatever falls
// through, such as a stage without footage, a missing clip or a video whose player is not there
// yet, ends with an unbound, hidden bar.
void PlaylistTransport::refreshTimeBar(PlaylistScreenRules::Stage stage) {
    if (stage == PlaylistScreenRules::Stage::clip) {
        if (const auto* clip = screen_.stagedClip()) {
            SyncedVideoPlayerManager* players = &context_.playerManager();
            timeBar_->setPlayer({players, [players] { return players->currentTime(); },
                                 [players](double seconds) { players->seek(seconds); }});
            // Entries keep milliseconds, the bar takes seconds. The larger of the two ends keeps
            // the range from running backwards: a start of 5000 with an end of 3000 gives 5.0 to
            // 5.0.
            timeBar_->setRange(static_cast<double>(clip->effectiveStartMs()) / 1000.0,
                               std::max(clip->effectiveStartMs(), clip->effectiveEndMs()) / 1000.0);
            timeBar_->show();
            return;
        }
    } else if (stage == PlaylistScreenRules::Stage::customVideo && importedVideo_.shown()) {
        if (MediaPlayer* player = importedVideo_.currentPlayer()) {
            // The bar seeks to keyframes, which is quicker while dragging but may land beside the
            // asked time; skipCustomVideo() seeks exactly. The player's pointer is captured, so
            // the bar has to be bound again when the player changes.
            timeBar_->setPlayer({player, [player] { return player->currentTime(); },
                                 [player](double seconds) { player->seek(seconds, MediaPlayer::SeekMode::keyframe); }});
            timeBar_->setRange(importedVideo_.shown()->window.start, importedVideo_.shown()->window.end);
            timeBar_->show();
            return;
        }
    }
    timeBar_->setPlayer({});
    timeBar_->hide();
}

// Brings the whole row in line with the selection, the stage and the players. It rereads
// everything, so the actions here call the screen's refreshTransport after changing state. The fit
// at the end must come last, because the counter's text, the trim buttons' place and the forms all
// affect the width.
void PlaylistTransport::refresh() {
    screen_.refreshVoiceButton();
    const auto& rows = screen_.rows();
    const auto selected = selectedRowIndex(rows, manager_.selectedCustomItem.get(), manager_.selectedClipIndex.get());
    const auto count = static_cast<int64_t>(rows.size());
    const auto stage = screen_.stageShown();
    const bool transportShown = stage == PlaylistScreenRules::Stage::clip ||
                                stage == PlaylistScreenRules::Stage::customVideo ||
                                stage == PlaylistScreenRules::Stage::customItem;
    transport_->setVisible(transportShown);
    screen_.showTransportCard(transportShown);
    previousButton_->setDisabled(!(selected && *selected > 0));
    // No selection counts as row 0 here. With 3 rows the button goes dead at row 2; with one row
    // or none it is dead from the start.
    nextButton_->setDisabled(selected.value_or(0) >= count - 1);
    auto& players = context_.playerManager();
    const bool video = stage == PlaylistScreenRules::Stage::customVideo;
    // A video still loading shows whether it will play once it is there.
    const bool playing = video ? (importedVideo_.loadingKey() ? importedVideo_.playOnArrival() : importedVideo_.isPlaying())
                               : players.isPlaying() || players.stoppedBySwitch();
    screen_.laserPaused(!players.isPlaying());
    // The replay arrow is for the game players at their end; an imported video shows the plain
    // play symbol there.
    const QString playSymbol = playing                        ? QStringLiteral("pause.fill")
                               : !video && players.isAtEnd() ? QStringLiteral("arrow.counterclockwise")
                                                              : QStringLiteral("play.fill");
    playButton_->setIcon(playSymbol);
    playButton_->button()->setToolTip(playing ? localized("Pause") : localized("Play"));
    speed_->setRate(static_cast<float>(players.playbackRate()));
    // Nothing to step through on a custom item's picture or card.
    // The video's skips and steps wait for its player.
    const bool playable = stage == PlaylistScreenRules::Stage::clip || (video && importedVideo_.currentPlayer());
    for (TransportControlButton* step : steps_) step->setDisabled(!playable);
    backButton_->setDisabled(video && !importedVideo_.currentPlayer());
    forwardButton_->setDisabled(video && !importedVideo_.currentPlayer());
    // A video's trim buttons stand in its group at the row's end, labelled where they fit, beside
    // its pill and projection button; a clip's stand after the volume.
    auto* shownRow = static_cast<PlaylistTransportRow*>(transport_);
    auto* row = static_cast<QHBoxLayout*>(transport_->layout());
    // True when the trim buttons stand in the wrong place for this stage. A clip's trim-in button
    // is at 7, which is not above trimIndex_; a video's is at 9, behind the stretch and the pill.
    // The buttons move only on a change between the two, not at every refresh.
    if (video != (row->indexOf(trimIn_) > trimIndex_)) {
        row->removeWidget(trimIn_);
        row->removeWidget(trimOut_);
        // Looked up after both buttons are out, since removing them shifts the places behind them.
        const int at = video ? row->indexOf(project_) : trimIndex_;
        // Both go in at the same place, the trim-out button first; the trim-in button then pushes
        // it one further and ends up in front.
        row->insertWidget(at, trimOut_, 0, Qt::AlignVCenter);
        row->insertWidget(at, trimIn_, 0, Qt::AlignVCenter);
        project_->setVisible(video);
        if (video) {
            shownRow->setForms([this](bool full) { showVideoForm(full); });
        } else {
            shownRow->setForms(nullptr);
            // With the forms gone the row no longer calls this, so the labels and the pill are
            // dropped by hand.
            showVideoForm(false);
        }
    }
    if (video) project_->setActive(screen_.isProjecting && screen_.isProjecting());
    // An imported video can be trimmed only while the screen names a subject for it; on other
    // stages the buttons stay enabled.
    const bool trimmable = !video || screen_.trimSubject().has_value();
    trimIn_->setEnabled(trimmable);
    trimOut_->setEnabled(trimmable);
    refreshTimeBar(stage);
    volume_->update(players.isMuted(), QString::fromLatin1(PlaylistScreenRules::speakerIcon(players.volume())));
    volume_->muteButton()->setToolTip(players.isMuted() ? localized("Unmute") : localized("Mute"));
    if (stage == PlaylistScreenRules::Stage::clip) {
        counter_->setText(localized("Clip %lld of %lld",
                                    {static_cast<long long>(PlaylistScreenRules::clipCounterPosition(
                                         rows, manager_.enrichedClips.get(), manager_.selectedClipIndex.get())),
                                     static_cast<long long>(manager_.enrichedClips->size())}));
        if (const auto* clip = screen_.stagedClip()) {
            // Time within the entry, not within the file. For a clip starting at 12000 ms and
            // lasting 8000 ms, a player at 15.5 s gives 3500; a position before the start gives 0
            // and one past the end gives 8000.
            const auto now = static_cast<int64_t>(players.currentTime() * 1000);
            const int64_t into = std::clamp<int64_t>(now - clip->effectiveStartMs(), 0, clip->effectiveDurationMs());
            timeLabel_->setText(QString::fromStdString(PlaylistScreenRules::clockText(into) + " / " +
                                                       PlaylistScreenRules::clockText(clip->effectiveDurationMs())));
        }
    } else {
        // Counts all rows, whereas the clip text above counts clips alone. The row index starts at
        // 0, hence the added one.
        counter_->setText(localized("Item %lld of %lld", {static_cast<long long>(selected.value_or(0) + 1),
                                                          static_cast<long long>(count)}));
        timeLabel_->clear();
    }
    // The video's row ends in its trim group, not in a counter.
    if (video) counter_->hide();
    // Without the null, the fit below would show the counter again wherever the row has room for
    // it.
    shownRow->setYielding(video ? nullptr : counter_);
    shownRow->fit();
}

// The next row in the given direction, or none when the step has to stop. A missing start is
// passed on as -1, the place before the first row.
std::optional<int64_t> PlaylistTransport::stepTarget(bool forward, std::optional<int64_t> from) const {
    const auto answer = PlaylistStepTarget::next(from.value_or(-1),
                                                 forward ? PlaylistStepTarget::Direction::forward
                                                         : PlaylistStepTarget::Direction::backward,
                                                 static_cast<int64_t>(manager_.orderedItems().size()));
    return answer.stop ? std::nullopt : std::optional(answer.index);
}

// Without a selection this steps back from row 0, while nextItem() steps forward from before the
// first row. Both start the new row playing.
void PlaylistTransport::previousItem() {
    if (const auto row = stepTarget(false, manager_.selectedRowIndex().value_or(0))) screen_.showRow(*row, true);
}

void PlaylistTransport::nextItem() {
    if (const auto row = stepTarget(true, manager_.selectedRowIndex())) screen_.showRow(*row, true);
}

// Answers for the footage on the stage, so stepToNextItem() can carry the playing state over to
// the next row.
bool PlaylistTransport::transportIsPlaying() const {
    // While the video loads: whether it will play once it is there.
    if (screen_.stageShown() == PlaylistScreenRules::Stage::customVideo)
        return importedVideo_.loadingKey() ? importedVideo_.wantsPlaying() : importedVideo_.isPlaying();
    const auto& players = context_.playerManager();
    return players.isPlaying() || players.stoppedBySwitch();
}

// Moves through the rows without starting playback, unlike previousItem() and nextItem().
void PlaylistTransport::browseItems(bool forward) {
    if (const auto row = stepTarget(forward, manager_.selectedRowIndex())) screen_.showRow(*row, false);
}

void PlaylistTransport::stepToNextItem() {
    // Read before the step, because showing another row changes the stage this answer depends on.
    const bool playing = transportIsPlaying();
    if (const auto next = stepTarget(true, manager_.selectedRowIndex())) screen_.showRow(*next, playing);
}

// Either returns to the start of the current footage or goes to the row before it, depending on
// how far into its window playback is and whether it is running. The restart is just a seek; the
// earlier row is shown without autoplay. Does nothing without a selected row.
void PlaylistTransport::stepToPreviousItem() {
    const auto row = manager_.selectedRowIndex();
    if (!row) return;
    const auto goBack = [&] {
        if (const auto previous = stepTarget(false, *row)) screen_.showRow(*previous, false);
    };
    if (screen_.stageShown() == PlaylistScreenRules::Stage::customVideo) {
        MediaPlayer* player = importedVideo_.currentPlayer();
        // While the video has no player or window there is no position to judge by, so the step
        // goes straight to the row before.
        if (!player || !importedVideo_.shown()) return goBack();
        const double start = importedVideo_.shown()->window.start;
        if (PlaylistScreenRules::stepBackRestarts(player->currentTime() - start, !player->isPaused()))
            player->seek(start);
        else
            goBack();
        return;
    }
    const PlaylistClipWithMetadata* clip = screen_.stagedClip();
    if (!clip) return goBack();
    auto& players = context_.playerManager();
    // Positions are judged from the entry's start, not the file's: a clip starting at 12 s with
    // its player at 15.5 s is 3.5 s in.
    const double start = static_cast<double>(clip->effectiveStartMs()) / 1000.0;
    if (PlaylistScreenRules::stepBackRestarts(players.currentTime() - start,
                                              players.isPlaying() || players.stoppedBySwitch()))
        players.seek(start, true);
    else
        goBack();
}

// An imported video is handled on its own player, even during a presentation. Otherwise a running
// presentation takes the press before the staged clip does. Each path ends by refreshing the
// transport.
void PlaylistTransport::togglePlayPause() {
    if (screen_.stageShown() == PlaylistScreenRules::Stage::customVideo) {
        if (importedVideo_.loadingKey()) {
            importedVideo_.togglePlayOnArrival(); // it plays, or not, once it is there
        } else if (MediaPlayer* player = importedVideo_.currentPlayer(); player && !player->isPaused()) {
            player->pause();
        } else if (player) {
            // At the window's end Play starts it over.
            const auto& shown = importedVideo_.shown();
            // The last 0.2 s count as the end, so a stop slightly short of it also starts over. In
            // a window from 10 to 30, a press at 29.85 seeks to 10 and then plays; a press at 29
            // plays on from there.
            if (shown && player->currentTime() >= shown->window.end - 0.2) player->seek(shown->window.start);
            player->play();
        }
        screen_.refreshTransport();
        return;
    }
    if (manager_.presentationMode->isEnabled) {
        screen_.togglePresentedPlayback();
    } else if (const PlaylistClipWithMetadata* clip = screen_.stagedClip()) {
        screen_.toggleClipPlayback(*clip);
    }
    screen_.refreshTransport();
}

// Without a staged clip this does nothing, so the skip buttons have no effect on a slide even
// though they stay enabled.
void PlaylistTransport::skip(double seconds) {
    if (screen_.stageShown() == PlaylistScreenRules::Stage::customVideo) return skipCustomVideo(seconds);
    const PlaylistClipWithMetadata* clip = screen_.stagedClip();
    if (!clip) return;
    auto& players = context_.playerManager();
    // The units differ: the current time and the skip are in seconds, the entry's bounds in
    // milliseconds.
    players.seek(PlaylistScreenRules::skipTarget(players.currentTime(), seconds, clip->effectiveStartMs(),
                                                 clip->effectiveEndMs()));
}

void PlaylistTransport::skipCustomVideo(double seconds) {
    MediaPlayer* player = importedVideo_.currentPlayer();
    const auto& shown = importedVideo_.shown();
    if (!player || !shown) return;
    const auto& window = shown->window;
    double target = player->currentTime() + seconds;
    // Keeps the target inside the window. For 10 to 30, going 5 forward from 28 gives 30 and 5
    // back from 12 gives 10. A time that is not a finite number goes to the start, because
    // clamping would let NaN through to the seek.
    target = std::isfinite(target) ? std::clamp(target, window.start, window.end) : window.start;
    // Exact inside the window too: a keyframe seek could show a frame from before its start.
    player->seek(target, MediaPlayer::SeekMode::exact);
}

// Pauses before stepping, so running playback does not carry the picture past the frame asked for.
void PlaylistTransport::stepFrames(int frames) {
    if (screen_.stageShown() == PlaylistScreenRules::Stage::customVideo) {
        if (MediaPlayer* player = importedVideo_.currentPlayer()) {
            player->pause();
            player->stepFrames(frames);
        }
        return;
    }
    auto& players = context_.playerManager();
    players.pause();
    players.step(frames);
    // A step never shows footage outside the entry: it lands back on the window's edge.
    const PlaylistClipWithMetadata* clip = screen_.stagedClip();
    AnglePlayer* active = players.player(players.activePlayerIndex());
    if (!clip || !active) return;
    const double start = static_cast<double>(clip->effectiveStartMs()) / 1000.0;
    const double end = static_cast<double>(clip->effectiveEndMs()) / 1000.0;
    // Asks the active angle's player itself where the step landed. In an entry from 12 to 20 s,
    // landing at 11.96 seeks back to 12 and landing at 20.04 seeks to 20.
    const double landed = active->reportedTime();
    if (landed < start) players.seek(start, true);
    else if (landed > end) players.seek(end, true);
}

// Turns seconds into frames at the rate of the footage on the stage, then goes through
// stepFrames(), so the pause and the entry's edges apply here too. An imported video without a
// player is left alone.
void PlaylistTransport::stepFramesBySeconds(double seconds) {
    if (screen_.stageShown() == PlaylistScreenRules::Stage::customVideo) {
        if (MediaPlayer* player = importedVideo_.currentPlayer())
            stepFrames(static_cast<int>(VideoTransportKeys::frameCount(seconds, player->frameRate())));
        return;
    }
    stepFrames(static_cast<int>(VideoTransportKeys::frameCount(seconds, context_.playerManager().detectedFrameRate())));
}

// Sets the rate on the game players, keeps it for this screen and passes it to the imported
// video's player. The video's rate is held between 0.25 and 8, so 16 reaches it as 8, while the
// game players and the kept value take the number as given.
void PlaylistTransport::setPlaybackSpeed(double rate) {
    auto& players = context_.playerManager();
    players.setPlaybackRate(rate);
    players.playbackRateByScreen[playlistTransportRateKey()] = rate;
    if (MediaPlayer* player = importedVideo_.currentPlayer()) player->setRate(std::clamp(rate, 0.25, 8.0));
    screen_.refreshTransport();
}

// Puts the rate last set on this screen back on the game players, or 1.0 if none was set. It
// neither touches the imported video's player nor refreshes the row.
void PlaylistTransport::takeScreenRate() {
    auto& players = context_.playerManager();
    const auto kept = players.playbackRateByScreen.find(playlistTransportRateKey());
    players.setPlaybackRate(kept == players.playbackRateByScreen.end() ? 1.0 : kept->second);
}

} // namespace vantorel

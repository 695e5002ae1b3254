/*
 * Builds the panel that lies over a screen while a voice note is taken, and turns its buttons and
 * keys into calls on the take or on the owner's keep and discard callbacks. The take's phase is
 * boiled down to a plain panel description, which the view paints again after a change of the
 * take; the recorder's own signal moves just the time and level. A cover object watches the holder
 * and creates or retires the view as a take appears, is replaced or goes. The view must be
 * attached to the window's covers and keys before it is shown, because showing it queues the
 * take's preparation, and released before it is deleted.
 */
#include "screens/voice/VoiceNoteTakeView.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "keys/ShortcutStore.h"
#include "keys/WindowKeyRouter.h"
#include "platform/media/SoftwareVideoRenderer.h"
#include "records/MinutesSeconds.h"
#include "services/AppLanguage.h"
#include "state/CoverKeys.h"
#include "state/ScreenCovers.h"
#include "ui/Alerts.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

using Stage = VoiceNoteTake::Stage;

const QColor kWarning(QStringLiteral("#f5c14e"));
const QColor kRed(QStringLiteral("#ff3b30"));

// Panel fields carry catalogue keys, so the lookup happens at painting time rather than when the
// panel description is made.
QString text(const std::string& key) { return AppLanguage::string(key.c_str()); }

// Holding counts as live because only the picture stands still. The panel, the record button and
// Escape share this test, so they agree on when there is a recording to keep or lose.
bool recordingOrHolding(const VoiceNoteTake& take) {
    return take.phase().is(Stage::recording) || take.phase().is(Stage::holding);
}

// The picture of the take: the clip's frames, a spinner while preparing, the countdown's number
// and the red progress line along the bottom.
class TakePicture final : public QWidget {
public:
    // The take is held by reference: the view that creates this widget keeps it alive with its
    // shared pointer.
    TakePicture(VoiceNoteTake& take, QWidget* parent) : QWidget(parent), take_(take), spin_(new QTimer(this)) {
        // Qt no longer clears the background with this attribute, so paintEvent must cover the
        // whole widget itself; its black fill does that.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // With 30 degrees a tick, twelve ticks of 80 ms make one turn in 960 ms.
        spin_->setInterval(80);
        connect(spin_, &QTimer::timeout, this, [this] {
            angle_ = (angle_ + 30) % 360;
            update();
        });
        // A take without a frame source is allowed; the clock signal below then still drives the
        // repaints.
        if (auto* frames = take.frames())
            connect(frames, &SoftwareVideoRenderer::frameReady, this, qOverload<>(&QWidget::update));
        // The progress line follows the clip's time, which can move without a new frame.
        connect(&take.picture(), &StretchPlayer::timeChanged, this, qOverload<>(&QWidget::update));
        // An invalid timer stands for "no growth running", and paintEvent then draws the number at
        // full size.
        grow_.invalidate();
    }

    // Called from the view's refresh, so it may run many times within one phase and must change
    // only what differs. The spinner timer is started only when idle, since starting a running
    // QTimer begins its interval afresh and frequent calls could hold back its ticks.
    void follow() {
        const bool preparing = take_.phase().is(Stage::preparing) && !showsPicture();
        if (preparing && !spin_->isActive()) spin_->start();
        if (!preparing) spin_->stop();
        // Zero stands for "no number". Growth restarts only when the number differs, so 3 to 2
        // grows anew while a second refresh at 2 leaves the running growth alone.
        const int count = take_.phase().is(Stage::countdown) ? take_.phase().count : 0;
        if (count != shownCount_) {
            shownCount_ = count;
            grow_.start();
            // Growth lasts 200 ms; this later repaint makes sure the number ends at full size even
            // if the chain of repaints in paintEvent has stopped.
            if (count > 0) QTimer::singleShot(220, this, qOverload<>(&QWidget::update));
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), Qt::black);
        if (showsPicture() && take_.frames()) {
            // The renderer may have no frame yet, and the black fill then stays.
            const QImage image = take_.frames()->image();
            if (!image.isNull()) {
                // Fits the whole frame and centres it, leaving black bars: 1920 × 1080 in an 800 ×
                // 600 widget becomes 800 × 450, drawn 75 down from the top.
                const QSizeF fitted = QSizeF(image.size()).scaled(size(), Qt::KeepAspectRatio);
                const QRectF target((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(),
                                    fitted.height());
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.drawImage(target, image);
            }
        } else if (spin_->isActive()) {
            p.setPen(QPen(QColor(255, 255, 255, 200), 2));
            // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the negative
            // start makes the spinner turn clockwise. The span of 270 degrees leaves a quarter
            // open, which makes the turning visible.
            p.drawArc(QRectF(width() / 2.0 - 9, height() / 2.0 - 9, 18, 18), -angle_ * 16, 270 * 16);
        }
        if (shownCount_ > 0) {
            // Size and opacity both follow this share: 100 ms after the change the number is at
            // half size and half opaque.
            const double grown = grow_.isValid() ? std::min(1.0, grow_.elapsed() / 200.0) : 1.0;
            // Each paint during growth asks for the next one about 16 ms later, so the animation
            // needs no timer of its own and ends by itself at 1.0.
            if (grown < 1.0) QTimer::singleShot(16, this, qOverload<>(&QWidget::update));
            QFont font = QApplication::font();
            font.setPixelSize(96);
            font.setBold(true);
            p.save();
            p.translate(rect().center());
            // The tiny floor keeps the scale from being exactly zero in the first paint, which
            // would give a transform that cannot be inverted.
            p.scale(std::max(0.00001, grown), std::max(0.00001, grown));
            p.setOpacity(grown);
            p.setFont(font);
            const QRectF box(-100, -70, 200, 140);
            // The half-transparent black copy, 3 lower, goes first so that the white number lies
            // over it and stays readable on a bright frame.
            p.setPen(QColor(0, 0, 0, 128));
            p.drawText(box.translated(0, 3), Qt::AlignCenter, QString::number(shownCount_));
            p.setPen(Qt::white);
            p.drawText(box, Qt::AlignCenter, QString::number(shownCount_));
            p.restore();
        }
        // Drawn last to lie over the frame. An empty range gives a share of 0, so nothing shows
        // before the clip has a length.
        const auto range = take_.picture().range();
        const double f = voiceNoteTakeProgress(take_.picture().time(), range.first, range.second);
        p.fillRect(QRectF(0, height() - 3, width() * f, 3), QColor(255, 59, 48, 217));
    }

private:
    bool showsPicture() const { return !take_.picture().isLoading() && !take_.picture().problem(); }

    VoiceNoteTake& take_;
    QTimer* spin_;
    int angle_ = 0;
    int shownCount_ = 0;
    QElapsedTimer grow_;
};

// The round record button: a white ring with a red dot, or a red square while recording.
class RecordButton final : public QToolButton {
public:
    explicit RecordButton(QWidget* parent) : QToolButton(parent) {
        setFixedSize(44, 44);
        setCursor(Qt::PointingHandCursor);
        setAutoRaise(true);
    }
    void setStops(bool stops) {
        stops_ = stops;
        update();
    }
    bool stops() const { return stops_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(isEnabled() ? 1.0 : 0.4);
        const QPointF c = QRectF(rect()).center();
        p.setPen(QPen(QColor(255, 255, 255, 217), 3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, 18.5, 18.5);
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        if (stops_)
            p.drawRoundedRect(QRectF(c.x() - 8, c.y() - 8, 16, 16), 4, 4);
        else
            p.drawEllipse(c, 15, 15);
    }
    // Only the round part takes clicks, not the corners of the 44 × 44 square. The ring's radius
    // of 18.5 plus half its 3-wide pen gives the 20 used here; a click at (2, 2) is about 28 from
    // the centre and is refused.
    bool hitButton(const QPoint& pos) const override {
        return QLineF(QRectF(rect()).center(), pos).length() <= 20;
    }

private:
    bool stops_ = false;
};

// Takes the first listed source as the input and joins its format and device into one label.
// Without sources the label is empty.
QString defaultInputName() {
    const auto sources = AudioCapture::systemSources();
    if (sources.empty()) return {};
    return QString::fromStdString(sources.front().format + " " + sources.front().device);
}

// The desktop's sound settings programs, the first found is opened.
const std::vector<QStringList>& soundSettingsPrograms() {
    // In each entry the first string is the program and the rest are its arguments. Order is
    // preference, and both the check for a program and the opening walk this same list.
    static const std::vector<QStringList> programs = {{QStringLiteral("pavucontrol")},
                                                      {QStringLiteral("gnome-control-center"), QStringLiteral("sound")},
                                                      {QStringLiteral("systemsettings"), QStringLiteral("kcm_pulseaudio")}};
    return programs;
}

} // namespace

// ---- Rules ----

VoiceNoteTakePanel VoiceNoteTakePanel::of(const VoiceNoteTake& take) {
    // Reads the take and changes nothing, so it can be called at any moment; the view calls it
    // afresh for painting and for deciding what the leading button does.
    VoiceNoteTakePanel panel;
    const auto phase = take.phase();
    const bool live = recordingOrHolding(take);
    panel.showsMeter = live;
    switch (phase.stage) {
    case Stage::preparing:
        panel.status = take.isAskingForMicrophone() ? "Waiting for you to allow the microphone" : "Getting the clip ready";
        break;
    case Stage::ready:
    case Stage::countdown: panel.status = "The clip plays with its sound off while you talk."; break;
    case Stage::recording:
    case Stage::holding:
        // The order of these tests is their priority. Silence comes first because it means the
        // recording is losing the voice: with a silent microphone and a held frame, the warning
        // shows and not "Frame held".
        if (take.isSilent()) {
            panel.status = "No sound from the microphone. Check it isn't muted.";
            panel.statusIsWarning = true;
        } else if (take.isPastTheEnd()) {
            panel.status = "End of clip. Keep talking, or press Done.";
        } else if (phase.is(Stage::holding)) {
            panel.status = "Frame held · still recording";
        } else {
            panel.status = "Hold Frame stops the picture while you keep talking.";
        }
        break;
    case Stage::denied:
        panel.status = "Vantorel can't use the microphone — allow it in the desktop's sound settings.";
        panel.statusIsWarning = true;
        break;
    case Stage::failed:
        panel.status = "The voice note couldn't be recorded. Try again.";
        panel.statusIsWarning = true;
        break;
    }
    // The countdown is treated like a recording here, so leaving it asks first. What falls through
    // to the last branch is denied and failed, where there is nothing left to cancel. Escape in
    // handleKey makes the same split between asking and leaving at once, so the two must be
    // changed together.
    if (phase.is(Stage::countdown) || live) {
        panel.leading = Leading::discardAsking;
        panel.leadingTitle = "Discard";
    } else if (phase.is(Stage::preparing) || phase.is(Stage::ready)) {
        panel.leading = Leading::cancel;
        panel.leadingTitle = "Cancel";
    } else {
        panel.leading = Leading::close;
        panel.leadingTitle = "Close";
    }
    // The button is off while preparing, during the countdown and after a refusal or failure.
    // While live it stays on, because it is then the way to finish.
    panel.recordEnabled = phase.is(Stage::ready) || live;
    panel.recordShowsStop = live;
    panel.recordHelp = live ? "Done — keep the voice note (Return)" : "Record (Return)";
    panel.holdShown = live;
    panel.holdIsPlayOn = phase.is(Stage::holding);
    // The second half keeps the button usable once a frame is held, even if the take would not
    // allow a new hold at that point; otherwise the picture could not be let go with it.
    panel.holdEnabled = take.canHold() || phase.is(Stage::holding);
    panel.offersOpenSettings = phase.is(Stage::denied);
    // At most one of the two offers is set, and neither while live, so the link's wording in
    // refresh is never ambiguous.
    panel.offersSoundSettings = !phase.is(Stage::denied) && !live;
    return panel;
}

double voiceNoteTakeProgress(double time, double start, double end) {
    // An end before the start is raised to the start, giving an empty range and a result of 0. The
    // negated comparison below also catches a bound that is not a number.
    end = std::max(end, start);
    if (!std::isfinite(time) || !(end > start)) return 0;
    // The last tenth of a second counts as finished, so the line reaches the edge even if the
    // clock stops just short. For 10 to 14, a time of 12 gives 0.5 and 13.95 gives 1. In a clip
    // shorter than 0.1 s, every time from the start on gives 1.
    if (time >= std::max(end - 0.1, start)) return 1;
    return std::clamp((time - start) / (end - start), 0.0, 1.0);
}

std::string voiceNoteMeterText(double elapsed) {
    return minutesSecondsText(elapsed) + " / " + minutesSecondsText(VoiceNoteRecorder::kLimitSeconds);
}

// Only looks the programs up and starts none, so refresh can use it to decide whether the settings
// link is shown.
bool hasDesktopSoundSettings() {
    return std::ranges::any_of(soundSettingsPrograms(), [](const QStringList& program) {
        return !QStandardPaths::findExecutable(program.front()).isEmpty();
    });
}

bool openDesktopSoundSettings() {
    for (const QStringList& program : soundSettingsPrograms()) {
        const QString path = QStandardPaths::findExecutable(program.front());
        if (path.isEmpty()) continue;
        // The first program found settles it: the result is whether that one started, and later
        // entries are not tried after a failed start.
        return QProcess::startDetached(path, program.mid(1));
    }
    return false;
}

// ---- Level meter ----

VoiceLevelMeter::VoiceLevelMeter(QWidget* parent) : QWidget(parent) { setFixedSize(64, 6); }

void VoiceLevelMeter::setLevel(double level) {
    level = std::clamp(level, 0.0, 1.0);
    // The recorder may report the same level repeatedly; an equal value costs no repaint. Clamping
    // comes first, so 1.2 followed by 1.5 counts as unchanged.
    if (level == level_) return;
    level_ = level;
    update();
}

void VoiceLevelMeter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 38));
    p.drawRoundedRect(QRectF(rect()), 3, 3);
    if (level_ <= 0) return;
    p.setBrush(level_ <= 0.85 ? QColor(QStringLiteral("#34c759")) : QColor(QStringLiteral("#ff9500")));
    // The bar's width is the level's share of the track: 0.5 fills 32 of the 64 pixels.
    p.drawRoundedRect(QRectF(0, 0, width() * level_, height()), 3, 3);
}

// ---- Panel ----

VoiceNoteTakeView::VoiceNoteTakeView(std::shared_ptr<VoiceNoteTake> take, std::optional<AppScreen> screen,
                                     std::function<void()> keep, std::function<void()> discard, QWidget* parent)
    : QWidget(parent), take_(std::move(take)), screen_(screen), keep_(std::move(keep)), discard_(std::move(discard)) {
    const ThemeColors& colors = ThemeManager::shared().colors();
    // Without its own filled background the covered screen would show through the header and
    // footer.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colors.surfaceBackground);
    setPalette(palette);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header
    auto* header = new QWidget(this);
    header->setFixedHeight(32);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 0, 12, 0);
    headerRow->setSpacing(10);
    titleGroup_ = new QWidget(header);
    auto* titleRow = new QHBoxLayout(titleGroup_);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(10);
    auto* mic = new QLabel(titleGroup_);
    mic->setPixmap(Symbols::tinted(QStringLiteral("mic.fill"), 14, colors.accent, devicePixelRatioF()));
    auto* title = new QLabel(AppLanguage::string("Voice Note"), titleGroup_);
    title->setFont(scaledSystemFont(12, QFont::DemiBold));
    titleText_ = new QLabel(QString::fromStdString(take_->target().title), titleGroup_);
    titleText_->setFont(scaledSystemFont(12));
    titleText_->setStyleSheet(QStringLiteral("color: %1;").arg(colors.secondaryText.name()));
    titleRow->addWidget(mic);
    titleRow->addWidget(title);
    titleRow->addWidget(titleText_);
    // Shares the header's left side with the title group; refresh shows exactly one of the two.
    meterGroup_ = new QWidget(header);
    auto* meterRow = new QHBoxLayout(meterGroup_);
    meterRow->setContentsMargins(0, 0, 0, 0);
    meterRow->setSpacing(10);
    auto* dot = new QLabel(meterGroup_);
    dot->setFixedSize(8, 8);
    dot->setStyleSheet(QStringLiteral("background: #ff3b30; border-radius: 4px;"));
    meterText_ = new QLabel(meterGroup_);
    QFont meterFont = scaledSystemFont(12, QFont::DemiBold);
    meterFont.setStyleHint(QFont::Monospace);
    meterText_->setFont(meterFont);
    level_ = new VoiceLevelMeter(meterGroup_);
    meterRow->addWidget(dot);
    meterRow->addWidget(meterText_);
    meterRow->addWidget(level_);
    headerRow->addWidget(titleGroup_);
    headerRow->addWidget(meterGroup_);
    headerRow->addStretch(1);
    headerRow->addSpacing(8);
    status_ = new QLabel(header);
    headerRow->addWidget(status_);
    column->addWidget(header);

    // Picture
    picture_ = new TakePicture(*take_, this);
    // The only stretching row, so the picture gets the height that the fixed header and footer
    // leave.
    column->addWidget(picture_, 1);

    // Footer
    auto* footer = new QWidget(this);
    footer->setFixedHeight(52);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(12, 0, 12, 0);
    footerRow->setSpacing(12);
    auto* left = new QWidget(footer);
    auto* leftRow = new QHBoxLayout(left);
    leftRow->setContentsMargins(0, 0, 0, 0);
    leading_ = new QPushButton(left);
    leading_->setToolTip(AppLanguage::string("Esc"));
    connect(leading_, &QPushButton::clicked, this, &VoiceNoteTakeView::pressLeading);
    leftRow->addWidget(leading_);
    leftRow->addStretch(1);
    record_ = new RecordButton(footer);
    connect(record_, &QToolButton::clicked, this, &VoiceNoteTakeView::pressRecord);
    auto* right = new QWidget(footer);
    auto* rightRow = new QHBoxLayout(right);
    rightRow->setContentsMargins(0, 0, 0, 0);
    rightRow->setSpacing(12);
    hold_ = new QPushButton(right);
    hold_->setFont(scaledSystemFont(12, QFont::DemiBold));
    connect(hold_, &QPushButton::clicked, this, [this] { take_->toggleHold(); });
    rightRow->addWidget(hold_);
    rightRow->addStretch(1);
    rightRow->addSpacing(8);
    auto* micArea = new QWidget(right);
    auto* micRow = new QHBoxLayout(micArea);
    micRow->setContentsMargins(0, 0, 0, 0);
    micRow->setSpacing(4);
    auto* micSymbol = new QLabel(micArea);
    micSymbol->setPixmap(Symbols::tinted(QStringLiteral("mic"), 12, colors.tertiaryText, devicePixelRatioF()));
    device_ = new QLabel(defaultInputName(), micArea);
    device_->setFont(scaledSystemFont(11));
    device_->setStyleSheet(QStringLiteral("color: %1;").arg(colors.secondaryText.name()));
    device_->setMaximumWidth(220);
    settings_ = new QPushButton(micArea);
    settings_->setFlat(true);
    settings_->setCursor(Qt::PointingHandCursor);
    settings_->setFont(scaledSystemFont(11));
    settings_->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; }").arg(colors.accent.name()));
    connect(settings_, &QPushButton::clicked, this, [] { openDesktopSoundSettings(); });
    micArea->setToolTip(AppLanguage::string(
        "Records from the computer's current microphone — choose another in the desktop's sound settings"));
    micRow->addWidget(micSymbol);
    micRow->addWidget(device_);
    micRow->addWidget(settings_);
    rightRow->addWidget(micArea);
    // Equal stretch on both sides keeps the record button in the middle as long as their contents
    // fit their halves.
    footerRow->addWidget(left, 1);
    footerRow->addWidget(record_);
    footerRow->addWidget(right, 1);
    column->addWidget(footer);

    connect(take_.get(), &VoiceNoteTake::changed, this, &VoiceNoteTakeView::refresh);
    // Recorder changes update only the time and level, sparing the fonts, style sheets and icons
    // that a full refresh sets again.
    connect(&take_->recorder(), &VoiceNoteRecorder::changed, this, [this] {
        meterText_->setText(QString::fromStdString(voiceNoteMeterText(take_->recorder().elapsed())));
        level_->setLevel(take_->recorder().levels().now);
    });
    // Must come after the widgets are built, since refresh touches nearly all of them.
    refresh();
}

// Defined here because the header only declares RaisedCover, and the unique_ptr needs the complete
// type to delete it.
VoiceNoteTakeView::~VoiceNoteTakeView() = default;

void VoiceNoteTakeView::attach(ScreenCovers* covers, WindowKeyRouter* router) {
    // The cover counts as raised for as long as this object lives; release or the view's
    // destruction ends it.
    raised_ = std::make_unique<RaisedCover>(covers, CoverPresentation{});
    if (router) {
        // The router's handler may be called after the view is gone, so it holds a guarded pointer
        // and then reports the key as not handled.
        QPointer<VoiceNoteTakeView> self(this);
        coverKeys(this, router, screen_, [self](const RoutedKey& key) { return self && self->handleKey(key); });
    }
}

void VoiceNoteTakeView::release() {
    // After deleteLater the view lives on until the event loop deletes it. This flag makes it
    // refuse keys and skip a queued prepare in that time.
    released_ = true;
    raised_.reset();
}

void VoiceNoteTakeView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Return, Escape and the space bar must reach the panel, not a field of the covered screen.
    if (auto* focused = QApplication::focusWidget(); focused && window()->isAncestorOf(focused)) focused->clearFocus();
    setFocus();
    QPointer<VoiceNoteTakeView> self(this);
    // Preparation waits for the event loop, so the show is finished before the take starts
    // signalling changes. If the view is released in between, the take is not prepared.
    QTimer::singleShot(0, this, [self] {
        if (self && !self->released_) self->take_->prepare();
    });
}

void VoiceNoteTakeView::refresh() {
    const ThemeColors& colors = ThemeManager::shared().colors();
    const VoiceNoteTakePanel panel = this->panel();
    titleGroup_->setVisible(!panel.showsMeter);
    meterGroup_->setVisible(panel.showsMeter);
    // Also set here, so the meter does not appear with old values until the recorder's next
    // signal.
    if (panel.showsMeter) {
        meterText_->setText(QString::fromStdString(voiceNoteMeterText(take_->recorder().elapsed())));
        level_->setLevel(take_->recorder().levels().now);
    }
    status_->setText(text(panel.status));
    status_->setFont(scaledSystemFont(11, panel.statusIsWarning ? QFont::DemiBold : QFont::Normal));
    status_->setStyleSheet(
        QStringLiteral("color: %1;").arg(panel.statusIsWarning ? kWarning.name() : colors.tertiaryText.name()));
    leading_->setText(text(panel.leadingTitle));
    record_->setEnabled(panel.recordEnabled);
    // The header knows these widgets only by their Qt base types. The casts here and for the
    // picture hold because the constructor creates exactly these classes.
    static_cast<RecordButton*>(record_)->setStops(panel.recordShowsStop);
    record_->setToolTip(text(panel.recordHelp));
    hold_->setVisible(panel.holdShown);
    hold_->setEnabled(panel.holdEnabled);
    const char* holdLabel = panel.holdIsPlayOn ? "Play On" : "Hold Frame";
    hold_->setText(AppLanguage::string(holdLabel));
    hold_->setIcon(Symbols::icon(QString::fromLatin1(panel.holdIsPlayOn ? "play.fill" : "pause.fill")));
    QString help = AppLanguage::string(holdLabel);
    if (const auto chord = ShortcutStore::shared().keymap().displayText(KeyAction::playPause))
        help += QStringLiteral(" (") + QString::fromStdString(*chord) + QLatin1Char(')');
    hold_->setToolTip(help);
    settings_->setVisible((panel.offersOpenSettings || panel.offersSoundSettings) && hasDesktopSoundSettings());
    settings_->setText(AppLanguage::string(panel.offersOpenSettings ? "Open Sound Settings" : "Sound Settings…"));
    static_cast<TakePicture*>(picture_)->follow();
    // The kept_ flag is shared with pressRecord, so reaching the limit and pressing Done around
    // the same moment still call keep only once.
    if (take_->limitReached() && !kept_ && keep_) {
        // The recorder stopped at its limit: keep it as Done would.
        kept_ = true;
        // Queued because this runs inside the take's change signal, while keeping may end the take
        // and retire this view. The callback is copied into the lambda, so it does not depend on
        // the view's member.
        QTimer::singleShot(0, this, [keep = keep_] { keep(); });
    }
}

void VoiceNoteTakeView::pressLeading() {
    switch (panel().leading) {
    case VoiceNoteTakePanel::Leading::discardAsking: return askToDiscard();
    case VoiceNoteTakePanel::Leading::cancel:
    case VoiceNoteTakePanel::Leading::close:
        if (discard_) discard_();
        return;
    }
}

void VoiceNoteTakeView::pressRecord() {
    // One press means "done" or "start" depending on the phase, for the button and for Return
    // alike.
    if (recordingOrHolding(*take_)) {
        if (keep_ && !kept_) {
            kept_ = true;
            keep_();
        }
    } else {
        take_->startCountdown();
    }
}

void VoiceNoteTakeView::askToDiscard() {
    // Other events can run while the alert is open, so a second request must not stack another
    // alert. handleKey checks the same flag and leaves keys such as Return to the alert.
    if (askingToDiscard_) return;
    askingToDiscard_ = true;
    Alert alert;
    alert.title = AppLanguage::string("Discard this voice note?");
    alert.text = AppLanguage::string("What you've recorded so far is thrown away.");
    alert.style = Alert::Style::warning;
    alert.buttons = {AppLanguage::string("Discard"), AppLanguage::string("Keep Recording")};
    // Button 1, "Keep Recording", is the default, so a hasty Return loses nothing.
    alert.defaultButton = 1;
    alert.parent = this;
    QPointer<VoiceNoteTakeView> self(this);
    const int chosen = Alerts::present(alert);
    // The view may have been deleted while the alert was open, so no member is touched before this
    // check. Only answer 0 discards; another result leaves the take as it was.
    if (!self) return;
    askingToDiscard_ = false;
    if (chosen == 0 && discard_) discard_();
}

// Returns true when the panel has used the key. Return is tested before the keymap, so it works
// the record button even if play/pause were bound to it too.
bool VoiceNoteTakeView::handleKey(const RoutedKey& key) {
    if (released_) return false;
    if (key.isTyping || askingToDiscard_) return false;
    const auto* named = std::get_if<NamedKey>(&key.chord.key);
    if (named && *named == NamedKey::returnKey) {
        pressRecord();
        return true;
    }
    // Goes through the keymap rather than a fixed key, so a changed play/pause shortcut also holds
    // the frame.
    if (key.keymap.action(key.chord, KeyScope::playlist) == KeyAction::playPause) {
        take_->toggleHold();
        return true;
    }
    if (named && *named == NamedKey::escape) {
        if (take_->phase().is(Stage::countdown) || recordingOrHolding(*take_))
            askToDiscard();
        else if (discard_)
            discard_();
        return true;
    }
    return false;
}

// ---- Cover ----

VoiceNoteTakeCover::VoiceNoteTakeCover(VoiceNoteTakeHolding& holder, QWidget* covered, std::optional<AppScreen> screen,
                                       std::function<void()> keep, std::function<void()> discard)
    : QObject(covered), holder_(&holder), covered_(covered), screen_(screen), keep_(std::move(keep)),
      discard_(std::move(discard)) {
    covered_->installEventFilter(this);
    connect(&holder, &SessionObject::changed, this, &VoiceNoteTakeCover::follow);
    // A take may already be open when the cover is made, and no change signal would announce it.
    follow();
}

VoiceNoteTakeCover::~VoiceNoteTakeCover() = default;

void VoiceNoteTakeCover::attach(ScreenCovers* covers, WindowKeyRouter* router) {
    // Remembered as well as passed on, because views opened later are attached with the same
    // pointers; both must stay valid until then.
    covers_ = covers;
    router_ = router;
    if (view_) view_->attach(covers_, router_);
}

void VoiceNoteTakeCover::follow() {
    // A holder that is gone counts as having no take. The local shared pointer keeps the take
    // alive through this function.
    const std::shared_ptr<VoiceNoteTake> take = holder_ ? holder_->voiceTake.get() : nullptr;
    // Compares the take itself, not just its presence: when one take replaces another, the old
    // view goes and a new one is built in the same call.
    if (view_ && (!take || &view_->take() != take.get())) {
        view_->release();
        view_->hide();
        // Deletion is deferred because this can run from inside the view's own button or key
        // handler, when keep or discard changes the holder; deleting at once would pull the object
        // from under that call.
        view_->deleteLater();
        view_ = nullptr;
    }
    if (!take || view_) return;
    view_ = new VoiceNoteTakeView(take, screen_, keep_, discard_, covered_);
    view_->setGeometry(covered_->rect());
    // Attached before it is shown, so the cover and the keys are already claimed when the panel
    // appears.
    view_->attach(covers_, router_);
    view_->raise();
    view_->show();
}

bool VoiceNoteTakeCover::eventFilter(QObject* watched, QEvent* event) {
    // The view is not in a layout, so it has to be resized by hand with the covered widget.
    // Returning false lets that widget handle its events as usual.
    if (watched == covered_ && event->type() == QEvent::Resize && view_) view_->setGeometry(covered_->rect());
    return false;
}

// ---- Holder pieces ----

void holdByVoiceNoteTake(VoiceNoteTakeHolding& holder, QWidget* content) {
    QPointer<QWidget> target(content);
    auto apply = [&holder, target] {
        if (!target) return;
        const bool held = holder.voiceTake.get() != nullptr;
        // The holder signals other changes too. When the widget is already in the wanted state,
        // nothing is done, which avoids building a new effect each time.
        if (target->isEnabled() == !held) return;
        target->setEnabled(!held);
        if (held) {
            auto* dim = new QGraphicsOpacityEffect(target);
            dim->setOpacity(0.45);
            // The widget takes ownership of the effect, and setting a null one later removes and
            // deletes it.
            target->setGraphicsEffect(dim);
        } else {
            target->setGraphicsEffect(nullptr);
        }
    };
    QObject::connect(&holder, &SessionObject::changed, content, apply);
    apply();
}

void askBeforeDeletingVoiceNotes(VoiceNoteTakeHolding& holder, QWidget* parent,
                                 std::function<void(const std::string& clipId)> remove) {
    QPointer<VoiceNoteTakeHolding> owner(&holder);
    // Shared by the signal handler and the queued question, so that further holder changes do not
    // queue a second alert while one is pending or open.
    auto asking = std::make_shared<bool>(false);
    QObject::connect(&holder, &SessionObject::changed, parent, [owner, parent, remove, asking] {
        if (!owner || *asking || !owner->voiceNoteToDelete.get()) return;
        // Copied, so the answer applies to the clip that was asked about even if the holder's
        // value changes while the alert is open.
        const std::string clipId = *owner->voiceNoteToDelete.get();
        *asking = true;
        // Asked once the change that named the clip has been taken in.
        QTimer::singleShot(0, parent, [owner, parent, remove, asking, clipId] {
            Alert alert;
            alert.title = AppLanguage::string("Delete this voice note?");
            alert.text = AppLanguage::string("Its recording is deleted too.");
            alert.style = Alert::Style::warning;
            alert.buttons = {AppLanguage::string("Delete"), AppLanguage::string("Cancel")};
            // Cancel is the default, so only a deliberate choice of button 0 deletes the
            // recording.
            alert.defaultButton = 1;
            alert.parent = parent;
            const int chosen = Alerts::present(alert);
            *asking = false;
            if (chosen == 0 && remove) remove(clipId);
            // Cleared after either answer; left set, it would bring the same question back at the
            // holder's next change.
            if (owner) owner->voiceNoteToDelete = std::nullopt;
        });
    });
}

} // namespace vantorel

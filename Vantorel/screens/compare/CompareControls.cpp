/*
 * Builds the controls the compare bars share: the frame-step and play buttons, the painted scrub
 * bar, the speed choice and the two side colours. Buttons and scrubber know no session; they
 * report through callbacks given at construction and show what setPlaying and setValues last
 * pushed in. A click or drag does not change what they draw, so the owner has to push the new
 * state back. The speed choice takes the session directly and writes a picked speed to it.
 */
#include "screens/compare/CompareControls.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>

#include "records/CompareLayout.h"
#include "records/TimeFormat.h"
#include "screens/compare/CompareSession.h"
#include "services/AppLanguage.h"
#include "services/SettingsManager.h"
#include "ui/SegmentedChoice.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

constexpr float kSpeeds[] = {1.0f, 0.5f, 0.25f};

QToolButton* transportButton(const char* symbol, const char* tip, std::function<void()> action, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(Symbols::icon(QString::fromLatin1(symbol)));
    button->setIconSize({14, 14});
    button->setFixedSize(26, 26);
    button->setToolTip(AppLanguage::string(tip));
    // The parent is the connection's context, so the action cannot run once the parent is gone. An
    // empty action leaves the button without effect.
    QObject::connect(button, &QToolButton::clicked, parent, [action] {
        if (action) action();
    });
    return button;
}

// Each speed travels as a float in the variant, which the speed callbacks read back with toFloat;
// the label follows the default QLocale at the time of the call.
std::vector<ChoiceSegment> speedSegments() {
    std::vector<ChoiceSegment> segments;
    const std::string locale = QLocale().name().toStdString();
    for (float speed : kSpeeds)
        segments.push_back({QVariant(speed), ChoiceSegment::Face::verbatim,
                            QString::fromStdString(PlaybackSpeed::label(speed, locale))});
    return segments;
}

} // namespace

const std::vector<QColor>& compareSideColours() {
    static const std::vector<QColor> colours = {QColor(QStringLiteral("#4F8BFF")), QColor(QStringLiteral("#F5A623"))};
    return colours;
}

CompareTransportButtons::CompareTransportButtons(std::function<void()> back, std::function<void()> playPause,
                                                 std::function<void()> forward, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    back_ = transportButton("backward.frame.fill", "Back one frame", std::move(back), this);
    play_ = transportButton("play.fill", "Play", std::move(playPause), this);
    play_->setFixedSize(30, 26);
    const QColor accent = ThemeManager::shared().colors().accent;
    play_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 6px; }").arg(accent.name()));
    forward_ = transportButton("forward.frame.fill", "Forward one frame", std::move(forward), this);
    row->addWidget(back_);
    row->addWidget(play_);
    row->addWidget(forward_);
    // Also creates the playing property, so it exists before the owner's first push.
    setPlaying(false);
}

void CompareTransportButtons::setPlaying(bool playing) {
    play_->setIcon(Symbols::icon(playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill")));
    play_->setToolTip(AppLanguage::string(playing ? "Pause" : "Play"));
    play_->setProperty("playing", playing);
}

CompareScrubber::CompareScrubber(std::function<void(double)> onScrub, QWidget* parent)
    : QWidget(parent), onScrub_(std::move(onScrub)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(14);
    setCursor(Qt::PointingHandCursor);
}

void CompareScrubber::setValues(double progress, std::vector<ClosedRange> lanes) {
    // Has to be worked out before lanes_ is overwritten. Only a switch between no lanes and some
    // changes the height; lanes that merely move need just the repaint.
    const bool sized = lanes.empty() != lanes_.empty();
    progress_ = progress;
    lanes_ = std::move(lanes);
    if (sized) setFixedHeight(lanes_.empty() ? 14 : 26);
    update();
}

QSize CompareScrubber::sizeHint() const { return {200, lanes_.empty() ? 14 : 26}; }
QSize CompareScrubber::minimumSizeHint() const { return {40, lanes_.empty() ? 14 : 26}; }

void CompareScrubber::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& colors = ThemeManager::shared().colors();
    // At least 1, so the helpers below are not handed a zero width.
    const double w = std::max(1, width());
    const double mid = height() / 2.0;
    const auto capsule = [&](double x, double y, double width, double height, const QColor& colour) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(x, y - height / 2, width, height), height / 2, height / 2);
    };
    capsule(0, mid, w, 4, colors.secondaryBorder);
    capsule(0, mid, progress_ * w, 4, colors.accent);
    for (size_t i = 0; i < lanes_.size(); ++i) {
        QColor colour = compareSideColours()[i % 2];
        colour.setAlphaF(0.85);
        const auto [x, width] = compareLaneSpan(lanes_[i], w);
        // With lanes the bar is 26 high and mid is 13, so the lanes centre on 20 and 24. At 3 high
        // they cover 18.5 to 21.5 and 22.5 to 25.5, just inside the lower edge.
        capsule(x, mid + (i == 0 ? 7 : 11), width, 3, colour);
    }
    const double knob = compareKnobX(progress_, w);
    p.setBrush(QColor(0, 0, 0, 89));
    // The shadow is the knob's circle one pixel lower, drawn first so the white one covers it. At
    // height 14 it spans 2 to 14 and just touches the bottom.
    p.drawEllipse(QRectF(knob, mid - 6 + 1, 12, 12));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(knob, mid - 6, 12, 12));
}

void CompareScrubber::mousePressEvent(QMouseEvent* event) { scrubAt(event->position().x()); }
// Mouse tracking is off by default, so moves arrive only while a button is held.
void CompareScrubber::mouseMoveEvent(QMouseEvent* event) { scrubAt(event->position().x()); }

void CompareScrubber::scrubAt(double x) {
    if (onScrub_) onScrub_(compareScrubFraction(x, width()));
}

SegmentedChoice* makeCompareSpeedChoice(CompareSession& session, QWidget* parent) {
    // If the session goes before the choice, the guard turns null and a pick does nothing.
    QPointer<CompareSession> guard(&session);
    auto* choice = new SegmentedChoice(QStringLiteral("Speed"), QVariant(session.speed()), speedSegments(),
                                       [guard](const QVariant& value) {
                                           if (guard) guard->setSpeed(value.toFloat());
                                       },
                                       parent);
    return choice;
}

void refreshCompareSpeedChoice(SegmentedChoice* choice, CompareSession& session) {
    QPointer<CompareSession> guard(&session);
    // The value, segments and callback are handed over together, so the whole set is built again.
    choice->update(QStringLiteral("Speed"), QVariant(session.speed()), speedSegments(), [guard](const QVariant& value) {
        if (guard) guard->setSpeed(value.toFloat());
    });
}

} // namespace vantorel

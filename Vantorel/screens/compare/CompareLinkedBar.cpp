/*
 * Drives both sides of a linked pair from one bar and follows their shared clock. Buttons and
 * scrubber act on the session; its changed signal and both players' time signals lead back to
 * refresh, which reads the clock and fills the controls. The range that refresh stores is what the
 * scrubber's callback uses to turn a fraction into a time.
 */
#include "screens/compare/CompareLinkedBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "engines/playback/StretchPlayer.h"
#include "records/CompareLayout.h"
#include "screens/compare/CompareControls.h"
#include "screens/compare/CompareSession.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {
constexpr double kFrameStep = 0.025;
}

CompareLinkedBar::CompareLinkedBar(CompareSession& session, QWidget* parent) : QWidget(parent), session_(session) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(10);
    buttons_ = new CompareTransportButtons([this] { session_.nudgeLinked(-kFrameStep); },
                                           [this] {
                                               if (!session_.isPlaying()) return session_.playLinked();
                                               // The shared time is read before anything stops and
                                               // sought after the pause, so the seek aims at the
                                               // moment of the click. With no shared time the sides
                                               // are just paused.
                                               const auto now = session_.sharedTime();
                                               session_.cancelStart();
                                               session_.pauseAll();
                                               if (now) session_.seekLinked(*now);
                                           },
                                           [this] { session_.nudgeLinked(kFrameStep); }, this);
    // The range comes from the last refresh: with start_ -2 and end_ 6, a fraction of 0.25 gives
    // -2 + 8 * 0.25 = 0.
    scrubber_ = new CompareScrubber([this](double fraction) { session_.seekLinked(start_ + (end_ - start_) * fraction); },
                                    this);
    time_ = new QLabel(this);
    time_->setFont(scaledSystemFont(11, QFont::Medium, FontDesign::monospaced));
    time_->setStyleSheet(QStringLiteral("color: %1;").arg(ThemeManager::shared().colors().secondaryText.name()));
    row->addWidget(buttons_);
    row->addWidget(scrubber_, 1);
    row->addWidget(time_);
    connect(&session_, &CompareSession::changed, this, [this] {
        rebind();
        refresh();
    });
    rebind();
    refresh();
}

// The bar follows both sides' clocks, whichever player each side holds now.
void CompareLinkedBar::rebind() {
    if (session_.isTornDown()) return;
    // Without this, each changed signal would add another pair of connections and refresh would
    // run several times per tick. On the first call the handles are empty and disconnect does
    // nothing.
    disconnect(first_);
    disconnect(second_);
    first_ = connect(session_.sides()[0].player, &StretchPlayer::timeChanged, this, &CompareLinkedBar::refresh);
    second_ = connect(session_.sides()[1].player, &StretchPlayer::timeChanged, this, &CompareLinkedBar::refresh);
}

void CompareLinkedBar::refresh() {
    if (session_.isTornDown()) return;
    const auto values = compareLinkedValues(session_.clock(), {session_.sides()[0].player->time(),
                                                               session_.sides()[1].player->time()});
    // Without values the bar hides and keeps its last range and texts.
    setVisible(values.has_value());
    if (!values) return;
    start_ = values->start;
    end_ = values->end;
    buttons_->setPlaying(session_.isPlaying());
    scrubber_->setValues(values->progress.progress, values->lanes);
    time_->setText(QString::fromStdString(compareTimeText(values->progress.elapsed) + " / " +
                                          compareTimeText(values->progress.length)));
    setEnabled(session_.allReady());
}

void CompareLinkedBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& colors = ThemeManager::shared().colors();
    QColor outline = colors.accent;
    outline.setAlphaF(0.6);
    p.setBrush(colors.surfaceBackground);
    p.setPen(QPen(outline, 1));
    // Half a pixel inward, so the one-pixel outline falls on whole pixels and is not cut at the
    // edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

} // namespace vantorel

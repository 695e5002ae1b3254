/*
 * Draws a presentation's items as a strip of coloured bars and wraps that strip in two widgets.
 * The strip paints and hit-tests from the same rectangles, so what is seen and what is clicked
 * stay in step. Both wrappers rebuild their state in a refresh that runs once at construction and
 * again on the controller's changed signal. The fullscreen timeline takes its position and jump
 * handler from the controller, while the status banner gets its position from its caller and asks
 * the controller only where the picture goes.
 */
#include "screens/presentation/PresentationStatusBanner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include "screens/presentation/ExternalDisplayController.h"
#include "services/AppLanguage.h"
#include "ui/HexColor.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

QColor kindColor(PresentationItemKind kind) {
    switch (kind) {
    case PresentationItemKind::clip: return ThemeColors::current().accent;
    case PresentationItemKind::slide: return HexColor::color("9c27b0");
    case PresentationItemKind::video: return HexColor::color("ff5722");
    }
    // Reached only by a value outside the enumerators; it gets the clip colour.
    return ThemeColors::current().accent;
}

// The name people know a screen by: its model ("DELL U2720Q"), else the output it is on ("HDMI-1").
QString screenTitle(const QScreen& screen) {
    // Trimming makes a model name of nothing but spaces count as empty, so the output name is used
    // instead.
    const QString model = screen.model().trimmed();
    return model.isEmpty() ? screen.name() : model;
}

} // namespace

PresentationItemTimeline::PresentationItemTimeline(PresentationPosition position, std::function<void(int)> select,
                                                   QWidget* parent)
    : QWidget(parent), onSelect(std::move(select)), position_(std::move(position)) {
    setObjectName(QStringLiteral("presentationItemTimeline"));
    // Leaves one pixel above and below the current item's bar, which is 6 high.
    setFixedHeight(8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PresentationItemTimeline::setPosition(PresentationPosition position) {
    // Compares the index and the whole list of kinds, so a refresh that brings the same position
    // causes no repaint.
    if (position == position_) return;
    position_ = std::move(position);
    update();
}

QRectF PresentationItemTimeline::segmentRect(int index) const {
    const int count = static_cast<int>(position_.kinds.size());
    // Besides answering a bad index with an empty rectangle, this keeps an empty list from
    // reaching the division below.
    if (index < 0 || index >= count) return {};
    constexpr double spacing = 1;
    // The width left after the one-pixel gaps is shared equally: 200 pixels and 12 items give (200
    // - 11) / 12 = 15.75 each, so item 3 starts at 3 * 16.75 = 50.25. With more gaps than pixels
    // the width stops at 0 instead of turning negative.
    const double each = std::max(0.0, (width() - spacing * (count - 1)) / count);
    const double h = index == position_.index ? 6 : 4;
    return {index * (each + spacing), (height() - h) / 2, each, h};
}

void PresentationItemTimeline::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    const int count = static_cast<int>(position_.kinds.size());
    // Bars a few pixels wide show no corner: a long presentation draws plain rectangles.
    const bool rounded = count > 0 && segmentRect(0).width() >= 4;
    // All bars have the same width, so the first one decides for the strip. At 200 pixels, 40
    // items give 4.025 and stay rounded, while 41 give about 3.9 and become plain rectangles.
    painter.setRenderHint(QPainter::Antialiasing, rounded);
    for (int i = 0; i < count; ++i) {
        QColor colour = kindColor(position_.kinds[static_cast<size_t>(i)]);
        if (i < position_.index) colour.setAlphaF(0.6);
        else if (i > position_.index) colour.setAlphaF(0.3);
        if (rounded) {
            painter.setBrush(colour);
            painter.drawRoundedRect(segmentRect(i), 2, 2);
        } else {
            painter.fillRect(segmentRect(i), colour);
        }
    }
}

void PresentationItemTimeline::mousePressEvent(QMouseEvent* event) {
    // The whole column of a bar is its hit area, not only the painted height.
    const int count = static_cast<int>(position_.kinds.size());
    for (int i = 0; i < count; ++i) {
        const QRectF bar = segmentRect(i);
        // The extra pixel covers the gap to the next bar, so a click between two bars selects the
        // left one. Only x is compared, which makes the full height clickable.
        if (event->position().x() >= bar.left() && event->position().x() < bar.right() + 1) {
            if (onSelect) onSelect(i);
            return;
        }
    }
}

FullscreenPresentationTimeline::FullscreenPresentationTimeline(ExternalDisplayController& display, QWidget* parent)
    : QWidget(parent), display_(display) {
    // The strip has to exist before refresh runs, because refresh uses it without a check.
    setObjectName(QStringLiteral("fullscreenPresentationTimeline"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    timeline_ = new PresentationItemTimeline({}, {}, this);
    // The session's jump, read at the click: it changes with every presentation.
    timeline_->onSelect = [this](int index) {
        if (const auto& jump = display_.onJumpTo()) jump(index);
    };
    row->addWidget(timeline_);
    connect(&display_, &ExternalDisplayController::changed, this, &FullscreenPresentationTimeline::refresh);
    // The signal reports only later changes, so the state at construction is read here.
    refresh();
}

void FullscreenPresentationTimeline::refresh() {
    const auto& position = display_.position();
    const bool shows = position && position->kinds.size() > 1;
    // The strip is updated before it is shown; when hidden, it simply keeps its last position.
    if (shows) timeline_->setPosition(*position);
    // Never shown while parentless: it would open as a window of its own.
    if (!shows) hide();
    else if (parentWidget()) show();
}

PresentationStatusBanner::PresentationStatusBanner(ExternalDisplayController& display, std::function<void(int)> onSelect,
                                                   QWidget* parent)
    : QWidget(parent), display_(display) {
    const ThemeColors theme = ThemeColors::current();
    setObjectName(QStringLiteral("presentationStatusBanner"));
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    QColor tint = theme.accent;
    tint.setAlphaF(0.12);
    // The ARGB form of the name carries the alpha; the plain form would drop it and paint the
    // solid accent. The id selector keeps the background off the child labels.
    setStyleSheet(QStringLiteral("#presentationStatusBanner { background: %1; border-radius: 6px; }").arg(tint.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(8);
    auto* icon = new QLabel(this);
    icon->setPixmap(Symbols::tintedIcon(QStringLiteral("tv"), theme.accent).pixmap(14, 14));
    row->addWidget(icon);
    status_ = new QLabel(this);
    status_->setFont(scaledSystemFont(11, QFont::Medium));
    status_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.primaryText.name()));
    row->addWidget(status_);
    // Clicks go straight to the caller's function, fixed for the banner's lifetime, and not to the
    // session's jump handler.
    timeline_ = new PresentationItemTimeline({}, std::move(onSelect), this);
    timeline_->setMaximumWidth(200);
    row->addWidget(timeline_, 1);
    counter_ = new QLabel(this);
    counter_->setFont(scaledSystemFont(10, QFont::Medium, FontDesign::monospaced));
    counter_->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 3px 6px;")
                                .arg(theme.tertiaryText.name(), theme.secondaryBorder.name()));
    row->addWidget(counter_);
    // Takes up the space left once the strip has reached its 200 pixel limit, which keeps the
    // content to the left.
    row->addStretch(1);
    connect(&display_, &ExternalDisplayController::changed, this, &PresentationStatusBanner::refresh);
    refresh();
}

void PresentationStatusBanner::setPosition(std::optional<PresentationPosition> position) {
    // An empty position is valid and hides both the strip and the counter in refresh.
    position_ = std::move(position);
    refresh();
}

QString PresentationStatusBanner::statusText() const { return status_->text(); }

// Asks for the label's own hidden flag, since isVisible would also be false while the banner
// itself is not on screen. The check is needed because a hidden counter keeps its earlier text.
QString PresentationStatusBanner::counterText() const { return counter_->isHidden() ? QString() : counter_->text(); }

void PresentationStatusBanner::refresh() {
    // The screen is tested as well as the projecting state, because its title is read through the
    // pointer below.
    if (display_.isProjectingToAudience() && display_.targetScreen())
        status_->setText(localized("Presenting to %@", {screenTitle(*display_.targetScreen()).toStdString()}));
    else
        status_->setText(localized("Presenting (single display)"));
    // With 3 items, indexes 0 to 2 pass; a negative index, 3 or an empty list hides the strip. The
    // early return below also protects the reads of the optional.
    const bool strip = position_ && position_->index >= 0 && position_->index < static_cast<int>(position_->kinds.size());
    timeline_->setVisible(strip);
    counter_->setVisible(strip);
    if (!strip) return;
    timeline_->setPosition(*position_);
    counter_->setText(position_->counterText());
}

} // namespace vantorel

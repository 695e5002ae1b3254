/*
 * Paints a timeline of drawings and turns mouse input on it into edits, seeks and selections. The
 * strip holds the time state (playhead, clip length, zoom) and the body reads it back through a
 * reference, building a new time-to-pixel mapping for a paint or pointer event. Edits go to the
 * annotation manager, whose change signals lead to refresh(), which sets the controls again from
 * the manager and repaints. A press on a bar records a possible drag, a move past a small
 * threshold opens an edit and applies changes, and the release closes that edit or, without a
 * drag, acts as a tap.
 */
#include "screens/annotation/AnnotationTimelineStrip.h"

#include "screens/annotation/toolbars/AnnotationToolbarRules.h"
#include "screens/annotation/toolbars/LayersPanel.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "engines/annotation/AnnotationHoldCue.h"
#include "engines/annotation/kinds/DrawingGeometry.h"
#include "services/AppLanguage.h"
#include "ui/DockButton.h"
#include "ui/HexColor.h"
#include "ui/ResizableSidebarLayout.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

constexpr int kTimelineHeaderHeight = 26;
// Pixels the pointer must travel from the press before it counts as a drag; a release short of
// that is handled as a tap.
constexpr double kBarDragStart = 2;
constexpr double kPreviewButton = 16; // the play button at a row's right end, 2 in from the edge
// A press left of this x toggles visibility. It covers the eye's box, which spans 2 to 20 in
// rowLabelParts.
constexpr double kVisibilityColumn = 22;

// An end time of 0 means the drawing has no end, so its bar is drawn up to the clip's length. With
// a clip of 60000, an end of 0 gives 60000 and an end of 8000 stays 8000.
double endForDisplay(const Annotation& a, double clipMs) {
    return a.endTimeMs == 0 ? clipMs : static_cast<double>(a.endTimeMs);
}

// Where a row's label column puts its eye, kind symbol and name: items 6 apart, 8 clear of the
// bar area, the name leaving room for the lock that follows it.
struct RowLabelParts {
    QRectF eye, kind, name;
};

// With a label column of 150, the name starts at 48 and ends at 138, so it gets 90 pixels. A
// locked drawing gives up 16 of them, a gap of 6 and a lock 10 wide, which leaves 74.
RowLabelParts rowLabelParts(double top, bool locked) {
    const double h = AnnotationTimelineBody::kRowHeight;
    const double nameLeft = 2 + 18 + 6 + 16 + 6;
    const double nameRight = AnnotationTimelineBody::kLabelWidth - 8 - 4 - (locked ? 6 + 10 : 0);
    return {QRectF(2, top, 18, h), QRectF(2 + 18 + 6, top, 16, h), QRectF(nameLeft, top, nameRight - nameLeft, h)};
}

// A symbol centred in `box`, in one colour; a dot when the icon theme lacks it.
void drawRowSymbol(QPainter& p, const char* symbol, const QRectF& box, int size, const QColor& colour) {
    // The painter's device supplies the pixel ratio, while `size` and the centring below stay in
    // logical pixels.
    const QPixmap icon = Symbols::tinted(QString::fromLatin1(symbol), size, colour, p.device()->devicePixelRatioF());
    if (icon.isNull()) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        // The radius is a quarter of the size, so a symbol of 12 falls back to a dot 6 across.
        p.drawEllipse(box.center(), size / 4.0, size / 4.0);
        return;
    }
    p.drawPixmap(QPointF(box.center().x() - size / 2.0, box.center().y() - size / 2.0), icon);
}

// The symbol at 11 in the secondary text colour, red while the control is on and faded while it
// is disabled; `fallback` where the icon theme lacks the symbol.
void dressTimelineSymbol(QToolButton* b, const char* symbol, const QString& fallback, int size, const QColor& ink) {
    const qreal dpr = b->devicePixelRatioF();
    const QPixmap normal = Symbols::tinted(QString::fromLatin1(symbol), size, ink, dpr);
    // Without a pixmap the text glyph takes the icon's place. The old icon is cleared first, since
    // setExpanded() dresses the same button again and again.
    if (normal.isNull()) {
        b->setIcon(QIcon());
        b->setText(fallback);
        return;
    }
    QColor faded = ink;
    faded.setAlphaF(0.3f);
    // Qt picks the pixmap that fits the button's mode and state, so refresh() can change the look
    // with setEnabled() and setChecked() and needs no new icon.
    QIcon icon;
    icon.addPixmap(normal, QIcon::Normal, QIcon::Off);
    // Shown while the button is checked, so it matters for the buttons made checkable: record and
    // play straight through.
    icon.addPixmap(Symbols::tinted(QString::fromLatin1(symbol), size, HexColor::color("ff5252"), dpr), QIcon::Normal,
                   QIcon::On);
    icon.addPixmap(Symbols::tinted(QString::fromLatin1(symbol), size, faded, dpr), QIcon::Disabled, QIcon::Off);
    // Clears a fallback glyph left by an earlier call, which would otherwise remain as the
    // button's text.
    b->setText(QString());
    b->setIcon(icon);
    b->setIconSize(QSize(size, size));
    b->setAccessibleName(QString::fromLatin1(symbol));
}

// The parent owns the button. Its ink is read from the theme once, here, and is not updated by a
// later refresh().
QToolButton* timelineControl(const char* symbol, const QString& fallback, const char* tip, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setToolTip(AppLanguage::string(tip));
    b->setFixedSize(20, 18);
    dressTimelineSymbol(b, symbol, fallback, 11, ThemeColors::current().secondaryText);
    return b;
}

} // namespace

// ---- Body ----

AnnotationTimelineBody::AnnotationTimelineBody(AnnotationTimelineStrip& strip, QWidget* parent)
    : QWidget(parent), strip_(strip) {
    setObjectName(QStringLiteral("annotationTimelineBody"));
    setMouseTracking(false);
}

// The mapping covers the bar area alone, so its x of 0 lies at kLabelWidth in the widget. Callers
// add kLabelWidth when painting and subtract it from a pointer position.
AnnotationTimeMapping AnnotationTimelineBody::mapping() const {
    return AnnotationTimeMapping::window(strip_.nowMs(), strip_.clipDurationMs(), strip_.zoomedVisibleMs(),
                                         width() - kLabelWidth);
}

// The order of this list is the order of the rows: paintEvent(), rowAt() and the press handler all
// use a position in it as the row number, so they must take it from here.
std::vector<AnnotationPtr> AnnotationTimelineBody::rows() const {
    const auto& s = strip_.surface();
    return strip_.manager().annotations(s.angleId, s.gameId);
}

QSize AnnotationTimelineBody::sizeHint() const {
    // At least one row is counted so that the empty message has room. No drawings give 18 + 30 =
    // 48 high, three give 18 + 90 = 108.
    return {600, kRulerHeight + std::max<int>(1, static_cast<int>(rows().size())) * kRowHeight};
}

// Painted from back to front: in a row the highlight, label, track, bar, stop, keyframes and play
// button, then the playhead over the rows. Moving a step changes what covers what.
void AnnotationTimelineBody::paintEvent(QPaintEvent*) {
    const ThemeColors theme = ThemeColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AnnotationTimeMapping m = mapping();
    AnnotationManager& manager = strip_.manager();
    // Ruler.
    p.setFont(scaledSystemFont(10, QFont::Bold));
    p.setPen(theme.quaternaryText);
    p.drawText(QRectF(4, 0, kLabelWidth - 4, kRulerHeight), Qt::AlignVCenter | Qt::AlignLeft, AppLanguage::string("TIMELINE"));
    p.setFont(scaledSystemFont(10));
    for (double tick : m.rulerTicks())
        p.drawText(QPointF(kLabelWidth + m.x(tick) + 2, kRulerHeight - 5), QString::fromStdString(timelineClockLabel(tick)));
    const auto drawings = rows();
    // There is no return here: the row loop runs zero times and the playhead is still drawn. The
    // message uses the pen set for the ruler.
    if (drawings.empty()) {
        p.setFont(scaledSystemFont(12));
        p.drawText(QRectF(0, kRulerHeight, width(), height() - kRulerHeight), Qt::AlignCenter,
                   AppLanguage::string("Draw a shape to give it a place on the timeline"));
    }
    const auto& selected = manager.selectedAnnotationId();
    const auto& selectedKeyframe = manager.selectedKeyframeId();
    // The body sits in a scroll area and can be far taller than the view, so rows outside the
    // visible part are skipped below.
    const QRectF visibleArea = visibleRegion().boundingRect();
    for (size_t i = 0; i < drawings.size(); ++i) {
        const Annotation& a = *drawings[i];
        const double top = kRulerHeight + static_cast<double>(i) * kRowHeight;
        // Row 4 has its top at 18 + 4 * 30 = 138; it is skipped when the view ends above 138 or
        // begins below 168.
        if (top > visibleArea.bottom() || top + kRowHeight < visibleArea.top()) continue;
        const bool isSelected = selected && *selected == a.id();
        if (isSelected) {
            QColor back = theme.accent;
            back.setAlphaF(0.10);
            p.fillRect(QRectF(0, top + 1, width(), kRowHeight - 2), back);
        }
        // Label column: the eye, the kind's symbol in the drawing's colour, the name, and a lock
        // after it while the drawing is locked.
        const RowLabelParts label = rowLabelParts(top, a.isLocked);
        drawRowSymbol(p, a.isVisible ? "eye" : "eye.slash", label.eye, 12,
                      a.isVisible ? theme.secondaryText : theme.quaternaryText);
        drawRowSymbol(p, AnnotationToolbarRules::annotationSymbolName(a), label.kind, 12, a.color);
        // The font has to be set before the name is shortened, because fontMetrics() measures with
        // the painter's current font and the selected row uses a heavier one.
        p.setFont(scaledSystemFont(12, isSelected ? QFont::DemiBold : QFont::Normal));
        p.setPen(isSelected ? theme.primaryText : theme.secondaryText);
        const QString name = p.fontMetrics().elidedText(QString::fromStdString(localizedText(a.name)), Qt::ElideRight,
                                                        static_cast<int>(label.name.width()));
        p.drawText(label.name, Qt::AlignVCenter | Qt::AlignLeft, name);
        if (a.isLocked) {
            // Measured from the shortened name, so the lock follows the text as drawn. A name
            // filling its 74 pixels ends at 122, and the lock then runs from 128 to 138.
            const double nameEnd = label.name.left() + p.fontMetrics().horizontalAdvance(name);
            drawRowSymbol(p, "lock.fill", QRectF(nameEnd + 6, top, 10, kRowHeight), 10, theme.quaternaryText);
        }
        // Track and bar.
        const double mid = top + kRowHeight / 2.0;
        QColor track = theme.secondaryBorder;
        track.setAlphaF(0.35);
        p.setPen(Qt::NoPen);
        p.setBrush(track);
        p.drawRoundedRect(QRectF(kLabelWidth, mid - 3, m.width, 6), 3, 3);
        const double end = endForDisplay(a, strip_.clipDurationMs());
        // When the mapping yields no frame for this range, the bar is left out and the track alone
        // remains.
        if (const auto frame = m.barFrame(static_cast<double>(a.startTimeMs), end)) {
            QColor fill = a.color;
            fill.setAlphaF(isSelected ? 0.95 : 0.6);
            p.setBrush(fill);
            p.setPen(isSelected ? QPen(QColor(255, 255, 255, 217), 1) : Qt::NoPen);
            const QRectF bar(kLabelWidth + frame->x, mid - 9, frame->width, 18);
            p.drawRoundedRect(bar, 3, 3);
            // The mark tells a drawing without an end from one whose end happens to be the clip's
            // length, as both bars reach equally far.
            if (a.endTimeMs == 0) {
                p.setPen(QColor(255, 255, 255, 230));
                p.setFont(scaledSystemFont(10, QFont::Bold));
                p.drawText(bar.adjusted(0, 0, -3, 0), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("∞"));
            }
        }
        // The stop: a line and its length where the video pauses.
        if (AnnotationHoldCue::holds(a, manager.animateKeyframes) && m.shows(static_cast<double>(a.startTimeMs))) {
            // One pixel is taken off so that the line, 2 wide, is centred on the start time.
            const double x = kLabelWidth + m.x(static_cast<double>(a.startTimeMs)) - 1;
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 235));
            p.drawRoundedRect(QRectF(x, mid - 12, 2, 24), 1, 1);
            const QString text = QString::fromStdString(formatHoldSeconds(AnnotationHoldCue::holdDuration(a)));
            p.setFont(scaledSystemFont(10, QFont::Bold));
            // The extra 18 is 14 on the left for the pause bars (4 in, 8 wide, 2 after) plus 4
            // shared by the two sides of the text. The font is set before this line because the
            // width is measured with it.
            const QRectF badge = QRectF(x + 4, mid - 8, p.fontMetrics().horizontalAdvance(text) + 18, 16);
            p.setBrush(QColor(0, 0, 0, 140));
            p.drawRoundedRect(badge, 3, 3);
            drawPauseBars(p, QRectF(badge.left() + 4, badge.top() + 4, 8, 8), QColor(255, 255, 255, 242));
            p.setPen(QColor(255, 255, 255, 242));
            p.drawText(badge.adjusted(14, 0, 0, 0), Qt::AlignCenter, text);
        }
        // Keyframes.
        for (const Keyframe& k : a.keyframes) {
            if (!m.shows(k.timestamp)) continue;
            // The drawing must be selected as well as the keyframe, so a keyframe id alone
            // highlights nothing.
            const bool highlighted = isSelected && selectedKeyframe && *selectedKeyframe == k.id;
            // The diamond's size from tip to tip: at 11 it reaches 5.5 from its centre,
            // highlighted 7.5.
            const double size = highlighted ? 15 : 11;
            const double x = kLabelWidth + m.x(k.timestamp);
            QPainterPath diamond;
            diamond.moveTo(x, mid - size / 2);
            diamond.lineTo(x + size / 2, mid);
            diamond.lineTo(x, mid + size / 2);
            diamond.lineTo(x - size / 2, mid);
            diamond.closeSubpath();
            p.fillPath(diamond, highlighted ? HexColor::color("f5c14e") : QColor(Qt::white));
            p.strokePath(diamond, QPen(QColor(0, 0, 0, 140), 0.75));
        }
        // The mark appears only when a host has set the callback, the same condition
        // onPreviewButton() tests. It is painted over the right end of the track.
        if (strip_.onPreview) {
            // A ringed play mark: plays from just before the drawing.
            const QRectF ring(width() - 2 - kPreviewButton + 1.5, mid - kPreviewButton / 2 + 1.5, kPreviewButton - 3,
                              kPreviewButton - 3);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(theme.quaternaryText, 1.2));
            p.drawEllipse(ring);
            QPainterPath play(ring.center() + QPointF(-2, -3.5));
            play.lineTo(ring.center() + QPointF(3.5, 0));
            play.lineTo(ring.center() + QPointF(-2, 3.5));
            play.closeSubpath();
            p.fillPath(play, theme.quaternaryText);
        }
    }
    // Playhead.
    const double now = strip_.nowMs();
    // The playhead is left out when the time lies outside the window, where its x could fall in
    // the label column or past the edge.
    if (now >= m.windowStartMs && now <= m.windowStartMs + m.windowDurationMs)
        p.fillRect(QRectF(kLabelWidth + m.x(now), 0, 1.5, height()), HexColor::color("f5c14e"));
}

// Floor is needed because a plain cast rounds towards zero. At y 10, on the ruler, (10 - 18) / 30
// is -0.27: floor gives -1, no row, where a cast would give row 0. At y 80 the result is 2.07, row
// 2. A point below the last row also gives -1.
int AnnotationTimelineBody::rowAt(QPointF at) const {
    const int row = static_cast<int>(std::floor((at.y() - kRulerHeight) / kRowHeight));
    return row >= 0 && row < static_cast<int>(rows().size()) ? row : -1;
}

// Tests x alone, so callers first find the row with rowAt(). The hit area also takes in the margin
// of 2 at the edge: for a width of 600 it is 582 to 600, over the row's full height.
bool AnnotationTimelineBody::onPreviewButton(QPointF at) const {
    return strip_.onPreview && at.x() >= width() - 2 - kPreviewButton && at.x() <= width();
}

// The rows are painted and not widgets of their own, so the tooltip has to be chosen here from the
// pointer's position.
bool AnnotationTimelineBody::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    // Qt delivers tooltip events as QHelpEvent, so the type check above is what makes this cast
    // valid.
    auto* help = static_cast<QHelpEvent*>(event);
    const QPointF at = help->pos();
    const int row = rowAt(at);
    QString tip;
    if (row >= 0) {
        const Annotation& a = *rows()[static_cast<size_t>(row)];
        if (at.x() < kVisibilityColumn) tip = AppLanguage::string(a.isVisible ? "Hide this shape" : "Show this shape");
        else if (onPreviewButton(at)) tip = AppLanguage::string("Play from just before this shape");
        else if (at.x() >= kLabelWidth) tip = timelineDurationSentence(a, strip_.manager().animateKeyframes);
    }
    // The ruler, the space below the rows and the name part of the label give no text, and a tip
    // still showing from another spot is removed.
    if (tip.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(help->globalPos(), tip, this);
    return true;
}

// A row has three zones: the play button acts at once, the label column toggles or selects, and
// the bar area starts a possible drag. Only the last sets dragId_, which the move and release
// handlers require before doing anything to a drawing.
void AnnotationTimelineBody::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressAt_ = event->position();
    dragging_ = false;
    // Cleared before the early returns, so that a press on empty space or a label is not followed
    // by a tap on the drawing pressed before.
    dragId_.reset();
    // This local list must outlive the manager calls below, because `a` is a reference into it.
    const auto drawings = rows();
    const int row = rowAt(event->position());
    if (row < 0) return;
    const AnnotationPtr& a = drawings[static_cast<size_t>(row)];
    AnnotationManager& manager = strip_.manager();
    // Checked before the bar area because the button lies over it; otherwise a press on the button
    // would begin a drag.
    if (onPreviewButton(event->position())) {
        strip_.onPreview(previewStartMs(a->startTimeMs));
        return;
    }
    if (event->position().x() < kLabelWidth) {
        if (event->position().x() < kVisibilityColumn) manager.toggleVisibility(*a);
        else manager.setSelectedAnnotationId(a->id());
        return;
    }
    dragId_ = a->id();
    const AnnotationTimeMapping m = mapping();
    // What the drag will change is settled once, at the press, from the pointer's place among the
    // bar's ends and the keyframes. It is also told whether the drawing has an end at all.
    drag_ = TimelineBarDrag::at(event->position().x() - kLabelWidth, m, static_cast<double>(a->startTimeMs),
                                endForDisplay(*a, strip_.clipDurationMs()), a->endTimeMs != 0,
                                DrawingGeometry::sortedTimestamps(a->keyframes));
    // The range at the press, which later moves are applied against together with the current one.
    // A drawing from 2000 without an end, in a clip of 60000, gives 2000 and 60000.
    origin_ = {static_cast<double>(a->startTimeMs), endForDisplay(*a, strip_.clipDurationMs())};
}

void AnnotationTimelineBody::mouseMoveEvent(QMouseEvent* event) {
    if (!dragId_ || !(event->buttons() & Qt::LeftButton)) return;
    // The threshold applies until the drag has begun; after that, coming back near the press point
    // does not cancel it. One pixel right and one down is a length of 1.41, still short of 2.
    if (!dragging_ && QLineF(pressAt_, event->position()).length() < kBarDragStart) return;
    AnnotationManager& manager = strip_.manager();
    // One edit spans the drag's moves. It is opened on the first, and again if the manager has no
    // open edit by a later one; editOpen_ tells the release to close it.
    if (!dragging_ || !manager.openEdit()) {
        manager.beginEdit();
        editOpen_ = true;
    }
    dragging_ = true;
    // Found again by id on each move, so the current start and end are used. If the drawing is
    // gone the move does nothing, and the release still closes the edit.
    AnnotationPtr a;
    for (const auto& d : manager.annotations())
        if (d->id() == *dragId_) a = d;
    if (!a) return;
    const double pointerMs = mapping().ms(event->position().x() - kLabelWidth);
    const auto change = drag_.apply(pointerMs, origin_, a->startTimeMs, a->endTimeMs, strip_.clipDurationMs(),
                                    strip_.frameMs());
    using K = TimelineBarDrag::Change::Kind;
    switch (change.kind) {
    case K::setRange: manager.setTimeRange(a->id(), change.startMs, change.endMs); break;
    case K::shift: manager.shiftTimeRange(a->id(), change.byMs, strip_.clipDurationMs()); break;
    case K::moveKeyframe:
        manager.moveKeyframe(a->id(), change.fromMs, change.toMs);
        // The drag knows its keyframe by time, so that time must follow the move: after 4000 to
        // 4200 the keyframe is to be found at 4200.
        drag_.atMs = change.toMs;
        break;
    case K::none: break;
    }
    update();
}

void AnnotationTimelineBody::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    AnnotationManager& manager = strip_.manager();
    // dragging_ is still false when the pointer never passed the threshold, in which case no edit
    // was opened by this press.
    if (dragId_ && !dragging_) {
        // A tap: on a keyframe it picks the keyframe, anywhere else it seeks.
        double to = mapping().ms(event->position().x() - kLabelWidth);
        if (drag_.mode == TimelineBarDrag::Mode::keyframe) {
            // Seeks to the keyframe's own time and not the pointer's, which may be a few pixels
            // off.
            to = drag_.atMs;
            // The drawing is selected along with the keyframe, since paintEvent() highlights a
            // keyframe in the selected row alone. A tap elsewhere on the bar seeks and leaves the
            // selection as it was.
            manager.setSelectedAnnotationId(*dragId_);
            for (const auto& d : manager.annotations())
                if (d->id() == *dragId_)
                    for (const Keyframe& k : d->keyframes)
                        if (std::abs(k.timestamp - to) < manager.keyframeToleranceMs) {
                            // Times are compared within the manager's tolerance, and the first
                            // keyframe that fits wins.
                            manager.setSelectedKeyframeId(k.id);
                            break;
                        }
        }
        to = std::max(to, 0.0);
        // In a clip of 10000 a tap at 10400 seeks to 10000. A length of 0 sets no upper limit, as
        // it would otherwise force each seek to 0.
        if (strip_.clipDurationMs() > 0) to = std::min(to, strip_.clipDurationMs());
        if (strip_.onSeek) strip_.onSeek(to);
    }
    if (editOpen_) {
        editOpen_ = false;
        manager.endEdit();
    }
    dragId_.reset();
    dragging_ = false;
    drag_ = {};
}

// ---- Strip ----

AnnotationTimelineStrip::AnnotationTimelineStrip(AnnotationManager& manager, QWidget* parent)
    : QWidget(parent), manager_(manager) {
    setObjectName(QStringLiteral("annotationTimelineStrip"));
    // A QWidget subclass does not paint a style sheet background without this attribute. The sheet
    // finds the strip by the object name set above.
    setAttribute(Qt::WA_StyledBackground);
    const ThemeColors theme = ThemeColors::current();
    setStyleSheet(QStringLiteral("#annotationTimelineStrip { background: %1; border-radius: 8px; }"
                                 " #annotationTimelineStrip[poppedOut=\"true\"] { border-radius: 0px; }"
                                 " QToolButton { border: none; color: %2; border-radius: 3px; }"
                                 " QToolButton:checked { color: #ff5252; background: rgba(255,82,82,38); }"
                                 " QToolButton:disabled { color: %3; }")
                      .arg(theme.secondaryBackground.name(), theme.secondaryText.name(), theme.disabled.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Until bindHeight() is called, the height is read and written through the strip's own member.
    height_ = Binding<double>::of(ownHeight_);
    // The callbacks go through height_ when they run, so the handle follows a binding set later.
    // The setter calls applyFrame() because that is where the stored height becomes the widget's
    // height.
    resize_ = new PanelResizeHandle(PanelResizeHandle::Orientation::horizontal,
                                    {[this] { return height_.get(); },
                                     [this](double h) {
                                         height_.set(h);
                                         applyFrame();
                                     }},
                                    kMinExpandedHeight, kMaxExpandedHeight, false, nullptr, this);
    resize_->setObjectName(QStringLiteral("annotationTimelineResize"));
    column->addWidget(resize_);
    header_ = new QWidget(this);
    header_->setFixedHeight(kTimelineHeaderHeight);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);
    expand_ = timelineControl("chevron.down", QStringLiteral("▾"), "Hide the timeline", header_);
    expand_->setFixedWidth(14);
    dock_ = new DockButton(header_);
    dock_->setObjectName(QStringLiteral("timelineDockButton"));
    // Stays hidden until setDockAction() supplies something for it to do.
    dock_->hide();
    animate_ = new QCheckBox(AppLanguage::string("Animate"), header_);
    animate_->setToolTip(AppLanguage::string("Let keyframe tracks move the shapes"));
    animate_->setFont(scaledSystemFont(11, QFont::Medium));
    record_ = timelineControl("record.circle", QStringLiteral("⏺"), "Record points while the video plays", header_);
    // The checked state is what shows the red symbol and the tinted background.
    record_->setCheckable(true);
    pin_ = timelineControl("plus.diamond", QStringLiteral("◆+"), "Pin this shape where it is now", header_);
    removePoint_ = timelineControl("minus.diamond", QStringLiteral("◆−"), "Remove the point at the playhead", header_);
    straightThroughDivider_ = new QFrame(header_);
    static_cast<QFrame*>(straightThroughDivider_)->setFrameShape(QFrame::VLine);
    straightThroughDivider_->setFixedHeight(14);
    straightThrough_ = timelineControl("forward.end.alt", QStringLiteral("⏭"), "Play straight through, ignoring every pause", header_);
    straightThrough_->setCheckable(true);
    straightThroughDivider_->hide();
    straightThrough_->hide();
    endHere_ = timelineControl("arrow.right.to.line", QStringLiteral("⇥"), "End this shape at the playhead", header_);
    runUntilEnded_ = timelineControl("infinity", QStringLiteral("∞"), "Let this shape run until it is ended", header_);
    zoomOut_ = timelineControl("minus.magnifyingglass", QStringLiteral("−"), "Show more of the clip", header_);
    zoomIn_ = timelineControl("plus.magnifyingglass", QStringLiteral("+"), "Zoom in on the playhead", header_);
    span_ = new QLabel(header_);
    // Keeps shorter labels from shifting the zoom buttons on either side as the span changes.
    span_->setMinimumWidth(46);
    span_->setAlignment(Qt::AlignCenter);
    span_->setFont(scaledSystemFont(10));
    row->addWidget(expand_);
    row->addWidget(dock_);
    row->addWidget(animate_);
    row->addWidget(record_);
    row->addWidget(pin_);
    row->addWidget(removePoint_);
    row->addWidget(straightThroughDivider_);
    row->addWidget(straightThrough_);
    row->addWidget(endHere_);
    row->addWidget(runUntilEnded_);
    row->addStretch();
    row->addWidget(zoomOut_);
    row->addWidget(span_);
    row->addWidget(zoomIn_);
    column->addWidget(header_);
    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(theme.secondaryBorder.name()));
    divider_ = divider;
    column->addWidget(divider_);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The body is stretched to the view's width, which the mapping depends on. Its height is kept
    // up by the minimum set in refresh().
    scroll_->setWidgetResizable(true);
    scroll_->setStyleSheet(QStringLiteral("background: transparent;"));
    body_ = new AnnotationTimelineBody(*this);
    scroll_->setWidget(body_);
    column->addWidget(scroll_, 1);

    connect(expand_, &QToolButton::clicked, this, [this] { setExpanded(!expanded_); });
    connect(dock_, &QToolButton::clicked, this, [this] {
        if (toggleDock_) toggleDock_();
    });
    // The flag is a plain field on the manager, so the handler itself has to save and announce the
    // change. The signal also reaches refresh() through the connection below.
    connect(animate_, &QCheckBox::toggled, this, [this](bool on) {
        manager_.animateKeyframes = on;
        manager_.triggerImmediateSave();
        emit manager_.redrawTriggerChanged(manager_.redrawTrigger());
    });
    // Qt has already flipped the button by the time this runs; refresh() then sets it from the
    // manager's flag, which is the state that counts. The callback runs on arming, not on
    // disarming.
    connect(record_, &QToolButton::clicked, this, [this] {
        manager_.isRecordingArmed = !manager_.isRecordingArmed;
        if (manager_.isRecordingArmed && onArmRecording) onArmRecording();
        refresh();
    });
    // The state belongs to the host: the new value is the opposite of what its getter reports, and
    // refresh() then shows whatever the getter returns afterwards.
    connect(straightThrough_, &QToolButton::clicked, this, [this] {
        if (straightThroughOn_ && setStraightThrough_) setStraightThrough_(!straightThroughOn_());
        refresh();
    });
    connect(pin_, &QToolButton::clicked, this, [this] { manager_.pinSelectedAnnotation(); });
    connect(removePoint_, &QToolButton::clicked, this, [this] {
        if (const auto& id = manager_.selectedAnnotationId())
            manager_.removeKeyframe(*id, static_cast<double>(manager_.currentTimeMs()));
    });
    connect(endHere_, &QToolButton::clicked, this, [this] {
        const auto a = manager_.selectedAnnotation();
        if (!a) return;
        const int64_t t = manager_.currentTimeMs(), s = a->startTimeMs;
        // Ordering the two times keeps the range forward when the playhead is before the start. A
        // start of 5000 with the playhead at 3000 becomes 3000 to 5000; at 8000 it becomes 5000 to
        // 8000.
        manager_.setTimeRange(a->id(), std::min(t, s), std::max(t, s));
    });
    connect(runUntilEnded_, &QToolButton::clicked, this, [this] {
        // An end of 0 is the mark for no end, see endForDisplay().
        if (const auto a = manager_.selectedAnnotation()) manager_.setTimeRange(a->id(), a->startTimeMs, 0);
    });
    connect(zoomIn_, &QToolButton::clicked, this, &AnnotationTimelineStrip::zoomIn);
    connect(zoomOut_, &QToolButton::clicked, this, &AnnotationTimelineStrip::zoomOut);
    for (auto signal : {&AnnotationManager::annotationsChanged, &AnnotationManager::selectionChanged,
                        &AnnotationManager::keyframeSelectionChanged})
        connect(&manager_, signal, this, &AnnotationTimelineStrip::refresh);
    connect(&manager_, &AnnotationManager::redrawTriggerChanged, this, &AnnotationTimelineStrip::refresh);
    // These two come last because they use the controls, the handle, the divider and the body,
    // which must exist by now.
    refresh();
    applyFrame();
}

void AnnotationTimelineStrip::bindHeight(Binding<double> height) {
    height_ = std::move(height);
    applyFrame();
}

void AnnotationTimelineStrip::setPoppedOut(bool poppedOut) {
    // Stored before applyFrame() runs, which reads it to choose between a fixed and a free height.
    poppedOut_ = poppedOut;
    dock_->setPoppedOut(poppedOut);
    setProperty("poppedOut", poppedOut);
    // Qt does not match style rules again when a dynamic property changes; unpolishing and
    // polishing makes the poppedOut rule take effect.
    style()->unpolish(this);
    style()->polish(this);
    applyFrame();
}

void AnnotationTimelineStrip::setDockAction(std::function<void()> toggle) {
    toggleDock_ = std::move(toggle);
    // Passing an empty function takes the button away again.
    dock_->setVisible(static_cast<bool>(toggleDock_));
}

// Collapsed, the header alone; expanded, the host's height; popped out, whatever its window gives.
void AnnotationTimelineStrip::applyFrame() {
    resize_->setVisible(expanded_ && !poppedOut_);
    divider_->setVisible(expanded_);
    scroll_->setVisible(expanded_);
    // Docked, the height is fixed by setting minimum and maximum alike, so both limits must be
    // lifted here or the strip would keep its old height in the window.
    if (poppedOut_) {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    // The bound height is a double and widget heights are whole pixels: 210.6 becomes 211.
    setFixedHeight(expanded_ ? static_cast<int>(std::lround(height_.get())) : kCollapsedHeight);
}

void AnnotationTimelineStrip::setPlayStraightThrough(std::function<bool()> get, std::function<void(bool)> set) {
    straightThroughOn_ = std::move(get);
    setStraightThrough_ = std::move(set);
    // Both functions are needed, one to show the state and one to change it; with either missing
    // the control and its divider stay hidden.
    const bool shown = straightThroughOn_ && setStraightThrough_;
    straightThroughDivider_->setVisible(shown);
    straightThrough_->setVisible(shown);
    refresh();
}

void AnnotationTimelineStrip::setSurface(AnnotationSurface surface) {
    surface_ = std::move(surface);
    refresh();
}

void AnnotationTimelineStrip::setClip(double clipDurationMs, double frameMs) {
    // Negative lengths become 0, and so does NaN, because std::max returns its first argument when
    // the comparison is false.
    clipDurationMs_ = std::max(0.0, clipDurationMs);
    frameMs_ = frameMs;
    refresh();
}

// A time that is not finite becomes 0, so it cannot spread into the mapping. The body alone is
// repainted, as the header's controls do not depend on this time.
void AnnotationTimelineStrip::setNowMs(double ms) {
    nowMs_ = std::isfinite(ms) ? ms : 0;
    body_->update();
}

void AnnotationTimelineStrip::zoomIn() {
    // Zooming starts from the span now in view, which visibleSpan() also supplies while no zoom is
    // set.
    zoomedVisibleMs_ = AnnotationTimeMapping::zoomedIn(AnnotationTimeMapping::visibleSpan(clipDurationMs_, zoomedVisibleMs_));
    refresh();
}

void AnnotationTimelineStrip::zoomOut() {
    zoomedVisibleMs_ = AnnotationTimeMapping::zoomedOut(AnnotationTimeMapping::visibleSpan(clipDurationMs_, zoomedVisibleMs_),
                                                        clipDurationMs_);
    refresh();
}

QString AnnotationTimelineStrip::spanLabel() const { return span_->text(); }

// Runs in full even when the state is unchanged, so a host is notified on each call and should not
// call back without a condition of its own.
void AnnotationTimelineStrip::setExpanded(bool expanded) {
    expanded_ = expanded;
    applyFrame();
    dressTimelineSymbol(expand_, expanded ? "chevron.down" : "chevron.right",
                        expanded ? QStringLiteral("▾") : QStringLiteral("▸"), 10, ThemeColors::current().quaternaryText);
    expand_->setToolTip(AppLanguage::string(expanded ? "Hide the timeline" : "Show the timeline"));
    if (onExpandedChanged) onExpandedChanged(expanded);
}

void AnnotationTimelineStrip::refresh() {
    const bool hasSelection = manager_.selectedAnnotation() != nullptr;
    // These controls act on the selected drawing and are disabled while there is none.
    for (QToolButton* b : {record_, pin_, removePoint_, endHere_, runUntilEnded_}) b->setEnabled(hasSelection);
    // setChecked() does not emit clicked, the signal this button is connected to, so no blocker is
    // needed here.
    record_->setChecked(manager_.isRecordingArmed);
    if (straightThroughOn_) {
        const bool on = straightThroughOn_();
        straightThrough_->setChecked(on);
        straightThrough_->setToolTip(AppLanguage::string(on ? "Pauses are off — the clip plays straight through"
                                                            : "Play straight through, ignoring every pause"));
    }
    record_->setToolTip(AppLanguage::string(hasSelection ? "Record points while the video plays"
                                                         : "Select a shape first, then record points along the play"));
    {
        // The checkbox is connected through toggled, which setChecked() does emit on a change.
        // Unblocked, copying the manager's flag here would trigger a save and a redraw signal that
        // leads back into refresh().
        const QSignalBlocker block(animate_);
        animate_->setChecked(manager_.animateKeyframes);
    }
    const double visible = AnnotationTimeMapping::visibleSpan(clipDurationMs_, zoomedVisibleMs_);
    span_->setText(QString::fromStdString(timelineSpanLabel(visible)));
    span_->setToolTip(zoomedVisibleMs_ ? AppLanguage::string("Showing %@ around the playhead", std::nullopt,
                                                             {timelineSpanLabel(visible)})
                                       : AppLanguage::string("Showing the whole clip"));
    // An empty zoom value stands for the whole clip, so there is nothing further to show.
    zoomOut_->setEnabled(zoomedVisibleMs_.has_value());
    // The scroll area does not shrink the body below this, which is what makes it scroll: 20
    // drawings need 18 + 600 = 618 pixels. It must be set again whenever the number of rows may
    // have changed.
    body_->setMinimumHeight(body_->sizeHint().height());
    body_->updateGeometry();
    body_->update();
}

} // namespace vantorel

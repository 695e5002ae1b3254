/*
 * Shows the take as one lane per moment category, under a header that follows the session and the
 * recorder. Their change signals run refresh(), which sets the header, the sizes and the row
 * labels and then asks the lanes to repaint. The lanes keep no copy of the moments: painting and
 * clicking both read them from the session and place them with the same geometry. Labels and lanes
 * are separate widgets that line up only because they share row order, row height and ruler
 * height. The toggle and the slider write to the session, whose announcement leads back to
 * refresh().
 */
#include "screens/livecapture/LiveTimelineCard.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "engines/blueprints/ProjectBlueprint.h"
#include "engines/live/LiveRecordingManager.h"
#include "records/TimeFormat.h"
#include "screens/livecapture/LiveTimelineGeometry.h"
#include "services/AppLanguage.h"
#include "state/LiveCaptureSession.h"
#include "ui/HexColor.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {
// Also the top margin of the label column; with the 1 pixel divider, labels and lanes both begin
// at 16 + 1 = 17.
constexpr int kRulerHeight = 16;
// Used by the painting, the hit test and the labels alike. If one of them differed, the error
// would grow with each row further down.
constexpr int kRowHeight = 26;
constexpr int kLabelWidth = 110;
// Height of the collapsed card: the 20 pixel toggle between the header's margins of 8 above and 8
// below.
constexpr int kHeaderHeight = 36;
} // namespace

// The scrolling lanes: ruler, rows, bars and the live edge, painted over the take's span.
class LiveTimelineLanes : public QWidget {
public:
    // Keeps references, so the session, the recorder and the blueprint must outlive this widget.
    // The callback is owned and may be empty, in which case clicks do nothing.
    LiveTimelineLanes(LiveCaptureSession& session, LiveRecordingManager& recorder, ProjectBlueprint& blueprint,
                      std::function<void(const Moment&)> review, QWidget* parent)
        : QWidget(parent), session_(session), recorder_(recorder), blueprint_(blueprint), review_(std::move(review)) {}

    // Visible width in pixels, set by the card's refresh() before it asks for a repaint. It only
    // decides how densely the ruler is ticked; bars spread over the widget's full width.
    double viewport = 600;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto theme = ThemeColors::current();
        p.fillRect(rect(), theme.primaryBackground);
        // At least one second, so the divisions by the span below never meet zero at the start of
        // a take.
        const double span = LiveTimelineGeometry::span(recorder_.recordedSeconds());
        const double w = width();
        QFont mono = scaledSystemFont(8);
        mono.setFamily(QStringLiteral("monospace"));
        p.setFont(mono);
        p.setPen(theme.quaternaryText);
        // The tick step follows the visible part of the take. With a viewport of 600, a width of
        // 3300 and a span of 110 s, 600 / 3300 * 110 = 20 s are visible, which gives a tick every
        // 5 s.
        for (const auto& tick : LiveTimelineGeometry::ticks(span, w, viewport, w))
            p.drawText(QRectF(tick.x - 30, 0, 60, kRulerHeight), Qt::AlignCenter, QString::fromStdString(TimeFormat::clock(tick.ms)));
        p.fillRect(QRect(0, kRulerHeight, width(), 1), theme.primaryBorder);
        const auto rows = LiveTimelineGeometry::rows(session_.allLiveMoments.get());
        // Read once per paint, so running moments in different rows end at the same point.
        const int64_t now = recorder_.recordedMilliseconds();
        int y = kRulerHeight + 1;
        if (rows.empty()) {
            // With no moments a faint band fills the 24 pixels that refresh() reserves as the
            // least lane height.
            QColor faint = theme.primaryBackground;
            faint.setAlphaF(0.3);
            p.fillRect(QRect(0, y, width(), 24), faint);
        }
        for (const auto& [category, moments] : rows) {
            p.fillRect(QRect(0, y, width(), kRowHeight), theme.secondaryBackground);
            QColor veil = theme.primaryBackground;
            veil.setAlphaF(0.5);
            p.fillRect(QRect(0, y, width(), kRowHeight), veil);
            const QColor colour = rowColour(category);
            // List order decides overlaps: a later moment is painted over an earlier one, and
            // mousePressEvent searches backwards to match.
            for (const auto& m : moments) {
                const auto bar = LiveTimelineGeometry::bar(m, now, span, w);
                QPainterPath path;
                path.addRoundedRect(QRectF(bar.x, y + 3, bar.width, 20), 3, 3);
                p.fillPath(path, colour);
            }
            // Drawn after the bars so that it stays on top of them, and only in the recording
            // state.
            if (recorder_.state().is(RecordingState::Kind::recording))
                p.fillRect(QRectF(w - 2, y, 2, kRowHeight), QColor(255, 59, 48));
            y += kRowHeight;
        }
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (!review_ || !recorder_.currentOutputURL()) return;
        // Undoes the stacking of paintEvent: y = 50 gives (50 - 17) / 26 = 1, the second row.
        const int row = (static_cast<int>(event->position().y()) - kRulerHeight - 1) / kRowHeight;
        const auto rows = LiveTimelineGeometry::rows(session_.allLiveMoments.get());
        if (row < 0 || row >= static_cast<int>(rows.size())) return;
        const double span = LiveTimelineGeometry::span(recorder_.recordedSeconds());
        const auto& moments = rows[static_cast<size_t>(row)].second;
        // From last to first, so where bars overlap the one painted on top takes the click.
        for (auto it = moments.rbegin(); it != moments.rend(); ++it) {
            const auto bar = LiveTimelineGeometry::bar(*it, recorder_.recordedMilliseconds(), span, width());
            if (event->position().x() >= bar.x && event->position().x() <= bar.x + bar.width) {
                // A running moment swallows the click: it is not reviewed, and the search does not
                // go on to a finished one beneath it.
                if (!it->isOpen()) review_(*it);
                return;
            }
        }
    }

private:
    // The first button whose name equals the category gives the colour. Grey stands in when there
    // is no blueprint, no such button or a colour that does not parse.
    QColor rowColour(const std::string& category) const {
        if (const auto& b = blueprint_.blueprint())
            for (const auto& button : b->moments)
                if (button.name == category) return HexColor::parse(QString::fromStdString(button.color)).value_or(QColor(0x66, 0x66, 0x66));
        return QColor(0x66, 0x66, 0x66);
    }

    LiveCaptureSession& session_;
    LiveRecordingManager& recorder_;
    ProjectBlueprint& blueprint_;
    std::function<void(const Moment&)> review_;
};

LiveTimelineCard::LiveTimelineCard(LiveCaptureSession& session, LiveRecordingManager& recorder,
                                   ProjectBlueprint& blueprint, std::function<void(const Moment&)> review,
                                   QWidget* parent)
    : QWidget(parent), session_(session), recorder_(recorder) {
    // The name ties the style sheet to this widget alone, so its background is not inherited by
    // the children. A QWidget subclass paints such a background only with WA_StyledBackground set.
    setObjectName(QStringLiteral("liveTimelineCard"));
    setAttribute(Qt::WA_StyledBackground);
    const auto theme = ThemeColors::current();
    setStyleSheet(QStringLiteral("#liveTimelineCard { background: %1; border-radius: 12px; }").arg(theme.surfaceBackground.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 8, 12, 8);
    header->setSpacing(6);
    collapse_ = new QToolButton(this);
    collapse_->setAutoRaise(true);
    collapse_->setFocusPolicy(Qt::NoFocus);
    collapse_->setFixedSize(20, 20);
    // Only the session is written here; its change signal runs refresh(), which turns the chevron
    // and hides or shows the body.
    connect(collapse_, &QToolButton::clicked, this, [this] { session_.isTimelineCollapsed = !session_.isTimelineCollapsed.get(); });
    header->addWidget(collapse_);
    auto* title = new QLabel(localized("Timeline"), this);
    title->setFont(scaledSystemFont(12, QFont::Medium));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryText.name()));
    header->addWidget(title);
    recordingBadge_ = new QLabel(QStringLiteral("● ") + localized("Recording"), this);
    recordingBadge_->setFont(scaledSystemFont(10, QFont::Medium));
    recordingBadge_->setStyleSheet(QStringLiteral("color: #ff3b30; background: rgba(255,59,48,26); border-radius: 4px; padding: 3px 8px;"));
    header->addWidget(recordingBadge_);
    // The tag symbol and the count of running categories, on a faint accent ground.
    activeChip_ = new QFrame(this);
    activeChip_->setObjectName(QStringLiteral("liveActiveBadge"));
    activeChip_->setStyleSheet(QStringLiteral("#liveActiveBadge { background: rgba(%1,%2,%3,31); border-radius: 4px; }")
                                   .arg(theme.accent.red())
                                   .arg(theme.accent.green())
                                   .arg(theme.accent.blue()));
    auto* chipRow = new QHBoxLayout(activeChip_);
    chipRow->setContentsMargins(8, 3, 8, 3);
    chipRow->setSpacing(4);
    auto* tag = new QLabel(activeChip_);
    tag->setPixmap(Symbols::tinted(QStringLiteral("tag.fill"), 9, theme.accent, devicePixelRatioF()));
    chipRow->addWidget(tag);
    activeBadge_ = new QLabel(activeChip_);
    activeBadge_->setFont(scaledSystemFont(10, QFont::Medium));
    activeBadge_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(theme.accent.name()));
    chipRow->addWidget(activeBadge_);
    header->addWidget(activeChip_);
    header->addStretch(1);
    count_ = new QLabel(this);
    count_->setFont(scaledSystemFont(10));
    count_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    header->addWidget(count_);
    auto* zoomLabel = new QLabel(localized("Zoom"), this);
    zoomLabel->setFont(scaledSystemFont(10));
    zoomLabel->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    header->addWidget(zoomLabel);
    zoom_ = new QSlider(Qt::Horizontal, this);
    zoom_->setRange(0, 100);
    zoom_->setFixedWidth(100);
    zoom_->setFocusPolicy(Qt::NoFocus);
    // The slider's 0 to 100 becomes 0 to 1 in the session, so 40 is stored as 0.4 and widens the
    // content 1 + 9 * 0.4 = 4.6 times.
    connect(zoom_, &QSlider::valueChanged, this, [this](int v) { session_.timelineZoom = v / 100.0; });
    header->addWidget(zoom_);
    column->addLayout(header);

    body_ = new QWidget(this);
    auto* row = new QHBoxLayout(body_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The label column: a spacer level with the ruler, its divider, then one label per row.
    auto* labelSide = new QWidget(body_);
    labelSide->setFixedWidth(kLabelWidth);
    auto* labelStack = new QVBoxLayout(labelSide);
    labelStack->setContentsMargins(0, kRulerHeight, 0, 0);
    labelStack->setSpacing(0);
    auto* divider = new QFrame(labelSide);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(theme.primaryBorder.name()));
    labelStack->addWidget(divider);
    labels_ = new QWidget(labelSide);
    new QVBoxLayout(labels_);
    labels_->layout()->setContentsMargins(0, 0, 0, 0);
    labels_->layout()->setSpacing(0);
    labelStack->addWidget(labels_, 1);
    row->addWidget(labelSide);
    scroll_ = new QScrollArea(body_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The scroll area takes ownership through setWidget(), so the card's pointer is only a way to
    // reach the lanes.
    lanes_ = new LiveTimelineLanes(session, recorder, blueprint, std::move(review), scroll_);
    scroll_->setWidget(lanes_);
    // The lanes keep the size that refresh() gives them. A resizable widget would be fitted to the
    // viewport, which would defeat the zoom.
    scroll_->setWidgetResizable(false);
    scroll_->viewport()->installEventFilter(this);
    row->addWidget(scroll_, 1);
    column->addWidget(body_, 1);

    // Progress lengthens the take, a state change switches the badge and the live edge, and a
    // session change covers moments, zoom, collapse and height.
    connect(&recorder_.progress(), &RecordingProgressState::changed, this, &LiveTimelineCard::refresh);
    connect(&recorder_, &LiveRecordingManager::stateChanged, this, &LiveTimelineCard::refresh);
    connect(&session_, &SessionObject::changed, this, &LiveTimelineCard::refresh);
    // The signals report later changes only, so the first state is drawn here, once all the
    // widgets that refresh() touches exist.
    refresh();
}

// A new viewport width: the lanes span it again (before a take nothing else redraws them).
bool LiveTimelineCard::eventFilter(QObject* watched, QEvent* event) {
    // Watches without consuming: the base class result lets the viewport handle the resize as
    // usual.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) refresh();
    return QWidget::eventFilter(watched, event);
}

// Rebuilds all that depends on the session or the recorder, and can be called at any time after
// construction. It runs on each progress signal, so work added here is repeated throughout a take.
void LiveTimelineCard::refresh() {
    const auto theme = ThemeColors::current();
    const bool collapsed = session_.isTimelineCollapsed.get();
    collapse_->setIcon(Symbols::tintedIcon(collapsed ? QStringLiteral("chevron.right") : QStringLiteral("chevron.down"),
                                           theme.tertiaryText));
    body_->setVisible(!collapsed);
    // Collapsed, only the header's height remains; otherwise the height held in the session
    // applies. Being fixed, it makes the surrounding layout give or take the space.
    setFixedHeight(collapsed ? kHeaderHeight : static_cast<int>(session_.timelineHeight.get()));
    recordingBadge_->setVisible(recorder_.state().is(RecordingState::Kind::recording));
    const auto& active = session_.activeMomentCategories.get();
    activeChip_->setVisible(!active.empty());
    activeBadge_->setText(localizedCount(static_cast<long long>(active.size()), "%lld active [one]", "%lld active"));
    count_->setText(localizedCount(static_cast<long long>(session_.allLiveMoments->size()), "%lld instance", "%lld instances"));
    if (zoom_->value() != static_cast<int>(session_.timelineZoom.get() * 100))
        zoom_->setValue(static_cast<int>(session_.timelineZoom.get() * 100));

    // A viewport without a width yet counts as 1, which keeps the sizes below positive and is not
    // stored in the session.
    const double viewport = std::max(1, scroll_->viewport()->width());
    // Written only when it changed: the session announces every write, which would redraw again.
    if (viewport > 1 && viewport != session_.timelineViewportWidth.get()) session_.timelineViewportWidth = viewport;
    // A viewport of 600 at zoom 0.5 gives 600 * 5.5 = 3300 pixels of content; at zoom 0 the
    // content is exactly as wide as the viewport.
    const double content = viewport * LiveTimelineGeometry::zoomFactor(session_.timelineZoom.get());
    const auto rows = LiveTimelineGeometry::rows(session_.allLiveMoments.get());
    lanes_->viewport = viewport;
    // Ruler, its line, then the rows: three rows need 16 + 1 + 78 = 95 pixels, and none still need
    // 16 + 1 + 24 = 41 for the empty band.
    lanes_->resize(static_cast<int>(content), kRulerHeight + 1 + std::max<int>(24, static_cast<int>(rows.size()) * kRowHeight));
    scroll_->setHorizontalScrollBarPolicy(session_.timelineZoom.get() > 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    auto* labelColumn = labels_->layout();
    // takeAt() hands the item over but leaves its widget alive, so both are deleted. The stretch
    // at the end has no widget, and deleting null does nothing.
    while (auto* item = labelColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& [category, moments] : rows) {
        auto* label = new QLabel(QString::fromStdString(localizedText(category)), labels_);
        label->setFixedHeight(kRowHeight);
        label->setFont(scaledSystemFont(10, QFont::Medium));
        label->setStyleSheet(QStringLiteral("color: %1; background: %2; padding-left: 8px;")
                                 .arg(theme.secondaryText.name(), theme.secondaryBackground.name()));
        labelColumn->addWidget(label);
    }
    // Keeps the labels at the top, level with their lanes. It is taken out with them by the loop
    // above on the next call.
    static_cast<QVBoxLayout*>(labelColumn)->addStretch(1);
    // Needed even when the size is unchanged: as the take grows at the same width, the bars still
    // move and narrow.
    lanes_->update();
}

} // namespace vantorel

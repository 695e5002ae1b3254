/*
 * Shows a movable panel over its parent widget that leads the user through matching court
 * landmarks to points on a video frame, with a small clickable court diagram and the painted click
 * markers. The panel keeps no session of its own: sync asks a callback for the current one and
 * fills all parts from it. Buttons and diagram clicks go to the AnnotationManager, whose
 * calibratingChanged signal leads back to sync. The panel's place is stored as an offset from the
 * parent's top right corner and is clamped again when either of them changes size.
 */
#include "screens/court/CourtCalibrationPanel.h"

#include <cmath>

#include <QComboBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "court/CourtLayout.h"
#include "records/TimeFormat.h"
#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

// Room for the diagram's 280 pixels and the column's margins of 12 on both sides; the three
// numbers have to change together.
constexpr int kMeasurePanelWidth = 304;
constexpr int kMeasureDiagramWidth = 280;
// Smallest gap between the panel and its parent's edges, used by both the clamping and the
// placing.
constexpr int kMeasurePanelEdge = 12;
// An arc is drawn as this many straight pieces, which takes one point more than that.
constexpr int kMeasureArcSteps = 24;
const QColor kMeasureOrange(255, 149, 0);
const QColor kMeasureGreen(52, 199, 89);

// Lower case because the name is put into the middle of a sentence, as in the instruction and the
// fit text.
QString lowerLandmarkName(const std::string& name) { return QString::fromStdString(localizedText(name)).toLower(); }

// A button as wide as its label and its margins: the row of four only just fits the panel, and the
// style's own wider hint squeezed the gaps between them away.
void fitMeasureButton(QPushButton* b) { b->setFixedWidth(b->fontMetrics().horizontalAdvance(b->text()) + 18); }

QPushButton* measureButton(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setFont(scaledSystemFont(10, QFont::DemiBold));
    b->setCursor(Qt::PointingHandCursor);
    // Comes after the font is set, since the width is measured with it. A later change of text
    // needs another fit, as sync does for goBackButton_.
    fitMeasureButton(b);
    return b;
}

// Called again whenever a button's role changes, as for "Done" in sync. The side padding of 8 uses
// 16 of the 18 pixels that fitMeasureButton adds to the label.
void styleMeasureButton(QPushButton* b, bool prominent) {
    const ThemeColors theme = ThemeColors::current();
    const QString fore = prominent ? QStringLiteral("white") : theme.secondaryText.name();
    const QString back = prominent ? theme.accent.name() : theme.secondaryBorder.name();
    // The disabled colours are the normal ones at half alpha, written with HexArgb because the
    // plain colour name would lose the alpha.
    b->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 5px; "
                                    "padding: 5px 8px; } QPushButton:disabled { color: %3; background: %4; }")
                         .arg(fore, back, [&] { QColor c(fore); c.setAlphaF(0.5f); return c.name(QColor::HexArgb); }(),
                              [&] { QColor c(back); c.setAlphaF(0.5f); return c.name(QColor::HexArgb); }()));
}

} // namespace

// ---- Panel ----

CourtCalibrationPanel::CourtCalibrationPanel(AnnotationManager& manager,
                                             std::function<std::optional<CourtCalibrationSession>()> session,
                                             std::function<void(int64_t)> goBack, QWidget* parent)
    : QWidget(parent), manager_(manager), session_(std::move(session)), goBack_(std::move(goBack)) {
    // The style sheet below selects by this name, which keeps the background and round corners off
    // the child widgets. Both have to be renamed together.
    setObjectName(QStringLiteral("courtCalibrationPanel"));
    // Without this attribute a QWidget subclass does not paint the background its style sheet
    // gives it.
    setAttribute(Qt::WA_StyledBackground);
    const ThemeColors theme = ThemeColors::current();
    setStyleSheet(QStringLiteral("#courtCalibrationPanel { background: %1; border-radius: 10px; }").arg(theme.secondaryBackground.name()));
    setFixedWidth(kMeasurePanelWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    header_ = new QWidget(this);
    header_->setCursor(Qt::OpenHandCursor);
    auto* headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(8);
    auto* title = new QLabel(localized("Measure in feet"), header_);
    title->setFont(scaledSystemFont(12, QFont::DemiBold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(theme.primaryText.name()));
    // Pins the title at its full width, so that a tight header shrinks the rules box and not the
    // title.
    title->setMinimumWidth(title->sizeHint().width());
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    rules_ = new QComboBox(header_);
    rules_->setObjectName(QStringLiteral("calibrationRules"));
    rules_->setMaximumWidth(150);
    // The box takes its width from the minimum length of 8 characters and not from its longest
    // entry, so a long rules title can't push the header apart.
    rules_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    rules_->setMinimumContentsLength(8);
    // The rules value travels as item data, so sync can find the entry by value and the menu's
    // order is free to change.
    for (const CourtRules r : kAllCourtRules)
        rules_->addItem(QString::fromStdString(courtRulesMenuTitle(r, AppLanguage::currentLocale())), static_cast<int>(r));
    // The activated signal fires for a choice by the user and not for setCurrentIndex, so sync can
    // set the box without sending the value back to the manager.
    connect(rules_, &QComboBox::activated, this, [this](int index) {
        manager_.setCalibrationRules(static_cast<CourtRules>(rules_->itemData(index).toInt()));
    });
    headerRow->addWidget(rules_);
    // Presses on the header are passed to the panel's own mouse handlers by eventFilter, which
    // makes the header a handle for dragging.
    header_->installEventFilter(this);
    column->addWidget(header_);

    diagram_ = new CourtCalibrationDiagram(this);
    // The diagram knows nothing of the manager; it reports the clicked landmark's id through this
    // function.
    diagram_->choose = [this](const std::string& id) { manager_.chooseCalibrationLandmark(id); };
    column->addWidget(diagram_);

    offFrame_ = new QLabel(localized("The video has moved off the frame being measured."), this);
    offFrame_->setWordWrap(true);
    offFrame_->setFont(scaledSystemFont(11));
    offFrame_->setStyleSheet(QStringLiteral("color: %1;").arg(kMeasureOrange.name()));
    column->addWidget(offFrame_);
    // Has no text yet because the label names the frame's time, which sync fills in.
    goBackButton_ = measureButton({}, this);
    goBackButton_->setObjectName(QStringLiteral("goBackToFrame"));
    styleMeasureButton(goBackButton_, false);
    connect(goBackButton_, &QPushButton::clicked, this, [this] {
        // Asked for again at the click, since the session may have ended after the button was last
        // updated.
        const auto s = session_();
        if (!s) return;
        // The start time is read from the local session s, so clearing the flag first can't
        // disturb the jump that follows.
        manager_.clearCalibrationOffFrame();
        if (goBack_) goBack_(s->frame.startMs);
    });
    column->addWidget(goBackButton_, 0, Qt::AlignLeft);
    instruction_ = new QLabel(this);
    instruction_->setObjectName(QStringLiteral("calibrationInstruction"));
    instruction_->setWordWrap(true);
    // Set to rich text for the bold landmark name, which is why sync escapes the rest of the
    // sentence.
    instruction_->setTextFormat(Qt::RichText);
    instruction_->setFont(scaledSystemFont(11));
    instruction_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.primaryText.name()));
    column->addWidget(instruction_);
    fit_ = new QLabel(this);
    fit_->setObjectName(QStringLiteral("calibrationFit"));
    fit_->setWordWrap(true);
    fit_->setFont(scaledSystemFont(10, QFont::DemiBold));
    column->addWidget(fit_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    cantSee_ = measureButton(localized("Can't see it"), this);
    connect(cantSee_, &QPushButton::clicked, this, [this] { manager_.skipCalibrationTarget(); });
    // French gives "Undo" and "Cancel" the same word: this one names what it takes back.
    undo_ = measureButton(localized("Undo [last point]"), this);
    connect(undo_, &QPushButton::clicked, this, [this] { manager_.undoCalibrationPlacement(); });
    cancel_ = measureButton(localized("Cancel"), this);
    connect(cancel_, &QPushButton::clicked, this, [this] { manager_.setCalibrating(std::nullopt); });
    done_ = measureButton(localized("Done"), this);
    done_->setObjectName(QStringLiteral("calibrationDone"));
    connect(done_, &QPushButton::clicked, this, [this] { manager_.finishCalibration(false); });
    saveAnyway_ = measureButton(localized("Save anyway"), this);
    saveAnyway_->setObjectName(QStringLiteral("calibrationSaveAnyway"));
    // Differs from "Done" by the argument: true here, false there. sync shows one of the two
    // buttons at a time.
    connect(saveAnyway_, &QPushButton::clicked, this, [this] { manager_.finishCalibration(true); });
    // "Done" and "Save anyway" are left out because sync styles them, the first according to
    // whether the fit passes.
    for (auto* b : {cantSee_, undo_, cancel_}) {
        styleMeasureButton(b, false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    buttons->addWidget(done_);
    buttons->addWidget(saveAnyway_);
    column->addLayout(buttons);
    // Where the interface font is wide the four buttons need more than the panel's width: the
    // panel widens to keep every label whole and apart (with the wider of its last two buttons,
    // so that it does not change width between them).
    const int row = cantSee_->width() + undo_->width() + cancel_->width() +
                    std::max(done_->width(), saveAnyway_->width()) + 3 * buttons->spacing();
    const QMargins inner = column->contentsMargins();
    // With widths of 80, 70 and 50, a last button of 90 and three gaps of 6 the row needs 308; the
    // margins make it 332, so the panel grows from 304 to 332.
    setFixedWidth(std::max(kMeasurePanelWidth, row + inner.left() + inner.right()));

    // The parent's resize events are the cue to place the panel again; without them it would keep
    // its old spot and could end up outside.
    if (parent) parent->installEventFilter(this);
    connect(&manager_, &AnnotationManager::calibratingChanged, this, &CourtCalibrationPanel::sync);
    sync();
}

// Goes from the weakest state to the strongest: too few points, no solution, unchecked, good, and
// last the points that contradict one another.
CourtCalibrationPanel::FitLine CourtCalibrationPanel::fitLine(const CourtCalibrationSession& s) {
    const size_t n = s.placed.size();
    // Below four points no perspective is tried, and the text counts up: 3 placed reads "3 of 4
    // points".
    if (n <= 3) return {localized("%lld of 4 points", {static_cast<long long>(n)}), Tone::quiet};
    // Can be empty with four or more points too, for instance when they lie along one line, so it
    // is tested before the check uses it.
    const auto built = s.calibration();
    if (!built) return {localized("Those points pin no perspective \u2014 add one off their line"), Tone::warning};
    const auto check = s.check(*built);
    using K = CalibrationCheck::Kind;
    switch (check.kind) {
    case K::notChecked:
        // Five points get the text about needing 6. With six or more the number is sufficient but
        // their layout is not, so the advice is to add one off the lines.
        return {n > 5 ? localized("Not checked yet \u2014 add a point off these lines")
                      : localized("Not checked \u2014 one wrong click can't be caught under 6 points"),
                Tone::warning};
    case K::excellent: return {localized("Fit: excellent"), Tone::good};
    case K::good: return {localized("Fit: good"), Tone::good};
    case K::disagree: break;
    }
    // The suspect is an id, and its readable name comes from the catalogue. Without a suspect, or
    // with an id not found there, the general text below is returned.
    if (check.suspect)
        for (const auto& l : s.catalogue())
            if (l.id == *check.suspect)
                return {localized("The distances move \u2014 check the %@, or add a point", {lowerLandmarkName(l.name).toStdString()}),
                        Tone::warning};
    return {localized("Those points don't agree \u2014 add one more to find which"), Tone::warning};
}

// The text carries a pair of double asterisks around the name, which sync turns into bold before
// showing it.
QString CourtCalibrationPanel::instruction(const CourtCalibrationSession& s) {
    const auto target = s.target();
    if (!target) return localized("Every landmark is done.");
    return localized("Click the **%@** on the video \u2014 on the floor, exactly on the line.",
                     {lowerLandmarkName(target->name).toStdString()});
}

// An offset of (0, 0) is the top right corner; x runs negative to the left and y positive
// downwards. An area of 1000 × 600 and a panel of 304 × 400 leave 672 and 176 free, so (-700, 200)
// becomes (-672, 176).
QPointF CourtCalibrationPanel::clampedOffset(QPointF offset, QSizeF area, QSizeF panel) {
    // Held at 0 or more because std::clamp needs its lower bound not to exceed the upper. A parent
    // too small for the panel thus pins it to the top right corner.
    const double freeW = std::max(area.width() - 2 * kMeasurePanelEdge - panel.width(), 0.0);
    const double freeH = std::max(area.height() - 2 * kMeasurePanelEdge - panel.height(), 0.0);
    return {std::clamp(offset.x(), -freeW, 0.0), std::clamp(offset.y(), 0.0, freeH)};
}

// Reads the session once and fills every part from that one copy, so texts, buttons and diagram
// agree. Hides the panel when there is no session.
void CourtCalibrationPanel::sync() {
    const auto s = session_();
    setVisible(s.has_value());
    // Comes before the early return so that the diagram also hears of a session that ended and
    // drops its copy.
    diagram_->setSession(s);
    if (!s) return;
    rules_->setCurrentIndex(rules_->findData(static_cast<int>(s->rules)));
    offFrame_->setVisible(s->isOffFrame);
    goBackButton_->setVisible(s->isOffFrame);
    goBackButton_->setText(localized("Go back to %@", {TimeFormat::clock(s->frame.startMs)}));
    // The button was sized for its former text, and the clock time can be longer or shorter.
    fitMeasureButton(goBackButton_);
    // The key's **emphasis** becomes bold.
    QString text = instruction(*s).toHtmlEscaped();
    // Escaping has already been done and leaves asterisks alone, so characters in a name can't act
    // as markup. In "Click the **rim** on" open is 10 and close is 15, and the 3 characters from
    // 12 become bold.
    const int open = text.indexOf(QStringLiteral("**"));
    const int close = open >= 0 ? text.indexOf(QStringLiteral("**"), open + 2) : -1;
    // Without a complete pair close stays -1 and the text is shown unchanged.
    if (close > open) text = text.left(open) + "<b>" + text.mid(open + 2, close - open - 2) + "</b>" + text.mid(close + 2);
    // Off the measured frame a click would not belong to it, so the warning and the way back take
    // the instruction's place.
    instruction_->setVisible(!s->isOffFrame);
    instruction_->setText(text);
    const FitLine line = fitLine(*s);
    fit_->setText(line.text);
    const QColor colour = line.tone == Tone::good ? kMeasureGreen : line.tone == Tone::warning ? kMeasureOrange
                                                                                           : ThemeColors::current().tertiaryText;
    fit_->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    cantSee_->setEnabled(s->target().has_value());
    undo_->setEnabled(!s->order.empty());
    const auto built = s->calibration();
    // Decides the last button: without a calibration "Done" shows disabled, with one that passes
    // it is enabled and prominent, and with one that fails "Save anyway" replaces it.
    const bool passes = built && s->check(*built).passes();
    done_->setVisible(!built || passes);
    done_->setEnabled(passes);
    styleMeasureButton(done_, passes);
    saveAnyway_->setVisible(built && !passes);
    styleMeasureButton(saveAnyway_, false);
    // The wrapped texts need the height they take at the panel's fixed width, which the plain
    // size hint of a widget inside a window does not give.
    layout()->activate();
    // The minimum height is the floor, so the panel is not made smaller than its contents allow.
    resize(width(), std::max(layout()->totalHeightForWidth(width()), layout()->totalMinimumSize().height()));
    // Has to follow the resize, because both the clamping and the left edge are worked out from
    // the panel's new size.
    place();
    // Brings the panel in front of its sibling widgets in the same parent.
    raise();
}

void CourtCalibrationPanel::place() {
    if (!parentWidget()) return;
    // The clamped value is stored, so after a shrinking parent has pushed the panel in, it does
    // not spring back when the parent grows again.
    offset_ = clampedOffset(offset_, QSizeF(parentWidget()->size()), QSizeF(size()));
    // Measured from the right edge: a parent 1000 wide, a panel of 304 and offset 0 give x = 1000
    // - 12 - 304 = 684 and y = 12.
    move(static_cast<int>(parentWidget()->width() - kMeasurePanelEdge - width() + offset_.x()), static_cast<int>(kMeasurePanelEdge + offset_.y()));
}

bool CourtCalibrationPanel::eventFilter(QObject* watched, QEvent* event) {
    // The event is not consumed, because the parent still has to handle its own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    if (watched == header_) {
        // The handlers use global positions, so it does not matter that the event was addressed to
        // the header and holds its local coordinates.
        if (event->type() == QEvent::MouseButtonPress) mousePressEvent(static_cast<QMouseEvent*>(event));
        else if (event->type() == QEvent::MouseMove) mouseMoveEvent(static_cast<QMouseEvent*>(event));
        else if (event->type() == QEvent::MouseButtonRelease) mouseReleaseEvent(static_cast<QMouseEvent*>(event));
        else return false;
        // Consumed, or the header would pass the same press on to the panel and it would be
        // handled twice.
        return true;
    }
    return false;
}

void CourtCalibrationPanel::mousePressEvent(QMouseEvent* event) {
    // Global coordinates, since the panel moves under the pointer during a drag and local ones
    // would shift along with it.
    pressAt_ = event->globalPosition();
    event->accept(); // a press on the panel never reaches the canvas below
}

void CourtCalibrationPanel::mouseMoveEvent(QMouseEvent* event) {
    if (!pressAt_) return;
    const QPointF moved = event->globalPosition() - *pressAt_;
    // A hand tremor of less than 2 pixels is no drag: (1, 1) is 1.41 and is ignored, (2, 0) starts
    // one. Once started, the test no longer applies, so the panel can be dragged back to where it
    // began.
    if (!offsetAtPress_ && std::hypot(moved.x(), moved.y()) < 2) return;
    if (!offsetAtPress_) offsetAtPress_ = offset_;
    header_->setCursor(Qt::ClosedHandCursor);
    // Added to the offset at the press and not to the last one, so rounding in the move does not
    // build up. The result is not clamped during the drag.
    offset_ = *offsetAtPress_ + moved;
    if (parentWidget())
        move(static_cast<int>(parentWidget()->width() - kMeasurePanelEdge - width() + offset_.x()), static_cast<int>(kMeasurePanelEdge + offset_.y()));
}

void CourtCalibrationPanel::mouseReleaseEvent(QMouseEvent* event) {
    pressAt_.reset();
    offsetAtPress_.reset();
    header_->setCursor(Qt::OpenHandCursor);
    // Pulls a panel that was dragged past the edge back inside the parent.
    place();
    event->accept();
}

// ---- Diagram ----

CourtCalibrationDiagram::CourtCalibrationDiagram(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("courtCalibrationDiagram"));
    setFixedWidth(kMeasureDiagramWidth);
    // A starting height from one set of rules; setSession replaces it with the height for the
    // session's own court.
    setFixedHeight(static_cast<int>(std::ceil(heightFor(kMeasureDiagramWidth, CourtSpec(CourtRules::nba)))));
}

// The court lies on its side: its length fills the width between the margins and its width follows
// at the same scale. A court twice as long as wide, at 280 with a margin of 10, would take 130 +
// 20 = 150.
double CourtCalibrationDiagram::heightFor(double width, const CourtSpec& spec) {
    return (width - 2 * kMargin) / spec.length * spec.width + 2 * kMargin;
}

// Court y runs along the length and becomes the view's x. Court x counts from the middle and is
// turned over, so x = half the court's width lies at the top margin and minus half at the bottom
// one.
QPointF CourtCalibrationDiagram::viewPoint(CourtPoint c, double width, const CourtSpec& spec) {
    const double s = (width - 2 * kMargin) / spec.length;
    return {kMargin + c.y * s, kMargin + (spec.width / 2 - c.x) * s};
}

void CourtCalibrationDiagram::setSession(std::optional<CourtCalibrationSession> session) {
    session_ = std::move(session);
    // Different rules can mean a different court shape, so the height is set anew. An empty
    // session leaves it as it was.
    if (session_) setFixedHeight(static_cast<int>(std::ceil(heightFor(kMeasureDiagramWidth, CourtSpec(session_->rules)))));
    update();
}

// Goes through the catalogue in order and returns the first hit, so where two circles overlap the
// earlier landmark wins.
std::optional<std::string> CourtCalibrationDiagram::landmarkAt(QPointF at) const {
    if (!session_) return std::nullopt;
    const CourtSpec spec(session_->rules);
    const auto target = session_->target();
    for (const auto& l : session_->catalogue()) {
        // The 8 and 5 are half the diameters of 16 and 10 that paintEvent draws, so a change there
        // belongs here too.
        const double radius = (target && target->id == l.id ? 8 : 5) + 6; // the dot grown by 6 points
        const QPointF c = viewPoint(l.court, width(), spec);
        if (std::hypot(at.x() - c.x(), at.y() - c.y()) <= radius) return l.id;
    }
    return std::nullopt;
}

void CourtCalibrationDiagram::mousePressEvent(QMouseEvent* event) {
    if (const auto id = landmarkAt(event->position()); id && choose) choose(*id);
    // Accepted even when no landmark was hit, or the press would go on to the panel and start a
    // drag.
    event->accept();
}

bool CourtCalibrationDiagram::event(QEvent* event) {
    // The tip depends on which dot is under the pointer, so it is looked up on request and not set
    // once for the widget.
    if (event->type() == QEvent::ToolTip && session_) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const auto id = landmarkAt(help->pos()))
            for (const auto& l : session_->catalogue())
                if (l.id == *id) QToolTip::showText(help->globalPos(), QString::fromStdString(localizedText(l.name)), this);
        return true;
    }
    return QWidget::event(event);
}

void CourtCalibrationDiagram::paintEvent(QPaintEvent*) {
    if (!session_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeColors theme = ThemeColors::current();
    const CourtSpec spec(session_->rules);
    const double w = width();
    // The same scale as in viewPoint; radii and rectangle sizes use it directly, so the two
    // formulas have to stay alike.
    const double s = (w - 2 * kMargin) / spec.length;
    const auto at = [&](CourtPoint c) { return viewPoint(c, w, spec); };
    QColor lines = theme.secondaryText;
    lines.setAlphaF(0.7f);
    p.setPen(QPen(lines, 1));
    p.setBrush(Qt::NoBrush);
    for (const auto& segment : CourtLayout::markings(spec, true)) {
        const CourtShape& shape = segment.shape;
        switch (shape.kind) {
        case CourtShape::Kind::line: p.drawLine(at(shape.from), at(shape.to)); break;
        case CourtShape::Kind::arc: {
            QPolygonF poly;
            // Runs up to and including the last step, so both ends of the arc are met exactly; a
            // half circle advances 7.5 degrees a step. Points go through viewPoint one by one,
            // which takes care of the swapped and turned axes.
            for (int i = 0; i <= kMeasureArcSteps; ++i) {
                const double a = shape.arc.startRadians + i * (shape.arc.endRadians - shape.arc.startRadians) / kMeasureArcSteps;
                poly << at(shape.arc.point(a));
            }
            p.drawPolyline(poly);
            break;
        }
        // One scale serves both directions, so a circle on the court stays a circle here.
        case CourtShape::Kind::circle: p.drawEllipse(at(shape.centre), shape.radius * s, shape.radius * s); break;
        case CourtShape::Kind::rectangle: {
            // Court x runs down the diagram and y across: width and height swap.
            const QPointF c = at(shape.centre);
            // At a scale of 3 a court rectangle of width 16 and height 19 is drawn 57 across and
            // 48 down.
            p.drawRect(QRectF(c.x() - shape.height * s / 2, c.y() - shape.width * s / 2, shape.height * s, shape.width * s));
            break;
        }
        }
    }
    const auto target = session_->target();
    QColor faint = theme.secondaryText;
    faint.setAlphaF(0.4f);
    // Drawn after the markings so that the dots lie on top of the lines.
    for (const auto& l : session_->catalogue()) {
        const bool isTarget = target && target->id == l.id;
        const double diameter = isTarget ? 16 : 10;
        // Outline and filling tell the state apart: faint for skipped, filled for placed, larger
        // and thicker for the target. A landmark can be the target and placed at once and then
        // shows both.
        p.setPen(QPen(session_->skipped.contains(l.id) ? faint : theme.accent, isTarget ? 3 : 1.5));
        p.setBrush(session_->placed.contains(l.id) ? QBrush(theme.accent) : Qt::NoBrush);
        p.drawEllipse(at(l.court), diameter / 2, diameter / 2);
    }
}

// ---- Click markers ----

void CourtCalibrationPoints::paint(QPainter& painter, const CourtCalibrationSession& session, const QColor& accent) {
    // The painter belongs to the caller, so its pen and brush are put back at the end.
    painter.save();
    painter.setBrush(Qt::NoBrush);
    // Points are drawn at their stored coordinates, so the painter must already be set up to map
    // these onto the canvas.
    for (const auto& [id, p] : session.placed) {
        // A dark ring 6 wide lies under the accent ring of 3 and shows 1.5 on either side, which
        // keeps the marker readable on bright footage.
        painter.setPen(QPen(QColor(0, 0, 0, 153), 6));
        painter.drawEllipse(p, 12, 12);
        painter.setPen(QPen(accent, 3));
        painter.drawEllipse(p, 12, 12);
        painter.setPen(QPen(Qt::white, 2));
        // The two strokes of 12 cross exactly on the placed point, while the open circle leaves
        // its surroundings visible.
        painter.drawLine(p - QPointF(6, 0), p + QPointF(6, 0));
        painter.drawLine(p - QPointF(0, 6), p + QPointF(0, 6));
    }
    painter.restore();
}

} // namespace vantorel

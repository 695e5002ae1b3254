/*
 * Shows one still frame of a video at a time, turns clicks on it into points in picture pixels,
 * and keeps the controls in step with a shared CalibrationState. Clicks and buttons change that
 * state, and its changed signal runs refresh, which sets labels and buttons from it and starts a
 * picture load once the frame index has moved. Pictures arrive through callbacks, and a ticket
 * number drops an answer that a newer load has overtaken. The state is held by reference, so it
 * has to outlive the widget. Leaving the screen is up to the two callbacks given to the
 * constructor.
 */
#include "screens/court/CalibrationWizardView.h"

#include <cmath>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "engines/court/CourtHeatmapModel.h"
#include "engines/export/FrameExtractor.h"
#include "log/DiagnosticLog.h"
#include "screens/court/CourtDiagramView.h"
#include "services/AppLanguage.h"
#include "ui/Alerts.h"
#include "ui/GlobalToast.h"
#include "ui/InsightsParts.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// On a picture 1920 pixels wide this is 15.36 pixels: a click closer than that to a marker takes
// the marker back.
constexpr double kWizardRetakeShare = 0.008; // of the picture's width
// Added to the frame's time for a single second try: a frame unreadable at 12.0 s is tried again
// at 12.5 s.
constexpr double kWizardLaterFrameSeconds = 0.5;
constexpr int kWizardSideWidth = 300;
// Added to the frames already held to get the number asked for, so with 8 frames the request is
// for 14 in total.
constexpr int kWizardMoreFramesBeyond = 6;

// The colour is written with its alpha (HexArgb), because the plain colour name drops it and a
// translucent theme colour would turn solid.
QLabel* wizardLabel(const QString& text, double size, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(scaledSystemFont(size));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    return label;
}

// Replaces the whole style sheet, which loses nothing on a label from wizardLabel, as that one
// holds a colour and no more.
void setWizardTextColor(QLabel* label, const QColor& color) {
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
}

// One 7 × 7 dot per frame: green saved, accent on screen, faint otherwise.
class FrameDots final : public QWidget {
public:
    // The state is read at paint time and not copied, so a repaint is enough to show newly saved
    // frames.
    FrameDots(const CalibrationState& state, QWidget* parent) : QWidget(parent), state_(state) { setFixedHeight(8); }
    // Twelve pixels per frame: 10 frames ask for 120. The layout learns of a new count through the
    // updateGeometry call in refresh.
    QSize sizeHint() const override { return {static_cast<int>(state_.frames().size()) * 12, 8}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const ThemeColors theme = ThemeColors::current();
        double x = 0;
        // A step of 12 leaves a gap of 5 between dots 7 wide, and has to match the 12 in sizeHint
        // or the last dots are cut off.
        for (size_t i = 0; i < state_.frames().size(); ++i, x += 12) {
            QColor c = theme.tertiaryText;
            c.setAlphaF(0.4f);
            // Saved is tested first, so a saved frame that is also on screen shows green and not
            // the accent colour.
            if (state_.frames()[i].saved) c = Qt::green;
            else if (static_cast<int64_t>(i) == state_.frameIndex()) c = theme.accent;
            p.setBrush(c);
            p.drawEllipse(QRectF(x, 0.5, 7, 7));
        }
    }

private:
    const CalibrationState& state_;
};

} // namespace

// The picture of the current frame with the placed markers; a click reports where on the picture.
class CalibrationFrameArea final : public QWidget {
public:
    CalibrationFrameArea(CalibrationState& state, QWidget* parent) : QWidget(parent), state_(state) {
        setObjectName(QStringLiteral("calibrationFrame"));
        setCursor(Qt::CrossCursor);
        setMinimumSize(320, 200);
    }
    // Keeps a bare pointer to the wizard's frameImage_. Whoever empties that image has to call
    // this with null as well, or the next paint reads a picture that is gone.
    void setImage(const QImage* image) {
        image_ = image;
        update();
    }
    // Painting and clicking both take the rectangle from here, which keeps a marker under the spot
    // that was clicked. The picture stays 8 pixels clear of the widget's edges.
    QRectF pictureRect() const {
        if (!image_) return {};
        return CalibrationWizardView::fitRect(QSizeF(image_->size()), QRectF(rect()).adjusted(8, 8, -8, -8));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        const QRectF r = pictureRect();
        // Width and height are divisors on the next line, and without a picture there is nothing
        // to place a point on.
        if (!image_ || r.width() <= 0 || r.height() <= 0) return;
        // The position becomes a share of the picture: with the left edge at 8 and a width of 800,
        // a click at x = 408 gives 0.5. Clicks in the empty bands come out below 0 or above 1, and
        // handleTap drops them.
        const QPointF uv((event->position().x() - r.left()) / r.width(), (event->position().y() - r.top()) / r.height());
        CalibrationWizardView::handleTap(state_, uv, QSizeF(image_->size()));
    }
    void paintEvent(QPaintEvent*) override {
        if (!image_) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = pictureRect();
        p.drawImage(r, *image_);
        const auto& flag = state_.residualFlag();
        // Picked points are in picture pixels and are scaled on every paint, so resizing the
        // window leaves them on the same spot of the picture.
        for (const auto& [id, point] : state_.current().picked) {
            // A point at x = 960 of a picture 1920 wide, shown 800 wide, lands 400 pixels right of
            // the picture's left edge.
            const QPointF c(r.left() + point.x / image_->width() * r.width(), r.top() + point.y / image_->height() * r.height());
            // The landmark named by the residual flag turns red, the same one the accuracy text in
            // refresh asks to redo.
            const QColor colour = flag && flag->landmarkName == id ? Qt::red : Qt::green;
            p.setPen(QPen(colour, 2));
            p.setBrush(Qt::NoBrush);
            // The ring is hollow so that the court line under it stays visible; the small filled
            // dot marks the exact point.
            p.drawEllipse(c, 6, 6);
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawEllipse(c, 1.5, 1.5);
        }
    }

private:
    CalibrationState& state_;
    const QImage* image_ = nullptr;
};

// Compares the two aspect ratios to find which side limits the picture, fills that side and
// centres the other.
QRectF CalibrationWizardView::fitRect(QSizeF picture, QRectF bounds) {
    // Both heights are divisors below, so they must be above zero before the ratios are formed.
    if (picture.width() <= 0 || picture.height() <= 0 || bounds.height() <= 0) return bounds;
    const double ratio = picture.width() / picture.height();
    // The picture is wider in shape than the bounds: 1920 × 1080 in 800 × 600 gives 1.78 against
    // 1.33, so the height becomes 450 with 75 left free above and below.
    if (ratio > bounds.width() / bounds.height()) {
        const double h = bounds.width() / ratio;
        return {bounds.left(), bounds.top() + (bounds.height() - h) / 2, bounds.width(), h};
    }
    // The height limits: 1080 × 1920 in 800 × 600 has the ratio 0.5625, so the width is 337.5 with
    // 231.25 free on either side.
    const double w = bounds.height() * ratio;
    return {bounds.left() + (bounds.width() - w) / 2, bounds.top(), w, bounds.height()};
}

// Works on the state alone, without a widget. It looks through all picked points of the current
// frame for the nearest one before deciding between taking back and placing.
void CalibrationWizardView::handleTap(CalibrationState& state, QPointF uv, QSizeF imageSize) {
    if (uv.x() < 0 || uv.x() > 1 || uv.y() < 0 || uv.y() > 1) return; // in the band beside the picture
    // Stored points use picture pixels, so the share is scaled up before it is compared with them
    // or placed.
    const GeoPoint p{uv.x() * imageSize.width(), uv.y() * imageSize.height()};
    std::optional<std::pair<std::string, double>> nearest;
    for (const auto& [id, at] : state.current().picked) {
        const double d = std::hypot(at.x - p.x, at.y - p.y);
        // The strict comparison keeps the first of two markers that are equally far away.
        if (!nearest || d < nearest->second) nearest = {id, d};
    }
    // The limit grows with the picture's resolution, so on screen it stays 0.008 of the shown
    // width: 6.4 pixels when the picture is drawn 800 wide, whatever the video's size.
    if (nearest && nearest->second < kWizardRetakeShare * imageSize.width()) state.reselect(nearest->first);
    else state.place(p);
}

CalibrationWizardView::CalibrationWizardView(CalibrationState& state, fs::path videoFile, std::function<void()> onCancel,
                                             std::function<void()> onFinish, QWidget* parent, FrameLoader loader,
                                             CandidateSource candidates)
    : QWidget(parent), state_(state), videoFile_(std::move(videoFile)), onCancel_(std::move(onCancel)),
      onFinish_(std::move(onFinish)), loader_(std::move(loader)), candidates_(std::move(candidates)) {
    // The constructor builds header, middle and footer once and leaves changing texts empty for
    // refresh. onCancel_ and onFinish_ are called without a check, so both must be set, while an
    // empty loader or candidate source selects the built-in one.
    setObjectName(QStringLiteral("calibrationWizard"));
    const ThemeColors theme = ThemeColors::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* top = new QHBoxLayout(header);
    top->setContentsMargins(12, 12, 12, 12);
    top->setSpacing(10);
    top->addWidget(InsightsParts::title(QStringLiteral("sportscourt"), localized("Calibrate court"), header));
    frameCount_ = wizardLabel({}, 11, theme.tertiaryText, header);
    frameCount_->setWordWrap(false);
    top->addWidget(frameCount_);
    progressDots_ = new FrameDots(state_, header);
    top->addWidget(progressDots_);
    top->addStretch(1);
    startOver_ = new QPushButton(localized("Start over"), header);
    startOver_->setObjectName(QStringLiteral("startOver"));
    startOver_->setToolTip(localized("Discard the %lld frames from your earlier calibration and calibrate from scratch",
                                     {static_cast<long long>(state_.preloadedFrameCount())}));
    connect(startOver_, &QPushButton::clicked, this, &CalibrationWizardView::requestStartOver);
    top->addWidget(startOver_);
    auto* cancelButton = new QPushButton(localized("Cancel"), header);
    cancelButton->setObjectName(QStringLiteral("cancelCalibration"));
    connect(cancelButton, &QPushButton::clicked, this, &CalibrationWizardView::cancel);
    top->addWidget(cancelButton);
    column->addWidget(header);
    column->addWidget(InsightsParts::divider(this));

    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    auto* frameHolder = new QWidget(this);
    // Pages are chosen by number elsewhere: 0 is loading, 1 is failed, 2 is the picture. The order
    // of the three addWidget calls on this stack has to stay as it is.
    frameStack_ = new QStackedLayout(frameHolder);
    auto* loading = wizardLabel(localized("Loading frame\u2026"), 12, theme.secondaryText, frameHolder);
    loading->setAlignment(Qt::AlignCenter);
    frameStack_->addWidget(loading);
    auto* failed = new QWidget(frameHolder);
    auto* failedColumn = new QVBoxLayout(failed);
    failedColumn->addStretch(1);
    auto* failedText = wizardLabel(localized("Couldn't read this frame"), 12, theme.secondaryText, failed);
    failedText->setAlignment(Qt::AlignCenter);
    failedColumn->addWidget(failedText);
    auto* failedSkip = new QPushButton(localized("Skip this frame"), failed);
    connect(failedSkip, &QPushButton::clicked, this, &CalibrationWizardView::skipFrame);
    failedColumn->addWidget(failedSkip, 0, Qt::AlignHCenter);
    failedColumn->addStretch(1);
    frameStack_->addWidget(failed);
    frameArea_ = new CalibrationFrameArea(state_, frameHolder);
    frameStack_->addWidget(frameArea_);
    middle->addWidget(frameHolder, 1);
    middle->addWidget(InsightsParts::divider(this));

    auto* side = new QWidget(this);
    side->setFixedWidth(kWizardSideWidth);
    auto* panel = new QVBoxLayout(side);
    panel->setContentsMargins(12, 12, 12, 12);
    panel->setSpacing(12);
    diagram_ = new CourtDiagramView(side);
    panel->addWidget(diagram_);
    prompt_ = wizardLabel({}, 12, theme.primaryText, side);
    prompt_->setObjectName(QStringLiteral("calibrationPrompt"));
    panel->addWidget(prompt_);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    cantSee_ = new QPushButton(localized("Can't see it"), side);
    // Changes the state and nothing else; the new prompt and diagram come from refresh through the
    // changed signal.
    connect(cantSee_, &QPushButton::clicked, this, [this] { state_.skipTarget(); });
    // Beside the header's "Cancel", which French and "Undo" share a word with.
    undo_ = new QPushButton(localized("Undo [last point]"), side);
    connect(undo_, &QPushButton::clicked, this, [this] { state_.undo(); });
    actions->addWidget(cantSee_);
    actions->addWidget(undo_);
    actions->addStretch(1);
    panel->addLayout(actions);
    panel->addWidget(InsightsParts::divider(side));
    placedCount_ = wizardLabel({}, 11, theme.tertiaryText, side);
    panel->addWidget(placedCount_);
    accuracy_ = wizardLabel({}, 11, theme.tertiaryText, side);
    accuracy_->setObjectName(QStringLiteral("calibrationAccuracy"));
    panel->addWidget(accuracy_);
    sampling_ = wizardLabel(localized("Frames sampled evenly \u2014 running possession analysis first picks steadier frames."),
                           10, theme.tertiaryText, side);
    panel->addWidget(sampling_);
    panel->addStretch(1);
    middle->addWidget(side);
    column->addLayout(middle, 1);
    column->addWidget(InsightsParts::divider(this));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(12, 12, 12, 12);
    footer->setSpacing(10);
    back_ = new QPushButton(localized("Back"), this);
    connect(back_, &QPushButton::clicked, this, [this] { state_.goBack(); });
    skip_ = new QPushButton(localized("Skip this frame"), this);
    skip_->setObjectName(QStringLiteral("skipFrame"));
    connect(skip_, &QPushButton::clicked, this, &CalibrationWizardView::skipFrame);
    footer->addWidget(back_);
    footer->addWidget(skip_);
    footer->addStretch(1);
    status_ = wizardLabel({}, 11, theme.tertiaryText, this);
    status_->setObjectName(QStringLiteral("calibrationEnds"));
    status_->setWordWrap(false);
    footer->addWidget(status_);
    // Created without a text because refresh switches it between two titles while a request runs.
    moreFrames_ = new QPushButton(this);
    moreFrames_->setObjectName(QStringLiteral("moreFrames"));
    connect(moreFrames_, &QPushButton::clicked, this, &CalibrationWizardView::requestMoreFrames);
    footer->addWidget(moreFrames_);
    save_ = new QPushButton(this);
    save_->setObjectName(QStringLiteral("saveFrame"));
    connect(save_, &QPushButton::clicked, this, [this] { state_.saveFrame(); });
    footer->addWidget(save_);
    finishAnyway_ = new QPushButton(localized("Finish anyway"), this);
    finishAnyway_->setObjectName(QStringLiteral("finishAnyway"));
    finishAnyway_->setToolTip(localized("Finish with one end unanchored \u2014 that end's play will be missing from the maps"));
    connect(finishAnyway_, &QPushButton::clicked, this, [this] { onFinish_(); });
    footer->addWidget(finishAnyway_);
    finish_ = new QPushButton(localized("Finish calibration"), this);
    finish_->setObjectName(QStringLiteral("finishCalibration"));
    finish_->setDefault(true);
    connect(finish_, &QPushButton::clicked, this, [this] { onFinish_(); });
    footer->addWidget(finish_);
    column->addLayout(footer);

    // Escape takes the same way as the Cancel button, so the question about saved frames is asked
    // here too.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &CalibrationWizardView::cancel);
    // Qt tells the main Return key from the keypad's Enter, so both get a shortcut.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* enter = new QShortcut(QKeySequence(key), this);
        connect(enter, &QShortcut::activated, this, [this] {
            // The shortcut calls onFinish_ directly and not through the button, so it has to
            // respect the button's disabled state itself.
            if (finish_->isEnabled()) onFinish_();
        });
    }

    // The first refresh also starts the first picture load, as loadingIndex_ begins at -1 and so
    // differs from any real index.
    connect(&state_, &CalibrationState::changed, this, &CalibrationWizardView::refresh);
    refresh();
}

// Sets every changing control anew from the state, so it can be called at any time and any number
// of times. It keeps no record of what was shown before, except for the index of the frame being
// loaded.
void CalibrationWizardView::refresh() {
    const ThemeColors theme = ThemeColors::current();
    const auto& frame = state_.current();
    const auto ends = state_.anchoredEnds();
    const bool bothEnds = ends.size() == 2;
    const int64_t saved = state_.savedFrameCount();
    // The index counts from 0 and the text from 1.
    frameCount_->setText(localized("Frame %lld of %lld", {static_cast<long long>(state_.frameIndex() + 1),
                                                          static_cast<long long>(state_.frames().size())}));
    // The row of dots gets wider when appendFrames adds frames, and the layout reads its size hint
    // again only after this call.
    progressDots_->updateGeometry();
    progressDots_->update();
    startOver_->setVisible(state_.preloadedFrameCount() > 0);

    diagram_->setDots(state_.dotStates());
    // No target means each landmark was placed or skipped, so there is nothing left to call unseen
    // and the button goes away.
    if (const auto* target = state_.targetLandmark()) {
        prompt_->setText(localized("Click %@", {localizedText(target->name)}));
        setWizardTextColor(prompt_, theme.primaryText);
        cantSee_->setVisible(true);
    } else {
        prompt_->setText(localized("All landmarks placed or skipped on this frame."));
        setWizardTextColor(prompt_, theme.secondaryText);
        cantSee_->setVisible(false);
    }
    undo_->setEnabled(!frame.order.empty());
    const auto points = static_cast<long long>(frame.picked.size());
    // The plural ending is an argument of its own: 1 gives an empty one and "1 point placed", 3
    // gives "s" and "3 points placed".
    placedCount_->setText(localized("%lld point%@ placed", {points, std::string(points == 1 ? "" : "s")}));
    // Three cases share this label: a flagged landmark comes first, then the hint at exactly 4
    // points, and otherwise it is hidden.
    if (const auto& flag = state_.residualFlag()) {
        // The lookup can come back null, in which case the stored name itself is shown.
        const auto* landmark = HeatmapLandmark::lookup(flag->landmarkName);
        const std::string name = landmark ? localizedText(landmark->name) : flag->landmarkName;
        accuracy_->setText(localized("\"%@\" looks off by ~%lldpx \u2014 click its marker to redo it, or Save anyway.",
                                     {name, static_cast<long long>(flag->pixels)}));
        setWizardTextColor(accuracy_, Qt::red);
        accuracy_->setVisible(true);
    } else if (frame.picked.size() == 4) {
        accuracy_->setText(localized("Add a 5th landmark to enable the accuracy check."));
        setWizardTextColor(accuracy_, theme.tertiaryText);
        accuracy_->setVisible(true);
    } else {
        accuracy_->setVisible(false);
    }
    sampling_->setVisible(state_.uniformSampling());

    back_->setEnabled(state_.frameIndex() > 0);
    skip_->setEnabled(!state_.isLastFrame());
    if (saved > 0) {
        status_->setText(state_.endsStatusText());
        // Green is kept for both ends anchored; with one or more frames saved but an end missing
        // the text is orange.
        setWizardTextColor(status_, bothEnds ? QColor(Qt::green) : QColor(255, 149, 0));
    } else {
        status_->setText(localized("Save frames until BOTH baskets are anchored"));
        setWizardTextColor(status_, theme.tertiaryText);
    }
    // Offered on the last frame alone, which the answer in requestMoreFrames relies on when it
    // steps forward to the first new frame.
    moreFrames_->setVisible(state_.isLastFrame() && !bothEnds);
    moreFrames_->setText(localized(loadingMoreFrames_ ? "Fetching\u2026" : "More frames"));
    // Disabled while an answer is awaited, so that a second click can't start another request.
    moreFrames_->setEnabled(!loadingMoreFrames_);
    save_->setText(state_.saveButtonTitle());
    // The state's consent is not enough: without a picture on screen, while it loads or after it
    // failed, the frame can't be saved.
    save_->setEnabled(state_.canSave() && frameImage_.has_value());
    // With 3 frames saved and one end anchored, "Finish anyway" shows and "Finish calibration" is
    // disabled. With 1 frame saved neither way is open, even if it anchors both ends.
    finishAnyway_->setVisible(saved >= 2 && !bothEnds);
    finish_->setEnabled(saved >= 2 && bothEnds);

    // refresh runs after every change to the state, so a load starts only if the index differs
    // from the one last asked for; otherwise each click would blank the picture.
    if (loadingIndex_ != state_.frameIndex()) loadFrameImage();
    frameArea_->update();
}

// Defined here and not in the header, because destroying the unique_ptr needs the full
// FrameExtractor type, which the header merely declares.
CalibrationWizardView::~CalibrationWizardView() = default;

// Clears the old picture, asks for the frame at its own time, tries once more half a second later,
// and then shows the failed page with its skip button.
void CalibrationWizardView::loadFrameImage() {
    // Recorded before loading begins: an answer may come at once and call refresh, which would
    // otherwise see a new index and load again.
    loadingIndex_ = state_.frameIndex();
    const uint64_t ticket = ++loadTicket_; // a newer frame makes an older answer stale
    frameImage_.reset();
    frameLoadFailed_ = false;
    // The area still points at the image that was just reset, so its pointer is cleared before
    // anything can paint.
    frameArea_->setImage(nullptr);
    frameStack_->setCurrentIndex(0);
    const double t = state_.current().time;
    // Used for both tries. The built-in extractor is made on the first call that needs it and kept
    // for later frames. The captured this is reached again from a callback only after self has
    // been checked.
    const auto load = [this](double at, std::function<void(std::optional<QImage>)> done) {
        if (loader_) return loader_(videoFile_, at, std::move(done));
        // Frames come through the shared frame cache: a frame seen before shows at once.
        if (!extractor_) extractor_ = std::make_unique<FrameExtractor>(videoFile_);
        extractor_->extractFrame(at, this, std::move(done));
    };
    // Becomes null when the widget is destroyed, so an answer that arrives later touches nothing.
    QPointer<CalibrationWizardView> self(this);
    load(t, [self, ticket, t, load](std::optional<QImage> image) {
        if (!self || ticket != self->loadTicket_) return;
        const auto show = [self](QImage picture) {
            // The image moves into the member first and the area then gets the member's address;
            // the local picture is gone when this function returns.
            self->frameImage_ = std::move(picture);
            self->frameArea_->setImage(&*self->frameImage_);
            self->frameStack_->setCurrentIndex(2);
            self->refresh();
        };
        if (image) return show(std::move(*image));
        // The second try keeps the same ticket, since it belongs to the same load; moving to
        // another frame meanwhile cancels it too.
        load(t + kWizardLaterFrameSeconds, [self, ticket, t, show](std::optional<QImage> later) {
            if (!self || ticket != self->loadTicket_) return;
            if (later) {
                // The state has to hold the time of the picture really shown, or the points
                // clicked on it would be filed under the earlier moment.
                self->state_.replaceCurrentTime(t + kWizardLaterFrameSeconds);
                return show(std::move(*later));
            }
            // Set before refresh so that the flag and the failed page already agree when the
            // controls are updated.
            self->frameLoadFailed_ = true;
            self->frameStack_->setCurrentIndex(1);
            self->refresh();
        });
    });
}

// With no saved frame there is nothing to lose, so it leaves without asking.
void CalibrationWizardView::cancel() {
    if (state_.savedFrameCount() == 0) return onCancel_();
    Alert alert{localized("Discard calibration?"), localized("The frames you saved in this session will be lost."),
                Alert::Style::warning, {localized("Keep calibrating"), localized("Discard")}, 0, this};
    // The answer is the button's place in the list, counted from 0, so 1 is "Discard". Reordering
    // the titles would swap the meaning.
    if (Alerts::present(alert) == 1) onCancel_();
}

void CalibrationWizardView::requestStartOver() {
    const auto count = static_cast<long long>(state_.preloadedFrameCount());
    Alert alert{localized("Start over?"),
                localized("Removes the %lld frames from your earlier calibration. Only do this if those frames were "
                          "wrong \u2014 they can only add coverage otherwise.",
                          {count}),
                Alert::Style::warning, {localized("Keep earlier frames"), localized("Start over")}, 0, this};
    // As in cancel, 1 is the second title. Any other answer leaves the earlier frames as they are.
    if (Alerts::present(alert) == 1) state_.startOver();
}

void CalibrationWizardView::skipFrame() { state_.skipFrame(); }

void CalibrationWizardView::requestMoreFrames() {
    // Set ahead of refresh, which reads it to show "Fetching…" and to lock the button.
    loadingMoreFrames_ = true;
    refresh();
    const int count = static_cast<int>(state_.frames().size()) + kWizardMoreFramesBeyond;
    QPointer<CalibrationWizardView> self(this);
    // Takes either times or a failure. Both sources below end in this one function, so success,
    // failure and an empty result are handled alike for them.
    auto answer = [self](std::optional<std::vector<double>> times, std::optional<ToastText> failure) {
        if (!self) return;
        // Cleared before the branches, because stepping to a new frame may already run refresh,
        // which should find the request finished.
        self->loadingMoreFrames_ = false;
        if (!times) {
            // An answer with neither times nor a reason still gets a message, through this
            // fallback text.
            const ToastText message = failure.value_or(ToastText::key("Engine not configured"));
            DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app, message.logText());
            postGlobalToast(message, DiagnosticSeverity::error);
        } else if (self->state_.appendFrames(*times) > 0) {
            self->state_.skipFrame(); // shows the first new frame: the button is only on the last
        } else {
            const char* none = "No new frames found \u2014 the camera may never show the other end";
            DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app, none);
            postGlobalToast(ToastText::key(none), DiagnosticSeverity::error);
        }
        // Needed for the two failing branches: they leave the state alone, so no changed signal
        // would bring the button back.
        self->refresh();
    };
    if (candidates_) return candidates_(videoFile_, count, this, std::move(answer));
    // The model answers with one result that holds either value or error; this splits it into the
    // two optionals that answer expects.
    CourtHeatmapModel::candidateTimes(videoFile_, count, this, [answer](CourtHeatmapModel::CandidateAnswer result) {
        if (result) answer(result->times, std::nullopt);
        else answer(std::nullopt, result.error().message);
    });
}

} // namespace vantorel

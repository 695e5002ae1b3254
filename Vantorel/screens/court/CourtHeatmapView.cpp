/*
 * Runs the court heatmap sheet as two stacked pages: a sheet whose content is rebuilt for the
 * model's current phase, and a holder for the calibration wizard. Button clicks ask the model to
 * generate or cancel, and the model's changed signal leads back to showPhase, which throws the old
 * page away and builds the next. Calibration first fetches candidate times through a callback,
 * then opens the wizard on a state object that this view owns. Finishing writes the anchors to
 * disk, closes the wizard and refreshes the model, in that order, so the new phase is worked out
 * after the file is written.
 */
#include "screens/court/CourtHeatmapView.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "court/HeatmapDuration.h"
#include "engines/court/CourtHeatmapModel.h"
#include "engines/court/TeamLabelStore.h"
#include "log/DiagnosticLog.h"
#include "screens/court/CalibrationWizardView.h"
#include "screens/court/CourtDiagramView.h"
#include "services/AppLanguage.h"
#include "ui/GlobalToast.h"
#include "ui/HexColor.h"
#include "ui/InsightsParts.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

constexpr int kFirstCandidateCount = 5;
// The highest percentage that still brings up the coverage notice in maps: 49 shows it, 50
// doesn't.
constexpr int kLowCoverageMaxPct = 49;
const QColor kHeatmapNoticeOrange(255, 149, 0);

// Makes a wrapping label for the phase pages. The colour goes into the style sheet in #AARRGGBB
// form, so a translucent theme colour keeps its alpha.
QLabel* heatmapText(const QString& text, double size, const QColor& color, QWidget* parent, bool centred = true,
                  QFont::Weight weight = QFont::Normal) {
    auto* label = new QLabel(text, parent);
    label->setFont(scaledSystemFont(size, weight));
    label->setWordWrap(true);
    if (centred) label->setAlignment(Qt::AlignHCenter);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    return label;
}

QString heatmapDuration(double seconds) { return QString::fromStdString(abbreviatedDuration(seconds, AppLanguage::currentLocale())); }

// A 12-point circle in the team's jersey colour.
class JerseySwatch final : public QWidget {
public:
    // The widget is 14 wide for a circle of 12: the ring is stroked half outside the circle's edge
    // and would be clipped without the spare point on each side.
    JerseySwatch(QColor colour, QWidget* parent) : QWidget(parent), colour_(colour) { setFixedSize(14, 14); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-transparent ring gives the circle an edge even when the jersey colour is close
        // to the background.
        QColor ring = ThemeColors::current().tertiaryText;
        ring.setAlphaF(0.5f);
        p.setPen(QPen(ring, 1));
        p.setBrush(colour_);
        p.drawEllipse(QRectF(1, 1, 12, 12));
    }

private:
    QColor colour_;
};

void logHeatmapSheet(DiagnosticSeverity severity, const std::string& line) {
    DiagnosticLog::log(severity, DiagnosticSubsystem::app, line);
}

} // namespace

// Builds the frame that stays for the view's lifetime; showPhase later replaces only what is
// inside content_. The model is held by reference and must outlive this view. The refresh comes
// last because it fills the content layout and sets the visibility of the header buttons, so these
// have to exist by then.
CourtHeatmapView::CourtHeatmapView(CourtHeatmapModel& model, std::string gameId, std::optional<fs::path> videoFile,
                                   ProjectBundle bundle, std::function<void()> onClose, std::function<void()> onBack,
                                   QWidget* parent)
    : QWidget(parent), model_(model), gameId_(std::move(gameId)), videoFile_(std::move(videoFile)),
      bundle_(std::move(bundle)), onClose_(std::move(onClose)), onBack_(std::move(onBack)) {
    setObjectName(QStringLiteral("courtHeatmapView"));
    pages_ = new QStackedLayout(this);
    sheet_ = new QWidget(this);
    auto* column = new QVBoxLayout(sheet_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget(sheet_);
    auto* row = InsightsParts::headerRow(header);
    auto* back = InsightsParts::backButton([this] { onBack_(); }, header);
    back->setToolTip(localized("Back to Vel AI"));
    row->addWidget(back);
    row->addWidget(InsightsParts::title(QStringLiteral("sportscourt"), localized("Court Heatmaps"), header));
    row->addStretch(1);
    regenerate_ = new QPushButton(localized("Regenerate"), header);
    regenerate_->setObjectName(QStringLiteral("regenerate"));
    regenerate_->setToolTip(localized("Re-run with the current calibration \u2014 replaces these maps"));
    connect(regenerate_, &QPushButton::clicked, this, &CourtHeatmapView::generate);
    row->addWidget(regenerate_);
    recalibrate_ = new QPushButton(localized("Recalibrate"), header);
    recalibrate_->setObjectName(QStringLiteral("recalibrateHeader"));
    recalibrate_->setToolTip(localized("Redo the court calibration (~1 min)"));
    connect(recalibrate_, &QPushButton::clicked, this, &CourtHeatmapView::startCalibration);
    row->addWidget(recalibrate_);
    row->addWidget(InsightsParts::closeButton([this] { onClose_(); }, header));
    column->addWidget(header);
    column->addWidget(InsightsParts::divider(sheet_));
    content_ = new QWidget(sheet_);
    contentLayout_ = new QVBoxLayout(content_);
    contentLayout_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content_, 1);
    // A stacked layout shows the first widget added to it, so the sheet must go in before the
    // wizard holder.
    pages_->addWidget(sheet_);
    wizardHolder_ = new QWidget(this);
    new QVBoxLayout(wizardHolder_);
    wizardHolder_->layout()->setContentsMargins(0, 0, 0, 0);
    pages_->addWidget(wizardHolder_);

    elapsedTimer_.setInterval(1000);
    // Only the label's text changes on a tick, so the page isn't rebuilt every second. Both checks
    // matter: the label exists only on the progress page, and the model may have no start time.
    connect(&elapsedTimer_, &QTimer::timeout, this, [this] {
        if (elapsed_ && model_.generationStartedAt())
            elapsed_->setText(localized("%@ elapsed", {heatmapDuration(Date::now().secondsSince(*model_.generationStartedAt())).toStdString()}));
    });
    // Passing this as the receiver ends the connection when the view is destroyed, although the
    // model lives on.
    connect(&model_, &CourtHeatmapModel::changed, this, &CourtHeatmapView::showPhase);
    refresh();
}

CourtHeatmapView::~CourtHeatmapView() = default;

// One line of text for the current phase, taken from the model at each call. A ready phase without
// a result reads as 0 percent here instead of being dereferenced.
QString CourtHeatmapView::statusText() const {
    using Kind = CourtHeatmapModel::Phase::Kind;
    const auto& phase = model_.phase();
    switch (phase.kind) {
    case Kind::unavailable: return localized("Add a game video first \u2014 heatmaps are computed from the game footage.");
    case Kind::needsCalibration: return localized("Heatmaps show where each team spent time on the court, over the whole game.");
    case Kind::readyToGenerate: {
        // The second argument carries the plural ending: 1 gives "1 reference frame", 3 gives "3
        // reference frames".
        const auto n = static_cast<long long>(phase.anchorCount);
        return localized("Court calibrated \u2014 %lld reference frame%@.", {n, std::string(n == 1 ? "" : "s")});
    }
    case Kind::generating: return model_.progress();
    case Kind::ready:
        return localized("Court tracked for %lld%% of the game",
                         {static_cast<long long>(phase.result ? phase.result->coveragePct : 0)});
    }
    return {};
}

// Shows the phase itself after the model has looked at the game again, so the page is right even
// if the model emits no change.
void CourtHeatmapView::refresh() {
    model_.refresh(gameId_, videoFile_, bundle_);
    showPhase();
}

// Rebuilds the content from nothing for the current phase, so no widget made by the page builders
// may be kept across a call. Anything that must survive, such as loadingCandidates_ or teamNames_,
// lives in the view.
void CourtHeatmapView::showPhase() {
    using Kind = CourtHeatmapModel::Phase::Kind;
    const auto& phase = model_.phase();
    regenerate_->setVisible(phase.kind == Kind::ready);
    recalibrate_->setVisible(phase.kind == Kind::ready);
    // Taking an item out of a layout doesn't destroy its widget, so the widget and the item are
    // deleted separately.
    while (QLayoutItem* item = contentLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The label was a child of the page just deleted. Clearing the pointer keeps the timer's
    // handler off it, and progressView sets both again if it is the page to come.
    elapsed_ = nullptr;
    elapsedTimer_.stop();
    QWidget* page = nullptr;
    switch (phase.kind) {
    case Kind::unavailable: {
        page = heatmapText(localized("Add a game video first \u2014 heatmaps are computed from the game footage."), 12,
                         ThemeColors::current().secondaryText, content_);
        page->setMaximumWidth(420);
        break;
    }
    case Kind::needsCalibration: page = invitation(); break;
    case Kind::readyToGenerate: page = generationOffer(phase.anchorCount); break;
    case Kind::generating: page = progressView(); break;
    case Kind::ready: page = maps(); break;
    }
    page->setObjectName(QStringLiteral("heatmapPhase"));
    // The maps take the whole area, since no alignment means fill; the other pages keep their own
    // size and sit in the middle.
    contentLayout_->addWidget(page, 1, phase.kind == Kind::ready ? Qt::Alignment() : Qt::AlignCenter);
}

// The page for a game without a calibration. Its button reflects loadingCandidates_ at the time
// the page is built, so whoever changes that flag has to call showPhase for it to be seen.
QWidget* CourtHeatmapView::invitation() {
    const ThemeColors theme = ThemeColors::current();
    auto* page = new QWidget(content_);
    page->setMaximumWidth(480);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto* diagram = new CourtDiagramView(page);
    diagram->setFixedSize(360, diagram->heightForWidth(360));
    column->addWidget(diagram, 0, Qt::AlignHCenter);
    column->addWidget(heatmapText(localized("Heatmaps show where each team spent time on the court, over the whole game."), 13,
                                theme.primaryText, page));
    column->addWidget(heatmapText(localized("First, teach the app where the court is: click a few landmarks on still frames "
                                          "until BOTH baskets are anchored. About a minute, once per game."),
                                12, theme.secondaryText, page));
    auto* calibrate = new QPushButton(loadingCandidates_ ? localized("Fetching\u2026") : localized("Calibrate court (~1 min)"), page);
    calibrate->setObjectName(QStringLiteral("calibrateCourt"));
    calibrate->setDefault(true);
    // Disabled while candidate times are being fetched, which stops a second request from this
    // button, and when there is no video to take frames from.
    calibrate->setEnabled(!loadingCandidates_ && videoFile_.has_value());
    connect(calibrate, &QPushButton::clicked, this, &CourtHeatmapView::startCalibration);
    column->addWidget(calibrate, 0, Qt::AlignHCenter);
    column->addWidget(heatmapText(localized("Generating afterwards takes 10\u201320 minutes and runs in the background."), 11,
                                theme.tertiaryText, page));
    return page;
}

QWidget* CourtHeatmapView::generationOffer(int anchorCount) {
    const ThemeColors theme = ThemeColors::current();
    auto* page = new QWidget(content_);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(heatmapText(QStringLiteral("\u2713"), 28, Qt::green, page));
    const auto n = static_cast<long long>(anchorCount);
    column->addWidget(heatmapText(localized("Court calibrated \u2014 %lld reference frame%@.", {n, std::string(n == 1 ? "" : "s")}),
                                13, theme.primaryText, page));
    auto* generate = new QPushButton(localized("Generate heatmaps"), page);
    generate->setObjectName(QStringLiteral("generateHeatmaps"));
    generate->setDefault(true);
    connect(generate, &QPushButton::clicked, this, &CourtHeatmapView::generate);
    column->addWidget(generate, 0, Qt::AlignHCenter);
    // The header's own Recalibrate is hidden in this phase, so the page offers one itself, under a
    // different object name.
    auto* recalibrate = new QPushButton(localized("Recalibrate"), page);
    recalibrate->setObjectName(QStringLiteral("recalibrate"));
    recalibrate->setFlat(true);
    recalibrate->setStyleSheet(QStringLiteral("color: %1; text-decoration: underline;").arg(theme.accent.name()));
    connect(recalibrate, &QPushButton::clicked, this, &CourtHeatmapView::startCalibration);
    column->addWidget(recalibrate, 0, Qt::AlignHCenter);
    column->addWidget(heatmapText(localized("Takes 10\u201320 minutes and runs in the background \u2014 you can keep working."), 11,
                                theme.tertiaryText, page));
    return page;
}

// The page for a running generation. The progress text is read once as the page is built, so later
// text appears when the model's changed signal rebuilds the page.
QWidget* CourtHeatmapView::progressView() {
    const ThemeColors theme = ThemeColors::current();
    auto* page = new QWidget(content_);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    column->addWidget(InsightsParts::smallProgress(page), 0, Qt::AlignHCenter);
    auto* progress = heatmapText(model_.progress(), 12, theme.secondaryText, page);
    progress->setObjectName(QStringLiteral("heatmapProgress"));
    column->addWidget(progress);
    // The label gets its first text here because the timer doesn't fire until a second has passed.
    // Without a start time there is neither a label nor a running timer.
    if (const auto started = model_.generationStartedAt()) {
        elapsed_ = heatmapText(localized("%@ elapsed", {heatmapDuration(Date::now().secondsSince(*started)).toStdString()}), 11,
                             theme.tertiaryText, page);
        column->addWidget(elapsed_);
        elapsedTimer_.start();
    }
    column->addWidget(heatmapText(localized("You can close this window \u2014 the Vel AI button keeps tracking progress."), 11,
                                theme.tertiaryText, page));
    auto* cancel = new QPushButton(localized("Cancel"), page);
    cancel->setObjectName(QStringLiteral("cancelGeneration"));
    // Only the model is told; this page stays until showPhase runs again.
    connect(cancel, &QPushButton::clicked, this, [this] { model_.cancel(); });
    column->addWidget(cancel, 0, Qt::AlignHCenter);
    return page;
}

// Builds the finished maps: notices first, then one panel per team, then the footer. It needs a
// phase that holds a result, and showPhase calls it for the ready phase only.
QWidget* CourtHeatmapView::maps() {
    const ThemeColors theme = ThemeColors::current();
    const auto& result = *model_.phase().result;
    auto* page = new QWidget(content_);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(12);
    if (result.calibrationStale) {
        auto* stale = heatmapText(localized("Calibration changed since these maps were made \u2014 Regenerate to update."), 11,
                                kHeatmapNoticeOrange, page);
        stale->setObjectName(QStringLiteral("staleNotice"));
        column->addWidget(stale);
    }
    if (result.coveragePct <= kLowCoverageMaxPct) {
        auto* low = heatmapText(localized("Only %lld%% of the game could be court-tracked \u2014 parts of the game (often one end) "
                                        "are missing from these maps. Recalibrate with frames showing BOTH baskets.",
                                        {static_cast<long long>(result.coveragePct)}),
                              11, kHeatmapNoticeOrange, page);
        low->setObjectName(QStringLiteral("coverageNotice"));
        low->setMaximumWidth(700);
        column->addWidget(low, 0, Qt::AlignHCenter);
    }
    // Names first, so the fields show them when they are made.
    if (videoFile_)
        for (const auto& team : result.teams)
            teamNames_[team.hex] = QString::fromStdString(TeamLabelStore::name(team.hex, *videoFile_).value_or(""));
    auto* teams = new QWidget(page);
    auto* row = new QHBoxLayout(teams);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(16);
    for (size_t i = 0; i < result.teams.size(); ++i) {
        const auto& team = result.teams[i];
        auto* panel = new QWidget(teams);
        auto* stack = new QVBoxLayout(panel);
        stack->setSpacing(8);
        auto* picture = new QLabel(panel);
        // The index check covers a result with fewer images than teams. Such a team, like one
        // whose file can't be read, ends up with a null image and gets the text placeholder, while
        // its name field and sample count still appear.
        QImageReader reader(QString::fromStdString(i < result.imageURLs.size() ? result.imageURLs[i].string() : ""));
        const QImage image = reader.read();
        if (!image.isNull()) {
            // Scales to fit within 480 × 320 without distortion: a 1920 × 1080 image becomes 480 ×
            // 270.
            picture->setPixmap(QPixmap::fromImage(image.scaled(480, 320, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        } else {
            picture->setText(localized("Couldn't load this map"));
            picture->setMinimumHeight(120);
            picture->setFont(scaledSystemFont(11));
            picture->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 6px;")
                                       .arg(theme.tertiaryText.name(), theme.secondaryBackground.name()));
        }
        picture->setAlignment(Qt::AlignCenter);
        stack->addWidget(picture);
        auto* labelRow = new QHBoxLayout;
        labelRow->setSpacing(6);
        labelRow->addStretch(1);
        labelRow->addWidget(new JerseySwatch(HexColor::color(QString::fromStdString(team.hex)), panel));
        // Without a video nothing was loaded above, so this lookup adds an empty entry on first
        // use or finds a name typed earlier in this sheet.
        auto* name = new QLineEdit(teamNames_[team.hex], panel);
        name->setObjectName(QStringLiteral("teamName%1").arg(i));
        name->setPlaceholderText(localized("this jersey color"));
        name->setFont(scaledSystemFont(11, QFont::DemiBold));
        name->setMaximumWidth(140);
        name->setFrame(false);
        // Copied because team refers into the model's result, which may be replaced while the
        // field still exists; the handler below keeps its own string.
        const std::string hex = team.hex;
        // textEdited fires for the user's typing but not for text set by code, so filling a field
        // never writes to the store.
        connect(name, &QLineEdit::textEdited, this, [this, hex](const QString& text) { setTeamName(hex, text); });
        labelRow->addWidget(name);
        labelRow->addWidget(heatmapText(localized("\u00b7 %lld position samples", {static_cast<long long>(team.samples)}), 11,
                                      theme.secondaryText, panel, false));
        labelRow->addStretch(1);
        stack->addLayout(labelRow);
        row->addWidget(panel, 1, Qt::AlignTop);
    }
    column->addWidget(teams, 1);
    const QDateTime made = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(result.generatedAt.unixSeconds()));
    // Date and time follow the language chosen in the app, which may differ from the system's.
    const QLocale locale(QString::fromStdString(AppLanguage::currentLocale()));
    const QString when = locale.toString(made.date(), QLocale::ShortFormat) + QStringLiteral(" ") +
                         locale.toString(made.time(), QLocale::ShortFormat);
    // The duration is optional in the result; without it the footer ends after the date and time.
    const QString took = result.generationSeconds
                             ? QStringLiteral(" in ") + heatmapDuration(static_cast<double>(*result.generationSeconds))
                             : QString();
    auto* footer = heatmapText(localized("Court tracked for %lld%% of the game \u00b7 main camera angle \u00b7 generated %@",
                                       {static_cast<long long>(result.coveragePct), (when + took).toStdString()}),
                             11, theme.tertiaryText, page);
    footer->setObjectName(QStringLiteral("heatmapFooter"));
    footer->setContentsMargins(0, 0, 0, 12);
    column->addWidget(footer);
    return page;
}

// Runs on every keystroke in a team's field. The name is kept in memory first, so it is there
// whatever happens to the file; without a video it goes no further.
void CourtHeatmapView::setTeamName(const std::string& hex, const QString& name) {
    teamNames_[hex] = name;
    if (!videoFile_) return;
    const auto outcome = TeamLabelStore::setName(name.toStdString(), hex, *videoFile_);
    // Setting a damaged file aside and failing to write are separate outcomes and are checked
    // independently, so one call can report both.
    if (outcome.setAsideDamaged) {
        logHeatmapSheet(DiagnosticSeverity::warning, "A damaged team-names file was set aside as .damaged");
        postGlobalToast(ToastText::key("The team names file was damaged \u2014 it was kept beside the video as \".damaged\""),
                        DiagnosticSeverity::warning);
    }
    if (outcome.writeError && !toldWriteFailure_) {
        // Once per sheet: every keystroke would repeat it.
        toldWriteFailure_ = true;
        // The log gets the error's category and number, while the toast below carries a plain
        // sentence for the user.
        logHeatmapSheet(DiagnosticSeverity::error, std::string("Couldn't save the team names (") + outcome.writeError.category().name() +
                                                       std::string(" ") + std::to_string(outcome.writeError.value()) + ")");
        postGlobalToast(ToastText::key("Couldn't save the team names \u2014 they show until this sheet closes"),
                        DiagnosticSeverity::error);
    }
}

// Shared by the header's Regenerate and the offer page's button. Nothing is redrawn here; the
// model's changed signal brings up the progress page.
void CourtHeatmapView::generate() {
    if (!videoFile_) return;
    model_.generate(gameId_, *videoFile_, bundle_);
}

// Begins a first or a repeated calibration. The flag is set before showPhase so that an invitation
// page is rebuilt with its button disabled and reading "Fetching…". The wizard opens only once the
// candidate times have arrived.
void CourtHeatmapView::startCalibration() {
    if (!videoFile_) return;
    loadingCandidates_ = true;
    showPhase();
    // The callback gets its own copy of the path, so the frames it loads belong to the video the
    // times were asked for.
    const fs::path video = *videoFile_;
    CourtHeatmapModel::candidateTimes(video, kFirstCandidateCount, this, [this, video](CourtHeatmapModel::CandidateAnswer answer) {
        // Cleared before the answer is examined, so the page rebuilt after a failure offers the
        // button again.
        loadingCandidates_ = false;
        if (!answer) {
            logHeatmapSheet(DiagnosticSeverity::error, answer.error().message.logText());
            postGlobalToast(answer.error().message, DiagnosticSeverity::error);
            return showPhase();
        }
        auto earlier = CalibrationState::loadFrames(CourtHeatmapModel::anchorsFile(video));
        // Counted before the frames are moved into the state, because the vector can't be relied
        // on to hold them afterwards.
        const auto kept = static_cast<long long>(earlier.size());
        openWizard(std::make_unique<CalibrationState>(answer->times, answer->uniformSampling, std::move(earlier)));
        // A first calibration has no earlier frames and opens without this message.
        if (kept > 0) {
            const auto message = ToastText::key("Keeping your %lld earlier frames \u2014 add views the maps are missing, or Start over", {kept});
            logHeatmapSheet(DiagnosticSeverity::info, message.logText());
            postGlobalToast(message, DiagnosticSeverity::info);
        }
    });
}

// Takes ownership of the state and shows a wizard working on it. The state is stored first because
// the wizard is built from the object that wizardState_ points to. The path is dereferenced
// unchecked, so callers must have a video; startCalibration returns early without one.
void CourtHeatmapView::openWizard(std::unique_ptr<CalibrationState> state) {
    if (wizard_) wizard_->deleteLater();
    wizardState_ = std::move(state);
    wizard_ = new CalibrationWizardView(*wizardState_, *videoFile_, [this] { cancelCalibration(); },
                                        [this] { finishCalibration(); }, wizardHolder_, wizardFrames);
    wizardHolder_->layout()->addWidget(wizard_);
    pages_->setCurrentWidget(wizardHolder_);
    // Lets key presses reach the wizard without a click into it first.
    wizard_->setFocus();
}

// Closes the wizard and returns to the sheet; finishCalibration uses it too, after saving. The
// wizard's own callbacks lead here, so it is handed to deleteLater instead of being destroyed
// while its code may still be running. Afterwards wizardState_ is empty, since the release below
// gives the state away.
void CourtHeatmapView::cancelCalibration() {
    pages_->setCurrentWidget(sheet_);
    if (wizard_) wizard_->deleteLater();
    wizard_ = nullptr;
    // The wizard is deleted later; its state must outlive it.
    QTimer::singleShot(0, this, [state = std::shared_ptr<CalibrationState>(wizardState_.release())] {});
    showPhase();
}

// Saves first and closes only on success, so a failed write costs the user no clicks. An empty
// wizardState_ means that no wizard is open, and the call does nothing.
void CourtHeatmapView::finishCalibration() {
    if (!wizardState_ || !videoFile_) return;
    const fs::path anchors = CourtHeatmapModel::anchorsFile(*videoFile_);
    try {
        wizardState_->writeAnchors(anchors);
    } catch (const std::system_error& error) {
        logHeatmapSheet(DiagnosticSeverity::error, "Couldn't save the calibration (" + std::string(error.code().category().name()) +
                                                       " " + std::to_string(error.code().value()) + ")");
        postGlobalToast(ToastText::key("Couldn't save the calibration \u2014 %@", {AppLanguage::message(error)}),
                        DiagnosticSeverity::error);
        return; // the wizard stays with everything the user did
    }
    // Both values must be read before cancelCalibration, which gives up the state they come from.
    const double spent = Date::now().secondsSince(wizardState_->startedAt());
    const auto saved = static_cast<long long>(wizardState_->savedFrameCount());
    cancelCalibration();
    // Closing the wizard showed the phase the model already had; the refresh makes it look again
    // now that the anchors are saved.
    refresh();
    const auto message = ToastText::key("Court calibrated in %1$@ \u2014 %2$lld frames saved",
                                        {heatmapDuration(spent).toStdString(), saved});
    logHeatmapSheet(DiagnosticSeverity::success, "Court calibrated in " + heatmapDuration(spent).toStdString() + " \u2014 " +
                                                     std::to_string(saved) + " frames saved");
    postGlobalToast(message, DiagnosticSeverity::success);
}

} // namespace vantorel

/*
 * Frames the three wizard steps in a scrolling page, with step indicators above, navigation
 * buttons below and an overlay that covers everything during a save. The WizardState is the common
 * source: its changed signal runs refresh(), which sets the page, buttons and overlay from it and
 * from the isCreatingProject_ flag. Creation goes from handleCreateProject() through the callback
 * of saveProject() to created(), which resets the state and passes the project id to onCreated_,
 * to a new window or to this window's navigation. Calls that navigate are put off with zero
 * timers, because they can remove this view while its own code is still running.
 */
#include "screens/wizard/CreateAnalysisWizardView.h"

#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QSvgRenderer>
#include <QTimer>
#include <QVBoxLayout>

#include "engines/wizard/WizardState.h"
#include "window/ProjectContext.h"
#include "project/ProjectLog.h"
#include "project/ProjectManager.h"
#include "window/ProjectOpenRouter.h"
#include "screens/wizard/AnalysisDetailsStep.h"
#include "screens/wizard/ImportVideosStep.h"
#include "screens/wizard/TemplateRosterStep.h"
#include "screens/wizard/WizardStyle.h"
#include "services/AppLanguage.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "state/NavigationState.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

// Indexed by step - 1, so the order has to follow the WizardStep values and there must be an entry
// for each step that refresh() loops over.
constexpr std::pair<const char*, const char*> kStepTitles[] = {
    {"Analysis Details", "Name, sport, competition"},
    {"Import Videos", "Sources and angles"},
    {"Template & Roster", "Structure and squad"},
};

// Both numbers count from 1. With step 2 current, indicator 1 gets the "done" green on number and
// outline, indicator 2 the accent, and indicator 3 the tertiary number with the secondary border.
QWidget* stepIndicator(int step, WizardStep current, QWidget* parent) {
    const ThemeColors& c = ThemeManager::shared().colors();
    const int now = int(current);
    const QColor done = WizardStyle::fixedInk("#5adc8c", c.primaryBackground);
    const QColor outline = step < now ? done : step == now ? c.accent : c.secondaryBorder;
    const QColor number = step < now ? done : step == now ? c.accent : c.tertiaryText;
    // Only finished steps get the light title; the current one is marked by its circle, and its
    // title shares the colour of the steps ahead.
    const QColor title = step < now ? WizardStyle::fixedInk("#ffffff", c.primaryBackground) : c.tertiaryText;
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* circle = new QLabel(QString::number(step), box);
    circle->setFixedSize(22, 22);
    circle->setAlignment(Qt::AlignCenter);
    circle->setFont(scaledSystemFont(12, QFont::DemiBold));
    // A radius of 11 is half the fixed 22-pixel side, which turns the square label into a circle.
    circle->setStyleSheet(QString("color:%1; border:1px solid %2; border-radius:11px;")
                              .arg(WizardStyle::css(number), WizardStyle::css(outline)));
    row->addWidget(circle);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    // One line each: a wrapping label takes the narrow width it prefers and breaks a short title.
    for (auto* line : {WizardStyle::heading(AppLanguage::string(kStepTitles[step - 1].first), 13, WizardStyle::css(title), true, box),
                       WizardStyle::heading(AppLanguage::string(kStepTitles[step - 1].second), 12, WizardStyle::css(c.tertiaryText), true, box)}) {
        line->setWordWrap(false);
        texts->addWidget(line);
    }
    row->addLayout(texts);
    return box;
}

// Draws at physical resolution and then tags the pixmap with the ratio, so it stays sharp on dense
// screens: size 40 at ratio 2 paints 80 by 80 pixels that take up 40 by 40 on screen.
QPixmap logo(int size, qreal ratio) {
    QPixmap picture(int(size * ratio), int(size * ratio));
    // A new pixmap holds undefined pixels, so it has to be cleared before the drawing leaves parts
    // of it uncovered.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    QSvgRenderer(QStringLiteral(":/icons/vantorel.svg")).render(&painter);
    painter.end();
    picture.setDevicePixelRatio(ratio);
    return picture;
}

} // namespace

// Callers tell the answers apart by position in `buttons`. The first is the accepting and default
// one, and the list must not be empty, because its front is read without a check.
std::function<int(QWidget*, const QString&, const QString&, const QStringList&, bool)>
    CreateAnalysisWizardView::showModal = [](QWidget* parent, const QString& title, const QString& message,
                                             const QStringList& buttons, bool error) {
    QMessageBox box(error ? QMessageBox::Critical : QMessageBox::Information, title, message, QMessageBox::NoButton,
                    parent);
    // Keeps the buttons in the order given, so that the pressed one can be turned back into an
    // index. The box owns them and destroys them on return.
    std::vector<QAbstractButton*> made;
    for (int i = 0; i < buttons.size(); ++i)
        made.push_back(box.addButton(buttons[i], i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
    // The cast is valid because addButton() with a text and a role creates a QPushButton.
    box.setDefaultButton(static_cast<QPushButton*>(made.front()));
    box.exec();
    // With two buttons the second is the only one in the reject role, which Qt uses for Escape, so
    // Escape returns 1.
    for (size_t i = 0; i < made.size(); ++i)
        if (box.clickedButton() == made[i]) return int(i);
    return 0;
};

// The state is a child of the view and is deleted with it. Whether `onCreated` is set decides how
// the wizard ends: with it, the first step's Back closes the window and the new id goes to the
// callback; without it, both outcomes go through `navigation`.
CreateAnalysisWizardView::CreateAnalysisWizardView(NavigationState* navigation,
                                                   std::function<void(const std::string&)> onCreated, QWidget* parent)
    : QWidget(parent), navigation_(navigation), onCreated_(std::move(onCreated)), state_(new WizardState(this)) {
    const ThemeColors& c = ThemeManager::shared().colors();
    setAutoFillBackground(true);
    setStyleSheet("CreateAnalysisWizardView{background:" + WizardStyle::css(c.primaryBackground) + ";}");
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QVBoxLayout;
    header->setContentsMargins(72, 28, 72, 20);
    header->setSpacing(28);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(16);
    auto* mark = new QLabel(this);
    mark->setFixedSize(40, 40);
    mark->setPixmap(logo(40, devicePixelRatioF()));
    titleRow->addWidget(mark);
    titleRow->addWidget(WizardStyle::heading(AppLanguage::string("Create New Analysis"), 22,
                                             WizardStyle::css(c.primaryText), true, this));
    titleRow->addStretch();
    header->addLayout(titleRow);
    indicators_ = new QWidget(this);
    auto* indicatorRow = new QHBoxLayout(indicators_);
    indicatorRow->setContentsMargins(0, 0, 0, 0);
    indicatorRow->setSpacing(170);
    header->addWidget(indicators_);
    column->addLayout(header);

    auto* scroll = scroll_ = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet("QScrollArea{background:transparent;} QScrollArea > QWidget > QWidget{background:transparent;}");
    // Made without a parent, like the pages below; the scroll area and the stack take ownership
    // when they are given their widgets.
    steps_ = new QStackedWidget;
    steps_->setContentsMargins(72, 32, 0, 0);
    details_ = new AnalysisDetailsStep(*state_);
    videos_ = new ImportVideosStep(*state_);
    // Pages go in step order, since refresh() selects page int(step) - 1. The empty third page
    // keeps index 2 valid until the real step replaces it.
    steps_->addWidget(details_);
    steps_->addWidget(videos_);
    steps_->addWidget(new QWidget); // the template step is built when first shown
    scroll->setWidget(steps_);
    column->addWidget(scroll, 1);

    auto* footer = new QFrame(this);
    footer->setObjectName("wizardFooter");
    footer->setStyleSheet("#wizardFooter{border-top:1px solid " + WizardStyle::css(c.secondaryBorder) + ";}");
    auto* buttons = new QHBoxLayout(footer);
    buttons->setContentsMargins(72, 18, 72, 18);
    buttons->setSpacing(12);
    auto* back = new QPushButton(AppLanguage::string("Back"), footer);
    back->setFont(scaledSystemFont(13, QFont::DemiBold));
    back->setStyleSheet(QString("QPushButton{color:%1; background:%2; border:1px solid %3; border-radius:18px; padding:10px 32px;}")
                            .arg(WizardStyle::css(c.tertiaryText), WizardStyle::css(c.primaryBackground),
                                 WizardStyle::css(c.secondaryBorder)));
    connect(back, &QPushButton::clicked, this, &CreateAnalysisWizardView::goBack);
    buttons->addWidget(back);
    buttons->addStretch();
    // The arg() call with four strings fills %1 to %4 and leaves %5, the side padding, for each
    // button to fill: capsule.arg(44) gives "padding:10px 44px" for Next, and 18 serves the longer
    // Create Project label.
    const QString capsule = QString("QPushButton{color:%1; background:%2; border:none; border-radius:18px; padding:10px %5px;}"
                                    "QPushButton:disabled{color:%3; background:%4;}")
                                .arg(WizardStyle::css(c.primaryText), WizardStyle::css(c.accent),
                                     WizardStyle::css(c.tertiaryText), WizardStyle::css(c.secondaryBorder));
    next_ = new QPushButton(AppLanguage::string("Next"), footer);
    next_->setFont(scaledSystemFont(14, QFont::DemiBold));
    next_->setStyleSheet(capsule.arg(44));
    connect(next_, &QPushButton::clicked, this, [this] { state_->goToNextStep(); });
    buttons->addWidget(next_);
    create_ = new QPushButton(AppLanguage::string("Create Project"), footer);
    create_->setFont(scaledSystemFont(14, QFont::DemiBold));
    create_->setStyleSheet(capsule.arg(18));
    connect(create_, &QPushButton::clicked, this, &CreateAnalysisWizardView::handleCreateProject);
    buttons->addWidget(create_);
    column->addWidget(footer);

    // Belongs to no layout, so that it can lie over the whole view. While it is visible, clicks
    // land on it and not on the controls beneath.
    overlay_ = new QWidget(this);
    overlay_->setStyleSheet("background:rgba(0,0,0,128);");
    auto* centre = new QVBoxLayout(overlay_);
    auto* card = new QFrame(overlay_);
    card->setObjectName("creationCard");
    card->setStyleSheet("#creationCard{" + WizardStyle::card(c) + "}");
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(32, 32, 32, 32);
    cardColumn->setSpacing(16);
    auto* creating = WizardStyle::heading(AppLanguage::string("Creating Project"), 16, WizardStyle::css(c.primaryText), true, card);
    creating->setFont(scaledSystemFont(16, QFont::Bold));
    cardColumn->addWidget(creating);
    progress_ = new QProgressBar(card);
    // A thousand steps let the bar move in tenths of a percent; refresh() scales the progress
    // fraction to match.
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    progress_->setFixedWidth(300);
    cardColumn->addWidget(progress_);
    auto* statusRow = new QHBoxLayout;
    status_ = WizardStyle::heading({}, 12, WizardStyle::css(c.tertiaryText), false, card);
    percent_ = WizardStyle::heading({}, 12, WizardStyle::css(c.secondaryText), true, card);
    // Digits of equal width keep the number from jittering as it counts up.
    percent_->setFont(scaledSystemFont(12, QFont::DemiBold, FontDesign::monospaced));
    statusRow->addWidget(status_, 1);
    statusRow->addWidget(percent_);
    cardColumn->addLayout(statusRow);
    centre->addWidget(card, 0, Qt::AlignCenter);
    overlay_->hide();

    // Connected only once every widget exists, because refresh() uses nearly all of them. The
    // direct call then sets up the first page without waiting for a change.
    connect(state_, &WizardState::changed, this, &CreateAnalysisWizardView::refresh);
    refresh();
}

CreateAnalysisWizardView::~CreateAnalysisWizardView() = default;

void CreateAnalysisWizardView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout sizes the overlay, so it has to follow each resize by hand to keep covering the
    // view.
    overlay_->setGeometry(rect());
}

// Runs on each state change and can be repeated at will: it sets everything from the current
// values and does not depend on what changed.
void CreateAnalysisWizardView::refresh() {
    auto* row = static_cast<QHBoxLayout*>(indicators_->layout());
    // takeAt() passes the layout item to the caller, but deleting the item does not delete its
    // widget, so each is disposed of separately. The trailing stretch comes out here too and has
    // no widget.
    while (QLayoutItem* item = row->takeAt(0)) {
        // Hidden at once: inside a dialog's loop the deletion waits, and the old row would show under the new.
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    for (int step = 1; step <= 3; ++step) row->addWidget(stepIndicator(step, state_->currentStep, indicators_));
    row->addStretch();

    const WizardStep step = state_->currentStep;
    // Runs on the first visit only; afterwards template_ is set and the same step is reused, with
    // what it holds.
    if (step == WizardStep::templateRoster && !template_) {
        template_ = new TemplateRosterStep(*state_);
        // The pointer is fetched before the insertion, which pushes the placeholder from index 2
        // to 3. removeWidget() only takes it out of the stack, so it still has to be deleted.
        QWidget* placeholder = steps_->widget(2);
        steps_->insertWidget(2, template_);
        steps_->removeWidget(placeholder);
        placeholder->deleteLater();
    }
    steps_->setCurrentIndex(int(step) - 1);
    // exchange() stores the new step and returns the old one, so the page jumps to the top when
    // the step changes but stays put on other changes, such as typing. The initial 0 matches no
    // step, so the first call counts as a change.
    if (std::exchange(shownStep_, int(step)) != int(step)) scroll_->verticalScrollBar()->setValue(0);
    // Only the step on screen is refreshed; a hidden one catches up when it becomes current.
    if (step == WizardStep::analysisDetails) details_->refresh();
    if (step == WizardStep::importVideos) videos_->refresh();
    if (step == WizardStep::templateRoster && template_) template_->refresh();

    next_->setVisible(step != WizardStep::templateRoster);
    next_->setEnabled(state_->canAdvance());
    create_->setVisible(step == WizardStep::templateRoster);
    // Creation also waits until no video is still being read, even if the state is otherwise
    // complete.
    create_->setEnabled(!isCreatingProject_ && state_->canCreate() && state_->videosBeingRead == 0);
    create_->setText(AppLanguage::string(isCreatingProject_ ? "Creating..." : "Create Project"));

    overlay_->setVisible(isCreatingProject_);
    if (isCreatingProject_) overlay_->raise();
    // The bar rounds to the nearest step while the label below truncates: at 0.999 the bar stands
    // at 999 and the label says 99%, so 100% does not appear before the progress reaches 1.
    progress_->setValue(int(std::lround(state_->creationProgress * 1000)));
    status_->setText(QString::fromStdString(state_->creationStatus));
    percent_->setText(QString::number(int(state_->creationProgress * 100)) + "%");
}

// Steps back within the wizard until the first step, where Back leaves it: by closing the window
// if there is an onCreated_ callback, otherwise by going to the home screen.
void CreateAnalysisWizardView::goBack() {
    if (state_->currentStep != WizardStep::analysisDetails) return state_->goToPreviousStep();
    if (onCreated_) return void(window()->close());
    QPointer<NavigationState> navigation(navigation_);
    // Waits until the click handler has returned, as navigating can destroy this view. The
    // QPointer turns null if the navigation object goes first, and a null navigation_ simply leads
    // to no action.
    QTimer::singleShot(0, this, [navigation] { if (navigation) navigation->navigate(AppScreen::home); });
}

void CreateAnalysisWizardView::handleCreateProject() {
    // The method is public, so the disabled button alone would not stop a second save from
    // starting while one is running.
    if (isCreatingProject_) return;
    // Set before notify(), so that the refresh it triggers shows the overlay and disables the
    // button before the save starts.
    isCreatingProject_ = true;
    state_->creationProgress = 0;
    state_->creationStatus = AppLanguage::utf8("Starting...");
    state_->notify();
    // The save can finish after the view has been closed; the guarded pointer lets the callback
    // notice this and stop.
    QPointer<CreateAnalysisWizardView> self(this);
    state_->saveProject(AppLanguage::currentLocale(), [self](WizardState::SaveResult result) {
        if (!self) return;
        // The flag is cleared and announced before any dialog opens, otherwise the overlay would
        // remain behind it. On failure the state is not reset here, so the user's entries are
        // still there for another try.
        self->isCreatingProject_ = false;
        self->state_->notify();
        if (!result) {
            showModal(self, AppLanguage::string("Failed to Create Project"),
                      QString::fromStdString(result.error().text()), {AppLanguage::string("OK")}, true);
            return;
        }
        self->created(*result);
    });
}

void CreateAnalysisWizardView::created(const std::string& projectId) {
    // A manager set on the state takes precedence over the shared one, so the project is looked up
    // through the same choice on each call.
    ProjectManager& projects = state_->projects ? *state_->projects : ProjectManager::shared();
    const auto location = projects.findProjectBundlePath(projectId);
    // A missing path and an unreadable bundle end in the same logged exit. The check comes before
    // reset(), so in that case the state is left as it was.
    const auto bundle = location ? ProjectManager::readBundle(*location) : std::unexpected(ProjectError::projectNotFound());
    if (!bundle) {
        ProjectLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app, "Project bundle not found after creation");
        return;
    }
    state_->reset();
    if (onCreated_) {
        onCreated_(projectId);
        return;
    }
    if (!navigation_) return;
    // The question is put only when some window already holds a project; otherwise the new one
    // opens here directly.
    if (ProjectContext::anyWindowHasProject()) {
        const int answer = showModal(this, AppLanguage::string("Open New Project"),
                                     AppLanguage::string("\u201c%@\u201d was created. Open it in this window or a new one?",
                                                         std::nullopt, {bundle->name}),
                                     {AppLanguage::string("New Window"), AppLanguage::string("This Window")}, false);
        // 0 is the position of "New Window" in the list above, so reordering the labels would swap
        // the meanings. This window then goes to the home screen, while answer 1 falls through to
        // opening the project here.
        if (answer == 0) {
            if (ProjectOpenRouter::openWindow) ProjectOpenRouter::openWindow(projectId);
            QPointer<NavigationState> navigation(navigation_);
            QTimer::singleShot(0, this, [navigation] { if (navigation) navigation->navigate(AppScreen::home); });
            return;
        }
    }
    // The window drops its screens, this one included, when it takes another analysis: open it
    // once this call has returned.
    QPointer<NavigationState> navigation(navigation_);
    // The timer's context is navigation_ and not this view, so the call still runs if the view is
    // destroyed first. The id is captured by value, because the reference parameter is gone by
    // then.
    QTimer::singleShot(0, navigation_, [navigation, projectId] {
        if (navigation) navigation->openProject(projectId);
    });
}

} // namespace vantorel

/*
 * Builds the widgets once, then sends state changes through refresh(), which redraws them from
 * scope_, titleCards_, video_, runs_, error_ and the shared managers. An export goes from
 * startExport(), which gathers the sections and asks for a destination, to run(), which copies the
 * settings into a job for ExportManager, and on to exportEnded(), which clears runs_ and either
 * shows the error or dismisses the sheet and reveals the file. Code that may run after the sheet
 * is gone holds it in a QPointer and tests that first.
 */
#include "screens/playbook/PlaybookVideoExportSheet.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "engines/annotation/AnnotationManager.h"
#include "engines/export/ExportManager.h"
#include "engines/playback/VoiceOverPicture.h"
#include "log/DiagnosticLog.h"
#include "screens/export/VideoExportOptionsSection.h"
#include "services/AppLanguage.h"
#include "services/SettingsManager.h"
#include "ui/Alerts.h"
#include "ui/CustomCheckbox.h"
#include "ui/GlobalToast.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeManager.h"
#include "window/ProjectImportExport.h"

namespace vantorel {

namespace {

// The width is fixed, while the height may stay below its limit; past that the options scroll.
constexpr int kSheetWidth = 480;
constexpr int kSheetMaxHeight = 600;

} // namespace

PlaybookVideoExportSheet::Exporter PlaybookVideoExportSheet::exporter = &PlaylistVideoExporter::exportItems;
// Shared by all sheets. An empty function turns revealing off, since exportEnded() tests it before
// the call.
std::function<void(const std::filesystem::path&)> PlaybookVideoExportSheet::reveal = [](const std::filesystem::path& file) {
    ProjectImportExport::showInFolder(file);
};

// Pointers such as playbook_, status_ and footer_ have no initial value in the class, so they must
// be made here before the closing refresh() uses them. options_ is the exception: it starts null
// and refresh() creates it. A null theme means the shared one.
PlaybookVideoExportSheet::PlaybookVideoExportSheet(PlaybookManager& manager, std::function<void()> onDismiss,
                                                   ThemeManager* theme, QWidget* parent)
    : QWidget(parent), manager_(manager), onDismiss_(std::move(onDismiss)), theme_(theme ? *theme : ThemeManager::shared()) {
    setObjectName(QStringLiteral("playbookVideoExportSheet"));
    setFixedWidth(kSheetWidth);
    setMaximumHeight(kSheetMaxHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(20, 20, 20, 20);
    headerColumn->setSpacing(2);
    auto* title = new QLabel(localized("Export Video"), header);
    title->setFont(scaledSystemFont(16, QFont::DemiBold));
    playbook_ = new QLabel(header);
    playbook_->setTextFormat(Qt::PlainText); // the name as typed
    playbook_->setFont(scaledSystemFont(12));
    headerColumn->addWidget(title);
    headerColumn->addWidget(playbook_);
    column->addWidget(header);
    auto divider = [this] {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        return line;
    };
    column->addWidget(divider());
    status_ = new ExportStatusSection(this);
    column->addWidget(status_);

    // The area between status and footer is the part that scrolls, so progress, errors and the
    // buttons stay in view.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    // The options wrap their texts to the sheet's width rather than widening it.
    body->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(20, 20, 20, 20);
    bodyColumn->setSpacing(20);
    auto* scopeGroup = new QVBoxLayout;
    scopeGroup->setSpacing(10);
    scopeGroup->addWidget(exportSectionTitle(localized("EXPORT"), body));
    selectedOption_ = new QRadioButton(body);
    wholeOption_ = new QRadioButton(body);
    // The group makes the two options exclusive. A change sends toggled from both buttons, so each
    // handler acts only when its own option was turned on.
    auto* choices = new QButtonGroup(this);
    choices->addButton(selectedOption_);
    choices->addButton(wholeOption_);
    connect(selectedOption_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) setScope(Scope::selectedPlaylist);
    });
    connect(wholeOption_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) setScope(Scope::wholePlaybook);
    });
    scopeGroup->addWidget(selectedOption_);
    scopeGroup->addWidget(wholeOption_);
    titleCardRow_ = new QWidget(body);
    auto* cardRow = new QHBoxLayout(titleCardRow_);
    cardRow->setContentsMargins(0, 0, 0, 0);
    // Writes go through setTitleCards() rather than straight to titleCards_, so a click refreshes
    // the sheet just as a call from code does.
    titleCardToggle_ = new CustomToggle(Binding<bool>{[this] { return titleCards_; }, [this](bool on) { setTitleCards(on); }},
                                        &theme_, titleCardRow_);
    auto* cardLabel = new QLabel(localized("Start each playlist with a title card"), titleCardRow_);
    cardLabel->setFont(scaledSystemFont(13, QFont::Medium));
    cardRow->addWidget(titleCardToggle_);
    cardRow->addWidget(cardLabel, 1);
    scopeGroup->addWidget(titleCardRow_);
    bodyColumn->addLayout(scopeGroup);
    // Left empty here: refresh() fills it and can later swap the options without disturbing the
    // widgets around them.
    optionsHost_ = new QWidget(body);
    auto* optionsColumn = new QVBoxLayout(optionsHost_);
    optionsColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->addWidget(optionsHost_);
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    column->addWidget(divider());
    footer_ = new ExportSheetFooter([this] { cancel(); }, [this] { startExport(); }, this);
    column->addWidget(footer_);

    // Changes from outside the sheet arrive here: edited playlists, progress, and the start or end
    // of an export, including one begun elsewhere.
    connect(&manager_, &PlaybookManager::changed, this, &PlaybookVideoExportSheet::refresh);
    connect(&ExportManager::shared(), &ExportManager::progressChanged, this, &PlaybookVideoExportSheet::refresh);
    connect(&ExportManager::shared(), &ExportManager::isExportingChanged, this, [this] { refresh(); });
    followTheme(this, theme_, [this, title, cardLabel] {
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, theme_.colors().primaryBackground);
        setPalette(palette);
        setTextColor(title, theme_.colors().primaryText);
        setTextColor(playbook_, theme_.colors().tertiaryText);
        setTextColor(cardLabel, theme_.colors().primaryText);
    });
    refresh();
}

PlaybookVideoExportSheet::~PlaybookVideoExportSheet() = default;

// scope_ is stored before refresh() because refresh() checks the matching radio button, whose
// toggled signal calls back here. That second call finds the scope unchanged and returns, which
// ends the round trip.
void PlaybookVideoExportSheet::setScope(Scope scope) {
    if (scope_ == scope) return;
    scope_ = scope;
    refresh();
}

void PlaybookVideoExportSheet::setTitleCards(bool on) {
    titleCards_ = on;
    refresh();
}

// A selected id that is no longer among the playlists gives nullopt, just like no selection, and
// canExport() then refuses the selected scope.
std::optional<std::string> PlaybookVideoExportSheet::selectedPlaylistName() const {
    const auto& id = manager_.selectedPlaylistId();
    if (!id) return std::nullopt;
    for (const auto& entry : manager_.playlists.get())
        if (entry.id == *id) return entry.name;
    return std::nullopt;
}

// The fallback serves both the header line and the proposed file name when no playbook is open.
std::string PlaybookVideoExportSheet::playbookName() const {
    const auto& playbook = manager_.currentPlaybook.get();
    return playbook ? playbook->name : "Playbook";
}

// Asks whether there is a playlist, not whether it has anything to export; what
// videoExportSections() objects to surfaces as an error in startExport().
bool PlaybookVideoExportSheet::canExport() const {
    return scope_ == Scope::wholePlaybook ? !manager_.playlists->empty() : selectedPlaylistName().has_value();
}

// For the selected playlist one clip is enough; without clips a custom item of type "video" is
// needed, so three custom items of other types give false. The whole playbook answers yes without
// looking, as the lists read below are the current ones.
bool PlaybookVideoExportSheet::offersSound() const {
    if (scope_ == Scope::wholePlaybook) return true;
    if (!manager_.currentClips->empty()) return true;
    return std::ranges::any_of(manager_.currentCustomItems.get(), [](const auto& item) { return item.itemType == "video"; });
}

// Asked twice: by refresh() to decide what the options offer, and by run(), so that a setting left
// on has no effect when no current clip carries a note.
bool PlaybookVideoExportSheet::offersVoiceNotes() const {
    if (scope_ == Scope::wholePlaybook) return true;
    return std::ranges::any_of(manager_.currentClips.get(), [](const auto& clip) { return clip.voiceNote.has_value(); });
}

// A count of exactly 1 takes the singular text, so 0 reads "0 playlists". Without a selection the
// first label stands without a name.
QString PlaybookVideoExportSheet::scopeLabel(Scope scope) const {
    if (scope == Scope::selectedPlaylist) {
        const auto name = selectedPlaylistName();
        return name ? localized("This playlist — %@", {*name}) : localized("This playlist");
    }
    const auto count = static_cast<long long>(manager_.playlists->size());
    return count == 1 ? localized("Whole playbook — %lld playlist", {count})
                      : localized("Whole playbook — %lld playlists", {count});
}

// Goes byte by byte, which leaves UTF-8 letters whole, because their bytes lie above ASCII and
// match none of the tests. "Q1/Q2: why?" becomes "Q1-Q2_ why_" before the dot and extension are
// added.
std::string PlaybookVideoExportSheet::suggestedFileName(const std::string& name, VideoQuality quality) {
    std::string safe;
    for (const char c : name) {
        if (c == '/') safe += '-';
        else if (std::string_view(":\\?*|\"<>").find(c) != std::string_view::npos) safe += '_';
        else safe += c;
    }
    return safe + "." + movieExtension(quality);
}

void PlaybookVideoExportSheet::startExport() {
    if (runs_ || ExportManager::shared().isExporting()) return; // one export at a time
    // Clears the last failure, so the refresh() on either path below shows a clean status or the
    // new error.
    error_.reset();
    std::vector<PlaybookExportItems::Section> sections;
    try {
        // Gathered before the panel opens, so a scope that cannot be exported says so at once and
        // not after a file was chosen.
        sections = manager_.videos().videoExportSections(scope_);
    } catch (const std::exception& failure) {
        error_ = QString::fromStdString(AppLanguage::message(failure));
        refresh();
        return;
    }
    refresh();
    const std::string name = scope_ == Scope::wholePlaybook ? playbookName() : selectedPlaylistName().value_or(playbookName());
    const std::string extension = movieExtension(video_.quality);
    FilePanel panel;
    panel.saving = true;
    panel.choosesFiles = false;
    panel.message = localized("Export Video");
    panel.proposedName = QString::fromStdString(suggestedFileName(name, video_.quality));
    panel.nameFilters = {localized("Movie") + " (*." + QString::fromStdString(extension) + ")"};
    panel.defaultSuffix = QString::fromStdString(extension);
    panel.parent = this;
    // The sheet may close while the panel is open. The answer is then dropped, as is a cancelled
    // panel, which brings no destination.
    QPointer<PlaybookVideoExportSheet> self(this);
    FilePanels::present(panel, [self, sections = std::move(sections)](std::optional<std::filesystem::path> destination) mutable {
        if (self && destination) self->run(std::move(sections), *destination);
    });
}

void PlaybookVideoExportSheet::run(std::vector<PlaybookExportItems::Section> sections,
                                   const std::filesystem::path& destination) {
    auto& exports = ExportManager::shared();
    // Asked again because another export may have started while the file panel was open.
    if (exports.isExporting()) return;
    // The values of this run; later changes to the sheet do not reach it.
    PlaylistVideoExportChoices choices;
    choices.quality = video_.quality;
    choices.mergeIntoSingle = video_.mergeIntoSingle;
    choices.includeOverlays = video_.includeOverlays;
    // Reads the sections, so it must stay ahead of the move that hands them to the job.
    choices.overlayConfig = PlaybookExportItems::overlay(sections, manager_.currentOverlayConfig.get());
    choices.animateKeyframes = manager_.annotationManager().animateKeyframes;
    choices.includesSound = video_.includesSound;
    choices.includesVoiceNotes = video_.includesVoiceNotes && offersVoiceNotes();
    // A stored setting that matches no known mode falls back to lower.
    choices.soundUnderVoice = clipSoundUnderVoiceFromString(SettingsManager::shared().clipSoundUnderVoice().toStdString())
                                  .value_or(ClipSoundUnderVoice::lower);
    // titleCards_ starts true and keeps its value while its row is hidden, so the scope has to be
    // tested as well.
    const bool cards = scope_ == Scope::wholePlaybook && titleCards_;
    // Copied into locals so that the job captures values and not the sheet, which may be deleted
    // while it runs.
    const bool customItems = video_.includeCustomItems, drawings = video_.includeDrawings;
    // Set before begin(), so a refresh caused by the start already counts this run as the sheet's
    // own.
    runs_ = true;
    // The run outlives the sheet: closed meanwhile, the movie is still written and revealed.
    auto ended = std::make_shared<QMetaObject::Connection>();
    // The receiver below is the manager, not the sheet, so closing the sheet does not cut the
    // connection. The handler shares the connection object in order to remove itself.
    QPointer<PlaybookVideoExportSheet> self(this);
    *ended = connect(&exports, &ExportManager::isExportingChanged, &exports, [ended, self, destination](bool running) {
        // The signal also reports a start, with running true. The handler waits for the end and
        // then disconnects, or the next export's end would be taken for this one's.
        if (running) return;
        QObject::disconnect(*ended);
        exportEnded(self, destination);
    });
    exports.updateProgress(AppLanguage::utf8("Preparing..."), 0, 1);
    // byCaller leaves the message about a failure to exportEnded(), which knows whether a sheet is
    // still there to show it.
    exports.begin(
        [sections = std::move(sections), choices, cards, customItems, drawings, destination] {
            auto& job = ExportManager::shared();
            const auto items = PlaybookExportItems::items(sections, cards, customItems, drawings);
            std::vector<std::string> unreadable;
            // The writer's result leaves through the captured reference, so the lines after this
            // rely on writeMovie() having called the writer before it returns.
            job.writeMovie(destination, [&](const auto& progress, TaskCancellation* cancellation) {
                unreadable = exporter(items, choices, destination, progress, cancellation);
            });
            if (unreadable.empty()) return;
            std::string names;
            // The separator is skipped for the first name: "A" and "B" give "A, B".
            for (const auto& each : unreadable) names += (names.empty() ? "" : ", ") + each;
            DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::app,
                               "playbook export: " + std::to_string(unreadable.size()) + " voice note(s) could not be read");
            postGlobalToast(ToastText::key("%@: the voice note couldn't be read, so the clip plays without it.", {names}),
                            DiagnosticSeverity::warning);
        },
        ExportManager::FailureToast::byCaller);
    refresh();
}

// Reads the outcome from the shared progress in a fixed order: cancelled, failed, written. With
// cancelled first, a cancelled run ends quietly even if an error is set too.
void PlaybookVideoExportSheet::exportEnded(QPointer<PlaybookVideoExportSheet> sheet, const std::filesystem::path& file) {
    const auto& progress = ExportManager::shared().progress();
    // Must come before the refreshes below. The refresh the constructor tied to the same signal
    // was connected earlier, so it ran while this was still true.
    if (sheet) sheet->runs_ = false;
    if (progress.wasCancelled()) {
        if (sheet) sheet->refresh();
        return;
    }
    if (progress.error) {
        // The sheet shows why; closed, a toast does (the failure is logged either way).
        const QString message = QString::fromStdString(progress.errorMessage());
        if (!sheet) {
            postGlobalToast(ToastText::key("Export failed: %@", {message.toStdString()}), DiagnosticSeverity::error);
            return;
        }
        sheet->error_ = message;
        sheet->refresh();
        return;
    }
    // The callback may delete the sheet, so nothing after it touches the sheet.
    if (sheet && sheet->onDismiss_) sheet->onDismiss_();
    if (reveal) reveal(file);
}

void PlaybookVideoExportSheet::cancel() {
    if (onDismiss_) onDismiss_();
}

void PlaybookVideoExportSheet::refresh() {
    playbook_->setText(QString::fromStdString(playbookName()));
    selectedOption_->setText(scopeLabel(Scope::selectedPlaylist));
    wholeOption_->setText(scopeLabel(Scope::wholePlaybook));
    selectedOption_->setChecked(scope_ == Scope::selectedPlaylist);
    wholeOption_->setChecked(scope_ == Scope::wholePlaybook);
    titleCardRow_->setVisible(scope_ == Scope::wholePlaybook);
    titleCardToggle_->update(Binding<bool>{[this] { return titleCards_; }, [this](bool on) { setTitleCards(on); }});
    // refresh() runs on each progress change, so the options are rebuilt only when an offer
    // changes; otherwise controls in use would be replaced under the user. A rebuild loses no
    // setting, because the values live in video_.
    if (!options_ || optionsOfferSound_ != offersSound() || optionsOfferVoice_ != offersVoiceNotes()) {
        delete options_;
        optionsOfferSound_ = offersSound();
        optionsOfferVoice_ = offersVoiceNotes();
        options_ = new VideoExportOptionsSection(Binding<VideoExportSettings>::of(video_), true, optionsOfferSound_,
                                                 optionsOfferVoice_, optionsHost_);
        optionsHost_->layout()->addWidget(options_);
    }
    const auto& exports = ExportManager::shared();
    // The status section follows this sheet's own run, while the footer counts an export started
    // elsewhere as busy too.
    const bool exporting = runs_ || exports.isExporting();
    status_->show(runs_, QString::fromStdString(exports.progress().currentPhase), exports.progress().percentage, error_);
    footer_->show(exporting, canExport());
}

} // namespace vantorel

/*
 * Builds the general preferences page once, in the constructor, as a scrolling column of sections
 * whose rows read their starting value from SettingsManager and hand changes to its setters. Two
 * rows with more behaviour have builders of their own: annotationColorRow(), which also follows
 * colour changes made elsewhere, and courtRow(). Clearing all data runs from the button through a
 * confirmation to clearAllConfirmed(), which calls the function supplied by the owner, shows the
 * outcome, and after a success calls a second supplied function following a short delay.
 */
#include "app/settings/GeneralSettings.h"

#include <cmath>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "account/AccountSession.h"
#include "app/settings/AccountSettingsSection.h"
#include "app/settings/SettingsConfirm.h"
#include "ui/ColorControls.h"
#include "ui/SettingsRows.h"
#include "ui/ThemeColors.h"
#include "diagnostics/AppUpdateChecker.h"
#include "services/SettingsManager.h"

namespace vantorel {

// Lower-case hex digits without "#". A swatch is ringed when its text equals the lower-cased
// stored colour, so an upper-case entry here would never be ringed.
const char* const GeneralSettings::kPresetColors[6] = {"2979ff", "ff0000", "4caf50", "ff9800", "ffeb3b", "ffffff"};

namespace {

// These two colour the result line under the clear-all card, the first being also its colour
// before anything has run.
constexpr const char* kSuccessColor = "#5adc8c";
constexpr const char* kFailureColor = "#ff5252";

// The whole-number part, towards zero, as the value texts show it.
QString whole(double value) {
    // Converting NaN, infinity or a number outside the range of long long is undefined, so such
    // values are printed as doubles. The limit of 9e15 lies just under 2^53, up to which a double
    // holds whole numbers exactly.
    if (!std::isfinite(value) || std::fabs(value) > 9e15) return QString::number(value);
    // Truncation, not rounding: 2.9 shows as "2" and -2.9 as "-2".
    return QString::number(static_cast<long long>(std::trunc(value)));
}

// Strips what is neither letter nor digit from both ends and lower-cases the rest, so " #FF9800 "
// becomes "ff9800". Characters in the middle stay, and text made of punctuation alone ends up
// empty.
QString normalisedHex(QString text) {
    while (!text.isEmpty() && !text.front().isLetterOrNumber()) text.remove(0, 1);
    while (!text.isEmpty() && !text.back().isLetterOrNumber()) text.chop(1);
    return text.toLower();
}

} // namespace

// Both functions may be empty. Without clearAllData the data section is not built at all; without
// afterClearing a successful clearing just shows its message for a while.
GeneralSettings::GeneralSettings(SettingsManager& settings, ClearAllData clearAllData, AfterClearing afterClearing,
                                 QWidget* parent)
    : QWidget(parent), settings_(settings), clearAllData_(std::move(clearAllData)), afterClearing_(std::move(afterClearing)) {
    const ThemeColors p = ThemeColors::current();
    QVBoxLayout* column = nullptr;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // scrollingColumn() also sets column, so it has to run before the first section is added.
    outer->addWidget(SettingsRows::scrollingColumn(&column));

    QVBoxLayout* account = SettingsRows::section(column, l10n("Account"));
    // Created without a parent: adding it to the layout places it in this page's widget tree,
    // which then deletes it.
    account->addWidget(new AccountSettingsSection(AccountSession::shared()));

    QVBoxLayout* updates = SettingsRows::section(column, l10n("Updates"));
    {
        QFrame* card = SettingsRows::card();
        auto* row = new QHBoxLayout;
        const QString version = l10nf("Vantorel %@", {QString::fromStdString(AppUpdateChecker::versionText())});
        row->addWidget(SettingsRows::label(version, l10n("Vantorel tells you when a newer version is available.")), 1);
        QPushButton* check = SettingsRows::plainButton(l10n("Check for Updates…"), p.surfaceBackground, p.primaryText);
        // The lambda captures nothing because the checker is a shared object; this page does not
        // handle the outcome of the check.
        connect(check, &QPushButton::clicked, this, [] { AppUpdateChecker::shared().checkNow(); });
        row->addWidget(check);
        static_cast<QVBoxLayout*>(card->layout())->addLayout(row);
        updates->addWidget(card);
    }

    QVBoxLayout* saving = SettingsRows::section(column, l10n("Saving"));
    // A statement with no control in it, since there is no saving preference to set.
    saving->addWidget(SettingsRows::card(SettingsRows::text(l10n("Every change is saved to the project as you make it"), 13,
                                                            QFont::Medium, p.primaryText)));

    QVBoxLayout* project = SettingsRows::section(column, l10n("Project Settings"));
    // The toggle rows take the stored value once, while the page is being built. Nothing here
    // connects them to the changed signal, unlike the annotation colour row.
    project->addWidget(SettingsRows::toggleRow(l10n("Show Welcome Screen"), l10n("When off, opens your most recent project at launch"),
                                               settings_.showWelcomeScreen(), [this](bool on) { settings_.setShowWelcomeScreen(on); }));
    project->addWidget(SettingsRows::toggleRow(l10n("Show Getting Started"), l10n("The first-steps checklist on the Welcome window"),
                                               settings_.showGettingStarted(), [this](bool on) { settings_.setShowGettingStarted(on); }));
    project->addWidget(SettingsRows::toggleRow(l10n("Confirm Before Delete"), l10n("Ask for confirmation before deleting items"),
                                               settings_.confirmBeforeDelete(), [this](bool on) { settings_.setConfirmBeforeDelete(on); }));
    project->addWidget(SettingsRows::chipRow(l10n("Default Export Format"), l10n("Container used when exporting videos"),
                                             {{"MP4", ""}, {"MOV", ""}}, settings_.defaultExportFormat(),
                                             [this](const QString& v) { settings_.setDefaultExportFormat(v); }));
    project->addWidget(SettingsRows::chipRow(l10n("Default Export Quality"), l10n("Preselected quality in export dialogs"),
                                             {{"High (1080p)", ""}, {"Medium (720p)", ""}, {"Low (480p)", ""}, {"Original Quality", ""}},
                                             settings_.defaultExportQuality(),
                                             [this](const QString& v) { settings_.setDefaultExportQuality(v); }));

    QVBoxLayout* video = SettingsRows::section(column, l10n("Video Settings"));
    video->addWidget(SettingsRows::toggleRow(l10n("Audio Enabled"), l10n("Start newly opened players with sound on"),
                                             settings_.audioEnabled(), [this](bool on) {
                                                 settings_.setAudioEnabled(on);
                                                 // The member is read when the toggle fires, not when
                                                 // the lambda is made, which is why the volume row
                                                 // can be created further down.
                                                 volumeRow_->setVisible(on);
                                             }));
    // The volume is stored as a fraction from 0 to 1 and shown as a percentage: 0.5 is multiplied
    // by 100 and reads "50%".
    volumeRow_ = SettingsRows::sliderRow(
        l10n("Audio Volume"), [this] { return l10nf("%@% — applies to newly opened players", {whole(settings_.audioVolume() * 100)}); },
        settings_.audioVolume(), 0, 1, 0.1, [this](double v) { settings_.setAudioVolume(v); });
    // Shown or hidden once it is in the column: a row shown before it has a parent opens as a
    // window of its own, and comes back into the column over the row above it.
    video->addWidget(volumeRow_);
    volumeRow_->setVisible(settings_.audioEnabled());
    // The stored keys stay apart from the chip texts: "quiet" is saved while a translated "Quiet
    // (10%)" is shown, so the setting does not depend on the language.
    video->addWidget(SettingsRows::chipRow(
        l10n("Clip Sound Under Voice"),
        l10n("How loud a clip's own sound plays while its voice note speaks — on screen, presenting and in exported videos"),
        {{"silent", l10n("Silent")}, {"quiet", l10n("Quiet (10%)")}, {"lower", l10n("Lower (30%)")}}, settings_.clipSoundUnderVoice(),
        [this](const QString& v) { settings_.setClipSoundUnderVoice(v); }));
    video->addWidget(SettingsRows::toggleRow(l10n("Loop Playback"), l10n("Start clip players in loop mode"), settings_.loopPlayback(),
                                             [this](bool on) { settings_.setLoopPlayback(on); }));

    QVBoxLayout* annotation = SettingsRows::section(column, l10n("Annotation Settings"));
    annotation->addWidget(SettingsRows::sliderRow(
        l10n("Default Stroke Width"), [this] { return l10nf("%@pt", {whole(settings_.defaultStrokeWidth())}); },
        settings_.defaultStrokeWidth(), 1, 10, 1, [this](double v) { settings_.setDefaultStrokeWidth(v); }));
    // The range starts at 0.1 and not at 0, so the slider cannot make annotations fully
    // transparent. The ends read "10%" and "100%".
    annotation->addWidget(SettingsRows::sliderRow(
        l10n("Annotation Opacity"), [this] { return l10nf("%@%", {whole(settings_.annotationOpacity() * 100)}); },
        settings_.annotationOpacity(), 0.1, 1, 0.1, [this](double v) { settings_.setAnnotationOpacity(v); }));
    annotation->addWidget(SettingsRows::sliderRow(
        l10n("Annotation Duration"),
        [this] {
            // Zero is a special value meaning no time limit, so it gets words instead of "0s"; a
            // stored 5 reads "5s".
            return settings_.annotationDuration() == 0 ? l10n("Until end of video")
                                                       : l10nf("%@s", {whole(settings_.annotationDuration())});
        },
        settings_.annotationDuration(), 0, 30, 1, [this](double v) { settings_.setAnnotationDuration(v); }));
    annotation->addWidget(annotationColorRow());
    annotation->addWidget(courtRow());

    QVBoxLayout* storage = SettingsRows::section(column, l10n("Storage"));
    {
        QFrame* card = SettingsRows::card();
        auto* row = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        texts->addWidget(SettingsRows::text(l10n("Storage Usage"), 13, QFont::Medium, p.primaryText));
        // In the user's language and number format ("25,0 Go disponibles").
        const auto available = settings_.availableStorageGigabytes();
        // The number is formatted for the application's own locale, which can differ from the
        // desktop's when a language is chosen in the settings.
        const QLocale locale(QString::fromStdString(settings_.appLocale()));
        // available may hold no value, and then the text is "Unknown". It is dereferenced only
        // after that test. One decimal is kept, so 25.04 reads "25.0" with an English locale.
        const QString usage = available ? l10nf("%@ GB available", {locale.toString(*available, 'f', 1)}) : l10n("Unknown");
        texts->addWidget(SettingsRows::text(usage, 11, QFont::Normal, p.tertiaryText));
        row->addLayout(texts, 1);
        QPushButton* clear = SettingsRows::plainButton(l10n("Clear Cache"), p.surfaceBackground, p.primaryText);
        clear->setToolTip(l10n("Empties the video frames and thumbnails kept in memory"));
        // Runs without a confirmation, unlike the clearing of project data below.
        connect(clear, &QPushButton::clicked, this, [this] { settings_.clearFrameCache(); });
        row->addWidget(clear);
        static_cast<QVBoxLayout*>(card->layout())->addLayout(row);
        storage->addWidget(card);
    }

    // When this section is skipped, clearDataResult_ stays null. clearAllConfirmed() makes the
    // same test on clearAllData_ before it touches the label, so the two conditions must stay in
    // step.
    if (clearAllData_) {
        QVBoxLayout* data = SettingsRows::section(column, l10n("Data Management"));
        QFrame* card = SettingsRows::card();
        auto* row = new QHBoxLayout;
        row->addWidget(SettingsRows::label(l10n("Clear All Project Data"), l10n("Delete all projects, games, moments, and annotations")), 1);
        QPushButton* clearAll = SettingsRows::plainButton(l10n("Clear All Data"), QColor("#ff5252"), Qt::white);
        clearAll->setObjectName("clearAllData");
        // Nothing is deleted until the confirmation returns true. The work sits in its own public
        // method, so it can also be started without the dialog.
        connect(clearAll, &QPushButton::clicked, this, [this] {
            if (confirmSettingsAction(l10n("Clear All Project Data"),
                                l10n("This will permanently delete ALL projects, games, moments, clips, annotations, playlists, and notes. This action cannot be undone."),
                                l10n("Clear All"), this))
                clearAllConfirmed();
        });
        row->addWidget(clearAll);
        static_cast<QVBoxLayout*>(card->layout())->addLayout(row);
        data->addWidget(card);
        clearDataResult_ = SettingsRows::text({}, 11, QFont::Normal, QColor(kSuccessColor));
        clearDataResult_->setContentsMargins(14, 0, 14, 0);
        // Hidden while empty, so the column leaves no room for it before the first clearing.
        clearDataResult_->hide();
        data->addWidget(clearDataResult_);
    }
}

// Runs the supplied function on the calling thread, so the page waits until it returns. The
// message is shown either way; the flag that comes with it decides the colour and whether the
// follow-up is scheduled.
void GeneralSettings::clearAllConfirmed() {
    if (!clearAllData_) return;
    const auto [message, ran] = clearAllData_();
    clearDataResult_->setText(QString::fromStdString(message));
    // A refusal or a failure is no success: it is shown as a warning and the settings stay open.
    clearDataResult_->setStyleSheet(QString("color: %1; background: transparent;").arg(ran ? kSuccessColor : kFailureColor));
    // Keeps the outcome readable as a plain value, with no need to work it out from the style
    // sheet.
    clearDataResult_->setProperty("succeeded", ran);
    clearDataResult_->show();
    // After a refusal or failure no timer starts, so the message stays until the next attempt
    // replaces it.
    if (!ran) return;
    // A QPointer turns null when the page is destroyed, which a captured this would not show.
    QPointer<GeneralSettings> self = this;
    // The delay of 1500 ms leaves a second and a half to read the message before the settings
    // close. Using this as the context cancels the callback if the page goes first.
    QTimer::singleShot(kCloseDelayMs, this, [self] {
        if (!self) return;
        if (self->afterClearing_) self->afterClearing_();
        // self is tested again because the function just called closes the settings and may have
        // destroyed this page.
        if (self && self->clearDataResult_) self->clearDataResult_->clear();
    });
}

// The swatches and the colour well show one stored value. The paint lambda brings them all in line
// with it and runs at the start, after a swatch click, and whenever the setting is reported as
// changed.
QWidget* GeneralSettings::annotationColorRow() {
    const ThemeColors p = ThemeColors::current();
    QFrame* card = SettingsRows::card();
    auto* row = new QHBoxLayout;
    row->addWidget(SettingsRows::label(l10n("Default Annotation Color"), l10n("The colour new drawings start with")), 1);
    auto* swatches = new QHBoxLayout;
    swatches->setSpacing(2); // the faces stand 8 apart inside their 28-point rings
    // The well shows the stored colour; a colour chosen in it is stored as lower-case hex digits.
    const auto wellColor = [this]() -> Binding<QColor> {
        // The getter puts the "#" back on after normalising, so a stored "FF9800" and "#FF9800"
        // both give the well the same colour. The setter turns a picked "#ff9800" into "ff9800".
        return {[this] { return QColor(QStringLiteral("#") + normalisedHex(settings_.defaultAnnotationColor())); },
                [this](QColor picked) { settings_.setDefaultAnnotationColor(normalisedHex(picked.name(QColor::HexRgb))); }};
    };
    auto* well = new CompactColorWell(wellColor(), 22);
    well->setObjectName("colorWell");
    well->setToolTip(l10n("Pick a custom colour"));
    // The list is shared because paint is copied into several connections, the first of them
    // before all swatches exist. Copying a plain vector would leave those copies without the
    // swatches added later.
    auto shared = std::make_shared<std::vector<QPushButton*>>();
    const auto paint = [this, shared, well, wellColor, p] {
        const QString chosen = settings_.defaultAnnotationColor().toLower();
        for (QPushButton* b : *shared) {
            const QString key = b->property("swatch").toString();
            const bool ringed = chosen == key;
            // A 22-point face; the chosen one is ringed 28 across, 2 wide, clear of the face.
            b->setStyleSheet(QString("QPushButton { background: #%1; background-clip: content-box; padding: 1px; "
                                     "border-radius: 14px; border: 2px solid %2; }")
                                 .arg(key, ringed ? css(p.primaryText) : QStringLiteral("transparent")));
            // A click flips a checkable button by itself, so clicking the swatch already chosen
            // would uncheck it. Setting the state from the stored colour undoes that.
            b->setChecked(ringed);
        }
        well->update(wellColor());
    };
    for (const char* key : kPresetColors) {
        auto* swatch = new QPushButton;
        swatch->setObjectName(QString("swatch:%1").arg(key));
        swatch->setProperty("swatch", QString(key));
        swatch->setCheckable(true);
        // Of the 28 points, the border takes 2 and the padding 1 on each side, which leaves 28 - 4
        // - 2 = 22 for the coloured face.
        swatch->setFixedSize(28, 28);
        swatch->setCursor(Qt::PointingHandCursor);
        // key points to a string literal, which lives as long as the program, so capturing the
        // bare pointer is enough.
        connect(swatch, &QPushButton::clicked, this, [this, key, paint] {
            settings_.setDefaultAnnotationColor(key);
            paint();
        });
        shared->push_back(swatch);
        swatches->addWidget(swatch);
    }
    swatches->addSpacing(3);
    swatches->addWidget(well);
    // Must come after the loop, since paint styles the swatches already in the shared list.
    paint();
    // A colour stored by the well, a swatch or anyone else rings its swatch and shows in the well.
    connect(&settings_, &SettingsManager::changed, card, [paint](const QString& key) {
        // The connection has the card as its context and ends with it. The swatches and the well
        // that paint points to belong to the same card, so they are not used after their deletion.
        if (key == QLatin1String("defaultAnnotationColor")) paint();
    });
    row->addLayout(swatches);
    static_cast<QVBoxLayout*>(card->layout())->addLayout(row);
    return card;
}

QWidget* GeneralSettings::courtRow() {
    QFrame* card = SettingsRows::card();
    auto* row = new QHBoxLayout;
    row->addWidget(SettingsRows::label(l10n("Default Court"), l10n("Distances on drawings are measured on this court until a project has its own")), 1);
    auto* picker = new QComboBox;
    picker->setObjectName("courtPicker");
    // The first text is stored with the item and saved; the second is the key that l10n() turns
    // into the shown name.
    static const std::pair<const char*, const char*> courts[] = {
        {"fiba", "court.rules.fiba"}, {"nba", "court.rules.nba"}, {"wnba", "court.rules.wnba"},
        {"ncaa", "court.rules.ncaa"}, {"highSchool", "court.rules.highSchool"}, {"youth", "Youth (typical — check your gym)"}};
    int selected = 1; // a stored value that names no court shows the NBA court
    // Items are added in table order, so an index in the table is also the index in the picker.
    // The bound of 6 must follow the table if a court is added or removed.
    for (int i = 0; i < 6; ++i) {
        picker->addItem(l10n(courts[i].second), QString(courts[i].first));
        if (settings_.defaultCourt() == courts[i].first) selected = i;
    }
    picker->setCurrentIndex(selected);
    // activated is emitted for a choice by the user, not for setCurrentIndex(). The NBA fallback
    // is therefore shown without overwriting the stored value until a court is picked.
    connect(picker, &QComboBox::activated, this, [this, picker](int index) {
        settings_.setDefaultCourt(picker->itemData(index).toString());
    });
    row->addWidget(picker);
    static_cast<QVBoxLayout*>(card->layout())->addLayout(row);
    return card;
}

} // namespace vantorel

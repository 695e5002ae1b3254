/*
 * Offers a clip's voice note as up to three small buttons: record while there is no note, play and
 * a menu when its recording is here, and the menu alone as a warning when the file is missing.
 * setNote stores the note, measures the recording on a worker thread if its file changed, and
 * calls refresh, which sets the buttons from the stored state; the finished measurement calls
 * refresh again. In a narrow row the record button drops its label, and the size hints are
 * corrected so that this cannot flip back and forth. The menu builders below also serve context
 * menus.
 */
#include "screens/voice/VoiceNoteButton.h"

#include <QActionGroup>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QResizeEvent>
#include <QToolButton>
#include <QtConcurrent/QtConcurrentRun>

#include "engines/playback/VoiceOverPicture.h"
#include "engines/voicenotes/VoiceNoteFiles.h"
#include "records/MinutesSeconds.h"
#include "services/AppLanguage.h"
#include "services/SettingsManager.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

// Fixed, unlike the other tints here, which come from the theme.
const QColor kMissing(QStringLiteral("#f5c14e"));

// Every setting polishes the button again, which a refresh on each change of the screen around it
// would pay for nothing.
void setSheetIfNew(QWidget* widget, const QString& sheet) {
    if (widget->styleSheet() != sheet) widget->setStyleSheet(sheet);
}

// A copy runs: the action may refresh the button, which replaces the actions it holds.
void call(std::function<void()> action) {
    if (action) action();
}

// Play, Record Again, the clip-sound choice and Delete; the button's menu sets a divider before
// Delete, the context menu does not.
void fillNoteMenu(QMenu& menu, bool recordingIsHere, const VoiceNoteActions& actions, bool dividerBeforeDelete) {
    // The entries capture the actions by value, so they do not depend on the caller's struct
    // outliving the menu.
    QAction* play = menu.addAction(Symbols::icon(QStringLiteral("play.fill")), AppLanguage::string("Play with Voice Note"),
                                   [actions] { call(actions.play); });
    // Without the recording only playing is ruled out; recording again and deleting stay possible.
    play->setEnabled(recordingIsHere);
    menu.addAction(Symbols::icon(QStringLiteral("mic")), AppLanguage::string("Record Again"),
                   [actions] { call(actions.record); });
    addClipSoundUnderVoicePicker(menu);
    if (dividerBeforeDelete) menu.addSeparator();
    menu.addAction(Symbols::icon(QStringLiteral("trash")), AppLanguage::string("Delete Voice Note…"),
                   [actions] { call(actions.askToDelete); });
}

QString recordTip() {
    return AppLanguage::string("Talk over this clip — your voice plays with it, full screen too, and in exported videos");
}

QToolButton* plainButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setFont(scaledSystemFont(11, QFont::DemiBold));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

VoiceNoteButton::VoiceNoteButton(VoiceNoteActions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), record_(plainButton(this)), play_(plainButton(this)),
      menu_(plainButton(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(record_);
    row->addWidget(play_);
    row->addWidget(menu_);
    record_->setText(AppLanguage::string("Voice Note"));
    record_->setToolTip(recordTip());
    connect(record_, &QToolButton::clicked, this, [this] { call(actions_.record); });
    play_->setToolTip(AppLanguage::string("Play with Voice Note"));
    connect(play_, &QToolButton::clicked, this, [this] { call(actions_.play); });
    menu_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(menu_);
    // Filled anew at each opening, so the Play entry reflects whether the file exists now and the
    // sound choice shows the current setting.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        fillNoteMenu(*menu, note_ && VoiceNoteFiles::existingURL(*note_, bundle_).has_value(), actions_, true);
    });
    menu_->setMenu(menu);
    // Sets the icon and the style sheet, both of which can affect the width measured next.
    refresh();
    recordLabelRoom(); // measured before any bar lays the button out
}

QSize VoiceNoteButton::sizeHint() const {
    QSize hint = QWidget::sizeHint();
    // Adds back what the hidden label would take, so the hint is the same in both forms. If the
    // label needs 70 and the compact button asks for 30, the hint stays 100. Were it to drop to
    // 30, a width of 90 would look roomy, bring the label back and then be too narrow again.
    if (compact_ && !record_->isHidden()) hint.rwidth() += recordLabelRoom();
    return hint;
}

QSize VoiceNoteButton::minimumSizeHint() const {
    QSize hint = QWidget::minimumSizeHint();
    // The other way round: with the label showing, the minimum leaves it out, 100 − 70 = 30. A
    // layout may then squeeze the button below its full width, which is what makes resizeEvent
    // turn it compact.
    if (!compact_ && !record_->isHidden()) hint.rwidth() -= recordLabelRoom();
    return hint;
}

int VoiceNoteButton::recordLabelRoom() const {
    // What the label adds beside the icon, measured on the button as it is drawn.
    if (labelRoom_ < 0) {
        // Both styles are tried on the real button and the shown one is put back. A negative
        // `labelRoom_` means not yet measured; the result is kept, so later size hints do not
        // switch styles in the middle of a layout.
        const Qt::ToolButtonStyle shown = record_->toolButtonStyle();
        record_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        const int withLabel = record_->sizeHint().width();
        record_->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // A button 98 wide with its label and 28 without gives 70.
        labelRoom_ = std::max(0, withLabel - record_->sizeHint().width());
        record_->setToolButtonStyle(shown);
    }
    return labelRoom_;
}

void VoiceNoteButton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // With a hint of 100, a width of 100 keeps the label and 99 drops it. While the record button
    // is hidden there is no label to save, so the form is never compact.
    setCompact(!record_->isHidden() && event->size().width() < sizeHint().width());
}

void VoiceNoteButton::setCompact(bool compact) {
    // Ends the cycle in which updateGeometry leads to a new layout, a resize and this call again.
    if (compact == compact_) return;
    compact_ = compact;
    record_->setToolButtonStyle(compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    // With the label gone, the tip is the only place left that names the button.
    record_->setToolTip(compact ? record_->text() + QLatin1Char('\n') + recordTip() : recordTip());
    updateGeometry();
}

void VoiceNoteButton::setNote(std::optional<VoiceNote> note, std::optional<std::filesystem::path> bundleFolder) {
    // Compared before the moves below overwrite the old values. A note that differs only in other
    // fields keeps its measured length and is just shown again.
    const bool pathChanged = (note ? note->path : std::string()) != (note_ ? note_->path : std::string()) ||
                             bundleFolder != bundle_ || note.has_value() != note_.has_value();
    note_ = std::move(note);
    bundle_ = std::move(bundleFolder);
    if (pathChanged) measure();
    refresh();
}

void VoiceNoteButton::measure() {
    // Numbers the measurements so that a late one is ignored: if note A starts run 1 and note B
    // run 2, the result of run 1 finds 2 here and is dropped. It counts up even when there is no
    // file, so a removed note's result cannot appear either.
    const uint64_t run = ++measuring_;
    length_.reset();
    const auto file = note_ ? VoiceNoteFiles::existingURL(*note_, bundle_) : std::nullopt;
    if (!file) return;
    QPointer<VoiceNoteButton> self(this);
    auto* watcher = new QFutureWatcher<std::optional<double>>(this);
    // Connected before the future is set, so that a measurement which ends at once is not missed.
    connect(watcher, &QFutureWatcher<std::optional<double>>::finished, this, [self, watcher, run] {
        watcher->deleteLater();
        if (!self || run != self->measuring_) return;
        self->length_ = watcher->result();
        self->refresh();
    });
    // Reading the file could hold up the window, so it runs on another thread. The lambda owns a
    // copy of the path and touches no member of the button.
    watcher->setFuture(QtConcurrent::run([file = *file] { return VoiceNoteFiles::length(file); }));
}

void VoiceNoteButton::refresh() {
    const ThemeColors& colors = ThemeManager::shared().colors();
    const bool hasNote = note_.has_value();
    // Looks for the file on every refresh, so a recording that has gone missing since the last one
    // turns into the warning, and its length is dropped.
    const bool here = hasNote && VoiceNoteFiles::existingURL(*note_, bundle_).has_value();
    if (!here) length_.reset();
    const QString lengthText = length_ ? QString::fromStdString(minutesSecondsText(*length_)) : QString();
    record_->setVisible(!hasNote);
    record_->setIcon(Symbols::tintedIcon(QStringLiteral("mic.fill"), colors.secondaryText));
    setSheetIfNew(record_, QStringLiteral("color: %1;").arg(colors.secondaryText.name()));
    play_->setVisible(hasNote && here);
    play_->setIcon(Symbols::tintedIcon(QStringLiteral("play.circle.fill"), colors.accent));
    // Blank until the measurement is done; the refresh after it fills in the length.
    play_->setText(lengthText);
    setSheetIfNew(play_, QStringLiteral("color: %1;").arg(colors.accent.name()));
    menu_->setVisible(hasNote);
    if (here) {
        menu_->setIcon(Symbols::tintedIcon(QStringLiteral("chevron.down"), colors.accent));
        menu_->setText(QString());
        menu_->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // The chevron already shows that a menu opens, so Qt's own indicator is hidden. The other
        // branch clears the sheet and gets it back.
        setSheetIfNew(menu_, QStringLiteral("QToolButton::menu-indicator { image: none; }"));
        menu_->setToolTip(AppLanguage::string("Play it, record it again or delete it"));
    } else {
        menu_->setIcon(Symbols::tintedIcon(QStringLiteral("exclamationmark.triangle"), kMissing));
        menu_->setText(lengthText);
        menu_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        setSheetIfNew(menu_, QString());
        menu_->setToolTip(AppLanguage::string("This voice note's recording isn't on this computer."));
    }
}

void addVoiceNoteMenuItems(QMenu& menu, const std::optional<VoiceNote>& note, bool recordingIsHere, bool isEnabled,
                           const VoiceNoteActions& actions) {
    // Without a note there is one entry, to record; with one, a submenu holds the same entries as
    // the button's menu.
    if (!note) {
        QAction* record = menu.addAction(Symbols::icon(QStringLiteral("mic")), AppLanguage::string("Record Voice Note…"),
                                         [actions] { call(actions.record); });
        record->setEnabled(isEnabled);
        return;
    }
    QMenu* sub = menu.addMenu(Symbols::icon(QStringLiteral("waveform")), AppLanguage::string("Voice Note"));
    fillNoteMenu(*sub, recordingIsHere, actions, false);
    // Disables the whole submenu, whatever its entries allow by themselves.
    sub->setEnabled(isEnabled);
}

void addClipSoundUnderVoicePicker(QMenu& menu) {
    QMenu* levels = menu.addMenu(Symbols::icon(QStringLiteral("speaker.wave.1")), AppLanguage::string("Clip Sound Under Voice"));
    // An action group is exclusive by default, so choosing one level unchecks the others.
    auto* group = new QActionGroup(levels);
    // Read while the menu is built, so the check mark shows the setting as it was at that moment.
    const auto current = clipSoundUnderVoiceFromString(SettingsManager::shared().clipSoundUnderVoice().toStdString());
    struct Level {
        ClipSoundUnderVoice choice;
        const char* title;
    };
    for (const Level& level : {Level{ClipSoundUnderVoice::silent, "Silent"}, Level{ClipSoundUnderVoice::quiet, "Quiet (10%)"},
                               Level{ClipSoundUnderVoice::lower, "Lower (30%)"}}) {
        QAction* action = levels->addAction(AppLanguage::string(level.title));
        action->setCheckable(true);
        action->setChecked(current == level.choice);
        group->addAction(action);
        // Copied because `level` refers into a list that is gone once the loop ends, long before a
        // click.
        const ClipSoundUnderVoice choice = level.choice;
        // `triggered` comes from a user's choice and not from setChecked, so building the menu
        // writes nothing to the settings.
        QObject::connect(action, &QAction::triggered, levels, [choice] {
            SettingsManager::shared().setClipSoundUnderVoice(QString::fromStdString(toString(choice)));
        });
    }
}

} // namespace vantorel

// Which blueprint the editor shows, and how it moves between the editor and the library.
#include <QFileDialog>

#include "support/DiagnosticEvent.h"
#include "engines/blueprints/BlueprintEditorViewModel.h"
#include "engines/blueprints/BlueprintFile.h"
#include "engines/blueprints/BlueprintMerge.h"
#include "engines/blueprints/BlueprintTemplates.h"
#include "engines/tagging/LinkRules.h"
#include "engines/blueprints/ProjectBlueprint.h"
#include "support/Uuid.h"
#include "services/AppLanguage.h"
#include "ui/Alerts.h"

namespace vantorel {

namespace {

// The default argument is evaluated where logError is called, so the report carries the caller's
// location rather than this helper's.
void logError(std::string message, std::source_location where = std::source_location::current()) {
    CoreDiagnostics::report(DiagnosticSeverity::error, DiagnosticSubsystem::blueprint, std::move(message),
                            std::nullopt, where);
}

// The result points into the list and is lost once the list is reassigned or resized, so callers
// that go on to change state pass a copy of the blueprint.
const Blueprint* findById(const std::vector<Blueprint>& list, const std::string& id) {
    for (const auto& b : list)
        if (b.id == id) return &b;
    return nullptr;
}

// Collects the names already taken. With exceptId, the blueprint of that id is left out, so its
// own name does not count as a clash.
std::set<std::string> namesOf(const std::vector<Blueprint>& list, const std::string* exceptId = nullptr) {
    std::set<std::string> names;
    for (const auto& b : list)
        if (!exceptId || b.id != *exceptId) names.insert(b.name);
    return names;
}

// Builds the text shown for a loop: A, B, A becomes "A → B → A".
std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : " → ") + n;
    return out;
}

} // namespace

// False without a saved copy, so a draft, whose saved copy is cleared on loading, counts as
// changed.
bool BlueprintEditorViewModel::isUnchanged(const Blueprint& blueprint, const std::optional<Blueprint>& saved) {
    return saved && saved->id == blueprint.id && encodedEqual(blueprint, *saved);
}

// Gives one manually started and stopped moment per category of the open analysis, each with a
// fresh id. The result is empty when there is no analysis or database, and callers must cope with
// that.
std::vector<MomentButton> BlueprintEditorViewModel::momentsFromCategories() const {
    std::vector<MomentButton> out;
    if (!holdsAnalysis_ || !database_) return out;
    for (const auto& c : database_->getCategories())
        out.push_back(MomentButton::make(newUuidString(), c.name, c.name, c.color, std::nullopt, false,
                                         MomentDurationType::eventBased, std::nullopt, MomentEventTrigger::manual(),
                                         MomentEventTrigger::manual(), std::nullopt, std::nullopt, std::nullopt,
                                         std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                         std::nullopt));
    return out;
}

void BlueprintEditorViewModel::setSaveStatus(SaveStatus status) {
    state_.saveStatus = std::move(status);
    notify();
}

void BlueprintEditorViewModel::scheduleSaveStatusReset(double seconds) {
    // The callback may fire after this object is gone. It checks the weak pointer before touching
    // any member through this.
    std::weak_ptr<bool> alive = alive_;
    scheduler_->schedule(seconds, [this, alive] {
        if (alive.expired()) return;
        setSaveStatus({});
    });
}

void BlueprintEditorViewModel::loadBlueprints() {
    state_.availableBlueprints = library_.read();
    // A stored draft wins over the library, so unfinished work comes back. It has no saved copy,
    // and isDraft sends later edits to the draft store rather than the library.
    if (auto draft = database_ ? database_->loadDraftBlueprint() : std::nullopt) {
        state_.currentBlueprint = std::move(*draft);
        state_.savedBlueprint.reset();
        state_.isDraft = true;
        notify();
        return;
    }
    // An empty library gets a default blueprint so that the editor has something to show. If
    // storing it fails, the unsaved one is still offered for this session.
    if (state_.availableBlueprints.empty()) {
        std::string sport = "Basketball";
        if (navigation_.currentSport)
            if (auto s = navigation_.currentSport()) sport = *s;
        auto first = BlueprintTemplates::defaultBlueprint(momentsFromCategories(), sport);
        const auto saved = library_.save(first);
        if (saved) {
            state_.availableBlueprints = {*saved};
        } else {
            logError("Failed to create default blueprint: " + saved.error().message());
            state_.availableBlueprints = {std::move(first)};
        }
    }
    notify();
    showBlueprint(chosenBlueprint());
}

// The user's pick outranks the blueprint of the analysis, but only while the library still holds
// it. A pick that has been deleted is passed over here without being cleared.
std::optional<Blueprint> BlueprintEditorViewModel::chosenBlueprint() const {
    std::optional<std::string> wanted = state_.analysisBlueprintId;
    if (state_.pickedBlueprintId && findById(state_.availableBlueprints, *state_.pickedBlueprintId))
        wanted = state_.pickedBlueprintId;
    return ProjectBlueprint::resolveChosen(wanted, state_.availableBlueprints);
}

// Makes the blueprint both the current and the saved copy, so the editor counts as unchanged
// afterwards. Any edits on screen are replaced, so callers must settle them first. An empty
// argument leaves the screen as it is.
void BlueprintEditorViewModel::showBlueprint(const std::optional<Blueprint>& blueprint) {
    if (!blueprint) return;
    const auto& current = state_.currentBlueprint;
    // Undo history survives when only other fields differ, such as the default flag. With
    // different buttons, name or id, the old steps would restore content that belongs to another
    // state.
    const bool same = blueprint->id == current.id && blueprint->name == current.name &&
                      encodedEqual(blueprint->moments, current.moments) && encodedEqual(blueprint->layers, current.layers);
    if (!same) {
        state_.undoStack.clear();
        state_.redoStack.clear();
    }
    state_.currentBlueprint = *blueprint;
    state_.savedBlueprint = *blueprint;
    notify();
}

// Brings in changes made to the library elsewhere. Without local edits the library's version is
// simply shown; with edits, the two are merged, or the editor moves on if the blueprint has been
// deleted. A draft is not in the library, so it is left alone.
void BlueprintEditorViewModel::refreshFromLibrary() {
    if (state_.isDraft) return;
    state_.availableBlueprints = library_.read();
    notify();
    if (isUnchanged(state_.currentBlueprint, state_.savedBlueprint)) {
        showBlueprint(chosenBlueprint());
        return;
    }
    if (const auto* stored = findById(state_.availableBlueprints, state_.currentBlueprint.id)) {
        adoptLibraryCopy(Blueprint(*stored));
    } else {
        leaveBlueprintDeletedElsewhere();
    }
}

// Merges the library's version with the edits on screen, using the last saved copy as their common
// ancestor. The stored version then becomes the new ancestor for the next merge.
void BlueprintEditorViewModel::adoptLibraryCopy(const Blueprint& stored) {
    const auto& saved = state_.savedBlueprint;
    // If the library's content has moved on since the last save, the undo steps predate it, and
    // undoing would wipe out the changes merged in.
    if (saved && (saved->id != stored.id || saved->name != stored.name || !encodedEqual(saved->moments, stored.moments) ||
                  !encodedEqual(saved->layers, stored.layers))) {
        state_.undoStack.clear();
        state_.redoStack.clear();
    }
    // The merge must read savedBlueprint before the next line overwrites it.
    state_.currentBlueprint = BlueprintMerge::threeWayMerge(state_.savedBlueprint, state_.currentBlueprint, stored);
    state_.savedBlueprint = stored;
    notify();
}

// Stores the blueprint after an edit. A draft goes only to the draft store unless commitDraft is
// set. Otherwise the steps are: merge with the library's version, make the name unique, refuse
// loops, write, and take over what the library returns.
void BlueprintEditorViewModel::persistCurrentBlueprint(const std::optional<std::string>& selecting, bool commitDraft) {
    if (state_.isDraft && !commitDraft) {
        if (database_) database_->saveDraftBlueprint(state_.currentBlueprint);
        return;
    }
    setSaveStatus({SaveStatus::Kind::saving, {}});
    const auto stored = library_.entry(state_.currentBlueprint.id);
    if (!state_.isDraft) {
        // The entry was removed since it was opened. Writing it back would undo that deletion, so
        // the editor leaves it instead.
        if (!stored) {
            leaveBlueprintDeletedElsewhere();
            return;
        }
        adoptLibraryCopy(*stored);
    }
    // A name is checked only when it is new to the library: for a draft, or after a rename. The
    // order of the test matters too, since stored may be empty for a draft and must not be read
    // then.
    if (state_.isDraft || state_.currentBlueprint.name != stored->name) {
        std::set<std::string> others;
        // The blueprint's own entry is skipped, or its name would clash with itself and be changed
        // for no reason.
        for (const auto& [id, name] : library_.allNames())
            if (id != state_.currentBlueprint.id) others.insert(name);
        state_.currentBlueprint.name = ProjectBlueprint::uniqueName(state_.currentBlueprint.name, others);
    }

    // Buttons that start each other in a loop would tag without end once the blueprint is in use.
    if (const auto loop = LinkRules::findStartLoop(state_.currentBlueprint)) {
        setSaveStatus({SaveStatus::Kind::failure, "These buttons start each other in a loop: " + joined(*loop)});
        scheduleSaveStatusReset(kSaveFailureResetSeconds);
        return;
    }

    // A draft has no library entry yet, so it is added; anything else replaces its existing entry.
    const auto result = state_.isDraft ? library_.save(state_.currentBlueprint) : library_.update(state_.currentBlueprint);
    if (!result) {
        setSaveStatus({SaveStatus::Kind::failure, result.error().message()});
        scheduleSaveStatusReset(kSaveFailureResetSeconds);
        return;
    }
    // Refreshes the entry in the loaded list. A draft being committed is not there yet;
    // saveBlueprint appends it.
    for (auto& b : state_.availableBlueprints)
        if (b.id == result->id) b = *result;
    // Both copies take the library's result, so the editor counts as unchanged once the save
    // succeeds.
    state_.currentBlueprint = *result;
    state_.savedBlueprint = *result;
    if (selecting) {
        // The selected moment is a copy and would still show the values from before the save, so
        // it is taken again from the result. If the id is not there, nothing stays selected.
        state_.selectedMoment.reset();
        for (const auto& m : result->moments)
            if (m.id == *selecting) {
                state_.selectedMoment = m;
                break;
            }
    }
    setSaveStatus({SaveStatus::Kind::success, {}});
    scheduleSaveStatusReset(kSaveSuccessResetSeconds);
}

// The explicit save. For a draft, this is the step that moves it into the library and ends its
// life as a draft.
void BlueprintEditorViewModel::saveBlueprint() {
    if (!state_.isDraft) {
        persistCurrentBlueprint(std::nullopt, false);
        return;
    }
    persistCurrentBlueprint(std::nullopt, true);
    // The draft stays a draft, file included, until the library holds it.
    if (state_.saveStatus.kind != SaveStatus::Kind::success) return;
    // The check by id keeps the list free of a second entry for the same blueprint.
    if (!findById(state_.availableBlueprints, state_.currentBlueprint.id))
        state_.availableBlueprints.push_back(state_.currentBlueprint);
    if (database_) database_->deleteDraftBlueprint();
    state_.isDraft = false;
    // Records the new entry as the user's pick, so a later refresh comes back to it rather than to
    // the blueprint of the analysis.
    state_.pickedBlueprintId = state_.currentBlueprint.id;
    notify();
}

void BlueprintEditorViewModel::revertBlueprint() {
    if (state_.isDraft) {
        // The draft must be deleted before loadBlueprints runs, which would otherwise find it and
        // open it again.
        if (database_) database_->deleteDraftBlueprint();
        state_.isDraft = false;
        loadBlueprints();
        return;
    }
    if (state_.savedBlueprint) {
        state_.currentBlueprint = *state_.savedBlueprint;
        notify();
    }
}

// Asks what to do with unsaved edits before the editor shows something else. True means the caller
// may go on; false means it must stop, because the user cancelled or the save did not succeed.
bool BlueprintEditorViewModel::settleUnsavedEdits() {
    if (!state_.isDraft && isUnchanged(state_.currentBlueprint, state_.savedBlueprint)) return true;
    UnsavedEditsChoice choice = UnsavedEditsChoice::cancel;
    // When a callback is set it answers in place of the dialog, so the choice can be made without
    // showing an alert.
    if (askAboutUnsavedEdits_) {
        choice = askAboutUnsavedEdits_();
    } else {
        Alert alert;
        alert.title = AppLanguage::string("Save changes to this blueprint?");
        alert.text = AppLanguage::string("Your latest changes to “%@” are not stored yet.", std::nullopt,
                                         {state_.currentBlueprint.name});
        alert.style = Alert::Style::warning;
        alert.buttons = {AppLanguage::string("Save"), AppLanguage::string("Don't Save"), AppLanguage::string("Cancel")};
        const int index = Alerts::present(alert);
        // Index 0 is Save and 1 is Don't Save. Any other result counts as Cancel, so closing the
        // alert in some other way does not discard work.
        choice = index == 0 ? UnsavedEditsChoice::save
                            : index == 1 ? UnsavedEditsChoice::discard : UnsavedEditsChoice::cancel;
    }
    if (choice == UnsavedEditsChoice::cancel) return false;
    if (choice == UnsavedEditsChoice::discard) {
        // A discarded draft is also removed from the database, or the next loadBlueprints would
        // bring it back.
        if (state_.isDraft) {
            if (database_) database_->deleteDraftBlueprint();
            state_.isDraft = false;
        }
        return true;
    }
    saveBlueprint();
    // A failed save keeps the edits on screen: the status says why.
    return state_.saveStatus.kind == SaveStatus::Kind::success;
}

void BlueprintEditorViewModel::pickBlueprint(const std::string& id) {
    if (!settleUnsavedEdits()) return;
    openLibraryEntry(id);
}

// Opens an entry without asking about unsaved edits, so callers settle those first. A new entry
// must already be in availableBlueprints, or the pick is recorded but nothing is shown.
void BlueprintEditorViewModel::openLibraryEntry(const std::string& id) {
    // Choosing the blueprint of the analysis clears the pick instead of storing it, so the editor
    // follows the analysis again.
    if (state_.analysisBlueprintId == id)
        state_.pickedBlueprintId.reset();
    else
        state_.pickedBlueprintId = id;
    notify();
    if (const auto* b = findById(state_.availableBlueprints, id)) showBlueprint(Blueprint(*b));
}

void BlueprintEditorViewModel::setDefaultBlueprint(const std::string& id) {
    if (const auto made = library_.setDefault(id); !made) {
        logError("Failed to set the default blueprint: " + made.error().message());
        tell("Couldn't make this blueprint the default.", {}, DiagnosticSeverity::error);
        return;
    }
    state_.availableBlueprints = library_.read();
    // Without edits, the fresh library copy can replace what is on screen, new default flag
    // included.
    if (isUnchanged(state_.currentBlueprint, state_.savedBlueprint)) {
        if (const auto* b = findById(state_.availableBlueprints, state_.currentBlueprint.id)) {
            showBlueprint(Blueprint(*b));
            return;
        }
        notify();
        return;
    }
    // With unsaved edits only the flag is updated, in the current and the saved copy alike. The
    // edits stay, and the flag does not count as one of them.
    state_.currentBlueprint.isDefault = state_.currentBlueprint.id == id;
    if (state_.savedBlueprint && state_.savedBlueprint->id == state_.currentBlueprint.id)
        state_.savedBlueprint->isDefault = state_.currentBlueprint.isDefault;
    notify();
}

void BlueprintEditorViewModel::createNewBlueprint() {
    if (!settleUnsavedEdits()) return;
    auto moments = momentsFromCategories();
    // Without an analysis or categories to draw on, the new blueprint starts with the standard
    // starter buttons rather than none.
    if (moments.empty()) moments = MomentButton::starterButtons();
    Blueprint b;
    b.id = newUuidString();
    // The names are read afresh from the library, so one added elsewhere since the last load is
    // avoided too.
    b.name = ProjectBlueprint::uniqueName("New Blueprint", namesOf(library_.read()));
    b.moments = std::move(moments);
    b.layers = LayerButton::standardLayers();
    b.createdAt = Date::now();
    const auto saved = library_.save(b);
    if (!saved) {
        logError("Failed to create blueprint: " + saved.error().message());
        tell("Failed to save blueprint", {}, DiagnosticSeverity::error);
        return;
    }
    // The entry joins the list before it is opened, because openLibraryEntry looks it up there.
    state_.availableBlueprints.push_back(*saved);
    openLibraryEntry(saved->id);
}

void BlueprintEditorViewModel::deleteCurrentBlueprint() {
    if (state_.availableBlueprints.size() <= 1) return; // the last blueprint is never deleted
    const std::string id = state_.currentBlueprint.id;
    if (const auto removed = library_.remove(id); !removed) {
        logError("Failed to delete blueprint: " + removed.error().message());
        tell("Couldn't delete the blueprint “%@”.", {state_.currentBlueprint.name}, DiagnosticSeverity::error);
        return;
    }
    std::erase_if(state_.availableBlueprints, [&](const Blueprint& b) { return b.id == id; });
    // The pick may name the blueprint just deleted. Clearing it lets chosenBlueprint fall back to
    // the one of the analysis.
    state_.pickedBlueprintId.reset();
    notify();
    showBlueprint(chosenBlueprint());
}

void BlueprintEditorViewModel::leaveBlueprintDeletedElsewhere() {
    // Clears the "saving" status that persistCurrentBlueprint may just have set, which would
    // otherwise stay on screen since no save follows.
    state_.saveStatus = {};
    notify();
    CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::blueprint,
                            "blueprint editor: the blueprint on screen is gone from the library");
    tell("This blueprint was deleted in another window, so your changes to it weren't saved.", {},
         DiagnosticSeverity::warning);
    loadBlueprints();
}

// Writes what is on screen, including edits that have not been saved to the library.
bool BlueprintEditorViewModel::exportBlueprint(const std::filesystem::path& file) {
    const auto written = BlueprintFile::write(state_.currentBlueprint, file);
    if (!written) {
        logError("Failed to export blueprint: " + written.error());
        tell("Failed to export blueprint", {}, DiagnosticSeverity::error);
        return false;
    }
    tell("Exported “%@”", {state_.currentBlueprint.name}, DiagnosticSeverity::success);
    return true;
}

// Adds a blueprint file to the library and opens it. The file is read and checked in full first,
// so a refused file changes neither the library nor the blueprint on screen. Returns true only
// once the copy is stored.
bool BlueprintEditorViewModel::importBlueprint(const std::filesystem::path& file) {
    const auto decoded = BlueprintFile::read(file);
    if (!decoded) {
        logError("Failed to import blueprint: " + decoded.error());
        tell("Not a valid blueprint file", {}, DiagnosticSeverity::error);
        return false;
    }
    if (const auto refusal = BlueprintFile::importRefusal(*decoded)) {
        logError(std::string("Failed to import blueprint: ") + refusal->what());
        tell(*refusal, DiagnosticSeverity::error);
        return false;
    }
    // The same rule as for saving: a loop of buttons that start each other must not enter the
    // library by way of a file.
    if (const auto loop = LinkRules::findStartLoop(*decoded)) {
        logError("Failed to import blueprint: its buttons start each other in a loop");
        tell("This blueprint's buttons start each other in a loop: %@", {joined(*loop)}, DiagnosticSeverity::error);
        return false;
    }
    // Asked only after the file has passed its checks, so the user is not made to decide about
    // unsaved edits for an import that cannot happen.
    if (!settleUnsavedEdits()) return false;
    // What is stored is a copy made with the names already in the library at hand, read after the
    // unsaved edits are settled because that step may itself add or rename an entry.
    const auto saved = library_.save(ProjectBlueprint::importedCopy(*decoded, namesOf(library_.read())));
    if (!saved) {
        logError("Failed to save imported blueprint: " + saved.error().message());
        tell("Failed to import blueprint", {}, DiagnosticSeverity::error);
        return false;
    }
    state_.availableBlueprints.push_back(*saved);
    openLibraryEntry(saved->id);
    tell("Imported “%@”", {saved->name}, DiagnosticSeverity::success);
    return true;
}

void BlueprintEditorViewModel::presentExportPanel() {
    auto* panel = new QFileDialog(nullptr, AppLanguage::string("Export Blueprint"));
    // The panel has no parent to own it, so it deletes itself when closed.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setDirectory(FilePanels::proposedFolder());
    panel->setNameFilter(QStringLiteral("JSON (*.json *.%1)").arg(BlueprintFile::kFileExtension));
    panel->selectFile(QString::fromStdString(
        BlueprintFile::proposedFileName(state_.currentBlueprint.name, BlueprintFile::kFileExtension)));
    // open() returns at once and the file is chosen later, so the handler checks that the view
    // model still exists before using it.
    std::weak_ptr<bool> alive = alive_;
    connect(panel, &QFileDialog::fileSelected, this, [this, alive](const QString& path) {
        if (!alive.expired()) exportBlueprint(path.toStdString());
    });
    panel->open();
}

void BlueprintEditorViewModel::presentImportPanel() {
    auto* panel = new QFileDialog(nullptr, AppLanguage::string("Import Blueprint"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // Limits the choice to a single file that already exists.
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setNameFilter(QStringLiteral("JSON (*.json *.%1)").arg(BlueprintFile::kFileExtension));
    std::weak_ptr<bool> alive = alive_;
    connect(panel, &QFileDialog::fileSelected, this, [this, alive](const QString& path) {
        if (!alive.expired()) importBlueprint(path.toStdString());
    });
    panel->open();
}

} // namespace vantorel

/*
 * Builds and runs the quick note panel over the player area. Opening it pauses playback, fixes the
 * clip the note belongs to and prefills the field; Enter saves, and a press on the backdrop
 * closes. Saving has three routes: a player's own note when a filter player is set, a note
 * attached straight to a Quick Clip that has no moment, and otherwise a note on the moment with
 * the clip's id. Each route ends in closeQuickNote(), which clears the text and the remembered
 * clip.
 */
#include "screens/clipplayer/ClipPlayerPopup.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "engines/tagging/MomentStore.h"
#include "engines/tagging/NoteStore.h"
#include "records/ClipPlayerClips.h"
#include "screens/video/VideoPlayerState.h"
#include "services/AppLanguage.h"
#include "services/NotificationCenter.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {
constexpr int kFocusDelayMs = 100;
constexpr int kPanelWidth = 400;

// Eight hex digits with alpha first, so half-transparent theme colours survive in a style sheet:
// opaque red becomes #ffff0000.
QString noteColorCss(const QColor& c) { return c.name(QColor::HexArgb); }

std::string noteErrorCode(const DatabaseError& error) {
    return "vantorel::DatabaseError " + std::to_string(static_cast<int>(error.kind));
}

void postNoteCreated() { NotificationCenter::shared().post(QStringLiteral("NoteCreated")); }
void postTagCreated() { NotificationCenter::shared().post(QStringLiteral("TagCreated")); }
} // namespace

void ClipPlayerPopup::buildQuickNote() {
    const auto& colors = ThemeManager::shared().colors();
    quickNote_ = new QWidget(playerArea_);
    // A plain QWidget draws no backdrop by itself: the popup's eventFilter() passes this widget's
    // events to quickNoteEvent(), which paints it and handles presses.
    quickNote_->installEventFilter(this);
    quickNote_->hide();
    auto* centre = new QVBoxLayout(quickNote_);
    auto* panel = new QFrame(quickNote_);
    panel->setObjectName(QStringLiteral("quickNotePanel"));
    panel->setFixedWidth(kPanelWidth);
    panel->setStyleSheet(QStringLiteral("#quickNotePanel { background: %1; border-radius: 12px; }").arg(noteColorCss(colors.secondaryBackground)));
    auto* stack = new QVBoxLayout(panel);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(12);
    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(panel);
    icon->setPixmap(Symbols::tinted(QStringLiteral("note.text"), 14, colors.accent));
    auto* title = new QLabel(AppLanguage::string("Quick Note"), panel);
    title->setFont(scaledSystemFont(14, QFont::DemiBold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(noteColorCss(colors.primaryText)));
    auto* hint = new QLabel(AppLanguage::string("Enter to save, Esc to cancel"), panel);
    hint->setObjectName(QStringLiteral("quickNoteHint"));
    hint->setFont(scaledSystemFont(10));
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(noteColorCss(colors.tertiaryText)));
    // The hint takes the room the title leaves and wraps there: "Entrée pour enregistrer, Échap pour
    // annuler" is wider than a 400-point panel allows beside the title.
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    header->addWidget(icon);
    header->addWidget(title);
    header->addWidget(hint, 1);
    stack->addLayout(header);
    quickNoteField_ = new QLineEdit(panel);
    quickNoteField_->setPlaceholderText(AppLanguage::string("Add or edit a note for this clip..."));
    quickNoteField_->setFont(scaledSystemFont(14));
    quickNoteField_->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: %2; border: none; border-radius: 8px;"
                                                  " padding: 12px; }")
                                       .arg(noteColorCss(colors.primaryText), noteColorCss(colors.surfaceBackground)));
    // Typing keeps quickNoteText_ in step with the field, so saveQuickNote() reads the member and
    // not the widget.
    connect(quickNoteField_, &QLineEdit::textChanged, this, [this](const QString& text) { quickNoteText_ = text; });
    connect(quickNoteField_, &QLineEdit::returnPressed, this, &ClipPlayerPopup::saveQuickNote);
    stack->addWidget(quickNoteField_);
    centre->addStretch();
    centre->addWidget(panel, 0, Qt::AlignHCenter);
    centre->addStretch();
}

bool ClipPlayerPopup::quickNoteEvent(QEvent* event) {
    if (event->type() == QEvent::Paint) {
        QPainter painter(quickNote_);
        // Black at alpha 179 of 255, about 70 percent, dims the picture but leaves it visible.
        // Child widgets paint after this, so the panel stays on top.
        painter.fillRect(quickNote_->rect(), QColor(0, 0, 0, 179));
        return true;
    }
    // A click on the backdrop beside the panel cancels.
    if (event->type() == QEvent::MouseButtonPress) {
        closeQuickNote();
        return true;
    }
    // Other events, such as resize and show, go on to the widget's normal handling.
    return false;
}

void ClipPlayerPopup::setQuickNoteText(const QString& text) {
    quickNoteText_ = text;
    // Setting the text fires textChanged, which writes the same value back to quickNoteText_ and
    // stops there. The comparison spares the cursor and undo history when the field already
    // matches.
    if (quickNoteField_->text() != text) quickNoteField_->setText(text);
}

void ClipPlayerPopup::openQuickNote() {
    playerState_.setPlaying(false);
    showQuickNote_ = true;
    // Kept for the whole edit, so the note goes to this clip even if another one comes on screen
    // before it is saved.
    quickNoteClip_ = shownClip();
    const auto notes = notes_.getNotes(quickNoteClip_->id, quickNoteClip_->gameId);
    setQuickNoteText(QString::fromStdString(quickNotePrefill(notes, filterPlayerId_, isQuickClip(*quickNoteClip_))));
    quickNote_->setGeometry(playerArea_->rect());
    quickNote_->show();
    quickNote_->raise();
    // The guarded pointers turn null if the widgets go within the 100 ms wait, and the visibility
    // check stops a panel closed in that time from taking the focus.
    QPointer<QLineEdit> field(quickNoteField_);
    QPointer<QWidget> panel(quickNote_);
    QTimer::singleShot(kFocusDelayMs, this, [field, panel] {
        if (field && panel && panel->isVisible()) field->setFocus(Qt::OtherFocusReason);
    });
}

void ClipPlayerPopup::closeQuickNote() {
    showQuickNote_ = false;
    // Also empties the field, so an abandoned draft cannot reappear; openQuickNote() fills it
    // again from the store.
    setQuickNoteText(QString());
    quickNoteClip_.reset();
    quickNoteField_->clearFocus();
    quickNote_->hide();
}

void ClipPlayerPopup::saveQuickNote() {
    // Trimmed first, so a note of spaces counts as empty and closes without a write.
    const std::string text = quickNoteText_.trimmed().toStdString();
    // A copy, since closeQuickNote() resets quickNoteClip_.
    const std::optional<Clip> clip = quickNoteClip_;
    if (!clip || text.empty()) return closeQuickNote();
    if (clip->gameId.empty()) {
        clipToast(ToastText::key("Failed to save note"), DiagnosticSeverity::error);
        return closeQuickNote();
    }
    // This comes before the Quick Clip test and needs no moment, so with a filter player set a
    // Quick Clip also gets a player note.
    if (filterPlayerId_) {
        const auto saved = notes_.upsertMomentNote(clip->id, clip->gameId, text,
                                                      {NoteAttachmentType::player, *filterPlayerId_}, *filterPlayerId_);
        if (!saved) {
            clipToast(ToastText::key("Failed to save note"), DiagnosticSeverity::error);
            CoreDiagnostics::report(DiagnosticSeverity::error, DiagnosticSubsystem::app,
                                    "Failed to save player note: " + noteErrorCode(saved.error()));
        } else {
            clipToast(ToastText::key("Player note saved"), DiagnosticSeverity::success);
            postNoteCreated();
            loadOverlayData();
        }
        return closeQuickNote();
    }
    const bool quick = isQuickClip(*clip);
    const auto moments = moments_.getMoments(clip->gameId);
    const auto found = std::ranges::find(moments, clip->id, &Moment::id);
    // Only a Quick Clip may lack a moment. Its note is created with no moment id and is tied to
    // the clip by its attachment; other clips get a warning and nothing is written.
    if (found == moments.end()) {
        if (!quick) {
            clipToast(ToastText::key("No moment found for this clip"), DiagnosticSeverity::warning);
            return closeQuickNote();
        }
        const auto created = notes_.createNote(std::nullopt, clip->gameId, text,
                                                  {{NoteAttachmentType::velviewQuickEdit, clip->id}}, std::nullopt);
        if (!created) {
            clipToast(ToastText::key("Failed to save note"), DiagnosticSeverity::error);
            CoreDiagnostics::report(DiagnosticSeverity::error, DiagnosticSubsystem::app,
                                    "Failed to add Quick Clip note: " + noteErrorCode(created.error()));
        } else {
            clipToast(ToastText::key("Note added to Quick Clip"), DiagnosticSeverity::success);
        }
        postNoteCreated();
        return closeQuickNote();
    }
    // Refers into the local moments list, which lives to the end of the function, so both lambdas
    // may capture it by reference.
    const Moment& moment = *found;
    const auto added = [&] {
        CoreDiagnostics::report(DiagnosticSeverity::success, DiagnosticSubsystem::app, "moment note added");
        clipToast(ToastText::key("Note added to %@", {moment.momentCategory}), DiagnosticSeverity::success, std::string());
    };
    const auto updated = [&] {
        CoreDiagnostics::report(DiagnosticSeverity::success, DiagnosticSubsystem::app, "moment note updated");
        clipToast(ToastText::key("Note updated on %@", {moment.momentCategory}), DiagnosticSeverity::success, std::string());
    };
    if (quick) {
        const auto notes = notes_.getNotes(moment.id, clip->gameId);
        // Looks for the note that carries the Quick Clip attachment for this moment, so other
        // notes on the same moment are not overwritten. With none found a note is created,
        // otherwise its text is replaced.
        const auto existing = std::ranges::find_if(notes, [&](const Note& n) {
            return std::ranges::find(n.attachedTo, NoteAttachment{NoteAttachmentType::velviewQuickEdit, moment.id}) !=
                   n.attachedTo.end();
        });
        // In both cases a successful write also passes the text on to the moment's own notes.
        if (existing == notes.end()) {
            const auto created = notes_.createNote(moment.id, clip->gameId, text,
                                                      {{NoteAttachmentType::velviewQuickEdit, moment.id}}, std::nullopt);
            if (!created) {
                clipToast(ToastText::key("Failed to save note"), DiagnosticSeverity::error, std::string());
                CoreDiagnostics::report(DiagnosticSeverity::error, DiagnosticSubsystem::app,
                                        "Failed to add note: " + noteErrorCode(created.error()));
            } else {
                (void)moments_.updateMomentNotes(moment.id, text);
                added();
            }
        } else if (notes_.updateNote(existing->id, text)) {
            (void)moments_.updateMomentNotes(moment.id, text);
            updated();
        } else {
            clipToast(ToastText::key("Failed to update note"), DiagnosticSeverity::error);
        }
    } else {
        using Kind = MomentNoteWrites::SaveOutcome::Kind;
        const auto outcome = notes_.saveMomentNote(text, moment.id, clip->gameId);
        switch (outcome.kind) {
        case Kind::created: added(); break;
        case Kind::updated:
        // Saving the same text again still reports an update, so Enter gives an answer.
        case Kind::unchanged: updated(); break;
        case Kind::failed:
            clipToast(ToastText::key(outcome.wasUpdate ? "Failed to update note" : "Failed to save note"),
                      DiagnosticSeverity::error, "moment note not saved");
            break;
        case Kind::cleared: break;
        }
    }
    postNoteCreated();
    postTagCreated();
    // Reads the stores again so the overlay shows the new text once the panel closes.
    loadOverlayData();
    closeQuickNote();
}

} // namespace vantorel

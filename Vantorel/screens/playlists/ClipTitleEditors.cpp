/*
 * Lets the user edit clip titles and notes, in two dialog sheets and in one bare line field. Each
 * sheet builds its content column first, then hands it to a StandardDialog that fills the sheet
 * and calls back on confirm or close. The title sheet keeps the typed text in its own field and
 * passes it on only through save(), while the notes sheet and the inline field write edits through
 * a get/set binding as they happen. Saving and cancelling only call the callbacks given by the
 * owner; no code here hides or deletes the editors.
 */
#include "screens/playlists/ClipTitleEditors.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "screens/playlists/ClipSheetStyle.h"
#include "services/AppLanguage.h"
#include "services/SettingsManager.h"
#include "ui/ScaledFont.h"
#include "ui/StandardDialog.h"
#include "ui/ElidedLabel.h"
#include "ui/TextEntry.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {
constexpr int kEditorSheetWidth = 480;
constexpr int kNotesBoxHeight = 100;

using Target = PlaylistRowRules::PlaylistClipTitleTarget;

// Puts the number of targeted clips into a localised text: with three clips, "Rename %lld Clips"
// reads "Rename 3 Clips". The cast matches the 64-bit %lld placeholder.
QString countedKey(const char* key, const Target& target) {
    return AppLanguage::string(key, std::nullopt, {static_cast<int64_t>(target.count())});
}

QWidget* scopeBox(const QString& text, QWidget* parent) {
    const ThemeColors& theme = ThemeManager::shared().colors();
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("scopeBox"));
    // The #scopeBox selector keeps the tint and rounded corners on the box itself; a bare rule
    // would be inherited by the icon and text inside it.
    box->setStyleSheet(QStringLiteral("#scopeBox { background: %1; border-radius: 8px; }")
                           .arg(ClipSheetStyle::rgba(theme.accent, 0.08)));
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(12, 12, 12, 12);
    line->setSpacing(8);
    line->addWidget(ClipSheetStyle::symbol(QStringLiteral("info.circle.fill"), 12, theme.accent, box), 0, Qt::AlignVCenter);
    auto* explanation = ClipSheetStyle::text(text, 11, QFont::Normal, theme.secondaryText, box);
    explanation->setObjectName(QStringLiteral("scopeText"));
    explanation->setWordWrap(true);
    line->addWidget(explanation, 1);
    return box;
}

QLabel* fieldCaption(const char* key, QWidget* parent) { return ClipSheetStyle::caption(localized(key), parent, 10); }
} // namespace

// Edits the title of one clip or of several at once, with `target_` deciding the wording
// throughout. The constructor's `target` has been moved from by the time the body runs, so the
// body must read `target_`.
PlaylistClipTitleEditorSheet::PlaylistClipTitleEditorSheet(Target target, std::function<void(const std::string&)> onSave,
                                                           std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), target_(std::move(target)), onSave_(std::move(onSave)) {
    const ThemeColors& theme = ThemeManager::shared().colors();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 0, 20, 16);
    column->setSpacing(0);
    // Only a single clip has one original title to show; for several clips this line is left out
    // and the scope box moves up.
    if (auto* single = std::get_if<Target::Single>(&target_.value)) {
        column->addSpacing(12);
        auto* original = ClipSheetStyle::text(localized("Original: %@", {single->entry.clip.title}), 12, QFont::Normal,
                                              theme.tertiaryText, content);
        original->setObjectName(QStringLiteral("originalTitle"));
        column->addWidget(original);
    }
    column->addSpacing(16);
    column->addWidget(scopeBox(scopeText(target_), content));
    column->addSpacing(16);
    column->addWidget(fieldCaption("TITLE", content));
    column->addSpacing(8);
    field_ = new QLineEdit(QString::fromStdString(target_.commonTitle()), content);
    field_->setPlaceholderText(localized("Clip title"));
    field_->setFont(scaledSystemFont(14));
    field_->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: %2; border: 1px solid %3; "
                                         "border-radius: 8px; padding: 12px; } QLineEdit:focus { border-color: %4; }")
                              .arg(theme.primaryText.name(), theme.primaryBackground.name(),
                                   theme.secondaryBorder.name(), theme.accent.name()));
    column->addWidget(field_);

    const bool single = target_.isSingle();
    StandardDialog::Options options;
    options.title = single ? localized("Edit Clip Title") : countedKey("Rename %lld Clips", target_);
    options.width = kEditorSheetWidth;
    options.cancelTitle = AppLanguage::string("Cancel");
    options.confirmTitle = single ? AppLanguage::string("Save Title") : countedKey("Rename %lld Clips", target_);
    options.scrollsContent = true;
    options.onClose = std::move(onCancel);
    // Capturing `this` works because the dialog is a child of this sheet and so is destroyed with
    // it. Return in the field takes the same path through save().
    options.onConfirm = [this] { save(); };
    dialog_ = new StandardDialog(std::move(options), content, nullptr, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(dialog_);
    connect(field_, &QLineEdit::textChanged, this, [this] { refreshConfirm(); });
    connect(field_, &QLineEdit::returnPressed, this, [this] { save(); });
    // The field got its text before textChanged was connected, so the button's first state has to
    // be set by hand. It must come after `dialog_` is assigned, or refreshConfirm() returns
    // without doing anything.
    refreshConfirm();
}

QString PlaylistClipTitleEditorSheet::scopeText(const Target& target) {
    if (target.isSingle())
        return localized("The title edited here only affects this clip in this playlist. It also appears on the "
                         "overlay when Moment is enabled.");
    return localized("This title replaces the title on all %lld selected clips in this playlist. It also appears on "
                     "the overlay when Moment is enabled.",
                     {static_cast<int64_t>(target.count())});
}

// Asks the same rule as save() whether the text yields a title, so the button is enabled exactly
// when save() would have something to hand over.
void PlaylistClipTitleEditorSheet::refreshConfirm() {
    if (!dialog_ || !dialog_->footer()) return;
    const bool blank = !PlaylistRowRules::savedTitle(target_, field_->text().toStdString()).has_value();
    dialog_->footer()->setConfirmDisabled(blank);
}

void PlaylistClipTitleEditorSheet::save() {
    // The rule is checked again because Return gets here without going through the confirm button.
    // When it yields no title, nothing is called and the sheet stays as it is.
    const auto title = PlaylistRowRules::savedTitle(target_, field_->text().toStdString());
    if (title && onSave_) onSave_(*title);
}

void PlaylistClipTitleEditorSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Focus is requested from the event loop, after the current show handling is done. Passing
    // `field_` as the context drops the call if the field is destroyed first.
    QTimer::singleShot(0, field_, [field = field_] { field->setFocus(Qt::OtherFocusReason); });
}

// Edits a clip's notes through the binding in `fields_`. The editor, its placeholder and the error
// line are kept as members because later calls change them; the rest of the content is set up once
// here.
ClipNotesEditorSheet::ClipNotesEditorSheet(Fields fields, QWidget* parent) : QWidget(parent), fields_(std::move(fields)) {
    const ThemeColors& theme = ThemeManager::shared().colors();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 12, 20, 12);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    // The scope note keeps its whole text; a long clip title yields, ending in "…" with its tip.
    if (fields_.clipTitle) {
        auto* title = new ElidedLabel(QString::fromStdString(*fields_.clipTitle), content);
        title->setFont(scaledSystemFont(12, QFont::DemiBold));
        title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(theme.primaryText.name()));
        title->setObjectName(QStringLiteral("clipTitle"));
        header->addWidget(title, 1);
    } else {
        // Without a title, the stretch takes its place and keeps the scope note at the right edge.
        header->addStretch(1);
    }
    header->addSpacing(8);
    header->addWidget(ClipSheetStyle::symbol(QStringLiteral("info.circle"), 10, theme.tertiaryText, content));
    auto* scope = ClipSheetStyle::text(QString::fromStdString(fields_.scopeNote), 10, QFont::Normal, theme.tertiaryText,
                                       content);
    // Holding the note at its full text width makes the title the only part of the row that can
    // shrink.
    scope->setMinimumWidth(scope->sizeHint().width());
    header->addWidget(scope);
    column->addLayout(header);
    column->addSpacing(10);
    column->addWidget(fieldCaption("NOTES", content));
    column->addSpacing(6);

    auto* box = new QWidget(content);
    box->setObjectName(QStringLiteral("notesBox"));
    box->setFixedHeight(kNotesBoxHeight);
    box->setStyleSheet(QStringLiteral("#notesBox { background: %1; border: 1px solid %2; border-radius: 8px; }")
                           .arg(theme.primaryBackground.name(), theme.secondaryBorder.name()));
    // The placeholder lies over the editor in one cell: it wraps at the box's width in every language.
    auto* boxLayout = new QGridLayout(box);
    boxLayout->setContentsMargins(10, 10, 10, 10);
    editor_ = new ReturnSavingTextEditor(box);
    QFont font;
    font.setPointSizeF(13 + SettingsManager::shared().fontSizeAdjustment());
    editor_->setFont(font);
    editor_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(theme.primaryText.name()));
    boxLayout->addWidget(editor_, 0, 0);
    auto* placeholder = new QLabel(localized(fields_.placeholder), box);
    placeholder->setFont(scaledSystemFont(13));
    QColor faint = theme.tertiaryText;
    // Fades the theme colour relative to its own alpha: 1.0 becomes 0.6, and 0.5 becomes 0.3.
    faint.setAlphaF(faint.alphaF() * 0.6);
    placeholder->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(ClipSheetStyle::rgba(faint, faint.alphaF())));
    // The placeholder covers part of the editor, so clicks must fall through it to place the
    // cursor.
    placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    placeholder->setObjectName(QStringLiteral("notesPlaceholder"));
    placeholder->setWordWrap(true);
    placeholder->setContentsMargins(4, 8, 4, 0);
    // Ignoring the width hint stops a long translation from widening the box; the text wraps
    // instead.
    placeholder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    boxLayout->addWidget(placeholder, 0, 0, Qt::AlignTop);
    placeholder_ = placeholder;
    column->addWidget(box);
    error_ = ClipSheetStyle::text({}, 11, QFont::Normal, QColor(0xff, 0x52, 0x52), content);
    error_->setObjectName(QStringLiteral("notesError"));
    error_->setWordWrap(true);
    error_->hide();
    column->addSpacing(6);
    column->addWidget(error_);

    // The binding and the save callback are copied, so the lambdas below carry their own and don't
    // reach into `fields_`.
    Binding<QString> notes = fields_.notes;
    auto onSave = fields_.onSave;
    // Each edit is stored through the binding before the placeholder is refreshed. Saving then
    // reads the binding at that moment, not a text captured here, so the setter must have stored
    // the latest edit for it to be saved. A missing getter saves an empty text.
    editor_->update({notes.get,
                     [this, set = notes.set](QString text) {
                         if (set) set(std::move(text));
                         refreshPlaceholder();
                     }},
                    [notes, onSave] {
                        if (onSave) onSave(notes.get ? notes.get() : QString());
                    },
                    1);

    StandardDialog::Options options;
    options.title = localized("Edit Clip Notes");
    options.width = kEditorSheetWidth;
    options.cancelTitle = AppLanguage::string("Cancel");
    options.confirmTitle = localized("Save Notes");
    options.scrollsContent = true;
    options.onClose = fields_.onCancel;
    // The confirm button does the same as the editor's own save callback, so both ways of saving
    // must be changed together.
    options.onConfirm = [notes, onSave] {
        if (onSave) onSave(notes.get ? notes.get() : QString());
    };
    dialog_ = new StandardDialog(std::move(options), content, nullptr, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(dialog_);
    // Needs `editor_` and `placeholder_` to exist, and sets the placeholder to match whatever text
    // the editor starts with.
    refreshPlaceholder();
}

// isHidden() reports only the label's own state, so the answer is right even before the sheet is
// on screen, when isVisible() would be false.
bool ClipNotesEditorSheet::placeholderShown() const { return !placeholder_->isHidden(); }

// No value clears and hides the line. An empty string still counts as an error and keeps the empty
// line visible.
void ClipNotesEditorSheet::setError(const std::optional<QString>& error) {
    error_->setText(error.value_or(QString()));
    error_->setVisible(error.has_value());
}

QString ClipNotesEditorSheet::shownError() const { return error_->isHidden() ? QString() : error_->text(); }

void ClipNotesEditorSheet::refreshPlaceholder() {
    placeholder_->setVisible(editor_->toPlainText().isEmpty());
    // Both widgets share one grid cell, so the placeholder is raised to stay above the editor.
    placeholder_->raise();
}

// A frameless title field for use in place, without a dialog. Typing goes straight to the binding,
// and reload() brings the bound value back into the field.
InlineTitleField::InlineTitleField(Fields fields, QWidget* parent) : QLineEdit(parent), fields_(std::move(fields)) {
    const ThemeColors& theme = ThemeManager::shared().colors();
    setPlaceholderText(localized(fields_.placeholder));
    setFont(scaledSystemFont(12, fields_.weight));
    setFrame(false);
    setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: none; border-radius: 4px; padding: 2px 4px; }")
                      .arg(theme.primaryBackground.name(), theme.primaryText.name()));
    reload();
    // textEdited fires for the user's changes but not for setText(), so reload() doesn't write the
    // value it just read back to the binding.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (fields_.text.set) fields_.text.set(text.toStdString());
    });
}

void InlineTitleField::reload() {
    const QString bound = fields_.text.get ? QString::fromStdString(fields_.text.get()) : QString();
    // Setting an equal text would still move the cursor to the end and drop the selection, so the
    // field is touched only when the value differs.
    if (bound != text()) setText(bound);
}

// Return and Escape don't reach QLineEdit, so returnPressed is not emitted here; a caller has to
// use `onCommit`. After either callback the handler returns without using the field again.
void InlineTitleField::keyPressEvent(QKeyEvent* event) {
    // The keys end here, so neither the row nor the window acts on them as well.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        if (fields_.onCommit) fields_.onCommit();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        if (fields_.onCancel) fields_.onCancel();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void InlineTitleField::showEvent(QShowEvent* event) {
    QLineEdit::showEvent(event);
    // A field that appears is where the typing goes.
    if (!selectsAllOnShow) return;
    QTimer::singleShot(0, this, [this] {
        // By the time this runs, the field may be hidden again, or already focused with a cursor
        // the user has placed; either way it is left alone.
        if (!isVisible() || hasFocus()) return;
        setFocus(Qt::OtherFocusReason);
        selectAll();
    });
}

} // namespace vantorel

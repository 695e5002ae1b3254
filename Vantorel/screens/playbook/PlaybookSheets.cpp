/*
 * Builds the playbook's dialogs for adding a comment, creating a playlist and editing a slide or
 * video. The first two share a pattern: a form is filled from the presenter's bindings, edits are
 * written straight back through them, and the form goes into a StandardDialog whose confirm button
 * follows the title or name. What happens with the result is left to callbacks, or to separate
 * functions that can run without a widget. The slide editor instead converts the manifest item to
 * a record and hands it to the shared item editor.
 */
#include "screens/playbook/PlaybookSheets.h"

#include <algorithm>

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "records/Playlist.h"
#include "screens/playlists/PlaylistSheets.h"
#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/StandardDialog.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

constexpr int kPlaybookSheetWidth = 480;

// Works byte by byte. The cast to unsigned char is needed because std::tolower is undefined for
// negative values, which bytes of non-ASCII UTF-8 text can be where char is signed.
std::string lowerCased(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

const ThemeColors& sheetColors(ThemeManager* theme) { return (theme ? *theme : ThemeManager::shared()).colors(); }

// A text field of these sheets: on the input background inside a thin rounded border.
void styleSheetField(QWidget* field, const ThemeColors& colors, int padX, int padY) {
    field->setFont(scaledSystemFont(13));
    // The class name is the selector, so the rule skips child widgets of other classes, such as a
    // text edit's scroll bars. Each later arg fills the lowest marker left, so padY must come
    // before padX: with padX 10 and padY 7 the padding reads 7px 10px, vertical first.
    field->setStyleSheet(QStringLiteral("%1 { color: %2; background: %3; border: 1px solid %4; border-radius: 6px; "
                                        "padding: %5px %6px; }")
                             .arg(QLatin1String(field->metaObject()->className()), colors.primaryText.name(),
                                  colors.inputBackground.name(), colors.primaryBorder.name())
                             .arg(padY)
                             .arg(padX));
}

// The sheet opens ready for typing in its first field.
void focusWhenShown(QWidget* field) {
    // A zero timer fires once control is back in the event loop, when the caller has had the
    // chance to show the sheet. With the field as context, the call is dropped if the field is
    // destroyed first.
    QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
}

} // namespace

namespace PlaybookAddCommentSheet {

// Success is judged by the size of the custom item list, since no result of addSlide is used here.
// With 3 items before, 4 afterwards returns nothing, while 3 returns the failure text. This relies
// on the list being up to date when addSlide returns.
std::optional<const char*> add(PlaybookManager& manager, const std::string& title, const std::string& content) {
    const auto playlistId = manager.selectedPlaylistId();
    if (!playlistId) return "Open a playlist to add the comment to.";
    const size_t before = manager.currentCustomItems->size();
    manager.slides().addSlide(title, content, *playlistId);
    if (manager.currentCustomItems->size() <= before) return "The comment couldn't be added to the playlist.";
    return std::nullopt;
}

QWidget* make(Binding<std::string> title, Binding<std::string> content, std::function<void()> onClose,
              std::function<void()> onAdd, ThemeManager* theme) {
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(20, 16, 20, 16);
    auto* titleField = new QLineEdit(QString::fromStdString(title.get()), form);
    titleField->setObjectName(QStringLiteral("commentTitle"));
    titleField->setPlaceholderText(localized("Title (e.g. Defensive emphasis)"));
    auto* text = new QPlainTextEdit(QString::fromStdString(content.get()), form);
    text->setObjectName(QStringLiteral("commentContent"));
    text->setFixedHeight(80);
    styleSheetField(text, sheetColors(theme), 10, 7);
    column->addWidget(titleField);
    column->addWidget(text);
    focusWhenShown(titleField);
    StandardDialog::Options options;
    options.title = localized("Add Comment");
    options.width = kPlaybookSheetWidth;
    options.cancelTitle = localized("Cancel");
    options.confirmTitle = localized("Add");
    // textChanged fires only on a change, so the starting state has to be set here: a kept title
    // enables Add at once, an empty one disables it.
    options.confirmDisabled = title.get().empty();
    options.scrollsContent = true;
    options.onClose = std::move(onClose);
    options.onConfirm = std::move(onAdd);
    auto* dialog = new StandardDialog(std::move(options), form, theme);
    QObject::connect(titleField, &QLineEdit::textChanged, dialog, [title, dialog](const QString& typed) {
        title.set(typed.toStdString());
        dialog->footer()->setConfirmDisabled(typed.isEmpty());
    });
    // This signal carries no text, unlike the line edit's, so the handler reads the whole field
    // back.
    QObject::connect(text, &QPlainTextEdit::textChanged, dialog, [content, text] { content.set(text->toPlainText().toStdString()); });
    return dialog;
}

} // namespace PlaybookAddCommentSheet

namespace PlaybookNewPlaylistSheet {

std::string trimmedName(const std::string& name) {
    return QString::fromStdString(name).trimmed().toStdString();
}

// A blank name returns false before anything happens, so the sheet stays open and onCreate isn't
// called. Otherwise onCreate runs before isPresented turns false, ahead of whatever the closing
// sets off. An empty onCreate is skipped, yet the sheet closes and the result is true.
bool create(const std::string& name, const std::function<void(const std::string&)>& onCreate,
            const Binding<bool>& isPresented) {
    const auto trimmed = trimmedName(name);
    if (trimmed.empty()) return false;
    if (onCreate) onCreate(trimmed);
    isPresented.set(false);
    return true;
}

// Only the name is passed to onCreate; purpose and description go out through their bindings,
// where the presenter can read them.
QWidget* make(Binding<bool> isPresented, Binding<std::string> name, Binding<std::string> purpose,
              Binding<std::string> description, std::function<void(const std::string&)> onCreate, ThemeManager* theme) {
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);
    auto caption = [form](const char* key) {
        auto* label = new QLabel(localized(key), form);
        label->setFont(scaledSystemFont(13, QFont::DemiBold));
        return label;
    };
    column->addWidget(caption("Playlist Name"));
    auto* nameField = new QLineEdit(QString::fromStdString(name.get()), form);
    nameField->setObjectName(QStringLiteral("newPlaylistName"));
    nameField->setPlaceholderText(localized("Enter playlist name"));
    styleSheetField(nameField, sheetColors(theme), 12, 8);
    column->addWidget(nameField);
    focusWhenShown(nameField);
    column->addWidget(caption("Purpose"));
    auto* purposes = new QHBoxLayout;
    purposes->setSpacing(6);
    auto* group = new QButtonGroup(form);
    group->setExclusive(false);
    for (const auto each : kAllPlaylistPurposes) {
        const std::string stored = lowerCased(toString(each));
        // The symbol above the name: the four share the row, and the longer names keep their width.
        const ThemeColors& colors = sheetColors(theme);
        auto* button = new QToolButton(form);
        button->setIcon(Symbols::tintedIcon(QString::fromStdString(iconName(each)), colors.primaryText));
        button->setText(QString::fromStdString(localizedName(each)));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(10, 10));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred); // longer names take a little more
        button->setToolTip(button->text()); // a long name cut short still reads in full
        button->setCheckable(true);
        button->setChecked(purpose.get() == stored); // a value of none of the four selects none
        button->setFont(scaledSystemFont(11, QFont::Medium));
        button->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; border: none; border-radius: 6px; "
                                             "padding: 5px 0px; } QToolButton:checked { color: white; background: %3; }")
                                  .arg(colors.primaryText.name(), colors.secondaryBorder.name(), colors.accent.name()));
        button->setObjectName(QString::fromStdString("purpose-" + stored));
        // The button has already toggled itself when clicked arrives, so clicking the checked one
        // has just unchecked it. The loop checks it again and clears the others, so a purpose can
        // be changed but not taken back. setChecked doesn't emit clicked, so the handler isn't
        // called again.
        QObject::connect(button, &QToolButton::clicked, form, [purpose, stored, group, button] {
            purpose.set(stored);
            for (auto* other : group->buttons()) other->setChecked(other == button);
        });
        group->addButton(button);
        purposes->addWidget(button, 1);
    }
    column->addLayout(purposes);
    column->addWidget(caption("Description (Optional)"));
    auto* text = new QPlainTextEdit(QString::fromStdString(description.get()), form);
    text->setFixedHeight(68);
    styleSheetField(text, sheetColors(theme), 10, 7);
    column->addWidget(text);
    QObject::connect(text, &QPlainTextEdit::textChanged, form, [description, text] {
        description.set(text->toPlainText().toStdString());
    });
    StandardDialog::Options options;
    options.title = localized("Create Playlist");
    options.width = kPlaybookSheetWidth;
    options.cancelTitle = localized("Cancel");
    options.confirmTitle = localized("Create");
    // The same trimming as in create, so the button is enabled just when create would accept the
    // name: three spaces leave it disabled.
    options.confirmDisabled = trimmedName(name.get()).empty();
    options.scrollsContent = true;
    options.onClose = [isPresented] { isPresented.set(false); };
    // The name is read from the binding at the click, not when the sheet is built.
    options.onConfirm = [name, onCreate, isPresented] { create(name.get(), onCreate, isPresented); };
    auto* dialog = new StandardDialog(std::move(options), form, theme);
    QObject::connect(nameField, &QLineEdit::textChanged, dialog, [name, dialog](const QString& typed) {
        name.set(typed.toStdString());
        dialog->footer()->setConfirmDisabled(typed.trimmed().isEmpty());
    });
    return dialog;
}

} // namespace PlaybookNewPlaylistSheet

namespace PlaybookSlideEditorSheet {

// A missing item id or no open playlist gives an empty string rather than a failure, and an item
// type other than "video" counts as a slide.
PlaylistCustomItem editableItem(const PlaylistFileManifest::CustomItemInfo& item, const PlaybookManager& manager) {
    PlaylistCustomItem editable;
    editable.id = item.id.value_or("");
    editable.playlistId = manager.selectedPlaylistId().value_or("");
    editable.itemType = item.itemType == "video" ? PlaylistItemType::video : PlaylistItemType::slide;
    editable.title = item.title;
    editable.notes = item.notes;
    // mediaPath is left unset both when the item names no file and when the manager can't locate
    // the named one, so the editor can't tell the two apart.
    if (item.mediaFilename)
        if (const auto file = manager.mediaURL(item)) editable.mediaPath = file->string();
    editable.durationSeconds = item.durationSeconds;
    editable.displayOrder = item.displayOrder;
    editable.trimStartMs = item.trimStartMs;
    editable.trimEndMs = item.trimEndMs;
    return editable;
}

QWidget* make(const PlaylistFileManifest::CustomItemInfo& item, const PlaybookManager& manager,
              std::function<void(const CustomItemEdit&)> onSave, std::function<void()> onCancel) {
    // The chosen file is handed on as it is: storing the edit copies it into the playlist's folder.
    return new CustomItemEditorSheet(editableItem(item, manager), std::move(onSave), std::move(onCancel),
                                     [](const std::string& path) { return std::optional(path); });
}

} // namespace PlaybookSlideEditorSheet

} // namespace vantorel

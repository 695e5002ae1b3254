/*
 * Edits the notes of one moment in a dialog over the window and swaps the dialog's content when
 * another moment is asked for. A post goes through openNoteEditor(), which checks it and stores
 * the target and the expand request; showSheet() then makes the dialog if there is none and fills
 * it with a card from noteEditorSheet(). The ways of closing all meet in closeNoteEditor().
 * Dialog, card and editor are held by QPointer, because Qt may delete them later or together with
 * their parents.
 */
#include "app/MomentNoteSheet.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "database/DatabaseManager.h"
#include "screens/notes/MomentNotesEditor.h"
#include "services/AppLanguage.h"
#include "services/NotificationCenter.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "state/NavigationState.h"
#include "services/WindowUndoStack.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/TextEntry.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

constexpr int kSheetWidth = 440;
constexpr int kSheetHeight = 480;

std::optional<std::string> stringValue(const QVariantMap& info, const char* key) {
    const QVariant value = info.value(QString::fromLatin1(key));
    // A value of another type counts as missing and is not converted, so a number under "momentId"
    // makes openNoteEditor() ignore the post.
    if (!value.isValid() || value.typeId() != QMetaType::QString) return std::nullopt;
    return value.toString().toStdString();
}

QLabel* caption(const QString& value, double points, QFont::Weight weight, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(value, parent);
    label->setFont(scaledSystemFont(points, weight));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    return label;
}

} // namespace

MomentNoteSheet::MomentNoteSheet(NavigationState& navigation, QWidget& window, DatabaseSource database,
                                 WindowUndoStack* undo, QObject* parent)
    : QObject(parent), navigation_(navigation), window_(window), database_(std::move(database)), undo_(undo) {
    connect(&NotificationCenter::shared(), &NotificationCenter::posted, this,
            [this](const QString& name, const QVariantMap& info) {
                if (name == QStringLiteral("EditMomentNote")) openNoteEditor(info);
            });
}

// The dialog is a child of the window and not of this object, so it has to be deleted here. With
// no sheet up the pointer is null and the delete does nothing.
MomentNoteSheet::~MomentNoteSheet() { delete sheet_.data(); }

QDialog* MomentNoteSheet::sheet() const { return sheet_; }

MomentNotesEditor* MomentNoteSheet::editor() const { return editor_; }

void MomentNoteSheet::openNoteEditor(const QVariantMap& info) {
    const QVariant object = info.value(QStringLiteral("object"));
    if (!object.isValid() || object.value<QObject*>() != &navigation_) return; // another window's
    const auto momentId = stringValue(info, "momentId");
    const auto gameId = stringValue(info, "gameId");
    if (!momentId || !gameId) return;
    // Replaced on each accepted post, also when it names no player, so a request left over from
    // the previous moment is not carried into the next one.
    expandRequest_ = NoteExpandRequest{*momentId, stringValue(info, "expandPlayerId")};
    target_ = NoteEditorTarget{*momentId, *gameId};
    showSheet();
}

void MomentNoteSheet::closeNoteEditor() {
    target_.reset();
    if (sheet_) {
        sheet_->hide();
        sheet_->deleteLater(); // may be closing from a key press inside it
    }
    // The dialog lives on until the event loop deletes it. Forgetting it now makes a post that
    // arrives in between build a new dialog instead of filling the one about to go.
    sheet_.clear();
    // A text field the sheet leaves focused in the window keeps no caret.
    QTimer::singleShot(kReleaseFocusDelayMs, qApp, [] {
        // The active window is looked up when the timer fires, not when the sheet closes, because
        // activation has to move back from the sheet first. The timer belongs to the application
        // and captures nothing, so it still runs if this object is gone by then.
        QWidget* key = QApplication::activeWindow();
        if (!key || !isEditingText(key)) return;
        if (QWidget* focused = key->focusWidget()) focused->clearFocus();
    });
}

void MomentNoteSheet::showSheet() {
    if (!sheet_) {
        sheet_ = new QDialog(&window_, Qt::Sheet | Qt::Dialog);
        sheet_->setObjectName(QStringLiteral("momentNoteSheet"));
        sheet_->setWindowModality(Qt::WindowModal);
        sheet_->setFixedSize(kSheetWidth, kSheetHeight);
        sheet_->setWindowTitle(AppLanguage::string("Edit Note"));
        auto* layout = new QVBoxLayout(sheet_);
        layout->setContentsMargins(0, 0, 0, 0);
        // Escape and the window's close button end the sheet the same way as its own button.
        connect(sheet_, &QDialog::rejected, this, [this, dialog = sheet_] {
            // The captured pointer is the dialog this connection was made for. Once that one is
            // closed, sheet_ is null or holds a newer dialog, and a late rejection of the old one
            // must not close the newer.
            if (dialog == sheet_) closeNoteEditor();
        });
    }
    if (content_) {
        // Leaving the layout does not take the card out of the dialog: it stays a visible child,
        // so it is hidden until its deferred deletion.
        sheet_->layout()->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    content_ = noteEditorSheet(*target_);
    sheet_->layout()->addWidget(content_);
    // The widget passed in may sit inside a window, so the frame is that of its top-level window.
    // With the frame's centre at (800, 600) the sheet's corner goes to (580, 360).
    const QRect frame = window_.window()->frameGeometry();
    sheet_->move(frame.center() - QPoint(kSheetWidth / 2, kSheetHeight / 2));
    sheet_->show();
    sheet_->raise();
    sheet_->activateWindow();
}

QWidget* MomentNoteSheet::noteEditorSheet(const NoteEditorTarget& target) {
    const ThemeColors theme = ThemeColors::current();
    DatabaseManager* database = database_ ? database_() : nullptr;
    // A missing source, a missing database and a deleted moment all end as an empty optional, so
    // they share the plain title and the message below.
    const auto moment = database ? database->getMoment(target.momentId) : std::nullopt;

    auto* card = new QFrame(sheet_);
    card->setObjectName(QStringLiteral("noteSheetCard"));
    card->setStyleSheet(QStringLiteral("#noteSheetCard { background: %1; border-radius: 10px; }")
                            .arg(theme.secondaryBackground.name()));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(card);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 10, 16, 10);
    const QString category = moment ? QString::fromStdString(localizedText(moment->momentCategory)) : QString();
    auto* title = caption(moment ? AppLanguage::string("Edit Note — %@", std::nullopt, {category.toStdString()})
                                 : AppLanguage::string("Edit Note"),
                          14, QFont::DemiBold, theme.primaryText, header);
    title->setObjectName(QStringLiteral("noteSheetTitle"));
    row->addWidget(title);
    row->addStretch();
    auto* close = new QToolButton(header);
    close->setObjectName(QStringLiteral("closeNoteSheet"));
    close->setFixedSize(22, 22);
    close->setAutoRaise(true);
    close->setIcon(QIcon(Symbols::tinted(QStringLiteral("xmark"), 11, theme.tertiaryText)));
    close->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 4px; }")
                             .arg(theme.surfaceBackground.name()));
    close->setToolTip(AppLanguage::string("Close"));
    connect(close, &QToolButton::clicked, this, &MomentNoteSheet::closeNoteEditor);
    row->addWidget(close);
    column->addWidget(header);
    auto* divider = new QFrame(card);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(theme.primaryBorder.name()));
    column->addWidget(divider);

    if (!moment) {
        // Deleted since the request: said, rather than an empty card.
        auto* gone = caption(AppLanguage::string("This moment no longer exists."), 12, QFont::Normal,
                             theme.tertiaryText, card);
        gone->setObjectName(QStringLiteral("noteSheetGone"));
        gone->setAlignment(Qt::AlignCenter);
        column->addWidget(gone, 1);
        // The previous card's editor may still be waiting for its deletion, so the pointer is
        // cleared by hand; otherwise editor() would return it.
        editor_.clear();
        return card;
    }

    auto* scroll = new QScrollArea(card);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* inner = new QWidget(scroll);
    inner->setObjectName(QStringLiteral("noteSheetInner"));
    inner->setStyleSheet(QStringLiteral("#noteSheetInner { background: transparent; }"));
    auto* padded = new QVBoxLayout(inner);
    padded->setContentsMargins(16, 16, 16, 16);
    auto* editor = new MomentNotesEditor(
        [source = database_] {
            // The source is asked each time the editor wants its stores, so a database replaced
            // while the sheet is up is picked up at the next request.
            DatabaseManager* database = source ? source() : nullptr;
            return MomentNotesEditorModel::Stores{MomentStore(database), NoteStore(database)};
        },
        undo_, inner);
    auto& model = editor->model();
    model.onNotesChanged = [] { NotificationCenter::shared().post(QStringLiteral("TagCreated")); };
    model.onCommitAndClose = [this] { closeNoteEditor(); };
    // The request stays in this object and the model gets a way to read and to write it, so a
    // change made by the editor shows in noteExpandRequest().
    model.setExpandRequest(Binding<std::optional<NoteExpandRequest>>{
        [this] { return expandRequest_; }, [this](std::optional<NoteExpandRequest> r) { expandRequest_ = std::move(r); }});
    // The moment comes last, so that whatever loading it sets off finds the callbacks and the
    // expand request in place.
    model.setMoment(*moment, target.gameId);
    padded->addWidget(editor);
    padded->addStretch();
    scroll->setWidget(inner);
    column->addWidget(scroll, 1);
    editor_ = editor;
    return card;
}

} // namespace vantorel

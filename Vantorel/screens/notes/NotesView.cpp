/*
 * Runs the notes screen: filter panel, table and details editor around one NotesSession. Actions
 * write to the session or the note store, and the session's changed signal brings the result back
 * through sessionChanged(), which updates the table, the details and the visible sides.
 * loadNotes() refills the session at construction, on navigation changes, on certain posted
 * notifications and on later visits. Saving and deleting write to the store first, then announce
 * the change and reload. The filter panel can also float in its own window, which the session
 * keeps track of.
 */
#include "screens/notes/NotesView.h"

#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QLocale>
#include <QSignalBlocker>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "engines/playback/SyncedVideoPlayerManager.h"
#include "records/MomentSearch.h"
#include "screens/notes/NoteBrowse.h"
#include "screens/notes/NoteTableRow.h"
#include "screens/notes/NotesSidebar.h"
#include "screens/shell/MainNavigationBar.h"
#include "screens/shell/PanelWindow.h"
#include "screens/shell/PoppedOutPanelWrapper.h"
#include "services/AppLanguage.h"
#include "services/NotificationCenter.h"
#include "state/NavigationState.h"
#include "state/NotesSession.h"
#include "state/ScreenStates.h"
#include "state/WindowState.h"
#include "ui/ResizableSidebarLayout.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "ui/ThemedText.h"
#include "ui/ToastContainer.h"
#include "ui/ToastManager.h"
#include "window/ProjectContext.h"

namespace vantorel {

namespace {

// Both sides share the lower limit; the details side may grow wider than the filter panel.
constexpr double kNotesSidebarMin = 220;
constexpr double kNotesLeftMax = 360;
constexpr double kNotesRightMax = 420;

// With a window state the session belongs to its screens, so filter, search and selection are
// shared beyond this view. Without one, a new session is made with the owner as its parent and
// goes away with it.
NotesSession& notesSessionFor(ProjectContext& context, QObject* owner) {
    if (WindowState* state = WindowState::of(context.services())) return state->screens().notes();
    return *new NotesSession(owner);
}

// The date with its month's abbreviated name, and the short time, in the user's locale.
QString mediumDate(const Date& date) {
    const QLocale locale;
    // The order of day, month and year is fixed, while the month name and the time format come
    // from the locale: in British English 5 March 2024 at half past two in the afternoon reads "5
    // Mar 2024, 14:30".
    return locale.toString(QDateTime::fromMSecsSinceEpoch(date.unixMilliseconds()),
                           QStringLiteral("d MMM yyyy, ") + locale.timeFormat(QLocale::ShortFormat));
}

// Takes a body made without a parent; adding it to the card's layout gives it one. The body's
// object name is overwritten so that the chip style matches it, so a name set by the caller
// beforehand is lost.
QWidget* notesCard(const QString& title, QWidget* body, QWidget* parent) {
    const ThemeColors c = ThemeColors::current();
    auto* card = new QWidget(parent);
    card->setObjectName(QStringLiteral("notesCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#notesCard { background: %1; border-radius: 10px; }").arg(c.surfaceBackground.name()));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    column->addWidget(themedText(title, 13, QFont::DemiBold, c.primaryText, card));
    body->setObjectName(QStringLiteral("notesChip"));
    body->setAttribute(Qt::WA_StyledBackground);
    body->setStyleSheet(QStringLiteral("#notesChip { background: %1; border-radius: 6px; }").arg(c.secondaryBackground.name()));
    column->addWidget(body);
    return card;
}

} // namespace

// The order matters: both build functions create the widgets that sessionChanged() uses without
// null checks, so they run before the signals are connected and before the first load.
NotesView::NotesView(ProjectContext& context, NavigationState& navigation, QWidget* parent)
    : QWidget(parent), context_(context), navigation_(navigation), session_(notesSessionFor(context, this)),
      toasts_(new ToastManager(false, nullptr, this)) {
    const ThemeColors c = ThemeColors::current();
    setObjectName(QStringLiteral("notesScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#notesScreen { background: %1; }").arg(c.primaryBackground.name()));
    QVBoxLayout* column = placeNavigationBar(this, navigation_);
    column->addWidget(new ShowNavButton(this), 0, Qt::AlignHCenter);
    sidebar_ = new NotesSidebar(session_, [this] { toggleLeftSidebarDock(); });
    // Width and collapsed state are read and written through the session, so they last as long as
    // it does. The side starts hidden if the panel is already floating when this view is built.
    ResizableSidebarLayout::Side left{{[this] { return session_.leftSidebarWidth.get(); },
                                       [this](double w) { session_.leftSidebarWidth = w; }},
                                      {[this] { return session_.isLeftSidebarCollapsed.get(); },
                                       [this](bool v) { session_.isLeftSidebarCollapsed = v; }},
                                      kNotesSidebarMin,
                                      kNotesLeftMax,
                                      !session_.isLeftSidebarPoppedOut,
                                      sidebar_};
    // This side cannot be collapsed: its getter is constantly false and its setter ignores the
    // value. A selected note is what shows it.
    ResizableSidebarLayout::Side right{{[this] { return session_.rightSidebarWidth.get(); },
                                        [this](double w) { session_.rightSidebarWidth = w; }},
                                       {[] { return false; }, [](bool) {}},
                                       kNotesSidebarMin,
                                       kNotesRightMax,
                                       session_.selectedNote->has_value(),
                                       buildDetails()};
    layout_ = new ResizableSidebarLayout(left, buildCentre(), right, {kNotesSidebarMin, 400, 6, 6}, nullptr, this);
    column->addWidget(layout_, 1);
    new ToastContainer(this, *toasts_, ToastEdge::top, 12);

    connect(&session_, &SessionObject::changed, this, &NotesView::sessionChanged);
    // The filter state has its own changed signal, and both lead to the same slot. The slot
    // compares revisions, so a second signal for one change does not filter the table again.
    connect(&session_.filterState, &SessionObject::changed, this, &NotesView::sessionChanged);
    connect(&navigation_, &NavigationState::currentProjectChanged, this, &NotesView::loadNotes);
    connect(&navigation_, &NavigationState::currentGameChanged, this, &NotesView::loadNotes);
    connect(&navigation_, &NavigationState::refreshRequested, this, &NotesView::loadNotes);
    // An analysis-file import, or a moment's notes changed elsewhere, says "TagCreated" only: shown, the
    // list follows it too (hidden, the next visit reloads).
    connect(&NotificationCenter::shared(), &NotificationCenter::posted, this, [this](const QString& name) {
        // "NoteCreated" reloads even while hidden; "TagCreated" does so only while this screen is
        // visible.
        if (name == QLatin1String("NoteCreated") || (name == QLatin1String("TagCreated") && isVisible())) loadNotes();
    });
    // Adopting another analysis replaces the session before this screen is rebuilt.
    connect(&session_, &QObject::destroyed, this, [this] { navigation_.disconnect(this); });
    // Comes last, so that the changes it makes to the session reach the connected slot and fill
    // the widgets.
    loadNotes();
}

NotesView::~NotesView() = default;

// Builds the header with the search box, the column headings and a stack holding the table and the
// empty message. Title, count and empty subtitle start blank; sessionChanged() writes them.
QWidget* NotesView::buildCentre() {
    const ThemeColors c = ThemeColors::current();
    auto* centre = new QWidget(this);
    centre->setObjectName(QStringLiteral("notesCentre"));
    centre->setAttribute(Qt::WA_StyledBackground);
    centre->setStyleSheet(QStringLiteral("#notesCentre { background: %1; border-radius: 8px; }").arg(c.secondaryBackground.name()));
    auto* column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 16, 12);
    title_ = themedText({}, 16, QFont::DemiBold, c.primaryText, centre);
    header->addWidget(title_);
    header->addStretch();
    count_ = themedText({}, 13, QFont::Normal, c.tertiaryText, centre);
    header->addWidget(count_);
    header->addStretch();
    auto* searchBox = new QWidget(centre);
    searchBox->setObjectName(QStringLiteral("notesSearch"));
    searchBox->setAttribute(Qt::WA_StyledBackground);
    searchBox->setStyleSheet(QStringLiteral("#notesSearch { background: %1; border-radius: 6px; }").arg(c.surfaceBackground.name()));
    searchBox->setMinimumWidth(80);
    searchBox->setMaximumWidth(200);
    auto* searchRow = new QHBoxLayout(searchBox);
    searchRow->setContentsMargins(10, 6, 10, 6);
    searchRow->setSpacing(6);
    auto* glass = new QLabel(searchBox);
    glass->setPixmap(Symbols::tinted(QStringLiteral("magnifyingglass"), 13, c.tertiaryText, devicePixelRatioF()));
    searchRow->addWidget(glass);
    search_ = new QLineEdit(searchBox);
    search_->setPlaceholderText(AppLanguage::string("Search notes..."));
    search_->setFrame(false);
    search_->setFont(scaledSystemFont(13));
    search_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; border: none; }").arg(c.primaryText.name()));
    // The session may already hold a search from an earlier view, so the box starts with it.
    search_->setText(QString::fromStdString(session_.searchText));
    // textEdited fires for typing but not for setText(), so sessionChanged() can write to the box
    // without the text coming back here.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) { session_.searchText = text.toStdString(); });
    searchRow->addWidget(search_, 1);
    header->addWidget(searchBox);
    column->addLayout(header);

    const auto divider = [&](double opacity) {
        auto* line = new QFrame(centre);
        line->setFixedHeight(1);
        QColor color = c.primaryBorder;
        color.setAlphaF(static_cast<float>(opacity));
        // HexArgb keeps the alpha channel; the default name() would drop it and draw the line
        // opaque.
        line->setStyleSheet(QStringLiteral("background: %1;").arg(color.name(QColor::HexArgb)));
        column->addWidget(line);
    };
    divider(0.3);
    auto* columns = new QWidget(centre);
    columns->setObjectName(QStringLiteral("notesColumns"));
    columns->setAttribute(Qt::WA_StyledBackground);
    columns->setStyleSheet(QStringLiteral("#notesColumns { background: %1; }").arg(c.surfaceBackground.name()));
    auto* columnRow = new QHBoxLayout(columns);
    columnRow->setContentsMargins(NoteTableRow::kSidePadding, 8, NoteTableRow::kSidePadding, 8);
    columnRow->setSpacing(0);
    // A width of 0 makes the heading stretch, as the content cell does in the rows. The fixed
    // columns and the mark take 150 + 120 + 120 + 24 = 414, so at 800 wide, less 32 of padding,
    // "Content" gets 354.
    const auto heading = [&](const char* key, int width) {
        auto* label = themedText(AppLanguage::string(key), 11, QFont::DemiBold, c.tertiaryText, columns);
        if (width > 0) label->setFixedWidth(width);
        columnRow->addWidget(label, width > 0 ? 0 : 1);
    };
    heading("Content", 0);
    heading("Attached To", NoteTableRow::kAttachedWidth);
    heading("Created", NoteTableRow::kDateWidth);
    heading("Modified", NoteTableRow::kDateWidth);
    // Untitled space for the view mark the rows paint; without it the headings would sit 24 pixels
    // too far right.
    columnRow->addSpacing(NoteTableRow::kMarkWidth);
    column->addWidget(columns);
    divider(0.3);

    listOrEmpty_ = new QStackedWidget(centre);
    model_ = new NoteTableModel(session_, this);
    table_ = new QListView(listOrEmpty_);
    table_->setObjectName(QStringLiteral("notesTable"));
    table_->setModel(model_);
    table_->setItemDelegate(new NoteTableRow(table_));
    // Lets the view measure one row for all, which holds because the delegate's size hint ignores
    // the index.
    table_->setUniformItemSizes(true);
    table_->setFrameShape(QFrame::NoFrame);
    // The view's own selection is off because the selected note lives in the session and the
    // delegate paints it through selectedRole.
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setStyleSheet(QStringLiteral("QListView { background: %1; }").arg(c.primaryBackground.name()));
    connect(table_, &QListView::clicked, this, [this](const QModelIndex& index) {
        // Passes a copy, because the model's pointer leads into the session's list and selecting
        // changes the session.
        if (const Note* note = model_->note(index.row())) selectNote(Note(*note));
    });
    // The order of the two pages counts: sessionChanged() shows page 0 for the table and page 1
    // for the empty message.
    listOrEmpty_->addWidget(table_);
    auto* empty = new QWidget(listOrEmpty_);
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch();
    auto* icon = new QLabel(empty);
    icon->setPixmap(Symbols::tinted(QStringLiteral("note.text"), 40, c.tertiaryText, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(icon);
    auto* emptyTitle = themedText(AppLanguage::string("No Notes Found"), 16, QFont::DemiBold, c.primaryText, empty);
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyTitle);
    emptySubtitle_ = themedText({}, 13, QFont::Normal, c.tertiaryText, empty);
    emptySubtitle_->setObjectName(QStringLiteral("notesEmptySubtitle"));
    emptySubtitle_->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptySubtitle_);
    emptyColumn->addStretch();
    listOrEmpty_->addWidget(empty);
    column->addWidget(listOrEmpty_, 1);
    return centre;
}

// Builds the details once with blank fields; showDetails() fills them for each selection, and the
// layout hides the whole side when there is none.
QWidget* NotesView::buildDetails() {
    const ThemeColors c = ThemeColors::current();
    details_ = new QWidget(this);
    details_->setObjectName(QStringLiteral("noteDetails"));
    details_->setAttribute(Qt::WA_StyledBackground);
    details_->setStyleSheet(QStringLiteral("#noteDetails { background: %1; border-radius: 8px; }").arg(c.secondaryBackground.name()));
    auto* column = new QVBoxLayout(details_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(11, 11, 11, 9);
    header->addWidget(themedText(AppLanguage::string("Note Details"), 13, QFont::DemiBold, c.primaryText, details_));
    header->addStretch();
    auto* close = new QPushButton(Symbols::tintedIcon(QStringLiteral("xmark"), c.tertiaryText), {}, details_);
    close->setObjectName(QStringLiteral("closeNoteDetails"));
    close->setFixedSize(24, 24);
    close->setFlat(true);
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QPushButton::clicked, this, &NotesView::closeNoteDetails);
    header->addWidget(close);
    column->addLayout(header);

    auto* scroll = new QScrollArea(details_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* body = new QWidget;
    auto* sections = new QVBoxLayout(body);
    sections->setContentsMargins(11, 11, 11, 11);
    sections->setSpacing(16);
    sections->addWidget(themedText(AppLanguage::string("Content"), 13, QFont::DemiBold, c.primaryText, body));
    editor_ = new QPlainTextEdit(body);
    editor_->setObjectName(QStringLiteral("noteContentEditor"));
    editor_->setFixedHeight(120);
    editor_->setFont(scaledSystemFont(12));
    editor_->setPlaceholderText(AppLanguage::string("Enter note content..."));
    editor_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid rgba(255,255,255,77); "
                                          "border-radius: 8px; padding: 6px; }")
                               .arg(c.surfaceBackground.name(), c.secondaryText.name()));
    // textChanged also fires for changes made by code, so equal text is not written back. A real
    // edit goes to editedContent alone; the selected note keeps its stored text until saving.
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
        const std::string text = editor_->toPlainText().toStdString();
        if (text != session_.editedContent.get()) session_.editedContent = text;
    });
    sections->addWidget(editor_);

    auto* chip = new QWidget;
    auto* chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(9, 6, 9, 6);
    kindIcon_ = new QLabel(chip);
    kindIcon_->setFixedWidth(20);
    chipRow->addWidget(kindIcon_);
    kindTitle_ = themedText({}, 12, QFont::Normal, c.secondaryText, chip);
    chipRow->addWidget(kindTitle_);
    place_ = themedText({}, 12, QFont::Normal, c.primaryText, chip);
    place_->setObjectName(QStringLiteral("notePlace"));
    chipRow->addWidget(place_);
    chipRow->addStretch();
    sections->addWidget(notesCard(AppLanguage::string("Attached to"), chip, body));

    auto* dates = new QWidget;
    auto* dateRows = new QGridLayout(dates);
    dateRows->setContentsMargins(9, 6, 9, 6);
    dateRows->setVerticalSpacing(8);
    dateRows->addWidget(themedText(AppLanguage::string("Created:"), 11, QFont::Normal, c.tertiaryText, dates), 0, 0);
    created_ = themedText({}, 11, QFont::Normal, c.primaryText, dates);
    dateRows->addWidget(created_, 0, 1, Qt::AlignRight);
    modifiedLabel_ = themedText(AppLanguage::string("Modified:"), 11, QFont::Normal, c.tertiaryText, dates);
    // This row is hidden for a note without a modification date, which is why its label is kept as
    // a member.
    dateRows->addWidget(modifiedLabel_, 1, 0);
    modified_ = themedText({}, 11, QFont::Normal, c.primaryText, dates);
    modified_->setObjectName(QStringLiteral("noteModified"));
    dateRows->addWidget(modified_, 1, 1, Qt::AlignRight);
    sections->addWidget(notesCard(AppLanguage::string("Metadata"), dates, body));

    // Adds the button to the sections straight away, so the order of the calls below is the order
    // on screen. It is returned just so the caller can connect it.
    const auto action = [&](const char* symbol, const char* key, const QColor& background, const char* name) {
        auto* button = new QPushButton(Symbols::tintedIcon(QString::fromLatin1(symbol), Qt::white), AppLanguage::string(key), body);
        button->setObjectName(QString::fromLatin1(name));
        button->setFont(scaledSystemFont(13, QFont::Medium));
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 12px; "
                                             "padding: 8px; }")
                                  .arg(background.name()));
        sections->addWidget(button);
        return button;
    };
    connect(action("checkmark.circle.fill", "Save Changes", c.accent, "saveNote"), &QPushButton::clicked, this,
            &NotesView::saveNoteChanges);
    connect(action("trash.fill", "Delete Note", QColor(QStringLiteral("#ff5252")), "deleteNote"), &QPushButton::clicked,
            this, [this] {
                // Copied first, because deleteNote() takes a reference and clears the selection
                // that holds the original.
                if (session_.selectedNote->has_value()) deleteNote(Note(session_.selectedNote.get().value()));
            });
    sections->addStretch();
    // The scroll area takes ownership of the body, which was made without a parent, once its
    // layout is in place.
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    return details_;
}

// The first show does not load, because the constructor has just done so; appeared_ is set
// afterwards so that later shows do.
void NotesView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Every visit reloads: other screens may have changed notes meanwhile.
    if (appeared_) loadNotes();
    appeared_ = true;
}

void NotesView::loadNotes() {
    const auto& project = navigation_.currentProject();
    // Without a current project the session is reloaded with no id. No widget is touched here; the
    // screen follows through the session's signal.
    session_.reload(project ? std::optional(project->id) : std::nullopt, context_.momentStore(), context_.noteStore());
}

// Runs for each session change, keystrokes in the details editor included. The revision sum covers
// what decides the table's rows, so typing a note does not filter the list again, while the
// selection and the sides, which the sum leaves out, are brought up to date each time.
void NotesView::sessionChanged() {
    const uint64_t revision = session_.notes.revision() + session_.index.revision() + session_.searchText.revision() +
                              session_.filterState.filter.revision();
    if (revision != tableRevision_) {
        tableRevision_ = revision;
        model_->refresh();
        // Counted after the refresh, so the header gives the notes left by filter and search, not
        // the total.
        const int shown = model_->rowCount();
        title_->setText(NoteBrowse::title(session_.filterState.filter));
        count_->setText(localizedCount(static_cast<long long>(shown), "%lld note", "%lld notes"));
        listOrEmpty_->setCurrentIndex(shown > 0 ? 0 : 1);
        emptySubtitle_->setText(AppLanguage::string(session_.searchText->empty() ? "Notes will appear here"
                                                                                   : "Try a different search"));
        // setText() moves the cursor to the end, so it is used only when the session's text
        // differs. While the user types the two are equal and the cursor stays put.
        if (search_->text().toStdString() != session_.searchText.get())
            search_->setText(QString::fromStdString(session_.searchText));
    }
    // The model does not signal a change of selection, so the rows are repainted to read
    // selectedRole again.
    table_->viewport()->update();
    showDetails();
    layout_->setSidesShown(!session_.isLeftSidebarPoppedOut, session_.selectedNote->has_value());
}

void NotesView::showDetails() {
    if (!session_.selectedNote->has_value()) {
        shownNoteId_.clear();
        return;
    }
    const Note& note = session_.selectedNote.get().value();
    // Replacing the text would reset the cursor and the undo history. After a keystroke the editor
    // and the session already agree, so this is skipped; it runs when another note is selected or
    // a saved text comes back changed.
    if (editor_->toPlainText().toStdString() != session_.editedContent.get()) {
        // Keeps the editor's textChanged from writing to the session in the middle of showing it.
        const QSignalBlocker quiet(editor_);
        editor_->setPlainText(QString::fromStdString(session_.editedContent));
    }
    const ThemeColors c = ThemeColors::current();
    const NoteKind kind = NoteBrowse::kind(note);
    kindIcon_->setPixmap(Symbols::tinted(QString::fromLatin1(NoteBrowse::kindSymbol(kind)), 11, c.accent, devicePixelRatioF()));
    kindTitle_->setText(NoteBrowse::kindSingularTitle(kind));
    const auto place = NoteBrowse::place(note, session_.index);
    place_->setText(place ? QString::fromStdString(*place) : QString());
    // A note without a place shows just its kind, so the empty label is hidden.
    place_->setVisible(place.has_value());
    created_->setText(mediumDate(note.createdAt));
    modifiedLabel_->setVisible(note.modifiedAt.has_value());
    modified_->setVisible(note.modifiedAt.has_value());
    if (note.modifiedAt) modified_->setText(mediumDate(*note.modifiedAt));
    shownNoteId_ = note.id;
}

// Copies the note and starts the editor from its stored content. Unsaved edits are overwritten,
// also when the note already selected is clicked again.
void NotesView::selectNote(const Note& note) {
    session_.selectedNote = note;
    session_.editedContent = note.content;
}

// Ends the selection, which hides the side through sessionChanged(). The edited text is not saved;
// the next selectNote() replaces it.
void NotesView::closeNoteDetails() { session_.selectedNote = std::nullopt; }

// Stores the trimmed text, then selects the note again from the reloaded list. An empty text or a
// failed update returns early with a toast and leaves the selection and the typed text as they
// were.
void NotesView::saveNoteChanges() {
    if (!session_.selectedNote->has_value()) return;
    // A copy, because the reload below replaces the session's notes and the id is still needed to
    // find this one.
    const Note note = session_.selectedNote.get().value();
    const std::string text(MomentSearch::trimmed(session_.editedContent.get()));
    if (text.empty()) {
        toasts_->report(ToastText::key("Note content cannot be empty"), DiagnosticSeverity::error);
        return;
    }
    if (!NoteBrowse::updateNote(note, text, context_.noteStore())) {
        toasts_->report(ToastText::key("Failed to update note"), DiagnosticSeverity::error);
        return;
    }
    toasts_->report(ToastText::key("Note updated"), DiagnosticSeverity::success);
    // Posted after the store has accepted the text, so a listener that reloads reads the new
    // content.
    NotificationCenter::shared().post("TagCreated");
    loadNotes();
    const auto& notes = session_.notes.get();
    // Looked up by id, since a reload may move the note to another position. If it is no longer
    // listed, the earlier selection stays.
    const auto found = std::ranges::find(notes, note.id, &Note::id);
    if (found == notes.end()) return;
    session_.selectedNote = *found;
    // Brings the editor in line with what was stored, so spaces trimmed from the ends disappear
    // there too.
    session_.editedContent = found->content;
}

// On failure the list and the selection stay untouched, so the user can try again.
void NotesView::deleteNote(const Note& note) {
    if (!NoteBrowse::deleteNote(note, context_.noteStore())) {
        toasts_->report(ToastText::key("Failed to delete note"), DiagnosticSeverity::error);
        return;
    }
    toasts_->report(ToastText::key("Note deleted successfully"), DiagnosticSeverity::success);
    NotificationCenter::shared().post("TagCreated");
    // Cleared before the reload, so the details do not go on showing a note the store has dropped.
    session_.selectedNote = std::nullopt;
    loadNotes();
}

// Both the docked and the floating panel's dock button call this, so the session's flag decides
// the direction.
void NotesView::toggleLeftSidebarDock() {
    if (session_.isLeftSidebarPoppedOut) dockLeftSidebar();
    else popOutLeftSidebar();
}

// Builds a second panel on the same session instead of moving the docked one, which stays in the
// layout and is hidden. Both follow the same filter. The check at the top prevents a second
// window.
void NotesView::popOutLeftSidebar() {
    if (session_.isLeftSidebarPoppedOut) return;
    auto* floating = new NotesSidebar(session_, [this] { toggleLeftSidebarDock(); });
    auto* wrapper = new PoppedOutPanelWrapper(AppLanguage::string("Filters"), [this] { dockLeftSidebar(); }, floating);
    PanelWindowRequest request;
    request.title = AppLanguage::string("Filters");
    request.placement = PanelWindowPlacement::centered({320, 600});
    request.navigation = &navigation_;
    request.content = wrapper;
    // The close callback holds a guarded pointer, so it does nothing once this view is gone.
    QPointer<NotesView> self(this);
    request.onClose = [self] {
        if (self) self->leftSidebarWindowDidClose();
    };
    QWidget* window = openPanelWindow(std::move(request));
    session_.leftSidebarWindow = window;
    session_.leftSidebarHostingView = wrapper;
    // Set after the window and its content are recorded, so whatever reacts to the flag finds them
    // in place.
    session_.isLeftSidebarPoppedOut = true;
}

// The session is reset before the window closes, with the pointer kept locally for the close()
// call. Closing may call leftSidebarWindowDidClose(), which then writes the same values again
// without effect. The guarded pointer covers a window already destroyed.
void NotesView::dockLeftSidebar() {
    QPointer<QWidget> window = session_.leftSidebarWindow;
    session_.leftSidebarWindow = nullptr;
    session_.leftSidebarHostingView = nullptr;
    session_.isLeftSidebarPoppedOut = false;
    if (window) window->close();
}

// Handles a window closed directly instead of through the dock button: the same reset, but without
// close(), as the window is already closing. Clearing the flag brings the docked panel back
// through sessionChanged().
void NotesView::leftSidebarWindowDidClose() {
    session_.isLeftSidebarPoppedOut = false;
    session_.leftSidebarWindow = nullptr;
    session_.leftSidebarHostingView = nullptr;
}

} // namespace vantorel

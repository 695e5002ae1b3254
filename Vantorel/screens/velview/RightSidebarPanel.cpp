/*
 * Builds the right sidebar: a card of quick clips, an optional tools widget and a card of general
 * notes, in one scrolling column. Data flows one way: a load method reads a store into list_ or
 * notes_, and the matching rebuild method throws the old rows away and makes new ones from that
 * state. Clicks on rows and on Show More change list_ first and then rebuild. Rows are
 * short-lived, so their handlers carry copies of the clip or its id. The card builders must run
 * before any load, since the rebuilds use the widgets they create.
 */
#include "screens/velview/RightSidebarPanel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "engines/annotation/AnnotationClipFocus.h"
#include "engines/annotation/AnnotationManager.h"
#include "engines/tagging/MomentStore.h"
#include "engines/tagging/NoteStore.h"
#include "engines/voicenotes/VoiceNoteFiles.h"
#include "keys/KeymapText.h"
#include "log/DiagnosticLog.h"
#include "screens/annotation/AnnotationWindow.h"
#include "screens/annotation/WindowAnnotationManager.h"
#include "screens/assistant/FloatingChatLayer.h"
#include "screens/clipplayer/ClipPlayerManager.h"
#include "screens/velview/NavigatorRules.h"
#include "services/AppLanguage.h"
#include "services/NotificationCenter.h"
#include "services/SettingsManager.h"
#include "state/NavigationState.h"
#include "state/TimelineStateManager.h"
#include "state/WindowState.h"
#include "ui/Alerts.h"
#include "ui/GlobalToast.h"
#include "ui/LayoutTools.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "ui/ThemedText.h"
#include "window/ProjectContext.h"

namespace vantorel {

namespace {

// The title row of a sidebar card: the symbol in the accent colour and the title.
// A `wraps` title takes the row's free room and wraps only when that is too narrow for it.
QWidget* sectionHeader(const QString& icon, const QString& title, QWidget* parent, bool wraps = false) {
    const ThemeColors c = ThemeColors::current();
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* symbol = new QLabel(row);
    symbol->setPixmap(Symbols::tinted(icon, 11, c.accent, row->devicePixelRatioF()));
    layout->addWidget(symbol);
    QLabel* text = themedText(title, 12, QFont::DemiBold, c.primaryText, row);
    if (wraps) layout->addWidget(wrapByWords(text), 1);
    else layout->addWidget(text);
    return row;
}

QWidget* sidebarCard(QWidget* parent, double t) {
    const ThemeColors c = ThemeColors::current();
    auto* card = new QWidget(parent);
    card->setObjectName(QStringLiteral("sidebarCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#sidebarCard { background: %1; border-radius: 12px; }").arg(c.tertiaryBackground.name()));
    auto* column = new QVBoxLayout(card);
    const int inset = static_cast<int>(6 + 8 * t);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(10);
    return card;
}

QPushButton* wideButton(const QString& icon, const QString& text, const QColor& foreground, const QColor& background,
                        QWidget* parent) {
    auto* button = new QPushButton(Symbols::tintedIcon(icon, foreground), text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(scaledSystemFont(11));
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 6px; "
                                         "padding: 8px; }")
                              .arg(foreground.name(), background.name()));
    return button;
}

// The annotate button's filled state: the icon theme has one pencil for both, so the filled one
// is drawn white on a disc of the accent colour.
QIcon pencilIcon(bool filled, const QColor& accent) {
    if (!filled) return Symbols::tintedIcon(QStringLiteral("pencil.tip.crop.circle"), accent);
    constexpr int side = 32;
    QPixmap disc(side, side);
    // A new QPixmap holds undefined pixels, so it is cleared before the disc is drawn; otherwise
    // the corners outside the circle could show garbage.
    disc.fill(Qt::transparent);
    QPainter p(&disc);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawEllipse(disc.rect());
    // The pencil is asked for at 32 * 5 / 8 = 20 and centred by its real size, so a pixmap 20 wide
    // starts at (32 - 20) / 2 = 6. When it comes back null, the plain disc remains.
    const QPixmap pencil = Symbols::tinted(QStringLiteral("pencil.tip.crop.circle.fill"), side * 5 / 8, Qt::white);
    if (!pencil.isNull()) p.drawPixmap((side - pencil.width()) / 2, (side - pencil.height()) / 2, pencil);
    // The painter must let go of the pixmap before the icon takes it.
    p.end();
    return QIcon(disc);
}

// Turns "HALF time" into "Half Time". Empty words from doubled spaces are left as they are, so
// joining gives back the same spacing.
QString titleCased(const std::string& raw) {
    QStringList words = QString::fromStdString(raw).split(QLatin1Char(' '));
    for (QString& word : words)
        if (!word.isEmpty()) word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

// A quick clip's row: a click selects, a double click opens, the context menu offers the rest.
class QuickClipRow final : public QWidget {
public:
    // The row knows nothing of the panel: clipRow sets these three after construction, and the
    // handlers below skip one that is unset.
    std::function<void(Qt::KeyboardModifiers)> onClick;
    std::function<void()> onDoubleClick;
    std::function<void(const QPoint&)> onMenu;
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Only the left button counts, so the right press that opens the context menu does not
        // change the selection first. The base handler is not called, which leaves the event
        // accepted and keeps it from passing on to the parent widgets.
        if (event->button() == Qt::LeftButton && onClick) onClick(event->modifiers());
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && onDoubleClick) onDoubleClick();
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        if (onMenu) onMenu(event->globalPos());
    }
};

} // namespace

// Builds the cards from top to bottom, connects the sources and then loads both lists once, so the
// panel shows data without waiting for a signal. The width is fixed here, and the insets of the
// panel and its cards follow from it.
RightSidebarPanel::RightSidebarPanel(ProjectContext& context, NavigationState& navigation, double width,
                                     std::function<QWidget*(QWidget*, double)> toolsSlot, QWidget* parent)
    : QWidget(parent), context_(context), navigation_(navigation), width_(width) {
    const ThemeColors c = ThemeColors::current();
    const double t = NavigatorRules::widthFactor(width_);
    setObjectName(QStringLiteral("rightSidebarPanel"));
    // Qt paints a style sheet background on a QWidget subclass only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#rightSidebarPanel { background: %1; border-radius: 8px; }").arg(c.secondaryBackground.name()));
    setFixedWidth(static_cast<int>(width_));
    auto* outer = new QVBoxLayout(this);
    // Runs from 4 at 180 points wide to 10 at 280. The tools widget below is told the width that
    // remains, so a panel of 280 offers it 260.
    const int inset = static_cast<int>(4 + 6 * t);
    outer->setContentsMargins(inset, inset, inset, inset);
    auto* scroll = clearScrollArea(this);
    // No parent yet: setWidget below hands the body to the scroll area, which then owns it.
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    column->addWidget(buildClipsCard(body, c, t));

    // Both the slot and the widget it returns are optional. An empty std::function must not be
    // called, as that throws std::bad_function_call.
    if (toolsSlot)
        if (QWidget* tools = toolsSlot(body, width_ - 2 * inset)) column->addWidget(tools);

    column->addWidget(buildNotesCard(body, c, t));
    column->addStretch();
    // Room to scroll "Add Note" clear of the assistant's button, which floats over this corner.
    column->addSpacing(FloatingChatLayer::kLauncherSize + FloatingChatLayer::kInset);
    scroll->setWidget(body);
    outer->addWidget(scroll);

    connectSources();
    loadClips();
    loadNotes();
}

// Lays out the fixed parts once: the header, the empty state, a layout for the rows and the three
// buttons. rebuildClips later fills the rows, sets the count and the texts and decides what is
// visible, so nothing here depends on the clips.
QWidget* RightSidebarPanel::buildClipsCard(QWidget* body, const ThemeColors& c, double t) {
    QWidget* clipsCard = sidebarCard(body, t);
    auto* clipsColumn = static_cast<QVBoxLayout*>(clipsCard->layout());
    auto* header = new QPushButton(clipsCard);
    header->setObjectName(QStringLiteral("quickClipsHeader"));
    header->setFlat(true);
    header->setCursor(Qt::PointingHandCursor);
    header->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    auto* headerRow = new QHBoxLayout(header);
    // The top margin makes up for the panel's own inset so that the two add up to 24: it is 20 at
    // the narrowest, where the inset is 4, and 14 at the widest, where it is 10.
    headerRow->setContentsMargins(0, static_cast<int>(std::max(0.0, 24 - (4 + 6 * t))), 0, 0);
    // Plain labels ignore mouse presses, so Qt passes them up and a click on the title still
    // reaches the button.
    headerRow->addWidget(sectionHeader(QStringLiteral("scissors"), AppLanguage::string("Quick Clips"), header));
    headerRow->addStretch();
    clipCount_ = themedText({}, 11, QFont::DemiBold, c.primaryText, header);
    clipCount_->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 3px 8px;")
                                  .arg(c.primaryText.name(), c.primaryBorder.name()));
    headerRow->addWidget(clipCount_);
    chevron_ = new QLabel(header);
    headerRow->addWidget(chevron_);
    // QPushButton works out its size hint from its own text and icon, not from a layout placed in
    // it, so without a minimum height the labels could be cut off.
    header->setMinimumHeight(headerRow->contentsMargins().top() + QFontMetrics(scaledSystemFont(12)).height() + 8);
    connect(header, &QPushButton::clicked, this, &RightSidebarPanel::toggleClipsExpanded);
    clipsColumn->addWidget(header);
    clipsBody_ = new QWidget(clipsCard);
    auto* clipsBodyColumn = new QVBoxLayout(clipsBody_);
    clipsBodyColumn->setContentsMargins(0, 0, 0, 0);
    clipsBodyColumn->setSpacing(8);
    emptyClips_ = new QWidget(clipsBody_);
    auto* emptyColumn = new QVBoxLayout(emptyClips_);
    emptyColumn->setContentsMargins(0, 24, 0, 24);
    emptyColumn->setSpacing(8);
    auto* emptyIcon = new QLabel(emptyClips_);
    emptyIcon->setPixmap(Symbols::tinted(QStringLiteral("scissors.badge.ellipsis"), 24, c.tertiaryText, devicePixelRatioF()));
    emptyIcon->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyIcon);
    auto* noClips = themedText(AppLanguage::string("No clips yet"), 12, QFont::Normal, c.tertiaryText, emptyClips_);
    noClips->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(noClips);
    markHint_ = new KeymapText([](const Keymap& keymap, const auto& locale) { return keymap.markHint(locale); }, nullptr,
                               emptyClips_);
    markHint_->setObjectName(QStringLiteral("quickClipsMarkHint"));
    markHint_->setFont(scaledSystemFont(10));
    markHint_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(c.tertiaryText.name()));
    markHint_->setAlignment(Qt::AlignCenter);
    markHint_->setWordWrap(true);
    emptyColumn->addWidget(markHint_);
    clipsBodyColumn->addWidget(emptyClips_);
    // The rows get a layout of their own, so that clearing it leaves the empty state above and the
    // buttons below untouched.
    clipRowsLayout_ = new QVBoxLayout;
    clipRowsLayout_->setSpacing(8);
    clipsBodyColumn->addLayout(clipRowsLayout_);
    showMore_ = wideButton(QStringLiteral("chevron.down"), {}, c.accent, c.surfaceBackground, clipsBody_);
    showMore_->setObjectName(QStringLiteral("showMoreClips"));
    showMore_->setLayoutDirection(Qt::RightToLeft);
    connect(showMore_, &QPushButton::clicked, this, &RightSidebarPanel::showMoreClips);
    clipsBodyColumn->addWidget(showMore_);
    open_ = wideButton(QStringLiteral("play.rectangle.fill"), {}, Qt::white, c.accent, clipsBody_);
    open_->setObjectName(QStringLiteral("openClipsInPlayer"));
    open_->setFont(scaledSystemFont(11, QFont::Medium));
    connect(open_, &QPushButton::clicked, this, &RightSidebarPanel::openSelectedClipsInPlayer);
    clipsBodyColumn->addWidget(open_);
    auto* refresh = wideButton(QStringLiteral("arrow.clockwise"), AppLanguage::string("Refresh Clips"), c.tertiaryText,
                               c.surfaceBackground, clipsBody_);
    connect(refresh, &QPushButton::clicked, this, &RightSidebarPanel::loadClips);
    clipsBodyColumn->addWidget(refresh);
    clipsColumn->addWidget(clipsBody_);
    return clipsCard;
}

// Lays out the header, a layout for the note cards, the line that counts further notes, and then
// the tag field, editor and button. rebuildNotes fills only the upper part; the input widgets are
// made once, so a reload does not disturb text being typed.
QWidget* RightSidebarPanel::buildNotesCard(QWidget* body, const ThemeColors& c, double t) {
    QWidget* notesCard = sidebarCard(body, t);
    auto* notesColumn = static_cast<QVBoxLayout*>(notesCard->layout());
    auto* notesHeader = new QHBoxLayout;
    notesHeader->addWidget(sectionHeader(QStringLiteral("note.text"), AppLanguage::string("General Notes"), notesCard, true), 1);
    auto* viewAll = new QPushButton(Symbols::tintedIcon(QStringLiteral("arrow.up.right.square"), c.accent),
                                    AppLanguage::string("View All"), notesCard);
    viewAll->setObjectName(QStringLiteral("viewAllNotes"));
    viewAll->setFlat(true);
    viewAll->setCursor(Qt::PointingHandCursor);
    viewAll->setFont(scaledSystemFont(10, QFont::Medium));
    viewAll->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; }").arg(c.accent.name()));
    QPointer<NavigationState> nav(&navigation_);
    connect(viewAll, &QPushButton::clicked, this, [nav] {
        // Runs once the click has been handled, so that a change of screen which destroys this
        // button does not do so inside its own signal. The QPointer turns null if the navigation
        // state dies first.
        QTimer::singleShot(0, nav, [nav] {
            if (nav) nav->navigate(AppScreen::notes);
        });
    });
    notesHeader->addWidget(viewAll);
    notesColumn->addLayout(notesHeader);
    notesLayout_ = new QVBoxLayout;
    notesLayout_->setSpacing(8);
    notesColumn->addLayout(notesLayout_);
    moreNotes_ = themedText({}, 10, QFont::Normal, c.tertiaryText, notesCard);
    moreNotes_->setAlignment(Qt::AlignCenter);
    notesColumn->addWidget(moreNotes_);
    auto* tagRow = new QHBoxLayout;
    tagRow->setSpacing(6);
    tagRow->addWidget(themedText(AppLanguage::string("Tag:"), 10, QFont::Normal, c.tertiaryText, notesCard));
    tag_ = new QLineEdit(notesCard);
    tag_->setObjectName(QStringLiteral("generalNoteTag"));
    tag_->setPlaceholderText(AppLanguage::string("Tag (optional)"));
    tag_->setFont(scaledSystemFont(10));
    tag_->setToolTip(AppLanguage::string("The tag is kept at the start of the note, as #tag."));
    tag_->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: none; border-radius: 4px; padding: 4px 8px; }")
                            .arg(c.secondaryBackground.name(), c.primaryText.name()));
    tagRow->addWidget(tag_, 1);
    notesColumn->addLayout(tagRow);
    editor_ = new QPlainTextEdit(notesCard);
    editor_->setObjectName(QStringLiteral("generalNoteEditor"));
    editor_->setFixedHeight(80);
    editor_->setFont(scaledSystemFont(11));
    editor_->setPlaceholderText(AppLanguage::string("Add notes or observations..."));
    editor_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; "
                                          "padding: 6px; }")
                               .arg(c.secondaryBackground.name(), c.primaryText.name(), c.primaryBorder.name()));
    notesColumn->addWidget(editor_);
    addNote_ = new QPushButton(Symbols::tintedIcon(QStringLiteral("plus.circle.fill"), Qt::white), AppLanguage::string("Add Note"),
                               notesCard);
    addNote_->setObjectName(QStringLiteral("addGeneralNote"));
    addNote_->setFont(scaledSystemFont(11, QFont::DemiBold));
    addNote_->setCursor(Qt::PointingHandCursor);
    // Runs once below for the empty editor and again on each text change. A lone space counts as
    // text, by the same test as in addNote, so the button and addNote agree on what is empty. The
    // colours are captured by value because c belongs to the caller.
    const auto restyleAdd = [this, c] {
        const bool empty = editor_->toPlainText().isEmpty();
        addNote_->setEnabled(!empty);
        addNote_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 6px; "
                                               "padding: 7px; }")
                                    .arg(empty ? c.tertiaryText.name() : c.accent.name()));
    };
    restyleAdd();
    connect(editor_, &QPlainTextEdit::textChanged, this, restyleAdd);
    connect(addNote_, &QPushButton::clicked, this, [this] { addNote(); });
    notesColumn->addWidget(addNote_);
    return notesCard;
}

// What reloads the cards: another project or game, a new clip or note, the timeline's selection, drawings.
void RightSidebarPanel::connectSources() {
    // Either change reloads both cards: the clips depend on project and game, and the notes are
    // read by project.
    connect(&navigation_, &NavigationState::currentProjectChanged, this, [this] {
        loadClips();
        loadNotes();
    });
    connect(&navigation_, &NavigationState::currentGameChanged, this, [this] {
        loadClips();
        loadNotes();
    });
    connect(&NotificationCenter::shared(), &NotificationCenter::posted, this, [this](const QString& name) {
        // The notification centre is shared, so a post may come from elsewhere; reloadIfActive
        // lets the loader run only when isActive accepts this panel's navigation state.
        if (name == QLatin1String("ClipCreated")) reloadIfActive(&RightSidebarPanel::loadClips);
        else if (name == QLatin1String("NoteCreated")) reloadIfActive(&RightSidebarPanel::loadNotes);
    });
    if (WindowState* state = WindowState::of(context_.services())) {
        TimelineStateManager& timeline = state->timeline();
        // The last id handled lives behind a shared_ptr, since the lambda's own captures are const
        // and the value must last from one signal to the next.
        auto shown = std::make_shared<std::optional<std::string>>(timeline.selectedClipId.get());
        connect(&timeline, &SessionObject::changed, this, [this, &timeline, shown] {
            // The signal does not tell the lambda what changed, so only a different id goes on;
            // otherwise each change of the timeline would rebuild the rows.
            if (timeline.selectedClipId.get() == *shown) return;
            *shown = timeline.selectedClipId.get();
            if (*shown) revealSelectedClip(**shown);
            // Needed also when the selection becomes empty, so that the row highlighted before
            // loses its accent.
            rebuildClips();
        });
    }
    // A drawing affects only the pencil icons, so the rows stay in place and are not rebuilt.
    connect(&windowAnnotationManager(context_), &AnnotationManager::annotationsChanged, this,
            &RightSidebarPanel::refreshDrawingMarks);
}

// The focus is made from the clip alone, with no project or database, and checked against the
// annotations held by this context's manager. The answer picks the filled or the plain pencil.
bool RightSidebarPanel::hasDrawings(const Clip& clip) const {
    return AnnotationClipFocus::bare(clip).hasDrawings(windowAnnotationManager(context_).annotations());
}

// Goes through the annotate buttons of the rows now shown and swaps an icon only when the answer
// has changed. The last answer is kept on the button as a dynamic property.
void RightSidebarPanel::refreshDrawingMarks() {
    const ThemeColors c = ThemeColors::current();
    for (const auto& [button, clip] : pencils_) {
        const bool drawn = hasDrawings(clip);
        // A new button has no such property, which reads as false, so one without drawings would
        // look up to date; the null icon check makes sure it still gets its first icon.
        if (button->property("hasDrawings").toBool() == drawn && !button->icon().isNull()) continue;
        button->setProperty("hasDrawings", drawn);
        button->setIcon(pencilIcon(drawn, c.accent));
    }
}

// Takes a member pointer, so that one check serves both loadClips and loadNotes. The constructor,
// the navigation signals and the Refresh button call the loaders directly and skip the check.
void RightSidebarPanel::reloadIfActive(void (RightSidebarPanel::*loader)()) {
    if (ProjectContext::isActive(navigation_)) (this->*loader)();
}

// Reads the current game's clips into list_, which keeps only the quick ones, and redraws. Without
// a project or a game the list is emptied, so the previous game's rows do not stay on screen.
void RightSidebarPanel::loadClips() {
    const auto gameId = navigation_.currentGameId();
    if (!navigation_.currentProject() || !gameId) list_.reset();
    else list_.setClips(context_.momentStore().getClips(*gameId));
    rebuildClips();
}

// The notes are asked for by project, not by game, and only those tied to no moment are kept.
// Without a project the list ends up empty, as it is cleared first.
void RightSidebarPanel::loadNotes() {
    notes_.clear();
    if (const auto& project = navigation_.currentProject()) {
        for (Note& note : context_.noteStore().getAllNotesForProject(project->id))
            if (note.momentId.empty()) notes_.push_back(std::move(note));
        // Newest first, which matters because rebuildNotes shows only the first two; notes with
        // equal times keep the store's order.
        std::ranges::stable_sort(notes_, [](const Note& a, const Note& b) { return a.createdAt > b.createdAt; });
    }
    rebuildNotes();
}

void RightSidebarPanel::toggleClipsExpanded() {
    clipsExpanded_ = !clipsExpanded_;
    rebuildClips();
}

void RightSidebarPanel::showMoreClips() {
    list_.showMore();
    rebuildClips();
}

// Brings a clip chosen on the timeline into view: with 5 rows showing and the clip at index 7, the
// count grows to 8. An id outside the list, such as that of a clip which is not a quick one,
// leaves the count alone.
void RightSidebarPanel::revealSelectedClip(const std::string& clipId) {
    list_.reveal(clipId);
    rebuildClips();
}

// Passes the click to list_, which updates the selection and says whether to jump; a plain click
// does, and so does a shift click without a usable anchor. The rows are rebuilt in either case to
// show the new selection. On macOS Qt reports the Command key as ControlModifier.
void RightSidebarPanel::handleClipClick(const std::string& clipId, Qt::KeyboardModifiers modifiers) {
    const bool jumps = list_.click(clipId, modifiers & Qt::ShiftModifier, modifiers & Qt::ControlModifier);
    if (jumps)
        if (const auto it = std::ranges::find(list_.clips(), clipId, &Clip::id); it != list_.clips().end()) jumpToClip(*it);
    rebuildClips();
}

// Only the start time is sent, under the key startTimeMs, so a receiver does not learn which clip
// was meant. Naming qlonglong fixes the type held by the QVariant, whatever int64_t is on the
// platform.
void RightSidebarPanel::jumpToClip(const Clip& clip) {
    NotificationCenter::shared().post("JumpToClip", {{QStringLiteral("startTimeMs"), QVariant::fromValue<qlonglong>(clip.startTimeMs)}});
}

// Takes the clips in list order, whatever the order of the clicks, and does nothing when no
// selected id is in the current list.
void RightSidebarPanel::openSelectedClipsInPlayer() {
    auto clips = list_.selectedClips();
    if (clips.empty()) return;
    ClipPlayerManager::shared().openClipPlayer(std::move(clips), 0, navigation_);
}

void RightSidebarPanel::openClipInPlayer(const Clip& clip) { ClipPlayerManager::shared().openClipPlayer({clip}, 0, navigation_); }

// Opens the annotation window at the clip's start. With a project the focus is made with its id
// and the database, without one from the clip alone. The callback goes to the annotation screen
// with that same focus.
void RightSidebarPanel::annotateClip(const Clip& clip) {
    const auto& project = navigation_.currentProject();
    const AnnotationClipFocus focus =
        project ? AnnotationClipFocus::quickEditFocus(clip, project->id, context_.database()) : AnnotationClipFocus::bare(clip);
    // The callback is handed to a shared controller and may run after this navigation state is
    // gone, so it holds a QPointer and not a reference.
    QPointer<NavigationState> navigation(&navigation_);
    AnnotationWindowController::shared().openWindow(context_, navigation_, clip.startTimeMs, focus, [navigation, focus] {
        QTimer::singleShot(0, navigation, [navigation, focus] {
            if (navigation) navigation->navigate(AppScreen::annotation, focus);
        });
    });
}

// Deletes the clicked clip, or the whole selection when the clip belongs to one of several. The
// order matters: fix the ids, ask if the setting says so, delete, drop what was deleted from the
// selection, report failures and reload.
void RightSidebarPanel::deleteClip(const std::string& clipId) {
    // Taken before the question is asked, so the number in the title and the clips deleted agree
    // even if the selection changes while the alert is open.
    const std::vector<std::string> ids = list_.deletionIds(clipId);
    if (SettingsManager::shared().confirmBeforeDelete()) {
        Alert alert;
        alert.style = Alert::Style::warning;
        alert.title = ids.size() > 1 ? localized("Delete %lld Clips", {static_cast<long long>(ids.size())})
                                     : AppLanguage::string("Delete Clip");
        alert.text = AppLanguage::string("The clips and their voice notes are removed from the analysis.");
        alert.buttons = {AppLanguage::string("Cancel"), AppLanguage::string("Delete")};
        alert.defaultButton = 0;
        alert.parent = window();
        // 1 is the place of Delete in the buttons; any other result leaves the clips alone.
        if (Alerts::present(alert) != 1) return;
    }
    const auto& project = navigation_.currentProject();
    const auto failed = VoiceNoteFiles::deleteClip(ids, project ? std::optional(project->id) : std::nullopt,
                                                   context_.projectBundle(), context_.database());
    std::vector<std::string> deleted;
    // Ids that failed stay selected: of three with one failure, two are forgotten, the toast
    // counts one, and the remaining clip can be tried again.
    for (const std::string& id : ids)
        if (std::ranges::find(failed, id) == failed.end()) deleted.push_back(id);
    list_.forget(deleted);
    if (!failed.empty())
        postGlobalToast(ToastText::key("Couldn't delete %lld of the clips.", {static_cast<long long>(failed.size())}),
                        DiagnosticSeverity::error);
    // Reloads directly, because the post below reaches this panel's loadClips only when its
    // navigation state is active.
    loadClips();
    // Here the post stands for any change to the clips, not only a new one, so its listeners must
    // read the list again and not expect an addition.
    NotificationCenter::shared().post("ClipCreated");
}

// Puts the tag in front of the text as a single word: the tag " corner kick " and the text "near
// post" give "#corner_kick near post". A tag that already starts with # gets no second one, and a
// blank tag leaves the text as it is.
std::string RightSidebarPanel::noteContent(const std::string& text, const std::string& tag) {
    const QString trimmedTag = QString::fromStdString(tag).trimmed();
    if (trimmedTag.isEmpty()) return text;
    QString word = trimmedTag;
    word.replace(QLatin1Char(' '), QLatin1Char('_'));
    if (!word.startsWith(QLatin1Char('#'))) word.prepend(QLatin1Char('#'));
    return word.toStdString() + " " + text;
}

// Returns true only when the note was stored. The fields are cleared only then, so no failure path
// costs the user the typed text.
bool RightSidebarPanel::addNote() {
    const std::string text = editor_->toPlainText().toStdString();
    if (text.empty() || !navigation_.currentProject()) return false;
    // The game the window shows, else the analysis's first: a general note needs a game.
    const std::optional<std::string> gameId = navigation_.currentGameId();
    if (!gameId) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app, "No game found for project");
        postGlobalToast(ToastText::key("Couldn't add a note — this analysis has no game yet."), DiagnosticSeverity::error);
        return false;
    }
    const auto created =
        context_.noteStore().createNote(std::nullopt, *gameId, noteContent(text, tag_->text().toStdString()), {}, std::nullopt);
    if (!created) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app,
                           "Failed to add note: DatabaseError " + std::to_string(static_cast<int>(created.error().kind)));
        postGlobalToast(ToastText::key("Couldn't add the note. Your text is kept; try again."), DiagnosticSeverity::error);
        return false;
    }
    editor_->clear();
    tag_->clear();
    // Loads directly, so the new note shows without depending on a NoteCreated post.
    loadNotes();
    return true;
}

// Redraws the clips card from list_, clipsExpanded_ and the timeline's selection. A change to any
// of these must be followed by a call here, as the widgets do not follow the state on their own.
void RightSidebarPanel::rebuildClips() {
    const ThemeColors c = ThemeColors::current();
    clipCount_->setText(QString::number(list_.clips().size()));
    chevron_->setPixmap(Symbols::tinted(clipsExpanded_ ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), 10,
                                        c.tertiaryText, devicePixelRatioF()));
    clipsBody_->setVisible(clipsExpanded_);
    // Hidden at once, so that old rows do not linger beside the new ones, however late clearLayout
    // frees them.
    for (QWidget* row : rows_) row->hide();
    rows_.clear();
    // These pointers belong to buttons in the old rows and must go with them; a later
    // refreshDrawingMarks would otherwise follow dangling ones.
    pencils_.clear();
    clearLayout(clipRowsLayout_);
    const auto& clips = list_.clips();
    emptyClips_->setVisible(clips.empty());
    WindowState* state = WindowState::of(context_.services());
    // An empty optional equals no id, so without a window state or a timeline selection this
    // highlights nothing.
    const std::optional<std::string> timelineClip = state ? state->timeline().selectedClipId.get() : std::nullopt;
    // visibleCount can exceed the list, since it never drops below a page: three clips give min(5,
    // 3) = 3 rows.
    const int shown = std::min(list_.visibleCount(), static_cast<int>(clips.size()));
    for (int i = 0; i < shown; ++i) {
        const Clip& clip = clips[static_cast<size_t>(i)];
        // The timeline's clip is highlighted without joining the selection, so it does not count
        // for the player button or for a deletion.
        QWidget* row = clipRow(clip, list_.selectedIds().contains(clip.id) || timelineClip == clip.id);
        clipRowsLayout_->addWidget(row);
        rows_.push_back(row);
    }
    // clipRow leaves the annotate buttons without an icon, so this must come after the loop that
    // fills pencils_.
    refreshDrawingMarks();
    // 12 clips with 5 rows showing leave 7 remaining; at 0 the button disappears.
    showMore_->setVisible(list_.remaining() > 0);
    showMore_->setText(localized("Show More (%lld remaining)", {static_cast<long long>(list_.remaining())}));
    const auto selected = static_cast<long long>(list_.selectedIds().size());
    open_->setVisible(selected > 0);
    open_->setText(selected == 1 ? AppLanguage::string("Open 1 Clip in Player")
                                 : localized("Open %lld Clips in Player", {selected}));
}

// Builds one row: title and annotate button, then start time, star and length, then tags and notes
// if the clip has them. It also adds the button to pencils_, so it belongs in a rebuild that has
// emptied that list first.
QWidget* RightSidebarPanel::clipRow(const Clip& clip, bool highlighted) {
    const ThemeColors c = ThemeColors::current();
    auto* row = new QuickClipRow(clipsBody_);
    row->setObjectName(QStringLiteral("quickClipRow"));
    row->setAttribute(Qt::WA_StyledBackground);
    row->setCursor(Qt::PointingHandCursor);
    // Both start as the accent colour and are thinned by alpha. They must be written out with
    // HexArgb, as plain name() gives #rrggbb and would drop the alpha.
    QColor fill = c.accent, line = c.accent;
    fill.setAlphaF(0.15f);
    line.setAlphaF(0.3f);
    row->setStyleSheet(QStringLiteral("#quickClipRow { background: %1; border: %2px solid %3; border-radius: 8px; }")
                           .arg(highlighted ? fill.name(QColor::HexArgb) : c.cardBackground.name(),
                                highlighted ? QStringLiteral("2") : QStringLiteral("1"),
                                highlighted ? c.accent.name() : line.name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(6);
    auto* titleRow = new QHBoxLayout;
    auto* title = themedText(QString::fromStdString(clip.title), 12, QFont::Medium, highlighted ? c.accent : c.primaryText, row);
    titleRow->addWidget(title, 1);
    auto* annotate = new QToolButton(row);
    annotate->setAutoRaise(true);
    annotate->setToolTip(AppLanguage::string("Annotate clip"));
    annotate->setObjectName(QStringLiteral("annotateClip"));
    pencils_.emplace_back(annotate, clip);
    const std::string clipId = clip.id;
    // The handlers outlive this call, and a reload can replace the clips in list_ while they are
    // still connected, so they hold copies and not the reference.
    const Clip copy = clip;
    connect(annotate, &QToolButton::clicked, this, [this, copy] { annotateClip(copy); });
    titleRow->addWidget(annotate);
    column->addLayout(titleRow);
    auto* timeRow = new QHBoxLayout;
    timeRow->setSpacing(4);
    auto* clock = new QLabel(row);
    clock->setPixmap(Symbols::tinted(QStringLiteral("clock"), 9, c.tertiaryText, devicePixelRatioF()));
    timeRow->addWidget(clock);
    timeRow->addWidget(themedText(QString::fromStdString(QuickClipList::startText(clip.startTimeMs)), 10, QFont::Normal,
                                 c.tertiaryText, row));
    timeRow->addStretch();
    if (clip.isStarred) {
        auto* star = new QLabel(row);
        star->setPixmap(Symbols::tinted(QStringLiteral("star.fill"), 9, QColor(QStringLiteral("#ffd700")), devicePixelRatioF()));
        timeRow->addWidget(star);
    }
    // Divided as a double and cut to whole seconds by durationText: 65,500 ms become 65.5 and read
    // "1m 5s".
    auto* duration = themedText(QString::fromStdString(QuickClipList::durationText(
                                   static_cast<double>(clip.endTimeMs - clip.startTimeMs) / 1000.0)),
                               9, QFont::Medium, c.secondaryText, row);
    duration->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 2px 6px;")
                                .arg(c.secondaryText.name(), c.secondaryBorder.name()));
    timeRow->addWidget(duration);
    column->addLayout(timeRow);
    if (!clip.tags.empty()) {
        auto* tagRow = new QHBoxLayout;
        tagRow->setSpacing(4);
        QColor tagFill = c.accent;
        tagFill.setAlphaF(0.15f);
        // At most three chips are made and the rest become a number: five tags give three chips
        // and "+2".
        for (size_t i = 0; i < std::min<size_t>(3, clip.tags.size()); ++i) {
            auto* chip = themedText(QString::fromStdString(clip.tags[i]), 9, QFont::Normal, c.accent, row);
            chip->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 2px 6px;")
                                    .arg(c.accent.name(), tagFill.name(QColor::HexArgb)));
            tagRow->addWidget(chip);
        }
        if (clip.tags.size() > 3)
            tagRow->addWidget(themedText(QStringLiteral("+%1").arg(clip.tags.size() - 3), 9, QFont::Normal, c.tertiaryText, row));
        tagRow->addStretch();
        column->addLayout(tagRow);
    }
    if (!clip.notes.empty()) {
        auto* notes = themedText(QString::fromStdString(clip.notes), 10, QFont::Normal, c.tertiaryText, row);
        notes->setWordWrap(true);
        // Room for two lines and a little spare; longer notes are cut off in the row.
        notes->setMaximumHeight(2 * QFontMetrics(notes->font()).lineSpacing() + 2);
        column->addWidget(notes);
    }
    QPointer<RightSidebarPanel> self(this);
    // Later: a click rebuilds the rows, this one with them.
    row->onClick = [self, clipId](Qt::KeyboardModifiers modifiers) {
        // The panel is the timer's context, so the call is dropped if the panel is destroyed
        // first.
        QTimer::singleShot(0, self, [self, clipId, modifiers] {
            if (self) self->handleClipClick(clipId, modifiers);
        });
    };
    row->onDoubleClick = [self, copy] {
        if (self) self->openClipInPlayer(copy);
    };
    row->onMenu = [self, copy](const QPoint& at) {
        if (self) self->showClipMenu(copy, at);
    };
    return row;
}

// Shows the row's menu and returns when it closes, as exec runs its own event loop. Rows can be
// rebuilt meanwhile, so the actions hold their own copies of the clip and its id.
void RightSidebarPanel::showClipMenu(const Clip& clip, const QPoint& at) {
    QMenu menu(this);
    menu.addAction(Symbols::icon(QStringLiteral("play.rectangle")), AppLanguage::string("Open in Clip Player"), this,
                   [this, clip] { openClipInPlayer(clip); });
    menu.addSeparator();
    // Uses the same rule as deleteClip, so the label tells how many clips will go: on a row within
    // a selection of three it says 3, on an unselected row it names one clip.
    const size_t count = list_.deletionIds(clip.id).size();
    const QString label = count > 1 ? localized("Delete %lld Clips", {static_cast<long long>(count)})
                                    : AppLanguage::string("Delete Clip");
    const std::string id = clip.id;
    menu.addAction(Symbols::icon(QStringLiteral("trash")), label, this, [this, id] {
        // Put off so that the alert and the rebuild in deleteClip do not run inside the menu's own
        // signal.
        QTimer::singleShot(0, this, [this, id] { deleteClip(id); });
    });
    menu.exec(at);
}

// Shows the first two notes as cards and, from three on, a line with the number left over. With no
// notes it shows the empty state. The tag field and the editor are not touched.
void RightSidebarPanel::rebuildNotes() {
    const ThemeColors c = ThemeColors::current();
    for (QWidget* card : noteCards_) card->hide();
    noteCards_.clear();
    clearLayout(notesLayout_);
    if (notes_.empty()) {
        auto* empty = new QWidget(this);
        auto* column = new QVBoxLayout(empty);
        column->setContentsMargins(0, 16, 0, 16);
        column->setSpacing(8);
        auto* icon = new QLabel(empty);
        icon->setPixmap(Symbols::tinted(QStringLiteral("note.text"), 20, c.tertiaryText, devicePixelRatioF()));
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        auto* text = themedText(AppLanguage::string("No general notes yet"), 11, QFont::Normal, c.tertiaryText, empty);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(wrapByWords(text));
        notesLayout_->addWidget(empty);
    }
    for (size_t i = 0; i < std::min<size_t>(2, notes_.size()); ++i) {
        const Note& note = notes_[i];
        auto* card = new QWidget(this);
        card->setObjectName(QStringLiteral("generalNoteCard"));
        card->setAttribute(Qt::WA_StyledBackground);
        card->setStyleSheet(QStringLiteral("#generalNoteCard { background: %1; border-radius: 8px; }").arg(c.cardBackground.name()));
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(10, 10, 10, 10);
        column->setSpacing(4);
        auto* top = new QHBoxLayout;
        // Gives only the local time of day in the locale's short format; the date is not shown.
        top->addWidget(themedText(QLocale().toString(QDateTime::fromMSecsSinceEpoch(note.createdAt.unixMilliseconds()).time(),
                                                    QLocale::ShortFormat),
                                 10, QFont::Normal, c.tertiaryText, card));
        top->addStretch();
        if (!note.attachedTo.empty()) {
            // Only the first attachment gets a badge, however many the note has.
            auto* badge = themedText(titleCased(toString(note.attachedTo.front().type)), 9, QFont::Medium, c.secondaryText, card);
            badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 6px;")
                                     .arg(c.secondaryText.name(), c.secondaryBorder.name()));
            top->addWidget(badge);
        }
        column->addLayout(top);
        auto* content = themedText(QString::fromStdString(note.content), 11, QFont::Normal, c.secondaryText, card);
        content->setWordWrap(true);
        content->setMaximumHeight(2 * QFontMetrics(content->font()).lineSpacing() + 6);
        column->addWidget(content);
        notesLayout_->addWidget(card);
        noteCards_.push_back(card);
    }
    moreNotes_->setVisible(notes_.size() >= 3);
    // Two notes are already shown, so 3 give "+1" with the singular text and 5 give "+3" with the
    // plural.
    if (notes_.size() >= 3) moreNotes_->setText(localizedCount(static_cast<long long>(notes_.size() - 2), "+%lld more note", "+%lld more notes"));
}

} // namespace vantorel

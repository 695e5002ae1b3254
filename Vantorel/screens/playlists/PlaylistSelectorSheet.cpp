/*
 * Builds a fixed-size modal dialog over two stacked pages: a list with a row for each offered
 * playlist, and a form with a name and a purpose for a new one. A row's click goes through
 * choose(), which passes a fresh playlist straight to onSelect and puts a question before one in
 * the already-added set. createPlaylist() goes through the manager and ends in the same onSelect.
 * The request is copied into members at construction, so the rows are a snapshot. A choice or a
 * cancel leaves the dialog on screen until dismiss() is called.
 */
#include "screens/playlists/PlaylistSelectorSheet.h"

#include <algorithm>

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "engines/playlist/PlaylistManager.h"
#include "screens/playlists/ClipSheetStyle.h"
#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/StandardDialog.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

using ClipSheetStyle::literal;
using ClipSheetStyle::rgba;
using ClipSheetStyle::symbol;
using ClipSheetStyle::text;

// Width and height go both to the inner StandardDialog and to setFixedSize, so the frame fills the
// window; a size changed in one place alone would leave a gap or cut the frame.
constexpr int kWidth = 480;
constexpr int kHeight = 450;
constexpr int kFocusDelayMs = 100;
const QColor kAddedGreen(QStringLiteral("#5adc8c"));

// Looks up a text whose %lld is filled with n. The cast is needed because int64_t is plain long on
// some platforms, while %lld stands for long long.
QString trCount(const char* key, int64_t n) {
    return AppLanguage::string(key, std::nullopt, {static_cast<long long>(n)});
}

// The record supplies the hex digits without the leading '#', which QColor needs to read them as a
// colour.
QColor purposeColor(PlaylistPurpose purpose) {
    return QColor(QStringLiteral("#") + QString::fromStdString(colorHex(purpose)));
}

QIcon tintedIcon(const QString& name, int size, const QColor& color) {
    return QIcon(Symbols::tinted(name, size, color, 2.0));
}

// The faint caption over the sheet's background, kept readable there.
QLabel* caption(const QString& value, QWidget* parent) {
    const ThemeColors theme = ThemeColors::current();
    // Two steps: first the tertiary text at 70% is flattened onto the sheet's background into one
    // opaque colour, then that colour is adjusted against the same background. A translucent
    // colour would hide its real contrast from legibleOn.
    const QColor c = ThemeColors::legibleOn(ThemeColors::laidOver(theme.tertiaryText, 0.7, theme.secondaryBackground),
                                            theme.secondaryBackground);
    auto* label = text(value, 9, QFont::DemiBold, c, parent);
    // QWidget::font() gives a const reference, so the spacing is set on a copy and the copy is put
    // back; without the setFont the label would not change.
    QFont font = label->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    label->setFont(font);
    return label;
}

} // namespace

// The count is at least 1 even for a request without moments, so the texts fall back to the
// singular: 0 or 1 moments give "Add to Playlist", 3 give the counted title with 3. Both pages
// read these members while they are built, so they must be set before the body runs.
PlaylistSelectorSheet::PlaylistSelectorSheet(PlaylistManager* playlistManager, const PlaylistSelectorRequest& request,
                                             QWidget* parent)
    : QDialog(parent), playlistManager_(playlistManager), playlists_(request.playlists),
      projectId_(request.projectId), momentCount_(std::max<int64_t>(1, static_cast<int64_t>(request.moments.size()))),
      alreadyAddedPlaylistIds_(request.alreadyAdded) {
    if (!request.moments.empty()) momentToAdd_ = request.moments.front();
    setObjectName(QStringLiteral("playlistSelectorSheet"));
    setModal(true);
    setWindowTitle(momentCount_ < 2 ? localized("Add to Playlist") : trCount("Add %lld Clips to Playlist", momentCount_));

    // The order of the two addWidget calls fixes the page numbers: 0 is the list and 1 the form.
    // beginCreating() and goBack() switch by these numbers, so a page inserted before them would
    // break both.
    pages_ = new QStackedWidget;
    pages_->addWidget(buildListPage());
    pages_->addWidget(buildCreatePage());

    StandardDialog::Options options;
    options.title = windowTitle();
    options.width = kWidth;
    options.height = kHeight;
    options.cancelTitle = localized("Cancel");
    // The frame's close and Cancel take the same way as Escape, through the overridden reject(),
    // so onCancel hears of them all.
    options.onClose = [this] { reject(); };
    auto* frame = new StandardDialog(options, pages_, nullptr, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    setFixedSize(kWidth, kHeight);
}

PlaylistSelectorSheet::~PlaylistSelectorSheet() = default;

// Lays out the create button, then either the empty notice or the scrolling rows. It runs once, in
// the constructor, so later changes to the project's playlists do not appear here.
QWidget* PlaylistSelectorSheet::buildListPage() {
    const ThemeColors theme = ThemeColors::current();
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* create = new QPushButton(page);
    create->setObjectName(QStringLiteral("createNewPlaylist"));
    create->setFlat(true);
    create->setCursor(Qt::PointingHandCursor);
    create->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 8px; }")
                              .arg(rgba(theme.accent, 0.06)));
    // The button has no text of its own; its content is a row of labels laid out on top of it. A
    // plain QLabel ignores mouse presses, so they fall through to the button and a click on the
    // icon or the text still counts.
    auto* createRow = new QHBoxLayout(create);
    createRow->setContentsMargins(14, 10, 14, 10);
    createRow->setSpacing(10);
    auto* plus = symbol(QStringLiteral("plus"), 13, theme.accent, create);
    plus->setFixedSize(34, 34);
    plus->setAlignment(Qt::AlignCenter);
    plus->setStyleSheet(QStringLiteral("background: %1; border-radius: 17px;").arg(rgba(theme.accent, 0.12)));
    createRow->addWidget(plus);
    // The accent on its own tint is too faint on the light theme's sheet: darkened just enough there.
    const QColor createInk = ThemeColors::legibleOn(theme.accent, ThemeColors::laidOver(theme.accent, 0.06, theme.secondaryBackground));
    createRow->addWidget(text(localized("Create New Playlist"), 13, QFont::Medium, createInk, create));
    createRow->addStretch();
    QColor chevron = theme.accent;
    chevron.setAlphaF(0.5);
    createRow->addWidget(symbol(QStringLiteral("chevron.right"), 10, chevron, create));
    // A QPushButton takes its size from its own text and icon, not from a layout placed on it, so
    // the height is given by hand: the 34 px plus circle and 10 px of margin above and below make
    // 54.
    create->setMinimumHeight(54);
    connect(create, &QPushButton::clicked, this, &PlaylistSelectorSheet::beginCreating);
    auto* createHolder = new QVBoxLayout;
    createHolder->setContentsMargins(16, 12, 16, 8);
    createHolder->addWidget(create);
    column->addLayout(createHolder);

    // With nothing to list, the page ends here with a hint and a stretch that keeps it at the top;
    // the heading and the scroll area are not built at all.
    if (playlists_.empty()) {
        auto* empty = new QWidget(page);
        empty->setObjectName(QStringLiteral("noPlaylists"));
        auto* emptyColumn = new QVBoxLayout(empty);
        emptyColumn->setContentsMargins(0, 20, 0, 20);
        emptyColumn->setSpacing(10);
        QColor folderTint = theme.tertiaryText;
        folderTint.setAlphaF(0.4);
        auto* folder = symbol(QStringLiteral("folder"), 22, folderTint, empty);
        folder->setFixedSize(50, 50);
        folder->setAlignment(Qt::AlignCenter);
        folder->setStyleSheet(QStringLiteral("background: %1; border-radius: 25px;").arg(theme.primaryBackground.name()));
        emptyColumn->addWidget(folder, 0, Qt::AlignHCenter);
        emptyColumn->addWidget(text(localized("No playlists yet"), 13, QFont::Medium, theme.tertiaryText, empty), 0,
                               Qt::AlignHCenter);
        const QColor faint =
            ThemeColors::legibleOn(ThemeColors::laidOver(theme.tertiaryText, 0.7, theme.secondaryBackground),
                                   theme.secondaryBackground);
        emptyColumn->addWidget(text(localized("Create your first playlist above"), 11, QFont::Normal, faint, empty), 0,
                               Qt::AlignHCenter);
        column->addWidget(empty);
        column->addStretch();
        return page;
    }

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 8, 16, 8);
    header->setSpacing(8);
    header->addWidget(caption(localized("EXISTING PLAYLISTS"), page));
    auto* rule = new QWidget(page);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(rgba(theme.primaryBorder, 0.5)));
    header->addWidget(rule, 1);
    column->addLayout(header);

    auto* scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the scroll area stretch the rows widget to its own width, so rows follow the sheet's
    // width and, with the horizontal bar off, scrolling goes up and down only.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("playlistRows"));
    auto* rowColumn = new QVBoxLayout(rows);
    rowColumn->setContentsMargins(16, 0, 16, 12);
    rowColumn->setSpacing(8);
    // The rows keep the order of the request. They are created without a parent and get one when
    // the layout of the rows widget takes them in.
    for (const Playlist& playlist : playlists_) rowColumn->addWidget(playlistRow(playlist));
    // Takes up the spare height, so two or three rows stay at the top at their own size instead of
    // being spread over the whole area.
    rowColumn->addStretch();
    scroll->setWidget(rows);
    column->addWidget(scroll, 1);
    return page;
}

// Builds one clickable row in one of two looks. A playlist found in the already-added set is
// greyed, shows a note in place of its clip count and a check in place of the plus, but stays
// clickable, since choose() lets the user add again.
QWidget* PlaylistSelectorSheet::playlistRow(const Playlist& playlist) {
    const ThemeColors theme = ThemeColors::current();
    const bool added = alreadyAddedPlaylistIds_.contains(playlist.id);
    const QColor tint = purposeColor(playlist.purpose);

    auto* row = new QPushButton;
    row->setObjectName(QStringLiteral("playlistRow:") + QString::fromStdString(playlist.id));
    row->setProperty("alreadyAdded", added);
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    // Set by hand for the same reason as on the create button: the layout on the button does not
    // count towards its size.
    row->setMinimumHeight(64);
    row->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 10px; }")
                           .arg(rgba(theme.surfaceBackground, added ? 0.5 : 1.0)));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(14, 10, 14, 10);
    line->setSpacing(12);

    auto* icon = symbol(QString::fromStdString(iconName(playlist.purpose)), 14, added ? theme.tertiaryText : tint, row);
    icon->setFixedSize(32, 32);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;")
                            .arg(added ? rgba(theme.primaryBorder, 0.3) : rgba(tint, 0.15)));
    line->addWidget(icon);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(text(QString::fromStdString(playlist.name), 14, QFont::Medium,
                          added ? theme.tertiaryText : theme.primaryText, row));
    auto* facts = new QHBoxLayout;
    facts->setSpacing(6);
    facts->addWidget(text(QString::fromStdString(localizedName(playlist.purpose)), 11, QFont::Normal, theme.tertiaryText, row));
    facts->addWidget(text(QStringLiteral("\u2022"), 11, QFont::Normal, theme.tertiaryText, row));
    if (added) {
        // The fixed green, darkened where the light theme's row would swallow it.
        const QColor green = ThemeColors::legibleOn(
            kAddedGreen, ThemeColors::laidOver(theme.surfaceBackground, 0.5, theme.secondaryBackground));
        facts->addWidget(symbol(QStringLiteral("checkmark.circle.fill"), 10, green, row));
        auto* note = text(localized("Already added"), 11, QFont::Normal, green, row);
        facts->addWidget(note);
    } else {
        facts->addWidget(text(trCount("%lld clips", static_cast<int64_t>(playlist.clipIds.size())), 11, QFont::Normal,
                              theme.tertiaryText, row));
    }
    facts->addStretch();
    texts->addLayout(facts);
    line->addLayout(texts, 1);
    line->addWidget(symbol(added ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("plus.circle.fill"), 20,
                          added ? kAddedGreen : theme.accent, row));
    if (added) {
        // Dimmed as a choice already made; its texts are named so for the screen tours.
        auto* dim = new QGraphicsOpacityEffect(row);
        dim->setOpacity(0.75);
        row->setGraphicsEffect(dim);
        // Must come after all the labels of the row are made, as findChildren sees only those that
        // exist by now; a label added further down would keep its old name.
        for (QLabel* label : row->findChildren<QLabel*>()) label->setObjectName(QStringLiteral("alreadyAddedText"));
    }
    // The handler keeps a copy of the id rather than the reference to the record, and choose()
    // looks the record up again at the click, so it does not depend on where the record lies in
    // memory.
    const std::string id = playlist.id;
    connect(row, &QPushButton::clicked, this, [this, id] { choose(id); });
    return row;
}

// Builds the form and stores the name field, the chips and the create button in members. The
// closing restyleCreatePage() uses the button and the chips, so it has to stay after both are
// made.
QWidget* PlaylistSelectorSheet::buildCreatePage() {
    const ThemeColors theme = ThemeColors::current();
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 16, 14);
    auto* back = new QPushButton(tintedIcon(QStringLiteral("chevron.left"), 10, theme.accent), localized("Back"), page);
    back->setObjectName(QStringLiteral("backToPlaylists"));
    back->setFont(scaledSystemFont(12, QFont::Medium));
    back->setCursor(Qt::PointingHandCursor);
    back->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 6px; "
                                       "padding: 6px 10px; }")
                            .arg(theme.accent.name(), rgba(theme.accent, 0.1)));
    connect(back, &QPushButton::clicked, this, &PlaylistSelectorSheet::goBack);
    header->addWidget(back);
    header->addStretch();
    header->addWidget(text(localized("New Playlist"), 12, QFont::DemiBold, theme.tertiaryText, page));
    column->addLayout(header);

    auto* fields = new QVBoxLayout;
    fields->setContentsMargins(16, 0, 16, 0);
    fields->setSpacing(16);
    auto* nameSection = new QVBoxLayout;
    nameSection->setSpacing(6);
    nameSection->addWidget(caption(localized("PLAYLIST NAME"), page));
    nameField_ = ClipSheetStyle::playlistNameField(QStringLiteral("10px 12px"), page);
    // Fires for typing as well as for clear() and setText(), so newPlaylistName_ follows the field
    // whichever way the text changes, and the create button is enabled or disabled at once.
    connect(nameField_, &QLineEdit::textChanged, this, [this](const QString& value) {
        newPlaylistName_ = value;
        restyleCreatePage();
    });
    nameSection->addWidget(nameField_);
    fields->addLayout(nameSection);

    auto* purposeSection = new QVBoxLayout;
    purposeSection->setSpacing(8);
    purposeSection->addWidget(caption(localized("PURPOSE"), page));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    for (PlaylistPurpose purpose : kAllPlaylistPurposes) {
        auto* chip = new QPushButton(QString::fromStdString(localizedName(purpose)), page);
        chip->setObjectName(QStringLiteral("purpose:") + QString::fromStdString(toString(purpose)));
        chip->setFont(scaledSystemFont(9, QFont::DemiBold));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setMinimumHeight(44);
        connect(chip, &QPushButton::clicked, this, [this, purpose] { selectPurpose(purpose); });
        chips->addWidget(chip, 1);
        // The pairs let restyleCreatePage() find out which chip stands for the selected purpose; a
        // chip left out of this list would never get its colours.
        purposeChips_.emplace_back(purpose, chip);
    }
    purposeSection->addLayout(chips);
    fields->addLayout(purposeSection);
    column->addLayout(fields);
    column->addStretch();

    // In a button's text a single & marks a Qt shortcut letter and is not drawn. Both labels
    // contain one, so they pass through literal() instead of being set raw.
    createButton_ = new QPushButton(tintedIcon(QStringLiteral("plus.circle.fill"), 13, Qt::white),
                                    literal(momentCount_ < 2 ? localized("Create & Add Moment")
                                                             : trCount("Create & Add %lld Clips", momentCount_)),
                                    page);
    createButton_->setObjectName(QStringLiteral("createAndAdd"));
    createButton_->setFont(scaledSystemFont(13, QFont::DemiBold));
    createButton_->setMinimumHeight(42);
    connect(createButton_, &QPushButton::clicked, this, &PlaylistSelectorSheet::createPlaylist);
    auto* bottom = new QVBoxLayout;
    bottom->setContentsMargins(16, 0, 16, 14);
    bottom->addWidget(createButton_);
    column->addLayout(bottom);
    restyleCreatePage();
    return page;
}

// Works out the look of the form from newPlaylistName_ and selectedPurpose_ alone. It holds no
// state of its own, so it can run any number of times, but whoever changes either value must call
// it afterwards.
void PlaylistSelectorSheet::restyleCreatePage() {
    const ThemeColors theme = ThemeColors::current();
    // The same trimming as in createPlaylist(), so the button is enabled exactly for names that
    // would pass the test there; a name of three spaces keeps it disabled.
    const bool ready = !trimmedName(newPlaylistName_).isEmpty();
    createButton_->setEnabled(ready);
    createButton_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; "
                                                "border-radius: 8px; padding: 11px; }")
                                     .arg(ready ? theme.accent.name() : rgba(QColor(Qt::gray), 0.5)));
    for (const auto& [purpose, chip] : purposeChips_) {
        const QColor tint = purposeColor(purpose);
        const bool chosen = purpose == selectedPurpose_;
        chip->setChecked(chosen);
        chip->setIcon(tintedIcon(QString::fromStdString(iconName(purpose)), 13, chosen ? QColor(Qt::white) : tint));
        chip->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 6px; "
                                           "padding: 10px 4px; }")
                                .arg(chosen ? QStringLiteral("white") : tint.name(), chosen ? tint.name() : rgba(tint, 0.12)));
    }
}

// Moves two indexes inwards over blanks and cuts once. For two spaces, "Zone D" and a tab, from
// stops at 2 and to at 8, giving mid(2, 6), which is "Zone D". A text of blanks alone drives from
// up to the end; the second loop then does not run and the result is empty.
QString PlaylistSelectorSheet::trimmedName(const QString& name) {
    qsizetype from = 0, to = name.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (from < to && blank(name[from])) ++from;
    while (to > from && blank(name[to - 1])) --to;
    return name.mid(from, to - from);
}

// An id that is not in the snapshot is ignored. A fresh playlist is handed over at once; for one
// already added, a copy is parked in pendingDuplicatePlaylist_ and nothing leaves until
// answerDuplicate() is called.
void PlaylistSelectorSheet::choose(const std::string& playlistId) {
    const auto it = std::ranges::find(playlists_, playlistId, &Playlist::id);
    if (it == playlists_.end()) return;
    if (!alreadyAddedPlaylistIds_.contains(playlistId)) {
        if (onSelect) onSelect(*it);
        return;
    }
    pendingDuplicatePlaylist_ = *it;
    const QString message =
        AppLanguage::string(momentCount_ < 2 ? "This clip is already in \"%@\". Add it again as an independent copy?"
                                             : "These clips are already in \"%@\". Add them again as independent copies?",
                            std::nullopt, {it->name});
    auto* alert = new QMessageBox(QMessageBox::Question, localized("Already in Playlist"), message, QMessageBox::NoButton, this);
    alert->setObjectName(QStringLiteral("alreadyInPlaylist"));
    // The box deletes itself once closed. duplicateAlert_ is a QPointer and turns null then, which
    // is why the other methods test it before use.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->addButton(localized("Cancel"), QMessageBox::RejectRole);
    QPushButton* again = alert->addButton(localized("Add Again"), QMessageBox::AcceptRole);
    // Anything but the Add Again button counts as a no. With the sheet as the receiver, the
    // connection ends when the sheet is destroyed.
    connect(alert, &QMessageBox::buttonClicked, this,
            [this, again](QAbstractButton* button) { answerDuplicate(button == again); });
    duplicateAlert_ = alert;
    // open() returns at once instead of waiting for the answer, so the code after choose() runs
    // while the question is still on screen.
    alert->open();
}

void PlaylistSelectorSheet::answerDuplicate(bool addAgain) {
    // The parked playlist is taken out before anything else happens, so a second call finds
    // nothing pending and cannot hand the same playlist over twice.
    const auto pending = std::exchange(pendingDuplicatePlaylist_, std::nullopt);
    if (duplicateAlert_) {
        // Cutting the connection before closing keeps the box from reporting back here as it goes.
        // When the method is called directly, without a click, this close is what removes the
        // question.
        duplicateAlert_->disconnect(this);
        duplicateAlert_->close();
    }
    if (addAgain && pending && onSelect) onSelect(*pending);
}

// Each entry starts with an empty name: clear() also empties newPlaylistName_ through textChanged
// and so disables the create button. The selected purpose is kept from an earlier visit.
void PlaylistSelectorSheet::beginCreating() {
    isCreatingNew_ = true;
    nameField_->clear();
    pages_->setCurrentIndex(1);
    // The field is the timer's context object, so if the sheet is destroyed within the 100 ms, Qt
    // drops the call and the captured pointer is not used.
    QTimer::singleShot(kFocusDelayMs, nameField_, [field = nameField_] { field->setFocus(Qt::OtherFocusReason); });
}

// Leaves the typed name in the field; it is cleared on the next beginCreating().
void PlaylistSelectorSheet::goBack() {
    isCreatingNew_ = false;
    pages_->setCurrentIndex(0);
}

void PlaylistSelectorSheet::setNewPlaylistName(const QString& name) { nameField_->setText(name); }

void PlaylistSelectorSheet::selectPurpose(PlaylistPurpose purpose) {
    selectedPurpose_ = purpose;
    restyleCreatePage();
}

// Tests the name again because this method is public and can be called without the button. The
// manager is held in a QPointer, so one that was never given and one destroyed since both read as
// null here. The new playlist goes to onSelect directly, without the duplicate question, and is
// always of the reference type.
void PlaylistSelectorSheet::createPlaylist() {
    const QString name = trimmedName(newPlaylistName_);
    if (name.isEmpty() || !playlistManager_) return;
    const auto created = playlistManager_->createPlaylist(projectId_, name.toStdString(), selectedPurpose_,
                                                          PlaylistType::reference, std::nullopt, std::nullopt);
    if (created && onSelect) onSelect(*created);
}

// Leaves out QDialog::reject() on purpose of the contract with the owner: the dialog stays visible
// until dismiss() is called, and without an onCancel nothing happens.
void PlaylistSelectorSheet::reject() {
    if (onCancel) onCancel();
}

// Calls done() because reject() is overridden here and would just report a cancel again instead of
// hiding the dialog. An open question is closed first, so it does not outlive the sheet on screen.
void PlaylistSelectorSheet::dismiss() {
    if (duplicateAlert_) duplicateAlert_->close();
    QDialog::done(QDialog::Rejected);
}

} // namespace vantorel

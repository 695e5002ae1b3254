/*
 * Shows a card that puts a set of clips into an existing playlist or a newly named one. A stacked
 * body holds three pages addressed by index: loading at 0, the playlist list at 1 and the create
 * form at 2. The list is rebuilt on each load, while the card and the form are built once and
 * restyled. Adding from the list, adding again after the duplicate question and creating a
 * playlist all end in finishAdd, which closes the card once at least one clip went in.
 */
#include "screens/playlists/AddToPlaylistModal.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVariantAnimation>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "engines/playlist/PlaylistManager.h"
#include "engines/playlist/PlaylistStore.h"
#include "screens/playlists/ClipPickerRules.h"
#include "screens/playlists/ClipSheetStyle.h"
#include "screens/playlists/HostedSheet.h"
#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

namespace style = ClipSheetStyle;

constexpr int kModalWidth = 380;
// Used twice: before the playlists are read, and before the name field takes the focus.
constexpr int kModalDeferMs = 100;
constexpr int kModalListMaxHeight = 220;
constexpr std::chrono::milliseconds kPageTransition{200};
constexpr std::chrono::milliseconds kCloseTransition{150};
constexpr std::chrono::milliseconds kHoverTransition{150};
const QColor kModalGreen(QStringLiteral("#5adc8c"));

QColor purposeTint(PlaylistPurpose purpose) { return QColor(style::hexColor(colorHex(purpose))); }

// A row that reports the pointer entering and leaving it.
class HoverRow final : public QPushButton {
public:
    std::function<void(bool)> onHover;
    using QPushButton::QPushButton;

protected:
    // The base handler runs first, so the button keeps its own enter and leave behaviour; a row
    // without onHover set just acts as a plain button.
    void enterEvent(QEnterEvent* event) override {
        QPushButton::enterEvent(event);
        if (onHover) onHover(true);
    }
    void leaveEvent(QEvent* event) override {
        QPushButton::leaveEvent(event);
        if (onHover) onHover(false);
    }
};

} // namespace

namespace {

// The page that has just come up fades in.
void fadeIn(QWidget* page, std::chrono::milliseconds duration) {
    if (!page) return;
    auto* effect = new QGraphicsOpacityEffect(page);
    page->setGraphicsEffect(effect);
    // The animation is a child of the effect. A second fadeIn on the same page replaces the
    // effect, which deletes the earlier one together with its animation, so an older fade cannot
    // clear the newer effect when it would have finished.
    auto* fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setDuration(static_cast<int>(duration.count()));
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // The effect is taken off once the page is opaque, so the page is painted directly again;
    // removing it deletes the animation as well.
    QObject::connect(fade, &QPropertyAnimation::finished, page, [page] { page->setGraphicsEffect(nullptr); });
    fade->start();
}

// The card is gone at once; a picture of it fades out where it stood.
void fadeOutPicture(QWidget& card, std::chrono::milliseconds duration) {
    QWidget* window = card.window();
    // The picture needs a window other than the card to stand in, so a hidden card or one that is
    // itself the top-level window just vanishes without a fade.
    if (!card.isVisible() || !window || window == &card) return;
    // Parented to the window rather than the card, so the picture can outlive the card. It lets
    // the mouse through, so what lies beneath can be clicked during the fade.
    auto* picture = new QLabel(window);
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    picture->setPixmap(card.grab());
    picture->setGeometry(QRect(card.mapTo(window, QPoint(0, 0)), card.size()));
    auto* effect = new QGraphicsOpacityEffect(picture);
    picture->setGraphicsEffect(effect);
    picture->show();
    auto* fade = new QPropertyAnimation(effect, "opacity", picture);
    fade->setDuration(static_cast<int>(duration.count()));
    fade->setEasingCurve(QEasingCurve::OutQuad);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    QObject::connect(fade, &QPropertyAnimation::finished, picture, &QObject::deleteLater);
    fade->start();
}

// A row's background eases between its resting and its hovered colour.
void fadeRowBackground(QPushButton* row, const QColor& from, const QColor& to) {
    // A child of the row, so the animation ends with it when the list page is rebuilt.
    auto* fade = new QVariantAnimation(row);
    fade->setDuration(static_cast<int>(kHoverTransition.count()));
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    fade->setStartValue(from);
    fade->setEndValue(to);
    QObject::connect(fade, &QVariantAnimation::valueChanged, row, [row](const QVariant& value) {
        // Each step replaces the row's whole style sheet, so the border and radius must be
        // repeated here and agree with those set in restyleRows.
        row->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 8px; }")
                               .arg(style::rgba(value.value<QColor>(), value.value<QColor>().alphaF())));
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

AddToPlaylistModal::AddToPlaylistModal(const PlaylistStore& playlists, PlaylistManager& manager, Inputs inputs,
                                       QWidget* parent)
    : QWidget(parent), store_(playlists), manager_(&manager), inputs_(std::move(inputs)) {
    setObjectName(QStringLiteral("addToPlaylistModal"));
    setFixedWidth(kModalWidth);
    // The card comes first because beginLoading switches pages in body_, which buildCard creates.
    buildCard();
    beginLoading();
}

AddToPlaylistModal::~AddToPlaylistModal() {
    // The alert is a child of the window, not of this card, so it would otherwise stay up after
    // the card is gone.
    if (duplicateAlert_) duplicateAlert_->deleteLater();
}

AddToPlaylistModal* AddToPlaylistModal::present(QWidget* host, const PlaylistStore& playlists, PlaylistManager& manager,
                                                Inputs inputs, std::function<void()> closed) {
    // The close handler has to be in the inputs before the modal is built, yet the sheet exists
    // only after HostedSheet::show has taken the modal. Both therefore share this slot, which is
    // filled afterwards. The QPointer inside turns null when the sheet is destroyed, so a late
    // close still runs the caller's handler and skips the sheet.
    auto sheet = std::make_shared<QPointer<HostedSheet>>();
    auto userClose = std::move(inputs.onClose);
    inputs.onClose = [userClose, sheet] {
        if (userClose) userClose();
        if (*sheet) (*sheet)->close();
    };
    auto* modal = new AddToPlaylistModal(playlists, manager, std::move(inputs));
    *sheet = HostedSheet::show(host, modal, std::move(closed));
    return modal;
}

// ---- Derived ----

QString AddToPlaylistModal::summaryTitle() const {
    // No clips give an empty title, one clip gives its own title, and three clips give the count,
    // 3.
    if (inputs_.clips.size() < 2)
        return inputs_.clips.empty() ? QString() : QString::fromStdString(inputs_.clips.front().title);
    return localized("%lld clips", {static_cast<long long>(inputs_.clips.size())});
}

std::string AddToPlaylistModal::totalDurationText() const { return ClipPickerRules::totalDurationText(inputs_.clips); }

QString AddToPlaylistModal::duplicateMessage() const {
    // The neutral wording stands in when no playlist is pending, so the question can still be put
    // together.
    const QString name = pendingDuplicatePlaylist_ ? QString::fromStdString(pendingDuplicatePlaylist_->name)
                                                   : AppLanguage::string("this playlist");
    if (inputs_.clips.size() < 2) {
        const std::string title = inputs_.clips.empty() ? std::string() : inputs_.clips.front().title;
        return localized("\"%1$@\" is already in \"%2$@\". Add it again as an independent copy?", {title, name.toStdString()});
    }
    return localized("These clips are already in \"%@\". Add them again as independent copies?", {name.toStdString()});
}

// Cuts tabs and Unicode space separators, the no-break space among them, from both ends; line
// breaks are not blank here, unlike in QString::trimmed. In a tab, a space, "Press break" and a
// space, 14 characters, from stops at 2 and to at 13, leaving the 11 in the middle with their
// inner space. In an all-blank name the two meet and the result is empty.
QString AddToPlaylistModal::trimmedName(const QString& name) {
    qsizetype from = 0, to = name.size();
    const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    while (from < to && blank(name[from])) ++from;
    while (to > from && blank(name[to - 1])) --to;
    return name.mid(from, to - from);
}

// ---- Actions ----

void AddToPlaylistModal::beginLoading() {
    isLoading_ = true;
    body_->setCurrentIndex(0);
    // The store is read on this same thread, so the wait gives the event loop a chance to paint
    // the loading page first. With this as the context, the call is dropped if the card is
    // destroyed before the time is up.
    QTimer::singleShot(kModalDeferMs, this, &AddToPlaylistModal::loadExistingPlaylists);
}

void AddToPlaylistModal::loadExistingPlaylists() {
    playlists_ = store_.getPlaylists(inputs_.projectId);
    // Without a manager the set is empty: no row is marked as added.
    addedPlaylistIds_ =
        manager_ ? manager_->playlistIdsAlreadyHolding(inputs_.clips, inputs_.rosterPlayerId, playlists_)
                 : std::set<std::string>{};
    isLoading_ = false;
    auto* fresh = buildListPage();
    // The new page goes in at index 1 before the old one leaves, so for a moment the order is
    // loading, new, old, create. Taking the old page out puts the create form back at index 2, the
    // number used here and in startCreatingNew. removeWidget only takes a page off the stack, so
    // the old one is deleted separately.
    body_->insertWidget(1, fresh);
    if (listPage_) {
        body_->removeWidget(listPage_);
        listPage_->deleteLater();
    }
    listPage_ = fresh;
    body_->setCurrentWidget(isCreatingNew_ ? body_->widget(2) : listPage_);
}

void AddToPlaylistModal::addToPlaylist(const std::string& playlistId) {
    const auto it = std::ranges::find(playlists_, playlistId, &Playlist::id);
    if (it == playlists_.end() || !manager_) return;
    // A playlist already known to hold the clips leads to the question without calling the
    // manager; addAgain does the adding if the user agrees.
    if (addedPlaylistIds_.contains(playlistId)) {
        pendingDuplicatePlaylist_ = *it;
        showDuplicateQuestion();
        return;
    }
    // A copy, so the playlist stays valid even if playlists_ is replaced while the add and its
    // callbacks run. The final false becomes true in addAgain, once the user has agreed to
    // duplicates.
    const Playlist playlist = *it;
    finishAdd(manager_->addClips(inputs_.clips, inputs_.rosterPlayerId, playlist.id, inputs_.projectId, false), playlist);
}

// Decides what follows an add from its counts. One clip added is enough for success: 1 added and 2
// already there reports both numbers through onSuccess and closes. With 0 added, 3 already there
// and 0 failed, the duplicate question comes up. True means the card has closed.
bool AddToPlaylistModal::finishAdd(const PlaylistAddCounts& counts, const Playlist& playlist) {
    if (counts.added > 0) {
        // The manager reloads before onSuccess runs, and the card closes last, because closing may
        // take down the sheet that hosts it.
        if (manager_) manager_->loadPlaylists(inputs_.projectId);
        if (inputs_.onSuccess) inputs_.onSuccess(counts, playlist.name);
        close();
        return true;
    }
    if (counts.alreadyThere > 0 && counts.failed == 0) {
        pendingDuplicatePlaylist_ = playlist;
        showDuplicateQuestion();
    }
    return false;
}

// Puts the duplicate question for pendingDuplicatePlaylist_, which must be set beforehand because
// the message takes the playlist's name from it.
void AddToPlaylistModal::showDuplicateQuestion() {
    showDuplicateAlert_ = true;
    auto* alert = new QMessageBox(QMessageBox::Question, localized("Already in Playlist"), duplicateMessage(),
                                  QMessageBox::NoButton, window());
    alert->setObjectName(QStringLiteral("alreadyInPlaylist"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->addButton(localized("Cancel"), QMessageBox::RejectRole);
    QPushButton* again = alert->addButton(localized("Add Again"), QMessageBox::AcceptRole);
    connect(alert, &QMessageBox::buttonClicked, this, [this, again](QAbstractButton* button) {
        if (button == again)
            addAgain();
        else
            cancelDuplicate();
    });
    duplicateAlert_ = alert;
    // open returns at once, so the answer arrives later through buttonClicked and callers carry on
    // before the user has decided.
    alert->open();
}

void AddToPlaylistModal::addAgain() {
    showDuplicateAlert_ = false;
    if (duplicateAlert_) {
        // The connection is cut before the alert closes, so nothing it still emits can lead back
        // into addAgain or cancelDuplicate.
        duplicateAlert_->disconnect(this);
        duplicateAlert_->close();
    }
    // The pending playlist is moved out before the add, because finishAdd may set it anew for
    // another question; clearing it afterwards would wipe that. A second call finds nothing
    // pending and adds nothing.
    const auto pending = std::exchange(pendingDuplicatePlaylist_, std::nullopt);
    if (pending && manager_)
        finishAdd(manager_->addClips(inputs_.clips, inputs_.rosterPlayerId, pending->id, inputs_.projectId, true), *pending);
}

void AddToPlaylistModal::cancelDuplicate() {
    showDuplicateAlert_ = false;
    pendingDuplicatePlaylist_.reset();
    if (duplicateAlert_) {
        duplicateAlert_->disconnect(this);
        duplicateAlert_->close();
    }
}

void AddToPlaylistModal::startCreatingNew() {
    isCreatingNew_ = true;
    // Clearing a filled field emits textChanged, which also empties newPlaylistName_ and disables
    // the create button. The purpose chosen earlier is kept.
    nameField_->clear();
    body_->setCurrentIndex(2);
    fadeIn(body_->currentWidget(), kPageTransition);
    // The field is the timer's context, so the focus call is dropped if the field has been
    // destroyed by then.
    QTimer::singleShot(kModalDeferMs, nameField_, [field = nameField_] { field->setFocus(Qt::OtherFocusReason); });
}

void AddToPlaylistModal::goBack() {
    isCreatingNew_ = false;
    // While a load is still pending the list page is not up to date, so going back shows the
    // loading page; loadExistingPlaylists then brings up the list because isCreatingNew_ is
    // already false.
    body_->setCurrentWidget(isLoading_ ? body_->widget(0) : listPage_);
    fadeIn(body_->currentWidget(), kPageTransition);
}

void AddToPlaylistModal::selectPurpose(PlaylistPurpose purpose) {
    selectedPurpose_ = purpose;
    restyleCreatePage();
}

// Moves the hover mark to another row, or to none for an empty value. restyleRows reads
// hoveredPlaylistId_, so the new value is stored first; it puts each row in its final look, and
// the fades then run over the background alone.
void AddToPlaylistModal::setHovered(const std::optional<std::string>& playlistId) {
    const std::optional<std::string> before = std::exchange(hoveredPlaylistId_, playlistId);
    restyleRows();
    const QColor hovered = ThemeColors::current().primaryBackground;
    // The resting colour is the hover colour with no opacity, so only the opacity changes during
    // the fade. Qt's own transparent is a black and would darken the steps between.
    QColor resting = hovered;
    resting.setAlpha(0);
    for (const auto& [id, row] : rows_) {
        // Skips rows whose hover state did not change. Going from row A to row B, A is true then
        // false and fades out, B is false then true and fades in, and C is false both times and is
        // left alone.
        if ((id == before) == (id == hoveredPlaylistId_)) continue;
        if (id == hoveredPlaylistId_) fadeRowBackground(row, resting, hovered);
        else fadeRowBackground(row, hovered, resting);
    }
}

void AddToPlaylistModal::createAndAdd() {
    const QString name = trimmedName(newPlaylistName_);
    // The create button is disabled for a blank name, but the check is repeated here for calls
    // that come another way.
    if (name.isEmpty() || !manager_) return;
    const auto made = manager_->createPlaylistAdding(inputs_.clips, inputs_.rosterPlayerId, name.toStdString(),
                                                     selectedPurpose_, inputs_.projectId);
    if (!made) return;
    // The playlist has been made by now even though no clip went in. The list is loaded again
    // instead of staying on the form, where another press would ask for a second playlist of the
    // same name.
    if (!finishAdd(made->second, made->first)) {
        isCreatingNew_ = false;
        beginLoading();
    }
}

void AddToPlaylistModal::close() {
    // Only the first call goes on, so onClose runs once however many ways the card is asked to
    // close.
    if (std::exchange(closed_, true)) return;
    if (duplicateAlert_) duplicateAlert_->close();
    // The picture has to be taken while the card is still visible, so this comes before onClose,
    // which closes the hosting sheet when the card was made through present.
    fadeOutPicture(*this, kCloseTransition);
    if (inputs_.onClose) inputs_.onClose();
}

// ---- Views ----

void AddToPlaylistModal::buildCard() {
    const ThemeColors theme = ThemeColors::current();
    // A QWidget subclass does not paint a style sheet background without this attribute. The
    // selector names the object, so the border and radius stay off the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#addToPlaylistModal { background: %1; border: 1px solid %2; border-radius: 14px; }")
                      .arg(theme.secondaryBackground.name(), style::rgba(theme.primaryBorder, 0.5)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(12);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(style::symbol(QStringLiteral("text.badge.plus"), 14, theme.accent, this));
    titleRow->addWidget(style::text(localized("Add to Playlist"), 15, QFont::DemiBold, theme.primaryText, this));
    titleRow->addStretch();
    auto* closeButton = new QPushButton(QIcon(Symbols::tinted(QStringLiteral("xmark"), 10, theme.secondaryText, 2.0)),
                                        QString(), this);
    closeButton->setObjectName(QStringLiteral("closeAddToPlaylist"));
    closeButton->setFixedSize(22, 22);
    closeButton->setCursor(Qt::PointingHandCursor);
    closeButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 5px; }")
                                   .arg(theme.primaryBackground.name()));
    connect(closeButton, &QPushButton::clicked, this, &AddToPlaylistModal::close);
    titleRow->addWidget(closeButton);
    column->addLayout(titleRow);

    auto* summary = new QWidget(this);
    summary->setObjectName(QStringLiteral("clipSummary"));
    summary->setAttribute(Qt::WA_StyledBackground);
    summary->setStyleSheet(QStringLiteral("#clipSummary { background: %1; border-radius: 8px; }")
                               .arg(style::rgba(theme.primaryBackground, 0.5)));
    auto* summaryRow = new QHBoxLayout(summary);
    summaryRow->setContentsMargins(10, 8, 10, 8);
    summaryRow->setSpacing(10);
    auto* film = style::symbol(QStringLiteral("film.fill"), 16, theme.accent, summary);
    film->setFixedSize(40, 40);
    film->setAlignment(Qt::AlignCenter);
    film->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(style::rgba(theme.accent, 0.1)));
    summaryRow->addWidget(film);
    auto* summaryText = new QVBoxLayout;
    summaryText->setSpacing(3);
    auto* title = style::text(summaryTitle(), 13, QFont::DemiBold, theme.primaryText, summary);
    title->setObjectName(QStringLiteral("summaryTitle"));
    summaryText->addWidget(title);
    auto* durationRow = new QHBoxLayout;
    durationRow->setSpacing(4);
    durationRow->addWidget(style::symbol(QStringLiteral("clock"), 10, theme.tertiaryText, summary));
    auto* duration = style::text(QString::fromStdString(totalDurationText()), 11, QFont::Normal, theme.tertiaryText, summary);
    duration->setObjectName(QStringLiteral("totalDuration"));
    durationRow->addWidget(duration);
    durationRow->addStretch();
    summaryText->addLayout(durationRow);
    summaryRow->addLayout(summaryText, 1);
    column->addWidget(summary);

    body_ = new QStackedWidget(this);
    auto* loading = new QWidget;
    loading->setObjectName(QStringLiteral("loadingPlaylists"));
    loading->setMinimumHeight(180);
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch();
    auto* spinner = new QProgressBar(loading);
    // Equal minimum and maximum make the bar a busy indicator, as the load reports no progress.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(120, 4);
    loadingColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    loadingColumn->addWidget(style::text(localized("Loading playlists..."), 12, QFont::Normal, theme.tertiaryText, loading),
                             0, Qt::AlignHCenter);
    loadingColumn->addStretch();
    body_->addWidget(loading);
    // An empty page holds index 1 until the first load replaces it, so the create form is at index
    // 2 from the start.
    listPage_ = new QWidget;
    body_->addWidget(listPage_);
    body_->addWidget(buildCreatePage());
    column->addWidget(body_);
}

QWidget* AddToPlaylistModal::buildListPage() {
    const ThemeColors theme = ThemeColors::current();
    // The stored row pointers belong to the page being replaced, so they are dropped before new
    // ones are added. With no playlists, rows_ stays empty and hovering has nothing to restyle.
    rows_.clear();
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("playlistList"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* create = new QPushButton(page);
    create->setObjectName(QStringLiteral("createNewPlaylist"));
    create->setCursor(Qt::PointingHandCursor);
    create->setMinimumHeight(50);
    create->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 8px; }")
                              .arg(style::rgba(theme.accent, 0.06)));
    auto* createRow = new QHBoxLayout(create);
    createRow->setContentsMargins(12, 8, 12, 8);
    createRow->setSpacing(10);
    auto* plus = style::symbol(QStringLiteral("plus"), 12, theme.accent, create);
    plus->setFixedSize(30, 30);
    plus->setAlignment(Qt::AlignCenter);
    // A radius of half the 30 pixel side makes the square a circle; the other round icons on this
    // card follow the same rule.
    plus->setStyleSheet(QStringLiteral("background: %1; border-radius: 15px;").arg(style::rgba(theme.accent, 0.12)));
    createRow->addWidget(plus);
    createRow->addWidget(style::text(localized("Create New Playlist"), 13, QFont::Medium, theme.accent, create));
    createRow->addStretch();
    QColor chevron = theme.accent;
    chevron.setAlphaF(0.5);
    createRow->addWidget(style::symbol(QStringLiteral("chevron.right"), 10, chevron, create));
    connect(create, &QPushButton::clicked, this, &AddToPlaylistModal::startCreatingNew);
    column->addWidget(create);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(style::caption(localized("EXISTING PLAYLISTS"), page));
    QColor ruleColor = theme.primaryBorder;
    ruleColor.setAlphaF(0.5);
    header->addWidget(style::rule(ruleColor, page), 1);
    column->addLayout(header);

    if (playlists_.empty()) {
        auto* empty = new QWidget(page);
        empty->setObjectName(QStringLiteral("noPlaylists"));
        auto* emptyColumn = new QVBoxLayout(empty);
        emptyColumn->setContentsMargins(0, 12, 0, 12);
        emptyColumn->setSpacing(8);
        auto* folder = style::symbol(QStringLiteral("folder"), 20, theme.tertiaryText, empty);
        folder->setFixedSize(50, 50);
        folder->setAlignment(Qt::AlignCenter);
        folder->setStyleSheet(QStringLiteral("background: %1; border-radius: 25px;").arg(theme.primaryBackground.name()));
        emptyColumn->addWidget(folder, 0, Qt::AlignHCenter);
        emptyColumn->addWidget(style::text(localized("No playlists yet"), 13, QFont::Medium, theme.secondaryText, empty), 0,
                               Qt::AlignHCenter);
        emptyColumn->addWidget(style::text(localized("Create your first playlist to organize clips"), 11, QFont::Normal,
                                           theme.tertiaryText, empty),
                               0, Qt::AlignHCenter);
        column->addWidget(empty);
        return page;
    }

    auto* scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("playlistScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("playlistRows"));
    auto* rowColumn = new QVBoxLayout(rows);
    rowColumn->setContentsMargins(0, 0, 0, 0);
    rowColumn->setSpacing(4);
    for (const Playlist& playlist : playlists_) rowColumn->addWidget(playlistRow(playlist));
    rowColumn->addStretch();
    scroll->setWidget(rows);
    scroll->setMaximumHeight(kModalListMaxHeight);
    // A row takes 54 pixels, its minimum height of 50 and the spacing of 4. Two playlists ask for
    // 108; five would ask for 270 and get the maximum of 220, and the rest is reached by
    // scrolling.
    scroll->setMinimumHeight(std::min<int>(kModalListMaxHeight, static_cast<int>(playlists_.size()) * 54));
    column->addWidget(scroll);
    // Rows are built without their resting background, icon tint or add symbol; this first pass
    // supplies them.
    restyleRows();
    return page;
}

// Builds one row and records it in rows_. Its hover-dependent look is left to restyleRows, which
// finds the icon and the add symbol by their object names, so those names must match in both
// places.
QWidget* AddToPlaylistModal::playlistRow(const Playlist& playlist) {
    const ThemeColors theme = ThemeColors::current();
    const bool added = addedPlaylistIds_.contains(playlist.id);
    const QColor tint = purposeTint(playlist.purpose);
    auto* row = new HoverRow;
    row->setObjectName(QStringLiteral("playlistRow:") + QString::fromStdString(playlist.id));
    row->setProperty("alreadyAdded", added);
    row->setCursor(Qt::PointingHandCursor);
    row->setMinimumHeight(50);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(10, 6, 10, 6);
    line->setSpacing(10);
    auto* icon = style::symbol(QString::fromStdString(iconName(playlist.purpose)), 14, tint, row);
    icon->setObjectName(QStringLiteral("purposeIcon"));
    icon->setFixedSize(34, 34);
    icon->setAlignment(Qt::AlignCenter);
    line->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(style::text(QString::fromStdString(playlist.name), 13, QFont::Medium, theme.primaryText, row));
    QColor purposeText = tint;
    purposeText.setAlphaF(0.8);
    // Only a count of exactly 1 takes the singular; an empty playlist uses the plural form with 0.
    const QString facts = QString::fromStdString(localizedName(playlist.purpose)) + QStringLiteral(" \u2022 ") +
                          localized(playlist.clipIds.size() == 1 ? "%lld clip" : "%lld clips",
                                    {static_cast<long long>(playlist.clipIds.size())});
    texts->addWidget(style::text(facts, 11, QFont::Normal, purposeText, row));
    line->addLayout(texts, 1);
    if (added) {
        line->addWidget(style::symbol(QStringLiteral("checkmark.circle.fill"), 12, kModalGreen, row));
        line->addWidget(style::text(localized("Added"), 11, QFont::Medium, kModalGreen, row));
    } else {
        auto* trailing = new QLabel(row);
        trailing->setObjectName(QStringLiteral("addSymbol"));
        trailing->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(trailing);
    }
    // The handlers keep their own copy of the id, because the playlist passed in is an element of
    // playlists_, which the next load replaces.
    const std::string id = playlist.id;
    row->onHover = [this, id](bool inside) {
        if (inside)
            setHovered(id);
        else
            setHovered(std::nullopt);
    };
    connect(row, &QPushButton::clicked, this, [this, id] { addToPlaylist(id); });
    rows_.emplace_back(playlist.id, row);
    return row;
}

// Sets each row's look from the hovered id, the added ids and the playlists, without animation. It
// can be called repeatedly, since every property is set outright; with nothing hovered, no id
// equals the empty optional and all rows rest.
void AddToPlaylistModal::restyleRows() {
    const ThemeColors theme = ThemeColors::current();
    for (const auto& [id, row] : rows_) {
        const bool hovered = hoveredPlaylistId_ == id;
        const bool added = addedPlaylistIds_.contains(id);
        const auto it = std::ranges::find(playlists_, id, &Playlist::id);
        if (it == playlists_.end()) continue;
        const QColor tint = purposeTint(it->purpose);
        row->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 8px; }")
                               .arg(hovered ? theme.primaryBackground.name() : QStringLiteral("transparent")));
        if (auto* icon = row->findChild<QLabel*>(QStringLiteral("purposeIcon")))
            icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 17px;").arg(style::rgba(tint, hovered ? 0.25 : 0.12)));
        // Rows already added carry a check mark instead of this label, so the lookup finds nothing
        // there.
        if (auto* plus = row->findChild<QLabel*>(QStringLiteral("addSymbol"))) {
            QColor faint = theme.tertiaryText;
            faint.setAlphaF(0.6);
            plus->setPixmap(Symbols::tinted(hovered ? QStringLiteral("plus.circle.fill") : QStringLiteral("plus.circle"), 16,
                                            hovered ? theme.accent : faint, plus->devicePixelRatioF()));
        }
        // Added rows are dimmed to 0.75 at rest and shown in full under the pointer. Setting an
        // effect deletes the one before it, so repeated calls do not pile them up.
        if (added && !hovered) {
            auto* dim = new QGraphicsOpacityEffect(row);
            dim->setOpacity(0.75);
            row->setGraphicsEffect(dim);
        } else {
            row->setGraphicsEffect(nullptr);
        }
    }
}

// Must run once per card: purposeChips_ is only appended to here, so a second run would leave
// pointers to the earlier page's chips in it.
QWidget* AddToPlaylistModal::buildCreatePage() {
    const ThemeColors theme = ThemeColors::current();
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("createForm"));
    page->setMinimumHeight(260);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    auto* back = new QPushButton(QIcon(Symbols::tinted(QStringLiteral("chevron.left"), 10, theme.accent, 2.0)),
                                 localized("Back"), page);
    back->setObjectName(QStringLiteral("backToPlaylists"));
    back->setFont(scaledSystemFont(12, QFont::Medium));
    back->setCursor(Qt::PointingHandCursor);
    back->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 6px; "
                                       "padding: 5px 10px; }")
                            .arg(theme.accent.name(), style::rgba(theme.accent, 0.1)));
    connect(back, &QPushButton::clicked, this, &AddToPlaylistModal::goBack);
    header->addWidget(back);
    header->addStretch();
    header->addWidget(style::text(localized("New Playlist"), 12, QFont::DemiBold, theme.secondaryText, page));
    column->addLayout(header);

    column->addWidget(style::caption(localized("PLAYLIST NAME"), page));
    nameField_ = ClipSheetStyle::playlistNameField(QStringLiteral("8px 10px"), page);
    // restyleCreatePage uses createButton_, which is created further down, so the text must not
    // change before that button exists.
    connect(nameField_, &QLineEdit::textChanged, this, [this](const QString& value) {
        newPlaylistName_ = value;
        restyleCreatePage();
    });
    column->addWidget(nameField_);

    column->addWidget(style::caption(localized("PURPOSE"), page));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    for (PlaylistPurpose purpose : kAllPlaylistPurposes) {
        // The symbol above the name, as in the selector's chips.
        auto* chip = new QToolButton(page);
        chip->setText(QString::fromStdString(localizedName(purpose)));
        chip->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        chip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        chip->setIconSize(QSize(13, 13));
        chip->setObjectName(QStringLiteral("purpose:") + QString::fromStdString(toString(purpose)));
        chip->setFont(scaledSystemFont(9, QFont::DemiBold));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setMinimumHeight(48);
        connect(chip, &QToolButton::clicked, this, [this, purpose] { selectPurpose(purpose); });
        chips->addWidget(chip, 1);
        purposeChips_.emplace_back(purpose, chip);
    }
    column->addLayout(chips);
    column->addStretch();

    const auto count = static_cast<long long>(inputs_.clips.size());
    createButton_ = new QPushButton(QIcon(Symbols::tinted(QStringLiteral("plus.circle.fill"), 13, Qt::white, 2.0)),
                                    style::literal(count < 2 ? localized("Create & Add Clip")
                                                             : localized("Create & Add %lld Clips", {count})),
                                    page);
    createButton_->setObjectName(QStringLiteral("createAndAdd"));
    createButton_->setFont(scaledSystemFont(13, QFont::DemiBold));
    createButton_->setMinimumHeight(40);
    connect(createButton_, &QPushButton::clicked, this, &AddToPlaylistModal::createAndAdd);
    column->addWidget(createButton_);
    // Gives the chips their first icons and colours and disables the button while the name is
    // blank; it has to follow the creation of both.
    restyleCreatePage();
    return page;
}

void AddToPlaylistModal::restyleCreatePage() {
    const ThemeColors theme = ThemeColors::current();
    // The same trimming as in createAndAdd, so a name of spaces alone keeps the button grey and
    // disabled.
    const bool ready = !trimmedName(newPlaylistName_).isEmpty();
    createButton_->setEnabled(ready);
    createButton_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; "
                                                "border-radius: 8px; padding: 10px; }")
                                     .arg(ready ? theme.accent.name() : style::rgba(QColor(Qt::gray), 0.5)));
    for (const auto& [purpose, chip] : purposeChips_) {
        const QColor tint = purposeTint(purpose);
        // The chosen chip is filled with its tint under a white icon and text; the others show the
        // tint as text on a faint fill with a thin border.
        const bool chosen = purpose == selectedPurpose_;
        chip->setIcon(QIcon(Symbols::tinted(QString::fromStdString(iconName(purpose)), 13,
                                            chosen ? QColor(Qt::white) : tint, 2.0)));
        chip->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; border: %3; border-radius: 8px; "
                                           "padding: 6px 2px; }")
                                .arg(chosen ? QStringLiteral("white") : tint.name(),
                                     chosen ? tint.name() : style::rgba(tint, 0.1),
                                     chosen ? QStringLiteral("none")
                                            : QStringLiteral("1px solid ") + style::rgba(tint, 0.3)));
    }
}

} // namespace vantorel

// The stage's header: the open playlist's title block, the toolbar and the presentation banner.
#include "screens/playlists/PlaylistStage.h"

#include <algorithm>
#include <set>

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "engines/playlist/PlaylistManager.h"
#include "playlist/PlaylistRows.h"
#include "records/MomentPreview.h"
#include "screens/playlists/PlaylistHeader.h"
#include "screens/playlists/PlaylistPanel.h"
#include "screens/playlists/PlaylistPresentation.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "screens/presentation/PresentationStatusBanner.h"
#include "screens/video/VideoOverlayConfigPanel.h"
#include "services/AppLanguage.h"
#include "state/PlaylistSession.h"
#include "ui/ScaledFont.h"
#include "ui/PopupPlacement.h"
#include "ui/PresentToggleButton.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

// The empty playlist's two ways to add clips: filled for the first choice, outlined for the other.
QPushButton* emptyHeaderButton(const char* symbol, const QString& text, bool primary, QWidget* parent) {
    const ThemeColors theme = ThemeColors::current();
    // White ink goes with the accent fill of the primary button; the outlined one takes the
    // theme's text colour, so that each stays readable on its own background.
    const QColor ink = primary ? QColor(Qt::white) : theme.primaryText;
    auto* button = new QPushButton(Symbols::tintedIcon(QString::fromLatin1(symbol), ink), text, parent);
    button->setFont(scaledSystemFont(11, QFont::Medium));
    button->setCursor(Qt::PointingHandCursor);
    // The third placeholder holds the whole border value: "none" for the filled button, or "1px
    // solid" and the colour for the outlined one.
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: %3; border-radius: 6px;"
                                         " padding: 6px 10px; }")
                              .arg(ink.name(), primary ? theme.accent.name() : theme.surfaceBackground.name(),
                                   primary ? QStringLiteral("none") : "1px solid " + theme.primaryBorder.name()));
    return button;
}

} // namespace

// Creates the widgets that the refresh methods below use without a null check, so build() calls it
// before anything can refresh the stage. It fills the column from the top: title row, tool row,
// banner.
void PlaylistStage::buildHeader(PlaylistPanel* panel, QBoxLayout* column) {
    // The header row: the open playlist's title block, then the toolbar.
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    // Starts as an empty slot. refreshHeaderTitle() puts a title block in it and swaps that block
    // later, so the row around it is not rebuilt.
    headerTitleSlot_ = new QWidget(panel);
    headerTitleSlot_->setObjectName(QStringLiteral("playlistHeaderTitle"));
    (new QHBoxLayout(headerTitleSlot_))->setContentsMargins(0, 0, 0, 0);
    titleRow->addWidget(headerTitleSlot_, 1, Qt::AlignTop);
    headerTools_ = new QWidget(panel);
    auto* tools = new QHBoxLayout(headerTools_);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(12);
    auto* browse = new ToolbarActionButton(QStringLiteral("film.stack"), localized("Browse Clips"), true,
                                           [this] { screen_.showClipBrowser(); }, headerTools_);
    browse->setObjectName(QStringLiteral("browseClipsButton"));
    tools->addWidget(browse);
    // Browse and copy each exist twice, once as a plain button for an empty playlist and once as a
    // toolbar button. refreshHeader() shows one of each pair and finds several of them by object
    // name, so the names set here must match the ones used there.
    auto* emptyBrowse = emptyHeaderButton("film.stack", localized("Browse Clips"), true, headerTools_);
    emptyBrowse->setObjectName(QStringLiteral("emptyHeaderBrowse"));
    connect(emptyBrowse, &QPushButton::clicked, this, [this] { screen_.showClipBrowser(); });
    tools->addWidget(emptyBrowse);
    auto* emptyCopy = emptyHeaderButton("arrow.triangle.branch", localized("Copy from Playlist"), false, headerTools_);
    emptyCopy->setObjectName(QStringLiteral("emptyHeaderCopy"));
    connect(emptyCopy, &QPushButton::clicked, this, [this] { screen_.showClipPicker(); });
    tools->addWidget(emptyCopy);
    auto* copy = new ToolbarActionButton(QStringLiteral("arrow.triangle.branch"), localized("Copy from Playlist"), true,
                                         [this] { screen_.showClipPicker(); }, headerTools_);
    headerCopy_ = copy;
    tools->addWidget(headerCopy_);
    // The add menu stands in the header too, so that an empty playlist can take its first item.
    headerAdd_ = screen_.addItemButton(headerTools_);
    tools->addWidget(headerAdd_);
    auto* exporting = new ToolbarActionButton(QStringLiteral("square.and.arrow.up"), localized("Export"), true,
                                              [this] { screen_.showExportSheet(); }, headerTools_);
    // These are the buttons whose text fitHeaderToolbar() may drop. The overlay button is built
    // without its label and the present button keeps its own, so neither is listed.
    labelledTools_ = {browse, copy, exporting};
    headerExport_ = exporting;
    headerExport_->setObjectName(QStringLiteral("exportPlaylistButton"));
    tools->addWidget(headerExport_);
    headerOverlay_ = new ToolbarActionButton(QStringLiteral("slider.horizontal.3"), localized("Configure Video Overlay"), false,
                                             [this] { toggleOverlayConfig(); }, headerTools_);
    headerOverlay_->setObjectName(QStringLiteral("overlayConfigButton"));
    tools->addWidget(headerOverlay_);
    tools->addWidget(presentButton(headerTools_));
    column->addLayout(titleRow);
    // The toolbar under the title keeps a long name from being squeezed.
    auto* toolRow = new QHBoxLayout;
    toolRow->addStretch(1);
    toolRow->addWidget(headerTools_);
    column->addLayout(toolRow);
    // The banner keeps this callback, so it holds a guarded pointer and does nothing once the
    // stage has been destroyed.
    QPointer<PlaylistStage> self(this);
    presentationBanner_ = new PresentationStatusBanner(ExternalDisplayController::shared(), [self](int index) {
        if (self) self->presentation_.jumpToPresentedItem(index);
    }, panel);
    // Hidden until refreshPresentationBanner() finds a presentation running with a playlist open.
    presentationBanner_->hide();
    column->addWidget(presentationBanner_);
    // The toolbar drops its buttons' texts when the labelled row would not fit the stage.
    panel->installEventFilter(this);
}

PresentToggleButton* PlaylistStage::presentButton(QWidget* parent) {
    // Always with its text, also when the other tools drop theirs.
    presentButton_ = new PresentToggleButton(parent);
    presentButton_->setObjectName(QStringLiteral("presentPlaylistButton"));
    presentButton_->setShowsLabel(true);
    // A click goes straight to the presentation; the button's look changes when
    // refreshPresentButton() next reads the mode from the manager.
    connect(presentButton_, &QToolButton::clicked, &presentation_, &PlaylistPresentation::togglePresentation);
    refreshPresentButton();
    return presentButton_;
}

// The button is marked active as soon as the overlay configuration has at least one field.
void PlaylistStage::refreshOverlayButton() { headerOverlay_->setActive(!session_.overlayConfig->fields.empty()); }

void PlaylistStage::refreshPresentButton() {
    presentButton_->setPresenting(manager_.presentationMode->isEnabled);
    // Read after setPresenting(), so that the tooltip matches the text for the state just set.
    presentButton_->setToolTip(presentButton_->labelText());
}

// Lays out by hand what depends on a watched widget's size. It handles resizes only and passes
// each event on to the base class, so the watched widgets still get their own.
bool PlaylistStage::eventFilter(QObject* watched, QEvent* event) {
    // The stage's own events come here while the screen is taken down too, after the toolbar went.
    if (event->type() == QEvent::Resize && headerTools_ && watched == headerTools_->parentWidget()) fitHeaderToolbar();
    if (event->type() == QEvent::Resize && watched == pictureHost_) placeDrawingToolbar();
    if (event->type() == QEvent::Resize && watched == customVideoArea_) placeCustomVideoToolbar();
    return QObject::eventFilter(watched, event);
}

// Brings the header in line with the stage that refresh() worked out. Visibility is settled first
// and the toolbar is fitted last, because fitting measures just the buttons that are not hidden.
void PlaylistStage::refreshHeader(PlaylistScreenRules::Stage stage) {
    const auto& current = manager_.currentPlaylist.get();
    refreshHeaderTitle();
    headerAdd_->setVisible(current.has_value());
    headerTools_->setVisible(current.has_value());
    // An empty playlist's header offers only ways to add: a copy needs another playlist to copy from.
    const bool empty = stage == PlaylistScreenRules::Stage::emptyPlaylist;
    // The open playlist counts as one of the two. With a single playlist the toolbar's copy button
    // is disabled, and the empty playlist's copy button is not shown at all.
    const bool others = manager_.playlists->size() >= 2;
    headerCopy_->setEnabled(others);
    // Looks a button up by object name; a name that matches nothing is passed over silently.
    const auto showIn = [this](const char* name, bool shown) {
        if (auto* w = headerTools_->findChild<QWidget*>(QString::fromLatin1(name))) w->setVisible(shown);
    };
    showIn("emptyHeaderBrowse", empty);
    showIn("emptyHeaderCopy", empty && others);
    showIn("browseClipsButton", !empty);
    headerCopy_->setVisible(!empty);
    headerExport_->setVisible(!empty);
    headerOverlay_->setVisible(!empty);
    showIn("presentPlaylistButton", !empty);
    refreshPresentButton();
    refreshOverlayButton();
    refreshPresentationBanner();
    fitHeaderToolbar();
}

// Joins everything the title block shows into one key and compares it with the key of the block on
// screen. Anything new that the block shows must go into the key too, or a change to it would not
// appear.
void PlaylistStage::refreshHeaderTitle() {
    const auto& current = manager_.currentPlaylist.get();
    std::string key;
    if (current) {
        const bool standalone = current->playlistType == PlaylistType::standalone;
        const QString total = QString::fromStdString(formattedTotalDuration(manager_.enrichedClips.get()));
        const auto clips = static_cast<int64_t>(manager_.enrichedClips->size());
        std::optional<QString> description;
        // An empty description is treated like a missing one, so the title block gets no blank
        // line for it.
        if (current->description && !current->description->empty()) description = QString::fromStdString(*current->description);
        // An empty playlist has no figures worth showing.
        const bool empty = stageShown() == PlaylistScreenRules::Stage::emptyPlaylist;
        // The title block is rebuilt only when something it shows changed.
        // An imported video on the stage is named in the header by its badge.
        std::optional<std::string> video;
        // The dereference relies on this stage being chosen only while a custom item is selected.
        if (stageShown() == PlaylistScreenRules::Stage::customVideo) video = manager_.selectedCustomItem.get()->title;
        // With three clips and a total reading 1:30, a standalone playlist adds "s31:30"; an empty
        // one adds "se". The "v" before a video's title keeps a video with a blank title apart
        // from no video.
        key = current->id + "\n" + current->name + "\n" + description.value_or(QString()).toStdString() + "\n" +
              (standalone ? "s" : "r") + (empty ? "e" : std::to_string(clips) + total.toStdString()) +
              (video ? "\nv" + *video : std::string());
        if (key == headerTitleKey_) return;
        auto* title = new PlaylistHeaderTitle(
            QString::fromStdString(current->name),
            PlaylistHeaderTitle::TypeBadge{standalone ? QStringLiteral("tray.full.fill") : QStringLiteral("link"),
                                           QString::fromStdString(localizedName(current->playlistType)), standalone},
            description, empty ? std::nullopt : std::optional(PlaylistHeaderTitle::Stats{clips, total}),
            video ? new HeaderVideoBadge(QString::fromStdString(*video)) : nullptr, headerTitleSlot_);
        replaceHeaderTitle(title);
    } else if (!headerTitleKey_.empty()) {
        // Without a playlist the key stays empty, so the block is removed once and later calls
        // leave the slot alone.
        replaceHeaderTitle(nullptr);
    }
    headerTitleKey_ = key;
}

// Empties the slot and then takes the new block, or leaves it empty when given null.
void PlaylistStage::replaceHeaderTitle(PlaylistHeaderTitle* title) {
    auto* slot = headerTitleSlot_->layout();
    while (QLayoutItem* old = slot->takeAt(0)) {
        // The widget is deleted later because the call may come from one of its own event
        // handlers. The layout item can go at once: takeAt() hands over its ownership.
        if (QWidget* widget = old->widget()) widget->deleteLater();
        delete old;
    }
    headerTitle_ = title;
    if (title) slot->addWidget(title);
}

void PlaylistStage::refreshPresentationBanner() {
    const auto& mode = manager_.presentationMode.get();
    // A running presentation is not enough: without an open playlist there is no position to show.
    presentationBanner_->setVisible(mode.isEnabled && manager_.currentPlaylist->has_value());
    if (!mode.isEnabled) return;
    presentationBanner_->setPosition(presentation_.positionOf(mode.currentClipIndex));
}

// Closes the popup if it is open; otherwise builds a new one from the current configuration and
// clips.
void PlaylistStage::toggleOverlayConfig() {
    if (overlayPopup_) {
        overlayPopup_->close();
        return;
    }
    // The groups the playlist's clips carry, once each, in plain code-point order.
    std::set<std::string> groups;
    // Two clips that both carry the same group add it once, since the set drops duplicates.
    for (const PlaylistClipWithMetadata& clip : manager_.enrichedClips.get())
        for (const Layer& layer : clip.layers) groups.insert(layerGroupName(layer.layerType, layer.value));
    auto* panel = new VideoOverlayConfigPanel(session_.overlayConfig.get(), {groups.begin(), groups.end()}, view_);
    panel->setObjectName(QStringLiteral("overlayPopover"));
    // As a popup the panel is a window of its own and closes on a click outside it, though view_
    // is its parent.
    panel->setWindowFlags(Qt::Popup);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // 300 for the content and 12 on either side make 324; the margins set next must stay in step
    // with this.
    panel->setFixedWidth(300 + 2 * 12);
    panel->setContentsMargins(12, 12, 12, 12);
    QPointer<PlaylistStage> self(this);
    panel->onChange = [self](const OverlayConfig& config) {
        if (self) self->session_.overlayConfig = config; // the session's change stores it for the playlist
    };
    // The panel stores this callback itself and is deleted once closed, so the callback checks
    // that it still exists.
    QPointer<VideoOverlayConfigPanel> weak(panel);
    panel->onClose = [weak] {
        if (weak) weak->close();
    };
    overlayPopup_ = panel;
    // The size must be settled before the next line uses it to place the popup.
    panel->adjustSize();
    // The last argument is the difference in widths: a button 36 wide gives 36 - 324 = -288, the
    // shift that lines up the right edges.
    panel->move(popupPosition(*headerOverlay_, panel->size(), headerOverlay_->width() - panel->width()));
    panel->show();
}

// Adds up the width the toolbar would need with all its labels and compares it with the room
// inside the stage's margins. The labels are then shown or dropped together.
void PlaylistStage::fitHeaderToolbar() {
    QWidget* stage = headerTools_->parentWidget();
    const auto* tools = static_cast<QBoxLayout*>(headerTools_->layout());
    const QMargins margins = stage->layout()->contentsMargins();
    // With the side margins of 16 that build() sets, a stage 800 wide leaves 768.
    const int available = stage->width() - margins.left() - margins.right();
    int labelled = 0, shown = 0;
    for (int i = 0; i < tools->count(); ++i) {
        QWidget* w = tools->itemAt(i)->widget();
        // isHidden() is true just for widgets hidden explicitly, so the sum also works before the
        // window is first shown, when isVisible() would be false for all of them.
        if (!w || w->isHidden()) continue;
        const auto* button = qobject_cast<ToolbarActionButton*>(w);
        const bool drops = button && std::find(labelledTools_.begin(), labelledTools_.end(), button) != labelledTools_.end();
        // A button that can drop its text is measured as if labelled, even while it shows only its
        // symbol. Measuring its present size would make the labels come and go by turns.
        labelled += drops ? ToolbarActionLabel::size(button->text(), true).width() : w->sizeHint().width();
        ++shown;
    }
    // Gaps lie between buttons: five shown need four, 4 * 12 = 48. The max() keeps the count from
    // going negative when none is shown.
    labelled += std::max(0, shown - 1) * tools->spacing();
    const bool fits = labelled <= available;
    // Hidden buttons are set too, so they already match the others when they next appear.
    for (ToolbarActionButton* button : labelledTools_) button->setShowLabel(fits);
}

} // namespace vantorel

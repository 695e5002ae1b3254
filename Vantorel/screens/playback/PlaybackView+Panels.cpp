/*
 * Builds the toolbar above the video and brings it, the search field and the Filters button into
 * step with the playback session. The toolbar's clicks go to the controller or to the view's own
 * methods and set no button appearance here; refreshPanels later reads the session and paints what
 * it finds. It uses the toolbar, its buttons and the chip row without null checks, so
 * buildVideoToolbar has to run before the first refresh. The filter popover and the column dialog
 * are made when first asked for.
 */
#include "screens/playback/PlaybackView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QToolButton>

#include "screens/playback/ColumnConfiguration.h"
#include "screens/playback/DetailsPanel.h"
#include "screens/playback/EventLogPanel.h"
#include "screens/playback/FilterPopover.h"
#include "screens/playback/PlaybackControls.h"
#include "services/AppLanguage.h"
#include "state/MomentsTableData.h"
#include "ui/DockButton.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

// The colour goes in as text, so a hex name and an rgba() expression both work. The Sync button
// relies on this, as it switches between the two forms.
QString toolbarStyle(const QString& colour) {
    return QStringLiteral("QPushButton { color: %1; background: rgba(255,255,255,38); border: none; border-radius: 6px;"
                          " padding: 4px 8px; }")
        .arg(colour);
}

} // namespace

QListView* PlaybackView::eventLog() const { return eventLogPanel_->list(); }

// Dock button (Table layout), title and game menu; the angle chips; overlay settings, Sync and
// the layout switch. Offered with the title and, when that does not fit, without it.
QWidget* PlaybackView::buildVideoToolbar() {
    videoToolbar_ = new FormChoiceBox(this);
    videoToolbar_->setObjectName(QStringLiteral("videoToolbar"));
    videoToolbar_->setAttribute(Qt::WA_StyledBackground);
    videoToolbar_->setStyleSheet(QStringLiteral("#videoToolbar { background: rgba(0,0,0,128); }"));
    QHBoxLayout* row = videoToolbar_->row();
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(0);
    dockVideoButton_ = new DockButton(videoToolbar_);
    dockVideoButton_->setObjectName(QStringLiteral("dockVideoButton"));
    // The session flag is read at the moment of the click, so one connection serves both
    // directions and never needs to be remade when the video moves.
    connect(dockVideoButton_, &QToolButton::clicked, this, [this] {
        if (controller_->session().isVideoPoppedOut) dockVideoPlayer();
        else popOutVideoPlayer();
    });
    row->addWidget(dockVideoButton_);
    // The screen's title and game menu sit in the toolbar (or in the placeholder's header row);
    // the title goes first when narrow.
    title_->setParent(videoToolbar_);
    // The font is copied from the title, changed and set back, so the family and other attributes
    // it already had are kept.
    QFont font = title_->font();
    font.setPointSizeF(11);
    font.setWeight(QFont::Normal);
    title_->setFont(font);
    // Opaque: the toolbar's half-black tint over the light theme's background is only mid-grey.
    title_->setStyleSheet(QStringLiteral("color: white;"));
    row->addWidget(title_);
    gameMenu_->setParent(videoToolbar_);
    row->addWidget(gameMenu_);
    row->addSpacing(8);
    // This stretch and the one after the chips share the spare width equally, which keeps the
    // chips midway between the title group and the trailing buttons. The fixed 8 px spacings are
    // the gaps left once no spare width remains.
    row->addStretch();
    angleChips_ = new QWidget(videoToolbar_);
    auto* chips = new QHBoxLayout(angleChips_);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(6);
    row->addWidget(angleChips_);
    row->addSpacing(8);
    row->addStretch();
    auto* trailing = new QHBoxLayout;
    trailing->setSpacing(6);
    overlayButton_ = new QToolButton(videoToolbar_);
    overlayButton_->setObjectName(QStringLiteral("overlayButton"));
    overlayButton_->setIcon(screenIcon(QStringLiteral("configure")));
    overlayButton_->setToolTip(localized("Configure Video Overlay"));
    overlayButton_->setAutoRaise(true);
    overlayButton_->setFocusPolicy(Qt::NoFocus);
    connect(overlayButton_, &QToolButton::clicked, this, &PlaybackView::toggleOverlayConfig);
    trailing->addWidget(overlayButton_);
    syncButton_ = new QPushButton(screenIcon(QStringLiteral("arrow.triangle.2.circlepath")), localized("Sync"), videoToolbar_);
    syncButton_->setObjectName(QStringLiteral("syncButton"));
    syncButton_->setToolTip(localized("Sync changes to source"));
    syncButton_->setFocusPolicy(Qt::NoFocus);
    syncButton_->setStyleSheet(toolbarStyle(QStringLiteral("rgba(255,255,255,178)")));
    connect(syncButton_, &QPushButton::clicked, this, [this] { controller_->syncChangesToSource(); });
    trailing->addWidget(syncButton_);
    layoutButton_ = new QPushButton(videoToolbar_);
    layoutButton_->setObjectName(QStringLiteral("layoutButton"));
    layoutButton_->setToolTip(localized("Toggle Layout"));
    layoutButton_->setFocusPolicy(Qt::NoFocus);
    layoutButton_->setStyleSheet(toolbarStyle(QStringLiteral("rgba(255,255,255,178)")));
    connect(layoutButton_, &QPushButton::clicked, this, &PlaybackView::toggleLayout);
    trailing->addWidget(layoutButton_);
    row->addLayout(trailing);
    // Both forms are the same widgets and differ only in the title's visibility. The narrow form
    // reads titleInPlaceholder_ each time it is applied, so a title shown in the placeholder is
    // not hidden for lack of toolbar width.
    videoToolbar_->setForms({[this] { title_->setVisible(true); }, [this] { title_->setVisible(titleInPlaceholder_); }});
    return videoToolbar_;
}

// Can be run as often as wanted: each step either compares with what is shown or overwrites it
// with the same result, so nothing piles up over repeated calls.
void PlaybackView::refreshPanels() {
    auto& session = controller_->session();
    syncButton_->setStyleSheet(
        toolbarStyle(session.showSyncConfirmation ? QStringLiteral("#5adc8c") : QStringLiteral("rgba(255,255,255,178)")));
    // The text is set only when it differs. QLineEdit::setText moves the cursor to the end, which
    // would disturb someone typing in the middle of a search.
    if (const QString text = QString::fromStdString(session.searchText.get()); search_->text() != text) search_->setText(text);
    const int active = controller_->activeFilterCount();
    filterButton_->setText(active > 0 ? AppLanguage::string("Filters (%lld)", std::nullopt, {static_cast<long long>(active)})
                                      : localized("Filters"));
    // The trigger is compared with the last value acted on, so one change reveals the selection
    // once. The new value is stored before revealing, so a refresh caused by the reveal does not
    // start another.
    if (session.revealSelectionTrigger.get() != shownRevealTrigger_) {
        shownRevealTrigger_ = session.revealSelectionTrigger;
        revealSelection();
    }

    // One numbered chip per camera angle; "Sequential" gets none.
    std::vector<std::string> angles;
    for (const std::string& angle : session.availableAngles.get())
        if (angle != PlaybackController::kSequentialAngle) angles.push_back(angle);
    auto* chips = static_cast<QHBoxLayout*>(angleChips_->layout());
    // Chips are rebuilt only when their number changes: going from three angles to two deletes all
    // three and makes two new ones. With an equal count the old chips stay, and the loop below
    // gives them their current angle, so renamed angles need no rebuild.
    if (chips->count() != static_cast<int>(angles.size())) {
        // takeAt hands over the layout item but not its widget, so both are deleted here. Deleting
        // the item alone would leave the chip visible as a child of angleChips_.
        while (QLayoutItem* item = chips->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (size_t i = 0; i < angles.size(); ++i) {
            auto* chip = new QToolButton(angleChips_);
            chip->setText(QString::number(i + 1));
            chip->setFixedSize(22, 22);
            chip->setFocusPolicy(Qt::NoFocus);
            chips->addWidget(chip);
        }
        // The chip row's width has changed, so the choice between the toolbar's two forms has to
        // be made again.
        videoToolbar_->remeasure();
    }
    const ThemeColors theme = ThemeColors::current();
    for (size_t i = 0; i < angles.size(); ++i) {
        auto* chip = static_cast<QToolButton*>(chips->itemAt(static_cast<int>(i))->widget());
        // A copy, because the click handler below keeps the name after the local angles list is
        // gone.
        const std::string angle = angles[i];
        const bool chosen = session.selectedAngles->contains(angle);
        chip->setToolTip(QString::fromStdString(angle));
        chip->setStyleSheet(QStringLiteral("QToolButton { border-radius: 11px; color: white; font-weight: 600; background: %1; }")
                                .arg(chosen ? theme.accent.name() : QStringLiteral("rgba(255,255,255,51)")));
        // The old click connection is dropped before the new one is made. Otherwise a chip
        // refreshed twice would toggle its angle twice per click and end where it began.
        chip->disconnect(this);
        connect(chip, &QToolButton::clicked, this, [this, angle] { controller_->toggleAngle(angle); });
    }
}

FilterPopover* PlaybackView::openFilterPopover() {
    // One popover is kept and reused, and each call places it at the Filters button again.
    if (!filterPopover_) filterPopover_ = new FilterPopover(*controller_, this);
    filterPopover_->popUp(filterButton_);
    return filterPopover_;
}

ColumnConfigurationDialog* PlaybackView::openColumnConfiguration() {
    // The dialog deletes itself on close, so this test depends on columnDialog_ reading as null
    // afterwards. A dialog that is still open is brought forward instead of being duplicated.
    if (!columnDialog_) {
        ColumnEditing editing{renameColumnHook, deleteColumnHook};
        columnDialog_ = new ColumnConfigurationDialog(*controller_, std::move(editing), this);
        columnDialog_->setAttribute(Qt::WA_DeleteOnClose);
    }
    columnDialog_->show();
    columnDialog_->raise();
    return columnDialog_;
}

} // namespace vantorel

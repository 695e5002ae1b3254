/*
 * Builds the playback screen's widgets over the fixture's game and checks how they follow the
 * state: the menu and trim target given to the window, toolbar forms that change with the width,
 * sidebars and separate windows, and translated texts. Tests change the session, the selection or
 * the shown flag, or click a button, and then read the widgets, waiting where the update comes
 * through the event loop. A stored layout or language has to be written before the view is made.
 * Two tests need no screen and check the width rule and the trim buttons by themselves.
 */
#include <gmock/gmock.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

#include "PlaybackTestSupport.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/wizard/ProjectRosterChoices.h"
#include "screens/playback/DetailsPanel.h"
#include "screens/playback/EventLogPanel.h"
#include "screens/playback/MomentRowsModel.h"
#include "keys/MenuShortcut.h"
#include "screens/playback/PlaybackControls.h"
#include "ui/ThemeColors.h"
#include "screens/playback/PlaybackView.h"
#include "screens/video/VideoOverlayConfigPanel.h"
#include "services/AppLanguage.h"
#include "state/NavigationState.h"
#include "state/ScreenCompanions.h"
#include "state/WindowState.h"
#include "ui/ToastManager.h"

namespace vantorel {
namespace {

using test::waitFor;

// A comparison that reports itself open, which is enough for the screen to count as covered.
struct OpenCompare : CompareHost {
    bool hasSession() const override { return true; }
};

// The screen over a real game, publishing to a real window state; no pictures.
struct PlaybackChrome : test::PlaybackGame {
    WindowState window;
    // Declared after window, so it would be destroyed first even without TearDown; the view
    // publishes to that window.
    std::unique_ptr<PlaybackView> view;

    // Stored settings survive from one test to the next, and a leftover layout, team or overlay
    // choice would change what the screen shows. The base runs first because the overlay key is
    // built from projectId.
    void SetUp() override {
        PlaybackGame::SetUp();
        QSettings().remove(PlaybackView::kLayoutKey);
        QSettings().remove(ProjectRosterChoices::kKey);
        QSettings().remove(QString::fromStdString(PlaybackController::overlayConfigKey(projectId)));
    }
    // The view goes before the base is torn down, because it works on the fixture's database,
    // session and selection. The language key is cleared here so that the French test does not
    // change the English texts other tests expect.
    void TearDown() override {
        view.reset();
        QSettings().remove(AppLanguage::kSettingKey);
        QSettings().remove(PlaybackView::kLayoutKey);
        QSettings().remove(ProjectRosterChoices::kKey);
        QSettings().remove(QString::fromStdString(PlaybackController::overlayConfigKey(projectId)));
        PlaybackGame::TearDown();
    }
    // Confirmations are answered yes, so deletes run without a dialog. The view has to be shown,
    // because isVisible() is false for the children of a hidden window.
    void makeView(int width = 1400) {
        view = screen();
        view->controller().confirm = [](const ConfirmationText&) { return true; };
        view->publishTo(window);
        view->resize(width, 800);
        view->show();
    }
    int64_t storedEnd(const std::string& id) {
        for (const Moment& m : database->getMoments(gameId))
            if (m.id == id) return m.endTimestampMs.value_or(-1);
        // -1 stands for a missing moment as well as for one without an end, so a comparison with a
        // real time fails cleanly in both cases.
        return -1;
    }
};

TEST_F(PlaybackChrome, TheMenuBarActsOnTheSelectionOnlyWhileTheScreenIsShownAndUncovered) {
    const Moment a = addMoment("Drive", 1000, 3000);
    const Moment b = addMoment("Post", 5000, 7000);
    makeView();
    ASSERT_TRUE(waitFor([&] { return view->rowsModel()->rowCount() == 2; }));
    // The screen selected the first moment by itself; the test has set no selection yet.
    ASSERT_EQ(selection.selectedMomentIds.get(), std::set<std::string>{a.id});

    auto menu = window.currentMomentMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->selection, std::set<std::string>{a.id});
    EXPECT_TRUE(menu->align.has_value());
    EXPECT_FALSE(menu->compare.has_value());
    auto target = window.activeTrimTarget();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->owner, "playback");
    // The menu's Extend End writes the moment, as one undo step.
    target->run(TrimShortcut::extendEnd);
    // One Extend End adds 1000 ms, from 3000 to 4000.
    EXPECT_EQ(storedEnd(a.id), 4000);
    undo.undo();
    EXPECT_EQ(storedEnd(a.id), 3000);

    // Hiding the screen withdraws both the menu and the trim target, with no event loop pass in
    // between. Otherwise shortcuts would act on a screen the user cannot see.
    shown = false;
    EXPECT_FALSE(window.currentMomentMenu());
    EXPECT_FALSE(window.activeTrimTarget());
    shown = true;
    // Kept so that the session gets its own compare host back and the screen is uncovered for the
    // steps below.
    auto plain = session.compare;
    session.compare = std::make_shared<OpenCompare>();
    EXPECT_FALSE(window.currentMomentMenu());
    EXPECT_FALSE(window.activeTrimTarget());
    session.compare = plain;

    // Two moments: no trim subject; Delete removes both.
    selection.selectedMomentIds = std::set<std::string>{a.id, b.id};
    ASSERT_TRUE(window.activeTrimTarget());
    // There is still a target with two moments selected, but it cannot trim, so callers must check
    // canTrim() and not just whether a target exists.
    EXPECT_FALSE(window.activeTrimTarget()->canTrim());
    // Fetched again, because the menu read earlier describes the old selection of a alone.
    menu = window.currentMomentMenu();
    ASSERT_TRUE(menu);
    menu->remove();
    EXPECT_TRUE(database->getMoments(gameId).empty());
    view.reset();
    // A destroyed view leaves no menu behind in the window, which would otherwise call into a dead
    // screen.
    EXPECT_FALSE(window.currentMomentMenu());
}

TEST(FirstFittingForm, TakesTheFirstFormThatFitsElseTheLast) {
    struct Case {
        std::vector<int> widths;
        int available;
        size_t form;
    };
    // A width equal to the space still fits: 300 in 300 gives form 0, and 299 falls to form 1. At
    // 50 neither fits and the last form is used. An empty list gives 0, where taking the last
    // index would wrap around.
    const Case cases[] = {
        {{300, 120}, 400, 0}, {{300, 120}, 300, 0}, {{300, 120}, 299, 1}, {{300, 120}, 50, 1}, {{}, 10, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(firstFittingForm(c.widths, c.available), c.form) << c.available;
}

TEST_F(PlaybackChrome, ToolbarAndTransportGroupsShowTheFirstFormThatFitsTheirWidth) {
    QSettings().setValue(PlaybackView::kLayoutKey, QStringLiteral("table"));
    addMoment("Drive", 1000, 3000);
    makeView(1900);
    ASSERT_TRUE(waitFor([&] { return view->rowsModel()->rowCount() == 1; }));
    for (FormChoiceBox* box : {view->videoToolbar(), view->playbackOptions(), view->momentGroup()}) {
        ASSERT_EQ(box->formWidths().size(), 2u);
        // Form 0 is the wide one. The first-fit rule depends on this order, since a narrower form
        // in front would hide the wide one for good.
        EXPECT_GT(box->formWidths()[0], box->formWidths()[1]) << box->objectName().toStdString();
    }
    for (int width : {1900, 1100, 800, 600}) {
        view->resize(width, 800);
        QApplication::processEvents();
        // A second pass, because handling the first layout request can post further ones for
        // nested widgets.
        QApplication::processEvents();
        for (FormChoiceBox* box : {view->videoToolbar(), view->playbackOptions(), view->momentGroup()}) {
            // The expected form comes from the box's own measured widths and not from fixed
            // numbers, so the check does not depend on the font or style in use.
            EXPECT_EQ(box->currentForm(), firstFittingForm(box->formWidths(), box->width()))
                << box->objectName().toStdString() << " at " << width;
        }
        if (width == 1900) {
            EXPECT_EQ(view->momentGroup()->currentForm(), 0u);
            EXPECT_EQ(view->previousButton()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
            EXPECT_TRUE(view->titleLabel()->isVisible());
            EXPECT_THAT(view->speedButton()->text().toStdString(), testing::StartsWith("Speed "));
        }
        if (width == 600) { // as narrow as the screen goes
            EXPECT_EQ(view->playbackOptions()->currentForm(), 1u);
            EXPECT_EQ(view->momentGroup()->currentForm(), 1u);
            EXPECT_EQ(view->previousButton()->toolButtonStyle(), Qt::ToolButtonIconOnly);
            EXPECT_EQ(view->trimControls()->trimInButton()->toolButtonStyle(), Qt::ToolButtonIconOnly);
            EXPECT_THAT(view->speedButton()->text().toStdString(), testing::Not(testing::StartsWith("Speed ")));
        }
    }
    // The toolbar drops the title first when it gets narrower than its form with the title.
    FormChoiceBox* toolbar = view->videoToolbar();
    // One pixel less than the wide form needs hides the title, and the exact width brings it back.
    // No event pass is needed, as Qt delivers the resize of a visible widget at once.
    toolbar->resize(toolbar->formWidths()[0] - 1, toolbar->height());
    EXPECT_FALSE(view->titleLabel()->isVisible());
    toolbar->resize(toolbar->formWidths()[0], toolbar->height());
    EXPECT_TRUE(view->titleLabel()->isVisible());
}

// The clip-end capsule names the mode; looping, which keeps the clip going, is in the accent colour.
TEST_F(PlaybackChrome, TheClipEndCapsuleShowsTheModeAndLoopingInTheAccentColour) {
    makeView(1900);
    const ThemeColors theme = ThemeColors::current();
    struct Case {
        ClipPlaybackMode mode;
        const char* label;
        QColor colour;
    };
    const Case cases[] = {{ClipPlaybackMode::stopAtEnd, "Stop", theme.secondaryText},
                          {ClipPlaybackMode::loop, "Loop", theme.accent},
                          {ClipPlaybackMode::autoPlayNext, "Auto", theme.secondaryText}};
    for (const Case& c : cases) {
        view->controller().session().clipPlaybackMode = c.mode;
        // Just the start is compared, so the button may show more after the label.
        ASSERT_TRUE(waitFor([&] { return view->clipEndButton()->text().startsWith(c.label); })) << c.label;
        EXPECT_TRUE(view->clipEndButton()->styleSheet().contains("color: " + c.colour.name())) << c.label;
        int checked = 0;
        // Exactly one mode may be ticked. This would catch an old tick that stays when the mode
        // changes, but it does not tell which entry is ticked.
        for (QAction* action : view->clipEndButton()->menu()->actions()) checked += action->isChecked() ? 1 : 0;
        EXPECT_EQ(checked, 1) << c.label;
    }
}

TEST_F(PlaybackChrome, TrimPresentOverlayAndLoadingFollowTheScreenState) {
    const Moment a = addMoment("Drive", 1000, 3000);
    makeView();
    ASSERT_TRUE(waitFor([&] { return view->rowsModel()->rowCount() == 1; }));
    // The buttons and the placeholder depend on the loading state, so it has to settle before they
    // are read.
    ASSERT_TRUE(waitFor([&] { return !view->controller().isLoading(); }));
    // One selected moment with a player: it can be trimmed and presented.
    EXPECT_TRUE(view->trimControls()->trimInButton()->isEnabled());
    // Compared with the session's player and not with true, so the check holds whether or not a
    // player exists at this point.
    EXPECT_EQ(view->presentButton()->isEnabled(), session.player != nullptr);
    session.player = nullptr;
    selection.selectedMomentIds = std::set<std::string>{};
    // Read without waiting: clearing the player and the selection must disable both buttons at
    // once.
    EXPECT_FALSE(view->trimControls()->trimInButton()->isEnabled());
    EXPECT_FALSE(view->presentButton()->isEnabled());

    // Without a player the toggle starts nothing.
    view->togglePresentation();
    EXPECT_FALSE(view->isPresenting());

    // Overlay settings: the popover writes the session, which is kept for the project.
    QTest::mouseClick(view->overlayButton(), Qt::LeftButton);
    auto* panel = qobject_cast<VideoOverlayConfigPanel*>(view->overlayPopup());
    ASSERT_NE(panel, nullptr);
    panel->setField("moment", true);
    EXPECT_TRUE(session.overlayConfig->fields.contains("moment"));
    EXPECT_TRUE(view->overlayButton()->property("hasActiveFields").toBool());
    // The key holds the project id, so the choice is stored for this project as soon as the field
    // changes, before the popover closes.
    EXPECT_TRUE(QSettings().contains(QString::fromStdString(PlaybackController::overlayConfigKey(projectId))));
    panel->close();

    // Another game's moments not in yet and nothing selected: "Loading moments...".
    selection.selectedClip = std::nullopt;
    // The moments count as loaded when this id equals the current game's. Any other id leads to
    // the loading text, even if the list has rows.
    session.momentsLoadedForGameId = std::optional<std::string>("another game");
    EXPECT_EQ(view->videoPlaceholder()->text(), QStringLiteral("Loading moments..."));
    session.momentsLoadedForGameId = std::optional(gameId);
    EXPECT_EQ(view->videoPlaceholder()->text(), QStringLiteral("Select a moment to play"));
    // None of the steps above may have changed the moment's times.
    EXPECT_EQ(storedEnd(a.id), 3000);
}

TEST_F(PlaybackChrome, WithoutAClipTwoGamesPutTheTitleAndGameMenuInThePlaceholdersHeaderRow) {
    NavigationState navigation;
    // The order matters: the games are read from this database for the project set just before.
    navigation.useDatabase(*database);
    navigation.setCurrentProject(OpenedProject{projectId, "Review", "basketball", std::nullopt, {}});
    navigation.loadGamesForCurrentProject();
    // Made directly instead of through makeView(), because this view needs the navigation state
    // for its game menu.
    view = screen(MediaPlayer::VideoOutput::discard, &navigation);
    view->resize(1400, 800);
    view->show();
    ASSERT_TRUE(waitFor([&] { return session.momentsLoadedForGameId.get() == gameId; }));
    QWidget* header = view->placeholderHeader();
    QWidget* toolbar = view->videoToolbar();
    QToolButton* games = view->gameMenu();

    // One game: no header row, the title stays in the toolbar and no game menu is offered.
    EXPECT_FALSE(header->isVisible());
    // The same title and menu widgets move between the toolbar and the header row, so their
    // ancestor tells where they are now.
    EXPECT_TRUE(toolbar->isAncestorOf(view->titleLabel()));
    EXPECT_FALSE(games->isVisible());

    const std::string away = database->createGame(projectId, "Away", 0, Date::now(), GameVideoMode::angles).value();
    // The game was written straight to the database, so the navigation has to read its list again
    // before the screen can offer it.
    navigation.loadGamesForCurrentProject();
    EXPECT_TRUE(header->isVisible());
    EXPECT_TRUE(header->isAncestorOf(view->titleLabel()));
    EXPECT_TRUE(header->isAncestorOf(games));
    EXPECT_TRUE(view->titleLabel()->isVisible());
    EXPECT_EQ(view->titleLabel()->text(), view->controller().headerTitle());
    EXPECT_TRUE(games->isVisible());
    const auto items = games->menu()->actions();
    ASSERT_EQ(items.size(), 2);
    for (int i = 0; i < 2; ++i) {
        // The entries follow the order of projectGames(), and the tick marks the current game,
        // still the fixture's first one.
        const Game& game = navigation.projectGames()[static_cast<size_t>(i)];
        EXPECT_EQ(items[i]->text().toStdString(), game.displayName());
        EXPECT_EQ(items[i]->isChecked(), game.id == gameId);
    }

    // A selected clip shows the stage: the title and menu go back to the toolbar.
    Clip clip;
    clip.id = "clip";
    clip.gameId = gameId;
    clip.endTimeMs = 1000;
    // A selected clip is enough to replace the placeholder with the stage; it need not match a
    // stored moment.
    selection.selectedClip = clip;
    EXPECT_FALSE(header->isVisible());
    EXPECT_TRUE(toolbar->isAncestorOf(games));
    selection.selectedClip = std::nullopt;
    EXPECT_TRUE(header->isAncestorOf(games));

    // Choosing the other game makes it current, and the menu says so.
    const int chosen = navigation.projectGames()[0].id == away ? 0 : 1;
    items[chosen]->trigger();
    EXPECT_EQ(navigation.currentGameId(), away);
    EXPECT_TRUE(games->menu()->actions()[chosen]->isChecked());
    EXPECT_FALSE(games->menu()->actions()[1 - chosen]->isChecked());
    EXPECT_TRUE(games->text().startsWith(items[chosen]->text()));
}

TEST_F(PlaybackChrome, TheScreensOwnTextsComeFromTheChosenLanguage) {
    // Written before the view is made, so that its texts are built in French.
    QSettings().setValue(AppLanguage::kSettingKey, "french");
    makeView();
    ASSERT_TRUE(waitFor([&] { return session.momentsLoadedForGameId.get() == gameId; }));
    EXPECT_EQ(view->syncButton()->text(), QStringLiteral("Synchroniser"));
    // The button names the layout it leads to: the screen starts outside the Table layout and
    // offers to switch to it.
    EXPECT_EQ(view->layoutButton()->text(), QStringLiteral("Tableau"));
    EXPECT_EQ(view->filterButton()->text(), QStringLiteral("Filtres"));
    // The game has no moments, so once loading is over the placeholder asks for a selection.
    EXPECT_EQ(view->videoPlaceholder()->text(), QStringLiteral("S\u00e9lectionnez un moment \u00e0 lire"));
}

TEST_F(PlaybackChrome, SidebarsCollapseToTheirStripsAndPanelsDockInAndOut) {
    makeView();
    auto* body = view->findChild<QSplitter*>();
    ASSERT_NE(body, nullptr);
    auto* strip = view->findChild<QWidget*>(QStringLiteral("leftPanelStrip"));
    auto* collapse = view->eventLogPanel()->findChild<QAbstractButton*>(QStringLiteral("eventLogCollapseButton"));
    ASSERT_TRUE(strip && collapse);
    QTest::mouseClick(collapse, Qt::LeftButton);
    EXPECT_TRUE(session.isLeftSidebarCollapsed);
    EXPECT_FALSE(view->eventLogPanel()->isVisible());
    // The strip takes the panel's place, so that the collapsed sidebar can still be opened again.
    EXPECT_TRUE(strip->isVisible());
    view->toggleLeftPanelCollapsed();
    EXPECT_TRUE(view->eventLogPanel()->isVisible());
    EXPECT_FALSE(strip->isVisible());

    auto* detailsCollapse = view->detailsPanel()->findChild<QAbstractButton*>(QStringLiteral("detailsCollapseButton"));
    ASSERT_NE(detailsCollapse, nullptr);
    QTest::mouseClick(detailsCollapse, Qt::LeftButton);
    EXPECT_TRUE(session.isRightSidebarCollapsed);
    EXPECT_FALSE(view->detailsPanel()->isVisible());
    // Opened again first, since the dock button used next sits inside the panel.
    view->toggleRightPanelCollapsed();

    // The details panel in its own window, without its header; closing the window docks it.
    auto* detailsDock = view->detailsPanel()->findChild<QToolButton*>(QStringLiteral("detailsDockButton"));
    QTest::mouseClick(detailsDock, Qt::LeftButton);
    ASSERT_TRUE(view->detailsWindow());
    EXPECT_TRUE(session.isRightSidebarPoppedOut);
    // The panel itself moves to the new window; no second one is made, so pointers to it stay
    // valid.
    EXPECT_EQ(view->detailsPanel()->window(), view->detailsWindow());
    // isVisibleTo() asks whether the header itself is hidden, whatever the state of the window
    // around it.
    EXPECT_FALSE(view->detailsPanel()->header()->isVisibleTo(view->detailsPanel()));
    view->detailsWindow()->close();
    // Closing ends through the event loop, so the window pointer is cleared a little later.
    ASSERT_TRUE(waitFor([&] { return !view->detailsWindow(); }));
    EXPECT_FALSE(session.isRightSidebarPoppedOut);
    EXPECT_EQ(view->detailsPanel()->window(), view->window());
    EXPECT_TRUE(view->detailsPanel()->isVisible());

    // The video's dock button belongs to the Table layout.
    EXPECT_FALSE(view->dockVideoButton()->isVisible());
    // Switches to the Table layout, where the video can be taken out into its own window.
    view->toggleLayout();
    QApplication::processEvents();
    EXPECT_TRUE(view->dockVideoButton()->isVisible());
    QTest::mouseClick(view->dockVideoButton(), Qt::LeftButton);
    ASSERT_TRUE(view->videoWindow());
    EXPECT_TRUE(session.isVideoPoppedOut);
    EXPECT_FALSE(view->dockVideoButton()->isVisibleTo(view->videoWindow()));
    QApplication::processEvents();
    // This button shows in the main window while the video is away. A click on it brings the video
    // back and hides the button again.
    auto* dockIn = view->findChild<QPushButton*>(QStringLiteral("dockInButton"));
    ASSERT_TRUE(dockIn && dockIn->isVisible());
    QTest::mouseClick(dockIn, Qt::LeftButton);
    EXPECT_FALSE(view->videoWindow());
    EXPECT_FALSE(session.isVideoPoppedOut);
    EXPECT_FALSE(dockIn->isVisible());
    // The toolbar travels with the video, so it too must be back in the main window.
    EXPECT_EQ(view->videoToolbar()->window(), view->window());
}

TEST_F(PlaybackChrome, TheProjectsSavedTeamServesUntilTheSessionChoosesOne) {
    makeView();
    auto& c = view->controller();
    table.allTeams = std::vector<Team>{{.id = "team-a", .name = "A"}, {.id = "team-b", .name = "B"}};
    table.allPlayers = std::vector<PlayerInfo>{{.id = "p1", .teamId = "team-a", .name = "Ann"},
                                               {.id = "p2", .teamId = "team-b", .name = "Bea"}};
    // Nothing is saved and nothing is chosen, so no team is guessed although two are loaded.
    EXPECT_EQ(c.resolvedTeamId(), std::nullopt);
    ProjectRosterChoices().setTeams("team-b", projectId);
    EXPECT_EQ(c.resolvedTeamId(), std::optional<std::string>("team-b"));
    // The players follow the resolved team: p2 belongs to team-b, and p1 is left out.
    ASSERT_EQ(c.teamPlayers().size(), 1u);
    EXPECT_EQ(c.teamPlayers()[0].id, "p2");
    // A saved team that is not loaded is none; the session's choice wins over the saved one.
    ProjectRosterChoices().setTeams("gone", projectId);
    EXPECT_EQ(c.resolvedTeamId(), std::nullopt);
    c.selectTeamForNote(Team{.id = "team-a", .name = "A"});
    EXPECT_EQ(c.resolvedTeamId(), std::optional<std::string>("team-a"));
    ProjectRosterChoices().setTeams("team-b", "another project");
    // With the session's choice cleared, the saved team counts again. This project still has
    // "gone", and the team saved for the other project must not be used in its place.
    session.selectedTeamForNote = std::nullopt;
    EXPECT_EQ(c.resolvedTeamId(), std::nullopt);
}

// The trim buttons: their tips name the trim keys as the keys layer writes them, their text is
// dimmed without a subject, and a click trims the subject to the playhead.
TEST(TrimControlsTips, TipsNameTheKeysAndTheTextFollowsTheSubject) {
    TrimControls controls;
    // No subject has been set yet, so both buttons must start disabled and dimmed.
    for (const auto& [button, shortcut] : {std::pair{controls.trimInButton(), TrimShortcut::trimIn},
                                           std::pair{controls.trimOutButton(), TrimShortcut::trimOut}}) {
        const std::string chord = MenuShortcuts::chord(shortcut).displayText();
        EXPECT_EQ(button->toolTip().toStdString(), MenuShortcuts::title(shortcut) + " \u2014 " + chord);
        EXPECT_EQ(button->toolTip().contains(QStringLiteral("\u2303")), false) << "no Mac glyph";
        EXPECT_FALSE(button->isEnabled());
        EXPECT_TRUE(button->styleSheet().contains(ThemeColors::current().tertiaryText.name()));
    }
    EXPECT_TRUE(controls.trimInButton()->toolTip().startsWith(QStringLiteral("Trim In \u2014 ")));

    // These play the part of the moment: the subject reads them and apply writes them back.
    int64_t start = 1000, end = 5000;
    controls.subject = [&]() -> std::optional<TrimSubject> {
        TrimSubject subject;
        subject.startMs = start;
        subject.endMs = end;
        // The playhead lies before the start at 1000, so this Trim In makes the clip longer.
        subject.playheadMs = [] { return std::optional<int64_t>(250); };
        subject.apply = [&](int64_t s, int64_t e) {
            start = s;
            end = e;
        };
        return subject;
    };
    // Makes the buttons ask for the subject that was just set; until then they were disabled.
    controls.refresh();
    EXPECT_TRUE(controls.trimInButton()->isEnabled());
    EXPECT_TRUE(controls.trimInButton()->styleSheet().contains(ThemeColors::current().primaryText.name()));
    controls.trimInButton()->click();
    // The start goes from 1000 to the playhead at 250, and the end is passed through as 5000.
    EXPECT_EQ(start, 250);
    EXPECT_EQ(end, 5000);
    controls.setShowLabels(false);
    // Without labels the icon is all that is left to show on the button, so it must not be empty.
    EXPECT_FALSE(controls.trimInButton()->icon().isNull());
    EXPECT_TRUE(controls.trimInButton()->text().isEmpty());
}

} // namespace
} // namespace vantorel

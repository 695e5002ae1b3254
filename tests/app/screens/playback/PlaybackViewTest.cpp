#include <gmock/gmock.h>

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTest>

#include "PlaybackTestSupport.h"
#include "screens/playback/MomentRowsModel.h"
#include "screens/playback/PlaybackView.h"

namespace vantorel {
namespace {

using test::waitFor;

// The screen over a real game, without pictures (players decode nothing visible).
struct PlaybackScreen : test::PlaybackGame {
    std::unique_ptr<PlaybackView> view;

    void SetUp() override {
        PlaybackGame::SetUp();
        QSettings().remove(PlaybackView::kLayoutKey);
        PlaybackView::pictureFactory = nullptr;
    }
    void TearDown() override {
        view.reset();
        QSettings().remove(PlaybackView::kLayoutKey);
        PlaybackGame::TearDown();
    }
    void makeView() {
        PlaybackController::Environment env = controller->environment();
        controller.reset();
        view = std::make_unique<PlaybackView>(std::move(env), nullptr);
        view->controller().makePlayer = [](const std::string&, QObject* owner) {
            return new MediaPlayer({MediaPlayer::VideoOutput::discard, QStringLiteral("null")}, owner);
        };
        view->controller().confirm = [](const ConfirmationText&) { return true; };
        view->resize(1200, 800);
        view->show();
    }
};

TEST_F(PlaybackScreen, TheLayoutButtonOffersTheOtherLayoutAndTheChoiceIsStored) {
    QSettings().setValue(PlaybackView::kLayoutKey, QStringLiteral("table"));
    makeView();
    EXPECT_EQ(view->currentLayout(), PlaybackLayout::table);
    EXPECT_EQ(view->layoutButton()->text(), QStringLiteral("3-Panel"));
    EXPECT_TRUE(view->momentsTable()->isVisible());
    QTest::mouseClick(view->layoutButton(), Qt::LeftButton);
    EXPECT_EQ(view->currentLayout(), PlaybackLayout::threePanel);
    EXPECT_EQ(view->layoutButton()->text(), QStringLiteral("Table"));
    EXPECT_EQ(QSettings().value(PlaybackView::kLayoutKey).toString(), QStringLiteral("default"));
    EXPECT_TRUE(view->eventLog()->isVisible());
    EXPECT_FALSE(view->momentsTable()->isVisible());
}

TEST_F(PlaybackScreen, RowsFollowTheGameAndKeysActOnTheSelection) {
    const Moment a = addMoment("Drive", 1000, 2000);
    const Moment b = addMoment("Post", 3000, 4000);
    makeView();
    ASSERT_TRUE(waitFor([&] { return view->rowsModel()->rowCount() == 2; }));
    EXPECT_EQ(view->titleLabel()->text(), QStringLiteral("Playback Review \u2022 2 moments"));
    // The reload selected the first row; Tab moves to the next.
    ASSERT_TRUE(selection.selectedMoment.get());
    EXPECT_EQ(selection.selectedMoment.get()->id, a.id);
    QTest::keyClick(view->eventLog(), Qt::Key_Tab);
    ASSERT_TRUE(selection.selectedMoment.get());
    EXPECT_EQ(selection.selectedMoment.get()->id, b.id);

    QTest::keyClick(view->eventLog(), Qt::Key_Backspace);
    ASSERT_TRUE(waitFor([&] { return view->rowsModel()->rowCount() == 1; }));
    EXPECT_EQ(database->getMoments(gameId).size(), 1u);
    QTest::keyClick(view->eventLog(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return view->rowsModel()->rowCount() == 2; }));
    EXPECT_EQ(database->getMoments(gameId).size(), 2u);
}

} // namespace
} // namespace vantorel

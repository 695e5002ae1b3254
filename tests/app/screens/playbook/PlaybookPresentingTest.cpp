// Presenting a playbook playlist: it starts from the selection or the first item, steps without
// wrapping while presented, and moves on by itself half a second after a presented clip ended.
#include <QCoreApplication>

#include <gmock/gmock.h>

#include <QSignalSpy>

#include "PlaybookWindowFixture.h"
#include "screens/playbook/PlaybookContent.h"
#include "screens/playbook/PresentationEndAdvance.h"
#include "screens/presentation/AudiencePicture.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "services/AppLanguage.h"
#include "services/NotificationCenter.h"
#include "ui/GlobalToast.h"
#include "testing/ManualScheduler.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

using Advance = PresentationEndAdvance<std::string>;

// An advance over a standing the test sets and a player that is paused unless started.
struct EndAdvanceCase {
    const char* what;
    std::string ended;
    std::optional<Advance::Standing> standingAfter;
    bool playingAgain;
    std::optional<int> advancedTo;
};

TEST(PresentationEndAdvance, AdvancesOnlyWhenStillPausedOnTheEndedItem) {
    const std::vector<EndAdvanceCase> cases = {
        {"paused on the ended item", "b", Advance::Standing{"b", 1, 3}, false, 2},
        {"the last item stays", "c", Advance::Standing{"c", 2, 3}, false, std::nullopt},
        {"another item is shown now", "b", Advance::Standing{"c", 2, 3}, false, std::nullopt},
        {"no longer presenting", "b", std::nullopt, false, std::nullopt},
    };
    for (const auto& c : cases) {
        auto scheduler = std::make_shared<ManualScheduler>();
        MediaPlayer player(MediaPlayer::Options{MediaPlayer::VideoOutput::discard, QStringLiteral("null")});
        std::optional<Advance::Standing> standing = Advance::Standing{c.ended, 1, 3};
        std::optional<int> advanced;
        Advance advance([&] { return &player; }, [&] { return standing; }, [&](int index) { advanced = index; },
                        scheduler);
        advance.itemEnded(c.ended);
        standing = c.standingAfter;
        if (c.playingAgain) player.play();
        scheduler->advance(0.49);
        EXPECT_FALSE(advanced) << c.what;
        scheduler->advance(0.02);
        EXPECT_EQ(advanced, c.advancedTo) << c.what;
    }
}

TEST(PresentationEndAdvance, OnlyTheStandingItemBeforeTheLastAdvances) {
    struct Case {
        std::string ended;
        Advance::Standing standing;
        bool advances;
    };
    for (const Case& c : {Case{"a", {"a", 0, 3}, true}, Case{"b", {"b", 1, 3}, true}, Case{"c", {"c", 2, 3}, false},
                          Case{"a", {"b", 1, 3}, false}, Case{"a", {"a", 0, 1}, false}, Case{"a", {"a", 0, 0}, false}})
        EXPECT_EQ(Advance::shouldAdvance(c.ended, c.standing), c.advances)
            << c.ended << " at " << c.standing.index << " of " << c.standing.itemCount;
}

TEST(PresentationEndAdvance, ALaterEndOrAStopReplacesTheWait) {
    auto scheduler = std::make_shared<ManualScheduler>();
    MediaPlayer player(MediaPlayer::Options{MediaPlayer::VideoOutput::discard, QStringLiteral("null")});
    std::optional<Advance::Standing> standing = Advance::Standing{"a", 0, 3};
    std::vector<int> advanced;
    Advance advance([&] { return &player; }, [&] { return standing; }, [&](int index) { advanced.push_back(index); },
                    scheduler);
    advance.itemEnded("a");
    scheduler->advance(0.3);
    advance.itemEnded("a"); // the wait starts over
    scheduler->advance(0.3);
    EXPECT_TRUE(advanced.empty());
    scheduler->advance(0.3);
    EXPECT_EQ(advanced, std::vector<int>{1});

    advance.itemEnded("a");
    advance.stop();
    scheduler->advance(1);
    EXPECT_EQ(advanced, std::vector<int>{1});
    EXPECT_EQ(scheduler->pending(), 0u);
}

struct PlaybookPresentingTest : PlaybookWindowFixture {
    std::unique_ptr<PlaybookContent> content;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();

    void SetUp() override {
        PlaybookWindowFixture::SetUp();
        content = std::make_unique<PlaybookContent>(*manager);
        content->scheduler = scheduler;
    }
    void TearDown() override {
        ExternalDisplayController::shared().stopPresenting();
        content.reset();
        QCoreApplication::processEvents();
        PlaybookWindowFixture::TearDown();
    }
};

// What the audience is shown of the item: the selected row's own record, wherever the clips and
// slides interleave.
TEST_F(PlaybookPresentingTest, TheProjectedItemIsTheSelectedRowsOwn) {
    open(addPlaylist("Mixed", 3, {slide("S", 5), slide("T", 25)})); // c0 S c1 c2 T
    const auto merged = manager->mergedItems();
    ASSERT_EQ(merged.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        content->selectItem(i, false);
        const auto item = content->currentMergedItem();
        ASSERT_TRUE(item) << i;
        EXPECT_EQ(item->id(), merged[static_cast<size_t>(i)].id()) << i;
    }
}

TEST_F(PlaybookPresentingTest, PresentingStartsAtTheFirstItemAndStepsWithoutWrapping) {
    open(addPlaylist("Presented", 2, {slide("S", 15)})); // c0 c1 S
    content->presentPlaylist();
    ASSERT_TRUE(content->isPresenting());
    EXPECT_EQ(content->currentMergedPosition(), 0);
    EXPECT_EQ(ExternalDisplayController::shared().position()->index, 0);

    AudienceOverlayHost* host = ExternalDisplayController::shared().momentOverlayHostingView();
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(waitVideo([&] { return host->hasRoot(); })) << "the item's overlay lies over the audience picture";

    content->stepToPreviousItem(); // the first item has nothing before it
    EXPECT_EQ(content->currentMergedPosition(), 0);
    content->selectItem(2, false);
    EXPECT_EQ(ExternalDisplayController::shared().position()->index, 2);
    EXPECT_TRUE(content->slideTimer().onComplete); // a presented slide is timed
    EXPECT_FALSE(content->slideTimer().isRunning.get());
    content->stepToNextItem();
    EXPECT_EQ(content->currentMergedPosition(), 2);

    // A selection re-arms the timer and the stage in several steps and is announced once.
    QSignalSpy announced(content.get(), &PlaybookContent::changed);
    content->selectItem(0, false);
    content->selectItem(2, true);
    EXPECT_EQ(announced.count(), 2);
    EXPECT_TRUE(content->slideTimer().isRunning.get());
    content->slideTimer().tick();
    EXPECT_EQ(announced.count(), 3) << "the timer's own ticks are still announced";

    content->presentPlaylist(); // already presenting: nothing changes
    EXPECT_EQ(content->currentMergedPosition(), 2);
    content->togglePresenting();
    EXPECT_FALSE(content->isPresenting());
    EXPECT_TRUE(content->endAdvance()->isStopped());
    EXPECT_FALSE(content->slideTimer().onComplete);
    content->stepToNextItem(); // not presenting: round to the first
    EXPECT_EQ(content->currentMergedPosition(), 0);
}

TEST_F(PlaybookPresentingTest, TheAdvancePassesOverClipsThatWereNeverExtracted) {
    open(addPlaylist("Gaps", 4, {}, {}, [](PlaylistFileManifest& file) {
        file.clips[1].mediaFilename.reset();
        file.clips[2].mediaFilename.reset();
    }));
    content->selectItem(0, true);
    content->presentPlaylist();
    ASSERT_TRUE(content->isPresenting());
    content->presentationAdvance(1);
    EXPECT_EQ(content->currentMergedPosition(), 3);
    content->presentationAdvance(3);
    EXPECT_EQ(content->currentMergedPosition(), 3);
}

TEST_F(PlaybookPresentingTest, APresentedClipThatPlaysToItsEndMovesOnAfterHalfASecond) {
    open(addPlaylist("Ends", 2));
    content->presentPlaylist();
    ASSERT_TRUE(content->isPresenting());
    ASSERT_TRUE(waitVideo([&] { return scheduler->pending() == 1; }, 30'000)); // the end was reported
    EXPECT_TRUE(content->isAtEnd());
    EXPECT_EQ(content->currentMergedPosition(), 0);
    scheduler->advance(PlaybookContent::EndAdvance::kPauseSeconds);
    EXPECT_EQ(content->currentMergedPosition(), 1);
}

// Toasts posted while it lives, in their shown language.
struct ToastsSeen {
    std::vector<QString> texts;
    QMetaObject::Connection listening;
    ToastsSeen() {
        QCoreApplication::processEvents(); // toasts an earlier test left queued
        listening = QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted,
                                     [this](const QString& name, const QVariantMap& info) {
            if (name == QLatin1String(kGlobalToastNotification)) texts.push_back(info.value("message").toString());
        });
    }
    ~ToastsSeen() { QObject::disconnect(listening); }
    std::vector<QString> shown() {
        QCoreApplication::processEvents();
        return std::exchange(texts, {});
    }
};

// A clip whose video the playlist file lacks never leaves the audience on black or a key silent:
// the audience sees its title and why, and the keys that would play it say so.
TEST_F(PlaybookPresentingTest, AClipWithoutItsVideoIsShownAsACardAndItsKeysSayWhy) {
    ToastsSeen toasts;
    open(addPlaylist("Half there", 2, {}, {0}));
    (void)toasts.shown(); // the import's own
    content->selectItem(0, false);
    ASSERT_EQ(content->stageMode(), PlaybookStageMode::clipVideoMissing);
    content->togglePlayback(); // Space
    content->seekStage(5);     // →
    EXPECT_EQ(toasts.shown(), std::vector<QString>(2, AppLanguage::string("This clip's video isn't in the playlist")));

    content->presentPlaylist();
    ASSERT_TRUE(content->isPresenting());
    AudienceVideoView* audience = ExternalDisplayController::shared().videoView();
    ASSERT_TRUE(audience);
    EXPECT_FALSE(audience->image().isNull());
    EXPECT_EQ(ExternalDisplayController::shared().currentMediaPlayer(), nullptr);

    content->stepToNextItem(); // the clip with its video plays on the audience display
    EXPECT_TRUE(waitVideo([&] { return ExternalDisplayController::shared().currentMediaPlayer() != nullptr; }));
}

TEST_F(PlaybookPresentingTest, APlaylistWithNothingToShowIsNotPresented) {
    ToastsSeen toasts;
    open(addPlaylist("Nothing", 0));
    (void)toasts.shown();
    content->presentPlaylist();
    EXPECT_FALSE(content->isPresenting());
    EXPECT_EQ(toasts.shown(), std::vector<QString>{AppLanguage::string(
                                  "Nothing to present \u2014 add clips or slides to this playlist first.")});
}

} // namespace

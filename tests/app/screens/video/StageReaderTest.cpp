// A stage reader makes its view again whenever its stage announces a change, and only then.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>

#include "screens/video/StageReader.h"
#include "VideoTestSupport.h"

namespace vantorel {
namespace {

using Stage = video::FootageStage<std::string>;
using Reader = video::StageReader<std::string>;

struct StageReaderTest : ::testing::Test {
    void SetUp() override {
        video::FootageStageBase::playerOptions = [] {
            return MediaPlayer::Options{MediaPlayer::VideoOutput::discard, QStringLiteral("null")};
        };
    }
    void TearDown() override { video::FootageStageBase::playerOptions = [] { return MediaPlayer::Options{}; }; }
};

TEST_F(StageReaderTest, MakesItsViewAnewOnEachChangeOfTheStageAndOnlyThen) {
    Stage stage;
    std::vector<std::pair<std::optional<std::string>, MediaPlayer*>> readings;
    Reader reader(stage, [&](Stage& read, QWidget* parent) -> QWidget* {
        readings.emplace_back(read.loadingKey(), read.currentPlayer());
        return new QLabel(QString::number(readings.size()), parent);
    });
    ASSERT_EQ(reader.buildCount(), 1);
    QPointer<QWidget> first = reader.content();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->parentWidget(), &reader);

    // Nothing loading: flipping play-on-arrival changes nothing and announces nothing.
    stage.togglePlayOnArrival();
    QApplication::processEvents();
    EXPECT_EQ(reader.buildCount(), 1);

    stage.show({"a", test::videoClip("reader_a.mp4", 2), {}}, false, {});
    EXPECT_EQ(reader.buildCount(), 2);
    EXPECT_EQ(readings.back().first, std::optional<std::string>("a"));
    ASSERT_TRUE(test::waitVideo([&] { return stage.shown().has_value(); }));
    // The landing is read: the view now has the stage's player.
    EXPECT_NE(readings.back().second, nullptr);
    EXPECT_EQ(readings.back().second, stage.currentPlayer());
    const int landed = reader.buildCount();

    stage.unload();
    EXPECT_EQ(reader.buildCount(), landed + 1);
    EXPECT_EQ(readings.back().second, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // replaced views go
    EXPECT_FALSE(first);
    EXPECT_EQ(reader.findChildren<QLabel*>().size(), 1);
}

TEST_F(StageReaderTest, AViewHandedBackAgainStaysAndOneTakenElsewhereIsNotDeleted) {
    Stage stage;
    QWidget elsewhere;
    auto* kept = new QLabel(&elsewhere);
    QPointer<QLabel> watch(kept);
    {
        Reader reader(stage, [&](Stage&, QWidget*) -> QWidget* { return kept; });
        EXPECT_EQ(kept->parentWidget(), &reader); // the reader places it
        stage.unload();
        QApplication::processEvents();
        EXPECT_EQ(reader.content(), kept);
        EXPECT_EQ(reader.buildCount(), 2);
        // Its maker takes it back before the reader goes.
        kept->setParent(&elsewhere);
    }
    EXPECT_TRUE(watch);
    // A stage change after the reader went calls nothing.
    stage.unload();
}

} // namespace
} // namespace vantorel

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QPushButton>
#include <QTest>

#include "database/DatabaseManager.h"
#include "engines/wizard/WizardState.h"
#include "project/ProjectManager.h"
#include "screens/wizard/CreateAnalysisWizardView.h"
#include "screens/wizard/VideoAssignmentSection.h"
#include "screens/wizard/WizardStyle.h"
#include "testing/TempDir.h"
#include "testing/TestMedia.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

QPushButton* button(QWidget& root, const QString& text) {
    for (auto* b : root.findChildren<QPushButton*>())
        if (b->text() == text && b->isVisible()) return b;
    return nullptr;
}

bool waitUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// An option's title and detail each get the room they need, the detail wrapping in a narrow
// column, rather than being squeezed into each other at a fixed height.
TEST(WizardStyle, AnOptionCardIsTallEnoughForItsTitleAndDetail) {
    for (const int width : {600, 260}) {
        QWidget column;
        auto* layout = new QVBoxLayout(&column);
        QPushButton* card = WizardStyle::optionCard(
            "Sequential Timeline", "Combiner toutes les vidéos en une seule chronologie continue.", false, &column);
        layout->addWidget(card);
        layout->addStretch();
        column.resize(width, 400);
        column.show();
        QCoreApplication::processEvents();
        const auto labels = card->findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 3); // the mark, the title, the detail
        const QLabel* title = labels[1];
        const QLabel* detail = labels[2];
        EXPECT_GE(title->height(), title->heightForWidth(title->width())) << width;
        EXPECT_GE(detail->height(), detail->heightForWidth(detail->width())) << width;
        EXPECT_LT(title->geometry().bottom(), detail->geometry().top()) << width;
        EXPECT_LE(detail->geometry().bottom(), card->height()) << width;
    }
}

TEST(CreateAnalysisWizardView, WalksTheStepsAndCreatesFromChosenFilesOrShowsTheFailure) {
    test::TempDir root;
    ProjectManager manager(root / "Support", root / "Support" / "Vantorel");
    std::optional<std::string> created;
    {
        CreateAnalysisWizardView view(nullptr, [&](const std::string& id) { created = id; });
        view.state().projects = &manager;
        view.state().saveLocation = root.path();
        view.resize(1400, 900);
        view.show();
        QPushButton* next = button(view, "Next");
        ASSERT_NE(next, nullptr);
        EXPECT_FALSE(next->isEnabled());
        QLineEdit* name = nullptr;
        for (auto* field : view.findChildren<QLineEdit*>())
            if (field->accessibleName() == "Analysis Name") name = field;
        ASSERT_NE(name, nullptr);
        QTest::keyClicks(name, "Semis");
        EXPECT_TRUE(next->isEnabled());
        QTest::mouseClick(next, Qt::LeftButton);
        EXPECT_EQ(view.state().currentStep, WizardStep::importVideos);

        const auto clip = test::TestMedia::make("wizard-view-clip.mp4",
                                                "-f lavfi -i testsrc2=size=160x90:rate=10:duration=2 -c:v libx264");
        VideoAssignmentSection::chooseVideoFiles = [&] { return std::vector<fs::path>{clip}; };
        QTest::mouseClick(view.findChild<VideoAssignmentSection*>()->findChild<QPushButton*>(), Qt::LeftButton);
        EXPECT_FALSE(next->isEnabled()) << "a video is being read";
        ASSERT_TRUE(waitUntil([&] { return view.state().videosBeingRead == 0; }));
        EXPECT_TRUE(next->isEnabled());
        QTest::mouseClick(next, Qt::LeftButton);
        QPushButton* create = button(view, "Create Project");
        ASSERT_NE(create, nullptr);

        // A name already taken fails with the dialog; the wizard keeps every entry.
        ASSERT_TRUE(manager.createProject("Semis", "Basketball", std::nullopt, std::nullopt, root.path()).has_value());
        QString shown;
        CreateAnalysisWizardView::showModal = [&](QWidget*, const QString& title, const QString& message,
                                                  const QStringList&, bool) {
            shown = title + ": " + message;
            return 0;
        };
        QTest::mouseClick(create, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !view.isCreatingProject(); }));
        EXPECT_TRUE(shown.startsWith("Failed to Create Project: ")) << shown.toStdString();
        EXPECT_EQ(view.state().currentStep, WizardStep::templateRoster);
        EXPECT_EQ(view.state().importedVideos.size(), 1u);

        view.state().analysisName = "Finals";
        QTest::mouseClick(create, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return created.has_value(); }));
        EXPECT_EQ(view.state().currentStep, WizardStep::analysisDetails) << "a created analysis resets the wizard";
    }
    EXPECT_TRUE(manager.findProjectBundlePath(*created).has_value());
    for (const auto& path : manager.registeredDatabasePaths())
        DatabaseManager::queue().sync([&] { DatabaseManager::closeConnectionInternal(path.string()); });
    DatabaseManager::queue().sync([] {});
}

} // namespace
} // namespace vantorel

/*
 * Runs export jobs through an ExportManager and checks their progress, output files, toasts and
 * failure lines. The ExportJobs fixture swaps the static save presenter for one that answers from
 * panelAnswer, and collects toasts from the notification center. Most tests hand a job to begin,
 * wait for the manager to go idle and process events before reading the results. The tests of
 * overlap, cancellation and shutdown hold a job at a known point instead, so that their outcome
 * does not hang on timing.
 */
#include <atomic>
#include <fstream>
#include <ranges>
#include <regex>
#include <sstream>

#include <QSettings>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "app/engines/VideoImportFixture.h"
#include "log/Breadcrumbs.h"
#include "engines/export/ClipFootage.h"
#include "engines/export/ExportManager.h"
#include "import/Sportscode.h"
#include "services/AppLanguage.h"
#include "services/NotificationCenter.h"
#include "ui/GlobalToast.h"

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
    // Binary mode keeps the bytes as written, which matters for the PDF and for the exact line
    // ends in the CSV checks.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t occurrences(const std::string& text, const std::string& word) {
    size_t count = 0;
    // The search moves on by one character, so overlapping matches count, and so does a word that
    // is the start of a longer one.
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
    return count;
}

// A real analysis, a manager of the test's own, save panels answered by the test, and the toasts
// and failure lines the manager reports.
struct ExportJobs : test::VideoImportFixture {
    ExportManager manager;
    std::vector<ExportSaveRequest> panels;
    // An empty value stands for a panel the user dismissed.
    std::optional<fs::path> panelAnswer;
    // Runs after the request is recorded and before the answer is given, which lets a test act
    // while the job still waits for its panel.
    std::function<void()> whilePanelOpen;
    // savePresenter is static and the replacement captures this fixture, so the earlier one must
    // be put back before the fixture goes away.
    ExportSavePresenter previousPresenter;
    // Serves as the context of the toast connection: when it is destroyed with the fixture, Qt
    // drops the connection and the lambda can no longer reach toasts.
    QObject receiver;
    std::vector<QString> toasts;

    void SetUp() override {
        VideoImportFixture::SetUp();
        previousPresenter = ExportManager::savePresenter;
        ExportManager::savePresenter = [this](const ExportSaveRequest& request,
                                              std::function<void(std::optional<fs::path>)> done) {
            panels.push_back(request);
            if (whilePanelOpen) whilePanelOpen();
            // The answer is given before the presenter returns, so no event loop or user is
            // needed.
            done(panelAnswer);
        };
        QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted, &receiver,
                         [this](const QString& name, const QVariantMap& info) {
                             if (name == QLatin1String(kGlobalToastNotification)) toasts.push_back(info["message"].toString());
                         });
    }
    void TearDown() override {
        ExportManager::savePresenter = previousPresenter;
        VideoImportFixture::TearDown();
    }

    // Runs the job to its end and lets the toast it may post arrive.
    void run(ExportManager::Job job) {
        manager.begin(std::move(job));
        ASSERT_TRUE(manager.waitForIdle());
        // Idle means the job has ended, but its toast may still be queued for this thread, so a
        // few rounds of events are run before a test reads toasts.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    void runExport(const ExportOptions& options, const std::vector<Clip>& clips, const std::vector<Moment>& moments) {
        // The options, clips and moments are copied into the job, so it does not lean on the
        // caller's temporaries while it runs.
        run([&, options, clips, moments] {
            manager.runExport(options, clips, moments, std::nullopt, bundle.projectId,
                              {database.get(), bundle, std::nullopt});
        });
    }
    // Breadcrumbs outlive a single test, so callers compare this count with one taken beforehand
    // rather than with zero.
    static size_t failureLines() {
        return std::ranges::count_if(Breadcrumbs::shared().snapshot(),
                                     [](const std::string& line) { return line.find("export failed: ") != std::string::npos; });
    }
    static ExportOptions format(VideoExportFormat f, ExportContent content = ExportContent::selectedClips) {
        ExportOptions options;
        options.format = f;
        options.content = content;
        return options;
    }
    Clip sampleClip() {
        Clip c;
        c.id = "C1";
        // The comma and the quotation marks force the CSV writer to quote the field and double the
        // inner quotes.
        c.title = "Press break, \"short\"";
        c.startTimeMs = 75000;
        // The length is 95500 - 75000 = 20500 ms, which the exports show as 0:20, with the half
        // second dropped.
        c.endTimeMs = 95500;
        c.tags = {"zone", "press"};
        return c;
    }
};

} // namespace

TEST(ExportVocabulary, RawValuesContainerRuleAndDefaults) {
    EXPECT_EQ(toString(ExportContent::fullGame), "Full Game");
    // Each quality must survive the trip to its string and back.
    for (auto q : kAllVideoQualities) EXPECT_EQ(videoQualityFromString(toString(q)), q);

    struct Case {
        const char* stored;
        VideoQuality quality;
        const char* extension;
    };
    // The quality can override the stored format: original gives mov even when MP4 is stored. An
    // unknown stored value such as webm falls back to mp4.
    const Case cases[] = {{"MOV", VideoQuality::high, "mov"},
                          {"MP4", VideoQuality::original, "mov"},
                          {"MP4", VideoQuality::low, "mp4"},
                          {"webm", VideoQuality::medium, "mp4"}};
    QSettings settings;
    // These settings are shared with whatever else reads this key, so the earlier value is kept
    // and put back after the loop.
    const QVariant previous = settings.value(kDefaultExportFormatKey);
    for (const auto& c : cases) {
        settings.setValue(kDefaultExportFormatKey, c.stored);
        EXPECT_EQ(movieExtension(c.quality), c.extension) << c.stored << " " << toString(c.quality);
    }
    settings.setValue(kDefaultExportFormatKey, previous);

    const ExportOptions options;
    EXPECT_EQ(options.format, VideoExportFormat::video);
    EXPECT_EQ(options.content, ExportContent::allMoments);
    EXPECT_EQ(options.selectedAngles, std::vector<int>{0});
    EXPECT_TRUE(options.includesSound && !options.mergeClips && !options.destinationFolder);
    EXPECT_EQ(std::string(ExportError::cancelled().what()), "Export cancelled");
    EXPECT_EQ(ExportError::cancelled().message("fr"), "Exportation annulée");
    EXPECT_EQ(ExportError::noFootageInRange().message("es"), "El tiempo del clip no está en el vídeo de su partido");
}

TEST_F(ExportJobs, ProgressIsTheFractionOfItemsDone) {
    struct Case {
        int current, total;
        double percentage;
    };
    // A total of zero or less gives 0.0 instead of a division, while 1 of 4 gives 0.25. The item
    // numbers themselves are passed through unchanged, even the total of -1.
    for (const auto& c : {Case{0, 0, 0.0}, Case{3, -1, 0.0}, Case{1, 4, 0.25}, Case{1, 1, 1.0}}) {
        manager.updateProgress("Phase", c.current, c.total);
        EXPECT_EQ(manager.progress().percentage, c.percentage) << c.current << "/" << c.total;
        EXPECT_EQ(manager.progress().currentItem, c.current);
        EXPECT_EQ(manager.progress().totalItems, c.total);
    }
    EXPECT_EQ(manager.progress().currentPhase, "Phase");
}

TEST_F(ExportJobs, ASecondJobWhileOneRunsIsDroppedWithoutAWord) {
    // Atomic because the test's thread and the job's thread both use them.
    std::atomic<bool> release = false;
    std::atomic<bool> secondRan = false;
    const auto linesBefore = failureLines();
    // This job spins until release is set, which keeps the manager busy for as long as the test
    // needs.
    manager.begin([&] {
        manager.updateProgress("First", 1, 2);
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    EXPECT_TRUE(manager.isExporting());
    // The first phase has to be showing before the second job is offered, or the checks below
    // could not tell whether that job disturbed it.
    ASSERT_TRUE(waitUntil([&] { return manager.progress().currentPhase == "First"; }));
    manager.begin([&] {
        secondRan = true;
        // Had this job run, the throw would leave an error, a toast and a failure line, each of
        // which is checked for below.
        throw ExportError::exportFailed();
    });
    EXPECT_EQ(manager.progress().currentPhase, "First");
    EXPECT_EQ(manager.progress().percentage, 0.5);
    // Must come before waitForIdle, since the first job cannot end without it.
    release = true;
    ASSERT_TRUE(manager.waitForIdle());
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(secondRan);
    EXPECT_TRUE(manager.progress().isComplete);
    EXPECT_FALSE(manager.progress().error);
    EXPECT_TRUE(toasts.empty());
    EXPECT_EQ(failureLines(), linesBefore);
}

TEST_F(ExportJobs, CancellationsAreRecordedButNeverReported) {
    const auto linesBefore = failureLines();
    // cancelFirst makes the job wait for the cancel request before it fails, so the failure is
    // certain to come after it.
    struct Case {
        const char* name;
        bool cancelFirst;
        std::function<void()> fail;
    };
    // The second case throws an ordinary disk error. Because a cancel was requested first, it must
    // still end as a cancellation and not as a failure.
    const Case cases[] = {
        {"dismissed panel", false, [] { throw ExportError::cancelled(); }},
        {"write failure after cancel", true,
         [] { throw fs::filesystem_error("write", std::make_error_code(std::errc::no_space_on_device)); }},
    };
    for (const auto& c : cases) {
        std::atomic<bool> cancelled = false;
        // The job borrows c and cancelled by reference, so it has to finish before this pass of
        // the loop ends. waitForIdle sees to that.
        manager.begin([&] {
            if (c.cancelFirst) {
                while (!manager.isCancelRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            cancelled = true;
            c.fail();
        });
        // Called after begin, so that the request is aimed at the job now running.
        if (c.cancelFirst) manager.cancel();
        ASSERT_TRUE(manager.waitForIdle()) << c.name;
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        EXPECT_TRUE(cancelled);
        EXPECT_FALSE(manager.isExporting());
        EXPECT_TRUE(manager.progress().isComplete);
        EXPECT_TRUE(manager.progress().wasCancelled()) << c.name;
        // The message is the cancellation's own in both cases, so the text of the disk error does
        // not reach the user.
        EXPECT_EQ(manager.progress().errorMessage(), "Export cancelled");
    }
    EXPECT_TRUE(toasts.empty());
    EXPECT_EQ(failureLines(), linesBefore);
}

TEST_F(ExportJobs, AFailedJobIsLoggedByItsCodeAndToastedInTheChosenLanguage) {
    const auto linesBefore = failureLines();
    // Built outside the job so that its what() text can be compared with the progress message and
    // the toast.
    const std::filesystem::filesystem_error failure("cannot write", std::make_error_code(std::errc::permission_denied));
    run([&] { throw failure; });
    EXPECT_FALSE(manager.progress().wasCancelled());
    EXPECT_EQ(manager.progress().errorMessage(), failure.what());
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], AppLanguage::string("Export failed: %@", std::nullopt, {std::string(failure.what())}));
    // Exactly one new line is required, which also ensures that the search below finds something
    // to dereference.
    ASSERT_EQ(failureLines(), linesBefore + 1);
    const auto crumbs = Breadcrumbs::shared().snapshot();
    // The breadcrumbs are the process's: an earlier test's failure may stand before this one.
    const auto line = *std::ranges::find_if(crumbs | std::views::reverse,
                                            [](const std::string& l) { return l.find("export failed: ") != std::string::npos; });
    // The line names the error code's category and value: permission_denied is 13 in the generic
    // category.
    EXPECT_NE(line.find("export failed: generic 13"), std::string::npos) << line;

    run([] { throw ExportError::noFootageInRange(); });
    ASSERT_EQ(toasts.size(), 2u);
    // The toast wraps the error's text in a longer sentence, so the translated text is looked for
    // inside it.
    EXPECT_TRUE(toasts[1].contains(QString::fromStdString(AppLanguage::lookup(ExportError::text(ExportError::Kind::noFootageInRange)))));
}

TEST_F(ExportJobs, PlaylistFileFormatEndsAtOnceWithoutAPanel) {
    // This format has nothing to write here, so the job ends as a success with its progress
    // untouched: no phase, no items and no output path.
    runExport(format(VideoExportFormat::playlistFile), {sampleClip()}, {});
    EXPECT_TRUE(panels.empty());
    EXPECT_FALSE(manager.lastOutputURL());
    EXPECT_TRUE(manager.progress().isComplete);
    EXPECT_FALSE(manager.progress().error);
    EXPECT_TRUE(manager.progress().currentPhase.empty());
    EXPECT_EQ(manager.progress().totalItems, 0);
}

TEST_F(ExportJobs, EachDataFormatIsWrittenWhereTheUserChoseAndReadsBack) {
    const Clip clip = sampleClip();
    // With no end timestamp this moment shows how an open one is written: its end becomes 0 in
    // both CSV and JSON, and the CSV duration stays empty.
    Moment open;
    open.id = "M1";
    open.momentCategory = "Rebound";
    open.startTimestampMs = 1200;
    open.notes = "weak side, late";

    struct Case {
        VideoExportFormat format;
        const char* extension;
        const char* endPhase;
    };
    for (const auto& c : {Case{VideoExportFormat::csv, "csv", "CSV export complete"},
                          Case{VideoExportFormat::json, "json", "JSON export complete"},
                          Case{VideoExportFormat::xml, "xml", "XML export complete"},
                          Case{VideoExportFormat::pdf, "pdf", "PDF export complete"}}) {
        // Cleared for each format so that the count of one panel below belongs to this pass.
        panels.clear();
        const fs::path target = root / (std::string("out.") + c.extension);
        // The file already exists, so the export has to replace it. Old text left behind would
        // break the parsing and the content checks.
        std::ofstream(target) << "an older file";
        panelAnswer = target;
        auto options = format(c.format);
        options.destinationFolder = root.path();
        runExport(options, {clip}, {open});
        ASSERT_FALSE(manager.progress().error) << manager.progress().errorMessage();
        ASSERT_EQ(panels.size(), 1u);
        // The proposed name is made of the date, six further digits and the format's extension.
        // The digits change from run to run, so a pattern is matched instead of a fixed name.
        EXPECT_TRUE(std::regex_match(panels[0].proposedName,
                                     std::regex(std::string(R"(Export_\d{4}-\d\d-\d\d_\d{6}\.)") + c.extension)))
            << panels[0].proposedName;
        // The destination folder decides where the panel opens, while the path the panel answers
        // with decides where the file goes.
        EXPECT_EQ(panels[0].directory, root.path());
        EXPECT_EQ(manager.lastOutputURL(), target);
        EXPECT_EQ(manager.progress().currentPhase, AppLanguage::utf8(c.endPhase));
        EXPECT_EQ(manager.progress().percentage, 1.0);
        // A leftover partial file would mean that the finished output was not moved into place or
        // cleaned up.
        EXPECT_FALSE(fs::exists(target.string() + ".partial"));

        const std::string text = readFile(target);
        switch (c.format) {
        case VideoExportFormat::csv:
            // The inner quotes are doubled, the tags are joined with a semicolon and a space, and
            // 20500 ms reads 0:20.
            EXPECT_NE(text.find("Clip,C1,\"Press break, \"\"short\"\"\",75000,95500,0:20,\"zone; press\"\n"),
                      std::string::npos);
            EXPECT_NE(text.find("Moment,M1,\"Rebound\",1200,0,,\"weak side, late\"\n"), std::string::npos);
            break;
        case VideoExportFormat::json: {
            const auto json = nlohmann::json::parse(text);
            EXPECT_EQ(json["project_id"], bundle.projectId);
            EXPECT_EQ(json["clips"][0]["duration"], "0:20");
            EXPECT_EQ(json["moments"][0]["end_ms"], 0);
            break;
        }
        case VideoExportFormat::xml: {
            pugi::xml_document document;
            // Parsing the file and reading values back checks the escaping as well, since the
            // title contains quotation marks.
            ASSERT_TRUE(document.load_string(text.c_str()));
            const auto project = document.child("vantorel_export").child("project");
            EXPECT_EQ(std::string(project.attribute("id").value()), bundle.projectId);
            EXPECT_EQ(std::string(project.child("clips").child("clip").child_value("title")), clip.title);
            EXPECT_EQ(std::string(project.child("moments").child("moment").child_value("notes")), *open.notes);
            break;
        }
        default: {
            EXPECT_TRUE(text.starts_with("%PDF-"));
            EXPECT_NE(text.find("/MediaBox [0 0 612.000000 792.000000]"), std::string::npos) << "US Letter";
            // The search for /Type /Page also hits /Type /Pages, so those hits are taken off: one
            // page and one page tree give 2 - 1 = 1.
            EXPECT_EQ(occurrences(text, "/Type /Page") - occurrences(text, "/Type /Pages"), 1u) << "one page";
        }
        }
    }
}

// The content choice picks the XML dialect: allMoments gives SportsCode, while the selected clips
// of the test above give a vantorel_export document.
TEST_F(ExportJobs, WholeGameXmlIsSportscodeWithTheStoredLayersAndNotes) {
    const std::string game = gameId();
    const auto first = database->createTag("M-1", game, "Drive", 1000, 4000, "#ff0000", std::nullopt).value();
    const auto second = database->createTag("M-2", game, "Post up", 6000, 9000, std::nullopt, std::nullopt).value();
    // Layers and notes are not part of the moment passed to the export. They are stored under its
    // id, so the job has to fetch them from the database.
    ASSERT_TRUE(database->addLayer(first.id, "Result", "Made", std::nullopt));
    ASSERT_TRUE(database->createNote(first.id, game, "Good spacing", {}, std::nullopt));
    ASSERT_TRUE(database->addLayer(second.id, "Result", "Missed", std::nullopt));
    panelAnswer = root / "game.xml";

    // Only the moments passed are written, whatever else the game holds.
    runExport(format(VideoExportFormat::xml, ExportContent::allMoments), {sampleClip()}, {first});
    ASSERT_FALSE(manager.progress().error) << manager.progress().errorMessage();
    // Reading the file with the app's own importer shows that an export can be imported again.
    const auto parsed = Sportscode::parse(readFile(root / "game.xml"));
    ASSERT_TRUE(parsed) << "not SportsCode XML";
    // One instance, although a clip was passed too and the game holds a second moment.
    ASSERT_EQ(parsed->instances.size(), 1u);
    EXPECT_EQ(parsed->instances[0].code, "Drive");
    // The stored note comes back as the free text, and the layer's value, Made, as a label's text.
    EXPECT_EQ(parsed->instances[0].freeText, "Good spacing");
    ASSERT_EQ(parsed->instances[0].labels.size(), 1u);
    EXPECT_EQ(parsed->instances[0].labels[0].text, "Made");
}

TEST_F(ExportJobs, ADismissedPanelOrAFailedWriteLeavesNoFile) {
    // No answer from the panel counts as a cancellation, so no toast is expected.
    panelAnswer = std::nullopt;
    runExport(format(VideoExportFormat::csv), {sampleClip()}, {});
    EXPECT_TRUE(manager.progress().wasCancelled());
    EXPECT_FALSE(manager.lastOutputURL());
    EXPECT_TRUE(toasts.empty());

    // The folder does not exist, so the write fails after the panel has been answered, which makes
    // this an error and not a cancellation.
    const fs::path unwritable = root / "no such folder" / "out.json";
    panelAnswer = unwritable;
    runExport(format(VideoExportFormat::json), {sampleClip()}, {});
    EXPECT_FALSE(manager.progress().wasCancelled());
    EXPECT_TRUE(manager.progress().error);
    EXPECT_FALSE(manager.lastOutputURL());
    // The one toast comes from the failed write, as the dismissed panel before it added none.
    EXPECT_EQ(toasts.size(), 1u);
    // The missing folder must not be created as a side effect of the attempt.
    EXPECT_FALSE(fs::exists(unwritable.parent_path()));
}

TEST_F(ExportJobs, CancellingADataExportStillWritesItsFile) {
    panelAnswer = root / "kept.csv";
    // The cancel request arrives while the panel is open, before the answer. The answer still
    // wins: the file is written and the job ends without an error.
    whilePanelOpen = [this] { manager.cancel(); };
    runExport(format(VideoExportFormat::csv), {sampleClip()}, {});
    EXPECT_FALSE(manager.progress().error);
    EXPECT_EQ(manager.lastOutputURL(), root / "kept.csv");
    EXPECT_TRUE(fs::exists(root / "kept.csv"));
}

TEST_F(ExportJobs, AManagerThatEndsWhileItsPanelIsOpenLetsTheJobGoAndIgnoresTheLateAnswer) {
    std::function<void(std::optional<fs::path>)> lateAnswer;
    // Keeps the callback without calling it, so the export stays waiting for its panel. TearDown
    // replaces this presenter, which refers to locals of the test.
    ExportManager::savePresenter = [&](const ExportSaveRequest&, std::function<void(std::optional<fs::path>)> done) {
        lateAnswer = std::move(done);
    };
    auto owned = std::make_unique<ExportManager>();
    // The job uses a plain pointer because reset empties owned before the manager is destroyed,
    // while the job may still be running.
    ExportManager* ending = owned.get();
    ending->begin([ending] { ending->exportCSV(ExportOptions{}, {}, {}); });
    // Once the callback is held, the job has reached its panel, the state in which the manager is
    // to be destroyed.
    ASSERT_TRUE(waitUntil([&] { return bool(lateAnswer); }));
    owned.reset(); // returns: the waiting job is let go as if dismissed
    // The manager no longer exists here, so the callback has to cope without it, and the path it
    // is given must not lead to a file.
    lateAnswer(root / "late.csv");
    EXPECT_FALSE(fs::exists(root / "late.csv"));
}

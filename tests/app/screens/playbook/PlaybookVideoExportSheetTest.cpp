// The playbook's movie export: what it proposes, what it offers, and that it outlives its sheet.
#include <atomic>
#include <fstream>
#include <thread>

#include <gmock/gmock.h>

#include <QCoreApplication>

#include "PlaybookWindowFixture.h"
#include "engines/export/ExportManager.h"
#include "screens/export/VideoExportOptionsSection.h"
#include "screens/playbook/PlaybookVideoExportSheet.h"
#include "ui/ToastManager.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

struct PlaybookVideoExportSheetTest : PlaybookWindowFixture {
    // These hooks are static and outlive a test, so their values are taken at construction, before
    // SetUp replaces them.
    decltype(FilePanels::present) previousPanels = FilePanels::present;
    PlaybookVideoExportSheet::Exporter previousExporter = PlaybookVideoExportSheet::exporter;
    decltype(PlaybookVideoExportSheet::reveal) previousReveal = PlaybookVideoExportSheet::reveal;
    std::vector<std::string> proposed;
    std::vector<std::filesystem::path> revealed;
    int dismissed = 0;
    // The panel answers with this path whatever name was proposed, so the proposed name is checked
    // apart from the file written.
    std::filesystem::path movie = root / "out.mp4";

    void SetUp() override {
        PlaybookWindowFixture::SetUp();
        FilePanels::present = [this](const FilePanel& panel, auto answer) {
            proposed.push_back(panel.proposedName.toStdString());
            answer(movie);
        };
        PlaybookVideoExportSheet::reveal = [this](const std::filesystem::path& file) { revealed.push_back(file); };
    }
    void TearDown() override {
        // Comes first because a running export may still go through the hooks put back below.
        ExportManager::shared().waitForIdle();
        FilePanels::present = previousPanels;
        PlaybookVideoExportSheet::exporter = previousExporter;
        PlaybookVideoExportSheet::reveal = previousReveal;
        PlaybookWindowFixture::TearDown();
    }
    std::unique_ptr<PlaybookVideoExportSheet> sheet() {
        // Dismissal is merely counted and does not destroy the sheet, so a test can go on asking a
        // sheet that has been dismissed.
        return std::make_unique<PlaybookVideoExportSheet>(*manager, [this] { ++dismissed; });
    }
};

TEST_F(PlaybookVideoExportSheetTest, TheSuggestedNameReplacesCharactersFilesCannotHold) {
    // The slash becomes a dash, while the colon and question mark become underscores; the quality
    // picks the extension.
    EXPECT_EQ(PlaybookVideoExportSheet::suggestedFileName("A/B: C?", VideoQuality::high), "A-B_ C_.mp4");
    // Six forbidden characters give six underscores. The backslash is among them, unlike the
    // forward slash above.
    EXPECT_EQ(PlaybookVideoExportSheet::suggestedFileName("Set*|\"<>\\", VideoQuality::original), "Set______.mov");
}

TEST_F(PlaybookVideoExportSheetTest, WhatItOffersFollowsTheScopeAndThePlaylist) {
    // With no playbook open the name and labels fall back to general wording, and neither scope
    // has anything to export.
    manager->saving().closePlaybook();
    auto closed = sheet();
    EXPECT_EQ(closed->playbookName(), "Playbook");
    EXPECT_EQ(closed->scopeLabel(PlaybookVideoExportSheet::Scope::wholePlaybook), "Whole playbook — 0 playlists");
    EXPECT_EQ(closed->scopeLabel(PlaybookVideoExportSheet::Scope::selectedPlaylist), "This playlist");
    EXPECT_FALSE(closed->canExport());
    closed->setScope(PlaybookVideoExportSheet::Scope::wholePlaybook);
    EXPECT_FALSE(closed->canExport());
    closed.reset();

    ASSERT_TRUE(manager->saving().createDefaultPlaybook("Film Room"));
    open(addPlaylist("Slides", 0, {slide("S", 0)}));
    auto slides = sheet();
    EXPECT_EQ(slides->scopeLabel(PlaybookVideoExportSheet::Scope::wholePlaybook), "Whole playbook — 1 playlist");
    EXPECT_EQ(slides->scopeLabel(PlaybookVideoExportSheet::Scope::selectedPlaylist), "This playlist — Slides");
    EXPECT_TRUE(slides->canExport());
    EXPECT_FALSE(slides->offersSound());
    EXPECT_FALSE(slides->offersVoiceNotes());
    // The whole playbook offers sound although its one playlist is the same slides, so this answer
    // does not come from looking at that playlist alone.
    slides->setScope(PlaybookVideoExportSheet::Scope::wholePlaybook);
    EXPECT_TRUE(slides->offersSound());
}

TEST_F(PlaybookVideoExportSheetTest, UnreadableVoiceNotesWarnOnceAndTheMovieIsRevealed) {
    open(addPlaylist("Drills", 3));
    ToastManager toasts(true);
    std::optional<PlaylistVideoExportChoices> used;
    PlaybookVideoExportSheet::exporter = [&](const auto& items, const auto& choices, const auto& to, const auto& progress, auto*) {
        used = choices;
        progress("Writing", 0.5);
        std::ofstream(to) << "movie";
        std::vector<std::string> names;
        for (const auto& item : items) names.push_back(std::get<VideoExportItem::Footage>(item.kind).title);
        return names;
    };
    auto exporting = sheet();
    exporting->startExport();
    ASSERT_TRUE(ExportManager::shared().waitForIdle());
    // The manager being idle means the work is done, not that the sheet has heard of it; that
    // takes a turn of the event loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(proposed, std::vector<std::string>{"Drills.mp4"});
    ASSERT_TRUE(used);
    EXPECT_FALSE(used->includesVoiceNotes); // no clip carries one
    // The log gives the number of names returned, 3, while the toast lists them in playlist order.
    EXPECT_THAT(lastLog(), testing::HasSubstr("playbook export: 3 voice note(s) could not be read"));
    EXPECT_THAT(toasts.toastMessage().toStdString(), testing::HasSubstr("Clip 0, Clip 1, Clip 2"));
    EXPECT_EQ(revealed, std::vector<std::filesystem::path>{movie});
    EXPECT_EQ(dismissed, 1);
}

TEST_F(PlaybookVideoExportSheetTest, ClosingTheSheetMidExportLetsTheMovieFinishWarnAndShow) {
    open(addPlaylist("Drills", 2));
    ToastManager toasts(true);
    // Atomic because the test and the exporter touch them from different threads. started tells
    // the test that the exporter was entered, release lets it go on, and fail chooses how it ends.
    std::atomic<bool> started = false, release = false, fail = false;
    PlaybookVideoExportSheet::exporter = [&](const auto&, const auto&, const auto& to, const auto&, TaskCancellation*)
        -> std::vector<std::string> {
        started = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Read after the release, so a failing run is held open just as long as a successful one.
        if (fail) throw ExportError::exportFailed();
        std::ofstream(to) << "movie";
        return {"Clip 1"};
    };
    const auto runUntilStarted = [&](PlaybookVideoExportSheet& on) {
        // Both flags are reset before each run. A release left true from the run before would let
        // the exporter finish before the test could act on the sheet.
        started = release = false;
        on.startExport();
        while (!started) QCoreApplication::processEvents();
    };
    auto exporting = sheet();
    runUntilStarted(*exporting);
    EXPECT_TRUE(exporting->isExporting());
    auto second = sheet(); // a reopened sheet cannot start another
    second->startExport();
    // Still one proposal: the second sheet is turned away before the save panel is asked.
    EXPECT_EQ(proposed.size(), 1u);
    EXPECT_FALSE(second->findChild<ExportSheetFooter*>()->exportButton()->isEnabled());
    second.reset();

    // Cancel closes the sheet and nothing more.
    exporting->cancel();
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(ExportManager::shared().isExporting());
    // The exporter was blocked until here, so the checks above saw an export that was truly under
    // way.
    release = true;
    ASSERT_TRUE(ExportManager::shared().waitForIdle());
    QCoreApplication::processEvents();
    EXPECT_TRUE(std::filesystem::exists(movie));
    EXPECT_EQ(revealed, std::vector<std::filesystem::path>{movie});
    EXPECT_THAT(toasts.toastMessage().toStdString(), testing::HasSubstr("Clip 1"));
    // The sheet object is still alive here, so it must learn that the export it was closed on has
    // ended.
    EXPECT_FALSE(exporting->isExporting());

    // The sheet gone altogether: the movie is still written and shown.
    std::filesystem::remove(movie);
    runUntilStarted(*exporting);
    // Destroyed while the exporter is still held, so what follows the export cannot depend on the
    // sheet.
    exporting.reset();
    release = true;
    ASSERT_TRUE(ExportManager::shared().waitForIdle());
    QCoreApplication::processEvents();
    EXPECT_TRUE(std::filesystem::exists(movie));
    // One reveal from the first run and one from this one.
    EXPECT_EQ(revealed.size(), 2u);

    // A failure with no sheet left to show it is told in a toast.
    auto failing = sheet();
    // Set before the start, so the exporter is sure to see it once released.
    fail = true;
    runUntilStarted(*failing);
    failing.reset();
    release = true;
    ASSERT_TRUE(ExportManager::shared().waitForIdle());
    QCoreApplication::processEvents();
    EXPECT_THAT(toasts.toastMessage().toStdString(), testing::HasSubstr("Export failed"));
    // A failed export reveals nothing, so the count stays at 2.
    EXPECT_EQ(revealed.size(), 2u);
}

TEST_F(PlaybookVideoExportSheetTest, AFailedExportStaysOpenWithItsErrorUntilTheNextStart) {
    open(addPlaylist("Drills", 1));
    PlaybookVideoExportSheet::exporter = [](const auto&, const auto&, const auto&, const auto&, auto*) -> std::vector<std::string> {
        throw ExportError::exportFailed();
    };
    auto failing = sheet();
    failing->startExport();
    ASSERT_TRUE(ExportManager::shared().waitForIdle());
    QCoreApplication::processEvents();
    ASSERT_TRUE(failing->error());
    // A failure neither dismisses the sheet nor reveals a file, which leaves the error in view.
    EXPECT_EQ(dismissed, 0);
    EXPECT_TRUE(revealed.empty());
    // The panel now answers as if cancelled, so no new export begins. The old error must be
    // cleared by the start itself, not by a later success.
    FilePanels::present = [](const FilePanel&, auto answer) { answer(std::nullopt); };
    failing->startExport();
    EXPECT_FALSE(failing->error());
    EXPECT_FALSE(failing->isExporting());
}

} // namespace

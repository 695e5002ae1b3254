/*
 * Checks the notes that record unfinished output in a ledger folder, and the sweep that later
 * deletes what is still noted. A note lasts as long as its object, so a forked child that exits
 * without destructors plays the killed run. The ledger folder is a static setting shared by the
 * tests, so each one sets it before making notes.
 */
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/Leftovers.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Clears the shared setting on the way out. Declared after the TempDir, it is destroyed first, so
// the setting does not outlive the folder.
struct LedgerFolder {
    explicit LedgerFolder(const fs::path& folder) { Leftovers::setLedgerFolder(folder); }
    ~LedgerFolder() { Leftovers::setLedgerFolder(std::nullopt); }
};

TEST(Leftovers, WhatAKilledRunNotedGoesAtTheNextStartAndNothingElse) {
    test::TempDir dir;
    const LedgerFolder ledger(dir / "ledger");
    const fs::path partial = dir / "Game.mp4.partial";
    const fs::path work = dir / "playlist-export-1234";
    const fs::path finished = dir / "Done.mp4.partial";
    const fs::path userFile = dir / "Game.mp4";
    const fs::path outside = dir / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "keep.txt") << "keep";
    std::ofstream(userFile) << "the user's movie";

    // A run that ends normally drops its note with the work.
    {
        const Leftovers::Note note(finished);
        std::ofstream(finished) << "x";
        fs::rename(finished, dir / "Done.mp4");
    }
    // A run killed midway: its notes stay, and so do its files.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The array is not deleted and _exit runs no destructors, so the notes stay in the ledger.
        auto* keptNotes = new Leftovers::Note[3]{Leftovers::Note(partial), Leftovers::Note(work),
                                                 Leftovers::Note(userFile)}; // no ".partial": never noted
        (void)keptNotes;
        std::ofstream(partial) << "half a movie";
        fs::create_directories(work / "slides");
        std::ofstream(work / "slides/slide-0.mov") << "x";
        fs::create_symlink(outside, work / "link-out");
        ::_exit(0);
    }
    int status = 0;
    // The child must have ended before the sweep, with its files complete.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_TRUE(fs::exists(partial));

    // Two go: the partial file and the work folder. The finished note was dropped, and the user's
    // file was not noted.
    EXPECT_EQ(Leftovers::sweep(), 2u);
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_FALSE(fs::exists(work));
    EXPECT_TRUE(fs::exists(outside / "keep.txt")) << "a link inside a work folder is never followed";
    EXPECT_TRUE(fs::exists(userFile));
    EXPECT_TRUE(fs::exists(dir / "Done.mp4"));
    EXPECT_TRUE(fs::is_empty(dir / "ledger"));
    EXPECT_EQ(Leftovers::sweep(), 0u);
}

TEST(Leftovers, WithoutALedgerNothingIsNotedOrSwept) {
    test::TempDir dir;
    Leftovers::setLedgerFolder(std::nullopt);
    const fs::path partial = dir / "x.partial";
    { const Leftovers::Note note(partial); }
    EXPECT_EQ(Leftovers::sweep(), 0u);
    EXPECT_TRUE(Leftovers::isLeftoverName("/tmp/playlist-export-abc"));
    // The ".partial" part counts even when another extension follows it.
    EXPECT_TRUE(Leftovers::isLeftoverName("/home/u/.Game.mp4.partial.mp4"));
    EXPECT_FALSE(Leftovers::isLeftoverName("/home/u/Game.mp4"));
}

} // namespace
} // namespace vantorel

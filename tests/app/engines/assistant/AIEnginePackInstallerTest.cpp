/*
 * Checks how engine pack versions are ordered, found on disk and reported to the user. Version
 * folders are built under a temporary engine root, and the installer's static functions are asked
 * which one counts as installed. The status and cancel checks use two installer objects instead:
 * one built with defaults, and one told it can run the pack, which is pushed through its phases by
 * hand so no download is needed.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "engines/assistant/AIEnginePackInstaller.h"
#include "testing/TempDir.h"

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

// Without the interpreter the bin folder still exists, so only the python file tells a finished
// install from a partial one. The file gets no execute permission, so its presence has to be
// enough.
void installFolder(const fs::path& root, const std::string& version, bool withInterpreter) {
    const fs::path bin = root / version / "engine/.venv/bin";
    fs::create_directories(bin);
    if (withInterpreter) std::ofstream(bin / "python") << "#!/bin/sh\n";
}

} // namespace

TEST(AIEnginePackInstaller, VersionsCompareDigitRunsByValue) {
    struct Case {
        const char* version;
        const char* than;
        bool newer;
    };
    // As text "1.10" sorts before "1.9"; by value 10 is greater than 9. A leading zero changes
    // nothing, so 010 still beats 9, and a longer version beats its own prefix.
    const Case cases[] = {
        {"1.10", "1.9", true}, {"1.9", "1.10", false}, {"2.0", "1.99", true}, {"1.10", "1.10", false},
        {"1.010", "1.9", true}, {"1.2.1", "1.2", true}, {"1.2", "1.2.1", false}, {"1.2b", "1.2a", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AIEnginePackInstaller::isNewer(c.version, c.than), c.newer) << c.version << " vs " << c.than;
    std::vector<std::string> versions{"1.9", "1.10", "0.8", "1.10.1"};
    AIEnginePackInstaller::sortNewestFirst(versions);
    EXPECT_EQ(versions, (std::vector<std::string>{"1.10.1", "1.10", "1.9", "0.8"}));
}

TEST(AIEnginePackInstaller, TheInstalledVersionIsTheNewestFolderHoldingTheInterpreter) {
    test::TempDir dir;
    const fs::path root = dir / "Vantorel/AIEngine";
    EXPECT_FALSE(AIEnginePackInstaller::installedVersion(root)) << "no engine root";
    // 3.0 is higher than the versions added later, so if folder names alone decided, the final
    // answer would be 3.0 and not 1.10.
    installFolder(root, "3.0", false);
    fs::create_directories(root / "2.0.installing");
    EXPECT_FALSE(AIEnginePackInstaller::installedVersion(root));
    installFolder(root, "1.9", true);
    installFolder(root, "1.10", true);
    EXPECT_EQ(AIEnginePackInstaller::installedVersion(root), "1.10");
    EXPECT_EQ(AIEnginePackInstaller::engineRoot(dir.path()), root);
}

TEST(AIEnginePackInstaller, WhereThePackCannotRunItSaysSoAndDoesNothing) {
    AIEnginePackInstaller here;
    EXPECT_FALSE(here.packRunsHere());
    EXPECT_EQ(here.statusText().toStdString(), AIEnginePackInstaller::kUnavailable);
    here.install();
    here.checkForUpdate();
    EXPECT_EQ(here.phase(), AIEnginePackInstaller::Phase{});
    EXPECT_FALSE(here.availableUpdate());

    // Each phase's line where it can run; a fraction is cut, never rounded.
    using Kind = AIEnginePackInstaller::Phase::Kind;
    AIEnginePackInstaller able(nullptr, true);
    // 0.999 is 99.9 percent and must read 99%, so 100% appears only for a complete download. A
    // download without a fraction shows no number.
    const std::pair<AIEnginePackInstaller::Phase, std::string> lines[] = {
        {{Kind::idle}, "Possession analysis + court heatmaps \u2014 one-time ~1.5 GB download"},
        {{Kind::downloading}, "Downloading\u2026"},
        {{Kind::downloading, 0.999}, "Downloading \u2014 99%"},
        {{Kind::downloading, 1.0}, "Downloading \u2014 100%"},
        {{Kind::installing}, "Installing\u2026"},
        {{Kind::failed, std::nullopt, QStringLiteral("The download didn't verify")}, "The download didn't verify"},
    };
    for (const auto& [phase, line] : lines) {
        able.setPhase(phase);
        EXPECT_EQ(able.statusText().toStdString(), line);
    }
    able.setPhase({Kind::installing});
    able.cancel();
    EXPECT_EQ(able.phase().kind, Kind::installing) << "an installation runs on";
    able.setPhase({Kind::downloading, 0.4});
    able.cancel();
    EXPECT_EQ(able.phase().kind, Kind::idle);
}

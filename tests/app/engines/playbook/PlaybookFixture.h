/*
 * Gives playbook tests an isolated manager and ready-made playlist files. SetUp replaces two
 * process-wide hooks, the alert presenter and the save panel, with lambdas that record the call
 * and return an answer set by the test; TearDown restores them. A derived fixture with its own
 * SetUp must call this one first, or the real hooks stay in place. Managers made here share one
 * container folder and one settings file.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <QSettings>

#include "log/Breadcrumbs.h"
#include "engines/playbook/PlaybookManager.h"
#include "playlist/PlaylistFileManifest.h"
#include "ui/Alerts.h"
#include "testing/TempDir.h"

namespace vantorel::test {

// A playbook manager over a container folder and settings of its own in a temporary folder. Alerts
// and the save panel answer from the test and are put back afterwards.
struct PlaybookFixture : ::testing::Test {
    // Declared first because the container and settings paths are built from it, and therefore
    // destroyed last.
    TempDir root;
    std::filesystem::path container = root / "container";
    std::shared_ptr<QSettings> defaults =
        std::make_shared<QSettings>(QString::fromStdString((root / "defaults.ini").string()), QSettings::IniFormat);
    // Read when the fixture is constructed, before SetUp puts its own lambdas in.
    std::function<int(const Alert&)> previousAlerts = Alerts::present;
    decltype(PlaybookManager::chooseSaveLocation) previousChooser = PlaybookManager::chooseSaveLocation;
    std::vector<Alert> alerts;
    int answer = -1;
    std::vector<std::string> panelsAsked;
    // Empty unless a test sets it, so the panel reports that no place was chosen.
    std::optional<std::filesystem::path> panelAnswer;

    void SetUp() override {
        Alerts::present = [this](const Alert& alert) {
            alerts.push_back(alert);
            return answer;
        };
        PlaybookManager::chooseSaveLocation = [this](const std::string& proposed) {
            panelsAsked.push_back(proposed);
            return panelAnswer;
        };
    }
    void TearDown() override {
        // The replacements capture this fixture, so they must not outlive it.
        Alerts::present = previousAlerts;
        PlaybookManager::chooseSaveLocation = previousChooser;
    }

    std::unique_ptr<PlaybookManager> makeManager() {
        return std::make_unique<PlaybookManager>(PlaybookStorage::inFolder(container, defaults));
    }

    // The newest breadcrumb, or an empty string when there is none.
    static std::string lastLog() {
        const auto entries = Breadcrumbs::shared().snapshot();
        return entries.empty() ? "" : entries.back();
    }

    static PlaylistFileManifest playlistFile(std::string name, int clips, std::string format = "vantorel-playlist") {
        PlaylistFileManifest manifest;
        manifest.format = std::move(format);
        manifest.type = PlaylistFileManifest::kStandalone;
        manifest.playlist = {std::move(name), "Teaching", std::nullopt};
        for (int i = 0; i < clips; ++i) {
            PlaylistFileManifest::ClipInfo clip;
            clip.gameId = "G";
            clip.title = "Clip " + std::to_string(i);
            clip.startTimeMs = 1000 * i;
            clip.endTimeMs = 1000 * i + 500;
            // For three clips the orders are 3, 2, 1, so Clip 2 is shown first. Ids stay unset; a
            // test that needs them assigns them.
            clip.displayOrder = clips - i; // stored out of order
            clip.tags = {"Transition", "Press"};
            clip.mediaFilename = "clip_" + std::to_string(i) + ".mov";
            manifest.clips.push_back(clip);
        }
        return manifest;
    }

    // A standalone bundle folder holding the manifest and one clip file.
    std::filesystem::path bundle(const std::string& folderName, const PlaylistFileManifest& manifest) {
        // Writes clip_0.mov whatever the manifest names, so clips with a higher number lack their
        // movie.
        const auto folder = root / "incoming" / folderName;
        std::filesystem::create_directories(folder / "clips");
        manifest.write(folder / "manifest.json");
        std::ofstream(folder / "clips" / "clip_0.mov") << "movie";
        return folder;
    }
};

// The whole file as bytes.
inline std::string slurp(const std::filesystem::path& file) {
    // A file that cannot be opened yields an empty string, the same as an empty file.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace vantorel::test

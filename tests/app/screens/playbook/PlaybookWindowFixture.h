#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/engines/playbook/PlaybookFixture.h"
#include "app/screens/video/VideoTestSupport.h"
#include "keys/KeyDispatcher.h"
#include "screens/playbook/PlaybookContent.h"
#include "screens/playbook/PlaybookWindow.h"
#include "screens/playbook/PlaybookWindowController.h"
#include "screens/video/FootageStage.h"
#include "services/WindowUndoStack.h"

namespace vantorel::test {

// A playbook made through the manager in a temporary folder, with playlists whose clips are real
// footage, and a window controller of its own whose windows open only when a test opens them.
struct PlaybookWindowFixture : PlaybookFixture {
    std::unique_ptr<PlaybookManager> manager;
    std::unique_ptr<PlaybookController> controller;

    void SetUp() override {
        PlaybookFixture::SetUp();
        video::FootageStageBase::playerOptions = [] {
            return MediaPlayer::Options{MediaPlayer::VideoOutput::discard, QStringLiteral("null")};
        };
        manager = makeManager();
        ASSERT_TRUE(manager->saving().createDefaultPlaybook("Film Room"));
        controller = std::make_unique<PlaybookController>();
        controller->sharedManager = [this]() -> PlaybookManager& { return *manager; };
        controller->makeManager = [this] { return makeManager(); };
    }
    void TearDown() override {
        controller.reset();
        manager.reset();
        video::FootageStageBase::playerOptions = [] { return MediaPlayer::Options{}; };
        PlaybookFixture::TearDown();
    }

    static PlaylistFileManifest::CustomItemInfo slide(std::string id, int64_t order, double seconds = 3) {
        PlaylistFileManifest::CustomItemInfo item;
        item.id = std::move(id);
        item.itemType = "slide";
        item.title = "Slide " + *item.id;
        item.durationSeconds = seconds;
        item.displayOrder = order;
        return item;
    }

    // A playlist whose clip i ("c<i>") is ordered 10·i, runs 2 s from 10 s·i and has footage unless
    // listed in `withoutFootage`; custom items keep their own orders. Imported and not opened.
    std::string addPlaylist(const std::string& name, int clips,
                            std::vector<PlaylistFileManifest::CustomItemInfo> custom = {},
                            std::vector<int> withoutFootage = {},
                            const std::function<void(PlaylistFileManifest&)>& edit = {}) {
        auto file = playlistFile(name, clips);
        for (int i = 0; i < clips; ++i) {
            auto& clip = file.clips[static_cast<size_t>(i)];
            clip.id = "c" + std::to_string(i);
            clip.displayOrder = 10 * i;
            clip.startTimeMs = 10'000 * i;
            clip.endTimeMs = clip.startTimeMs + 2000;
        }
        file.customItems = std::move(custom);
        if (edit) edit(file);
        const auto folder = root / "incoming" / (name + ".vantorel-playlist");
        std::filesystem::create_directories(folder / "clips");
        file.write(folder / "manifest.json");
        const auto footage = videoClip("playbook_clip.mp4", 2);
        for (int i = 0; i < clips; ++i)
            if (std::ranges::find(withoutFootage, i) == withoutFootage.end())
                std::filesystem::copy_file(footage, folder / "clips" / ("clip_" + std::to_string(i) + ".mov"));
        manager->playlistImport().importPlaylistAt(folder);
        return manager->playlists->back().id;
    }

    void open(const std::string& playlistId) {
        for (const auto& entry : manager->playlists.get())
            if (entry.id == playlistId) manager->loadPlaylistContent(entry);
    }
};

// The fixture whose controller opens real windows, 1400 × 900, with the keys routed as the
// application routes them.
struct PlaybookOpenWindowFixture : PlaybookWindowFixture {
    QPointer<PlaybookWindow> window;

    void SetUp() override {
        PlaybookWindowFixture::SetUp();
        KeyDispatcher::install(*qApp); // as the application has it
        controller->installSceneOpener([this](const QUuid& id) {
            window = new PlaybookWindow(*controller->entry(id), *controller);
            window->resize(1400, 900);
            window->show();
        });
    }
    void TearDown() override {
        delete window.data();
        PlaybookWindowFixture::TearDown();
    }
};

// A window's content over the fixture's manager, without a window; its steps go on `undo`.
struct PlaybookContentFixture : PlaybookWindowFixture {
    WindowUndoStack undo;
    std::unique_ptr<PlaybookContent> content;

    void SetUp() override {
        PlaybookWindowFixture::SetUp();
        manager->setUndoStack(&undo);
        content = std::make_unique<PlaybookContent>(*manager);
    }
    void TearDown() override {
        content.reset();
        PlaybookWindowFixture::TearDown();
    }
    // The selected item's footage has landed on the stage.
    bool landed() {
        return waitVideo([&] { return content->stage().shown().has_value() && !content->stage().loadingKey(); });
    }
};

} // namespace vantorel::test

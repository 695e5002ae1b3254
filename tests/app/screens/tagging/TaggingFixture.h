/*
 * Builds button values and a ready tagging session for tests to drive. The session reaches its
 * surroundings through callbacks that read the fixture's fields on each call, so a test changes a
 * field and then acts on the session. Toasts, notifications, log lines and opened clips are
 * gathered in vectors for checking afterwards. Tests fill the blueprint with useButtons, then
 * press buttons at chosen playhead times and read the moments back from the database.
 */
#pragma once

#include <gmock/gmock.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QSettings>

#include "app/engines/MemoryBlueprintStore.h"
#include "database/DatabaseManager.h"
#include "engines/tagging/MomentBehaviorEngine.h"
#include "engines/blueprints/ProjectBlueprint.h"
#include "project/ProjectLog.h"
#include "screens/tagging/TaggingSession.h"
#include "services/NotificationCenter.h"
#include "state/MomentsSession.h"
#include "services/WindowUndoStack.h"
#include "testing/AnalysisDatabase.h"
#include "testing/ManualScheduler.h"
#include "testing/TempDir.h"
#include "ui/ToastManager.h"

namespace vantorel::test {

// Name and category are the same text and the id is "id-" plus the name, so buttons with different
// names never share an id.
inline MomentButton momentButton(std::string name, std::optional<std::string> hotkey = std::nullopt) {
    MomentButton b;
    b.id = "id-" + name;
    b.name = name;
    b.category = name;
    b.color = "2979ff";
    b.hotkey = std::move(hotkey);
    b.durationType = MomentDurationType::eventBased;
    b.x = 200;
    b.y = 100;
    return b;
}

inline LayerButton layerButton(std::string label, std::string group, std::optional<std::string> hotkey = std::nullopt) {
    LayerButton b;
    b.id = "layer-" + label;
    b.layerType = label;
    b.category = group;
    b.color = "5adc8c";
    b.hotkey = std::move(hotkey);
    return b;
}

// A tagging screen's logic over a real analysis database with one game, a blueprint library in
// memory, a playhead the test moves and a clock the test advances. It records the screen's toasts
// and the notifications it posts.
struct TaggingFixture : ::testing::Test {
    // Declared first because the initialisers of path and settings below build on it; members are
    // initialised in declaration order and destroyed in reverse, so the directory object also
    // outlives them.
    TempDir root;
    std::string path = (root / "project.db").string();
    std::optional<DatabaseManager> database;
    // Holds no database until SetUp has filled the optional above; only then is there an address
    // to give it.
    MomentStore momentStore{nullptr};
    std::string projectId, gameId;
    std::shared_ptr<QSettings> settings =
        std::make_shared<QSettings>(QString::fromStdString((root / "settings.ini").string()), QSettings::IniFormat);
    std::shared_ptr<MemoryBlueprintLibrary> lib = std::make_shared<MemoryBlueprintLibrary>();
    std::shared_ptr<ManualScheduler> clock = std::make_shared<ManualScheduler>();
    MomentBehaviorEngine engine{clock};
    std::unique_ptr<ProjectBlueprint> blueprint;
    MomentsSession session;
    ToastManager toasts;
    WindowUndoStack undo;
    std::unique_ptr<TaggingSession> tagging;

    double playhead = 0;
    bool projectOpen = true;
    std::optional<double> mediaSeconds;
    std::vector<QString> shown;
    std::vector<QString> notifications;
    std::vector<std::string> logged;
    std::vector<std::string> openedClips; // the clips handed to the clip player
    int confirmations = 0;
    bool confirmAnswer = true;
    bool confirmSetting = true;
    std::optional<std::filesystem::path> importFile, exportFile;
    QMetaObject::Connection noticeConnection;

    void SetUp() override {
        auto made = makeAnalysisGame(path, "Tagging", "Basketball");
        database.emplace(std::move(made.database));
        // Points into the optional's own storage, so the database must not be emplaced again or
        // reset while the store is still in use.
        momentStore = MomentStore(&*database);
        projectId = made.projectId;
        gameId = made.gameId;
        blueprint = std::make_unique<ProjectBlueprint>(ProjectBlueprintChoices(settings), &engine, memoryStore(lib));

        // The lambdas capture this rather than values, so changes a test makes to playhead,
        // projectOpen or the file choices after SetUp still take effect. Setting projectOpen to
        // false makes the store null, hasProject false and the game id empty together.
        TaggingEnvironment env;
        env.moments = [this]() -> const MomentStore* { return projectOpen ? &momentStore : nullptr; };
        env.hasProject = [this] { return projectOpen; };
        env.gameId = [this]() -> std::optional<std::string> {
            return projectOpen ? std::optional(gameId) : std::nullopt;
        };
        env.currentTime = [this] { return playhead; };
        // The index is ignored: each one gets the same length, and none while mediaSeconds is
        // unset.
        env.mediaDuration = [this](int) { return mediaSeconds; };
        env.confirm = [this](const QString&, const QString&) {
            ++confirmations;
            return confirmAnswer;
        };
        env.confirmBeforeDelete = [this] { return confirmSetting; };
        env.chooseImportFile = [this] { return importFile; };
        env.chooseExportFile = [this](const Blueprint&) { return exportFile; };
        env.openClipPlayer = [this](const Clip& clip) { openedClips.push_back(clip.id); };
        env.undoStack = &undo;
        tagging = std::make_unique<TaggingSession>(session, engine, *blueprint, toasts, std::move(env));

        // The signal can fire more than once for one toast, so a message is recorded only when its
        // generation is new. Two toasts with the same text but different generations are both
        // kept. The generation is remembered even when no toast is showing.
        QObject::connect(&toasts, &ToastManager::changed, [this] {
            if (toasts.showToast() && lastGeneration != toasts.generation()) shown.push_back(toasts.toastMessage());
            lastGeneration = toasts.generation();
        });
        // The notification centre is shared and outlives the fixture, so the connection is kept
        // for TearDown to cut; otherwise a later post would call a lambda holding a dead this.
        noticeConnection = QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted,
                                            [this](const QString& name, const QVariantMap&) {
                                                if (name == "TagCreated" || name == "ClipCreated")
                                                    notifications.push_back(name);
                                            });
        ProjectLog::observer = [this](const DiagnosticEvent& event) { logged.push_back(event.message); };
    }
    // Global hooks go first, so nothing reports into the fixture while it is taken apart. The
    // session goes before the database because its callbacks hand out a store that points there.
    // An empty job is then run synchronously on the database queue.
    void TearDown() override {
        ProjectLog::observer = nullptr;
        QObject::disconnect(noticeConnection);
        tagging.reset();
        database.reset();
        DatabaseManager::queue().sync([] {});
    }
    int64_t lastGeneration = -1;

    // Replaces the whole library with one default blueprint, dropping what an earlier call set up.
    // The reload is needed because the library is changed directly, behind the back of the
    // ProjectBlueprint.
    void useButtons(std::vector<MomentButton> moments, std::vector<LayerButton> layers = {}) {
        Blueprint b;
        b.id = "bp";
        b.name = "Test";
        b.isDefault = true;
        b.moments = std::move(moments);
        b.layers = std::move(layers);
        lib->blueprints = {b};
        blueprint->reload();
    }
    void pressAt(double seconds, const MomentButton& button) {
        // Has to be set before the toggle, which can ask for the current time through the
        // environment.
        playhead = seconds;
        tagging->toggleTag(button);
    }
    std::vector<Moment> moments() { return database->getMoments(gameId); }
    // Returns the first match as a pointer into list, or null. Keep the list in a variable: with
    // the result of moments() passed directly, the pointer dangles once the statement ends.
    const Moment* named(const std::vector<Moment>& list, const std::string& category) {
        for (const auto& m : list)
            if (m.momentCategory == category) return &m;
        return nullptr;
    }
    bool loggedLine(const std::string& text) const { return std::ranges::find(logged, text) != logged.end(); }
};

} // namespace vantorel::test

#pragma once

#include <QObject>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/DiagnosticEvent.h"
#include "engines/playback/AngleAsset.h"
#include "engines/playback/FootageVideo.h"
#include "engines/playback/GameAngle.h"
#include "ui/GlobalToast.h"

namespace vantorel {

// A window's cache of the playable footage of its last three games, one asset per camera angle.
// Joins spliced angles off the main thread, shares one build between callers asking at once,
// and tells the user once about missing and unplayable videos. Main thread only.
class BuiltGameFootage : public QObject {
    Q_OBJECT
public:
    using AngleAssets = std::vector<AngleAssetPtr>;
    using Notice = std::function<void(const ToastText&, DiagnosticSeverity, const std::string& log)>;

    static constexpr size_t kKeptGames = 3;

    explicit BuiltGameFootage(QObject* parent = nullptr);

    // Where notices go; without one they go to the log only.
    Notice tell;

    // The game's angle assets, in the order of GameAngle::angles, to `done` on the main thread.
    // An unchanged game (same rows, same files present) answers with the very same assets.
    void angles(const std::string& gameId, const GameVideoSource& source, const std::filesystem::path& bundle,
                std::function<void(AngleAssets)> done);

    void tellMissing(const std::vector<MissingVideoFile>& missing, const std::string& gameId);
    void tellUnplayable(const std::optional<std::filesystem::path>& file, const std::string& log);

    // Forget what was built and told, so the next load rebuilds and tells again.
    void forgetKept() { kept_.clear(); }
    void forgetToldUnplayable() { toldUnplayable_.clear(); }
    size_t keptCount() const { return kept_.size(); }

private:
    struct Kept {
        std::string gameId;
        std::vector<std::string> key;
        AngleAssets assets;
    };
    struct Build {
        std::vector<std::string> key;
        std::vector<std::function<void(AngleAssets)>> waiters;
    };

    static std::vector<std::string> footageKey(const std::vector<VideoFileCheck>& checks);
    void finishBuild(const std::string& gameId, const std::shared_ptr<Build>& build,
                     const std::vector<MissingVideoFile>& missing, AngleAssets assets);
    void say(const ToastText& text, DiagnosticSeverity severity, const std::string& log);

    std::vector<Kept> kept_; // most recently used first
    std::map<std::string, std::shared_ptr<Build>> building_;
    std::map<std::string, std::vector<std::string>> toldMissing_;
    std::set<std::string> toldUnplayable_;
};

} // namespace vantorel

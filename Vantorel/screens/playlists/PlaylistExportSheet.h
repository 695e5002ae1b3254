#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "engines/export/ExportOptions.h"
#include "project/ProjectBundle.h"
#include "records/Game.h"
#include "records/Playlist.h"
#include "records/PlaylistClipWithMetadata.h"
#include "records/PlaylistCustomItem.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace vantorel {

class DatabaseManager;
class FormatOptionCard;

// The sheet that exports the open playlist: as a movie, as a playlist file, or as XML or CSV clip
// data. It asks for the destination, shows the phase and progress while the export runs, and on
// success closes and reveals the file; a failure stays in the sheet as a message.
class PlaylistExportSheet final : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        std::optional<Playlist> playlist;
        std::vector<PlaylistClipWithMetadata> enrichedClips;
        std::vector<PlaylistCustomItem> customItems;
        std::string projectId;
        std::map<std::string, int64_t> originalMomentNumbers;
        std::map<std::string, Game> gamesById;
        std::optional<ProjectBundle> projectBundle;
        std::function<void()> onDismiss;
        // The length the movie will have, holds and voice notes included; none: the items' own lengths.
        std::optional<int64_t> movieLengthMs;
        // Runs the movie export (it asks where and shows its own progress); absent, Video cannot export.
        std::function<void()> exportVideo;
    };
    PlaylistExportSheet(DatabaseManager& database, Inputs inputs, QWidget* parent = nullptr);
    ~PlaylistExportSheet() override;

    static constexpr VideoExportFormat kOfferedFormats[] = {VideoExportFormat::video, VideoExportFormat::playlistFile,
                                                           VideoExportFormat::xml, VideoExportFormat::csv};

    // ---- State ----
    VideoExportFormat exportFormat() const { return exportFormat_; }
    bool isExporting() const { return isExporting_; }
    double exportProgress() const { return exportProgress_; }
    const QString& exportPhase() const { return exportPhase_; }
    const std::optional<QString>& exportError() const { return exportError_; }
    int64_t itemCount() const;
    bool canExport() const;
    std::string totalDurationText() const;
    // The save panel's proposed name: "<name>.<ext>", "Playlist" without a playlist.
    QString proposedFileName() const;
    QPushButton* exportButton() const { return exportButton_; }

    // ---- Actions ----
    void selectFormat(VideoExportFormat format);
    void startExport();
    // The save panel's answer; none: cancelled.
    void handleSavePanel(const std::optional<std::filesystem::path>& destination);

private:
    void build();
    void refresh();
    void runExport(const std::filesystem::path& destination);
    void exportAsPlaylistFile(const std::filesystem::path& destination);
    void completeExport(const std::filesystem::path& destination);
    void failExport(const std::exception& error);
    void reportProgress(double fraction, const QString& phase);

    DatabaseManager& database_;
    Inputs inputs_;
    VideoExportFormat exportFormat_ = VideoExportFormat::video;
    bool isExporting_ = false;
    double exportProgress_ = 0;
    QString exportPhase_;
    std::optional<QString> exportError_;

    QLabel* phase_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* error_ = nullptr;
    std::vector<FormatOptionCard*> cards_;
    QPushButton* exportButton_ = nullptr;
};

} // namespace vantorel

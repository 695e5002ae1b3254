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
#include "project/ProjectSource.h"
#include "records/Game.h"
#include "records/Playlist.h"
#include "records/PlaylistClipWithMetadata.h"
#include "records/PlaylistCustomItem.h"

class QAbstractButton;
class QPushButton;

namespace vantorel {

class AnnotationManager;
class ExportSheetFooter;
class ExportStatusSection;
class VideoExportOptionsSection;

// The sheet that exports the open playlist: as a movie with the chosen video options, as a
// playlist file, or as XML or CSV clip data. It asks for the destination, shows the phase and
// progress while the export runs, and on success closes and reveals the file; a failure stays in
// the sheet as a message. The movie runs as a job of the shared export manager, so one export runs
// at a time; closing the sheet cancels a movie it started.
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
        // The window's drawings, copied into a movie that includes drawings; none: the stored ones.
        AnnotationManager* annotationManager = nullptr;
        // The length the movie will have, holds and voice notes included; none: the items' own lengths.
        std::optional<int64_t> movieLengthMs;
    };
    // `analysis`: the analysis the exports read; each export writes with the inputs' bundle, a movie
    // with the one the project had when its save panel opened.
    PlaylistExportSheet(ProjectSource analysis, Inputs inputs, QWidget* parent = nullptr);
    ~PlaylistExportSheet() override;

    static constexpr VideoExportFormat kOfferedFormats[] = {VideoExportFormat::video, VideoExportFormat::playlistFile,
                                                           VideoExportFormat::xml, VideoExportFormat::csv};

    // ---- State ----
    // For tests: the chosen format and the export's failure.
    VideoExportFormat exportFormat() const { return exportFormat_; }
    const std::optional<QString>& exportError() const { return exportError_; }
    bool isExporting() const { return isExporting_; }
    // The video choices, edited by the options section.
    VideoExportSettings& video() { return video_; }
    bool offersCustomItems() const;
    // Some item has sound of its own: a clip or an imported video.
    bool offersSound() const;
    bool offersVoiceNotes() const;
    // Shown only while the video card is chosen.
    VideoExportOptionsSection* videoOptions() const { return videoOptions_; }
    int64_t itemCount() const;
    bool canExport() const;
    std::string totalDurationText() const;
    // The save panel's proposed name: "<name>.<ext>", "Playlist" without a playlist.
    QString proposedFileName() const;
    QPushButton* exportButton() const;
    ExportStatusSection* status() const { return status_; }

    // ---- Actions ----
    void selectFormat(VideoExportFormat format);
    void startExport();
    // The save panel's answer (none: cancelled), with the project as it was when the panel opened.
    void handleSavePanel(const std::optional<std::filesystem::path>& destination,
                         const std::optional<ProjectBundle>& project);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void refresh();
    void runExport(const std::filesystem::path& destination, const std::optional<ProjectBundle>& project);
    void exportAsVideo(const std::filesystem::path& destination, const std::optional<ProjectBundle>& project);
    void videoExportEnded();
    void exportAsPlaylistFile(const std::filesystem::path& destination);
    void completeExport(const std::filesystem::path& destination);
    void failExport(const std::exception& error);
    void reportProgress(double fraction, const QString& phase);

    // The analysis with `bundle` in place of its own.
    ProjectSource analysisWith(const std::optional<ProjectBundle>& bundle) const;

    ProjectSource analysis_;
    Inputs inputs_;
    VideoExportFormat exportFormat_ = VideoExportFormat::video;
    VideoExportSettings video_ = VideoExportSettings::defaults();
    bool isExporting_ = false;
    bool runsMovie_ = false; // this sheet's movie job is running
    std::optional<std::filesystem::path> movieDestination_;
    double exportProgress_ = 0;
    QString exportPhase_;
    std::optional<QString> exportError_;

    ExportStatusSection* status_ = nullptr;
    std::vector<QAbstractButton*> cards_;
    VideoExportOptionsSection* videoOptions_ = nullptr;
    QWidget* body_ = nullptr; // the scrolled content
    ExportSheetFooter* footer_ = nullptr;
};

} // namespace vantorel

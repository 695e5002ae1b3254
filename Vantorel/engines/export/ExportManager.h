#pragma once

#include <QObject>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engines/export/ClipFootage.h"
#include "engines/export/ExportOptions.h"
#include "engines/export/VideoExportItem.h"
#include "engines/playback/GameFootage.h"
#include "movie/FootageExportSession.h"
#include "project/ProjectSource.h"
#include "records/Clip.h"
#include "records/Moment.h"
#include "records/OverlayConfig.h"
#include "records/PlayerInfo.h"

namespace vantorel {

class TaskCancellation;

// The choices of an export of one player's clips.
struct PlayerClipsExportOptions {
    bool mergeIntoSingle = true;    // one movie, else a ZIP archive of one movie per clip
    bool includesPlayerNote = true; // the player's note of each moment over its clip
    bool includesSound = true;
    VideoQuality quality = VideoQuality::high;

    // Merge, note and sound on; the stored default quality.
    static PlayerClipsExportOptions defaults();
    // The note over a clip: the notes field alone, at the bottom, without labels.
    static const OverlayConfig& playerNoteOverlay();
    bool operator==(const PlayerClipsExportOptions&) const = default;
};

// What a player clips export hands the movie writer: footage items on the game clock (as the
// playlist video exporter takes them), each with the files of its footage.
struct PlayerClipsWrite {
    std::vector<VideoExportItem> items;
    std::vector<std::vector<ExportFootagePart>> footage; // one list per item
    VideoQuality quality = VideoQuality::high;
    bool mergeIntoSingle = true;
    bool includeOverlays = false;
    bool includesSound = true;
    OverlayConfig overlay;
};
class ExportManager;
// Writes the items for the manager's running job: merged, one movie at `destination`; else the
// folder named like it without its extension, holding "001_<title>.<mov|mp4>" and on. Reports
// 0…1; throws to fail.
using PlayerClipsMovieWriter =
    std::function<void(const ExportManager& manager, const PlayerClipsWrite& write,
                       const std::filesystem::path& destination, const std::function<void(double)>& progress)>;

// A save (or folder) panel an export job asks for.
struct ExportSaveRequest {
    std::string proposedName;                        // "Export_2026-03-01_140509.csv"
    std::string nameFilter;                          // "CSV (*.csv)"; empty for any file
    std::optional<std::filesystem::path> directory;  // the folder the panel opens in
    bool choosesFolder = false;
};
// Shows the panel on the main thread and answers there, later or at once; none when dismissed.
using ExportSavePresenter =
    std::function<void(const ExportSaveRequest&, std::function<void(std::optional<std::filesystem::path>)>)>;

// Runs the application's exports, one job at a time on a worker thread, and publishes the job's
// state on the main thread: whether a job runs, its progress, and the file it wrote. A failed job
// becomes one log line and one error toast; a cancelled one is only recorded.
//
// Main thread: begin, cancel, the getters and the signals. From the job's own thread: everything
// under "Inside a job", which hops to the main thread where it touches published state.
class ExportManager : public QObject {
    Q_OBJECT
public:
    // The work of one export; runs on a worker thread and throws to fail.
    using Job = std::function<void()>;

    explicit ExportManager(QObject* parent = nullptr);
    // Cancels a running job and waits for its thread.
    ~ExportManager() override;

    // The process's one manager, made on first use and kept.
    static ExportManager& shared();

    // Shows the jobs' save panels; the application installs the shell's panels, tests their own.
    static ExportSavePresenter savePresenter;

    bool isExporting() const { return isExporting_; }
    const ExportProgress& progress() const { return progress_; }
    const std::optional<std::filesystem::path>& lastOutputURL() const { return lastOutputURL_; }
    // The clips the last job left out ("Foul 0:13"), empty when it wrote them all.
    const std::vector<std::string>& skippedClips() const { return skippedClips_; }

    // Who tells the user that a job failed: the manager's toast, or the caller alone (the failure
    // is still logged), so that one failure shows one toast.
    enum class FailureToast { byManager, byCaller };
    // Starts the job and returns at once; dropped without a word while another job runs.
    void begin(Job job, FailureToast failureToast = FailureToast::byManager);
    // Asks the running job to stop; jobs that check cancellation end early, the others finish.
    void cancel();
    // Runs until the current job has ended, processing events; true when it ended in time.
    bool waitForIdle(int timeoutMs = 30000);

    // ---- Inside a job (callable from any thread; off the main thread they queue to it) ----

    // Phase, item and count; percentage = current ÷ total, 0 when total ≤ 0.
    void updateProgress(const std::string& phase, int current, int total);
    // The running export session's fraction, straight into the progress.
    void setPercentage(double fraction);
    void setLastOutputURL(std::optional<std::filesystem::path> url);
    void setSkippedClips(std::vector<std::string> names);
    // True once cancel() reached the running job.
    bool isCancelRequested() const;
    // The running job's cancellation, for work that must stop at once (an export session).
    std::shared_ptr<TaskCancellation> cancellation() const;
    // A movie job's body: `write` makes the movie at `destination`, its progress (a phase text
    // and the fraction written) going into the job's; a cancelled job then ends as cancelled, a
    // finished one names `destination` its output.
    using MovieWrite = std::function<void(const std::function<void(const std::string& phase, double fraction)>& progress,
                                          TaskCancellation* cancellation)>;
    void writeMovie(const std::filesystem::path& destination, const MovieWrite& write);
    // Shows a save panel on the main thread and waits for the answer; throws ExportError::cancelled
    // when none comes back. Never call it on the main thread.
    std::filesystem::path chooseSaveLocation(const ExportSaveRequest& request);
    // "Export_" + local date and time "yyyy-MM-dd_HHmmss" + "." + extension.
    static std::string proposedFileName(const std::string& extension);

    // The job that the export sheet and the game-data command hand to begin(): runs the job of
    // options.format on the calling (job) thread.
    void runExport(const ExportOptions& options, const std::vector<Clip>& clips, const std::vector<Moment>& moments,
                   const std::optional<std::string>& wholeGame, const std::string& projectId,
                   const ProjectSource& source);

    // The format jobs.
    void exportVideo(const ExportOptions& options, const std::vector<Clip>& clips,
                     const std::optional<std::string>& wholeGame, const std::string& projectId,
                     const ProjectSource& source);
    void exportXML(const ExportOptions& options, const std::vector<Clip>& clips, const std::vector<Moment>& moments,
                   const std::string& projectId, const ProjectSource& source);
    void exportCSV(const ExportOptions& options, const std::vector<Clip>& clips, const std::vector<Moment>& moments);
    void exportJSON(const ExportOptions& options, const std::vector<Clip>& clips, const std::vector<Moment>& moments,
                    const std::string& projectId);
    void exportPDF(const ExportOptions& options, const std::vector<Clip>& clips, const std::vector<Moment>& moments);

    // SportsCode XML of the moments with their stored layers and notes; blocks on the database.
    static std::string sportscodeXML(const std::vector<Moment>& moments, const std::optional<Blueprint>& blueprint,
                                     DatabaseManager* database);

signals:
    void isExportingChanged(bool exporting);
    // Any field of the progress changed.
    void progressChanged();
    void lastOutputURLChanged();

private:
    struct Task;
    // The job's own task on its thread, so that checks read its cancellation, not a later job's.
    static thread_local Task* currentTask;

    // Runs fn on the main thread: at once there, otherwise queued in order.
    void onMain(std::function<void()> fn);
    void finishJob(std::exception_ptr error, bool cancelRequested);
    void reportFailure(std::exception_ptr error, bool toast);
    void setPercentageOnMain(double fraction);
    // The data exports' common shape: phase, panel, text built and written, output, phase.
    void runDataExport(const char* startPhase, const char* endPhase, const char* filterName,
                       const std::string& extension, const std::optional<std::filesystem::path>& folder,
                       const std::function<void(const std::filesystem::path&)>& write);

    bool isExporting_ = false;
    ExportProgress progress_;
    std::optional<std::filesystem::path> lastOutputURL_;
    std::vector<std::string> skippedClips_;
    std::shared_ptr<Task> exportTask_;
    std::vector<std::shared_ptr<Task>> retiredTasks_; // threads joined when the manager ends

    // ---- Movie export (ExportManager+Video.cpp) ----
public:
    // Game id → footage, for the games whose video files were found; blocks on the database.
    static std::map<std::string, GameFootage> footageByGame(const std::vector<std::string>& gameIds,
                                                            const ProjectSource& source);
    // Writes spans of footage into `output`: copied at the original quality when the footage
    // allows, else encoded with the quality's preset; staged beside and put in place only once it
    // holds video (ExportError::noFootageInRange otherwise), so a failure keeps what was there.
    void writeMovie(std::vector<FootageSpan> spans, VideoQuality quality, const std::filesystem::path& output,
                    const ClipFootageProgress& progress) const;

    // ---- Player clips (ExportManager+PlayerClips.cpp) ----

    // Every moment of one roster player over all games of the analysis, as one movie or a ZIP of
    // one movie per clip grouped by game; the job of the roster's quick export.
    void performPlayerClipsExportAllGames(const PlayerInfo& player, const std::string& projectId,
                                          const PlayerClipsExportOptions& options, const ProjectSource& source);
    // Writes the player's movies; writeFootageItems unless replaced.
    static PlayerClipsMovieWriter playerClipsWriter;
    // Through the playlist video exporter, so the player's note shows as the clips' caption bar.
    static void writeFootageItems(const ExportManager& manager, const PlayerClipsWrite& write,
                                  const std::filesystem::path& destination, const std::function<void(double)>& progress);
    // "Rebound_03m25s": the category cleaned of file-name characters and the start as minutes and seconds.
    static std::string playerClipTitle(const std::string& category, int64_t startMs);
    // Replaces each of `characters`, and every control character, by "_". The full set of names
    // made from user text: what FAT and exFAT refuse apart from "/" kept as a folder's separator
    // by the short set.
    static std::string sanitizedName(std::string text, std::string_view characters = kFullNameCharacters);
    static constexpr std::string_view kFullNameCharacters = ":/\\?%*|\"<>";
    static constexpr std::string_view kShortNameCharacters = ":\\?*|\"<>";
    // A character below the space, or DEL: no file system of a removable disk takes it in a name.
    static constexpr bool isControlInFileName(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

    // One warning line and one warning toast for clips left out because they have no length or
    // their time is not in their video; the names stay for the sheet to show.
    void reportSkipped(const std::vector<std::string>& names);
};

} // namespace vantorel

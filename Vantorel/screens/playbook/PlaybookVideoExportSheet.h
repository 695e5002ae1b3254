#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "engines/export/ExportOptions.h"
#include "engines/export/PlaylistVideoExporter.h"
#include "engines/playbook/PlaybookManager.h"

class QLabel;
class QRadioButton;

namespace vantorel {

class CustomToggle;
class ExportSheetFooter;
class ExportStatusSection;
class ThemeManager;
class VideoExportOptionsSection;

// The sheet that exports the selected playlist or the whole playbook as one movie. The export
// runs as a job of the shared export manager, so one runs at a time. Closing the sheet (Cancel
// among them) lets a running export go on: it still warns, and the written file is revealed.
// Main thread only.
class PlaybookVideoExportSheet final : public QWidget {
    Q_OBJECT
public:
    using Scope = PlaybookManager::VideoExportScope;
    using Exporter = std::function<std::vector<std::string>(
        const std::vector<VideoExportItem>&, const PlaylistVideoExportChoices&, const std::filesystem::path&,
        const PlaylistVideoExportProgress&, TaskCancellation*)>;
    // The movie writer; tests hand in their own.
    static Exporter exporter;
    // Shows the written movie in the file manager; tests replace it.
    static std::function<void(const std::filesystem::path&)> reveal;

    PlaybookVideoExportSheet(PlaybookManager& manager, std::function<void()> onDismiss, ThemeManager* theme = nullptr,
                             QWidget* parent = nullptr);
    ~PlaybookVideoExportSheet() override;

    // ---- What it shows ----
    Scope scope() const { return scope_; }
    void setScope(Scope scope);
    bool titleCards() const { return titleCards_; }
    void setTitleCards(bool on);
    VideoExportSettings& video() { return video_; }
    std::optional<std::string> selectedPlaylistName() const;
    std::string playbookName() const;
    bool canExport() const;
    bool offersSound() const;
    bool offersVoiceNotes() const;
    bool isExporting() const { return runs_; }
    const std::optional<QString>& error() const { return error_; }
    QString scopeLabel(Scope scope) const;
    // The name proposed in the save panel: no date, "/" as "-", each of :\?*|"<> as "_".
    static std::string suggestedFileName(const std::string& name, VideoQuality quality);

    // ---- Actions ----
    void startExport();
    // The footer's Cancel: closes the sheet; a running export goes on.
    void cancel();

private:
    void run(std::vector<PlaybookExportItems::Section> sections, const std::filesystem::path& destination);
    // A run's end, whether or not its sheet is still open.
    static void exportEnded(QPointer<PlaybookVideoExportSheet> sheet, const std::filesystem::path& file);
    void refresh();

    PlaybookManager& manager_;
    std::function<void()> onDismiss_;
    ThemeManager& theme_;
    Scope scope_ = Scope::selectedPlaylist;
    bool titleCards_ = true;
    VideoExportSettings video_ = VideoExportSettings::defaults();
    bool runs_ = false; // this sheet's export is running
    std::optional<QString> error_;

    QLabel* playbook_;
    ExportStatusSection* status_;
    QRadioButton* selectedOption_;
    QRadioButton* wholeOption_;
    QWidget* titleCardRow_;
    CustomToggle* titleCardToggle_;
    QWidget* optionsHost_;
    VideoExportOptionsSection* options_ = nullptr;
    ExportSheetFooter* footer_;
    bool optionsOfferSound_ = false, optionsOfferVoice_ = false;
};

} // namespace vantorel

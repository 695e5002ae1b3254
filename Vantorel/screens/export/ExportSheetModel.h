#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QMetaObject>
#include <QPointer>
#include <QString>

#include "engines/export/ExportContentSelection.h"
#include "engines/export/ExportOptions.h"
#include "project/ProjectBundle.h"
#include "project/ProjectSource.h"
#include "records/Blueprint.h"
#include "records/Clip.h"
#include "records/Moment.h"
#include "services/Published.h"

namespace vantorel {

class ExportManager;
class MomentStore;
class NavigationState;

// What the export sheet shows and does: the user's choices for the window's current game, the
// lists they cover, and the sheet's own success and failure panels. The work itself is the shared
// export manager's; the model only starts it and follows it, also a run that another window
// started. Main thread only.
class ExportSheetModel final : public SessionObject {
    Q_OBJECT
public:
    enum class Body { exporting, complete, failed, form };

    // `moments` (which must outlive the model) lists the game's clips and moments; `analysis` is
    // what the export reads, and `blueprint` gives the window's blueprint in force when it starts.
    ExportSheetModel(const MomentStore& moments, ProjectSource analysis,
                     std::function<std::optional<Blueprint>()> blueprint, NavigationState& navigation,
                     ExportManager& manager, QObject* parent = nullptr);
    ~ExportSheetModel() override;

    Published<ExportOptions> exportOptions{this, initialOptions()};
    Published<std::vector<Clip>> selectedClips{this};
    Published<std::vector<Clip>> allClips{this};
    Published<std::vector<Moment>> allMoments{this};
    Published<QString> exportDestination{this, QStringLiteral("Desktop")};
    Published<QString> exportedFilePath{this};
    Published<bool> showSuccessMessage{this, false};
    Published<bool> showErrorMessage{this, false};
    Published<QString> errorText{this};

    // Closes the sheet; the window passes one that takes the sheet down.
    std::function<void()> onClose;
    // The clips the window has selected among the game's moments; the window passes its review
    // screen's selection. Without one, nothing is selected.
    std::function<std::vector<Clip>(const std::vector<Moment>& gameMoments)> selection;
    // Shows a path in the file manager (selects it when it exists, else opens `folder`). Tests swap it.
    static std::function<void(const std::filesystem::path& path, const std::filesystem::path& folder)> reveal;
    // The user's Desktop folder; none when the system reports none.
    static std::function<std::optional<std::filesystem::path>()> desktopFolder;

    // A new sheet's choices: video, all moments, the stored default quality, angle 0, all options on.
    static ExportOptions initialOptions();

    ExportManager& manager() const { return *manager_; }
    Body body() const;
    // 220 while exporting, 260 with a result panel, else 580.
    int sheetHeight() const;

    // What a content choice covers under the current format, and how the sheet counts it.
    ExportItems items(ExportContent content) const;
    int count(ExportContent content) const;
    std::optional<QString> note(ExportContent content) const;
    bool canExport() const;
    // The footer's line: "12 moments · 2 still recording left out", "Timeline data" …
    QString summaryText() const;
    // The text of the failure panel.
    QString failureText() const;
    // The saved line, and the clips the export left out by name, when it left any.
    QString completionText() const;

    // Whether a content choice can be picked: selected clips only when some are selected.
    bool isOffered(ExportContent content) const;
    // The game's clips and moments, the window's selected clips and the Desktop as destination.
    void loadExportData();
    void selectFormat(VideoExportFormat format);
    void selectContent(ExportContent content);
    void selectQuality(VideoQuality quality);
    void setOption(bool ExportOptions::*field, bool on);
    void chooseDestination();
    void startExport();
    // Cancels the manager's run (this sheet's or another's), then closes.
    void cancelExport();
    void showInFinder();
    void retry();
    void close();

private:
    void handleExportFinished();
    // The current game, else the open analysis's id; none without either.
    std::optional<std::string> resolvedGameId() const;

    const MomentStore& moments_;
    ProjectSource analysis_;
    std::function<std::optional<Blueprint>()> blueprint_;
    QPointer<NavigationState> navigation_;
    ExportManager* manager_;
    bool wasComplete_ = false;
    QMetaObject::Connection progressConnection_;
};

} // namespace vantorel

#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QWidget>

#include "records/AnalysisProject.h"

class QVBoxLayout;
class QScrollArea;

namespace vantorel {

class GettingStartedChecklist;
class WindowNavigation;

// The home screen: the brand, "New Analysis", "Open Analysis", "Import Analysis File", the
// getting-started card and Preferences on the left; the ten most recently opened analyses on the
// right. The whole of the Welcome window and the home screen of a project window.
class HomeScreenView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRecentLimit = 10;

    struct Actions {
        // The Welcome window shows its wizard; a project window moves to the wizard screen.
        std::function<void()> onNewAnalysis;
        // The Welcome window opens the analysis in a project window.
        std::function<void(const std::string& projectId)> onOpenProject;
        // A project window opens the analysis through its own context.
        std::function<void(const std::string& projectId)> openInThisWindow;
        std::function<void()> showSettings;
        // After an import into a new analysis when `onOpenProject` is absent.
        std::function<void(const std::string& projectId)> showImported;
    };

    // `navigation`: the window's, none in the Welcome window.
    HomeScreenView(Actions actions, WindowNavigation* navigation = nullptr, QWidget* parent = nullptr);

    const std::vector<AnalysisProject>& recentProjects() const { return recentProjects_; }

    // Lists the registered analyses again (most recent first, at most ten).
    void reloadRecent();
    // Takes the analysis off the list; refused while a window shows it. The bundle stays on disk.
    void removeProject(const std::string& projectId);
    // Moves the analysis's bundle to the trash and takes it off the list; refused while open.
    void moveProjectToTrash(const std::string& projectId);
    // "Open Analysis": asks for a bundle, then `openChosenBundle`.
    void openAnalysisFilePicker();
    void openChosenBundle(const std::filesystem::path& url);
    // "Import Analysis File": asks for a file, then `importChosenFile`.
    void openImportFilePicker();
    void importChosenFile(const std::filesystem::path& url);

signals:
    void recentReloaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildLeftColumn();
    QWidget* buildRightColumn();
    void rebuildRecentList();
    void openRegistered(const std::string& projectId);
    void refuseOpenAnalysisRemoval(const char* title, const QString& message);

    Actions actions_;
    WindowNavigation* navigation_;
    std::vector<AnalysisProject> recentProjects_;
    GettingStartedChecklist* checklist_ = nullptr;
    QVBoxLayout* recentColumn_ = nullptr;
    QWidget* recentList_ = nullptr;
};

} // namespace vantorel

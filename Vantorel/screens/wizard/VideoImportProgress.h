#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QPointer>
#include <QWidget>

class QLabel;

namespace vantorel {

class ProjectManager;

// The banner at the bottom of a project window while videos are being added to its analysis:
// a spinner and "Adding videos — 3 of 10 in. …", summed over the analysis's running imports.
// It only watches the manager's import list, and every click goes through it to the window.
class VideoImportProgress final : public QWidget {
    Q_OBJECT
public:
    // Lies over `host`; `projectId` names the analysis the window shows, none for an empty window.
    VideoImportProgress(ProjectManager& projects, std::function<std::optional<std::string>()> projectId, QWidget* host);

    // Reads the import list again (also done on every change of it).
    void refresh();
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    ProjectManager& projects_;
    std::function<std::optional<std::string>()> projectId_;
    QPointer<QWidget> host_;
    QWidget* spinner_;
    QLabel* text_;
};

} // namespace vantorel

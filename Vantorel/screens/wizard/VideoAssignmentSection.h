#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

namespace vantorel {

class WizardState;

// The list of chosen videos: a drop zone that also opens the file chooser, the reading line while
// files are read, and one row per video, reordered by dragging.
class VideoAssignmentSection : public QWidget {
    Q_OBJECT
public:
    explicit VideoAssignmentSection(WizardState& state, QWidget* parent = nullptr);

    // The file chooser (several video files, no folders); a dialog by default.
    static std::function<std::vector<std::filesystem::path>()> chooseVideoFiles;
    static bool isVideoFile(const std::filesystem::path& path);

    void refresh();
    QListWidget* list() const { return list_; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setHighlighted(bool on);

    WizardState& state_;
    QPushButton* dropZone_;
    QLabel* reading_;
    QListWidget* list_;
    bool rebuilding_ = false;
};

} // namespace vantorel

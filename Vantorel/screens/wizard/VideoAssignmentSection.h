#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vantorel {

class VideoFileRow;
class WizardState;

// The list of chosen videos: a drop zone that also opens the file chooser, the reading line while
// files are read, and one row per video, reordered by dragging: the order changes live as the
// dragged row passes over the others.
class VideoAssignmentSection : public QWidget {
    Q_OBJECT
public:
    explicit VideoAssignmentSection(WizardState& state, QWidget* parent = nullptr);

    // The file chooser (several video files, no folders); a dialog by default.
    static std::function<std::vector<std::filesystem::path>()> chooseVideoFiles;
    static bool isVideoFile(const std::filesystem::path& path);

    void refresh();
    QWidget* list() const { return list_; }
    QList<VideoFileRow*> rows() const;

    // The drag of a wizard video: its id while it is dragged (none once it is dropped on a row).
    const std::optional<std::string>& draggingVideoId() const { return draggingVideoId_; }
    void startDragging(const std::string& videoId) { draggingVideoId_ = videoId; }
    // The dragged video takes the place of the row the pointer entered.
    void dragEnteredRow(int targetIndex);
    void droppedOnRow() { draggingVideoId_.reset(); }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setHighlighted(bool on);

    WizardState& state_;
    QPushButton* dropZone_;
    QLabel* reading_;
    QWidget* list_;
    QVBoxLayout* rowsColumn_;
    std::optional<std::string> draggingVideoId_;
    QPoint pressedAt_;
};

} // namespace vantorel

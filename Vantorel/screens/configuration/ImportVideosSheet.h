#pragma once

#include <functional>

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace vantorel {

class ProjectConfigurationModel;
class SegmentedChoice;
class VideoAssignmentSection;

// The "Add Videos" sheet of the configuration screen: the files for a game, new games and their
// arrangement, each file's game and angle. It keeps no state: everything lives in the model's
// import wizard, and its buttons only call back.
class ImportVideosSheet final : public QWidget {
    Q_OBJECT
public:
    ImportVideosSheet(ProjectConfigurationModel& model, std::function<void()> onCancel, std::function<void()> onAdd,
                      QWidget* parent = nullptr);

    // Shows the wizard's files, games and arrangement as they are now.
    void refresh();

    QPushButton* addButton() const { return add_; }
    QPushButton* addGameButton() const { return addGame_; } // for tests
    SegmentedChoice* arrangementChoice() const { return choice_; } // for tests
    QLabel* targetLine() const { return target_; } // for tests
    QStringList chips() const;

private:
    ProjectConfigurationModel& model_;
    QPushButton* add_;
    QPushButton* addGame_;
    SegmentedChoice* choice_;
    QLabel* target_;
    QHBoxLayout* chips_;
    VideoAssignmentSection* section_;
};

} // namespace vantorel

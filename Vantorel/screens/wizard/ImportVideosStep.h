#pragma once

#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace vantorel {

class VideoAssignmentSection;
class WizardState;

// The wizard's second step: project type, copy or move, the videos, and the games panel.
class ImportVideosStep : public QWidget {
    Q_OBJECT
public:
    explicit ImportVideosStep(WizardState& state, QWidget* parent = nullptr);
    void refresh();
    VideoAssignmentSection* videos() const { return videos_; }

private:
    void rebuildChoices();
    void rebuildGames();
    QString structure() const;

    WizardState& state_;
    QVBoxLayout* choices_;
    QVBoxLayout* games_;
    QWidget* gamesCard_;
    VideoAssignmentSection* videos_;
    QString built_;
};

} // namespace vantorel

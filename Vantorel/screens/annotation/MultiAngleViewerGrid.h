#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engines/playback/FootageVideo.h"

class QLabel;

namespace vantorel {

class NavigationState;
class ProjectContext;
class VideoPlayerView;
class MediaPlayer;

// The annotation screen's footage: the active angle of the game being drawn on, its camera name
// and a box with the video's size and frame rate. Loads the game into the window's player manager
// and puts the playhead on an arriving clip unless it already stands within it.
class MultiAngleViewerGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int64_t kArrivalMarginMs = 40;

    MultiAngleViewerGrid(ProjectContext& context, NavigationState& navigation, QWidget* parent = nullptr);

    void loadVideos();
    // Ctrl+R: pauses, then loads the focused game's footage afresh and puts every angle at 0.
    // Only pauses without a project, its folder, a game in focus or a video of that game.
    void reloadFootage();
    const std::vector<FootageVideo>& videos() const { return videos_; }
    int shownIndex() const;
    QString angleLabel() const;
    QString infoText() const;
    bool isEmptyStateShown() const; // for tests
    // The picture's player of the angle shown; null while none is shown.
    MediaPlayer* shownMedia() const;
    // A layer kept over the whole picture area, above the video and below the labels.
    void setOverlay(QWidget* overlay);
    // Whether an arriving clip moves the playhead (outside its span widened by 40 ms).
    static bool needsArrivalSeek(int64_t playheadMs, int64_t startMs, int64_t endMs);

signals:
    void shownChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void arrive(const std::string& gameId);
    std::optional<std::string> focusedGameId() const;
    void loadFocusedGame(std::function<void()> loaded);

    ProjectContext& context_;
    NavigationState& navigation_;
    std::vector<FootageVideo> videos_;
    VideoPlayerView* picture_;
    QLabel* label_;
    QLabel* info_;
    QMetaObject::Connection infoSize_; // the shown player's size, once it knows it
    QWidget* empty_;
    QPointer<QWidget> overlay_;
    bool loadedOnce_ = false;
};

} // namespace vantorel

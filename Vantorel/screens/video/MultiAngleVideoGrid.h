#pragma once

#include <QPointer>
#include <QWidget>

#include <map>
#include <set>
#include <string>

namespace vantorel {

class MediaPlayer;
class VideoPlayerView;

// The playback screen's selected angles side by side, in sorted order: one; a pair; one over a
// pair; or a pair over all the rest. It only lays the players out; a cell keeps its picture while
// its angle stays selected. A click ends text editing in the window.
class MultiAngleVideoGrid : public QWidget {
    Q_OBJECT
public:
    explicit MultiAngleVideoGrid(QWidget* parent = nullptr);

    void setAngles(const std::set<std::string>& selectedAngles, const std::map<std::string, MediaPlayer*>& anglePlayers,
                   MediaPlayer* fallbackPlayer);
    // The angles drawn, row by row.
    std::vector<std::vector<std::string>> rows() const { return rows_; }
    VideoPlayerView* cell(const std::string& angle) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    std::map<std::string, QPointer<VideoPlayerView>> cells_;
    std::vector<std::vector<std::string>> rows_;
};

} // namespace vantorel

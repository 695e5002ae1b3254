#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QWidget>

class QComboBox;
class QLabel;

namespace vantorel {

struct VideoFile;
struct WizardGame;

// One chosen video: thumbnail, name, length, and (when asked) its game and camera-angle menus and a
// remove button. Holds nothing of its own: each choice goes to its callback.
class VideoFileRow : public QWidget {
    Q_OBJECT
public:
    struct Wiring {
        bool showGameAssignment = false;
        bool showAngleAssignment = true;
        std::string angleAssignment; // a storage key, empty for none chosen
        int gameAssignment = 0;
        std::function<void(const std::string&)> setAngle;
        std::function<void(int)> setGame;
        std::function<void()> onRemove;
    };

    VideoFileRow(const VideoFile& video, const std::vector<WizardGame>& games, Wiring wiring, QWidget* parent = nullptr);

    // "00:00:12", "01:02:03", "100:00:00": hours are not cut to two digits.
    static std::string durationText(int64_t durationMs);

    const std::string& videoId() const { return videoId_; }
    QLabel* thumbnail() const { return thumbnail_; } // for tests
    QLabel* duration() const { return duration_; } // for tests
    QComboBox* gameMenu() const { return game_; } // for tests
    QComboBox* angleMenu() const { return angle_; } // for tests

private:
    std::string videoId_;
    QLabel* thumbnail_ = nullptr;
    QLabel* duration_ = nullptr;
    QComboBox* game_ = nullptr;
    QComboBox* angle_ = nullptr;
};

} // namespace vantorel

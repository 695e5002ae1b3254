#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QWidget>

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
};

} // namespace vantorel

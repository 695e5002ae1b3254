#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "records/OverlayConfig.h"

class QCheckBox;
class QComboBox;

namespace vantorel {

// The "Video Overlay" panel: position, field labels and one switch per field; every change
// writes the whole configuration back through `onChange`.
class VideoOverlayConfigPanel : public QWidget {
    Q_OBJECT
public:
    VideoOverlayConfigPanel(OverlayConfig config, std::vector<std::string> layerTypes, QWidget* parent = nullptr);

    const OverlayConfig& config() const { return config_; }
    void setField(const std::string& key, bool on);
    void showAll();
    void hideAll();
    std::function<void(const OverlayConfig&)> onChange;
    std::function<void()> onClose;

private:
    void write(OverlayConfig next);
    void refresh();

    OverlayConfig config_;
    std::vector<std::string> layerTypes_;
    QComboBox* position_;
    QCheckBox* labels_;
    std::vector<std::pair<std::string, QCheckBox*>> switches_;
};

} // namespace vantorel

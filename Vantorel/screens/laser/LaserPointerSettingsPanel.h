#pragma once

#include <memory>
#include <vector>

#include <QWidget>

class QLabel;
class QSlider;

namespace vantorel {

class SettingsManager;

// "0.8s": a trail duration as the panel shows it.
QString laserTrailLabel(double seconds);

// The laser's colour preset and trail duration, with a live preview of the pointer dot. Every
// change is the shared settings', so open laser overlays follow it at once.
class LaserPointerSettingsPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr double kShortestTrail = 0.5, kLongestTrail = 3.0, kTrailStep = 0.1;
    static constexpr int kPanelWidth = 220;

    explicit LaserPointerSettingsPanel(SettingsManager& settings, QWidget* parent = nullptr);
    ~LaserPointerSettingsPanel() override;

    // The preset key whose swatch carries the selection ring; empty when none matches.
    QString selectedPreset() const; // for tests
    QString durationText() const;
    QSlider* slider() const { return slider_; }
    // Presses the preset's swatch.
    void choose(const QString& key);

private:
    class Swatch;
    class PreviewDot;
    void sync();

    SettingsManager& settings_;
    QLabel* duration_ = nullptr;
    QSlider* slider_ = nullptr;
    PreviewDot* preview_ = nullptr;
    std::vector<Swatch*> swatches_;
};

} // namespace vantorel

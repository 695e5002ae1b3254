#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace vantorel {

class SettingsManager;

// The General tab: project, video and annotation preferences, storage and, in project windows,
// clearing all data.
class GeneralSettings : public QWidget {
    Q_OBJECT
public:
    // Clears every analysis for the window: the message and whether the clearing ran.
    using ClearAllData = std::function<std::pair<std::string, bool>()>;
    // Called after a clearing that ran: closes the settings and shows the home screen.
    using AfterClearing = std::function<void()>;

    GeneralSettings(SettingsManager& settings, ClearAllData clearAllData, AfterClearing afterClearing,
                    QWidget* parent = nullptr);

    // Runs the clearing the alert confirmed and shows its outcome under the card.
    void clearAllConfirmed();
    QLabel* clearDataResultLabel() const { return clearDataResult_; } // for tests

    static constexpr int kCloseDelayMs = 1500;
    static const char* const kPresetColors[6];

private:
    QWidget* annotationColorRow();
    QWidget* courtRow();

    SettingsManager& settings_;
    ClearAllData clearAllData_;
    AfterClearing afterClearing_;
    QWidget* volumeRow_ = nullptr;
    QLabel* clearDataResult_ = nullptr;
};

} // namespace vantorel

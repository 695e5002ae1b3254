#pragma once

#include <cstdint>
#include <functional>

#include <QWidget>

class QMessageBox;

namespace vantorel {

class SettingsManager;

// The Performance tab: the frame cache's budget, emptying it, and what memory is in use.
class PerformanceSettings : public QWidget {
    Q_OBJECT
public:
    // The bytes the frame cache holds (frames, thumbnails); none until the frame cache exists.
    static std::function<std::pair<int64_t, int64_t>()>& frameCacheUsage();
    // Calls `changed` (for as long as `receiver` lives) whenever the frame cache's size changes.
    static std::function<void(QObject* receiver, std::function<void()> changed)>& frameCacheChanged();

    explicit PerformanceSettings(SettingsManager& settings, QWidget* parent = nullptr);

    // "123 MB" of the process's resident memory, or "Unknown".
    static QString memoryUsageText();
    QString frameCacheUsageText() const;
    void confirmClearCache();

private:
    SettingsManager& settings_;
};

} // namespace vantorel

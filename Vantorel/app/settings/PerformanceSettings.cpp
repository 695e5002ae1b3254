/*
 * Builds the settings tab that sets the frame cache's budget, empties the cache and shows memory
 * figures. Usage figures come through two process-wide hooks, one to read the byte counts and one
 * to hear about changes, so this code needs no direct link to the cache. The slider and the clear
 * button act on the settings object. The usage line is rewritten both when the budget changes and
 * when the cache reports a new size.
 */
#include "app/settings/PerformanceSettings.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <unistd.h>

#include "app/settings/SettingsConfirm.h"
#include "ui/SettingsRows.h"
#include "ui/ThemeColors.h"
#include "services/SettingsManager.h"

namespace vantorel {

// Returns a reference to a function-local static, so a caller installs the provider by assigning
// to the result. It starts empty and must be tested before it is called.
std::function<std::pair<int64_t, int64_t>()>& PerformanceSettings::frameCacheUsage() {
    static std::function<std::pair<int64_t, int64_t>()> usage;
    return usage;
}

std::function<void(QObject*, std::function<void()>)>& PerformanceSettings::frameCacheChanged() {
    static std::function<void(QObject*, std::function<void()>)> changed;
    return changed;
}

QString PerformanceSettings::memoryUsageText() {
    // The second field of statm is the resident set, in pages.
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly)) return l10n("Unknown");
    // A short or empty read is covered here: value(1) then gives an empty array, the conversion
    // clears ok, and the text becomes "Unknown".
    const QList<QByteArray> fields = statm.readAll().split(' ');
    bool ok = false;
    const qint64 pages = fields.value(1).toLongLong(&ok);
    if (!ok) return l10n("Unknown");
    // Pages become bytes through the system's page size: 51200 pages of 4096 bytes are 209715200
    // bytes, shown as "200 MB".
    const double bytes = static_cast<double>(pages) * static_cast<double>(sysconf(_SC_PAGESIZE));
    return QString::asprintf("%.0f MB", bytes / 1048576.0);
}

QString PerformanceSettings::frameCacheUsageText() const {
    // With no provider installed both counts are zero, so the text starts with "0 MB of ".
    // Otherwise frames and thumbnails are summed, so 300 MB and 20 MB read as "320 MB of " and
    // then the budget.
    const auto usage = frameCacheUsage() ? frameCacheUsage()() : std::pair<int64_t, int64_t>{0, 0};
    const double megabytes = static_cast<double>(usage.first + usage.second) / 1048576.0;
    return QString::asprintf("%.0f MB of ", megabytes) + settings_.cacheSizeText();
}

PerformanceSettings::PerformanceSettings(SettingsManager& settings, QWidget* parent) : QWidget(parent), settings_(settings) {
    const ThemeColors p = ThemeColors::current();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = nullptr;
    outer->addWidget(SettingsRows::scrollingColumn(&column));

    QVBoxLayout* memory = SettingsRows::section(column, l10n("Memory Management"));
    QLabel* usage = nullptr;
    memory->addWidget(SettingsRows::sliderRow(l10n("Frame Cache Size"), [this] { return settings_.cacheSizeText(); },
                                              settings_.cacheSize(), 512, 8192, 512, [this](double v) {
                                                  settings_.setCacheSize(v);
                                              }));
    {
        QFrame* card = SettingsRows::card();
        auto* row = new QHBoxLayout;
        // Only what is kept in memory is emptied; nothing on disk changes.
        row->addWidget(SettingsRows::label(l10n("Clear Cache"), l10n("Free memory by emptying the video frames and thumbnails kept in memory")), 1);
        QPushButton* clear = SettingsRows::plainButton(l10n("Clear"), QColor("#ff5252"), Qt::white);
        clear->setObjectName("clearCache");
        connect(clear, &QPushButton::clicked, this, &PerformanceSettings::confirmClearCache);
        row->addWidget(clear);
        static_cast<QVBoxLayout*>(card->layout())->addLayout(row);
        memory->addWidget(card);
    }

    QVBoxLayout* info = SettingsRows::section(column, l10n("Performance Info"));
    const auto infoRow = [&](const QString& title, const QString& value) {
        QFrame* card = SettingsRows::card();
        auto* row = new QHBoxLayout;
        row->addWidget(SettingsRows::text(title, 13, QFont::Medium, p.primaryText), 1);
        QLabel* valueLabel = SettingsRows::text(value, 11, QFont::DemiBold, p.tertiaryText);
        // SettingsRows::text turns wrapping on; a short value has to stay on one line beside its
        // stretching title.
        valueLabel->setWordWrap(false);
        row->addWidget(valueLabel);
        static_cast<QVBoxLayout*>(card->layout())->addLayout(row);
        info->addWidget(card);
        return valueLabel;
    };
    // Read once while the tab is built; the returned label is dropped, so this figure doesn't
    // follow later changes.
    infoRow(l10n("Current Memory Usage"), memoryUsageText());
    usage = infoRow(l10n("Frame Cache Usage"), frameCacheUsageText());
    usage->setObjectName("frameCacheUsage");
    // The label is the connection's context object, so the handler goes away with it and can't
    // write to a deleted label.
    connect(&settings_, &SettingsManager::changed, usage, [this, usage](const QString& key) {
        if (key == "cacheSize") usage->setText(frameCacheUsageText());
    });
    // The hook is looked up only here, so it has to be installed before the tab is built for the
    // label to follow the cache. Passing the label as receiver bounds the callback's lifetime.
    if (frameCacheChanged()) frameCacheChanged()(usage, [this, usage] { usage->setText(frameCacheUsageText()); });
}

void PerformanceSettings::confirmClearCache() {
    if (confirmSettingsAction(l10n("Clear Cache"),
                        l10n("This will clear all cached data. The cache will be rebuilt automatically as needed."),
                        l10n("Clear"), this))
        settings_.clearFrameCache();
}

} // namespace vantorel

/*
 * Carries the open analyses across a restart through one string list in the settings. openNow()
 * collects the entries and store() writes them; at the next start take() reads and clears them,
 * and reopen() turns them back into windows.
 */
#include "app/RelaunchWindows.h"

#include <QApplication>
#include <QSettings>
#include <QStringList>

#include "app/ContentView.h"
#include "app/ProjectWindow.h"
#include "app/WindowManager.h"
#include "state/NavigationState.h"

namespace vantorel {

namespace {
// A stored entry: the analysis id, a tab character, the screen's case name ("tagging").
constexpr QChar kRelaunchEntrySeparator = u'\t';
} // namespace

// Hidden windows and those with no current project are left out; two windows on the same analysis
// give two entries.
std::vector<RelaunchWindows::Entry> RelaunchWindows::openNow() {
    std::vector<Entry> entries;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<ProjectWindow*>(widget);
        if (!window || !window->isVisible()) continue;
        const ContentView& content = window->content();
        const auto& project = content.navigationState().currentProject();
        if (!project) continue;
        entries.push_back({project->id, content.navigationState().currentScreen()});
    }
    return entries;
}

void RelaunchWindows::store(const std::vector<Entry>& entries, QSettings& settings) {
    QStringList stored;
    for (const Entry& e : entries)
        stored << QString::fromStdString(e.projectId) + kRelaunchEntrySeparator +
                      QString::fromUtf8(toString(e.screen).data(), static_cast<qsizetype>(toString(e.screen).size()));
    settings.setValue(kSettingKey, stored);
    // Writes to permanent storage now, since the process may be about to end.
    settings.sync();
}

void RelaunchWindows::forget(QSettings& settings) {
    settings.remove(kSettingKey);
    settings.sync();
}

std::vector<RelaunchWindows::Entry> RelaunchWindows::take(QSettings& settings) {
    const QStringList stored = settings.value(kSettingKey).toStringList();
    // Removed before parsing, so even malformed entries are gone after one read.
    forget(settings);
    std::vector<Entry> entries;
    for (const QString& line : stored) {
        const QStringList parts = line.split(kRelaunchEntrySeparator);
        // "p1", a tab and "tagging" split into two parts and pass; a line with no tab gives one
        // part and is dropped, as is an empty id.
        if (parts.size() != 2 || parts[0].isEmpty()) continue;
        const auto screen = appScreenFromString(parts[1].toStdString());
        // An unknown screen name still keeps the analysis, falling back to home.
        entries.push_back({parts[0].toStdString(), screen.value_or(AppScreen::home)});
    }
    return entries;
}

void RelaunchWindows::reopen(const std::vector<Entry>& entries, WindowManager& windows) {
    for (const Entry& e : entries) {
        ProjectWindow& window = windows.openProjectWindow(e.projectId);
        // The window's first move, once its analysis is open, goes straight to the screen it showed.
        if (isProjectScreen(e.screen)) window.content().navigationState().arriveOnceAt(e.screen);
    }
}

} // namespace vantorel

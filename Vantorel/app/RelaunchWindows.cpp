#include "app/RelaunchWindows.h"

#include <memory>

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
    settings.sync();
}

void RelaunchWindows::forget(QSettings& settings) {
    settings.remove(kSettingKey);
    settings.sync();
}

std::vector<RelaunchWindows::Entry> RelaunchWindows::take(QSettings& settings) {
    const QStringList stored = settings.value(kSettingKey).toStringList();
    forget(settings);
    std::vector<Entry> entries;
    for (const QString& line : stored) {
        const QStringList parts = line.split(kRelaunchEntrySeparator);
        if (parts.size() != 2 || parts[0].isEmpty()) continue;
        const auto screen = appScreenFromString(parts[1].toStdString());
        entries.push_back({parts[0].toStdString(), screen.value_or(AppScreen::home)});
    }
    return entries;
}

void RelaunchWindows::reopen(const std::vector<Entry>& entries, WindowManager& windows) {
    for (const Entry& e : entries) {
        ProjectWindow& window = windows.openProjectWindow(e.projectId);
        if (!isProjectScreen(e.screen)) continue;
        NavigationState& navigation = window.content().navigationState();
        // The window moves to its first project screen by itself once the analysis is open; the
        // screen it showed before follows that move, once.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = QObject::connect(&navigation, &NavigationState::screenDidChange, &navigation,
                                 [&navigation, once, screen = e.screen, id = e.projectId](AppScreen now) {
                                     if (!isProjectScreen(now)) return;
                                     QObject::disconnect(*once);
                                     const auto& project = navigation.currentProject();
                                     if (now != screen && project && project->id == id) navigation.navigate(screen);
                                 });
    }
}

} // namespace vantorel

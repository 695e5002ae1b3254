#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QUuid>

#include "keys/RoutedKey.h"
#include "ui/ModalGate.h"

namespace vantorel {

enum class AppScreen; // the screens of a project window, defined with the navigation state

// Decides, for one window and the windows opened from it, which handler gets a key: the
// window's own handlers, then the audience-display presentation, then the current screen's
// handlers by priority. Main thread only.
class WindowKeyRouter : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(const RoutedKey&)>;

    struct Entry {
        QUuid token;
        int64_t priority = 0;
        bool whileTyping = false;
        Handler handle;
        std::function<bool()> escapeFirst; // screen entries only; asked for Escape while presenting
        bool terminal = false;
    };

    struct Presentation {
        std::function<bool(const WindowKeyRouter&)> isPresenting;
        Handler handle;
    };
    // The audience display installs its hooks here once; every router uses them.
    static Presentation& sharedPresentation();

    using CurrentScreen = std::function<std::optional<AppScreen>()>;
    explicit WindowKeyRouter(CurrentScreen currentScreen = {}, QObject* parent = nullptr);

    std::optional<AppScreen> currentScreen() const { return currentScreen_ ? currentScreen_() : std::nullopt; }

    // Registration; each returns nothing, the entry's token removes it again.
    void addScreenEntry(Entry entry, AppScreen screen);
    void addWindowEntry(Entry entry, QWidget* window);
    void unregister(const QUuid& token);
    static void sortEntriesByPriority(std::vector<Entry>& entries);

    // Modal dialogs of this window mark themselves open while shown; the window's views find the
    // set through `OpenDialogs::of`, once the window is attached to it.
    OpenDialogs openDialogs;
    // Whether a modal dialog holds the keys: one of the window's own, or a dialog of the system
    // (a file or message dialog) that blocks the window, wherever the focus is.
    bool isHeldByModalDialog(const RoutedKey& key) const;

    bool route(const RoutedKey& key, std::optional<AppScreen> screen);
    // After Escape typed into a text input, drops the focus once the input has seen the key.
    void endTextEditingOnEscape(const RoutedKey& key);

    // A cover's handler: what `handler` leaves is consumed too, but for Ctrl chords, which still
    // reach the menus.
    static Handler modalHandler(Handler handler);

    const std::vector<Entry>* screenEntries(AppScreen screen) const;
    const std::vector<Entry>* windowEntries(const QWidget* window) const; // for tests

    Presentation presentation;

private:
    static bool eligible(const Entry& entry, const RoutedKey& key) { return entry.whileTyping || !key.isTyping; }

    CurrentScreen currentScreen_;
    std::map<AppScreen, std::vector<Entry>> screenEntries_;
    std::map<const QWidget*, std::pair<QPointer<QWidget>, std::vector<Entry>>> windowEntries_;
};

} // namespace vantorel

/*
 * Picks the screen an audience watches and holds the one installed presentation object.
 * audienceScreen lists the connected screens, gives each an id through displayID, lets choose
 * decide on plain pairs of id and built-in flag, then maps the chosen id back to its QScreen. The
 * ids live on the screen objects themselves, so repeated calls agree on them.
 */
#include "state/AudienceDisplay.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QVariant>

namespace vantorel {

namespace {

AudienceDisplay*& installed() {
    static AudienceDisplay* display = nullptr;
    return display;
}

// Qt gives screens no number, and two screens can share a name; each screen object gets the next
// number when first asked, so an id never names a screen connected later.
constexpr const char* kDisplayIdProperty = "vantorelDisplayId";

} // namespace

std::function<QList<QScreen*>()> AudienceDisplay::connectedScreens = [] { return QGuiApplication::screens(); };

// Falls back to a base-class object that shows nothing, so callers need no null check. The
// installed pointer is not owned and must be replaced before its object dies.
AudienceDisplay& AudienceDisplay::shared() {
    static AudienceDisplay none;
    AudienceDisplay* display = installed();
    return display != nullptr ? *display : none;
}

void AudienceDisplay::setShared(AudienceDisplay* display) { installed() = display; }

std::optional<uint32_t> AudienceDisplay::displayID(const QScreen* screen) {
    if (!screen) return std::nullopt;
    static uint32_t lastId = 0;
    auto* mutableScreen = const_cast<QScreen*>(screen);
    const QVariant stored = mutableScreen->property(kDisplayIdProperty);
    if (stored.isValid()) return stored.toUInt();
    // Counting starts at 1, so the default Display id of 0 matches no screen.
    const uint32_t id = ++lastId;
    mutableScreen->setProperty(kDisplayIdProperty, id);
    return id;
}

bool AudienceDisplay::isConnected(uint32_t id) {
    const auto screens = connectedScreens();
    return std::ranges::any_of(screens, [id](const QScreen* screen) { return displayID(screen) == id; });
}

std::optional<uint32_t> AudienceDisplay::choose(const std::vector<Display>& displays, std::optional<uint32_t> excluding) {
    std::vector<Display> candidates;
    for (const Display& display : displays)
        if (!excluding || display.id != *excluding) candidates.push_back(display);
    // With 1 built in and 2 and 3 external, excluding 2 gives 3; if only 1 is left, it is chosen
    // although built in.
    if (const auto external = std::ranges::find(candidates, false, &Display::isBuiltIn); external != candidates.end())
        return external->id;
    if (!candidates.empty()) return candidates.front().id;
    return std::nullopt;
}

QScreen* AudienceDisplay::audienceScreen(const QScreen* excluding) {
    const auto screens = connectedScreens();
    std::vector<Display> displays;
    for (const QScreen* screen : screens)
        if (const auto id = displayID(screen)) displays.push_back({*id, isBuiltIn(screen)});
    const auto chosen = choose(displays, excluding ? displayID(excluding) : std::nullopt);
    if (!chosen) return nullptr;
    const auto it = std::ranges::find_if(screens, [&](const QScreen* screen) { return displayID(screen) == chosen; });
    return it != screens.end() ? *it : nullptr;
}

bool AudienceDisplay::isBuiltIn(const QScreen* screen) {
    if (!screen) return false;
    // Only the start of the name counts, so eDP-1 matches while DP-1 and HDMI-1 do not.
    const QString name = screen->name();
    for (const char* prefix : {"eDP", "LVDS", "DSI"})
        if (name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive)) return true;
    return false;
}

} // namespace vantorel

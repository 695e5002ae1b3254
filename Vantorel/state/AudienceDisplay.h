#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QList>
#include <QUuid>

class QScreen;

namespace vantorel {

class AnglePlayer;

// The audience display: which connected screen the audience watches, and what the screen states
// need of the shared presentation (which player it shows and for whom it presents). The
// presentation installs itself with setShared; until then nothing is shown.
class AudienceDisplay {
public:
    virtual ~AudienceDisplay() = default;
    virtual AnglePlayer* currentPlayer() const { return nullptr; }
    virtual bool isPresenting(const QUuid& /*owner*/) const { return false; }
    virtual void stopPresenting() {}

    // The application's display; never null.
    static AudienceDisplay& shared();
    // Replaces it (tests, and the presentation once it exists); null restores the empty one.
    static void setShared(AudienceDisplay* display);

    // ---- Screens ----
    // One connected screen as the choice sees it.
    struct Display {
        uint32_t id = 0;
        bool isBuiltIn = false;
        friend bool operator==(const Display&, const Display&) = default;
    };
    // A screen's id for as long as it stays connected; a screen connected again gets a new one.
    static std::optional<uint32_t> displayID(const QScreen* screen);
    static bool isConnected(uint32_t id);
    // The first candidate that is not built in, else the first candidate; none without one.
    static std::optional<uint32_t> choose(const std::vector<Display>& displays, std::optional<uint32_t> excluding);
    // The screen to present on other than `excluding`; null when there is none.
    static QScreen* audienceScreen(const QScreen* excluding);
    // The connected screens, in the desktop's order; tests that unplug a screen replace it.
    static std::function<QList<QScreen*>()> connectedScreens;
    // A laptop's own panel, by the connector name the desktop reports.
    static bool isBuiltIn(const QScreen* screen);
};

} // namespace vantorel

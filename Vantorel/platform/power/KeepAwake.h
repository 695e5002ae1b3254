#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace vantorel {

// Keeps the computer from idle sleep while it exists (the display may still sleep): a logind
// idle inhibitor on the system bus, else the session's screen-saver inhibit. Where no bus
// answers it is a logged no-op.
class KeepAwake {
public:
    explicit KeepAwake(const QString& reason);
    ~KeepAwake();
    KeepAwake(const KeepAwake&) = delete;
    KeepAwake& operator=(const KeepAwake&) = delete;

    bool isHolding() const { return inhibitFd_ >= 0 || cookie_.has_value(); }

private:
    int inhibitFd_ = -1;             // logind: held open for as long as sleep is held off
    std::optional<uint32_t> cookie_; // screen saver: handed back on release
};

// The session's screen-saver inhibit (org.freedesktop.ScreenSaver), which keeps the screen from
// blanking or locking: its cookie, none where no session bus or screen saver answers.
std::optional<uint32_t> inhibitScreenSaver(const QString& reason);
void uninhibitScreenSaver(uint32_t cookie);

} // namespace vantorel

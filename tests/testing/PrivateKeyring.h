#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testing/TempDir.h"

namespace vantorel::test {

// Environment variables set for a test and put back after it.
class EnvironmentOverride {
public:
    EnvironmentOverride() = default;
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;
    ~EnvironmentOverride();
    void set(const std::string& name, const std::optional<std::string>& value);

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A session bus and an unlocked GNOME keyring of the test's own, in a home folder of its own, so
// the user's keyring is never touched. Needs dbus-daemon and gnome-keyring-daemon.
class PrivateKeyring {
public:
    PrivateKeyring();
    ~PrivateKeyring(); // the keyring leaves with its bus
    PrivateKeyring(const PrivateKeyring&) = delete;
    PrivateKeyring& operator=(const PrivateKeyring&) = delete;
    bool ready() const { return ready_; }

private:
    TempDir home_;
    EnvironmentOverride environment_;
    int busPid_ = 0;
    bool ready_ = false;
};

} // namespace vantorel::test

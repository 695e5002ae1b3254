/*
 * Points the environment at a temporary home, starts a session bus under it and unlocks a keyring
 * on that bus. Each variable's earlier value is saved as it is replaced and put back when the
 * override is destroyed, which happens after the bus has been told to stop.
 */
#include "testing/PrivateKeyring.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace vantorel::test {

namespace fs = std::filesystem;

EnvironmentOverride::~EnvironmentOverride() {
    // Newest first: a name set twice ends with the value saved first, the one from before the
    // override.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
        else unsetenv(it->first.c_str());
    }
}

void EnvironmentOverride::set(const std::string& name, const std::optional<std::string>& value) {
    const char* old = std::getenv(name.c_str());
    // An unset variable is saved as nullopt, so it is unset again rather than left empty.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) setenv(name.c_str(), value->c_str(), 1);
    else unsetenv(name.c_str());
}

PrivateKeyring::PrivateKeyring() {
    fs::create_directories(home_.path() / "run");
    fs::permissions(home_.path() / "run", fs::perms::owner_all);
    environment_.set("HOME", home_.path().string());
    environment_.set("XDG_RUNTIME_DIR", (home_.path() / "run").string());
    environment_.set("XDG_DATA_HOME", (home_.path() / "data").string());
    FILE* bus = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
    if (!bus) return;
    char line[512];
    std::string address, pid;
    if (fgets(line, sizeof line, bus)) address = line;
    if (fgets(line, sizeof line, bus)) pid = line;
    pclose(bus);
    while (!address.empty() && address.back() == '\n') address.pop_back();
    if (address.empty() || pid.empty()) return;
    busPid_ = std::stoi(pid);
    // Set before the keyring daemon starts, since it finds its bus through this variable.
    environment_.set("DBUS_SESSION_BUS_ADDRESS", address);
    // The login keyring is made, unlocked, with the password given here.
    ready_ = std::system("printf 'vantorel-test' | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1") == 0;
}

PrivateKeyring::~PrivateKeyring() {
    if (busPid_ > 0) kill(busPid_, SIGTERM);
}

} // namespace vantorel::test

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <signal.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/keychain/KeychainSecretStore.h"
#include "testing/TempDir.h"

namespace vantorel::test {
namespace {

namespace fs = std::filesystem;

// Environment variables set for a test and put back after it.
class EnvironmentOverride {
public:
    ~EnvironmentOverride() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
            else unsetenv(it->first.c_str());
        }
    }
    void set(const std::string& name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value) setenv(name.c_str(), value->c_str(), 1);
        else unsetenv(name.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A session bus and an unlocked GNOME keyring of the test's own, in a home folder of its own, so
// the user's keyring is never touched.
class PrivateKeyring {
public:
    PrivateKeyring() {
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
        environment_.set("DBUS_SESSION_BUS_ADDRESS", address);
        ready_ = std::system("printf 'vantorel-test' | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1") == 0;
    }
    ~PrivateKeyring() {
        if (busPid_ > 0) kill(busPid_, SIGTERM); // the keyring leaves with its bus
    }
    bool ready() const { return ready_; }

private:
    TempDir home_;
    EnvironmentOverride environment_;
    int busPid_ = 0;
    bool ready_ = false;
};

struct Reports {
    std::mutex lock;
    std::vector<std::string> texts;
    KeychainSecretStore::Report callback() {
        return [this](const std::string& text) {
            std::lock_guard guard(lock);
            texts.push_back(text);
        };
    }
};

TEST(KeychainSecretStore, KeepsOneItemPerServiceAndKeyInTheKeyring) {
    PrivateKeyring keyring;
    ASSERT_TRUE(keyring.ready()) << "dbus-daemon and gnome-keyring-daemon are needed (scripts/install-deps.sh)";
    Reports reports;
    KeychainSecretStore store("app.vantorel.test", reports.callback());
    KeychainSecretStore other("app.vantorel.other", reports.callback());

    EXPECT_EQ(store.read("refresh_token"), std::nullopt);
    store.remove("refresh_token"); // nothing there: silent
    store.write("first", "refresh_token");
    store.write("second – é", "refresh_token");
    EXPECT_EQ(store.read("refresh_token"), "second – é");
    EXPECT_EQ(other.read("refresh_token"), std::nullopt);
    other.write("elsewhere", "refresh_token");
    EXPECT_EQ(store.read("refresh_token"), "second – é");

    // A second store of the same service sees the same single item: the keyring holds it, not us.
    KeychainSecretStore again("app.vantorel.test");
    EXPECT_EQ(again.read("refresh_token"), "second – é");
    store.remove("refresh_token");
    EXPECT_EQ(again.read("refresh_token"), std::nullopt);
    EXPECT_EQ(other.read("refresh_token"), "elsewhere");
    EXPECT_TRUE(reports.texts.empty()) << reports.texts.front();
}

TEST(KeychainSecretStore, WithoutASessionBusEveryCallReportsAndNothingReachesAFile) {
    TempDir home;
    EnvironmentOverride environment;
    environment.set("HOME", home.path().string());
    environment.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (home.path() / "no-bus").string());
    environment.set("DISPLAY", std::nullopt);
    Reports reports;
    KeychainSecretStore store("app.vantorel.test", reports.callback());
    store.write("secret-value", "refresh_token");
    EXPECT_EQ(store.read("refresh_token"), std::nullopt);
    store.remove("refresh_token");
    ASSERT_EQ(reports.texts.size(), 3u);
    EXPECT_TRUE(reports.texts[0].starts_with("keychain write failed for refresh_token ("));
    EXPECT_TRUE(reports.texts[1].starts_with("keychain read failed for refresh_token ("));
    EXPECT_TRUE(reports.texts[2].starts_with("keychain delete failed for refresh_token ("));
    for (const auto& text : reports.texts) EXPECT_EQ(text.find("secret-value"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(home.path()));
}

} // namespace
} // namespace vantorel::test

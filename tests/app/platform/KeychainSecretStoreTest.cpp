/*
 * Exercises the secret store against a private keyring, and then with no session bus to talk to.
 * Stores share the keyring and are told apart by service name. Failures do not throw here but go
 * as text to the callback, and Reports collects them for checking.
 */
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/keychain/KeychainSecretStore.h"
#include "testing/PrivateKeyring.h"
#include "testing/TempDir.h"

namespace vantorel::test {
namespace {

namespace fs = std::filesystem;

struct Reports {
    std::mutex lock;
    std::vector<std::string> texts;
    // The lambda holds this, so a Reports must outlive the stores that use it; both tests declare
    // it before them.
    KeychainSecretStore::Report callback() {
        return [this](const std::string& text) {
            std::lock_guard guard(lock);
            texts.push_back(text);
        };
    }
};

TEST(KeychainSecretStore, KeepsOneItemPerServiceAndKeyInTheKeyring) {
    // Declared first so that it is destroyed last, after the stores that use it.
    PrivateKeyring keyring;
    ASSERT_TRUE(keyring.ready()) << "dbus-daemon and gnome-keyring-daemon are needed (scripts/install-deps.sh)";
    Reports reports;
    KeychainSecretStore store("app.vantorel.test", reports.callback());
    KeychainSecretStore other("app.vantorel.other", reports.callback());

    EXPECT_EQ(store.read("refresh_token"), std::nullopt);
    store.remove("refresh_token"); // nothing there: silent
    store.write("first", "refresh_token");
    // Writing the same key again replaces the item instead of adding one, and text outside ASCII
    // comes back unchanged.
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

    // Several keys read at once come back in the order asked, a missing one as nothing, each
    // text as a single read gives it, and never another service's item.
    store.write("tok", "refresh_token");
    store.write("{\"email\":\"anaïs@club.org\"}", "account_profile");
    EXPECT_EQ(store.readSeveral({"account_profile", "apple_shared_name", "refresh_token"}),
              (std::vector<std::optional<std::string>>{"{\"email\":\"anaïs@club.org\"}", std::nullopt, "tok"}));
    EXPECT_EQ(store.readSeveral({"account_profile"}).front(), store.read("account_profile"));
    EXPECT_EQ(other.readSeveral({"refresh_token", "account_profile"}),
              (std::vector<std::optional<std::string>>{"elsewhere", std::nullopt}));
    EXPECT_TRUE(store.readSeveral({}).empty());
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(reports.texts.empty()) << reports.texts.front();
}

TEST(KeychainSecretStore, WithoutASessionBusEveryCallReportsAndNothingReachesAFile) {
    TempDir home;
    EnvironmentOverride environment;
    environment.set("HOME", home.path().string());
    // The address names a socket that nothing has created in the temporary directory, so
    // connecting fails.
    environment.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (home.path() / "no-bus").string());
    environment.set("DISPLAY", std::nullopt);
    Reports reports;
    KeychainSecretStore store("app.vantorel.test", reports.callback());
    EXPECT_FALSE(store.write("secret-value", "refresh_token"));
    EXPECT_EQ(store.read("refresh_token"), std::nullopt);
    store.remove("refresh_token");
    EXPECT_EQ(store.readSeveral({"refresh_token", "account_profile"}),
              (std::vector<std::optional<std::string>>{std::nullopt, std::nullopt}));
    // One report each for write, read and remove, and one per key for readSeveral: 1 + 1 + 1 + 2 =
    // 5. ASSERT stops the test before the indexing below if one is missing.
    ASSERT_EQ(reports.texts.size(), 5u);
    EXPECT_TRUE(reports.texts[0].starts_with("keychain write failed for refresh_token ("));
    EXPECT_TRUE(reports.texts[1].starts_with("keychain read failed for refresh_token ("));
    EXPECT_TRUE(reports.texts[2].starts_with("keychain delete failed for refresh_token ("));
    EXPECT_TRUE(reports.texts[3].starts_with("keychain read failed for refresh_token ("));
    EXPECT_TRUE(reports.texts[4].starts_with("keychain read failed for account_profile ("));
    // A report may name the key but must not carry the value.
    for (const auto& text : reports.texts) EXPECT_EQ(text.find("secret-value"), std::string::npos);
    // HOME points here, so a fallback file written below it would show up.
    EXPECT_TRUE(fs::is_empty(home.path()));
}

} // namespace
} // namespace vantorel::test

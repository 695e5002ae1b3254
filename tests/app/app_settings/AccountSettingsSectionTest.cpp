/*
 * Runs the account rows of the settings against a real AccountSession whose server is scripted and
 * whose secrets live in memory. The session's state decides what the rows say, and the section's
 * one button starts, cancels or ends a sign-in according to that state. A sign-in asks the server
 * for a handoff, opens its address through a replaceable browser hook, and polls until tokens
 * arrive. Much of this happens asynchronously, so replies are scripted before the step that
 * requests them and results are awaited with qWaitFor.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QUrl>

#include "account/AccountSession.h"
#include "app/AccountSetup.h"
#include "app/settings/AccountSettingsSection.h"
#include "services/AppLanguage.h"
#include "testing/ScriptedAssistantService.h"

namespace vantorel {
namespace {

using nlohmann::json;
using State = AccountSession::State;

// The token reply of a completed sign-in. The poll returns it once the browser has approved, and
// its refresh token is the value later looked for in the secret store.
const json kPair{{"access_token", "acc"}, {"expires_in", 3600}, {"refresh_token", "ref"}};

// Members are initialised in the order they are declared, and the session's configuration reads
// service_ and secrets_, so both must stay above session_. On destruction the session goes first,
// while the service and store it uses still exist.
class AccountSettingsSectionTest : public ::testing::Test {
protected:
    test::ScriptedAssistantService service_;
    std::shared_ptr<EphemeralSecretStore> secrets_ = std::make_shared<EphemeralSecretStore>();
    AccountSession session_{[this] {
        AccountSession::Configuration configuration;
        configuration.client = AccountClient(service_.base());
        configuration.secrets = secrets_;
        // A short poll interval keeps the tests quick, since a sign-in that is under way asks
        // again at this pace.
        configuration.handoffPollInterval = std::chrono::milliseconds(50);
        configuration.device = [] { return std::optional(DeviceDescriptor{"macos", "Bench", std::string(64, 'f'), {}}); };
        configuration.hops = AccountSetup::qtHops();
        return configuration;
    }()};
    std::vector<QUrl> opened_;

    void SetUp() override {
        // The hook is static and captures this fixture, so TearDown has to clear it before the
        // fixture is destroyed. Returning true reports that a browser was opened.
        AccountSettingsSection::openInBrowser = [this](const QUrl& url) {
            opened_.push_back(url);
            return true;
        };
    }
    void TearDown() override { AccountSettingsSection::openInBrowser = {}; }
};

TEST_F(AccountSettingsSectionTest, RowsFollowTheSessionFromUndecidedToSignedInThroughTheBrowser) {
    AccountSettingsSection section(session_);
    // Until restore() has run, the session does not know whether someone is signed in, and the
    // rows show that as busy instead of claiming "Not signed in".
    EXPECT_TRUE(section.content().busy);

    session_.restore();
    ASSERT_TRUE(QTest::qWaitFor([&] { return session_.state() == State::signedOut; }));
    EXPECT_EQ(section.content().heading, "Not signed in");
    EXPECT_EQ(section.content().actionTitle, "Sign In with Browser");

    service_.on("POST /v1/auth/desktop/start",
                {{200, {{"handoff_id", "h-1"}, {"authorize_url", "http://127.0.0.1/approve"}, {"expires_in_seconds", 600}}}});
    // A successful reply without tokens means the user has not approved yet, so the session keeps
    // waiting.
    service_.on("POST /v1/auth/desktop/poll", {{200, json::object()}});
    section.findChild<QPushButton*>("accountAction")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened_.empty(); }));
    EXPECT_EQ(opened_.front(), QUrl("http://127.0.0.1/approve"));
    EXPECT_EQ(section.content().heading, "Waiting for your browser");
    EXPECT_EQ(section.content().actionTitle, "Cancel");

    // The browser approves; its return to the application completes the sign-in at once.
    service_.on("POST /v1/auth/desktop/poll", {{200, kPair}});
    // The profile behind the rows. The unconfirmed address and the membership that is not personal
    // each add a line, and the lower-case role shows up capitalised.
    service_.on("GET /v1/users/me", {{200,
                                      {{"email", "ann@club.org"},
                                       {"display_name", "Ann"},
                                       {"email_verified", false},
                                       {"memberships", json::array({{{"org_name", "Org"}, {"role", "head coach"}, {"is_personal", false}}})}}}});
    // The handoff in the callback is the one issued by the start reply above, which ties the
    // browser's return to this sign-in.
    session_.handleSignInCallback("vantorel://auth?handoff=h-1");
    // Waiting for all four lines, not merely for the signed-in state, covers the profile, which is
    // fetched separately from the tokens.
    ASSERT_TRUE(QTest::qWaitFor([&] { return section.content().profileLines.size() == 4; }));
    EXPECT_EQ(section.content().profileLines,
              QStringList({"Ann", "ann@club.org", "Org \u00b7 Head Coach", "Email not confirmed"}));
    EXPECT_EQ(section.content().actionTitle, "Sign Out");
    EXPECT_TRUE(QTest::qWaitFor([&] { return secrets_->read(SecretKey::refreshToken) == "ref"; }));

    // The same button now signs out. The stored refresh token has to go with it, or the next
    // restore could sign the user in again.
    section.findChild<QPushButton*>("accountAction")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return session_.state() == State::signedOut; }));
    EXPECT_EQ(secrets_->read(SecretKey::refreshToken), std::nullopt);
}

TEST_F(AccountSettingsSectionTest, TheSignedOutRowsAreInTheChosenLanguage) {
    session_.restore();
    ASSERT_TRUE(QTest::qWaitFor([&] { return session_.state() == State::signedOut; }));
    struct Case {
        const char* language;
        const char* heading;
        const char* action;
    };
    for (const Case& c : {Case{"english", "Not signed in", "Sign In with Browser"},
                          Case{"french", "Non connecté", "Se connecter dans le navigateur"},
                          Case{"spanish", "Sin iniciar sesión", "Iniciar sesión en el navegador"}}) {
        // Writes the setting directly and then computes the rows afresh, so the language takes
        // effect without a widget being rebuilt.
        QSettings().setValue(AppLanguage::kSettingKey, c.language);
        const AccountRowsContent rows = AccountRowsContent::of(session_);
        EXPECT_EQ(rows.heading, QString::fromUtf8(c.heading)) << c.language;
        EXPECT_EQ(rows.actionTitle, QString::fromUtf8(c.action)) << c.language;
        EXPECT_NE(rows.detail, QString()) << c.language;
    }
    // Removing the key, instead of writing a language, returns later tests to the default.
    QSettings().remove(AppLanguage::kSettingKey);
}

TEST_F(AccountSettingsSectionTest, AFailedStartShowsItsProblemInRed) {
    session_.restore();
    ASSERT_TRUE(QTest::qWaitFor([&] { return session_.state() == State::signedOut; }));
    AccountSettingsSection section(session_);
    service_.on("POST /v1/auth/desktop/start", {{429, {{"title", "rate_limited"}}}});
    // Does what a click on the button does: here it starts a sign-in, and during one it cancels.
    section.trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !section.content().problem.isEmpty(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return section.findChild<QLabel*>("accountProblem") != nullptr; }));
    // The red may come from a style sheet or from the palette; either is accepted, and both name
    // the same colour, ff5252.
    EXPECT_TRUE(section.findChild<QLabel*>("accountProblem")->styleSheet().contains("ff5252", Qt::CaseInsensitive) ||
                section.findChild<QLabel*>("accountProblem")->palette().color(QPalette::WindowText) == QColor(0xff, 0x52, 0x52));
    // The start was refused, so there is no address to open, and the session falls back to signed
    // out instead of waiting.
    EXPECT_TRUE(opened_.empty());
    EXPECT_EQ(session_.state(), State::signedOut);
}

TEST_F(AccountSettingsSectionTest, WithoutABrowserTheRowsGiveTheAddressToOpen) {
    // Replaces the fixture's hook to report that no browser could be opened. The sign-in goes on,
    // so the address can still be opened by hand.
    AccountSettingsSection::openInBrowser = [](const QUrl&) { return false; };
    session_.restore();
    ASSERT_TRUE(QTest::qWaitFor([&] { return session_.state() == State::signedOut; }));
    AccountSettingsSection section(session_);
    service_.on("POST /v1/auth/desktop/start",
                {{200, {{"handoff_id", "h-1"}, {"authorize_url", "https://sign.example/approve"}, {"expires_in_seconds", 600}}}});
    service_.on("POST /v1/auth/desktop/poll", {{200, json::object()}});
    section.trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return section.content().problem.contains("https://sign.example/approve"); }));
    section.trigger(); // Cancel
    // Checked without waiting: cancelling takes effect before trigger() returns, and the address
    // shown as a problem disappears with it.
    EXPECT_EQ(session_.state(), State::signedOut);
    EXPECT_TRUE(section.content().problem.isEmpty());
}

TEST(AccountRowsContentTest, RolesTakeACapitalOnEveryWord) {
    EXPECT_EQ(AccountRowsContent::capitalisedWords("head coach"), "Head Coach");
    // Only the first letter of each word changes. The double space is kept, so the text is not
    // split and joined again with single spaces.
    EXPECT_EQ(AccountRowsContent::capitalisedWords("video  analyst"), "Video  Analyst");
    EXPECT_EQ(AccountRowsContent::capitalisedWords(""), "");
}

} // namespace
} // namespace vantorel

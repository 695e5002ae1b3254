#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUrl>

#include <gmock/gmock.h>

#include "ui/OpenExternally.h"
#include "ui/Alerts.h"

namespace vantorel {
namespace {

// The desktop's opener replaced by a program that answers as the real one does, and the alerts
// kept instead of shown.
class OpenerAnswers : public testing::Test {
protected:
    std::vector<Alert> alerts;
    int openersEnded = 0;

    void SetUp() override {
        Alerts::present = [this](const Alert& alert) {
            alerts.push_back(alert);
            return 0;
        };
    }
    void TearDown() override {
        Alerts::present = previousAlerts_;
        ExternalOpener::program = previousProgram_;
    }
    // Opens `url` with `program` as the opener and waits until that opener is done with it.
    void openWith(const QString& program, const QUrl& url) {
        ExternalOpener::program = program;
        const size_t before = alerts.size();
        openExternally(url);
        QElapsedTimer clock;
        clock.start();
        // An opener that succeeds says nothing: give it time to have ended.
        while (alerts.size() == before && clock.elapsed() < 1500) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

private:
    decltype(Alerts::present) previousAlerts_ = Alerts::present;
    QString previousProgram_ = ExternalOpener::program;
};

TEST_F(OpenerAnswers, AnOpenerThatFailsOrIsMissingShowsTheAlertOneThatSucceedsDoesNot) {
    openWith(QStringLiteral("true"), QUrl(QStringLiteral("https://example.org/help")));
    EXPECT_TRUE(alerts.empty());

    // xdg-open with no browser: "no method available", exit status 3.
    openWith(QStringLiteral("false"), QUrl(QStringLiteral("https://example.org/help")));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, QStringLiteral("Couldn't Open"));
    EXPECT_EQ(alerts[0].style, Alert::Style::warning);
    EXPECT_TRUE(alerts[0].text.contains(QStringLiteral("https://example.org/help"))) << alerts[0].text.toStdString();

    openWith(QStringLiteral("/nonexistent/xdg-open"), QUrl::fromLocalFile(QStringLiteral("/tmp/Logs")));
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_TRUE(alerts[1].text.contains(QStringLiteral("/tmp/Logs"))) << alerts[1].text.toStdString();
}

} // namespace
} // namespace vantorel

/*
 * Starts the built program as a separate process and checks what it answers on the command line
 * when no display can be reached. Each test hands its argument lists to one helper, which returns
 * the exit status and both output streams as text. The statuses tell the outcomes apart: 0 for an
 * answered question, 1 for a launch stopped by the missing display, 2 for a refused option.
 */
#include <gmock/gmock.h>

#include <QProcess>
#include <QProcessEnvironment>

namespace vantorel {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

struct Outcome {
    // Stays -1 when the program did not start, ran out of time or crashed, which matches none of
    // the statuses the tests expect.
    int status = -1;
    QString out;
    QString err;
};

// The program itself, as a terminal without a display starts it.
Outcome runWithoutDisplay(const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too, since a value inherited from the test run, such as "offscreen",
    // would let Qt start without a display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(QString::fromLatin1(name));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VANTOREL_PROGRAM), arguments);
    Outcome run;
    // False on a timeout and also when the program could not be started. Both return the untouched
    // Outcome, with empty texts.
    if (!process.waitForFinished(30000)) {
        process.kill();
        // Reaps the killed process before the QProcess is destroyed.
        process.waitForFinished();
        return run;
    }
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

TEST(CommandLine, HelpAndVersionAnswerWithoutADisplay) {
    for (const QString& help : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        const Outcome run = runWithoutDisplay({help});
        EXPECT_EQ(run.status, 0) << help.toStdString() << ": " << run.err.toStdString();
        EXPECT_THAT(run.out.toStdString(), StartsWith("Usage: vantorel")) << help.toStdString();
        EXPECT_THAT(run.out.toStdString(), HasSubstr("--version"));
    }
    const Outcome version = runWithoutDisplay({QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0) << version.err.toStdString();
    EXPECT_EQ(version.out.toStdString(), "Vantorel " VANTOREL_VERSION "\n");
}

TEST(CommandLine, ALaunchWithoutADisplaySaysSoInOneLineAndFails) {
    // A file named like an option after "--" is opened, not answered.
    for (const QStringList& arguments : {QStringList{}, QStringList{QStringLiteral("/tmp/Game.vantorel")},
                                         QStringList{QStringLiteral("--"), QStringLiteral("--help")}}) {
        const Outcome run = runWithoutDisplay(arguments);
        EXPECT_EQ(run.status, 1) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_THAT(run.err.toStdString(), StartsWith("vantorel: no display"));
        // One newline means one line, so an extra message from the toolkit would fail here.
        EXPECT_EQ(run.err.count(u'\n'), 1) << run.err.toStdString();
    }
}

TEST(CommandLine, AnUnknownOptionIsRefusedInOneLineWithStatusTwo) {
    // Refused with a display or without one, before any window; the toolkit's own options pass.
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("--bogus-flag")}, QStringList{QStringLiteral("-x")},
          QStringList{QStringLiteral("--style=fusion"), QStringLiteral("--bogus=1"), QStringLiteral("/tmp/Game.vantorel")}}) {
        const Outcome run = runWithoutDisplay(arguments);
        EXPECT_EQ(run.status, 2) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_THAT(run.err.toStdString(), StartsWith("vantorel: unknown option '-"));
        EXPECT_EQ(run.err.count(u'\n'), 1) << run.err.toStdString();
    }
    // Status 1 instead of 2 shows that both options got past the option check.
    const Outcome toolkit = runWithoutDisplay({QStringLiteral("-reverse"), QStringLiteral("--platform")});
    EXPECT_EQ(toolkit.status, 1) << "past the options, to the missing display: " << toolkit.err.toStdString();
}

} // namespace
} // namespace vantorel

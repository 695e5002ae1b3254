/*
 * Checks which folder a file panel proposes when the usual ones are missing or can't be written.
 * The fixture points the environment at an empty temporary home, and each test adds, locks or
 * removes folders there and asks again. The answers are checked at several levels: the settled
 * panel request, the save dialog really shown, and the starting folders of the export sheet and
 * the studio. Nothing may be cached between questions, as the folders change within a test.
 */
#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

#include <unistd.h>

#include <gmock/gmock.h>

#include "app/ShellMenuActions.h"
#include "engines/export/ExportManager.h"
#include "engines/live/LiveRecordingManager.h"
#include "screens/export/ExportSheetModel.h"
#include "testing/AnsweredFilePanels.h"
#include "testing/TempDir.h"
#include "ui/Alerts.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// A fresh account: a home folder holding no Desktop, no Documents and no user-dirs file.
class FreshAccount : public testing::Test {
protected:
    test::TempDir root;
    QString home;

    void SetUp() override {
        fs::create_directories(root / "home");
        fs::create_directories(root / "config");
        home = QString::fromStdString((root / "home").string());
        // HOME decides what Qt reports as the home folder, and XDG_CONFIG_HOME is where
        // user-dirs.dirs is looked up, so both must move to hide the real account's folders.
        qputenv("HOME", home.toUtf8());
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((root / "config").string()));
    }
    void TearDown() override {
        qputenv("HOME", previousHome_);
        qputenv("XDG_CONFIG_HOME", previousConfig_);
    }
    QString in(const char* folder) const { return home + QLatin1Char('/') + QLatin1String(folder); }
    static bool usable(const QString& folder) {
        const QFileInfo info(folder);
        return info.isDir() && info.isWritable();
    }

private:
    // Member initialisers run on construction, before SetUp changes the two variables, so these
    // hold the values from outside the test.
    QByteArray previousHome_ = qgetenv("HOME");
    QByteArray previousConfig_ = qgetenv("XDG_CONFIG_HOME");
};

TEST_F(FreshAccount, EveryWritingPanelStartsInAFolderThatExistsAndCanBeWritten) {
    // Four ways to ask for a place to write: a missing folder inside the proposed name, a missing
    // folder given separately, no folder at all, and a folder chooser. All must end in the home
    // folder, the first one with its path cut down to the bare file name.
    FilePanel saveByPath;
    saveByPath.saving = true;
    saveByPath.proposedName = in("Desktop/Export_2026-03-01_140509.mp4");
    FilePanel saveInFolder;
    saveInFolder.saving = true;
    saveInFolder.directory = in("Desktop");
    saveInFolder.proposedName = QStringLiteral("Report.pdf");
    FilePanel saveAnywhere;
    saveAnywhere.saving = true;
    saveAnywhere.proposedName = QStringLiteral("My Playbook");
    FilePanel chooseFolder;
    chooseFolder.choosesFiles = false;
    chooseFolder.choosesDirectories = true;
    chooseFolder.directory = in("Desktop/Vantorel Recordings");
    for (const FilePanel& panel : {saveByPath, saveInFolder, saveAnywhere, chooseFolder}) {
        const FilePanel shown = FilePanels::settled(panel);
        EXPECT_EQ(shown.directory, home) << panel.proposedName.toStdString();
        EXPECT_FALSE(shown.proposedName.contains(QLatin1Char('/'))) << shown.proposedName.toStdString();
    }
    EXPECT_EQ(FilePanels::settled(saveByPath).proposedName, QStringLiteral("Export_2026-03-01_140509.mp4"));

    // The user's folders come first once they exist: the Desktop, else the documents folder.
    fs::create_directories(root / "home" / "Documents");
    // Documents is created first on purpose: it wins only while there is no Desktop, which takes
    // over once it exists.
    EXPECT_EQ(FilePanels::settled(saveByPath).directory, in("Documents"));
    fs::create_directories(root / "home" / "Desktop");
    EXPECT_EQ(FilePanels::settled(saveAnywhere).directory, in("Desktop"));
    // A folder asked for by name is kept when it is there.
    fs::create_directories(root / "home" / "Clips");
    saveInFolder.directory = in("Clips");
    EXPECT_EQ(FilePanels::settled(saveInFolder).directory, in("Clips"));
    // Open panels go where they are told.
    FilePanel open;
    open.directory = in("Nowhere");
    EXPECT_EQ(FilePanels::settled(open).directory, in("Nowhere"));
}

TEST_F(FreshAccount, AFolderThatCannotBeWrittenIsNotProposed) {
    // Root passes over the permission bits, so the locked folders below would count as writable.
    if (::geteuid() == 0) GTEST_SKIP() << "every folder can be written by root";
    const fs::path locked = root / "home" / "Locked";
    fs::create_directories(locked);
    // Read and execute without write: the folder exists and can be entered, so only a check for
    // writing rules it out.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(FilePanels::proposedFolder(QString::fromStdString(locked.string())), home);
    fs::permissions(locked, fs::perms::owner_all);

    // A home folder that cannot take the file is not proposed either: read-only, missing, a file.
    const QString temporary = QDir::cleanPath(QDir::tempPath());
    fs::permissions(root / "home", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(FilePanels::proposedFolder(), temporary) << "read-only";
    // Write permission has to return first, as entries can't be removed from a read-only folder.
    fs::permissions(root / "home", fs::perms::owner_all);
    fs::remove_all(root / "home");
    EXPECT_EQ(FilePanels::proposedFolder(), temporary) << "missing";
    // A plain file now sits at the home path, so a check for existence alone would accept it.
    std::ofstream(root / "home") << "not a folder";
    EXPECT_EQ(FilePanels::proposedFolder(), temporary) << "a file";
    FilePanel save;
    save.saving = true;
    save.proposedName = QStringLiteral("Report.pdf");
    EXPECT_EQ(FilePanels::settled(save).directory, temporary);
}

TEST_F(FreshAccount, TheSavePanelShownOpensInTheHomeFolderWithTheBareName) {
    // What an export's Save As hands the panel: its proposed name in the Desktop.
    ExportSaveRequest request;
    request.proposedName = "Export_2026-03-01_140509.mp4";
    request.directory = fs::path(in("Desktop").toStdString());
    // The outer optional tells whether the reply came, the inner one whether a path was chosen.
    // Rejecting the dialog must give a reply holding no path, not silence.
    std::optional<std::optional<fs::path>> answer;
    ShellMenuActions::presentExportSavePanel(request, [&answer](std::optional<fs::path> chosen) { answer = chosen; });
    QFileDialog* dialog = nullptr;
    // The call returns with the dialog still open, so it is found among the application's
    // top-level widgets.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<QFileDialog*>(window); found && found->isVisible()) dialog = found;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->directory().absolutePath(), home);
    // This is the object name Qt itself gives to the file name field of its dialog.
    const auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("Export_2026-03-01_140509.mp4"));
    dialog->reject();
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->has_value());
}

TEST_F(FreshAccount, TheExportSheetAndTheStudioProposeFoldersThatExist) {
    test::AnsweredFilePanels panels;
    LiveRecordingManager::chooseStudioFolder("Game", [](std::optional<fs::path>) {});
    ASSERT_EQ(panels.asked.size(), 1u);
    EXPECT_EQ(panels.asked[0].directory, home);
    fs::create_directories(root / "home" / "Videos");
    EXPECT_EQ(LiveRecordingManager::studioFolderStart(), in("Videos"));
    // A desktop that turned its Desktop folder off points it at the home folder: not proposed.
    {
        // The inner scope closes the stream, so the line is on disk before the folders are asked
        // for again.
        std::ofstream dirs(root / "config" / "user-dirs.dirs");
        dirs << "XDG_DESKTOP_DIR=\"$HOME/\"\n";
    }
    EXPECT_EQ(LiveRecordingManager::studioFolderStart(), in("Videos"));

    // With Desktop pointing at the home folder and no Documents, the export sheet falls back to
    // home. Videos exists by now but counts only for the studio.
    const auto destination = ExportSheetModel::desktopFolder();
    ASSERT_TRUE(destination.has_value());
    EXPECT_TRUE(usable(QString::fromStdString(destination->string())));
    EXPECT_EQ(QString::fromStdString(destination->string()), home);
}

} // namespace
} // namespace vantorel
